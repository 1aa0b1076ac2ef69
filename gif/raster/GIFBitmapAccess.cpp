// Scan-line access to bitmaps; see GIFBitmapAccess.h.
#include "gif/raster/GIFBitmapAccess.h"

#include <new>

namespace kiv {

int ScanlineBytes(int width, int bitsPerPixel, int alignment) {
    const Int64 bits = Int64{width} * bitsPerPixel + alignment - 1;
    return static_cast<int>(bits / alignment * alignment / 8);
}

namespace {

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

// ---- Reader ----

TDIBReader::TDIBReader(const TBitmap& bitmap, TPixelFormat pixelFormat) : TDIB(pixelFormat) {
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
    try {
        Finish();
    } catch (...) {
        // A destructor cannot report; the bitmap then keeps what it had.
    }
}

void TDIBWriter::createDIB() {
    FCreated = true;
    FInfo = TDIBInfo{FWidth, FHeight, FPixelFormat == pf8bit ? 8 : 24, 0, 0};
    try {
        FBits = std::make_unique<TBitmap>();
        FBits->SetPixelFormat(FPixelFormat);
        if (FPixelFormat == pf8bit) {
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
    if (!FBits) GIFError(gifmsg::sNoDIB);
    if (row < 0 || row >= FHeight) throw EInvalidGraphicOperation("Scan line index out of range");
    return FBits->ScanLine(row);
}

void TDIBWriter::Finish() {
    if (!FBits) return;
    std::unique_ptr<TBitmap> bits = std::move(FBits);
    FBitmap.Assign(bits.get());
}

}  // namespace kiv
