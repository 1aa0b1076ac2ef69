// Raster operations between canvases: BitBlt, StretchBlt, PatBlt, MaskBlt and
// TransparentBlt with the Windows ternary raster-operation codes, and the
// stretch modes.  All of them work on the device pixels of the canvases'
// image surfaces: destination coordinates are logical (the canvas origin is
// added) and the destination clip is honoured; source coordinates are
// logical in the source canvas.  Stretching maps destination pixel i of a
// span of W to source pixel i * SW / W (rounded down); a negative width or
// height mirrors.  Source pixels outside the source surface leave their
// destination pixels unchanged.
//
// On a vector surface (a PDF page) without a recorder, a plain copy
// (SRCCOPY) of a source lying wholly on its surface is not resampled to the
// page's pixels: the source's own pixels are placed and scaled by the page's
// transformation, unsmoothed, so each destination pixel still shows its
// nearest source pixel.  A canvas with an image share (TImageShare, a
// printer's page while a document prints) paints every distinct picture
// from one surface, which the document stores once however often it is
// drawn.
//
// The member functions TCanvas::Draw, StretchDraw and CopyRect are defined
// with these, in RasterOps.cpp.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <unordered_map>

#include "platform/graphics/Canvas.h"

namespace kiv {

class TBitmap;

// The ternary raster operations beyond the copy modes of Canvas.h.
constexpr unsigned DSTCOPY = 0x00AA0029;  // leaves the destination as it is
// A four-operand code for MaskBlt: Fore applies where the mask is 1 (the
// mask bitmap's index 1, white), Back where it is 0.
constexpr unsigned MAKEROP4(unsigned Fore, unsigned Back) { return ((Back << 8) & 0xFF000000u) | Fore; }

// Stretch modes: how rows and columns that shrinking drops are combined.
constexpr int BLACKONWHITE = 1;  // AND of the dropped pixels (the default)
constexpr int WHITEONBLACK = 2;  // OR of the dropped pixels
constexpr int COLORONCOLOR = 3;  // the dropped pixels are skipped (nearest pixel)
constexpr int HALFTONE = 4;      // the average of the dropped pixels
constexpr int STRETCH_ANDSCANS = BLACKONWHITE;
constexpr int STRETCH_ORSCANS = WHITEONBLACK;
constexpr int STRETCH_DELETESCANS = COLORONCOLOR;
constexpr int STRETCH_HALFTONE = HALFTONE;

// Answers the previous mode (0 for a null canvas or an unknown mode, which is ignored).
int SetStretchBltMode(HDC Dest, int Mode);
int GetStretchBltMode(HDC Dest);

// Each answers false for a null destination or a destination (or needed
// source) without a surface.  The pattern is the destination's selected
// brush: solid, hatched (brush colour over the background colour) or none
// (operations that need a pattern then do nothing).
bool BitBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, unsigned Rop);
bool StretchBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, int WidthSrc,
                int HeightSrc, unsigned Rop);
bool PatBlt(HDC Dest, int X, int Y, int Width, int Height, unsigned Rop);
// PatBlt with a pattern bitmap repeated from the device origin, as a pattern
// brush made from it: a monochrome pattern paints its 0 pixels in the
// destination's text colour and its 1 pixels in its background colour.
bool PatBlt(HDC Dest, int X, int Y, int Width, int Height, unsigned Rop, TBitmap& Pattern);
// Rop4 = MAKEROP4(fore, back) chooses per pixel by Mask (a bitmap read at
// (XMask, YMask) + offset; a monochrome mask by its index bit, any other by
// "not black").  Without a mask the fore operation applies everywhere.
bool MaskBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, TBitmap* Mask,
             int XMask, int YMask, unsigned Rop4);
// Stretches the source, leaving destination pixels whose source pixel has
// the colour TransparentColor untouched.
bool TransparentBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, int WidthSrc,
                    int HeightSrc, TColor TransparentColor);

// ---- Pictures of a document ----

// One image surface per distinct picture (pixels compared exactly, found by
// a hash of them) for as long as a document is made.
class TImageShare {
public:
    TImageShare() = default;
    ~TImageShare();
    TImageShare(const TImageShare&) = delete;
    TImageShare& operator=(const TImageShare&) = delete;

    // An opaque (RGB24) surface with the pixels of Rect of Src, an RGB24 or
    // ARGB32 image surface, which Rect must lie on: the one kept for those
    // pixels, else a new one kept from now on.  The share keeps the
    // reference; nullptr when no surface can be made.
    cairo_surface_t* Get(cairo_surface_t* Src, const TRect& Rect);
    void Clear();

private:
    std::unordered_multimap<std::uint64_t, cairo_surface_t*> FImages;  // owned references
};

// ---- Surface-level drawing for the picture classes ----
namespace raster {

// The mask of a masked drawing: Bits[y * Stride + x] != 0 means transparent.
struct TMaskView {
    const std::uint8_t* Bits = nullptr;
    int Width = 0;
    int Height = 0;
    int Stride = 0;
};

// Src is an RGB24/ARGB32 image surface; Dest a logical rectangle.
void StretchSurface(TCanvas& Dest, const TRect& DestRect, cairo_surface_t* Src, const TRect& SrcRect,
                    unsigned Rop, int StretchMode);
void StretchSurfaceTransparent(TCanvas& Dest, const TRect& DestRect, cairo_surface_t* Src,
                               const TRect& SrcRect, TColor TransparentColor);
void StretchSurfaceMasked(TCanvas& Dest, const TRect& DestRect, cairo_surface_t* Src, const TRect& SrcRect,
                          const TMaskView& Mask);

}  // namespace raster

}  // namespace kiv
