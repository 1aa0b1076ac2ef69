// TBitmap: a raster picture with a pixel format (1, 4, 8, 24 or 32 bits per
// pixel, indexed formats with a colour table), scan-line access, a canvas,
// key-colour transparency, BMP load/save and PNG save.
//
// The pixels live in two forms that are kept in step lazily:
// - the DIB rows (what ScanLine answers): top-down rows padded to 4 bytes,
//   in the pixel format's layout (palette indexes, B,G,R or B,G,R,X bytes);
// - a cairo RGB24 image surface, which the canvas draws on and raster
//   operations read.
// Whichever form was written last is the current one; the other is rebuilt
// from it when it is next needed.  ScanLine hands out the DIB rows for
// writing; the canvas announces its drawing through OnChanging, and raster
// operations reading a bitmap's canvas ask the bitmap first.  Only a plain
// GetPixel through a canvas pointer kept from before a scan-line write reads
// the old pixel; Canvas() brings the surface up to date.  Colours
// drawn on the canvas of an indexed bitmap are mapped to the nearest entry
// of its colour table when the rows are rebuilt.
#pragma once

#include <cairo.h>

#include <memory>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Graphic.h"

namespace kiv {

class TBitmap;

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode { tmAuto, tmFixed };

// A colour table: entries are RGB colours (0x00BBGGRR).
using TPalette = std::vector<TColor>;

// Largest bitmap accepted from a file or a size change.
constexpr int MaxBitmapDimension = 32768;
constexpr long long MaxBitmapPixels = 1LL << 26;

// Bytes of one DIB row: width * bits rounded up to alignment bits, in bytes.
int BytesPerScanline(int PixelsPerScanline, int BitsPerPixel, int Alignment);

// The canvas a bitmap hands out; raster operations reading from it ask the
// bitmap for its current pixels first.
class TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap& Owner) : FOwner(Owner) {}
    TBitmap& Bitmap() const { return FOwner; }

private:
    TBitmap& FOwner;
};

class TBitmap : public TGraphic {
public:
    TBitmap();
    TBitmap(int AWidth, int AHeight);
    ~TBitmap() override;

    // ---- TGraphic ----
    void Draw(TCanvas& ACanvas, const TRect& Rect) override;
    bool GetEmpty() const override { return FWidth == 0 || FHeight == 0; }
    int GetWidth() const override { return FWidth; }
    int GetHeight() const override { return FHeight; }
    void SetWidth(int Value) override { SetSize(Value, FHeight); }
    void SetHeight(int Value) override { SetSize(FWidth, Value); }
    // The overlapping top-left part keeps its pixels; new pixels are white.
    // Sizes above MaxBitmapDimension (or MaxBitmapPixels in all) raise
    // EOutOfResources; negative sizes count as 0.
    void SetSize(int AWidth, int AHeight);
    // A bitmap from TBitmap copies it (pixels, format, palette, transparency);
    // other graphics assign themselves to it when they know how.
    void Assign(const TPersistent* Source) override;
    std::unique_ptr<TGraphic> NewGraphic() const override { return std::make_unique<TBitmap>(); }

    // BMP, from the stream's position: every header field is checked against
    // the bytes present; a bad file raises EInvalidGraphic and leaves the
    // bitmap as it was.  The stream is left after the pixel data.
    void LoadFromStream(TStream& Stream) override;
    // BMP with a BITMAPINFOHEADER, bottom-up rows, in the bitmap's format
    // (pfDevice is written as 32 bits).
    void SaveToStream(TStream& Stream) override;
    void SavePngToStream(TStream& Stream);
    void SavePngToFile(const WideString& FileName);
    // CF_BITMAP: the block is the bitmap as a BMP file.
    void LoadFromClipboardFormat(UINT Format, const std::vector<Byte>& Data) override;
    void SaveToClipboardFormat(UINT& Format, std::vector<Byte>& Data) override;

    // ---- Pixel format and colour table ----
    TPixelFormat GetPixelFormat() const { return FPixelFormat; }
    // Converts the pixels.  An indexed format without a colour table gets a
    // default one (black/white, the 16 standard colours, or those plus a
    // 6x6x6 colour cube and a grey ramp); pixels map to the nearest entry.
    // pf15bit, pf16bit and pfCustom raise EInvalidGraphicOperation.
    void SetPixelFormat(TPixelFormat Value);
    int GetBitsPerPixel() const;
    const TPalette& GetPalette() const { return FPalette; }
    // Indexed formats keep at most 2^bits entries; indexes past the table's
    // end show black.  The indexes themselves stay as they are.
    void SetPalette(const TPalette& Value);
    // 1 bit per pixel with a black and white table.
    bool GetMonochrome() const;
    // true: converts to pf1bit with black and white; false: to pf24bit.
    void SetMonochrome(bool Value);

    // ---- Pixels ----
    // The DIB row Row (0 = top) for reading and writing, GetScanLineSize bytes
    // long.  The pointer stays valid until the size or format changes or the
    // canvas draws.  A row outside the bitmap raises EInvalidGraphicOperation
    // "Scan line index out of range".
    Byte* ScanLine(int Row);
    int GetScanLineSize() const { return FStride; }
    // The colour of a pixel (clNone outside); setting outside does nothing.
    TColor GetPixels(int X, int Y) const;
    void SetPixels(int X, int Y, TColor Value);

    // The canvas over the bitmap's surface, made on first use.  Drawing on it
    // before the bitmap has a size draws nothing.
    TCanvas* Canvas();
    // The RGB24 surface with the current pixels, for reading by raster
    // operations; nullptr when empty.  Writing to it must be announced with
    // the canvas' Changing().
    cairo_surface_t* Surface();

    // ---- Transparency ----
    // tmAuto: the colour of the bottom-left pixel (clDefault when empty);
    // tmFixed: the colour set.  Setting clDefault selects tmAuto, any other
    // colour tmFixed.
    TColor GetTransparentColor() const;
    void SetTransparentColor(TColor Value);
    TTransparentMode GetTransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode Value);

    // Frees the pixels and the canvas' surface; the bitmap becomes 0 x 0 of
    // the same format.
    void Clear();

private:
    enum class TCurrent { Both, Rows, Surface };
    struct TDib;

    void adopt(TDib&& dib);
    void rowsNeeded() const;     // DIB rows current (rebuilt from the surface)
    void surfaceNeeded() const;  // surface current (rebuilt from the rows)
    void canvasChanging(TObject* Sender);
    void invalidateSurface();
    void bitsChanged();

    int FWidth = 0;
    int FHeight = 0;
    int FStride = 0;
    TPixelFormat FPixelFormat = pfDevice;
    TPalette FPalette;
    mutable std::vector<Byte> FBits;
    mutable cairo_surface_t* FSurface = nullptr;  // owned; destroyed in ~TBitmap
    mutable TCurrent FCurrent = TCurrent::Both;
    std::unique_ptr<TBitmapCanvas> FCanvas;
    TColor FTransparentColor = clDefault;
    TTransparentMode FTransparentMode = tmAuto;
};

}  // namespace kiv
