// Fuzz target: loads arbitrary bytes as a grid stream into a grid without a
// window, then saves the result.  A refusal must be a clean exception of
// the package and leave the grid as it was; anything else (crash, leak,
// sanitizer report, a changed grid after a refusal) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "grid/KivGrid.h"
#include "platform/windows/Dialogs.h"

namespace {

std::vector<kiv::Byte> saved(kiv::TCustomKivGrid& grid) {
    kiv::TMemoryStream out;
    grid.SaveToStream(&out, false, true);
    return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kiv::TKivGrid grid(nullptr);
    grid.SetCols(2);
    grid.SetRows(2);
    const std::vector<kiv::Byte> before = saved(grid);
    kiv::TMemoryStream input;
    if (size > 0) input.WriteBuffer(data, static_cast<kiv::Int64>(size));
    input.SetPosition(0);
    try {
        grid.LoadFromStream(&input);
        saved(grid);
    } catch (const kiv::Exception&) {
        if (saved(grid) != before) std::abort();
    }
    kiv::MessageBoxService::Reset();
    return 0;
}
