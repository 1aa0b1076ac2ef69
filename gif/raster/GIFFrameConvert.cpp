// Frames made from other pictures (TGIFSubImage::Assign).
//
// A frame copies another frame as it is.  A bitmap becomes a frame through
// its scan lines: indexed bitmaps (1, 4, 8 bits) keep their colour table and
// indexes; any other format first passes through ReduceColors with the
// picture's settings.  Other graphics are drawn on (or assigned to) a 24-bit
// bitmap first; an icon then takes its transparency from its mask, a
// metafile from the area it does not cover.  The conversion reports
// "Converting..." progress to the picture; a failed conversion leaves the
// frame empty.
//
// Sections: frames, bitmaps, row conversion, transparency, other graphics.
#include <algorithm>
#include <array>

#include "gif/GIFImage.h"
#include "gif/raster/GIFBitmapAccess.h"
#include "gif/raster/GIFColorReduction.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/Metafile.h"

namespace kiv {

namespace {

constexpr std::u16string_view sProgressConverting = u"Converting...";

bool isIndexed(TPixelFormat format) { return format == pf1bit || format == pf4bit || format == pf8bit; }

}  // namespace

// ---- Frames ----

void TGIFSubImage::Assign(const TGIFSubImage& source) {
    if (&source == this) return;
    Clear();
    if (source.Empty()) return;
    FImageDescriptor = source.FImageDescriptor;
    FTransparent = source.FTransparent;
    FData = source.FData;
    FColorMap.Assign(source.FColorMap);
    if (source.FExtensions.Count() > 0) {
        // Saved and read back, so every extension is rebuilt for this frame
        // and a graphic control extension among them becomes this frame's.
        TMemoryStream stream;
        const_cast<TGIFExtensionList&>(source.FExtensions).SaveToStream(stream);
        stream.SetPosition(0);
        FExtensions.LoadFromStream(stream, this);
    } else if (source.FBitmap) {
        auto bitmap = std::make_shared<TBitmap>();
        bitmap->Assign(source.FBitmap.get());
        FBitmap = std::move(bitmap);
    }
}

// ---- Bitmaps ----

void TGIFSubImage::assignBitmap(const TBitmap& source) {
    Clear();
    if (source.GetEmpty()) return;
    bool started = false;
    try {
        DoSetBounds(Left(), Top(), source.GetWidth(), source.GetHeight());
        std::shared_ptr<TBitmap> bitmap;
        if (isIndexed(source.GetPixelFormat())) {
            bitmap = std::make_shared<TBitmap>();
            bitmap->Assign(&source);
        } else {
            TColorReduction reduction = FImage ? FImage->GetColorReduction() : GIFImageDefaultColorReduction;
            TDitherMode dither = FImage ? FImage->GetDitherMode() : GIFImageDefaultDitherMode;
            int bits = FImage ? FImage->GetReductionBits() : GIFImageDefaultColorReductionBits;
            bitmap = ReduceColors(source, reduction, dither, bits, nullptr);
            if (bitmap->GetEmpty()) {
                // A reduction to no colours draws nothing.
                Clear();
                return;
            }
        }
        NeedImage();
        if (FImage) FImage->Progress(this, psStarting, 0, false, TRect{}, WideString(sProgressConverting));
        started = true;
        convertRows(*bitmap);
        FBitmap = std::move(bitmap);
    } catch (...) {
        Clear();
        if (started && FImage)
            FImage->Progress(this, psEnding, 0, false, TRect{}, WideString(sProgressConverting));
        throw;
    }
    if (FImage) FImage->Progress(this, psEnding, 100, false, TRect{}, WideString(sProgressConverting));
}

// ---- Row conversion ----

void TGIFSubImage::convertRows(TBitmap& bitmap) {
    TPixelFormat format = bitmap.GetPixelFormat();
    if (!isIndexed(format)) format = pf24bit;
    TDIBReader reader(bitmap, format);
    const int w = Width(), h = Height();
    auto progress = [&](int row) {
        if (FImage && row % 32 == 0)
            FImage->Progress(this, psRunning, MulDiv(row, 100, h), false, TRect{},
                             WideString(sProgressConverting));
    };

    if (format == pf24bit) {
        // Neighbouring pixels mostly repeat a recent colour: a ring of the
        // last 8 colours spares most searches of the table.
        struct TRecent {
            LongWord Color = 0;
            int Index = -1;
        };
        std::array<TRecent, 8> ring{};
        int newest = 0;
        for (int y = 0; y < h; ++y) {
            progress(y);
            const Byte* src = reader.GetScanline(y);
            Byte* dst = Scanline(y);
            for (int x = 0; x < w; ++x, src += 3) {
                const LongWord color = src[0] | (src[1] << 8) | (LongWord{src[2]} << 16);
                int index = -1;
                for (int k = 0, at = newest; k < 8; ++k, at = (at + 7) % 8) {
                    if (ring[static_cast<size_t>(at)].Index < 0) break;
                    if (ring[static_cast<size_t>(at)].Color == color) {
                        index = ring[static_cast<size_t>(at)].Index;
                        break;
                    }
                }
                if (index < 0) {
                    index = FColorMap.AddUnique(TGIFColor{src[2], src[1], src[0]});
                    newest = (newest + 1) % 8;
                    ring[static_cast<size_t>(newest)] = TRecent{color, index};
                }
                dst[x] = static_cast<Byte>(index);
            }
        }
        return;
    }

    const TPalette& palette = reader.Bitmap().GetPalette();
    std::vector<TGIFColor> table;
    for (size_t i = 0; i < std::min<size_t>(palette.size(), 256); ++i)
        table.push_back(TGIFColor{static_cast<Byte>(GetRValue(palette[i])),
                                  static_cast<Byte>(GetGValue(palette[i])),
                                  static_cast<Byte>(GetBValue(palette[i]))});
    FColorMap.ImportColorMap(table.data(), static_cast<int>(table.size()));
    int highest = -1;
    for (int y = 0; y < h; ++y) {
        progress(y);
        const Byte* src = reader.GetScanline(y);
        Byte* dst = Scanline(y);
        for (int x = 0; x < w; ++x) {
            Byte p;
            if (format == pf8bit) {
                p = src[x];
            } else if (format == pf4bit) {
                p = (x & 1) ? src[x / 2] & 0x0F : src[x / 2] >> 4;
            } else {
                p = (src[x / 8] >> (7 - (x & 7))) & 1;
            }
            dst[x] = p;
            highest = std::max<int>(highest, p);
        }
    }
    // Indexes past a short colour table show black; the frame's table gets
    // those black entries so that every pixel has a colour to save.
    while (FColorMap.Count() <= highest) FColorMap.Add(TGIFColor{});
}

// ---- Transparency ----

void TGIFSubImage::transparencyFromMask(const TBitmap& mask) {
    FColorMap.Optimize();
    if (FColorMap.Count() == 0 || FColorMap.Count() >= 256) return;
    const int t = FColorMap.Add(TGIFColor{});
    TDIBReader reader(mask, pf8bit);
    const int w = std::min(Width(), reader.Width()), h = std::min(Height(), reader.Height());
    bool marked = false;
    for (int y = 0; y < h; ++y) {
        const Byte* m = reader.GetScanline(y);
        Byte* dst = Scanline(y);
        for (int x = 0; x < w; ++x) {
            if (m[x] != 0) {
                dst[x] = static_cast<Byte>(t);
                marked = true;
            }
        }
    }
    if (!marked) {
        FColorMap.Delete(t);
        return;
    }
    SetTransparency(true, static_cast<Byte>(t));
    FreeBitmap();
}

// ---- Other graphics ----

namespace {

// A 24-bit bitmap of the graphic's size, filled with background, with the
// graphic drawn at (0, 0).  Drawing does not change the graphic.
std::unique_ptr<TBitmap> drawn(const TGraphic& graphic, TColor background) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(graphic.GetWidth(), graphic.GetHeight());
    TCanvas* canvas = bitmap->Canvas();
    canvas->GetBrush()->SetColor(background);
    canvas->FillRect(Rect(0, 0, graphic.GetWidth(), graphic.GetHeight()));
    canvas->Draw(0, 0, const_cast<TGraphic*>(&graphic));
    return bitmap;
}

std::unique_ptr<TBitmap> drawnOrAssigned(const TGraphic& graphic, bool drawFirst) {
    auto assigned = [&]() {
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->Assign(&graphic);
        return bitmap;
    };
    if (drawFirst) {
        try {
            return drawn(graphic, clWhite);
        } catch (const Exception&) {
            return assigned();
        }
    }
    try {
        return assigned();
    } catch (const Exception&) {
        return drawn(graphic, clWhite);
    }
}

// White where the metafile leaves the background showing: drawn over white
// and over black, the uncovered pixels differ.
std::unique_ptr<TBitmap> uncoveredMask(const TMetafile& metafile) {
    std::unique_ptr<TBitmap> onWhite = drawn(metafile, clWhite);
    std::unique_ptr<TBitmap> onBlack = drawn(metafile, clBlack);
    auto mask = std::make_unique<TBitmap>();
    mask->SetPixelFormat(pf8bit);
    mask->SetPalette(CreateMonochromePalette());
    mask->SetSize(onWhite->GetWidth(), onWhite->GetHeight());
    const int rowBytes = onWhite->GetWidth() * 3;
    for (int y = 0; y < onWhite->GetHeight(); ++y) {
        const Byte* a = onWhite->ScanLine(y);
        const Byte* b = onBlack->ScanLine(y);
        Byte* m = mask->ScanLine(y);
        for (int i = 0; i < rowBytes; i += 3)
            m[i / 3] = a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] ? 1 : 0;
    }
    return mask;
}

}  // namespace

void TGIFSubImage::Assign(const TPersistent* source) {
    if (!source) {
        Clear();
        return;
    }
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
        assignBitmap(*bitmap);
        return;
    }
    if (const auto* picture = dynamic_cast<const TPicture*>(source)) {
        if (picture->GetGraphic()) {
            Assign(picture->GetGraphic());
        } else {
            Clear();
        }
        return;
    }
    const auto* graphic = dynamic_cast<const TGraphic*>(source);
    if (!graphic) {
        throw EConvertError(u"Cannot assign a " + source->ClassName() + u" to a TGIFSubImage");
    }
    Clear();
    if (graphic->GetEmpty()) return;
    const auto* icon = dynamic_cast<const TIcon*>(graphic);
    const auto* metafile = dynamic_cast<const TMetafile*>(graphic);
    std::unique_ptr<TBitmap> bitmap = drawnOrAssigned(*graphic, icon || metafile);
    assignBitmap(*bitmap);
    try {
        if (icon && icon->GetMask() && !Empty()) transparencyFromMask(*icon->GetMask());
        if (metafile && !Empty()) transparencyFromMask(*uncoveredMask(*metafile));
    } catch (...) {
        Clear();
        throw;
    }
}

}  // namespace kiv
