// Raw scan-line access to bitmaps for colour reduction and frame conversion.
//
// TDIBReader reads a bitmap's rows in a chosen pixel format.  It reads its
// own converted copy: converting the caller's bitmap in place would change a
// picture its owner still holds (an indexed bitmap would lose its colour
// table).  TDIBWriter gathers rows of a new 8- or 24-bit picture, top row
// first, and hands them, with their colour table, to its bitmap once, when
// it is finished (Finish or destruction); a writer never asked for a row
// leaves its bitmap as it was.
#pragma once

#include <array>
#include <memory>

#include "gif/GIFCodec.h"
#include "platform/graphics/Bitmap.h"

namespace kiv {

// ((width * bits + alignment - 1) rounded down to a multiple of alignment)
// div 8: with alignment 32, the bytes of one DIB row.
int ScanlineBytes(int width, int bitsPerPixel, int alignment);

namespace gifmsg {
inline constexpr std::u16string_view sUnsupportedPixelFormat = u"Unsupported PixelFormat";
inline constexpr std::u16string_view sNoDIB = u"Image has no DIB";
inline constexpr std::u16string_view sOutOfMemoryDIB = u"Failed to allocate memory for GIF DIB";
}  // namespace gifmsg

class TDIB {
public:
    explicit TDIB(TPixelFormat pixelFormat) : FPixelFormat(pixelFormat) {}
    virtual ~TDIB() = default;
    TDIB(const TDIB&) = delete;
    TDIB& operator=(const TDIB&) = delete;
    TPixelFormat PixelFormat() const { return FPixelFormat; }
    // The bytes of a row, 0 being the top.
    virtual Byte* GetScanline(int row) = 0;

protected:
    TPixelFormat FPixelFormat;
};

class TDIBReader : public TDIB {
public:
    // pf1bit, pf4bit, pf8bit or pf24bit; others raise "Unsupported PixelFormat".
    TDIBReader(const TBitmap& bitmap, TPixelFormat pixelFormat);
    Byte* GetScanline(int row) override { return FCopy.ScanLine(row); }
    // The converted copy the rows come from (its colour table for the
    // indexed formats).
    TBitmap& Bitmap() { return FCopy; }
    int Width() const { return FCopy.GetWidth(); }
    int Height() const { return FCopy.GetHeight(); }

private:
    TBitmap FCopy;
};

// The parts of the BITMAPINFOHEADER a reader of the result may ask about.
struct TDIBInfo {
    int Width = 0;
    int Height = 0;
    int BitCount = 0;
    int ClrUsed = 0;
    int ClrImportant = 0;
};

class TDIBWriter : public TDIB {
public:
    // pf8bit or pf24bit ("Unsupported PixelFormat" otherwise); a size of 0 or
    // one the bitmap cannot take raises "Invalid image dimensions".  The
    // palette (8 bits) gives the first colour-table entries; the others are
    // black.  Nothing is allocated yet.
    TDIBWriter(TBitmap& bitmap, TPixelFormat pixelFormat, int width, int height, const TPalette* palette);
    ~TDIBWriter() override;
    // Creates the rows on first use.  A row outside 0..Height-1 raises
    // EInvalidGraphicOperation "Scan line index out of range"; after Finish
    // "Image has no DIB".
    Byte* GetScanline(int row) override;
    // Hands the rows and colour table to the bitmap and frees them; nothing
    // when no row was asked for.
    void Finish();
    const TDIBInfo& Info() const { return FInfo; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }

private:
    void createDIB();

    TBitmap& FBitmap;
    int FWidth;
    int FHeight;
    TPalette FPalette;
    TDIBInfo FInfo;
    std::unique_ptr<TBitmap> FBits;  // the rows, in the requested format
    bool FCreated = false;
};

}  // namespace kiv
