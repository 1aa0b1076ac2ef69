// TCanvas: state, shapes and the rasteriser behind them, plus the
// Windows-style device-context functions.
//
// Every shape is first rasterised into a mask over its bounding box (pixel
// kinds: pen, gap of a styled pen, brush), then the mask is combined with the
// surface pixel by pixel through the binary raster operation, inside the
// clip.  Painting from a mask means a pixel that two segments of one line
// share is combined once, so XOR drawing removes exactly what it drew.
//
// Pixel rules:
// - a logical point (x, y) is the centre of device pixel (x + ox, y + oy);
// - cosmetic pens (width 1) step from pixel to pixel and leave out a line's
//   end point; their dash pattern carries on from one LineTo to the next;
// - geometric pens (wider, or made with PS_GEOMETRIC) cover the pixels whose
//   centres fall inside the stroke's outline, caps and joins included;
// - fills cover the pixels whose centres are inside the shape, so right and
//   bottom edges are excluded.
#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <mutex>
#include <numbers>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/graphics/Raster.h"

namespace kiv {

using raster::TPointF;

// ---- Pixel access ----

namespace {

std::uint32_t ApplyRop2(std::uint32_t pen, std::uint32_t dst, int rop2) {
    // R2 codes are 1 + a truth table indexed by (pen bit, destination bit).
    const unsigned t = static_cast<unsigned>(rop2 - 1) & 15;
    std::uint32_t r = 0;
    if (t & 1) r |= ~pen & ~dst;
    if (t & 2) r |= ~pen & dst;
    if (t & 4) r |= pen & ~dst;
    if (t & 8) r |= pen & dst;
    return r & 0xFFFFFF;
}

// Where the rasteriser's spans land.  On an image surface they are combined
// with the pixels there.  On a vector surface (a PDF page, a recording) they
// are gathered into rectangles, a span joining the rectangle right above it
// when both cover the same columns in the same colour, and filled when the
// access ends; nothing can be read there, so a raster operation that reads
// the page draws its pen colour as a copy.
class PixelAccess {
public:
    explicit PixelAccess(const TCanvas& canvas) : FSurface(canvas.Surface()), FRecorder(canvas.Recorder()) {
        cairo_surface_t* surface = FSurface;
        if (canvas.IsVector()) {
            FVector = surface != nullptr;
            FWidth = canvas.Width();
            FHeight = canvas.Height();
            return;
        }
        if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return;
        const cairo_format_t format = cairo_image_surface_get_format(surface);
        if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return;
        cairo_surface_flush(surface);
        FData = cairo_image_surface_get_data(surface);
        if (!FData) return;
        FStride = cairo_image_surface_get_stride(surface);
        FWidth = cairo_image_surface_get_width(surface);
        FHeight = cairo_image_surface_get_height(surface);
        FAlpha = format == CAIRO_FORMAT_ARGB32 ? 0xFF000000u : 0u;
    }
    ~PixelAccess() {
        if (FData && FWritten) cairo_surface_mark_dirty(FSurface);
        if (FVector) FlushRects();
    }
    PixelAccess(const PixelAccess&) = delete;
    PixelAccess& operator=(const PixelAccess&) = delete;

    bool Valid() const { return FData != nullptr || FVector; }
    // Whether a hatched fill may go to the vector surface as one repeating
    // tile (a recorder hears fills as rectangles: it gets those instead).
    bool TilesHatches() const { return FVector && !FRecorder; }
    // Fills spans (rows of the device, already clipped) with an 8 x 8 tile
    // of 0x00RRGGBB pixels repeating from the surface's origin, each pixel
    // painted or, when its top byte is clear, left as it is.
    void FillTiled(const std::vector<TRect>& spans, const std::array<std::uint32_t, 64>& tile) {
        if (spans.empty()) return;
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
        cairo_surface_flush(image);
        unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const std::uint32_t p = tile[static_cast<size_t>(y * 8 + x)];
                reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y) * stride)[x] =
                    (p & 0xFF000000u) ? p : 0;  // premultiplied: a clear pixel is all zero
            }
        cairo_surface_mark_dirty(image);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
        cairo_t* cr = cairo_create(FSurface);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        for (const TRect& r : spans) cairo_rectangle(cr, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
        cairo_set_source(cr, pattern);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_pattern_destroy(pattern);
        cairo_surface_destroy(image);
    }
    bool Readable() const { return FData != nullptr; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    std::uint32_t* Row(int y) {
        return reinterpret_cast<std::uint32_t*>(FData + static_cast<size_t>(y) * FStride);
    }
    std::uint32_t Get(int x, int y) { return Row(y)[x] & 0xFFFFFF; }
    // Combines src into [x0, x1) of row y (already clipped).
    void Combine(int y, int x0, int x1, std::uint32_t src, int rop2) {
        if (FVector) {
            AddRect(y, x0, x1, rop2, src);
            return;
        }
        FWritten = true;
        std::uint32_t* row = Row(y);
        if (rop2 == R2_COPYPEN) {
            std::fill(row + x0, row + x1, src | FAlpha);
            return;
        }
        for (int x = x0; x < x1; ++x) row[x] = ApplyRop2(src, row[x] & 0xFFFFFF, rop2) | FAlpha;
    }

private:
    struct VectorRect {
        int Left, Top, Right, Bottom;
        std::uint32_t Colour;
    };

    void AddRect(int y, int x0, int x1, int rop2, std::uint32_t src) {
        if (rop2 == R2_NOP) return;
        // Operations that do not read the page keep their meaning; the
        // others have no page to read and draw the pen colour.
        if (rop2 == R2_BLACK) src = 0;
        if (rop2 == R2_WHITE) src = 0xFFFFFF;
        if (rop2 == R2_NOTCOPYPEN) src = ~src & 0xFFFFFF;
        const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x0)) << 40) ^
                                  (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x1)) << 20) ^ src;
        auto it = FOpen.find(key);
        if (it != FOpen.end()) {
            VectorRect& r = FRects[it->second];
            if (r.Bottom == y && r.Left == x0 && r.Right == x1 && r.Colour == src) {
                r.Bottom = y + 1;
                return;
            }
        }
        FOpen[key] = FRects.size();
        FRects.push_back({x0, y, x1, y + 1, src});
    }

    // One fill per colour; the rectangles of one access never overlap, so
    // their order does not matter.
    void FlushRects() {
        if (FRects.empty()) return;
        std::stable_sort(FRects.begin(), FRects.end(),
                         [](const VectorRect& a, const VectorRect& b) { return a.Colour < b.Colour; });
        cairo_t* cr = cairo_create(FSurface);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        size_t i = 0;
        while (i < FRects.size()) {
            const std::uint32_t colour = FRects[i].Colour;
            cairo_set_source_rgb(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                                 (colour & 0xFF) / 255.0);
            FRecorded.clear();
            for (; i < FRects.size() && FRects[i].Colour == colour; ++i) {
                const VectorRect& r = FRects[i];
                cairo_rectangle(cr, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
                if (FRecorder) FRecorded.push_back(TRect{r.Left, r.Top, r.Right, r.Bottom});
            }
            cairo_fill(cr);
            if (FRecorder) FRecorder->FillRects(FRecorded, colour);
        }
        cairo_destroy(cr);
    }

    cairo_surface_t* FSurface;
    TCanvasRecorder* FRecorder;  // not owned
    std::vector<TRect> FRecorded;
    unsigned char* FData = nullptr;
    int FStride = 0;
    int FWidth = 0;
    int FHeight = 0;
    std::uint32_t FAlpha = 0;
    bool FWritten = false;
    bool FVector = false;
    std::vector<VectorRect> FRects;
    std::unordered_map<std::uint64_t, size_t> FOpen;  // last rectangle of each (columns, colour)
};

// Pixel kinds in a mask.
constexpr std::uint8_t kNone = 0;
constexpr std::uint8_t kInk = 1;  // pen or brush
constexpr std::uint8_t kGap = 2;  // gap of a styled cosmetic pen

struct Mask {
    TRect Box;
    std::vector<std::uint8_t> Bits;

    explicit Mask(const TRect& box) : Box(box) {
        if (Box.IsEmpty()) Box = TRect{};
        Bits.assign(static_cast<size_t>(Box.Width()) * static_cast<size_t>(Box.Height()), kNone);
    }
    bool Empty() const { return Box.IsEmpty(); }
    std::uint8_t Get(int x, int y) const {
        return Bits[static_cast<size_t>(y - Box.Top) * Box.Width() + static_cast<size_t>(x - Box.Left)];
    }
    void Set(int x, int y, std::uint8_t v) {
        if (x < Box.Left || x >= Box.Right || y < Box.Top || y >= Box.Bottom) return;
        auto& b = Bits[static_cast<size_t>(y - Box.Top) * Box.Width() + static_cast<size_t>(x - Box.Left)];
        if (v == kInk || b == kNone) b = v;  // ink wins over a gap
    }
    void Span(int y, int x0, int x1, std::uint8_t v) {
        if (y < Box.Top || y >= Box.Bottom) return;
        x0 = std::max(x0, Box.Left);
        x1 = std::min(x1, Box.Right);
        for (int x = x0; x < x1; ++x) Set(x, y, v);
    }
    raster::SpanSink Sink(std::uint8_t v) {
        return [this, v](int y, int x0, int x1) { Span(y, x0, x1, v); };
    }
};

// Dash patterns of styled cosmetic pens, in pixels (on, off, ...).
std::span<const int> CosmeticPattern(unsigned style) {
    static constexpr int kDash[] = {18, 6};
    static constexpr int kDot[] = {1, 1};
    static constexpr int kDashDot[] = {9, 6, 3, 6};
    static constexpr int kDashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
        case PS_DASH:
            return kDash;
        case PS_DOT:
        case PS_ALTERNATE:
            return kDot;
        case PS_DASHDOT:
            return kDashDot;
        case PS_DASHDOTDOT:
            return kDashDotDot;
        default:
            return {};
    }
}

// Whether position n of a repeating pattern is on.
bool PatternOn(std::span<const int> pattern, int n) {
    int total = 0;
    for (int v : pattern) total += v;
    if (total <= 0) return true;
    n %= total;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (n < pattern[i]) return (i % 2) == 0;
        n -= pattern[i];
    }
    return true;
}

bool HatchOn(int hatch, int x, int y) {
    switch (hatch) {
        case HS_HORIZONTAL:
            return (y & 7) == 0;
        case HS_VERTICAL:
            return (x & 7) == 0;
        case HS_FDIAGONAL:
            return ((x - y) & 7) == 0;
        case HS_BDIAGONAL:
            return ((x + y) & 7) == 7;
        case HS_CROSS:
            return (x & 7) == 0 || (y & 7) == 0;
        case HS_DIAGCROSS:
            return ((x - y) & 7) == 0 || ((x + y) & 7) == 7;
        default:
            return false;
    }
}

// A closed polygon approximating the ellipse inscribed in a box.
std::vector<TPointF> EllipsePolygon(double l, double t, double r, double b) {
    std::vector<TPointF> pts;
    const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
    const int n = 64;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        pts.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return pts;
}

std::vector<TPointF> DiskPolygon(double cx, double cy, double radius) {
    return EllipsePolygon(cx - radius, cy - radius, cx + radius, cy + radius);
}

TRect Normalized(int left, int top, int right, int bottom) {
    return TRect{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

TRect Inflated(const TRect& r, int d) { return TRect{r.Left - d, r.Top - d, r.Right + d, r.Bottom + d}; }

TRect Intersection(const TRect& a, const TRect& b) {
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
    return r.IsEmpty() ? TRect{} : r;
}

}  // namespace

// ---- The rasteriser ----

class TCanvasRaster {
public:
    explicit TCanvasRaster(TCanvas& canvas) : C(canvas), S(canvas.FState) {}

    TPoint Dev(int x, int y) const { return TPoint{x + S.Origin.X, y + S.Origin.Y}; }

    // Where painting can land at all: the surface, narrowed to the clip box.
    TRect PaintBounds() const {
        TRect b{0, 0, C.Width(), C.Height()};
        if (S.Clip) b = Intersection(b, S.Clip->Bounds());
        return b;
    }

    // Calls f(y, x0, x1) for the parts of a span inside surface and clip.
    template <class F>
    void ForClipped(int y, int x0, int x1, F&& f) const {
        if (y < 0 || y >= C.Height()) return;
        x0 = std::max(x0, 0);
        x1 = std::min(x1, C.Width());
        if (x0 >= x1) return;
        if (!S.Clip) {
            f(y, x0, x1);
            return;
        }
        for (const TRect& r : S.Clip->RectList()) {
            if (r.Top > y) break;
            if (y >= r.Bottom) continue;
            const int a = std::max(x0, r.Left), b = std::min(x1, r.Right);
            if (a < b) f(y, a, b);
        }
    }

    // Combines every pixel of kind `kind` with colour through rop2.
    // Calls f(y, x0, x1) for the runs of pixels of kind `kind` in the mask,
    // each cut to the surface and the clip.
    template <class F>
    void ForRuns(const Mask& m, std::uint8_t kind, F&& f) const {
        for (int y = m.Box.Top; y < m.Box.Bottom; ++y) {
            int x = m.Box.Left;
            while (x < m.Box.Right) {
                if (m.Get(x, y) != kind) {
                    ++x;
                    continue;
                }
                int e = x + 1;
                while (e < m.Box.Right && m.Get(e, y) == kind) ++e;
                ForClipped(y, x, e, f);
                x = e;
            }
        }
    }

    void PaintKind(PixelAccess& px, const Mask& m, std::uint8_t kind, std::uint32_t colour, int rop2) {
        ForRuns(m, kind, [&](int y, int a, int b) { px.Combine(y, a, b, colour, rop2); });
    }

    // Paints a pen mask: ink in the pen colour, gaps in the background colour
    // when the background mode is opaque.
    void PaintPen(const Mask& m, const TLogPen& pen) {
        PixelAccess px(C);
        if (!px.Valid() || m.Empty()) return;
        PaintKind(px, m, kInk, ColorToPixel(pen.Color), S.Rop2);
        if (S.BkMode == OPAQUE) PaintKind(px, m, kGap, ColorToPixel(S.BkColor), S.Rop2);
    }

    // Paints a brush over the mask's ink pixels through rop2.
    void PaintBrush(const Mask& m, const TLogBrush& brush, int rop2) {
        if (brush.Style == BS_NULL || m.Empty()) return;
        PixelAccess px(C);
        if (!px.Valid()) return;
        const std::uint32_t fg = ColorToPixel(brush.Color);
        if (brush.Style != BS_HATCHED) {
            PaintKind(px, m, kInk, fg, rop2);
            return;
        }
        const std::uint32_t bg = ColorToPixel(S.BkColor);
        const bool opaque = S.BkMode == OPAQUE;
        if (px.TilesHatches() && rop2 == R2_COPYPEN) {
            // On a vector surface a pixel at a time would be a rectangle a
            // pixel (a large fill, millions): the mask's runs are filled
            // with the hatch as a tile instead.
            std::array<std::uint32_t, 64> tile{};
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    tile[static_cast<size_t>(y * 8 + x)] = HatchOn(brush.Hatch, x, y) ? (0xFF000000u | fg)
                                                           : opaque                   ? (0xFF000000u | bg)
                                                                                      : 0;
            std::vector<TRect> spans;
            ForRuns(m, kInk, [&](int y, int a, int b) { spans.push_back(TRect{a, y, b, y + 1}); });
            px.FillTiled(spans, tile);
            return;
        }
        for (int y = m.Box.Top; y < m.Box.Bottom; ++y)
            for (int x = m.Box.Left; x < m.Box.Right; ++x) {
                if (m.Get(x, y) != kInk) continue;
                const bool on = HatchOn(brush.Hatch, x, y);
                if (!on && !opaque) continue;
                ForClipped(y, x, x + 1,
                           [&](int yy, int a, int b) { px.Combine(yy, a, b, on ? fg : bg, rop2); });
            }
    }

    // A filled device rectangle with a brush.
    void FillRect(const TRect& r, const TLogBrush& brush, int rop2) {
        const TRect box = Intersection(r, PaintBounds());
        if (box.IsEmpty() || brush.Style == BS_NULL) return;
        if (brush.Style == BS_SOLID) {
            // The common case needs no mask: spans go straight to the pixels.
            PixelAccess px(C);
            if (!px.Valid()) return;
            const std::uint32_t colour = ColorToPixel(brush.Color);
            for (int y = box.Top; y < box.Bottom; ++y)
                ForClipped(y, box.Left, box.Right,
                           [&](int yy, int a, int b) { px.Combine(yy, a, b, colour, rop2); });
            return;
        }
        Mask m(box);
        for (int y = box.Top; y < box.Bottom; ++y) m.Span(y, box.Left, box.Right, kInk);
        PaintBrush(m, brush, rop2);
    }

    // ---- Lines ----

    static bool IsGeometric(const TLogPen& pen) { return pen.Geometric() && pen.Width >= 1; }

    // A cosmetic line from a to b without b, continuing the dash pattern.
    void CosmeticSegment(Mask& m, TPoint a, TPoint b, std::span<const int> pattern) {
        const long long dx = std::llabs(static_cast<long long>(b.X) - a.X);
        const long long dy = std::llabs(static_cast<long long>(b.Y) - a.Y);
        const long long steps = std::max(dx, dy);
        // Every pattern repeats within 24 pixels; keep the counter small.
        constexpr int kPatternCycle = 24;
        const TRect span = Normalized(a.X, a.Y, b.X, b.Y);
        if (m.Empty() || span.Right < m.Box.Left || span.Left >= m.Box.Right || span.Bottom < m.Box.Top ||
            span.Top >= m.Box.Bottom) {
            S.StyleCounter = static_cast<int>((S.StyleCounter + steps) % kPatternCycle);
            return;
        }
        // A far-reaching line (a damaged or hostile metafile's) is walked only
        // where it passes the mask, its pattern carried over the rest.
        constexpr long long kLongLine = 1 << 16;
        if (steps > kLongLine) {
            const double fx = static_cast<double>(static_cast<long long>(b.X) - a.X) / steps;
            const double fy = static_cast<double>(static_cast<long long>(b.Y) - a.Y) / steps;
            double lo = 0, hi = static_cast<double>(steps);
            const auto clipAxis = [&](double start, double d, double low, double high) {
                if (d == 0) {
                    if (start < low || start > high) lo = hi + 1;
                    return;
                }
                const double t0 = (low - start) / d, t1 = (high - start) / d;
                lo = std::max(lo, std::min(t0, t1));
                hi = std::min(hi, std::max(t0, t1));
            };
            clipAxis(a.X, fx, m.Box.Left - 2.0, m.Box.Right + 2.0);
            clipAxis(a.Y, fy, m.Box.Top - 2.0, m.Box.Bottom + 2.0);
            if (lo > hi) {
                S.StyleCounter = static_cast<int>((S.StyleCounter + steps) % kPatternCycle);
                return;
            }
            const long long first = static_cast<long long>(std::floor(lo));
            const long long last = std::min(steps, static_cast<long long>(std::ceil(hi)) + 1);
            const auto at = [&](long long i) {
                return TPoint{static_cast<int>(std::llround(a.X + fx * static_cast<double>(i))),
                              static_cast<int>(std::llround(a.Y + fy * static_cast<double>(i)))};
            };
            if (first > 0 || last < steps) {
                S.StyleCounter = static_cast<int>((S.StyleCounter + first) % kPatternCycle);
                CosmeticSegment(m, at(first), at(last), pattern);
                S.StyleCounter = static_cast<int>((S.StyleCounter + (steps - last)) % kPatternCycle);
                return;
            }
        }
        long long x = a.X, y = a.Y;
        const int sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
        long long err = dx - dy;
        for (long long i = 0; i < steps; ++i) {
            const bool on = pattern.empty() || PatternOn(pattern, S.StyleCounter);
            if (x >= m.Box.Left && x < m.Box.Right && y >= m.Box.Top && y < m.Box.Bottom)
                m.Set(static_cast<int>(x), static_cast<int>(y), on ? kInk : kGap);
            S.StyleCounter = (S.StyleCounter + 1) % kPatternCycle;
            const long long e2 = 2 * err;
            if (e2 > -dy) {
                err -= dy;
                x += sx;
            }
            if (e2 < dx) {
                err += dx;
                y += sy;
            }
        }
    }

    // The outline of a geometric segment from a to b (pixel-centre coordinates),
    // extended by `extendStart`/`extendEnd` along the line.
    static std::vector<TPointF> SegmentPolygon(TPointF a, TPointF b, double half, double extendStart,
                                               double extendEnd) {
        double ux = b.X - a.X, uy = b.Y - a.Y;
        const double len = std::hypot(ux, uy);
        if (len == 0) {
            ux = 1;
            uy = 0;
        } else {
            ux /= len;
            uy /= len;
        }
        const TPointF s{a.X - ux * extendStart, a.Y - uy * extendStart};
        const TPointF e{b.X + ux * extendEnd, b.Y + uy * extendEnd};
        const double nx = -uy * half, ny = ux * half;
        return {{s.X + nx, s.Y + ny}, {e.X + nx, e.Y + ny}, {e.X - nx, e.Y - ny}, {s.X - nx, s.Y - ny}};
    }

    void AddPolygon(Mask& m, const std::vector<TPointF>& poly) {
        raster::ScanPolygons({poly}, true, m.Box.Top, m.Box.Bottom, m.Sink(kInk));
    }

    // Geometric pen along device points (closed: back to the first point).
    void GeometricStroke(Mask& m, const std::vector<TPoint>& pts, bool closed, const TLogPen& pen) {
        const double w = std::max(pen.Width, 1);
        const double half = w / 2;
        const unsigned cap = pen.EndCap();
        const double capExt = cap == PS_ENDCAP_SQUARE ? half : 0;
        auto centre = [](TPoint p) { return TPointF{p.X + 0.5, p.Y + 0.5}; };
        const size_t n = pts.size();
        if (n == 0) return;
        if (n == 1) {
            // A single point: a dot of the pen's size.
            const TPointF c = centre(pts[0]);
            AddPolygon(m, SegmentPolygon(c, c, half, capExt, capExt));
            return;
        }
        const size_t segments = closed ? n : n - 1;
        std::vector<int> dashes;
        if (pen.LineStyle() >= PS_DASH && pen.LineStyle() <= PS_DASHDOTDOT) {
            const int u = static_cast<int>(w);
            switch (pen.LineStyle()) {
                case PS_DASH:
                    dashes = {3 * u, u};
                    break;
                case PS_DOT:
                    dashes = {u, u};
                    break;
                case PS_DASHDOT:
                    dashes = {3 * u, u, u, u};
                    break;
                default:
                    dashes = {3 * u, u, u, u, u, u};
                    break;
            }
        }
        double along = 0;  // distance into the dash pattern
        for (size_t i = 0; i < segments; ++i) {
            const TPointF a = centre(pts[i]);
            const TPointF b = centre(pts[(i + 1) % n]);
            const bool first = i == 0 && !closed;
            const bool last = i + 1 == segments && !closed;
            if (dashes.empty()) {
                AddPolygon(m, SegmentPolygon(a, b, half, first ? capExt : 0, last ? capExt : 0));
            } else {
                DashedSegment(m, a, b, half, dashes, along);
            }
        }
        // Ends and joins: round pens get disks; square and flat joins get the
        // pen's square so that corners are filled.
        const bool round = (pen.Style & PS_JOIN_MASK) == PS_JOIN_ROUND && cap == PS_ENDCAP_ROUND;
        for (size_t i = 0; i < n; ++i) {
            const bool end = !closed && (i == 0 || i + 1 == n);
            if (end && cap != PS_ENDCAP_ROUND) continue;
            if (end && !dashes.empty()) continue;
            const TPointF c = centre(pts[i]);
            if (round)
                AddPolygon(m, DiskPolygon(c.X, c.Y, half));
            else if (!end)
                AddPolygon(m, {{c.X - half, c.Y - half},
                               {c.X + half, c.Y - half},
                               {c.X + half, c.Y + half},
                               {c.X - half, c.Y + half}});
        }
    }

    void DashedSegment(Mask& m, TPointF a, TPointF b, double half, const std::vector<int>& dashes,
                       double& along) {
        const double len = std::hypot(b.X - a.X, b.Y - a.Y);
        if (len == 0) return;
        double total = 0;
        for (int d : dashes) total += d;
        const double ux = (b.X - a.X) / len, uy = (b.Y - a.Y) / len;
        // Each segment runs from half a pixel before its start to half a pixel
        // past its end, so dashes cover whole pixels.
        double pos = -0.5;
        const double stop = len + 0.5;
        while (pos < stop) {
            double phase = std::fmod(along, total);
            size_t k = 0;
            double acc = 0;
            while (k < dashes.size() && phase >= acc + dashes[k]) acc += dashes[k++];
            if (k >= dashes.size()) {
                k = 0;
                acc = 0;
            }
            const double remain = acc + dashes[k] - phase;
            const double next = std::min(stop, pos + std::max(remain, 1e-6));
            if (k % 2 == 0) {
                const TPointF s{a.X + ux * pos, a.Y + uy * pos};
                const TPointF e{a.X + ux * next, a.Y + uy * next};
                AddPolygon(m, SegmentPolygon(s, e, half, 0, 0));
            }
            along += next - pos;
            pos = next;
        }
    }

    // Strokes device points with the selected pen.
    void Stroke(const std::vector<TPoint>& pts, bool closed) {
        const TLogPen& pen = S.Pen;
        if (pen.LineStyle() == PS_NULL || pts.empty()) return;
        TRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (const TPoint& p : pts) {
            box.Left = std::min(box.Left, p.X);
            box.Top = std::min(box.Top, p.Y);
            box.Right = std::max(box.Right, p.X + 1);
            box.Bottom = std::max(box.Bottom, p.Y + 1);
        }
        const bool geometric = IsGeometric(pen);
        box = Inflated(box, geometric ? pen.Width + 1 : 0);
        Mask m(Intersection(box, PaintBounds()));
        if (geometric) {
            if (m.Empty()) return;
            GeometricStroke(m, pts, closed, pen);
        } else {
            // Cosmetic lines step over their whole length even where they
            // leave the surface, so the dash pattern stays in phase.
            const auto pattern = CosmeticPattern(pen.LineStyle());
            for (size_t i = 0; i + 1 < pts.size(); ++i) CosmeticSegment(m, pts[i], pts[i + 1], pattern);
            if (closed && pts.size() > 2) CosmeticSegment(m, pts.back(), pts.front(), pattern);
            if (m.Empty()) return;
        }
        PaintPen(m, pen);
    }

    // ---- Closed shapes ----

    // Outline ring and interior of a rounded box [outer) with the pen's width:
    // the pen covers the outer box minus the inner one, the brush the inner one.
    void BoxShape(TRect r, int cornerW, int cornerH) {
        const TLogPen& pen = S.Pen;
        const bool noPen = pen.LineStyle() == PS_NULL;
        const int w = noPen ? 0 : std::max(pen.Width, 1);
        TRect outer = r;
        if (noPen) {
            // Without a pen the filled shape is a pixel smaller, as Windows draws it.
            outer.Right -= 1;
            outer.Bottom -= 1;
        } else if (w > 1 && pen.LineStyle() != PS_INSIDEFRAME) {
            // A wide pen is centred on the outline through the edge pixels.
            outer = TRect{r.Left - (w - 1) / 2, r.Top - (w - 1) / 2, r.Right + w / 2, r.Bottom + w / 2};
        }
        const TRect inner{outer.Left + w, outer.Top + w, outer.Right - w, outer.Bottom - w};
        const bool rounded = cornerW > 0 && cornerH > 0;
        const TRect box = Intersection(outer, PaintBounds());
        if (box.IsEmpty()) return;
        // Brush first, then the pen on top.
        Mask fill(box);
        auto scan = [&](const TRect& b, int cw, int ch, Mask& into, std::uint8_t kind) {
            if (b.IsEmpty()) return;
            if (rounded)
                raster::ScanRoundRect(b.Left, b.Top, b.Right, b.Bottom, cw, ch, into.Box.Top, into.Box.Bottom,
                                      into.Sink(kind));
            else
                for (int y = std::max(b.Top, into.Box.Top); y < std::min(b.Bottom, into.Box.Bottom); ++y)
                    into.Span(y, b.Left, b.Right, kind);
        };
        scan(inner, cornerW - 2 * w, cornerH - 2 * w, fill, kInk);
        PaintBrush(fill, S.Brush, S.Rop2);
        if (noPen) return;
        const bool styled = CosmeticPattern(pen.LineStyle()).size() > 0 && !IsGeometric(pen);
        if (styled && !rounded) {
            // A styled cosmetic frame runs around the edge pixels like a polygon.
            Stroke(
                {{r.Left, r.Top}, {r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1}, {r.Left, r.Bottom - 1}},
                true);
            return;
        }
        Mask ring(box);
        scan(outer, cornerW, cornerH, ring, kInk);
        // Take the interior out of the ring.
        Mask hole(box);
        scan(inner, cornerW - 2 * w, cornerH - 2 * w, hole, kInk);
        for (size_t i = 0; i < ring.Bits.size(); ++i)
            if (hole.Bits[i] == kInk) ring.Bits[i] = kNone;
        PaintPen(ring, pen);
    }

    void PolygonShape(const std::vector<TPoint>& pts) {
        if (pts.size() < 2) return;
        std::vector<TPointF> poly;
        TRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (const TPoint& p : pts) {
            poly.push_back({static_cast<double>(p.X), static_cast<double>(p.Y)});
            box.Left = std::min(box.Left, p.X);
            box.Top = std::min(box.Top, p.Y);
            box.Right = std::max(box.Right, p.X);
            box.Bottom = std::max(box.Bottom, p.Y);
        }
        Mask fill(Intersection(box, PaintBounds()));
        if (!fill.Empty() && S.Brush.Style != BS_NULL) {
            raster::ScanPolygons({poly}, S.PolyFillMode == WINDING, fill.Box.Top, fill.Box.Bottom,
                                 fill.Sink(kInk));
            PaintBrush(fill, S.Brush, S.Rop2);
        }
        Stroke(pts, true);
    }

private:
    TCanvas& C;
    TDeviceState& S;
};

// ---- TCanvas: construction and state ----

namespace {

// Every canvas alive, so GetObjectType can tell a device context that went
// away (a painter on another thread holds canvases it does not own).
struct TLiveCanvases {
    std::mutex Lock;
    std::unordered_set<const TCanvas*> Set;
};

TLiveCanvases& liveCanvases() {
    static TLiveCanvases* live = new TLiveCanvases;  // never freed: canvases may outlive statics
    return *live;
}

}  // namespace

Cardinal GetObjectType(HDC dc) {
    TLiveCanvases& live = liveCanvases();
    std::lock_guard guard(live.Lock);
    return dc && live.Set.count(dc) ? OBJ_DC : 0;
}

TCanvas::TCanvas(cairo_surface_t* target)
    : FTarget(target),
      FPen(std::make_unique<TPen>()),
      FBrush(std::make_unique<TBrush>()),
      FFont(std::make_unique<TFont>()) {
    FPen->OnChange = [this](TObject* s) { PenChanged(s); };
    FBrush->OnChange = [this](TObject* s) { BrushChanged(s); };
    FFont->OnChange = [this](TObject* s) { FontChanged(s); };
    if (FTarget) cairo_surface_reference(FTarget);
    TLiveCanvases& live = liveCanvases();
    std::lock_guard guard(live.Lock);
    live.Set.insert(this);
}

TCanvas::~TCanvas() {
    {
        TLiveCanvases& live = liveCanvases();
        std::lock_guard guard(live.Lock);
        live.Set.erase(this);
    }
    if (FTarget) cairo_surface_destroy(FTarget);
}

void TCanvas::SetTarget(cairo_surface_t* target) {
    if (target) cairo_surface_reference(target);
    if (FTarget) cairo_surface_destroy(FTarget);
    FTarget = target;
    FVector = false;
    FVectorWidth = FVectorHeight = 0;
    FState.Clip.reset();
}

void TCanvas::SetVectorTarget(cairo_surface_t* target, int width, int height) {
    SetTarget(target);
    FVector = target != nullptr;
    FVectorWidth = FVector ? std::max(width, 0) : 0;
    FVectorHeight = FVector ? std::max(height, 0) : 0;
}

bool TCanvas::DeviceCaps(int, int&) const { return false; }

int TCanvas::Width() const {
    if (FVector) return FVectorWidth;
    return FTarget && cairo_surface_get_type(FTarget) == CAIRO_SURFACE_TYPE_IMAGE
               ? cairo_image_surface_get_width(FTarget)
               : 0;
}

int TCanvas::Height() const {
    if (FVector) return FVectorHeight;
    return FTarget && cairo_surface_get_type(FTarget) == CAIRO_SURFACE_TYPE_IMAGE
               ? cairo_image_surface_get_height(FTarget)
               : 0;
}

TRect TCanvas::GetClipRect() const {
    TRect r = FState.Clip ? FState.Clip->Bounds() : TRect{0, 0, Width(), Height()};
    return TRect{r.Left - FState.Origin.X, r.Top - FState.Origin.Y, r.Right - FState.Origin.X,
                 r.Bottom - FState.Origin.Y};
}

void TCanvas::PenChanged(TObject*) { FPenValid = false; }
void TCanvas::BrushChanged(TObject*) { FBrushValid = false; }
void TCanvas::FontChanged(TObject*) { FFontValid = false; }

void TCanvas::RequiredState() {
    if (!FPenValid) {
        FOwnPen = std::make_unique<TGdiPen>(FPen->LogPen());
        FState.Pen = FOwnPen->LogPen;
        FState.SelectedPen = FOwnPen.get();
        FState.Rop2 = PenModeToRop2(FPen->GetMode());
        FPenValid = true;
    }
    if (!FBrushValid) {
        FOwnBrush = std::make_unique<TGdiBrush>(FBrush->LogBrush());
        FState.Brush = FOwnBrush->LogBrush;
        FState.SelectedBrush = FOwnBrush.get();
        // The background of styled lines and text follows a solid brush.  A
        // hatched or clear brush draws transparently: hatch lines land in the
        // brush colour and the gaps keep what is under them, unless the caller
        // asks for opaque gaps with SetBkMode (they take the background colour).
        if (FBrush->GetStyle() == bsSolid) {
            FState.BkColor = FBrush->GetColor();
            FState.BkMode = OPAQUE;
        } else {
            FState.BkMode = TRANSPARENT;
        }
        FBrushValid = true;
    }
    if (!FFontValid) {
        FOwnFont = std::make_unique<TGdiFont>(FFont->GetLogFont());
        FState.Font = FOwnFont->LogFont;
        FState.SelectedFont = FOwnFont.get();
        FState.TextColor = FFont->GetColor();
        FFontValid = true;
    }
}

cairo_t* TCanvas::NewCairoContext() const {
    if (!FTarget) return nullptr;
    cairo_t* cr = cairo_create(FTarget);
    if (FState.Clip) {
        for (const TRect& r : FState.Clip->RectList())
            cairo_rectangle(cr, r.Left, r.Top, r.Width(), r.Height());
        cairo_clip(cr);
    }
    cairo_translate(cr, FState.Origin.X, FState.Origin.Y);
    return cr;
}

void TCanvas::Changing() {
    if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
    if (OnChange) OnChange(this);
}

void TCanvas::Lock() {
    FLock.lock();
    ++FLockCount;
}

bool TCanvas::TryLock() {
    if (!FLock.try_lock()) return false;
    ++FLockCount;
    return true;
}

void TCanvas::Unlock() {
    if (FLockCount <= 0) return;
    --FLockCount;
    FLock.unlock();
}

int TCanvas::SaveState() {
    FSaved.push_back(FState);
    return static_cast<int>(FSaved.size());
}

bool TCanvas::RestoreState(int level) {
    const int count = static_cast<int>(FSaved.size());
    if (level < 0) level = count + 1 + level;
    if (level < 1 || level > count) return false;
    FState = FSaved[static_cast<size_t>(level - 1)];
    FSaved.resize(static_cast<size_t>(level - 1));
    return true;
}

// ---- Paths ----

// Every figure is closed when the path becomes a region.
void TCanvas::PathAddFigure(std::vector<TPoint> devicePoints) {
    FPath.Figures.push_back(std::move(devicePoints));
    FPath.FigureOpen = false;
}

// ---- Shapes ----

void TCanvas::MoveTo(int x, int y) {
    FState.PenPos = TPoint{x, y};
    FState.StyleCounter = 0;
    if (FPath.Recording) FPath.FigureOpen = false;
}

void TCanvas::LineTo(int x, int y) {
    TCanvasRaster raster(*this);
    const TPoint a = raster.Dev(FState.PenPos.X, FState.PenPos.Y);
    const TPoint b = raster.Dev(x, y);
    if (FPath.Recording) {
        if (!FPath.FigureOpen) {
            FPath.Figures.push_back({a});
            FPath.FigureOpen = true;
        }
        FPath.Figures.back().push_back(b);
    } else {
        Changing();
        RequiredState();
        raster.Stroke({a, b}, false);
        Changed();
    }
    FState.PenPos = TPoint{x, y};
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
    TCanvasRaster raster(*this);
    const TRect r = Normalized(left, top, right, bottom);
    const TPoint a = raster.Dev(r.Left, r.Top), b = raster.Dev(r.Right, r.Bottom);
    if (FPath.Recording) {
        PathAddFigure({a, {b.X, a.Y}, b, {a.X, b.Y}});
        return;
    }
    Changing();
    RequiredState();
    raster.BoxShape(TRect{a.X, a.Y, b.X, b.Y}, 0, 0);
    Changed();
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
    RoundRect(left, top, right, bottom, std::abs(right - left), std::abs(bottom - top));
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    TCanvasRaster raster(*this);
    const TRect r = Normalized(left, top, right, bottom);
    const TPoint a = raster.Dev(r.Left, r.Top), b = raster.Dev(r.Right, r.Bottom);
    ellipseWidth = std::min(std::abs(ellipseWidth), r.Width());
    ellipseHeight = std::min(std::abs(ellipseHeight), r.Height());
    if (FPath.Recording) {
        std::vector<TPoint> pts;
        // Corner arcs approximated by polygons: sample the rounded outline.
        const double rx = ellipseWidth / 2.0, ry = ellipseHeight / 2.0;
        const double cxs[] = {b.X - rx, a.X + rx, a.X + rx, b.X - rx};
        const double cys[] = {a.Y + ry, a.Y + ry, b.Y - ry, b.Y - ry};
        for (int q = 0; q < 4; ++q)
            for (int i = 0; i <= 8; ++i) {
                const double ang = (q * 90 + i * 90.0 / 8) * std::numbers::pi / 180;
                pts.push_back({static_cast<int>(std::lround(cxs[q] + rx * std::cos(ang))),
                               static_cast<int>(std::lround(cys[q] - ry * std::sin(ang)))});
            }
        PathAddFigure(std::move(pts));
        return;
    }
    Changing();
    RequiredState();
    raster.BoxShape(TRect{a.X, a.Y, b.X, b.Y}, ellipseWidth, ellipseHeight);
    Changed();
}

void TCanvas::Polygon(std::span<const TPoint> points) {
    TCanvasRaster raster(*this);
    std::vector<TPoint> pts;
    for (const TPoint& p : points) pts.push_back(raster.Dev(p.X, p.Y));
    if (FPath.Recording) {
        PathAddFigure(std::move(pts));
        return;
    }
    Changing();
    RequiredState();
    FState.StyleCounter = 0;
    raster.PolygonShape(pts);
    Changed();
}

void TCanvas::Polyline(std::span<const TPoint> points) {
    TCanvasRaster raster(*this);
    std::vector<TPoint> pts;
    for (const TPoint& p : points) pts.push_back(raster.Dev(p.X, p.Y));
    if (FPath.Recording) {
        if (!pts.empty()) PathAddFigure(std::move(pts));
        return;
    }
    if (pts.size() < 2) return;
    Changing();
    RequiredState();
    FState.StyleCounter = 0;
    raster.Stroke(pts, false);
    Changed();
}

void TCanvas::FillRect(const TRect& r) {
    Changing();
    RequiredState();
    TCanvasRaster raster(*this);
    const TPoint a = raster.Dev(r.Left, r.Top), b = raster.Dev(r.Right, r.Bottom);
    raster.FillRect(TRect{a.X, a.Y, b.X, b.Y}, FState.Brush, R2_COPYPEN);
    Changed();
}

void TCanvas::FrameRect(const TRect& r) {
    if (r.IsEmpty()) return;
    Changing();
    RequiredState();
    TCanvasRaster raster(*this);
    const TPoint a = raster.Dev(r.Left, r.Top), b = raster.Dev(r.Right, r.Bottom);
    const TLogBrush brush = FState.Brush;
    raster.FillRect(TRect{a.X, a.Y, b.X, a.Y + 1}, brush, R2_COPYPEN);
    raster.FillRect(TRect{a.X, b.Y - 1, b.X, b.Y}, brush, R2_COPYPEN);
    raster.FillRect(TRect{a.X, a.Y + 1, a.X + 1, b.Y - 1}, brush, R2_COPYPEN);
    raster.FillRect(TRect{b.X - 1, a.Y + 1, b.X, b.Y - 1}, brush, R2_COPYPEN);
    Changed();
}

void TCanvas::DrawFocusRect(const TRect& r) {
    if (r.IsEmpty()) return;
    Changing();
    TCanvasRaster raster(*this);
    const TPoint a = raster.Dev(r.Left, r.Top), b = raster.Dev(r.Right, r.Bottom);
    PixelAccess px(*this);
    if (!px.Valid()) return;
    // Every other pixel of the border, on a checkerboard fixed to the device,
    // is inverted; drawing the same rectangle again restores it.
    auto invert = [&](int x, int y) {
        if (((x + y) & 1) != 0) return;
        raster.ForClipped(y, x, x + 1,
                          [&](int yy, int x0, int x1) { px.Combine(yy, x0, x1, 0xFFFFFF, R2_XORPEN); });
    };
    for (int x = a.X; x < b.X; ++x) {
        invert(x, a.Y);
        if (b.Y - 1 > a.Y) invert(x, b.Y - 1);
    }
    for (int y = a.Y + 1; y < b.Y - 1; ++y) {
        invert(a.X, y);
        if (b.X - 1 > a.X) invert(b.X - 1, y);
    }
    Changed();
}

TColor TCanvas::GetPixel(int x, int y) const {
    PixelAccess px(*this);
    const int dx = x + FState.Origin.X, dy = y + FState.Origin.Y;
    if (!px.Readable() || dx < 0 || dy < 0 || dx >= px.Width() || dy >= px.Height()) return CLR_INVALID;
    return PixelToColor(px.Get(dx, dy));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    Changing();
    TCanvasRaster raster(*this);
    const TPoint d = raster.Dev(x, y);
    {
        PixelAccess px(*this);
        if (px.Valid())
            raster.ForClipped(d.Y, d.X, d.X + 1, [&](int yy, int a, int b) {
                px.Combine(yy, a, b, ColorToPixel(color), R2_COPYPEN);
            });
    }
    Changed();
}

// ---- TImageCanvas ----

TImageCanvas::TImageCanvas(int width, int height, TColor fill) {
    FSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(width, 0), std::max(height, 0));
    SetTarget(FSurface);
    TCanvasRaster raster(*this);
    raster.FillRect(TRect{0, 0, width, height}, TLogBrush{BS_SOLID, fill, 0}, R2_COPYPEN);
}

TImageCanvas::~TImageCanvas() {
    SetTarget(nullptr);
    cairo_surface_destroy(FSurface);
}

bool TImageCanvas::SaveToPng(const std::string& fileName) const {
    return FSurface && cairo_surface_write_to_png(FSurface, fileName.c_str()) == CAIRO_STATUS_SUCCESS;
}

// ---- Windows-style functions ----

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    if (!dc || !IsGdiObject(object)) return nullptr;
    dc->RequiredState();
    TDeviceState& s = dc->State();
    HGDIOBJ old = nullptr;
    if (auto* pen = dynamic_cast<TGdiPen*>(object)) {
        old = s.SelectedPen;
        s.Pen = pen->LogPen;
        s.SelectedPen = pen;
    } else if (auto* brush = dynamic_cast<TGdiBrush*>(object)) {
        old = s.SelectedBrush;
        s.Brush = brush->LogBrush;
        s.SelectedBrush = brush;
    } else if (auto* font = dynamic_cast<TGdiFont*>(object)) {
        old = s.SelectedFont;
        s.Font = font->LogFont;
        s.SelectedFont = font;
    } else if (auto* region = dynamic_cast<TGdiRegion*>(object)) {
        SelectClipRgn(dc, region);
        return nullptr;
    }
    return old;
}

int SetBkMode(HDC dc, int mode) {
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    dc->RequiredState();
    return std::exchange(dc->State().BkMode, mode);
}
int GetBkMode(HDC dc) {
    if (!dc) return 0;
    dc->RequiredState();
    return dc->State().BkMode;
}
TColor SetBkColor(HDC dc, TColor color) {
    if (!dc) return CLR_INVALID;
    dc->RequiredState();
    return std::exchange(dc->State().BkColor, color);
}
TColor GetBkColor(HDC dc) {
    if (!dc) return CLR_INVALID;
    dc->RequiredState();
    return dc->State().BkColor;
}
TColor SetTextColor(HDC dc, TColor color) {
    if (!dc) return CLR_INVALID;
    dc->RequiredState();
    return std::exchange(dc->State().TextColor, color);
}
TColor GetTextColor(HDC dc) {
    if (!dc) return CLR_INVALID;
    dc->RequiredState();
    return dc->State().TextColor;
}
unsigned SetTextAlign(HDC dc, unsigned align) {
    if (!dc) return 0xFFFFFFFFu;
    return std::exchange(dc->State().TextAlign, align);
}
unsigned GetTextAlign(HDC dc) { return dc ? dc->State().TextAlign : 0xFFFFFFFFu; }
int SetROP2(HDC dc, int rop2) {
    if (!dc || rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
    dc->RequiredState();
    return std::exchange(dc->State().Rop2, rop2);
}
int GetROP2(HDC dc) {
    if (!dc) return 0;
    dc->RequiredState();
    return dc->State().Rop2;
}
int SetMapMode(HDC dc, int mode) {
    if (!dc || mode < 1 || mode > 8) return 0;
    return std::exchange(dc->State().MapMode, mode);
}
int GetMapMode(HDC dc) { return dc ? dc->State().MapMode : 0; }

bool MoveToEx(HDC dc, int x, int y, TPoint* previous) {
    if (!dc) return false;
    if (previous) *previous = dc->GetPenPos();
    dc->MoveTo(x, y);
    return true;
}
bool LineTo(HDC dc, int x, int y) {
    if (!dc) return false;
    dc->LineTo(x, y);
    return true;
}
bool Rectangle(HDC dc, int left, int top, int right, int bottom) {
    if (!dc) return false;
    dc->Rectangle(left, top, right, bottom);
    return true;
}
bool Ellipse(HDC dc, int left, int top, int right, int bottom) {
    if (!dc) return false;
    dc->Ellipse(left, top, right, bottom);
    return true;
}
bool RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
    if (!dc) return false;
    dc->RoundRect(left, top, right, bottom, width, height);
    return true;
}
bool Polygon(HDC dc, const TPoint* points, int count) {
    if (!dc || !points || count < 2) return false;
    dc->Polygon(std::span<const TPoint>(points, static_cast<size_t>(count)));
    return true;
}
bool Polyline(HDC dc, const TPoint* points, int count) {
    if (!dc || !points || count < 2) return false;
    dc->Polyline(std::span<const TPoint>(points, static_cast<size_t>(count)));
    return true;
}

int FillRect(HDC dc, const TRect& r, HBRUSH brush) {
    if (!dc || !IsGdiObject(brush)) return 0;
    dc->RequiredState();
    TCanvasRaster raster(*dc);
    const TPoint a = raster.Dev(r.Left, r.Top), b = raster.Dev(r.Right, r.Bottom);
    raster.FillRect(TRect{a.X, a.Y, b.X, b.Y}, brush->LogBrush, R2_COPYPEN);
    return 1;
}

int FrameRect(HDC dc, const TRect& r, HBRUSH brush) {
    if (!dc || !IsGdiObject(brush)) return 0;
    if (r.IsEmpty()) return 1;
    FillRect(dc, TRect{r.Left, r.Top, r.Right, r.Top + 1}, brush);
    FillRect(dc, TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom}, brush);
    FillRect(dc, TRect{r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1}, brush);
    FillRect(dc, TRect{r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1}, brush);
    return 1;
}

bool InvertRect(HDC dc, const TRect& r) {
    if (!dc) return false;
    TCanvasRaster raster(*dc);
    const TPoint a = raster.Dev(r.Left, r.Top), b = raster.Dev(r.Right, r.Bottom);
    raster.FillRect(TRect{a.X, a.Y, b.X, b.Y}, TLogBrush{BS_SOLID, clWhite, 0}, R2_XORPEN);
    return true;
}

TColor GetPixel(HDC dc, int x, int y) { return dc ? dc->GetPixel(x, y) : CLR_INVALID; }

TColor SetPixel(HDC dc, int x, int y, TColor color) {
    if (!dc) return CLR_INVALID;
    dc->SetPixel(x, y, color);
    return ColorToRGB(color) & 0xFFFFFF;
}

bool SetViewportOrgEx(HDC dc, int x, int y, TPoint* previous) {
    if (!dc) return false;
    if (previous) *previous = dc->GetOrigin();
    dc->SetOrigin(TPoint{x, y});
    return true;
}

bool GetViewportOrgEx(HDC dc, TPoint* origin) {
    if (!dc || !origin) return false;
    *origin = dc->GetOrigin();
    return true;
}

int SaveDC(HDC dc) {
    if (!dc) return 0;
    dc->RequiredState();
    return dc->SaveState();
}

bool RestoreDC(HDC dc, int level) { return dc && dc->RestoreState(level); }

}  // namespace kiv
