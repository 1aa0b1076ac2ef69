// A frame rendered and drawn.
//
// GetBitmap renders the frame's colour indexes once into an 8-bit bitmap with
// the frame's palette (render), or, when the picture dithers, maps each
// pixel's colour into the web palette through a Floyd-Steinberg ditherer.
// A transparent frame gets a monochrome mask built from rows padded to 16
// bits, most significant bit first; a frame none of whose pixels uses the
// transparent index gets none and draws opaque.  StretchDraw puts the
// rendering on a canvas: opaque through StretchBlt, transparent through
// GIFTransparentBlt (one MaskBlt at equal sizes, a masked copy when
// stretching, a masked stretch on a page, which has nothing to read back).
//
// Sections: palette, rendering, the transparent blit, drawing.
#include "gif/raster/GIFFrameRender.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "gif/GIFImage.h"
#include "gif/raster/GIFBitmapAccess.h"
#include "gif/raster/GIFColorReduction.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/RasterOps.h"

namespace kiv {

namespace {

constexpr std::u16string_view sRendering = u"Rendering...";

TPalette colorsOf(TGIFColorMap& map) {
    TPalette palette;
    palette.reserve(static_cast<size_t>(map.Count()));
    for (int i = 0; i < map.Count(); ++i) {
        const TGIFColor c = map.Entry(i);
        palette.push_back(RGB(c.Red, c.Green, c.Blue));
    }
    return palette;
}

}  // namespace

// ---- Palette ----

const std::vector<TColor>& TGIFSubImage::GetPalette() {
    if (FBitmap && !FBitmap->GetPalette().empty()) return FBitmap->GetPalette();
    if (FPalette.empty()) {
        if (FImage && FImage->DoDither()) {
            FPalette = WebPalette();
        } else {
            FPalette = colorsOf(ActiveColorMap());
        }
    }
    return FPalette;
}

void TGIFSubImage::SetPalette(std::vector<TColor> palette) {
    if (palette == FPalette) return;
    FPalette = std::move(palette);
    if (FBitmap && FBitmap->GetPalette() != FPalette) {
        FreeBitmap();
        if (FImage) FImage->Changed(this);
    }
}

// ---- Rendering ----

void TGIFSubImage::SetHasBitmap(bool value) {
    if (value) {
        GetBitmap();
    } else {
        FreeBitmap();
    }
}

bool TGIFSubImage::HasMask() {
    if (FNeedMask && FTransparent) {
        FreeBitmap();
        GetBitmap();
    }
    return FMask != nullptr;
}

TBitmap* TGIFSubImage::GetBitmap() {
    if (FBitmap) return FBitmap.get();
    if (Empty()) return nullptr;
    if (FImage) FImage->Progress(this, psStarting, 0, false, TRect{}, WideString(sRendering));
    bool done = false;
    try {
        render(FImage && FImage->DoDither());
        done = true;
    } catch (...) {
        FreeBitmap();
        if (FImage) FImage->Progress(this, psEnding, 0, false, TRect{}, WideString(sRendering));
        throw;
    }
    if (FImage) FImage->Progress(this, psEnding, done ? 100 : 0, false, TRect{}, WideString(sRendering));
    return FBitmap.get();
}

void TGIFSubImage::render(bool dither) {
    const int w = Width(), h = Height();
    FreeMask();
    auto bitmap = std::make_shared<TBitmap>();
    const TPalette palette = GetPalette();
    TDIBWriter writer(*bitmap, pf8bit, w, h, &palette);

    // A mask exists only while NeedMask is clear; a rendering clears it.
    const bool wantMask = FNeedMask && FTransparent && FGraphicControlExtension;
    FNeedMask = false;
    const int transparentIndex = wantMask ? FGraphicControlExtension->GetTransparentColorIndex() : -1;
    const size_t maskRow = static_cast<size_t>((w + 15) / 16) * 2;
    std::vector<Byte> maskBits(wantMask ? maskRow * static_cast<size_t>(h) : 0, 0);
    bool anyTransparent = false;

    TGIFColorMap& colors = ActiveColorMap();
    TNetscapeColorLookup lookup;
    std::unique_ptr<TFloydSteinbergDitherer> ditherer;
    if (dither) ditherer = std::make_unique<TFloydSteinbergDitherer>(w, lookup);

    for (int y = 0; y < h; ++y) {
        if (y % 32 == 0 && FImage)
            FImage->Progress(this, psRunning, MulDiv(y, 100, h), false, TRect{}, WideString(sRendering));
        const Byte* src = FData.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        Byte* dst = writer.GetScanline(y);
        Byte* mask = wantMask ? maskBits.data() + maskRow * static_cast<size_t>(y) : nullptr;
        if (!dither) {
            std::copy(src, src + w, dst);
            if (mask) {
                for (int x = 0; x < w; ++x) {
                    if (src[x] != transparentIndex) continue;
                    mask[x >> 3] |= static_cast<Byte>(0x80 >> (x & 7));
                    anyTransparent = true;
                }
            }
            continue;
        }
        const int step = ditherer->Direction();
        for (int i = 0, x = step > 0 ? 0 : w - 1; i < w; ++i, x += step) {
            const int index = src[x];
            if (mask && index == transparentIndex) {
                mask[x >> 3] |= static_cast<Byte>(0x80 >> (x & 7));
                anyTransparent = true;
                ditherer->Skip();
                continue;
            }
            const TGIFColor c = index < colors.Count() ? colors.Entry(index) : TGIFColor{};
            int r, g, b;
            dst[x] = static_cast<Byte>(ditherer->Dither(c.Red, c.Green, c.Blue, r, g, b));
        }
        ditherer->NextLine();
    }
    writer.Finish();

    if (anyTransparent) {
        auto monochrome = std::make_shared<TBitmap>();
        monochrome->SetPixelFormat(pf1bit);
        monochrome->SetSize(w, h);
        const size_t rowBytes = std::min(maskRow, static_cast<size_t>(monochrome->GetScanLineSize()));
        for (int y = 0; y < h; ++y)
            std::copy_n(maskBits.data() + maskRow * static_cast<size_t>(y), rowBytes,
                        monochrome->ScanLine(y));
        FMask = std::move(monochrome);
    }
    FBitmap = std::move(bitmap);
}

// ---- The transparent blit ----

namespace {

// The masked copy for a destination that cannot be read (a PDF page, a
// recording): the mask's 1 pixels, over sourceRect, as holes of a masked
// stretch, which writes the other pixels only.
void transparentOnPage(TCanvas& dest, const TRect& destRect, TCanvas& source, const TRect& sourceRect,
                       TBitmap& mask, TPoint maskOrigin) {
    if (sourceRect.Left < 0 || sourceRect.Top < 0) return;
    auto* bitmapCanvas = dynamic_cast<TBitmapCanvas*>(&source);
    cairo_surface_t* surface = bitmapCanvas ? bitmapCanvas->Bitmap().Surface() : source.Surface();
    if (!surface) return;
    // Indexed by source pixel, as the masked stretch reads it; a pixel off
    // the mask is drawn.
    const int width = sourceRect.Right, height = sourceRect.Bottom;
    std::vector<std::uint8_t> holes(static_cast<size_t>(width) * height, 0);
    for (int y = sourceRect.Top; y < height; ++y) {
        const int my = maskOrigin.Y + y - sourceRect.Top;
        if (my < 0 || my >= mask.GetHeight()) continue;
        for (int x = sourceRect.Left; x < width; ++x) {
            const int mx = maskOrigin.X + x - sourceRect.Left;
            if (mx >= 0 && mx < mask.GetWidth() && mask.GetPixels(mx, my) != clBlack)
                holes[static_cast<size_t>(y) * width + x] = 1;
        }
    }
    raster::StretchSurfaceMasked(dest, destRect, surface, sourceRect,
                                 raster::TMaskView{holes.data(), width, height, width});
}

}  // namespace

void GIFTransparentBlt(TCanvas& dest, const TRect& destRect, TCanvas& source, const TRect& sourceRect,
                       TBitmap& mask, TPoint maskOrigin, bool allowMaskBlt) {
    const int dw = destRect.Right - destRect.Left, dh = destRect.Bottom - destRect.Top;
    const int sw = sourceRect.Right - sourceRect.Left, sh = sourceRect.Bottom - sourceRect.Top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    if (dest.IsVector()) {
        // A page keeps nothing to read back, so the two passes below would
        // both land as plain copies (the mask in black and white, then the
        // picture with black holes): each source pixel the mask leaves
        // opaque goes on alone, and the holes stay unpainted.
        transparentOnPage(dest, destRect, source, sourceRect, mask, maskOrigin);
        return;
    }
    if (allowMaskBlt && dw == sw && dh == sh) {
        // Mask 1 keeps the destination, mask 0 takes the source: one call.
        MaskBlt(&dest, destRect.Left, destRect.Top, dw, dh, &source, sourceRect.Left, sourceRect.Top, &mask,
                maskOrigin.X, maskOrigin.Y, MAKEROP4(DSTCOPY, SRCCOPY));
        return;
    }
    // Stretching: a copy of the source with its transparent pixels black,
    // and the mask's opaque area cleared on the destination, OR-ed together.
    TBitmap inverted;
    inverted.SetPixelFormat(pf1bit);
    inverted.SetSize(sw, sh);
    BitBlt(inverted.Canvas(), 0, 0, sw, sh, mask.Canvas(), maskOrigin.X, maskOrigin.Y, NOTSRCCOPY);
    TBitmap masked;
    masked.SetPixelFormat(pf32bit);
    masked.SetSize(sw, sh);
    TCanvas* m = masked.Canvas();
    SetTextColor(m, clBlack);
    SetBkColor(m, clWhite);
    BitBlt(m, 0, 0, sw, sh, inverted.Canvas(), 0, 0, SRCCOPY);
    BitBlt(m, 0, 0, sw, sh, &source, sourceRect.Left, sourceRect.Top, SRCAND);

    const TColor oldText = SetTextColor(&dest, clBlack);
    const TColor oldBack = SetBkColor(&dest, clWhite);
    StretchBlt(&dest, destRect.Left, destRect.Top, dw, dh, mask.Canvas(), maskOrigin.X, maskOrigin.Y, sw, sh,
               SRCAND);
    StretchBlt(&dest, destRect.Left, destRect.Top, dw, dh, m, 0, 0, sw, sh, SRCPAINT);
    SetTextColor(&dest, oldText);
    SetBkColor(&dest, oldBack);
}

// ---- Drawing ----

TRect TGIFSubImage::ScaleRect(const TRect& rect) const {
    const int pw = FImage ? FImage->GetWidth() : Width();
    const int ph = FImage ? FImage->GetHeight() : Height();
    const int rw = rect.Right - rect.Left, rh = rect.Bottom - rect.Top;
    if (pw <= 0 || ph <= 0) return rect;
    return Rect(MulDiv(Left(), rw, pw) + rect.Left, MulDiv(Top(), rh, ph) + rect.Top,
                MulDiv(Left() + Width(), rw, pw) + rect.Left, MulDiv(Top() + Height(), rh, ph) + rect.Top);
}

void TGIFSubImage::Draw(TCanvas& canvas, const TRect& rect, bool transparent, bool tile) {
    StretchDraw(canvas, tile ? rect : ScaleRect(rect), transparent, tile);
}

void TGIFSubImage::StretchDraw(TCanvas& canvas, const TRect& rect, bool transparent, bool tile) {
    TBitmap* bitmap = GetBitmap();
    if (!bitmap) return;
    const int w = Width(), h = Height();
    const int stepX = FImage && FImage->GetWidth() > 0 ? FImage->GetWidth() : w;
    const int stepY = FImage && FImage->GetHeight() > 0 ? FImage->GetHeight() : h;
    const bool masked = transparent && FTransparent && HasMask();
    bitmap = FBitmap.get();  // HasMask may have rendered afresh
    TCanvas* source = bitmap->Canvas();
    auto drawOne = [&](const TRect& target, bool stretch) {
        if (masked) {
            GIFTransparentBlt(canvas, target, *source, Rect(0, 0, w, h), *FMask, TPoint{0, 0});
        } else if (stretch) {
            canvas.StretchDraw(target, bitmap);
        } else {
            BitBlt(&canvas, target.Left, target.Top, w, h, source, 0, 0, SRCCOPY);
        }
    };
    if (!tile) {
        drawOne(rect, true);
        return;
    }
    if (stepX <= 0 || stepY <= 0) return;
    for (int x = rect.Left + Left(); x < rect.Right; x += stepX)
        for (int y = rect.Top + Top(); y < rect.Bottom; y += stepY) drawOne(Rect(x, y, x + w, y + h), false);
}

}  // namespace kiv
