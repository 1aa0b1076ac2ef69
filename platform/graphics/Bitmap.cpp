// TBitmap: pixel storage in the two forms described in Bitmap.h, format
// conversion, the BMP reader and writer, and PNG output through cairo.
//
// Order of the file: row codecs (DIB row <-> 0x00RRGGBB pixels), the
// nearest-colour search for indexed formats, the bitmap's storage and
// synchronisation, pixel access and properties, BMP reading, BMP writing,
// PNG writing.
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <unordered_map>

#include "platform/core/ByteOrder.h"
#include "platform/core/Files.h"
#include "platform/graphics/RasterOps.h"

namespace kiv {

// ---- Row codecs ----

namespace {

// New area added by SetSize is filled with this colour (indexed formats take the palette entry
// nearest to it).
constexpr std::uint32_t kWhitePixel = 0xFFFFFF;

// pfDevice is stored as 32-bit rows. A format not listed gives 0, which SetPixelFormat refuses
// with an error.
int bitsOf(TPixelFormat f) {
    switch (f) {
        case pf1bit:
            return 1;
        case pf4bit:
            return 4;
        case pf8bit:
            return 8;
        case pf24bit:
            return 24;
        case pfDevice:
        case pf32bit:
            return 32;
        default:
            return 0;
    }
}

bool isIndexed(TPixelFormat f) { return f == pf1bit || f == pf4bit || f == pf8bit; }

// Any count other than 1, 4, 8 and 24 gives pf32bit; 16-bit files are mapped to pf24bit by the
// caller before this is reached.
TPixelFormat formatOfBits(int bits) {
    switch (bits) {
        case 1:
            return pf1bit;
        case 4:
            return pf4bit;
        case 8:
            return pf8bit;
        case 24:
            return pf24bit;
        default:
            return pf32bit;
    }
}

// The 16 standard colours in the order of the Windows 16-colour palette.
constexpr std::array<TColor, 16> kStandard16 = {clBlack, clMaroon,  clGreen, clOlive, clNavy, clPurple,
                                                clTeal,  clSilver,  clGray,  clRed,   clLime, clYellow,
                                                clBlue,  clFuchsia, clAqua,  clWhite};

// The 1-bit table is black and white and the 4-bit table is the 16 standard colours. The 8-bit
// table adds a 6x6x6 cube in steps of 51 (0, 51, ..., 255) and 24 greys from 8 to 238 in steps of
// 10, so 16 + 216 + 24 = 256 entries.
TPalette defaultPalette(TPixelFormat f) {
    TPalette p;
    if (f == pf1bit) return {clBlack, clWhite};
    p.assign(kStandard16.begin(), kStandard16.end());
    if (f == pf4bit) return p;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) p.push_back(RGB(r * 51, g * 51, b * 51));
    for (int i = 0; i < 24; ++i) {
        int v = 8 + i * 10;
        p.push_back(RGB(v, v, v));
    }
    return p;
}

using TLut = std::array<std::uint32_t, 256>;

// Entries past 256 are ignored, and indexes with no palette entry map to 0, so such pixels decode
// as black.
TLut makeLut(const TPalette& palette) {
    TLut lut{};
    for (size_t i = 0; i < palette.size() && i < lut.size(); ++i) lut[i] = ColorToPixel(palette[i]);
    return lut;
}

// 1-bit pixels are packed most significant bit first and 4-bit pixels high nibble first. For
// example, 1-bit pixel x = 10 is bit 7 - 2 = 5 of byte 1.
int indexAt(const Byte* row, int x, int bits) {
    switch (bits) {
        case 1:
            return (row[x >> 3] >> (7 - (x & 7))) & 1;
        case 4:
            return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
        default:
            return row[x];
    }
}

// Bits are changed in place, leaving the neighbouring pixels in the same byte untouched. In 1-bit
// rows any nonzero index sets the bit; in 4-bit rows only the low nibble is kept, so index 17 is
// stored as 1.
void setIndexAt(Byte* row, int x, int bits, int index) {
    switch (bits) {
        case 1: {
            const Byte bit = static_cast<Byte>(0x80 >> (x & 7));
            row[x >> 3] = static_cast<Byte>(index ? row[x >> 3] | bit : row[x >> 3] & ~bit);
            break;
        }
        case 4:
            if (x & 1)
                row[x >> 1] = static_cast<Byte>((row[x >> 1] & 0xF0) | (index & 0x0F));
            else
                row[x >> 1] = static_cast<Byte>((row[x >> 1] & 0x0F) | ((index & 0x0F) << 4));
            break;
        default:
            row[x] = static_cast<Byte>(index);
    }
}

// The entry of a colour table nearest to a pixel (0x00RRGGBB) by squared
// distance over the three channels: the first of equally near entries, and
// an exact match ends the search.  Entry(i) answers entry i as a pixel.
template <class EntryOf>
int nearestEntry(std::uint32_t pixel, size_t count, EntryOf Entry) {
    // best starts at 0 and bestDistance at -1, meaning "none yet", so an empty table answers index
    // 0.
    int best = 0;
    long bestDistance = -1;
    // Indexes stop at 256 because no indexed row can hold a larger one.
    for (size_t i = 0; i < count && i < 256; ++i) {
        const std::uint32_t entry = Entry(i);
        const long dr = static_cast<long>((pixel >> 16) & 0xFF) - ((entry >> 16) & 0xFF);
        const long dg = static_cast<long>((pixel >> 8) & 0xFF) - ((entry >> 8) & 0xFF);
        const long db = static_cast<long>(pixel & 0xFF) - (entry & 0xFF);
        // For entries 0x000000 and 0xFFFFFF and pixel 0x808080: entry 0 is at 3*128*128 = 49152
        // and entry 1 at 3*127*127 = 48387, so entry 1 wins.
        const long d = dr * dr + dg * dg + db * db;
        // The strict less-than keeps the earlier of two equally near entries.
        if (bestDistance < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
            if (d == 0) break;
        }
    }
    return best;
}

// One pixel's nearest entry, straight from the table: for a single pixel
// (SetPixels, a fill colour) converting the whole table first would cost
// more than the search, which usually stops at an exact match early on.
int nearestIndexIn(const TPalette& palette, std::uint32_t pixel) {
    // The high byte is cleared so that only the colour channels count.
    return nearestEntry(pixel & 0xFFFFFF, palette.size(),
                        [&palette](size_t i) { return ColorToPixel(palette[i]); });
}

// Nearest entries for many pixels, remembered per colour.
class TNearestColor {
public:
    // The table is converted once, and each distinct colour is searched once and then answered
    // from FCache, which pays off when rows repeat colours.
    explicit TNearestColor(const TPalette& palette) : FLut(makeLut(palette)), FCount(palette.size()) {}
    int Index(std::uint32_t pixel) {
        pixel &= 0xFFFFFF;
        if (auto it = FCache.find(pixel); it != FCache.end()) return it->second;
        const int best = nearestEntry(pixel, FCount, [this](size_t i) { return FLut[i]; });
        FCache.emplace(pixel, best);
        return best;
    }

private:
    TLut FLut;
    size_t FCount;
    std::unordered_map<std::uint32_t, int> FCache;
};

// 24- and 32-bit rows store blue, green, red in that byte order; the fourth byte of a 32-bit pixel
// is not read. Indexed rows go through the lut.
void decodeRow(const Byte* row, int width, int bits, const TLut& lut, std::uint32_t* out) {
    switch (bits) {
        case 24:
            for (int x = 0; x < width; ++x, row += 3)
                out[x] = row[0] | (std::uint32_t{row[1]} << 8) | (std::uint32_t{row[2]} << 16);
            break;
        case 32:
            for (int x = 0; x < width; ++x, row += 4)
                out[x] = row[0] | (std::uint32_t{row[1]} << 8) | (std::uint32_t{row[2]} << 16);
            break;
        default:
            for (int x = 0; x < width; ++x) out[x] = lut[static_cast<size_t>(indexAt(row, x, bits))];
    }
}

// Writes pixels into a row.  For indexed rows an index whose colour already
// equals the pixel is kept, so a table with repeated colours keeps its
// indexes through a round trip over the surface.
void encodeRow(const std::uint32_t* in, int width, int bits, const TLut& lut, size_t lutCount,
               TNearestColor* nearest, Byte* row) {
    switch (bits) {
        case 24:
            for (int x = 0; x < width; ++x, row += 3) {
                row[0] = static_cast<Byte>(in[x]);
                row[1] = static_cast<Byte>(in[x] >> 8);
                row[2] = static_cast<Byte>(in[x] >> 16);
            }
            break;
        case 32:
            // The fourth byte (alpha or unused) keeps what it held.
            for (int x = 0; x < width; ++x, row += 4) {
                row[0] = static_cast<Byte>(in[x]);
                row[1] = static_cast<Byte>(in[x] >> 8);
                row[2] = static_cast<Byte>(in[x] >> 16);
            }
            break;
        default:
            if (!nearest) return;  // only 24- and 32-bit rows come without a colour table
            for (int x = 0; x < width; ++x) {
                const std::uint32_t pixel = in[x] & 0xFFFFFF;
                const int old = indexAt(row, x, bits);
                // A lutCount of 0 turns this check off, so every pixel is searched afresh.
                if (static_cast<size_t>(old) < lutCount && lut[static_cast<size_t>(old)] == pixel) continue;
                setIndexAt(row, x, bits, nearest->Index(pixel));
            }
    }
}

// Rows are addressed with cairo's own stride, which need not equal the DIB stride.
std::uint32_t* surfaceRow(cairo_surface_t* s, int y) {
    return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) +
                                            static_cast<size_t>(y) * cairo_image_surface_get_stride(s));
}

[[noreturn]] void invalidBitmap(const char* detail = nullptr) {
    if (detail) throw EInvalidGraphic((std::string("Bitmap image is not valid: ") + detail).c_str());
    throw EInvalidGraphic("Bitmap image is not valid");
}

// The product is formed in long long, so two large int sizes cannot overflow before the comparison
// with MaxBitmapPixels.
void checkSize(long long w, long long h) {
    if (w > MaxBitmapDimension || h > MaxBitmapDimension || w * h > MaxBitmapPixels)
        throw EOutOfResources("Out of system resources");
}

}  // namespace

// Rows are padded to whole Alignment-bit units: 10 pixels at 1 bit are 10 bits, rounded to 32,
// giving 4 bytes; 3 pixels at 24 bits are 72 bits, rounded to 96, giving 12 bytes. An Alignment of
// 0 or less means 32.
int BytesPerScanline(int PixelsPerScanline, int BitsPerPixel, int Alignment) {
    if (Alignment <= 0) Alignment = 32;
    const long long bits = static_cast<long long>(PixelsPerScanline) * BitsPerPixel;
    return static_cast<int>((bits + Alignment - 1) / Alignment * Alignment / 8);
}

// ---- Storage and synchronisation ----

struct TBitmap::TDib {
    int Width = 0;
    int Height = 0;
    int Stride = 0;
    TPixelFormat Format = pfDevice;
    TPalette Palette;
    // Rows top to bottom, Stride bytes each: row 0 is the top row, and SaveToStream writes the
    // rows in reverse for the bottom-up BMP layout.
    std::vector<Byte> Bits;

    // Rows of the given size filled with fill (0x00RRGGBB).
    void Allocate(int w, int h, std::uint32_t fill) {
        Width = w;
        Height = h;
        // The row size comes from the format, so Format (and Palette, for indexed fills) must be
        // set before Allocate is called.
        const int bits = bitsOf(Format);
        Stride = BytesPerScanline(w, bits, 32);
        Bits.assign(static_cast<size_t>(Stride) * static_cast<size_t>(h), 0);
        // An empty size leaves no bytes at all, and nothing is filled.
        if (w == 0 || h == 0) return;
        std::vector<std::uint32_t> line(static_cast<size_t>(w), fill);
        if (isIndexed(Format)) {
            // One search gives the fill index, and it is written into each pixel of row 0.
            const int index = nearestIndexIn(Palette, fill);
            for (int x = 0; x < w; ++x) setIndexAt(Bits.data(), x, bits, index);
        } else {
            encodeRow(line.data(), w, bits, {}, 0, nullptr, Bits.data());
        }
        // Rows 1 and up are byte copies of row 0 instead of being encoded again.
        for (int y = 1; y < h; ++y) std::memcpy(&Bits[static_cast<size_t>(y) * Stride], Bits.data(), Stride);
    }
};

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int AWidth, int AHeight) { SetSize(AWidth, AHeight); }

TBitmap::~TBitmap() {
    // The canvas draws on the surface, so it is dropped before the surface is destroyed.
    FCanvas.reset();
    if (FSurface) cairo_surface_destroy(FSurface);
}

void TBitmap::adopt(TDib&& dib) {
    FWidth = dib.Width;
    FHeight = dib.Height;
    FStride = dib.Stride;
    FPixelFormat = dib.Format;
    FPalette = std::move(dib.Palette);
    FBits = std::move(dib.Bits);
    // The rows just taken over are now the newer copy, and any surface must be rebuilt from them.
    invalidateSurface();
}

// The rows changed as a whole (size, format, palette or new content): the
// surface is rebuilt, and the canvas follows when the surface is replaced.
void TBitmap::invalidateSurface() {
    // A surface of the wrong size cannot be reused: the canvas is detached from it before it is
    // destroyed.
    FCurrent = TCurrent::Rows;
    if (FSurface && (GetEmpty() || cairo_image_surface_get_width(FSurface) != FWidth ||
                     cairo_image_surface_get_height(FSurface) != FHeight)) {
        if (FCanvas) FCanvas->SetTarget(nullptr);
        cairo_surface_destroy(FSurface);
        FSurface = nullptr;
    }
    // With a canvas in use, a new surface is built at once and the canvas is pointed at it, so the
    // canvas never keeps a destroyed target.
    if (FCanvas) {
        surfaceNeeded();
        if (FCanvas->Surface() != FSurface) FCanvas->SetTarget(FSurface);
    }
}

// An empty bitmap gets no surface at all. A new surface is always filled from the rows; an
// existing one only when the rows are newer.
void TBitmap::surfaceNeeded() const {
    if (GetEmpty()) return;
    const bool fresh = FSurface == nullptr;
    if (fresh) {
        FSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, FWidth, FHeight);
        if (cairo_surface_status(FSurface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(FSurface);
            FSurface = nullptr;
            throw EOutOfResources("Out of system resources");
        }
    }
    // Surface or Both means the surface already holds the latest pixels.
    if (!fresh && FCurrent != TCurrent::Rows) return;
    // cairo requires a flush before its memory is written directly and a mark_dirty afterwards, so
    // it neither loses pending drawing nor keeps stale cached data.
    cairo_surface_flush(FSurface);
    const TLut lut = makeLut(FPalette);
    const int bits = bitsOf(FPixelFormat);
    for (int y = 0; y < FHeight; ++y)
        decodeRow(&FBits[static_cast<size_t>(y) * FStride], FWidth, bits, lut, surfaceRow(FSurface, y));
    cairo_surface_mark_dirty(FSurface);
    FCurrent = TCurrent::Both;
}

// Nothing is done unless the surface holds pixels newer than the rows. Indexed rows share one
// TNearestColor for the whole image, so each distinct colour is searched only once.
void TBitmap::rowsNeeded() const {
    if (FCurrent != TCurrent::Surface || !FSurface) return;
    cairo_surface_flush(FSurface);
    const TLut lut = makeLut(FPalette);
    const int bits = bitsOf(FPixelFormat);
    std::unique_ptr<TNearestColor> nearest;
    if (isIndexed(FPixelFormat)) nearest = std::make_unique<TNearestColor>(FPalette);
    for (int y = 0; y < FHeight; ++y)
        encodeRow(surfaceRow(FSurface, y), FWidth, bits, lut, FPalette.size(), nearest.get(),
                  &FBits[static_cast<size_t>(y) * FStride]);
    FCurrent = TCurrent::Both;
}

// The surface is brought up to date before the canvas draws, and then marked as the newer copy, so
// the next row access encodes the drawing back.
void TBitmap::canvasChanging(TObject*) {
    surfaceNeeded();
    if (FSurface) FCurrent = TCurrent::Surface;
}

// Without a surface there is nothing to mark: surfaceNeeded fills any new surface from the rows
// anyway.
void TBitmap::bitsChanged() {
    if (FSurface) FCurrent = TCurrent::Rows;
}

// The canvas is made on first use. OnChanging keeps the two copies in step, and OnChange reports
// the bitmap as changed.
TCanvas* TBitmap::Canvas() {
    if (!FCanvas) {
        FCanvas = std::make_unique<TBitmapCanvas>(*this);
        FCanvas->OnChanging = [this](TObject* sender) { canvasChanging(sender); };
        FCanvas->OnChange = [this](TObject*) { Changed(this); };
    }
    surfaceNeeded();
    // invalidateSurface may have replaced the surface since the last call, so the target is
    // checked on each call.
    if (FCanvas->Surface() != FSurface) FCanvas->SetTarget(FSurface);
    return FCanvas.get();
}

cairo_surface_t* TBitmap::Surface() {
    surfaceNeeded();
    return FSurface;
}

// ---- Size, format and colour table ----

void TBitmap::SetSize(int AWidth, int AHeight) {
    // Negative sizes count as 0, and an unchanged size returns without a Changed event.
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    if (AWidth == FWidth && AHeight == FHeight) return;
    checkSize(AWidth, AHeight);
    // Drawing that exists only on the surface is first encoded into the rows, so it survives the
    // copy below.
    rowsNeeded();
    TDib dib;
    dib.Format = FPixelFormat;
    dib.Palette = FPalette;
    if (isIndexed(dib.Format) && dib.Palette.empty()) dib.Palette = defaultPalette(dib.Format);
    dib.Allocate(AWidth, AHeight, kWhitePixel);
    const int bits = bitsOf(FPixelFormat);
    const int w = std::min(AWidth, FWidth);
    const int h = std::min(AHeight, FHeight);
    for (int y = 0; y < h; ++y) {
        const Byte* src = &FBits[static_cast<size_t>(y) * FStride];
        Byte* dst = &dib.Bits[static_cast<size_t>(y) * dib.Stride];
        // Whole-byte formats copy w * bytes-per-pixel bytes. Sub-byte formats copy pixel by pixel,
        // because a byte can hold pixels past the new width: a 4-bit row of width 3 ends in the
        // middle of byte 1.
        if (bits >= 8)
            std::memcpy(dst, src, static_cast<size_t>(w) * (bits / 8));
        else
            for (int x = 0; x < w; ++x) setIndexAt(dst, x, bits, indexAt(src, x, bits));
    }
    adopt(std::move(dib));
    Changed(this);
}

int TBitmap::GetBitsPerPixel() const { return bitsOf(FPixelFormat); }

// An indexed target keeps the old table only when the old format was indexed and the table is
// non-empty and fits. Going from 8-bit with 256 entries to 4-bit, 256 > 16, so the default 16
// colours are used.
void TBitmap::SetPixelFormat(TPixelFormat Value) {
    if (Value == FPixelFormat) return;
    if (bitsOf(Value) == 0) throw EInvalidGraphicOperation("Unsupported pixel format");
    TPalette palette = FPalette;
    if (isIndexed(Value) &&
        (!isIndexed(FPixelFormat) || palette.empty() || palette.size() > (size_t{1} << bitsOf(Value))))
        palette = defaultPalette(Value);
    rowsNeeded();
    TDib dib;
    dib.Format = Value;
    dib.Palette = std::move(palette);
    // The fill colour does not matter, since every row is overwritten below.
    dib.Allocate(FWidth, FHeight, 0);
    std::vector<std::uint32_t> line(static_cast<size_t>(FWidth));
    const TLut oldLut = makeLut(FPalette);
    const TLut newLut = makeLut(dib.Palette);
    TNearestColor nearest(dib.Palette);
    for (int y = 0; y < FHeight; ++y) {
        decodeRow(&FBits[static_cast<size_t>(y) * FStride], FWidth, bitsOf(FPixelFormat), oldLut,
                  line.data());
        // No index is worth keeping in fresh rows: compare against no table.
        encodeRow(line.data(), FWidth, bitsOf(Value), newLut, 0, &nearest,
                  &dib.Bits[static_cast<size_t>(y) * dib.Stride]);
    }
    adopt(std::move(dib));
    Changed(this);
}

// An indexed table longer than the format can address is cut to 2, 16 or 256 entries; a 24- or
// 32-bit bitmap keeps the whole table.
void TBitmap::SetPalette(const TPalette& Value) {
    rowsNeeded();
    FPalette = Value;
    if (isIndexed(FPixelFormat) && FPalette.size() > (size_t{1} << bitsOf(FPixelFormat)))
        FPalette.resize(size_t{1} << bitsOf(FPixelFormat));
    invalidateSurface();
    Changed(this);
}

// Only a 1-bit bitmap whose table is exactly black then white counts as monochrome.
bool TBitmap::GetMonochrome() const {
    return FPixelFormat == pf1bit && FPalette.size() == 2 && FPalette[0] == clBlack && FPalette[1] == clWhite;
}

void TBitmap::SetMonochrome(bool Value) {
    if (Value == GetMonochrome()) return;
    if (!Value) {
        SetPixelFormat(pf24bit);
        return;
    }
    // A 1-bit bitmap with another table first goes to 24-bit, since SetPixelFormat(pf1bit) would
    // otherwise return at once with no change.
    if (FPixelFormat == pf1bit) SetPixelFormat(pf24bit);
    // An empty table makes SetPixelFormat take the black-and-white default, even when the current
    // indexed table is small enough to be kept.
    FPalette.clear();
    SetPixelFormat(pf1bit);
}

// The format and table are kept; only the size drops to 0 x 0.
void TBitmap::Clear() {
    TDib dib;
    dib.Format = FPixelFormat;
    dib.Palette = FPalette;
    adopt(std::move(dib));
    Changed(this);
}

// ---- Pixels ----

Byte* TBitmap::ScanLine(int Row) {
    // The caller may write through the pointer, so the rows are made current and then marked newer
    // than the surface. The pointer stays valid only until the next call that replaces the rows
    // (size, format, Assign, load).
    if (Row < 0 || Row >= FHeight || FWidth == 0)
        throw EInvalidGraphicOperation("Scan line index out of range");
    rowsNeeded();
    bitsChanged();
    return &FBits[static_cast<size_t>(Row) * FStride];
}

TColor TBitmap::GetPixels(int X, int Y) const {
    // Outside the bitmap the answer is clNone, not an exception.
    if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return clNone;
    if (FCurrent == TCurrent::Surface && FSurface) {
        cairo_surface_flush(FSurface);
        return PixelToColor(surfaceRow(FSurface, Y)[X] & 0xFFFFFF);
    }
    const Byte* row = &FBits[static_cast<size_t>(Y) * FStride];
    const int bits = GetBitsPerPixel();
    if (isIndexed(FPixelFormat)) {
        const auto index = static_cast<size_t>(indexAt(row, X, bits));
        // An index with no table entry reads as clBlack.
        return index < FPalette.size() ? ColorToRGB(FPalette[index]) : clBlack;
    }
    std::uint32_t pixel = 0;
    // One pixel is decoded by starting the row at X's byte offset (3 or 4 bytes per pixel).
    decodeRow(row + X * (bits / 8), 1, bits, {}, &pixel);
    return PixelToColor(pixel);
}

void TBitmap::SetPixels(int X, int Y, TColor Value) {
    if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return;
    const std::uint32_t pixel = ColorToPixel(Value);
    // The pixel goes to whichever copy is newer. Writing the rows while the surface is current or
    // in step marks the rows newer, so the surface is rebuilt in full on next use.
    if (FCurrent == TCurrent::Surface && FSurface) {
        cairo_surface_flush(FSurface);
        surfaceRow(FSurface, Y)[X] = pixel;
        cairo_surface_mark_dirty_rectangle(FSurface, X, Y, 1, 1);
    } else {
        Byte* row = &FBits[static_cast<size_t>(Y) * FStride];
        const int bits = GetBitsPerPixel();
        if (isIndexed(FPixelFormat)) {
            setIndexAt(row, X, bits, nearestIndexIn(FPalette, pixel));
        } else {
            encodeRow(&pixel, 1, bits, {}, 0, nullptr, row + X * (bits / 8));
        }
        bitsChanged();
    }
    Changed(this);
}

// ---- Transparency ----

TColor TBitmap::GetTransparentColor() const {
    // In auto mode the colour is the bottom-left pixel, row FHeight - 1, because row 0 is the top.
    // An empty bitmap answers clDefault.
    if (FTransparentMode == tmFixed) return FTransparentColor;
    if (GetEmpty()) return clDefault;
    return GetPixels(0, FHeight - 1);
}

void TBitmap::SetTransparentColor(TColor Value) {
    // clDefault selects auto mode; any other colour fixes it.
    const TTransparentMode mode = Value == clDefault ? tmAuto : tmFixed;
    if (Value == FTransparentColor && mode == FTransparentMode) return;
    FTransparentColor = Value;
    FTransparentMode = mode;
    Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
    if (Value == FTransparentMode) return;
    // Switching to fixed mode freezes the colour that auto mode currently gives.
    SetTransparentColor(Value == tmAuto ? clDefault : GetTransparentColor());
}

// ---- Drawing and copying ----

void TBitmap::Draw(TCanvas& ACanvas, const TRect& Rect) {
    if (GetEmpty()) return;
    surfaceNeeded();
    const TRect source{0, 0, FWidth, FHeight};
    if (GetTransparent())
        raster::StretchSurfaceTransparent(ACanvas, Rect, FSurface, source, GetTransparentColor());
    else
        raster::StretchSurface(ACanvas, Rect, FSurface, source, static_cast<unsigned>(ACanvas.GetCopyMode()),
                               COLORONCOLOR);
}

// Assigning a bitmap to itself does nothing, and nullptr empties it. Any other graphic is left to
// TGraphic.
void TBitmap::Assign(const TPersistent* Source) {
    if (Source == this) return;
    if (!Source) {
        Clear();
        return;
    }
    const auto* other = dynamic_cast<const TBitmap*>(Source);
    if (!other) {
        TGraphic::Assign(Source);
        return;
    }
    // The source's pending surface drawing is encoded into its rows first, so the copy is
    // complete; the surface itself is not copied and is rebuilt here when needed.
    other->rowsNeeded();
    TDib dib;
    dib.Width = other->FWidth;
    dib.Height = other->FHeight;
    dib.Stride = other->FStride;
    dib.Format = other->FPixelFormat;
    dib.Palette = other->FPalette;
    dib.Bits = other->FBits;
    adopt(std::move(dib));
    FTransparentColor = other->FTransparentColor;
    FTransparentMode = other->FTransparentMode;
    TGraphic::SetTransparent(other->GetTransparent());
    Changed(this);
}

// ---- BMP reading ----

namespace {

// BMP fields are little-endian: low byte first.
void put16(std::vector<Byte>& v, std::uint32_t x) {
    v.push_back(static_cast<Byte>(x));
    v.push_back(static_cast<Byte>(x >> 8));
}
void put32(std::vector<Byte>& v, std::uint32_t x) {
    put16(v, x & 0xFFFF);
    put16(v, x >> 16);
}

// One channel of a bit-field pixel, scaled to 0..255.
struct TChannel {
    std::uint32_t Mask = 0;
    int Shift = 0;
    std::uint32_t Max = 0;
    explicit TChannel(std::uint32_t mask) : Mask(mask) {
        // A zero mask leaves Max at 0, and Get answers 0 before it would divide by it.
        if (!mask) return;
        Shift = std::countr_zero(mask);
        Max = mask >> Shift;
        // A mask with holes counts only its lowest run of bits.
        Max = (Max & (Max + 1)) == 0 ? Max : (std::uint32_t{1} << std::countr_one(Max)) - 1;
    }
    Byte Get(std::uint32_t px) const {
        if (!Mask) return 0;
        const std::uint64_t v = (px >> Shift) & Max;
        return static_cast<Byte>(v * 255 / Max);
    }
};

}  // namespace

// All offsets are relative to the stream position on entry. The bitmap is replaced only after
// every check has passed, and any exception puts the stream back at that position.
void TBitmap::LoadFromStream(TStream& Stream) {
    const Int64 start = Stream.GetPosition();
    try {
        const Int64 available = Stream.GetSize() - start;
        Byte head[14 + 124] = {};
        // 26 bytes are the smallest possible file: a 14-byte file header plus the 12-byte core
        // header.
        if (available < 14 + 12) invalidBitmap("the file is too short");
        // 18 bytes are the file header plus the 4-byte size of the info header, which decides how
        // much more to read.
        Stream.ReadBuffer(head, 18);
        if (head[0] != 'B' || head[1] != 'M') invalidBitmap("no BM signature");
        const std::uint32_t offBits = ReadLE32(head + 10);
        const std::uint32_t headerSize = ReadLE32(head + 14);
        if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 &&
            headerSize != 108 && headerSize != 124)
            invalidBitmap("unsupported header");
        if (available < 14 + static_cast<Int64>(headerSize)) invalidBitmap("the header is cut off");
        // head has room for the largest accepted header (124 bytes).
        Stream.ReadBuffer(head + 18, headerSize - 4);
        const Byte* h = head + 14;

        long long width, height;
        int bits, planes;
        std::uint32_t compression = 0, colorsUsed = 0;
        bool topDown = false;
        int entrySize = 4;
        // 5-5-5 masks apply to 16-bit pixels unless bit fields give others.
        std::uint32_t masks[4] = {0x7C00, 0x03E0, 0x001F, 0};
        Int64 tableStart = 14 + headerSize;
        // The 12-byte core header has 16-bit sizes, 3-byte table entries and no compression or
        // colour count.
        if (headerSize == 12) {
            width = ReadLE16(h + 4);
            height = ReadLE16(h + 6);
            planes = ReadLE16(h + 8);
            bits = ReadLE16(h + 10);
            entrySize = 3;
        } else {
            width = static_cast<std::int32_t>(ReadLE32(h + 4));
            height = static_cast<std::int32_t>(ReadLE32(h + 8));
            planes = ReadLE16(h + 12);
            bits = ReadLE16(h + 14);
            compression = ReadLE32(h + 16);
            colorsUsed = ReadLE32(h + 32);
            // A negative height marks top-down rows: -100 means 100 rows with the top one first.
            if (height < 0) {
                topDown = true;
                height = -height;
            }
        }
        if (planes != 1) invalidBitmap("planes must be 1");
        if (width < 0) invalidBitmap("negative width");
        // The size limits are checked before anything is allocated.
        if (width > MaxBitmapDimension || height > MaxBitmapDimension || width * height > MaxBitmapPixels)
            invalidBitmap("the image is too large");
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            invalidBitmap("unsupported bit count");
        if (compression == 1 || compression == 2)
            throw EInvalidGraphic("Bitmap image is not valid: RLE compressed bitmaps are not supported");
        if (compression == 3) {
            if (bits != 16 && bits != 32) invalidBitmap("bit fields need 16 or 32 bits");
            // A 40-byte header is followed by three masks, so the colour table starts 12 bytes
            // later. Larger headers hold the masks from offset 40, and the alpha mask only when
            // the header is at least 56 bytes.
            if (headerSize == 40) {
                if (available < tableStart + 12) invalidBitmap("the bit fields are cut off");
                Byte m[12];
                Stream.ReadBuffer(m, 12);
                tableStart += 12;
                for (int i = 0; i < 3; ++i) masks[i] = ReadLE32(m + 4 * i);
                masks[3] = 0;
            } else {
                for (int i = 0; i < 4; ++i)
                    masks[i] = headerSize >= 52 + 4 * (i == 3) ? ReadLE32(h + 40 + 4 * i) : 0;
            }
        } else if (compression != 0) {
            invalidBitmap("unsupported compression");
        } else if (bits == 32) {
            masks[0] = 0x00FF0000;
            masks[1] = 0x0000FF00;
            masks[2] = 0x000000FF;
        }
        if (topDown && headerSize == 12) invalidBitmap("negative height");

        // Colour table.
        TDib dib;
        // 16-bit pixels are expanded to three bytes each, so they are kept as pf24bit.
        dib.Format = bits == 16 ? pf24bit : formatOfBits(bits);
        if (bits <= 8) {
            const std::uint64_t maxEntries = std::uint64_t{1} << bits;
            // A count of 0 means a full table; larger counts are cut to 2^bits. An 8-bit file
            // declaring 300 colours reads 256 entries, which is 1024 bytes of 4-byte entries.
            std::uint64_t count =
                colorsUsed == 0 ? maxEntries : std::min<std::uint64_t>(colorsUsed, maxEntries);
            const std::uint64_t tableBytes = count * static_cast<std::uint64_t>(entrySize);
            if (static_cast<std::uint64_t>(tableStart) + tableBytes > static_cast<std::uint64_t>(available))
                invalidBitmap("the colour table is cut off");
            std::vector<Byte> table(static_cast<size_t>(tableBytes));
            // The table is read from the current position, directly after the header and any
            // masks.
            Stream.ReadBuffer(table.data(), static_cast<Int64>(table.size()));
            for (std::uint64_t i = 0; i < count; ++i) {
                const Byte* e = &table[static_cast<size_t>(i) * entrySize];
                dib.Palette.push_back(RGB(e[2], e[1], e[0]));
            }
            tableStart += static_cast<Int64>(tableBytes);
        }

        // Pixel data.
        const Int64 pixelStart = offBits == 0 ? tableStart : static_cast<Int64>(offBits);
        if (pixelStart < 14 + static_cast<Int64>(headerSize) || pixelStart > available)
            invalidBitmap("bad pixel data offset");
        // Source rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, which gives (120 +
        // 31) / 32 * 4 = 16 bytes.
        const std::uint64_t srcStride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
        const std::uint64_t dataSize = srcStride * static_cast<std::uint64_t>(height);
        // Offsets and sizes are compared in 64 bits, so a huge offset or row count cannot wrap
        // around past the check.
        if (static_cast<std::uint64_t>(pixelStart) + dataSize > static_cast<std::uint64_t>(available))
            invalidBitmap("the pixel data is cut off");
        Stream.SetPosition(start + pixelStart);
        std::vector<Byte> data(static_cast<size_t>(dataSize));
        Stream.ReadBuffer(data.data(), static_cast<Int64>(data.size()));

        const int w = static_cast<int>(width), hgt = static_cast<int>(height);
        if (w == 0 || hgt == 0) {
            dib.Allocate(0, 0, 0);
        } else {
            dib.Allocate(w, hgt, 0);
            const TChannel r(masks[0]), g(masks[1]), b(masks[2]), a(masks[3]);
            for (int y = 0; y < hgt; ++y) {
                // Destination row y is the top-based row. A bottom-up file stores the bottom row
                // first, so that row comes from stored row hgt - 1 - y.
                const Byte* src = &data[static_cast<size_t>(topDown ? y : hgt - 1 - y) * srcStride];
                Byte* dst = &dib.Bits[static_cast<size_t>(y) * dib.Stride];
                // Bit-field pixels are unpacked per channel into blue, green, red (and alpha for
                // 32 bits). All other formats already match the DIB layout and are copied as
                // bytes.
                if (bits == 16 || (bits == 32 && compression == 3)) {
                    for (int x = 0; x < w; ++x) {
                        const std::uint32_t px = bits == 16 ? ReadLE16(src + 2 * x) : ReadLE32(src + 4 * x);
                        Byte* d = dst + x * (bits == 16 ? 3 : 4);
                        d[0] = b.Get(px);
                        d[1] = g.Get(px);
                        d[2] = r.Get(px);
                        if (bits == 32) d[3] = a.Get(px);
                    }
                } else {
                    std::memcpy(dst, src,
                                static_cast<size_t>(std::min<std::uint64_t>(srcStride, dib.Stride)));
                }
            }
        }
        // The stream is left just after the pixel data, so a reader can continue after the image.
        Stream.SetPosition(start + pixelStart + static_cast<Int64>(dataSize));
        adopt(std::move(dib));
    } catch (...) {
        Stream.SetPosition(start);
        throw;
    }
    Changed(this);
}

// ---- Clipboard ----

void TBitmap::LoadFromClipboardFormat(UINT Format, const std::vector<Byte>& Data) {
    if (Format != CF_BITMAP) TGraphic::LoadFromClipboardFormat(Format, Data);
    TMemoryStream stream;
    // With no data given, the clipboard's own data for the format is read.
    const std::vector<Byte> block = Data.empty() ? Clipboard().GetData(Format) : Data;
    if (block.empty()) throw EInvalidGraphic("Unsupported clipboard format");
    stream.WriteBuffer(block.data(), static_cast<Int64>(block.size()));
    stream.SetPosition(0);
    LoadFromStream(stream);
}

void TBitmap::SaveToClipboardFormat(UINT& Format, std::vector<Byte>& Data) {
    TMemoryStream stream;
    SaveToStream(stream);
    Format = CF_BITMAP;
    Data = stream.Bytes();
}

// ---- BMP writing ----

void TBitmap::SaveToStream(TStream& Stream) {
    // The output always has a 40-byte header, no compression and bottom-up rows. Only indexed
    // formats write a table: 8-bit with 256 entries gives offBits = 54 + 1024 = 1078. 32-bit rows
    // are written as stored, fourth byte included.
    rowsNeeded();
    const int bits = GetBitsPerPixel();
    std::vector<Byte> out;
    const std::uint32_t colors = isIndexed(FPixelFormat) ? static_cast<std::uint32_t>(FPalette.size()) : 0;
    const std::uint32_t offBits = 14 + 40 + 4 * colors;
    const std::uint32_t imageSize = static_cast<std::uint32_t>(FStride) * static_cast<std::uint32_t>(FHeight);
    out.reserve(offBits);
    out.push_back('B');
    out.push_back('M');
    put32(out, offBits + imageSize);
    put32(out, 0);
    put32(out, offBits);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(FWidth));
    put32(out, static_cast<std::uint32_t>(FHeight));
    put16(out, 1);
    put16(out, static_cast<std::uint32_t>(bits));
    put32(out, 0);  // BI_RGB
    put32(out, imageSize);
    put32(out, 3780);  // 96 dpi in pixels per metre
    put32(out, 3780);
    put32(out, colors);
    put32(out, 0);
    for (std::uint32_t i = 0; i < colors; ++i) {
        const TColor c = FPalette[i];
        out.push_back(static_cast<Byte>(GetBValue(c)));
        out.push_back(static_cast<Byte>(GetGValue(c)));
        out.push_back(static_cast<Byte>(GetRValue(c)));
        out.push_back(0);
    }
    Stream.WriteBuffer(out.data(), static_cast<Int64>(out.size()));
    // Rows are written from the bottom up, matching the positive height in the header.
    for (int y = FHeight - 1; y >= 0; --y)
        Stream.WriteBuffer(&FBits[static_cast<size_t>(y) * FStride], FStride);
}

// ---- PNG writing ----

namespace {

// Failed records that the stream threw, which cairo's status alone would not show.
struct TPngSink {
    TStream* Stream;
    bool Failed = false;
};

// Exceptions must not travel through cairo's C code, so any exception is caught here and reported
// to cairo as a write error.
cairo_status_t writePng(void* closure, const unsigned char* data, unsigned int length) {
    auto* sink = static_cast<TPngSink*>(closure);
    try {
        sink->Stream->WriteBuffer(data, length);
    } catch (...) {
        sink->Failed = true;
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

void TBitmap::SavePngToStream(TStream& Stream) {
    // An empty bitmap gets no surface from surfaceNeeded, so it is refused here instead.
    if (GetEmpty()) throw EInvalidGraphicOperation("Cannot save an empty bitmap as PNG");
    surfaceNeeded();
    cairo_surface_flush(FSurface);
    TPngSink sink{&Stream};
    const cairo_status_t status = cairo_surface_write_to_png_stream(FSurface, writePng, &sink);
    if (sink.Failed || status != CAIRO_STATUS_SUCCESS) throw EWriteError("Stream write error");
}

void TBitmap::SavePngToFile(const WideString& FileName) {
    TMemoryStream encoded;
    // The whole PNG is encoded in memory before the file is written, so an encoding error writes
    // nothing to the file.
    SavePngToStream(encoded);
    WriteFileAtomically(FileName, encoded.Memory(), encoded.Bytes().size());
}

}  // namespace kiv
