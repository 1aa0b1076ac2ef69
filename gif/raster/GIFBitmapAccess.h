// Raw scan-line access to bitmaps for colour reduction and frame conversion,
// and a bitmap described and copied out as a device-independent bitmap.
//
// TDIBReader reads a bitmap's rows in a chosen pixel format.  It reads its
// own converted copy: converting the caller's bitmap in place would change a
// picture its owner still holds (an indexed bitmap would lose its colour
// table).  TDIBWriter gathers rows of a new 8- or 24-bit picture, top row
// first, and hands them, with their colour table, to its bitmap once, when
// it is finished (Finish or destruction); a writer never asked for a row
// leaves its bitmap as it was.  InitBitmapInfoHeader, InternalGetDIBSizes
// and InternalGetDIB describe a bitmap as a DIB in a chosen format and copy
// its rows and colour table out into the caller's memory.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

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
inline constexpr std::u16string_view sInvalidBitmap = u"Bitmap image is not valid";
}  // namespace gifmsg

// The 40-byte header of a device-independent bitmap, field for field as
// stored.  A positive height stores the rows bottom-up.
struct TBitmapInfoHeader {
    LongWord Size = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    Word Planes = 0;
    Word BitCount = 0;
    LongWord Compression = 0;  // 0: uncompressed RGB
    LongWord SizeImage = 0;
    std::int32_t XPelsPerMeter = 0;
    std::int32_t YPelsPerMeter = 0;
    LongWord ClrUsed = 0;  // 0: all 2^BitCount entries (up to 8 bits)
    LongWord ClrImportant = 0;
};
static_assert(sizeof(TBitmapInfoHeader) == 40);

// A colour-table entry as stored: blue, green, red, 0.
struct TRGBQuad {
    Byte Blue = 0;
    Byte Green = 0;
    Byte Red = 0;
    Byte Reserved = 0;
};

// A header with room for the largest colour table (8 bits per pixel); a DIB
// of n <= 8 bits per pixel uses the first 2^n entries, one of more bits none.
struct TBitmapInfo {
    TBitmapInfoHeader Header;
    std::array<TRGBQuad, 256> Colors{};
};

// Fills info with bitmap's description as a DIB in pixelFormat: size 40, the
// bitmap's width and height (rows bottom-up), one plane, uncompressed, bit
// count 1, 4, 8 or 24 from pf1bit, pf4bit, pf8bit or pf24bit, and the bytes
// of the rows (32-bit aligned).  A missing or empty bitmap raises "Bitmap
// image is not valid", another format "Unsupported PixelFormat".
void InitBitmapInfoHeader(const TBitmap* bitmap, TBitmapInfoHeader& info, TPixelFormat pixelFormat);
// The bytes of bitmap's DIB header with its colour table (40 + 4 * 2^bits
// up to 8 bits per pixel, else 40) and of its rows; raises as above.
void InternalGetDIBSizes(const TBitmap* bitmap, int& infoHeaderSize, int& imageSize,
                         TPixelFormat pixelFormat);
// Copies bitmap out as a DIB in pixelFormat: the header and colour table into
// info, the rows, bottom-up, into bits (InternalGetDIBSizes gives its size).
// An indexed format takes the bitmap's own colour table when the bitmap has
// that format, else a standard one; with a palette, pixels map to the
// nearest of its colours, which become the colour table.  The bitmap itself
// is left as it is.  Raises as above; false, with nothing written, when bits
// is too small for the rows.
bool InternalGetDIB(const TBitmap* bitmap, const TPalette* palette, TBitmapInfo& info, std::span<Byte> bits,
                    TPixelFormat pixelFormat);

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
    // The header of the DIB made (image size 0, as the rows are handed over
    // whole).
    const TBitmapInfoHeader& Info() const { return FInfo; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }

private:
    void createDIB();

    TBitmap& FBitmap;
    int FWidth;
    int FHeight;
    TPalette FPalette;
    TBitmapInfoHeader FInfo;
    std::unique_ptr<TBitmap> FBits;  // the rows, in the requested format
    bool FCreated = false;
};

}  // namespace kiv
