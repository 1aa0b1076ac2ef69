// The "ChtD" chart payload: the byte image of one chart that grid files
// carry.  Little-endian; header words 0x3060 and 0x0120, the property block
// (with its byte count), the series blocks (each with its byte count), then
// every series' points.  This layer works on plain data only (the window's
// fields, the settings, the series), so it runs without a window system; the
// chart window (Chart.h) hands its state in and applies what comes out.
//
// Reading parses the whole payload into a scratch image before the caller
// applies anything: a damaged payload raises EReadError and the chart stays
// as it was.  Damaged means: a negative byte count, a block or point count
// beyond the bytes left, a string longer than its block, or point data that
// ends inside a point.  A property or series block shorter than the layout
// is not damaged: the fields it lacks keep the values the image started with.
#pragma once

#include <memory>
#include <vector>

#include "content/ChartModel.h"
#include "platform/core/Streams.h"

namespace kiv {

constexpr Word ChartMagic = 0x3060;
constexpr Word ChartSecondWord = 0x0120;

// The chart window's own fields in the payload.
struct TChartWindowFields {
    TColor Color = ChartDefaults::ChartColor;
    bool Enabled = true;
    bool Visible = true;
    Byte BevelOuter = 2;  // bvRaised
    std::int32_t Width = ChartDefaults::ChartWidth;
    std::int32_t Height = ChartDefaults::ChartHeight;
    Byte BevelInner = 0;
    std::int32_t BevelWidth = 1;
    Byte BorderStyle = 0;
    std::int32_t BorderWidth = 0;
    Byte Cursor = 0;  // the low byte of the window's cursor
    AnsiString Hint;  // GBK
    bool ShowHint = false;
    bool IsNewChart = false;  // written as "NewChart" plus BorderVisible, else "OldChart"
    bool BorderVisible = true;
};

// A whole chart as plain data: what a payload is read into.
struct TChartImage {
    TChartWindowFields Window;
    TChartSettings Settings;
    std::vector<std::unique_ptr<TChartSeries>> Series;
};

// Appends one payload at the stream's position.
void WriteChartPayload(TStream& stream, const TChartWindowFields& window, const TChartSettings& settings,
                       const std::vector<const TChartSeries*>& series);

// Reads one payload from the stream's position into image, whose window
// fields and settings hold the chart's current values on entry (what a short
// block leaves unchanged); its series list is replaced.  Answers false and
// leaves image alone for an empty stream or a first word other than the
// magic.  Raises EReadError for a damaged payload.
bool ReadChartPayload(TStream& stream, TChartImage& image);

// The label bytes a payload stores for a label: at most 255 GBK bytes, cut
// before a character that would not fit whole.
AnsiString StoredLabel(const AnsiString& label);

}  // namespace kiv
