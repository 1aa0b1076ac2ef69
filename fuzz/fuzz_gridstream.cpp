// Fuzz target: loads arbitrary bytes as a grid stream into a grid without a
// window, then saves the result.  A refusal must be a clean exception of
// the package and leave the grid as it was; anything else (crash, leak,
// sanitizer report, a changed grid after a refusal) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FreshGrid.h"
#include "grid/KivGrid.h"
#include "platform/windows/Dialogs.h"

namespace {

void shape(kiv::TCustomKivGrid& grid) {
    grid.SetCols(2);
    grid.SetRows(2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kiv::TKivGrid grid(nullptr);
    shape(grid);
    kiv::TMemoryStream input;
    if (size > 0) input.WriteBuffer(data, static_cast<kiv::Int64>(size));
    input.SetPosition(0);
    try {
        grid.LoadFromStream(&input);
        kiv::fuzz::saved(grid);
    } catch (const kiv::Exception&) {
        if (!kiv::fuzz::asFresh<shape>(grid)) std::abort();
    }
    kiv::MessageBoxService::Reset();
    return 0;
}
