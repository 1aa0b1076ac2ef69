// Scan conversion shared by regions and the canvas: polygons, ellipses and
// rounded rectangles turned into horizontal pixel spans.  A pixel (x, y) is
// inside a shape when its centre (x + 0.5, y + 0.5) is, with left and top
// edges inclusive, so shapes that share an edge never share a pixel.
#pragma once

#include <functional>
#include <vector>

namespace kiv::raster {

struct TPointF {
    double X = 0;
    double Y = 0;
};

// emit(y, x0, x1) receives each span [x0, x1) of row y, rows in increasing
// order; rows outside [yMin, yMax) are skipped.
using SpanSink = std::function<void(int y, int x0, int x1)>;

void ScanPolygons(const std::vector<std::vector<TPointF>>& polygons, bool winding, int yMin, int yMax,
                  const SpanSink& emit);

// The ellipse inscribed in the box [left, right) x [top, bottom).
void ScanEllipse(double left, double top, double right, double bottom, int yMin, int yMax,
                 const SpanSink& emit);

// The box [left, right) x [top, bottom) with corners rounded by ellipses of
// cornerWidth x cornerHeight.
void ScanRoundRect(double left, double top, double right, double bottom, double cornerWidth,
                   double cornerHeight, int yMin, int yMax, const SpanSink& emit);

}  // namespace kiv::raster
