// chartcopy IN OUT: reads a chart file (one "ChtD" chart payload) and writes
// it again as OUT.cht, or paints it at the chart's size into OUT.png.  When
// IN is not a chart file or is damaged, or OUT cannot be written, it prints
// one line on standard error, writes nothing and exits with status 1.  A
// chart of more than 8192 x 8192 pixels is not painted.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>

#include "content/Chart.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Canvas.h"

using namespace kiv;

namespace {

int fail(const char* message) {
    std::fprintf(stderr, "chartcopy: %s\n", message);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: chartcopy IN OUT.cht|OUT.png\n");
        return 2;
    }
    const WideString in = Utf8ToUtf16(argv[1]);
    const WideString out = Utf8ToUtf16(argv[2]);
    const WideString ext = LowerCase(ExtractFileExt(out));
    if (ext != u".cht" && ext != u".png") return fail("OUT must end in .cht or .png");
    try {
        TMemoryStream data;
        data.LoadFromFile(in);
        // Parse first, so a file that is not a chart is told apart from an
        // empty chart.
        TChartImage image;
        if (!ReadChartPayload(data, image)) return fail("IN is not a chart file");
        std::unique_ptr<TCustomChart> chart;
        if (image.Window.IsNewChart)
            chart = std::make_unique<TNewChart>(nullptr);
        else
            chart = std::make_unique<TChart>(nullptr);
        chart->ApplyImage(image);
        if (ext == u".cht") {
            SaveTeeChartToFile(chart.get(), out);
        } else {
            // A picture beyond this would take gigabytes for one chart.
            if (static_cast<Int64>(chart->GetWidth()) * chart->GetHeight() > 8192 * 8192)
                return fail("the chart is too large to paint");
            TImageCanvas canvas(std::max(1, chart->GetWidth()), std::max(1, chart->GetHeight()));
            chart->PaintChart(&canvas);
            if (!canvas.SaveToPng(Utf16ToUtf8(out))) return fail("OUT cannot be written");
        }
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    return 0;
}
