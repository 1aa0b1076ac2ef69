// The package's bitmap resources: our own artwork, drawn in code at the
// sizes the dialogs lay out for, so a picture is never missing.  Names are
// found in any case ("psSolid" loads "PSSOLID").
//
//   PSSOLID .. PSINSIDEFRAME   43 x 20  a line in each pen style
//   BSSOLID .. BSDIAGCROSS     20 x 20  a framed square in each brush style
//   TRUETYPE                   15 x 12  the TrueType mark (white is transparent)
//   IMGLINE, IMGFRAME         150 x 90  a white cell area with a mark at each corner
//   IMGCURRENCY                71 x 19  a currency cell: a yen sign and digits in ruled columns
//   IMGINPUTBUTTON             89 x 19  an edit field with a button showing three dots
//   IMGRTF                     55 x 29  the letters RTF in mixed type styles
//   BTNALLLINE .. BTNLINENONE, BTNALLFRAME .. BTNFRAMENONE   20 x 20
//                                       the border buttons: all, top, bottom,
//                                       left, right and no side drawn over a
//                                       dotted square (lines thin, frames thick)
//   BDDOWN, BDUP               20 x 20  a cell with its diagonal
//   CRDEFAULT .. CRSIZEALL     26 x 22  the mouse cursors, one per cursor id
//                                       (CRDRAG 27, CRHANDPOINT 23,
//                                       CRMULTIDRAG and CRSQLWAIT 30 wide)
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/Types.h"
#include "platform/graphics/Bitmap.h"

namespace kiv {

// A new bitmap of the named resource; nullptr when the package has none.
std::unique_ptr<TBitmap> LoadPackageBitmap(std::u16string_view Name);
// The names of every resource, as listed above.
std::vector<WideString> PackageBitmapNames();

}  // namespace kiv
