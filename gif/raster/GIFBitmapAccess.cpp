// Scan-line access to bitmaps; see GIFBitmapAccess.h.
#include "gif/raster/GIFBitmapAccess.h"

#include <algorithm>
#include <new>

namespace kiv {

// Works in 64 bits so width times bits cannot overflow before rounding; for example, width 10 at 4
// bits with alignment 32 gives 40 + 31 = 71 bits, which rounds down to 64 bits, or 8 bytes.
int ScanlineBytes(int width, int bitsPerPixel, int alignment) {
    const Int64 bits = Int64{width} * bitsPerPixel + alignment - 1;
    return static_cast<int>(bits / alignment * alignment / 8);
}

namespace {

// Maps the four supported formats to their bit counts, and raises through GIFError for any other
// format.
int bitsOf(TPixelFormat format) {
    switch (format) {
        case pf1bit:
            return 1;
        case pf4bit:
            return 4;
        case pf8bit:
            return 8;
        case pf24bit:
            return 24;
        default:
            GIFError(gifmsg::sUnsupportedPixelFormat);
    }
}

}  // namespace

// ---- The bitmap as a DIB ----

void InitBitmapInfoHeader(const TBitmap* bitmap, TBitmapInfoHeader& info, TPixelFormat pixelFormat) {
    // The bitmap is checked before the format, so a missing bitmap raises "Bitmap image is not
    // valid" even when the format is also unsupported.
    if (!bitmap || bitmap->GetEmpty()) GIFError(gifmsg::sInvalidBitmap);
    const int bits = bitsOf(pixelFormat);
    info = TBitmapInfoHeader{};
    info.Size = sizeof(TBitmapInfoHeader);
    info.Width = bitmap->GetWidth();
    info.Height = bitmap->GetHeight();
    info.Planes = 1;
    info.BitCount = static_cast<Word>(bits);
    // For example, width 10 at 24 bits gives a 32-byte row, so height 3 gives 96 bytes.
    info.SizeImage = static_cast<LongWord>(Int64{ScanlineBytes(info.Width, bits, 32)} * info.Height);
}

void InternalGetDIBSizes(const TBitmap* bitmap, int& infoHeaderSize, int& imageSize,
                         TPixelFormat pixelFormat) {
    TBitmapInfoHeader info;
    InitBitmapInfoHeader(bitmap, info, pixelFormat);
    infoHeaderSize = static_cast<int>(sizeof(TBitmapInfoHeader));
    // One 4-byte entry for each of the 2^BitCount colours: 8 bits gives 4 << 8 = 1024, so the
    // total is 1064.
    if (info.BitCount <= 8) infoHeaderSize += static_cast<int>(sizeof(TRGBQuad)) << info.BitCount;
    imageSize = static_cast<int>(info.SizeImage);
}

bool InternalGetDIB(const TBitmap* bitmap, const TPalette* palette, TBitmapInfo& info, std::span<Byte> bits,
                    TPixelFormat pixelFormat) {
    TBitmapInfoHeader header;
    InitBitmapInfoHeader(bitmap, header, pixelFormat);
    // This check comes before info or bits is touched, so a buffer that is too small leaves both
    // unchanged.
    if (bits.size() < header.SizeImage) return false;
    const int width = header.Width, height = header.Height, bitCount = header.BitCount;

    // The rows in the asked format, from a copy: the caller's bitmap stays.
    TBitmap rows;
    rows.Assign(bitmap);
    rows.SetTransparent(false);
    // The nearest-colour mapping applies only to indexed formats with a non-empty palette;
    // otherwise the copy is just converted to the format.
    if (palette && !palette->empty() && bitCount <= 8) {
        // Drawn onto a bitmap with the palette as its colour table, each
        // pixel takes the nearest of its colours.
        TBitmap mapped;
        mapped.SetPixelFormat(pixelFormat);
        mapped.SetPalette(*palette);
        mapped.SetSize(width, height);
        mapped.Canvas()->Draw(0, 0, &rows);
        rows.Assign(&mapped);
    } else {
        rows.SetPixelFormat(pixelFormat);
    }

    info.Header = header;
    // Entries beyond the copy's table stay zero.
    info.Colors.fill(TRGBQuad{});
    if (bitCount <= 8) {
        const TPalette& table = rows.GetPalette();
        // The count is capped at 2^bitCount, so a longer table cannot write past the entries the
        // format uses.
        const size_t n = std::min(table.size(), size_t{1} << bitCount);
        for (size_t i = 0; i < n; ++i)
            info.Colors[i] =
                TRGBQuad{static_cast<Byte>(GetBValue(table[i])), static_cast<Byte>(GetGValue(table[i])),
                         static_cast<Byte>(GetRValue(table[i])), 0};
    }
    const size_t lineBytes = static_cast<size_t>(ScanlineBytes(width, bitCount, 32));
    // Each row copies at most what both rows hold, and the rest of the DIB row up to its 32-bit
    // padding is zeroed.
    const size_t copied = std::min(lineBytes, static_cast<size_t>(rows.GetScanLineSize()));
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom-up: with height 3, the top row y = 0 lands at offset 2 *
        // lineBytes.
        Byte* line = bits.data() + lineBytes * static_cast<size_t>(height - 1 - y);
        const Byte* from = rows.ScanLine(y);
        std::copy(from, from + copied, line);
        std::fill(line + copied, line + lineBytes, Byte{0});
    }
    return true;
}

// ---- Reader ----

TDIBReader::TDIBReader(const TBitmap& bitmap, TPixelFormat pixelFormat) : TDIB(pixelFormat) {
    // Called only so that an unsupported format raises before anything is copied.
    bitsOf(pixelFormat);
    FCopy.Assign(&bitmap);
    if (FCopy.GetPixelFormat() != pixelFormat) FCopy.SetPixelFormat(pixelFormat);
}

// ---- Writer ----

TDIBWriter::TDIBWriter(TBitmap& bitmap, TPixelFormat pixelFormat, int width, int height,
                       const TPalette* palette)
    : TDIB(pixelFormat), FBitmap(bitmap), FWidth(width), FHeight(height) {
    if (pixelFormat != pf8bit && pixelFormat != pf24bit) GIFError(gifmsg::sUnsupportedPixelFormat);
    if (width <= 0 || height <= 0 || width > MaxBitmapDimension || height > MaxBitmapDimension ||
        Int64{width} * height > MaxBitmapPixels)
        GIFError(gifmsg::sBadDimension);
    if (palette) FPalette = *palette;
}

TDIBWriter::~TDIBWriter() {
    // Finish can throw from Assign; the exception is dropped here.
    try {
        Finish();
    } catch (...) {
        // A destructor cannot report; the bitmap then keeps what it had.
    }
}

void TDIBWriter::createDIB() {
    // Set before allocating, so a failed creation is not retried: FBits stays null and the next
    // GetScanline raises "Image has no DIB".
    FCreated = true;
    FInfo = TBitmapInfoHeader{};
    FInfo.Size = sizeof(TBitmapInfoHeader);
    FInfo.Width = FWidth;
    FInfo.Height = FHeight;
    FInfo.Planes = 1;
    FInfo.BitCount = static_cast<Word>(bitsOf(FPixelFormat));
    try {
        FBits = std::make_unique<TBitmap>();
        FBits->SetPixelFormat(FPixelFormat);
        if (FPixelFormat == pf8bit) {
            // At most 256 palette colours are used, the unused entries stay black, and
            // ClrImportant counts the real ones.
            const int n = static_cast<int>(std::min<size_t>(FPalette.size(), 256));
            TPalette table(256, RGB(0, 0, 0));
            std::copy(FPalette.begin(), FPalette.begin() + n, table.begin());
            FBits->SetPalette(table);
            FInfo.ClrUsed = 256;
            FInfo.ClrImportant = n;
        }
        FBits->SetSize(FWidth, FHeight);
    } catch (const std::bad_alloc&) {
        FBits.reset();
        throw EOutOfMemory(WideString(gifmsg::sOutOfMemoryDIB));
    }
}

Byte* TDIBWriter::GetScanline(int row) {
    if (!FCreated) createDIB();
    // This also covers the state after Finish, which leaves FBits null.
    if (!FBits) GIFError(gifmsg::sNoDIB);
    if (row < 0 || row >= FHeight) throw EInvalidGraphicOperation("Scan line index out of range");
    return FBits->ScanLine(row);
}

void TDIBWriter::Finish() {
    if (!FBits) return;
    // FBits is emptied before Assign, so a second Finish, or the destructor, does nothing even if
    // Assign throws; the local pointer frees the rows.
    std::unique_ptr<TBitmap> bits = std::move(FBits);
    FBitmap.Assign(bits.get());
}

}  // namespace kiv
