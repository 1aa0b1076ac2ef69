// The transparent blit the frames draw with (the frame's own rendering and
// drawing members are declared with TGIFSubImage in gif/GIFImage.h).
#pragma once

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

namespace kiv {

// Copies sourceRect of source into destRect of dest, leaving the destination
// where the monochrome mask (read from maskOrigin, at the source's scale) has
// a 1.  Equal sizes take one MaskBlt; otherwise, or when allowMaskBlt is
// false, a masked copy of the source is stretched in: the mask clears the
// opaque area (SRCAND) and the copy, black where transparent, is OR-ed on
// (SRCPAINT).  Both give the same pixels at 1:1.  On a page (a vector
// canvas, which cannot be read) only the pixels the mask leaves opaque are
// put down, at any size.
void GIFTransparentBlt(TCanvas& dest, const TRect& destRect, TCanvas& source, const TRect& sourceRect,
                       TBitmap& mask, TPoint maskOrigin, bool allowMaskBlt = true);

}  // namespace kiv
