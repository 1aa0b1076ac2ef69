// Scan conversion of polygons, ellipses and rounded rectangles into spans.
#include "platform/graphics/Raster.h"

#include <algorithm>
#include <cmath>

namespace kiv::raster {

namespace {

// First pixel whose centre is at or right of x.
int FirstPixelAtOrAfter(double x) { return static_cast<int>(std::ceil(x - 0.5)); }

// An edge crossing a row centre: X is where it crosses, and Dir is +1 for an edge running down (Y
// increasing) and -1 for one running up, summed as the winding count.
struct Crossing {
    double X;
    int Dir;
};

}  // namespace

void ScanPolygons(const std::vector<std::vector<TPointF>>& polygons, bool winding, int yMin, int yMax,
                  const SpanSink& emit) {
    double top = 1e300, bottom = -1e300;
    for (const auto& poly : polygons)
        for (const auto& p : poly) {
            top = std::min(top, p.Y);
            bottom = std::max(bottom, p.Y);
        }
    // Happens only when no polygon has any point.
    if (top > bottom) return;
    const int y0 = std::max(yMin, FirstPixelAtOrAfter(top));
    // Rows run while their centre is above bottom; e.g. bottom 3.5 gives ceil(3.0) = 3, so the
    // last row is 2, centred at 2.5.
    const int y1 = std::min(yMax, FirstPixelAtOrAfter(bottom));
    std::vector<Crossing> crossings;
    for (int y = y0; y < y1; ++y) {
        const double yc = y + 0.5;
        crossings.clear();
        for (const auto& poly : polygons) {
            const size_t n = poly.size();
            // Fewer than three vertices enclose no area; the closing edge back to the first vertex
            // comes from the modulo below.
            if (n < 3) continue;
            for (size_t i = 0; i < n; ++i) {
                const TPointF& a = poly[i];
                const TPointF& b = poly[(i + 1) % n];
                // A horizontal edge never crosses a row centre, and skipping it also avoids
                // dividing by zero.
                if (a.Y == b.Y) continue;
                const bool down = a.Y < b.Y;
                const double lo = down ? a.Y : b.Y;
                const double hi = down ? b.Y : a.Y;
                // The half-open range [lo, hi) counts a vertex shared by two edges once and keeps
                // top edges inclusive and bottom edges exclusive.
                if (yc < lo || yc >= hi) continue;
                const double x = a.X + (yc - a.Y) * (b.X - a.X) / (b.Y - a.Y);
                crossings.push_back({x, down ? 1 : -1});
            }
        }
        if (crossings.size() < 2) continue;
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& l, const Crossing& r) { return l.X < r.X; });
        int count = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            // Even-odd counts every crossing; nonzero winding sums the directions.
            count += winding ? crossings[i].Dir : 1;
            const bool inside = winding ? count != 0 : (count & 1) != 0;
            if (!inside) continue;
            const int x0 = FirstPixelAtOrAfter(crossings[i].X);
            const int x1 = FirstPixelAtOrAfter(crossings[i + 1].X);
            // E.g. crossings at 1.2 and 4.5 give x0 = 1 and x1 = 4: pixels 1 to 3, centred at 1.5,
            // 2.5 and 3.5.
            if (x1 > x0) emit(y, x0, x1);
        }
    }
}

void ScanEllipse(double left, double top, double right, double bottom, int yMin, int yMax,
                 const SpanSink& emit) {
    // Corners as wide and tall as the box leave only the ellipse.
    ScanRoundRect(left, top, right, bottom, right - left, bottom - top, yMin, yMax, emit);
}

void ScanRoundRect(double left, double top, double right, double bottom, double cornerWidth,
                   double cornerHeight, int yMin, int yMax, const SpanSink& emit) {
    if (right <= left || bottom <= top) return;
    // Each radius is half the clamped corner size, so arcs never pass the box's middle.
    const double rx = std::clamp(cornerWidth, 0.0, right - left) / 2;
    const double ry = std::clamp(cornerHeight, 0.0, bottom - top) / 2;
    const int y0 = std::max(yMin, FirstPixelAtOrAfter(top));
    const int y1 = std::min(yMax, FirstPixelAtOrAfter(bottom));
    for (int y = y0; y < y1; ++y) {
        const double yc = y + 0.5;
        double inset = 0;  // how far the corner arcs pull this row in
        if (rx > 0 && ry > 0) {
            double dy = 0;
            if (yc < top + ry)
                dy = top + ry - yc;
            else if (yc > bottom - ry)
                dy = yc - (bottom - ry);
            if (dy > 0) {
                const double t = dy / ry;
                // A row centre at the very tip of an arc has no width.
                if (t >= 1) continue;
                // E.g. rx = ry = 4 and dy = 2 give t = 0.5 and inset 4 - 4 * 0.866 ≈ 0.54.
                inset = rx - rx * std::sqrt(1 - t * t);
            }
        }
        const int x0 = FirstPixelAtOrAfter(left + inset);
        const int x1 = FirstPixelAtOrAfter(right - inset);
        if (x1 > x0) emit(y, x0, x1);
    }
}

}  // namespace kiv::raster
