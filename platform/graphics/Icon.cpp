// TIcon: ICO parsing (directory, DIB images with their AND masks, PNG
// images through cairo) and blended drawing.
#include "platform/graphics/Icon.h"

#include <cstring>

#include "platform/core/ByteOrder.h"
#include "platform/graphics/Canvas.h"

namespace kiv {

namespace {

[[noreturn]] void invalidIcon(const char* detail) {
    throw EInvalidGraphic((std::string("Icon image is not valid: ") + detail).c_str());
}


// Lets unique_ptr destroy cairo surfaces, so a throw part way through decoding frees any surface
// already built.
struct TSurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using TSurfacePtr = std::unique_ptr<cairo_surface_t, TSurfaceDeleter>;

// A decoded image: premultiplied ARGB32 surface and mask (1 = transparent).
struct TIconImage {
    // Owns the decoded pixels until LoadFromStream releases the pointer into FImage.
    TSurfacePtr Surface;
    int Width = 0;
    int Height = 0;
    // Row-major and top-down: pixel (x, y) is at y * Width + x, the same layout rowOf gives the
    // surface.
    std::vector<Byte> Mask;  // Width * Height bytes
};

// cairo reports a failed create through the surface status rather than a null pointer, so the
// status check is what turns a failed allocation into EOutOfResources.
TSurfacePtr newImage(int w, int h) {
    TSurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    // Every parse failure goes through here, so all messages share the "Icon image is not valid: "
    // prefix, and LoadFromStream's catch puts the stream back before the exception leaves.
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS)
        throw EOutOfResources("Out of system resources");
    return s;
}

// Rows are stride bytes apart, and the stride can exceed Width * 4. Callers flush before reading
// through this pointer and mark the surface dirty after writing.
std::uint32_t* rowOf(cairo_surface_t* s, int y) {
    return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) +
                                            static_cast<size_t>(y) * cairo_image_surface_get_stride(s));
}

// ---- PNG images ----

struct TPngSource {
    // Pos only grows and never passes Size; readPng depends on that to compare lengths without
    // overflow.
    const Byte* Data;
    size_t Size;
    size_t Pos = 0;
};

cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length) {
    auto* src = static_cast<TPngSource*>(closure);
    // The test uses the remaining byte count rather than Pos + length. With Size 100, Pos 90 and
    // length 16, 16 > 10 gives READ_ERROR, so cairo never reads past this image's bytes.
    if (length > src->Size - src->Pos) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, src->Data + src->Pos, length);
    src->Pos += length;
    return CAIRO_STATUS_SUCCESS;
}

// The PNG header's size, checked before cairo decodes anything.
void checkPngSize(const Byte* p, size_t size) {
    // A PNG opens with an 8-byte signature, then a 4-byte chunk length, then "IHDR" at offset 12.
    // Width and height follow as big-endian words at 16 and 20, so 24 bytes cover them.
    if (size < 24 || std::memcmp(p + 12, "IHDR", 4) != 0) invalidIcon("bad PNG header");
    // The first byte is widened to uint32 so that shifting it by 24 cannot reach an int's sign
    // bit.
    const std::uint32_t w = (std::uint32_t{p[16]} << 24) | (p[17] << 16) | (p[18] << 8) | p[19];
    const std::uint32_t h = (std::uint32_t{p[20]} << 24) | (p[21] << 16) | (p[22] << 8) | p[23];
    // The product is taken in long long because two legal dimensions can multiply past 32 bits.
    if (w == 0 || h == 0 || w > MaxBitmapDimension || h > MaxBitmapDimension ||
        static_cast<long long>(w) * h > MaxBitmapPixels)
        invalidIcon("bad image size");
}

// The size check runs before cairo decodes or allocates anything, so an oversized header never
// reaches the PNG loader.
TIconImage decodePng(const Byte* p, size_t size) {
    checkPngSize(p, size);
    TPngSource src{p, size};
    TSurfacePtr png(cairo_image_surface_create_from_png_stream(readPng, &src));
    if (cairo_surface_status(png.get()) != CAIRO_STATUS_SUCCESS) invalidIcon("bad PNG image");
    TIconImage img;
    img.Width = cairo_image_surface_get_width(png.get());
    img.Height = cairo_image_surface_get_height(png.get());
    // The PNG is copied into a fresh ARGB32 surface because cairo's loader can return other
    // formats, such as RGB24. The SOURCE operator replaces pixels rather than blending them, so
    // alpha is copied exactly.
    img.Surface = newImage(img.Width, img.Height);
    cairo_t* cr = cairo_create(img.Surface.get());
    cairo_set_source_surface(cr, png.get(), 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Flush before reading the pixel bytes directly.
    cairo_surface_flush(img.Surface.get());
    img.Mask.resize(static_cast<size_t>(img.Width) * img.Height);
    // Only fully transparent pixels (alpha 0) get mask 1; partly transparent pixels count as
    // opaque in the mask.
    for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < img.Width; ++x)
            img.Mask[static_cast<size_t>(y) * img.Width + x] = (rowOf(img.Surface.get(), y)[x] >> 24) == 0;
    return img;
}

// ---- DIB images ----

TIconImage decodeDib(const Byte* p, size_t size) {
    // Every field read below lies within the first 40 bytes of the header.
    if (size < 40) invalidIcon("the image header is cut off");
    const std::uint32_t headerSize = ReadLE32(p);
    // Larger headers are accepted; the colour table always starts at headerSize bytes.
    if (headerSize < 40 || headerSize > size) invalidIcon("bad image header");
    // The fields are signed 32-bit. Negative values, including top-down bitmaps, fail the checks
    // below.
    const long long width = static_cast<std::int32_t>(ReadLE32(p + 4));
    const long long doubleHeight = static_cast<std::int32_t>(ReadLE32(p + 8));
    const int bits = ReadLE16(p + 14);
    const std::uint32_t compression = ReadLE32(p + 16);
    const std::uint32_t colorsUsed = ReadLE32(p + 32);
    // The stored height covers the colour rows and the AND-mask rows together, so it must be
    // positive and even.
    if (width <= 0 || doubleHeight <= 0 || doubleHeight % 2 != 0) invalidIcon("bad image size");
    // A 32x32 icon stores 64 here, which gives height 32.
    const long long height = doubleHeight / 2;
    if (width > MaxBitmapDimension || height > MaxBitmapDimension || width * height > MaxBitmapPixels)
        invalidIcon("bad image size");
    if (ReadLE16(p + 12) != 1) invalidIcon("planes must be 1");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) invalidIcon("unsupported bit count");
    if (compression != 0) invalidIcon("compressed images are not supported");

    // offset and the sizes below are 64-bit, so offset + count * 4 and offset + xorSize + andSize
    // cannot wrap.
    std::uint64_t offset = headerSize;
    std::vector<std::uint32_t> table;
    if (bits <= 8) {
        const std::uint64_t max = std::uint64_t{1} << bits;
        // colorsUsed 0 means a full table of 2^bits entries, and larger values are capped. A 4-bit
        // image with colorsUsed 0 reads 16 entries, which is 64 bytes.
        const std::uint64_t count = colorsUsed == 0 ? max : std::min<std::uint64_t>(colorsUsed, max);
        if (offset + count * 4 > size) invalidIcon("the colour table is cut off");
        for (std::uint64_t i = 0; i < count; ++i) {
            const Byte* e = p + offset + i * 4;
            // Entries are stored as blue, green, red, reserved. They become 0xRRGGBB, and the
            // reserved byte is ignored.
            table.push_back(e[0] | (std::uint32_t{e[1]} << 8) | (std::uint32_t{e[2]} << 16));
        }
        offset += count * 4;
    }
    // Rows are padded to 32 bits. Width 20 at 4 bits is 80 bits, and (80 + 31) / 32 * 4 gives 12
    // bytes. The AND mask uses 1 bit per pixel, so width 20 gives 4 bytes.
    const std::uint64_t xorStride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    const std::uint64_t andStride = (static_cast<std::uint64_t>(width) + 31) / 32 * 4;
    const std::uint64_t xorSize = xorStride * static_cast<std::uint64_t>(height);
    const std::uint64_t andSize = andStride * static_cast<std::uint64_t>(height);
    if (offset + xorSize > size) invalidIcon("the pixel data is cut off");
    // A 32-bit image carries its transparency in alpha; its AND mask may be missing.
    const bool hasAnd = offset + xorSize + andSize <= size;
    // Below 32 bits the AND mask is the only source of transparency, so it must be fully present.
    if (!hasAnd && bits != 32) invalidIcon("the mask is cut off");
    const Byte* xorBits = p + offset;
    const Byte* andBits = hasAnd ? p + offset + xorSize : nullptr;

    TIconImage img;
    img.Width = static_cast<int>(width);
    img.Height = static_cast<int>(height);
    img.Surface = newImage(img.Width, img.Height);
    img.Mask.resize(static_cast<size_t>(img.Width) * img.Height);
    // Flush before writing into the surface data directly.
    cairo_surface_flush(img.Surface.get());

    bool anyAlpha = false;
    // If every alpha byte of a 32-bit image is zero, alpha is treated as absent: pixels stay
    // opaque and the AND mask decides transparency. The scan stops at the first non-zero alpha.
    if (bits == 32)
        for (int y = 0; y < img.Height && !anyAlpha; ++y)
            for (int x = 0; x < img.Width; ++x)
                if (xorBits[static_cast<size_t>(y) * xorStride + static_cast<size_t>(x) * 4 + 3]) {
                    anyAlpha = true;
                    break;
                }

    for (int y = 0; y < img.Height; ++y) {
        const int stored = img.Height - 1 - y;  // rows are bottom-up
        const Byte* row = xorBits + static_cast<size_t>(stored) * xorStride;
        const Byte* andRow = andBits ? andBits + static_cast<size_t>(stored) * andStride : nullptr;
        std::uint32_t* out = rowOf(img.Surface.get(), y);
        for (int x = 0; x < img.Width; ++x) {
            std::uint32_t rgb = 0;
            unsigned alpha = 255;
            switch (bits) {
                case 1:
                case 4:
                case 8: {
                    // perByte is 8, 2 or 1, and the leftmost pixel sits in the high bits. For 4
                    // bits at x = 3: byte 1, shift (2 - 1 - 1) * 4 = 0, so the low nibble is used.
                    const int perByte = 8 / bits;
                    const int shift = (perByte - 1 - x % perByte) * bits;
                    const size_t index = (row[x / perByte] >> shift) & ((1u << bits) - 1);
                    // An index past a short colour table gives black.
                    rgb = index < table.size() ? table[index] : 0;
                    break;
                }
                case 24:
                    rgb = row[x * 3] | (std::uint32_t{row[x * 3 + 1]} << 8) |
                          (std::uint32_t{row[x * 3 + 2]} << 16);
                    break;
                // Only 32 bits reaches here; its bytes are blue, green, red, alpha.
                default:
                    rgb = row[x * 4] | (std::uint32_t{row[x * 4 + 1]} << 8) |
                          (std::uint32_t{row[x * 4 + 2]} << 16);
                    if (anyAlpha) alpha = row[x * 4 + 3];
            }
            // Mask bits are most significant first, and 1 means transparent.
            const bool andBit = andRow && ((andRow[x / 8] >> (7 - x % 8)) & 1);
            // When real alpha is present, the AND bit leaves the colour alone; it still sets the
            // mask on the next line.
            if (!anyAlpha && andBit) alpha = 0;
            // The mask follows the AND bit when one is present, and otherwise alpha == 0.
            img.Mask[static_cast<size_t>(y) * img.Width + x] = andRow ? andBit : alpha == 0;
            // Premultiply for cairo.
            const std::uint32_t r = ((rgb >> 16) & 0xFF) * alpha / 255;
            const std::uint32_t g = ((rgb >> 8) & 0xFF) * alpha / 255;
            const std::uint32_t b = (rgb & 0xFF) * alpha / 255;
            out[x] = (alpha << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // Tell cairo the pixel bytes were written outside its drawing calls.
    cairo_surface_mark_dirty(img.Surface.get());
    return img;
}

}  // namespace

// ---- TIcon ----

TIcon::TIcon() : FMask(std::make_unique<TBitmap>()) {
    // Width and height are read from this mask, so a new icon's size is the empty mask's size.
    FMask->SetMonochrome(true);
    TGraphic::SetTransparent(true);
    SetModified(false);
}

TIcon::~TIcon() {
    // FImage is a raw pointer owned by the icon.
    if (FImage) cairo_surface_destroy(FImage);
}

// The size comes from the loaded file and cannot be set.
void TIcon::SetWidth(int) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }
void TIcon::SetHeight(int) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }

void TIcon::Assign(const TPersistent* Source) {
    if (Source == this) return;
    // A null source empties the icon: GetEmpty becomes true, and SaveToStream then throws.
    if (!Source) {
        if (FImage) cairo_surface_destroy(FImage);
        FImage = nullptr;
        FMask->SetSize(0, 0);
        FData.clear();
        Changed(this);
        return;
    }
    // Sources other than icons are left to TGraphic::Assign.
    auto* icon = dynamic_cast<const TIcon*>(Source);
    if (!icon) {
        TGraphic::Assign(Source);
        return;
    }
    if (icon->FData.empty()) {
        Assign(nullptr);
        return;
    }
    // The copy re-parses the source's saved bytes, so the image, mask and data are rebuilt
    // together from one source, not shared.
    TMemoryStream stream;
    stream.WriteBuffer(icon->FData.data(), static_cast<Int64>(icon->FData.size()));
    stream.SetPosition(0);
    LoadFromStream(stream);
}

void TIcon::LoadFromStream(TStream& Stream) {
    // start is remembered so a failure can restore the stream position and all entry offsets can
    // be measured from it.
    const Int64 start = Stream.GetPosition();
    const Int64 available = Stream.GetSize() - start;
    try {
        // The ICO header is a reserved 0, type 1 and an image count, followed by one 16-byte entry
        // per image.
        if (available < 6) invalidIcon("the file is too short");
        Byte dir[6];
        Stream.ReadBuffer(dir, 6);
        const int count = ReadLE16(dir + 4);
        if (ReadLE16(dir) != 0 || ReadLE16(dir + 2) != 1 || count == 0) invalidIcon("not an icon directory");
        if (available < 6 + 16LL * count) invalidIcon("the directory is cut off");
        // count is at most 65535, so 16 * count fits in an int.
        std::vector<Byte> entries(static_cast<size_t>(16 * count));
        Stream.ReadBuffer(entries.data(), static_cast<Int64>(entries.size()));

        // The largest image, then the deepest.
        int best = -1;
        long long bestArea = -1;
        int bestBits = -1;
        Int64 end = 6 + 16LL * count;
        for (int i = 0; i < count; ++i) {
            const Byte* e = &entries[static_cast<size_t>(i) * 16];
            // A width or height byte of 0 means 256.
            const long long w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
            const int bits = ReadLE16(e + 6);
            const std::uint64_t size = ReadLE32(e + 8), offset = ReadLE32(e + 12);
            // Offsets count from start. Each image must lie after the directory and inside the
            // available bytes, and the sum is 64-bit so two 32-bit fields cannot wrap.
            if (offset < static_cast<std::uint64_t>(6 + 16LL * count) ||
                offset + size > static_cast<std::uint64_t>(available))
                invalidIcon("an image lies outside the file");
            // end is the furthest byte any entry uses. The whole span becomes FData, so saving
            // writes back every image, not only the one chosen.
            end = std::max(end, static_cast<Int64>(offset + size));
            // For entries 32x32 at 32 bits, 48x48 at 8 bits and 48x48 at 32 bits, the last is
            // chosen. An exact tie keeps the earlier entry.
            if (w * h > bestArea || (w * h == bestArea && bits > bestBits)) {
                best = i;
                bestArea = w * h;
                bestBits = bits;
            }
        }
        // best is always set, because count is at least 1 and bestArea starts at -1.
        const Byte* e = &entries[static_cast<size_t>(best) * 16];
        const std::uint32_t size = ReadLE32(e + 8), offset = ReadLE32(e + 12);

        std::vector<Byte> file(static_cast<size_t>(end));
        // The directory has already been read, so the stream goes back to start to read the whole
        // span in one piece.
        Stream.SetPosition(start);
        Stream.ReadBuffer(file.data(), end);
        const Byte* image = file.data() + offset;
        static const Byte kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        // Only the PNG signature decides the format. The size >= 8 test keeps the compare inside
        // the image.
        TIconImage img =
            size >= 8 && std::memcmp(image, kPng, 8) == 0 ? decodePng(image, size) : decodeDib(image, size);

        // The byte mask is packed into 1-bit rows, most significant bit first, with a set bit
        // meaning transparent.
        auto mask = std::make_unique<TBitmap>();
        mask->SetMonochrome(true);
        mask->SetSize(img.Width, img.Height);
        for (int y = 0; y < img.Height; ++y) {
            Byte* row = mask->ScanLine(y);
            // Clear the whole row, padding included, before setting bits.
            std::memset(row, 0, static_cast<size_t>(mask->GetScanLineSize()));
            for (int x = 0; x < img.Width; ++x)
                if (img.Mask[static_cast<size_t>(y) * img.Width + x])
                    row[x / 8] |= static_cast<Byte>(0x80 >> (x % 8));
        }
        // The stream is left just past the last byte any image uses.
        Stream.SetPosition(start + end);
        // State is replaced only after everything has succeeded, so a failed load leaves the icon
        // as it was.
        if (FImage) cairo_surface_destroy(FImage);
        FImage = img.Surface.release();
        FMask = std::move(mask);
        FData = std::move(file);
    } catch (...) {
        Stream.SetPosition(start);
        throw;
    }
    // Listeners are told only after a successful load.
    Changed(this);
}

void TIcon::SaveToStream(TStream& Stream) {
    // The file bytes are written back unchanged.
    if (FData.empty()) throw EInvalidGraphicOperation("Cannot save an empty icon");
    Stream.WriteBuffer(FData.data(), static_cast<Int64>(FData.size()));
}

TColor TIcon::GetPixel(int X, int Y) const {
    if (!FImage || X < 0 || Y < 0 || X >= GetWidth() || Y >= GetHeight()) return clNone;
    // A set mask bit does not read as black, so transparent pixels answer clNone.
    if (FMask->GetPixels(X, Y) != clBlack) return clNone;
    cairo_surface_flush(FImage);
    const std::uint32_t v = rowOf(FImage, Y)[X];
    const std::uint32_t a = v >> 24;
    if (a == 0) return clNone;
    // Removing premultiplication rounds: stored 100 at alpha 128 gives (25500 + 64) / 128 = 199.
    auto un = [a](std::uint32_t c) { return (c * 255 + a / 2) / a; };
    return RGB(static_cast<int>(un((v >> 16) & 0xFF)), static_cast<int>(un((v >> 8) & 0xFF)),
               static_cast<int>(un(v & 0xFF)));
}

void TIcon::Draw(TCanvas& ACanvas, const TRect& Rect) {
    if (!FImage || Rect.IsEmpty() || !ACanvas.Surface()) return;
    // Changing and Changed bracket the direct cairo drawing on the canvas.
    ACanvas.Changing();
    cairo_t* cr = ACanvas.NewCairoContext();
    // Clip to Rect, then map the icon onto it: a 32x32 icon drawn into 64x48 is scaled by 2 across
    // and 1.5 down.
    cairo_rectangle(cr, Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
    cairo_clip(cr);
    cairo_translate(cr, Rect.Left, Rect.Top);
    cairo_scale(cr, static_cast<double>(Rect.Width()) / GetWidth(),
                static_cast<double>(Rect.Height()) / GetHeight());
    cairo_set_source_surface(cr, FImage, 0, 0);
    // The nearest filter keeps hard pixel edges when the icon is scaled.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    // The default OVER operator blends the icon with what the canvas already holds.
    cairo_paint(cr);
    cairo_destroy(cr);
    ACanvas.Changed();
}

}  // namespace kiv
