// Fuzz target: loads arbitrary bytes as a grid stream into a grid without a
// window, then saves the result.  A refusal must be a clean exception of
// the package and leave the grid as it was; anything else (crash, leak,
// sanitizer report, a changed grid after a refusal) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "grid/KivGrid.h"
#include "platform/windows/Dialogs.h"

namespace {

std::vector<kiv::Byte> saved(kiv::TCustomKivGrid& grid) {
    kiv::TMemoryStream out;
    grid.SaveToStream(&out, false, true);
    return out.Bytes();
}

void shape(kiv::TCustomKivGrid& grid) {
    grid.SetCols(2);
    grid.SetRows(2);
}

// Whether a grid saves what a fresh grid of the shape saves, as the grid
// of an input did before its load.  A fresh grid saves the same bytes each
// time, so they are taken once for the process rather than once an input;
// should something of the process change what a fresh grid saves, a fresh
// grid made now decides.
bool asFresh(kiv::TCustomKivGrid& grid) {
    static const std::vector<kiv::Byte> pristine = [] {
        kiv::TKivGrid fresh(nullptr);
        shape(fresh);
        return saved(fresh);
    }();
    const std::vector<kiv::Byte> now = saved(grid);
    if (now == pristine) return true;
    kiv::TKivGrid fresh(nullptr);
    shape(fresh);
    return now == saved(fresh);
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
        saved(grid);
    } catch (const kiv::Exception&) {
        if (!asFresh(grid)) std::abort();
    }
    kiv::MessageBoxService::Reset();
    return 0;
}
