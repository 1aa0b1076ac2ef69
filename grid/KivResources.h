// The package's bitmap resources, drawn in code: the glyphs of title bands
// (filter buttons, sort arrows, drag arrows) and of cell buttons.
#pragma once

#include <memory>
#include <string_view>

#include "platform/graphics/Bitmap.h"

namespace kiv {

// A new bitmap of the named resource ("FilterUp", "FilterDown",
// "FilteredUp", "FilteredDown": 15 x 12, 16 colours; "SortDown", "SortUp":
// 10 x 9, 256 colours; "ArrowDown", "ArrowRight": 13 x 13, 256 colours,
// white where transparent; "DownArrow": 7 x 4; "GroupClose", "GroupExpand":
// 9 x 9 node boxes with "+" and "-", 256 colours).  nullptr for an unknown name.
// Each resource is drawn once a process (safely from any thread) and the
// caller gets its own copy, which it may change freely.
std::unique_ptr<TBitmap> LoadResourceBitmap(std::string_view Name);

// The named resource drawn afresh, as LoadResourceBitmap's copies were
// first drawn; nullptr for an unknown name.
std::unique_ptr<TBitmap> DrawResourceBitmap(std::string_view Name);

}  // namespace kiv
