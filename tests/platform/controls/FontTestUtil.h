// Pieces of the tests over a fake set of font families.
#pragma once

#include "platform/graphics/FontFamilies.h"

namespace kiv::test {

// One pixel size of a fake raster family: its cell height and internal leading.
inline TFontFamilySize RasterFontSize(int height, int internalLeading) {
    TFontFamilySize s;
    s.Metrics.tmHeight = height;
    s.Metrics.tmInternalLeading = internalLeading;
    s.Metrics.tmAscent = height - 2;
    s.Metrics.tmDescent = 2;
    return s;
}

}  // namespace kiv::test
