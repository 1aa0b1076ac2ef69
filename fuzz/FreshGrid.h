// What the grid fuzz targets check after a refused input: that the grid
// saves what a fresh grid of the same shape saves, as it did before the
// input reached it.
#pragma once

#include <vector>

#include "grid/KivGrid.h"
#include "platform/core/Streams.h"

namespace kiv::fuzz {

inline std::vector<Byte> saved(TCustomKivGrid& grid) {
    TMemoryStream out;
    grid.SaveToStream(&out, false, true);
    return out.Bytes();
}

// Shape makes a fresh grid into the one each input starts from.  A fresh
// grid saves the same bytes each time, so they are taken once for the process
// rather than once an input; should something of the process change what a
// fresh grid saves, a fresh grid made now decides.
template <void (*Shape)(TCustomKivGrid&)>
bool asFresh(TCustomKivGrid& grid) {
    static const std::vector<Byte> pristine = [] {
        TKivGrid fresh(nullptr);
        Shape(fresh);
        return saved(fresh);
    }();
    const std::vector<Byte> now = saved(grid);
    if (now == pristine) return true;
    TKivGrid fresh(nullptr);
    Shape(fresh);
    return now == saved(fresh);
}

}  // namespace kiv::fuzz
