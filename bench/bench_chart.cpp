// Painting a 1000 x 600 chart with a fast-line series of 200,000 points and
// a bar series of 1,000 points, timed side by side in one run with cairo
// drawing the same points as one path (same pen width, no antialiasing) and
// the bars as rectangles on a surface of the same size (rounds alternate,
// the median of each is kept).  Also times saving and loading the chart's
// "ChtD" payload.  Prints the times, then the payload's save plus load speed
// in MB/s, and last "chart paint ratio: X" (chart paint / cairo drawing).
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/BenchStats.h"
#include "content/Chart.h"
#include "platform/graphics/Canvas.h"

using namespace kiv;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1000, kHeight = 600;
constexpr int kLinePoints = 200000, kBars = 1000;
constexpr int kRounds = 15;

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

void fillChart(TChart& chart) {
    chart.SetBounds(0, 0, kWidth, kHeight);
    chart.GetLegend()->Visible = false;
    TChartSeries* line = chart.AddSeries(CreateSeries(stFastLine));
    for (int i = 0; i < kLinePoints; ++i)
        line->AddXY(i * (double(kBars) / kLinePoints), 50 + 40 * std::sin(i * 0.001) + (i % 97) * 0.1);
    TChartSeries* bars = chart.AddSeries(CreateSeries(stVertBar));
    for (int i = 0; i < kBars; ++i) bars->Add(20 + (i * 37) % 60);
}

double chartSeconds(TChart& chart, TCanvas& canvas) {
    const auto start = Clock::now();
    chart.PaintChart(&canvas);
    return seconds(start);
}

// The same points through cairo: the line as one path, the bars as
// rectangles, mapped with the axes of the chart's last painting.
double cairoSeconds(const TChart& chart, cairo_surface_t* surface) {
    const auto start = Clock::now();
    const TChartSettings& s = chart.Settings();
    const TChartAxis& h = s.BottomAxis;
    const TChartAxis& v = s.LeftAxis;
    const double hs = (h.IEndPos - h.IStartPos) / (h.IMaximum - h.IMinimum);
    const double vs = (v.IEndPos - v.IStartPos) / (v.IMaximum - v.IMinimum);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    const TChartSeries* line = chart.GetSeries(0);
    const auto& xs = line->XValues()->Values();
    const auto& ys = line->YValues()->Values();
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgb(cr, 1, 0, 0);
    for (size_t i = 0; i < xs.size(); ++i) {
        const double x = h.IStartPos + (xs[i] - h.IMinimum) * hs + 0.5;
        const double y = v.IStartPos + (ys[i] - v.IMinimum) * vs + 0.5;
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_stroke(cr);
    const TChartSeries* bars = chart.GetSeries(1);
    const double base = v.IStartPos + (0 - v.IMinimum) * vs;
    for (int i = 0; i < bars->Count(); ++i) {
        const double x = h.IStartPos + (bars->XValues()->Value(i) - h.IMinimum) * hs;
        const double y = v.IStartPos + (bars->YValues()->Value(i) - v.IMinimum) * vs;
        cairo_rectangle(cr, x - hs * 0.35, y, hs * 0.7, base - y);
        cairo_set_source_rgb(cr, 0, 0.5, 0);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return seconds(start);
}

}  // namespace

int main() {
    TChart chart(nullptr);
    fillChart(chart);
    TImageCanvas canvas(kWidth, kHeight);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);

    chartSeconds(chart, canvas);  // warm up fonts and caches; sets the axes
    cairoSeconds(chart, surface);
    std::vector<double> chartTimes, cairoTimes;
    for (int i = 0; i < kRounds; ++i) {
        chartTimes.push_back(chartSeconds(chart, canvas));
        cairoTimes.push_back(cairoSeconds(chart, surface));
    }
    cairo_surface_destroy(surface);

    std::vector<double> streamTimes;
    Int64 payload = 0;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        TMemoryStream stream;
        SaveTeeChartToStream(&chart, &stream);
        stream.SetPosition(0);
        TChart loaded(nullptr);
        LoadTeeChartFromStream(&loaded, &stream);
        streamTimes.push_back(seconds(start));
        payload = stream.GetSize();
    }

    const double chartTime = median(chartTimes), cairoTime = median(cairoTimes);
    std::printf("chart paint, %d line points and %d bars: %.3f ms\n", kLinePoints, kBars, chartTime * 1e3);
    std::printf("cairo drawing of the same points: %.3f ms\n", cairoTime * 1e3);
    std::printf("ChtD save plus load of %.1f MB: %.1f MB/s\n", payload / 1e6,
                payload / 1e6 / median(streamTimes));
    std::printf("chart paint ratio: %.3f\n", chartTime / cairoTime);
    return 0;
}
