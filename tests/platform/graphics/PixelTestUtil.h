// Helpers shared by the graphics pixel tests: a small white canvas that owns
// its RGB24 surface, pixel reads as TColor, and a PNG dump for looking at a
// failing picture (set KIV_TEST_PNG_DIR to a folder to get the files).
#pragma once

#include <cairo.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"

namespace kiv::test {

// A white (or fill-coloured) RGB24 canvas of width x height pixels.
inline std::unique_ptr<TImageCanvas> MakeCanvas(int width, int height, TColor fill = clWhite) {
    return std::make_unique<TImageCanvas>(width, height, fill);
}

// The pixel at device (x, y) of a surface as TColor (0x00BBGGRR); clNone
// outside the surface.
inline TColor SurfacePixel(cairo_surface_t* surface, int x, int y) {
    if (!surface || x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) ||
        y >= cairo_image_surface_get_height(surface))
        return clNone;
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
    return PixelToColor(row[x] & 0xFFFFFF);
}

inline TColor PixelAt(TCanvas& canvas, int x, int y) { return SurfacePixel(canvas.Surface(), x, y); }

// Writes the surface to $KIV_TEST_PNG_DIR/<name>.png when that variable is set.
inline void DumpPng(cairo_surface_t* surface, const std::string& name) {
    const char* dir = std::getenv("KIV_TEST_PNG_DIR");
    if (!dir || !surface) return;
    cairo_surface_write_to_png(surface, (std::string(dir) + "/" + name + ".png").c_str());
}
inline void DumpPng(TCanvas& canvas, const std::string& name) { DumpPng(canvas.Surface(), name); }

// A row of pixels as a string: '#' where the pixel equals ink, '.' elsewhere
// - handy for comparing rows in tests.
inline std::string RowString(TCanvas& canvas, int y, int x0, int x1, TColor ink) {
    std::string s;
    for (int x = x0; x < x1; ++x) s += PixelAt(canvas, x, y) == ink ? '#' : '.';
    return s;
}
inline std::string ColumnString(TCanvas& canvas, int x, int y0, int y1, TColor ink) {
    std::string s;
    for (int y = y0; y < y1; ++y) s += PixelAt(canvas, x, y) == ink ? '#' : '.';
    return s;
}

}  // namespace kiv::test
