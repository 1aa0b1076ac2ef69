// Raster operations on the device pixels of image surfaces; on a vector
// surface (a PDF page, a recording) what they write goes down as an image.
//
// Every operation goes through one walker (forEachDestPixel): it turns the
// logical destination rectangle into device pixels, cuts it to the surface
// and the clip region (destParts), and calls a per-pixel function with the
// destination pixel and the pixel's position in the (possibly mirrored)
// span.  The public functions differ only in what they combine: ternary
// raster codes over pattern, source and destination; a key colour; a mask.
// Two common cases skip the per-pixel walk and work on whole rows of the same
// parts: a plain source copy without stretching (copyRows) and a fill with a
// solid brush (fillRows).  Last come the TCanvas members that draw pictures.
#include "platform/graphics/RasterOps.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphic.h"

namespace kiv {

namespace {

// ---- Pixels of a surface ----

struct TPixels {
    std::uint32_t* Data = nullptr;
    int Width = 0;
    int Height = 0;
    int Stride = 0;  // in pixels
    std::uint32_t& At(int x, int y) const { return Data[static_cast<size_t>(y) * Stride + x]; }
};

TPixels pixelsOf(cairo_surface_t* s) {
    if (!s || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return {};
    const cairo_format_t f = cairo_image_surface_get_format(s);
    if (f != CAIRO_FORMAT_RGB24 && f != CAIRO_FORMAT_ARGB32) return {};
    cairo_surface_flush(s);
    return {reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s)),
            cairo_image_surface_get_width(s), cairo_image_surface_get_height(s),
            cairo_image_surface_get_stride(s) / 4};
}

// A copy of the pixels when source and destination are the same surface,
// so that overlapping copies read the old pixels.
struct TSourceCopy {
    std::vector<std::uint32_t> Buffer;
    TPixels Take(const TPixels& src, cairo_surface_t* srcSurface, cairo_surface_t* destSurface) {
        if (srcSurface != destSurface || !src.Data) return src;
        Buffer.assign(src.Data, src.Data + static_cast<size_t>(src.Stride) * src.Height);
        return {Buffer.data(), src.Width, src.Height, src.Stride};
    }
};

// The current pixels of a source canvas (a bitmap's canvas brings its
// surface up to date first).
cairo_surface_t* sourceSurface(HDC src) {
    if (!src) return nullptr;
    if (auto* bc = dynamic_cast<TBitmapCanvas*>(src)) return bc->Bitmap().Surface();
    return src->Surface();
}

// ---- Ternary raster codes ----

std::uint32_t applyRop(unsigned code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    switch (code & 0xFF) {
        case 0x00:
            return 0;
        case 0xFF:
            return 0xFFFFFF;
        case 0xCC:
            return s;
        case 0xF0:
            return p;
        case 0xAA:
            return d;
        case 0x88:
            return s & d;
        case 0xEE:
            return s | d;
        case 0x66:
            return (s ^ d) & 0xFFFFFF;
        case 0x33:
            return ~s & 0xFFFFFF;
        case 0x55:
            return ~d & 0xFFFFFF;
        case 0xA0:
            return p & d;
        default: {
            std::uint32_t r = 0;
            for (unsigned i = 0; i < 8; ++i)
                if ((code >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
            return r & 0xFFFFFF;
        }
    }
}

bool usesPattern(unsigned code) { return (((code >> 4) ^ code) & 0x0F) != 0; }
bool usesSource(unsigned code) { return (((code >> 2) ^ code) & 0x33) != 0; }

// ---- Patterns ----

bool hatchBit(int hatch, int x, int y) {
    x &= 7;
    y &= 7;
    switch (hatch) {
        case HS_HORIZONTAL:
            return y == 0;
        case HS_VERTICAL:
            return x == 0;
        case HS_FDIAGONAL:
            return x == y;
        case HS_BDIAGONAL:
            return x == 7 - y;
        case HS_CROSS:
            return x == 0 || y == 0;
        case HS_DIAGCROSS:
            return x == y || x == 7 - y;
        default:
            return false;
    }
}

// The pattern colour at a device pixel, from a brush or a pattern bitmap.
class TPattern {
public:
    // Answers false when there is nothing to paint with (a null brush).
    bool FromBrush(HDC dc) {
        dc->RequiredState();
        const TLogBrush& b = dc->State().Brush;
        if (b.Style == BS_NULL) return false;
        FHatched = b.Style == BS_HATCHED;
        FHatch = b.Hatch;
        FFore = ColorToPixel(b.Color);
        FBack = ColorToPixel(dc->State().BkColor);
        return true;
    }
    void FromBitmap(HDC dc, TBitmap& pattern) {
        FBitmap = &pattern;
        FMono = pattern.GetPixelFormat() == pf1bit;
        FFore = ColorToPixel(dc->State().TextColor);
        FBack = ColorToPixel(dc->State().BkColor);
    }
    std::uint32_t At(int x, int y) const {
        if (FBitmap) {
            const int w = FBitmap->GetWidth(), h = FBitmap->GetHeight();
            const TColor c = FBitmap->GetPixels(((x % w) + w) % w, ((y % h) + h) % h);
            if (FMono) return c == clBlack ? FFore : FBack;
            return ColorToPixel(c);
        }
        if (FHatched) return hatchBit(FHatch, x, y) ? FFore : FBack;
        return FFore;
    }
    // Answers whether every pixel has the same colour (a solid brush).
    bool Solid() const { return !FBitmap && !FHatched; }

private:
    TBitmap* FBitmap = nullptr;
    bool FMono = false;
    bool FHatched = false;
    int FHatch = 0;
    std::uint32_t FFore = 0;
    std::uint32_t FBack = 0;
};

// ---- The walker ----

// One axis of a stretch: destination position i of a span of n pixels reads
// source pixels [First[i], Last[i]) (a single pixel unless shrinking with a
// mode that combines).
struct TAxis {
    int Start = 0;  // device position of the first destination pixel of the span
    int Count = 0;  // destination span length (positive)
    int SrcStart = 0;
    int SrcCount = 0;
    bool Mirror = false;

    TAxis(int dest, int destLen, int src, int srcLen) {
        if (destLen < 0) {
            dest += destLen;
            destLen = -destLen;
            Mirror = !Mirror;
        }
        if (srcLen < 0) {
            src += srcLen;
            srcLen = -srcLen;
            Mirror = !Mirror;
        }
        Start = dest;
        Count = destLen;
        SrcStart = src;
        SrcCount = srcLen;
    }
    // Source range for destination offset i (0 <= i < Count).
    void Range(int i, bool combine, int& first, int& last) const {
        const int k = Mirror ? Count - 1 - i : i;
        const long long a = static_cast<long long>(k) * SrcCount / Count;
        long long b = a + 1;
        if (combine && SrcCount > Count) b = std::max(b, static_cast<long long>(k + 1) * SrcCount / Count);
        first = SrcStart + static_cast<int>(a);
        last = SrcStart + static_cast<int>(b);
    }
};

// The device rectangles a span covers on the destination: the span cut to
// the surface, then to each rectangle of the clip region.
std::vector<TRect> destParts(TCanvas& dest, const TAxis& ax, const TAxis& ay, const TPixels& d) {
    const TPoint org = dest.GetOrigin();
    const auto clamp = [](long long v, int hi) { return static_cast<int>(std::clamp(v, 0LL, 0LL + hi)); };
    const long long left = 0LL + ax.Start + org.X, top = 0LL + ay.Start + org.Y;
    const TRect box{clamp(left, d.Width), clamp(top, d.Height), clamp(left + ax.Count, d.Width),
                    clamp(top + ay.Count, d.Height)};
    std::vector<TRect> parts;
    if (const TRegionData* clip = dest.ClipRegion()) {
        for (const TRect& r : clip->RectList()) {
            TRect p{std::max(r.Left, box.Left), std::max(r.Top, box.Top), std::min(r.Right, box.Right),
                    std::min(r.Bottom, box.Bottom)};
            if (!p.IsEmpty()) parts.push_back(p);
        }
    } else if (!box.IsEmpty()) {
        parts.push_back(box);
    }
    return parts;
}

// An ARGB32 destination gets opaque pixels where something was written.
std::uint32_t writtenAlpha(cairo_surface_t* surface) {
    return cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32 ? 0xFF000000u : 0;
}

// The walker on a vector surface (a PDF page, a recording), where no pixel
// can be read: fn works on a transparent image of the parts' box, seeing
// white paper below, and what it writes goes onto the page as an image with
// transparency (so a transparent or masked blit keeps its holes, and an
// operation that reads the destination draws its result as a copy).
template <class Fn>
bool forEachVectorPixel(TCanvas& dest, const TAxis& ax, const TAxis& ay, Fn fn) {
    TPixels page;
    page.Width = dest.Width();
    page.Height = dest.Height();
    const std::vector<TRect> parts = destParts(dest, ax, ay, page);
    if (parts.empty()) return true;
    TRect box = parts.front();
    for (const TRect& p : parts)
        box = TRect{std::min(box.Left, p.Left), std::min(box.Top, p.Top), std::max(box.Right, p.Right),
                    std::max(box.Bottom, p.Bottom)};
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, box.Width(), box.Height());
    const TPixels d = pixelsOf(image);
    if (!d.Data) {
        cairo_surface_destroy(image);
        return false;
    }
    dest.Changing();
    const TPoint org = dest.GetOrigin();
    for (const TRect& p : parts)
        for (int y = p.Top; y < p.Bottom; ++y) {
            const int j = y - org.Y - ay.Start;
            for (int x = p.Left; x < p.Right; ++x) {
                std::uint32_t v = 0xFFFFFF;
                if (fn(v, x, y, x - org.X - ax.Start, j)) d.At(x - box.Left, y - box.Top) = v | 0xFF000000u;
            }
        }
    cairo_surface_mark_dirty(image);
    if (dest.Recorder()) dest.Recorder()->PutImage(box.Left, box.Top, image);
    cairo_t* cr = cairo_create(dest.Surface());
    cairo_set_source_surface(cr, image, box.Left, box.Top);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
    dest.Changed();
    return true;
}

// Calls fn(colour, deviceX, deviceY, i, j) for every destination device
// pixel inside the surface and the clip; i and j index the span.  fn gets the
// pixel's colour (0x00RRGGBB) to change and answers whether it wrote it.  Announces
// the change to the canvas around the drawing.
template <class Fn>
bool forEachDestPixel(TCanvas& dest, const TAxis& ax, const TAxis& ay, Fn fn) {
    if (ax.Count == 0 || ay.Count == 0) return true;
    if (dest.IsVector()) return forEachVectorPixel(dest, ax, ay, fn);
    cairo_surface_t* surface = dest.Surface();
    if (!pixelsOf(surface).Data) return false;
    dest.Changing();
    const TPixels d = pixelsOf(surface);  // after Changing: a bitmap may have refreshed its surface
    const TPoint org = dest.GetOrigin();
    const std::uint32_t alpha = writtenAlpha(surface);
    for (const TRect& p : destParts(dest, ax, ay, d)) {
        for (int y = p.Top; y < p.Bottom; ++y) {
            const int j = y - org.Y - ay.Start;
            for (int x = p.Left; x < p.Right; ++x) {
                std::uint32_t& px = d.At(x, y);
                std::uint32_t v = px & 0xFFFFFF;
                if (fn(v, x, y, x - org.X - ax.Start, j)) px = v | alpha;
            }
        }
        cairo_surface_mark_dirty_rectangle(surface, p.Left, p.Top, p.Width(), p.Height());
    }
    dest.Changed();
    return true;
}

// ---- Direct paths ----

// Rows of the direct paths: what the walker writes, without the per-pixel
// calls.  Blocks of a fixed length let the compiler move them in vector
// registers at -O2.
constexpr int kBlock = 8;

void copyRow(std::uint32_t* __restrict d, const std::uint32_t* __restrict s, int n, std::uint32_t alpha) {
    int i = 0;
    for (; i + kBlock <= n; i += kBlock)
        for (int k = 0; k < kBlock; ++k) d[i + k] = (s[i + k] & 0xFFFFFF) | alpha;
    for (; i < n; ++i) d[i] = (s[i] & 0xFFFFFF) | alpha;
}

void fillRow(std::uint32_t* d, int n, std::uint32_t value) {
    int i = 0;
    for (; i + kBlock <= n; i += kBlock)
        for (int k = 0; k < kBlock; ++k) d[i + k] = value;
    for (; i < n; ++i) d[i] = value;
}

// SRCCOPY where destination pixel (x, y) reads source pixel (x, y) + offset:
// the same pixels the walker writes, row by row.  Source pixels outside the
// source leave the destination as it is; a copy within one surface whose
// source and destination meet reads the old pixels from a copy of the rows
// it needs, so no part reads what another part has just written.
bool copyRows(TCanvas& dest, const TAxis& ax, const TAxis& ay, cairo_surface_t* src) {
    if (!pixelsOf(src).Data) return false;
    if (ax.Count == 0 || ay.Count == 0) return true;
    cairo_surface_t* surface = dest.Surface();
    if (!pixelsOf(surface).Data) return false;
    dest.Changing();
    const TPixels d = pixelsOf(surface);
    const TPixels s = pixelsOf(src);
    const TPoint org = dest.GetOrigin();
    // Source device position = destination device position + offset.
    const long long offX = 0LL + ax.SrcStart - ax.Start - org.X;
    const long long offY = 0LL + ay.SrcStart - ay.Start - org.Y;
    // The destination pixels whose source pixel lies on the source surface.
    const auto cut = [](const TRect& p, long long ox, long long oy, const TPixels& source) {
        const auto lo = [](int a, long long b) { return static_cast<int>(std::max(0LL + a, b)); };
        const auto hi = [](int a, long long b) { return static_cast<int>(std::min(0LL + a, b)); };
        TRect r{lo(p.Left, -ox), lo(p.Top, -oy), hi(p.Right, source.Width - ox),
                hi(p.Bottom, source.Height - oy)};
        return r.IsEmpty() ? TRect{} : r;
    };
    std::vector<TRect> parts;
    TRect bounds{};  // the destination box of all parts
    for (const TRect& p : destParts(dest, ax, ay, d)) {
        const TRect r = cut(p, offX, offY, s);
        if (r.IsEmpty()) continue;
        bounds = parts.empty() ? r
                               : TRect{std::min(bounds.Left, r.Left), std::min(bounds.Top, r.Top),
                                       std::max(bounds.Right, r.Right), std::max(bounds.Bottom, r.Bottom)};
        parts.push_back(r);
    }
    // Source rows as pointers at the destination's x = 0.
    const std::uint32_t* from = s.Data;
    long long fromStride = s.Stride, fromX = offX, fromY = offY;
    std::vector<std::uint32_t> old;
    const bool meets = !parts.empty() && src == surface && bounds.Left + offX < bounds.Right &&
                       bounds.Right + offX > bounds.Left && bounds.Top + offY < bounds.Bottom &&
                       bounds.Bottom + offY > bounds.Top;
    if (meets) {
        const int w = bounds.Width(), h = bounds.Height();
        old.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (int y = 0; y < h; ++y)
            std::memcpy(&old[static_cast<size_t>(y) * w],
                        &s.At(static_cast<int>(bounds.Left + offX), static_cast<int>(bounds.Top + offY + y)),
                        static_cast<size_t>(w) * sizeof(std::uint32_t));
        from = old.data();
        fromStride = w;
        fromX = -bounds.Left;
        fromY = -bounds.Top;
    }
    const std::uint32_t alpha = writtenAlpha(surface);
    for (const TRect& p : parts) {
        for (int y = p.Top; y < p.Bottom; ++y)
            copyRow(&d.At(p.Left, y), from + (y + fromY) * fromStride + (p.Left + fromX), p.Width(), alpha);
        cairo_surface_mark_dirty_rectangle(surface, p.Left, p.Top, p.Width(), p.Height());
    }
    dest.Changed();
    return true;
}

// PATCOPY with a solid brush: every pixel of the span in one colour.
bool fillRows(TCanvas& dest, const TAxis& ax, const TAxis& ay, std::uint32_t colour) {
    if (ax.Count == 0 || ay.Count == 0) return true;
    if (dest.IsVector()) {
        // On a vector surface the parts are filled rectangles.
        TPixels page;
        page.Width = dest.Width();
        page.Height = dest.Height();
        dest.Changing();
        cairo_t* cr = cairo_create(dest.Surface());
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_source_rgb(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                             (colour & 0xFF) / 255.0);
        const std::vector<TRect> parts = destParts(dest, ax, ay, page);
        for (const TRect& p : parts) cairo_rectangle(cr, p.Left, p.Top, p.Width(), p.Height());
        cairo_fill(cr);
        if (dest.Recorder()) dest.Recorder()->FillRects(parts, colour & 0xFFFFFF);
        cairo_destroy(cr);
        dest.Changed();
        return true;
    }
    cairo_surface_t* surface = dest.Surface();
    if (!pixelsOf(surface).Data) return false;
    dest.Changing();
    const TPixels d = pixelsOf(surface);
    const std::uint32_t value = (colour & 0xFFFFFF) | writtenAlpha(surface);
    for (const TRect& p : destParts(dest, ax, ay, d)) {
        for (int y = p.Top; y < p.Bottom; ++y) fillRow(&d.At(p.Left, y), p.Width(), value);
        cairo_surface_mark_dirty_rectangle(surface, p.Left, p.Top, p.Width(), p.Height());
    }
    dest.Changed();
    return true;
}

// The source colour for destination span position (i, j), combined by the
// stretch mode; false when the source pixel lies outside the source.
bool sampleSource(const TPixels& s, const TAxis& ax, const TAxis& ay, int i, int j, int mode,
                  std::uint32_t& out) {
    const bool combine = mode != COLORONCOLOR;
    int x0, x1, y0, y1;
    ax.Range(i, combine, x0, x1);
    ay.Range(j, combine, y0, y1);
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, s.Width);
    y1 = std::min(y1, s.Height);
    if (x0 >= x1 || y0 >= y1) return false;
    if (x1 - x0 == 1 && y1 - y0 == 1) {
        out = s.At(x0, y0) & 0xFFFFFF;
        return true;
    }
    if (mode == HALFTONE) {
        unsigned long r = 0, g = 0, b = 0, n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::uint32_t v = s.At(x, y);
                r += (v >> 16) & 0xFF;
                g += (v >> 8) & 0xFF;
                b += v & 0xFF;
                ++n;
            }
        out =
            static_cast<std::uint32_t>(((r + n / 2) / n) << 16 | ((g + n / 2) / n) << 8 | ((b + n / 2) / n));
        return true;
    }
    std::uint32_t acc = mode == WHITEONBLACK ? 0 : 0xFFFFFF;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) acc = mode == WHITEONBLACK ? acc | s.At(x, y) : acc & s.At(x, y);
    out = acc & 0xFFFFFF;
    return true;
}

// ---- Pictures on a vector surface ----

// A pixel with its alpha byte set: an RGB24 surface leaves that byte
// undefined, and what is copied onto a page is opaque.
std::uint32_t opaquePixel(const TPixels& s, int x, int y) { return s.At(x, y) | 0xFF000000u; }

std::uint64_t hashPixels(const TPixels& s, const TRect& r) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a, over whole pixels
    const auto mix = [&h](std::uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    mix(static_cast<std::uint64_t>(r.Width()) << 32 | static_cast<std::uint32_t>(r.Height()));
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) mix(opaquePixel(s, x, y));
    return h;
}

bool samePixels(const TPixels& a, const TRect& r, const TPixels& b) {
    if (b.Width != r.Width() || b.Height != r.Height()) return false;
    for (int y = 0; y < b.Height; ++y)
        for (int x = 0; x < b.Width; ++x)
            if (opaquePixel(a, r.Left + x, r.Top + y) != opaquePixel(b, x, y)) return false;
    return true;
}

// The pixels of a surface the share keeps.  Nothing ever draws on those, so
// they are read without a flush: a flush would part the surface from the
// copy a PDF page took of it, and the page would store the picture again.
TPixels keptPixels(cairo_surface_t* s) {
    return {reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s)),
            cairo_image_surface_get_width(s), cairo_image_surface_get_height(s),
            cairo_image_surface_get_stride(s) / 4};
}

// A new RGB24 surface with the pixels of R of s; nullptr when none can be made.
cairo_surface_t* copyPixels(const TPixels& s, const TRect& r) {
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, r.Width(), r.Height());
    const TPixels d = pixelsOf(copy);
    if (!d.Data) {
        cairo_surface_destroy(copy);
        return nullptr;
    }
    for (int y = 0; y < d.Height; ++y)
        for (int x = 0; x < d.Width; ++x) d.At(x, y) = opaquePixel(s, r.Left + x, r.Top + y);
    cairo_surface_mark_dirty(copy);
    return copy;
}

// A plain copy onto a vector surface without a recorder: the source's pixels
// at their own size, scaled onto the destination by the page's
// transformation without smoothing (each destination pixel shows the source
// pixel nearest its centre).  False when this is not such a copy: a mirror,
// or a source reaching off its surface, goes through the walker.
bool paintScaled(TCanvas& dest, int x, int y, int w, int h, cairo_surface_t* src, int sx, int sy, int sw,
                 int sh) {
    const TPixels s = pixelsOf(src);
    if (!s.Data || !dest.Surface() || w <= 0 || h <= 0 || sw <= 0 || sh <= 0 || sx < 0 || sy < 0 ||
        sx > s.Width - sw || sy > s.Height - sh)
        return false;
    const TRect part{sx, sy, sx + sw, sy + sh};
    cairo_surface_t* image = nullptr;
    if (TImageShare* share = dest.ImageShare())
        image = cairo_surface_reference(share->Get(src, part));
    else if (cairo_image_surface_get_format(src) == CAIRO_FORMAT_RGB24 && sw == s.Width && sh == s.Height)
        image = cairo_surface_reference(src);
    else
        image = copyPixels(s, part);
    if (!image) return false;
    dest.Changing();
    cairo_t* cr = dest.NewCairoContext();
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, static_cast<double>(w) / sw, static_cast<double>(h) / sh);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
    dest.Changed();
    return true;
}

int deviceX(HDC dc, int x) { return x + dc->GetOrigin().X; }
int deviceY(HDC dc, int y) { return y + dc->GetOrigin().Y; }

// The shared body of BitBlt, StretchBlt and PatBlt.
bool ropBlt(HDC dest, int x, int y, int w, int h, cairo_surface_t* src, int sx, int sy, int sw, int sh,
            unsigned rop, int mode, TPattern* pattern) {
    unsigned code = (rop >> 16) & 0xFF;
    // A page has nothing to read: an operation that reads it draws as a copy
    // of its source, or of its pattern.
    if (dest->IsVector() && (((code >> 1) ^ code) & 0x55) != 0)
        code = usesSource(code) ? 0xCC : (usesPattern(code) ? 0xF0 : code);
    TPattern brush;
    if (usesPattern(code) && !pattern) {
        if (!brush.FromBrush(dest)) return true;
        pattern = &brush;
    }
    const bool needSource = usesSource(code);
    // Growing, every stretch mode takes one source pixel per destination
    // pixel; shrinking, only COLORONCOLOR does.
    if (code == 0xCC && dest->IsVector() && !dest->Recorder() &&
        (mode == COLORONCOLOR || (std::abs(sw) <= std::abs(w) && std::abs(sh) <= std::abs(h))) &&
        paintScaled(*dest, x, y, w, h, src, sx, sy, sw, sh))
        return true;
    if (code == 0xCC && w == sw && h == sh && w >= 0 && h >= 0 && !dest->IsVector())
        return copyRows(*dest, TAxis(x, w, sx, sw), TAxis(y, h, sy, sh), src);
    if (code == 0xF0 && pattern->Solid())
        return fillRows(*dest, TAxis(x, w, x, w), TAxis(y, h, y, h), pattern->At(0, 0));
    TSourceCopy copy;
    TPixels s;
    if (needSource) {
        s = pixelsOf(src);
        if (!s.Data) return false;
        s = copy.Take(s, src, dest->Surface());
    } else {
        sw = w;
        sh = h;
    }
    const TAxis ax(x, w, sx, sw), ay(y, h, sy, sh);
    return forEachDestPixel(*dest, ax, ay, [&](std::uint32_t& d, int dx, int dy, int i, int j) {
        std::uint32_t sp = 0;
        if (needSource && !sampleSource(s, ax, ay, i, j, mode, sp)) return false;
        const std::uint32_t p = pattern ? pattern->At(dx, dy) : 0;
        d = applyRop(code, p, sp, d);
        return true;
    });
}

}  // namespace

// ---- Pictures of a document ----

TImageShare::~TImageShare() { Clear(); }

cairo_surface_t* TImageShare::Get(cairo_surface_t* Src, const TRect& Rect) {
    const TPixels s = pixelsOf(Src);
    if (!s.Data || Rect.IsEmpty() || Rect.Left < 0 || Rect.Top < 0 || Rect.Right > s.Width ||
        Rect.Bottom > s.Height)
        return nullptr;
    const std::uint64_t key = hashPixels(s, Rect);
    const auto [first, last] = FImages.equal_range(key);
    for (auto it = first; it != last; ++it)
        if (samePixels(s, Rect, keptPixels(it->second))) return it->second;
    cairo_surface_t* copy = copyPixels(s, Rect);
    if (!copy) return nullptr;
    FImages.emplace(key, copy);
    return copy;
}

void TImageShare::Clear() {
    for (auto& [key, image] : FImages) cairo_surface_destroy(image);
    FImages.clear();
}

// ---- Public raster operations ----

int SetStretchBltMode(HDC Dest, int Mode) {
    if (!Dest || Mode < BLACKONWHITE || Mode > HALFTONE) return 0;
    const int old = Dest->State().StretchBltMode;
    Dest->State().StretchBltMode = Mode;
    return old;
}

int GetStretchBltMode(HDC Dest) { return Dest ? Dest->State().StretchBltMode : 0; }

bool BitBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, unsigned Rop) {
    if (!Dest) return false;
    if (usesSource((Rop >> 16) & 0xFF) && !Src) return false;
    return ropBlt(Dest, X, Y, Width, Height, sourceSurface(Src), Src ? deviceX(Src, XSrc) : 0,
                  Src ? deviceY(Src, YSrc) : 0, Width, Height, Rop, COLORONCOLOR, nullptr);
}

bool StretchBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, int WidthSrc,
                int HeightSrc, unsigned Rop) {
    if (!Dest) return false;
    if (usesSource((Rop >> 16) & 0xFF) && !Src) return false;
    return ropBlt(Dest, X, Y, Width, Height, sourceSurface(Src), Src ? deviceX(Src, XSrc) : 0,
                  Src ? deviceY(Src, YSrc) : 0, WidthSrc, HeightSrc, Rop, Dest->State().StretchBltMode,
                  nullptr);
}

bool PatBlt(HDC Dest, int X, int Y, int Width, int Height, unsigned Rop) {
    if (!Dest || usesSource((Rop >> 16) & 0xFF)) return false;
    return ropBlt(Dest, X, Y, Width, Height, nullptr, 0, 0, Width, Height, Rop, COLORONCOLOR, nullptr);
}

bool PatBlt(HDC Dest, int X, int Y, int Width, int Height, unsigned Rop, TBitmap& Pattern) {
    if (!Dest || usesSource((Rop >> 16) & 0xFF)) return false;
    if (Pattern.GetEmpty()) return PatBlt(Dest, X, Y, Width, Height, Rop);
    TPattern pattern;
    pattern.FromBitmap(Dest, Pattern);
    return ropBlt(Dest, X, Y, Width, Height, nullptr, 0, 0, Width, Height, Rop, COLORONCOLOR, &pattern);
}

bool MaskBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, TBitmap* Mask,
             int XMask, int YMask, unsigned Rop4) {
    if (!Dest) return false;
    const unsigned fore = (Rop4 >> 16) & 0xFF;
    const unsigned back = (Rop4 >> 24) & 0xFF;
    if (!Mask) return BitBlt(Dest, X, Y, Width, Height, Src, XSrc, YSrc, Rop4 & 0x00FFFFFF);
    if (Width < 0 || Height < 0 || XMask < 0 || YMask < 0 || XMask + Width > Mask->GetWidth() ||
        YMask + Height > Mask->GetHeight())
        return false;
    const bool needSource = usesSource(fore) || usesSource(back);
    cairo_surface_t* srcSurface = sourceSurface(Src);
    TSourceCopy copy;
    TPixels s;
    if (needSource) {
        s = pixelsOf(srcSurface);
        if (!s.Data) return false;
        s = copy.Take(s, srcSurface, Dest->Surface());
    }
    TPattern brush;
    const bool havePattern = brush.FromBrush(Dest);
    if ((usesPattern(fore) || usesPattern(back)) && !havePattern) return true;
    const TAxis ax(X, Width, Src ? deviceX(Src, XSrc) : 0, Width);
    const TAxis ay(Y, Height, Src ? deviceY(Src, YSrc) : 0, Height);
    return forEachDestPixel(*Dest, ax, ay, [&](std::uint32_t& d, int dx, int dy, int i, int j) {
        const unsigned code = Mask->GetPixels(XMask + i, YMask + j) != clBlack ? fore : back;
        std::uint32_t sp = 0;
        if (usesSource(code) && !sampleSource(s, ax, ay, i, j, COLORONCOLOR, sp)) return false;
        const std::uint32_t p = usesPattern(code) ? brush.At(dx, dy) : 0;
        d = applyRop(code, p, sp, d);
        return true;
    });
}

bool TransparentBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, int WidthSrc,
                    int HeightSrc, TColor TransparentColor) {
    if (!Dest || !Src) return false;
    cairo_surface_t* src = sourceSurface(Src);
    if (!pixelsOf(src).Data) return false;
    raster::StretchSurfaceTransparent(*Dest, Rect(X, Y, X + Width, Y + Height), src,
                                      Rect(deviceX(Src, XSrc), deviceY(Src, YSrc),
                                           deviceX(Src, XSrc) + WidthSrc, deviceY(Src, YSrc) + HeightSrc),
                                      TransparentColor);
    return true;
}

// ---- Surface-level drawing ----

namespace raster {

void StretchSurface(TCanvas& Dest, const TRect& DestRect, cairo_surface_t* Src, const TRect& SrcRect,
                    unsigned Rop, int StretchMode) {
    ropBlt(&Dest, DestRect.Left, DestRect.Top, DestRect.Width(), DestRect.Height(), Src, SrcRect.Left,
           SrcRect.Top, SrcRect.Width(), SrcRect.Height(), Rop, StretchMode, nullptr);
}

void StretchSurfaceTransparent(TCanvas& Dest, const TRect& DestRect, cairo_surface_t* Src,
                               const TRect& SrcRect, TColor TransparentColor) {
    TSourceCopy copy;
    const TPixels s = copy.Take(pixelsOf(Src), Src, Dest.Surface());
    if (!s.Data) return;
    const std::uint32_t key = ColorToPixel(TransparentColor);
    const TAxis ax(DestRect.Left, DestRect.Width(), SrcRect.Left, SrcRect.Width());
    const TAxis ay(DestRect.Top, DestRect.Height(), SrcRect.Top, SrcRect.Height());
    forEachDestPixel(Dest, ax, ay, [&](std::uint32_t& d, int, int, int i, int j) {
        std::uint32_t sp;
        if (!sampleSource(s, ax, ay, i, j, COLORONCOLOR, sp) || sp == key) return false;
        d = sp;
        return true;
    });
}

void StretchSurfaceMasked(TCanvas& Dest, const TRect& DestRect, cairo_surface_t* Src, const TRect& SrcRect,
                          const TMaskView& Mask) {
    TSourceCopy copy;
    const TPixels s = copy.Take(pixelsOf(Src), Src, Dest.Surface());
    if (!s.Data) return;
    const TAxis ax(DestRect.Left, DestRect.Width(), SrcRect.Left, SrcRect.Width());
    const TAxis ay(DestRect.Top, DestRect.Height(), SrcRect.Top, SrcRect.Height());
    forEachDestPixel(Dest, ax, ay, [&](std::uint32_t& d, int, int, int i, int j) {
        int x0, x1, y0, y1;
        ax.Range(i, false, x0, x1);
        ay.Range(j, false, y0, y1);
        if (x0 < 0 || y0 < 0 || x0 >= s.Width || y0 >= s.Height) return false;
        if (x0 < Mask.Width && y0 < Mask.Height && Mask.Bits[static_cast<size_t>(y0) * Mask.Stride + x0])
            return false;
        d = s.At(x0, y0) & 0xFFFFFF;
        return true;
    });
}

}  // namespace raster

// ---- TCanvas picture members ----

void TCanvas::Draw(int X, int Y, TGraphic* Graphic) {
    if (!Graphic || Graphic->GetEmpty()) return;
    Graphic->Draw(*this, Rect(X, Y, X + Graphic->GetWidth(), Y + Graphic->GetHeight()));
}

void TCanvas::StretchDraw(const TRect& Rect, TGraphic* Graphic) {
    if (Graphic) Graphic->Draw(*this, Rect);
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
    StretchBlt(this, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), Canvas, Source.Left, Source.Top,
               Source.Width(), Source.Height(), static_cast<unsigned>(GetCopyMode()));
}

}  // namespace kiv
