// Fuzz target: reads a "ChtD" chart payload from arbitrary bytes.  A payload
// that parses is written again, read back and written once more: the two
// writes must agree byte for byte.  Refusals must be clean exceptions of the
// package; anything else (crash, leak, sanitizer report) is a finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "content/ChartStream.h"

namespace {

std::vector<kiv::Byte> write(const kiv::TChartImage& image) {
    std::vector<const kiv::TChartSeries*> series;
    for (const auto& s : image.Series) series.push_back(s.get());
    kiv::TMemoryStream out;
    kiv::WriteChartPayload(out, image.Window, image.Settings, series);
    return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kiv::TMemoryStream input;
    input.WriteBuffer(data, static_cast<kiv::Int64>(size));
    input.SetPosition(0);
    kiv::TChartImage image;
    try {
        if (!kiv::ReadChartPayload(input, image)) return 0;
    } catch (const kiv::Exception&) {
        return 0;
    }
    const std::vector<kiv::Byte> first = write(image);
    kiv::TMemoryStream again;
    again.WriteBuffer(first.data(), static_cast<kiv::Int64>(first.size()));
    again.SetPosition(0);
    kiv::TChartImage reread;
    if (!kiv::ReadChartPayload(again, reread)) __builtin_trap();
    if (write(reread) != first) __builtin_trap();
    return 0;
}
