// The bitmap resources of the shared controls, drawn in code: "Down" (5 x 3,
// the drop-down arrow of the colour button), "Brush" (15 x 13, the colour
// button's picture), "TRUETYPE" (15 x 12, the mark of TrueType families),
// "INFO" (24 x 24, the hint picture), "scroll16" (384 x 16) and "scroll18"
// (432 x 18), the scroll-bar skins: 24 square cells each; the inspector's
// "Dot" (10 x 4), "DropDownArrow" (10 x 10), "Line" (90 x 1), "Expand" and
// "Close" (9 x 9).
#pragma once

#include <memory>
#include <string_view>

#include "platform/graphics/Bitmap.h"

namespace kiv {

// A new bitmap of the named resource (names compare without case); nullptr
// for an unknown name.
std::unique_ptr<TBitmap> LoadControlBitmap(std::string_view Name);

}  // namespace kiv
