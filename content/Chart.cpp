// The chart window: settings, series, the payload's window fields, and the
// payload on charts and files.  Painting is in ChartPaint.cpp.
#include "content/Chart.h"

#include <algorithm>

#include "platform/core/Files.h"
#include "platform/core/Strings.h"

namespace kiv {

// ---- The chart window ----

TCustomChart::TCustomChart(TComponent* AOwner) : TCustomPanel(AOwner) {
    // A new chart starts at ChartDefaults' 400 by 250 pixels on white, set straight into the
    // panel's fields rather than through the setters.
    FWidth = ChartDefaults::ChartWidth;
    FHeight = ChartDefaults::ChartHeight;
    FColor = ChartDefaults::ChartColor;
}

TCustomChart::~TCustomChart() = default;

void TCustomChart::SetView3D(bool Value) {
    FSettings.View3D = Value;
    Invalidate();
}

void TCustomChart::SetAxisVisible(bool Value) {
    FSettings.AxisVisible = Value;
    Invalidate();
}

void TCustomChart::SetChart3DPercent(int Value) {
    FSettings.Chart3DPercent = Value;
    Invalidate();
}

TChartSeries* TCustomChart::GetSeries(int Index) const {
    // Any index outside 0..SeriesCount()-1, for example -1 or SeriesCount() itself, answers
    // nullptr instead of touching the vector.
    return Index >= 0 && Index < SeriesCount() ? FSeries[static_cast<size_t>(Index)].get() : nullptr;
}

TChartSeries* TCustomChart::AddSeries(std::unique_ptr<TChartSeries> Series) {
    if (!Series) return nullptr;
    // FColorIndex only grows here and is not lowered by FreeSeries, so a freed series' colour is
    // not handed out again. The 12-entry palette wraps: the 13th series added takes palette[0].
    // The colour replaces whatever SeriesColor the series held, and a null Series returns before
    // the counter moves.
    constexpr int n = sizeof ChartDefaults::SeriesPalette / sizeof ChartDefaults::SeriesPalette[0];
    Series->SeriesColor = ChartDefaults::SeriesPalette[FColorIndex++ % n];
    Series->SetParentChart(this);
    FSeries.push_back(std::move(Series));
    Invalidate();
    return FSeries.back().get();
}

void TCustomChart::FreeSeries(int Index) {
    if (Index < 0 || Index >= SeriesCount()) return;
    // Erasing destroys the series, so pointers to it from GetSeries become invalid, and every
    // later series moves down one index.
    FSeries.erase(FSeries.begin() + Index);
    Invalidate();
}

void TCustomChart::FreeAllSeries() {
    FSeries.clear();
    Invalidate();
}

int TCustomChart::SeriesIndexOf(const TChartSeries* Series) const {
    for (size_t i = 0; i < FSeries.size(); ++i)
        if (FSeries[i].get() == Series) return static_cast<int>(i);
    return -1;
}

TChartAxis* TCustomChart::HorizAxisOf(const TChartSeries& Series) {
    // Any value other than aTopAxis, including aBothHorizAxis or an unknown stored byte, draws
    // against the bottom axis; VertAxisOf likewise falls back to the left axis.
    return Series.HorizAxis == aTopAxis ? &FSettings.TopAxis : &FSettings.BottomAxis;
}

TChartAxis* TCustomChart::VertAxisOf(const TChartSeries& Series) {
    return Series.VertAxis == aRightAxis ? &FSettings.RightAxis : &FSettings.LeftAxis;
}

void TCustomChart::Paint() { PaintChart(GetCanvas()); }

// ---- The payload's window fields ----

TChartWindowFields TCustomChart::WindowFields() const {
    TChartWindowFields w;
    w.Color = GetColor();
    w.Enabled = GetEnabled();
    w.Visible = GetVisible();
    w.BevelOuter = static_cast<Byte>(GetBevelOuter());
    w.Width = GetWidth();
    w.Height = GetHeight();
    w.BevelInner = static_cast<Byte>(GetBevelInner());
    w.BevelWidth = GetBevelWidth();
    w.BorderStyle = static_cast<Byte>(GetBorderStyle());
    w.BorderWidth = GetBorderWidth();
    // Only the low byte of the cursor code is stored; ApplyImage sign-extends it back, so -2 is
    // saved as 0xFE and loads as -2.
    w.Cursor = static_cast<Byte>(GetCursor() & 0xFF);
    // While the hint still equals the one last loaded, the loaded bytes are written back unchanged
    // rather than a fresh conversion of the wide text.
    w.Hint = GetHint() == FLoadedHint ? FLoadedHintBytes : WideToAnsi(GetHint());
    w.ShowHint = GetShowHint();
    w.IsNewChart = IsNewChart();
    w.BorderVisible = GetBorderFlag();
    return w;
}

namespace {
TBevelCut bevelOf(Byte b) { return b <= bvSpace ? static_cast<TBevelCut>(b) : bvNone; }
// Sizes beyond any screen are taken as that limit, so no picture of the
// chart asks for more memory than a real chart could need.
int sizeOf(std::int32_t v) { return std::clamp(v, 0, 16384); }
}  // namespace

void TCustomChart::ApplyImage(TChartImage& Image) {
    const TChartWindowFields& w = Image.Window;
    // The current series are destroyed first, and Image.Settings is moved from, so the image must
    // not be relied on for settings after this call.
    FSeries.clear();
    FSettings = std::move(Image.Settings);
    SetColor(w.Color);
    SetEnabled(w.Enabled);
    SetVisible(w.Visible);
    SetBevelOuter(bevelOf(w.BevelOuter));
    // Left and top stay where they are; only the size comes from the payload, clamped by sizeOf,
    // so a width of -5 becomes 0 and 100000 becomes 16384.
    SetBounds(GetLeft(), GetTop(), sizeOf(w.Width), sizeOf(w.Height));
    SetBevelInner(bevelOf(w.BevelInner));
    SetBevelWidth(w.BevelWidth);
    // Any stored border-style byte other than bsSingle is applied as bsNone.
    SetBorderStyle(w.BorderStyle == bsSingle ? bsSingle : bsNone);
    SetBorderWidth(w.BorderWidth);
    // The low byte of a cursor code, sign-extended: the standard cursors are
    // small negative numbers.
    SetCursor(static_cast<std::int8_t>(w.Cursor));
    FLoadedHintBytes = w.Hint;
    // FLoadedHint is what WindowFields compares the current hint against to decide whether
    // FLoadedHintBytes still apply.
    FLoadedHint = AnsiToWide(w.Hint);
    SetHint(FLoadedHint);
    SetShowHint(w.ShowHint);
    if (IsNewChart()) SetBorderFlag(w.BorderVisible);
    // Each loaded series is given this chart as its parent and moved into FSeries; clearing
    // Image.Series afterwards drops the moved-from null pointers.
    for (auto& s : Image.Series) {
        s->SetParentChart(this);
        FSeries.push_back(std::move(s));
    }
    Image.Series.clear();
    // The palette continues after the loaded series: with 3 loaded, the next AddSeries takes
    // palette[3].
    FColorIndex = SeriesCount();
    Invalidate();
}

// ---- Fonts ----

void AssignChartFont(TChartFont& Dest, const TFont& Source) {
    Dest.Name = WideToAnsi(Source.GetName());
    Dest.Size = Source.GetSize();
    Dest.Charset = Source.GetCharset();
    Dest.Color = Source.GetColor();
    const TFontStyles st = Source.GetStyle();
    // Each style flag is a separate bit test on the style set.
    Dest.Bold = st & fsBold;
    Dest.Italic = st & fsItalic;
    Dest.Underline = st & fsUnderline;
    Dest.StrikeOut = st & fsStrikeOut;
}

void AssignFont(TFont& Dest, const TChartFont& Source) {
    Dest.SetName(AnsiToWide(Source.Name));
    // A stored size beyond any real font is taken as the largest sensible one.
    Dest.SetSize(std::clamp(Source.Size, -1000, 1000));
    Dest.SetCharset(Source.Charset);
    Dest.SetColor(Source.Color);
    Dest.SetStyle((Source.Bold ? fsBold : 0) | (Source.Italic ? fsItalic : 0) |
                  (Source.Underline ? fsUnderline : 0) | (Source.StrikeOut ? fsStrikeOut : 0));
}

// ---- The payload on charts and files ----

void SaveTeeChartToStream(TCustomChart* Chart, TStream* Stream) {
    std::vector<const TChartSeries*> series;
    // Series are written in their index order, so a reload keeps the same order.
    for (int i = 0; i < Chart->SeriesCount(); ++i) series.push_back(Chart->GetSeries(i));
    WriteChartPayload(*Stream, Chart->WindowFields(), Chart->Settings(), series);
}

void LoadTeeChartFromStream(TCustomChart* Chart, TStream* Stream) {
    TChartImage image;
    // The image starts from the chart's current window fields and settings; on a false result the
    // function returns before ApplyImage, so the chart is left as it was.
    image.Window = Chart->WindowFields();
    image.Settings = Chart->Settings();
    if (!ReadChartPayload(*Stream, image)) return;
    Chart->ApplyImage(image);
}

void SaveTeeChartToFile(TCustomChart* Chart, const WideString& FileName) {
    TMemoryStream data;
    SaveTeeChartToStream(Chart, &data);
    WriteFileAtomically(FileName, data.Memory(), data.Bytes().size());
}

void LoadTeeChartFromFile(TCustomChart* Chart, const WideString& FileName) {
    TMemoryStream data;
    // The whole file is read into memory before any parsing begins.
    data.LoadFromFile(FileName);
    LoadTeeChartFromStream(Chart, &data);
}

}  // namespace kiv
