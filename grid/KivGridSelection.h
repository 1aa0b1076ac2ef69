// The clip step behind the one-cell repaint: narrowing a canvas's clip so
// that a repainted cell stays out of the frozen bands, and putting the clip
// back afterwards.
#pragma once

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Regions.h"

namespace kiv {

// Copies Canvas's clip into Region (Saved: 1 a clip was copied, 0 there was
// none) and then intersects the clip with Clip.  When the copy fails (no
// canvas, no region) Saved is -1 and the clip is left as it is, since it could
// not be put back; the answer tells whether the clip was narrowed.
bool NarrowClip(TCanvas* Canvas, HRGN Region, int& Saved, const TRect& Clip);

// Puts back the clip NarrowClip saved: none for 0, Region for 1; -1 leaves
// the clip alone.  Region is freed in every case.
void RestoreClip(TCanvas* Canvas, HRGN Region, int Saved);

}  // namespace kiv
