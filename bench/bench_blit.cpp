// bench_blit: copies a 480 x 360 rectangle between two RGB24 image surfaces
// with BitBlt (SRCCOPY) and with cairo's own copy of the same rectangle (the
// yardstick), in one run, and prints the pixels per second of each, then of
// the neighbouring direct paths (a copy within one surface, a solid PATCOPY
// fill).  The last line is ours / cairo's for the plain copy:
//   blit speed ratio: X
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/RasterOps.h"

using namespace kiv;

namespace {

constexpr int kWidth = 480, kHeight = 360;
constexpr int kCopies = 200;  // per timed run

// Best of several timed runs of kCopies calls, in seconds per call.
double bestTime(const std::function<void()>& run, int repeats) {
    double best = 1e9;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < kCopies; ++n) run();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count() / kCopies);
    }
    return best;
}

// Every pixel its own colour, so a copy from the wrong place shows.
void paintSource(TCanvas& canvas) {
    cairo_surface_t* s = canvas.Surface();
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < canvas.Height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < canvas.Width(); ++x)
            row[x] = (static_cast<std::uint32_t>(x * 7) & 0xFF) << 16 |
                     (static_cast<std::uint32_t>(y * 5) & 0xFF) << 8 |
                     (static_cast<std::uint32_t>(x + y) & 0xFF);
    }
    cairo_surface_mark_dirty(s);
}

// Whether the two surfaces show the same colours inside the copied rectangle.
bool sameColours(TCanvas& a, TCanvas& b) {
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
    return true;
}

}  // namespace

int main() {
    const double megapixels = kWidth * kHeight / 1e6;
    TImageCanvas source(640, 480), ours(640, 480), theirs(640, 480);
    paintSource(source);

    const double ourCopy =
        bestTime([&] { BitBlt(&ours, 0, 0, kWidth, kHeight, &source, 40, 30, SRCCOPY); }, 9);
    const double cairoCopy = bestTime(
        [&] {
            cairo_t* cr = cairo_create(theirs.Surface());
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_surface(cr, source.Surface(), -40, -30);
            cairo_rectangle(cr, 0, 0, kWidth, kHeight);
            cairo_fill(cr);
            cairo_destroy(cr);
            cairo_surface_flush(theirs.Surface());
        },
        9);
    if (!sameColours(ours, theirs)) {
        std::printf("MISMATCH: BitBlt and cairo copied different pixels\n");
        return 1;
    }

    // A scroll: the copy reads pixels it overwrites.
    const double selfCopy = bestTime([&] { BitBlt(&ours, 0, 0, kWidth, kHeight, &ours, 0, 8, SRCCOPY); }, 9);
    ours.GetBrush()->SetColor(clTeal);
    const double fill = bestTime([&] { PatBlt(&ours, 0, 0, kWidth, kHeight, PATCOPY); }, 9);

    std::printf("copy:        ours %8.1f Mpixel/s, cairo %8.1f Mpixel/s\n", megapixels / ourCopy,
                megapixels / cairoCopy);
    std::printf("scroll copy: ours %8.1f Mpixel/s\n", megapixels / selfCopy);
    std::printf("solid fill:  ours %8.1f Mpixel/s\n", megapixels / fill);
    std::printf("blit speed ratio: %.2f\n", cairoCopy / ourCopy);
    return 0;
}
