// The chart's plain data: texts, axis mappings, value lists and series.
// Sections: texts, axes, value lists, series, the kinds.
#include "content/ChartModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Strings.h"

namespace kiv {

// ---- Texts ----

WideString TChartTitle::GetText() const { return AnsiToWide(Text); }
void TChartTitle::SetText(const WideString& value) { Text = WideToAnsi(value); }

// ---- Settings ----

TChartSettings::TChartSettings() {
    // The constructor only overrides member defaults: a blue title, a red foot, a hidden depth
    // axis, and left and right axes marked vertical. Top, bottom and depth keep Horizontal = true.
    Title.Font.Color = ChartDefaults::TitleFontColor;
    Foot.Font.Color = ChartDefaults::FootFontColor;
    DepthAxis.Visible = false;
    LeftAxis.Horizontal = false;
    RightAxis.Horizontal = false;
}

// ---- Axes ----

std::uint32_t TStoredAxisValue::StoredBits() const {
    // When bytes were kept from loading, they are returned unchanged. Otherwise the result is the
    // low 32 bits of the double's bit pattern; for 1.0, whose bits are 0x3FF0000000000000, that is
    // 0.
    if (Kept) return *Kept;
    std::uint64_t bits;
    // memcpy reads the double's bit pattern without breaking aliasing rules.
    std::memcpy(&bits, &Value, sizeof bits);
    return static_cast<std::uint32_t>(bits);
}

namespace {
// Where a value lies between the axis ends, 0 at IMinimum and 1 at IMaximum;
// a logarithmic axis measures in decades.
double axisFraction(const TChartAxis& a, double value) {
    double lo = a.IMinimum, hi = a.IMaximum, v = value;
    // Decades are used only when both ends are positive; otherwise the axis is measured linearly
    // even if Logarithmic is set.
    if (a.Logarithmic && lo > 0 && hi > 0) {
        lo = std::log10(lo);
        hi = std::log10(hi);
        // A value of zero or below lies one full span below lo. For ends 1 and 100 (log 0 and 2),
        // v becomes -2, so f is -1 before inversion.
        v = v > 0 ? std::log10(v) : lo - (hi - lo);
    }
    // A zero span answers the middle instead of dividing by zero.
    if (hi == lo) return 0.5;
    // For ends 0 and 10, the value 2.5 gives f = 0.25, and 0.75 on an inverted axis.
    double f = (v - lo) / (hi - lo);
    return a.Inverted ? 1 - f : f;
}
}  // namespace

int TChartAxis::CalcPosValue(double value) const {
    double f = axisFraction(*this, value);
    // NaN or infinite fractions are drawn at the start pixel.
    if (!std::isfinite(f)) f = 0;
    // Far outside values stay far outside without overflowing an int.
    f = std::clamp(f, -1000.0, 1000.0);
    // For IStartPos 100, IEndPos 300 and f 0.25, the result is 100 + lround(0.25 × 200) = 150. A
    // negative pixel span, as on bottom-to-top axes, works the same way.
    return IStartPos + static_cast<int>(std::lround(f * (IEndPos - IStartPos)));
}

double TChartAxis::CalcPosPoint(int pixel) const {
    // A zero-pixel span answers IMinimum instead of dividing by zero.
    if (IEndPos == IStartPos) return IMinimum;
    // This is the inverse of CalcPosValue: pixel 150 on 100..300 gives f 0.25 and value 2.5 on a
    // 0..10 axis. The placement used for non-positive logarithmic values is not undone.
    double f = static_cast<double>(pixel - IStartPos) / (IEndPos - IStartPos);
    if (Inverted) f = 1 - f;
    if (Logarithmic && IMinimum > 0 && IMaximum > 0) {
        double lo = std::log10(IMinimum), hi = std::log10(IMaximum);
        // For ends 1 and 100 with f 0.5, the result is 10^(0 + 0.5 × 2) = 10.
        return std::pow(10.0, lo + f * (hi - lo));
    }
    return IMinimum + f * (IMaximum - IMinimum);
}

// ---- Value lists ----

double TChartValueList::Value(int index) const {
    return index >= 0 && index < Count() ? FValues[static_cast<size_t>(index)] : 0;
}

void TChartValueList::SetValue(int index, double value) {
    // The list is never resized here; the series keeps all lists the same length.
    if (index >= 0 && index < Count()) FValues[static_cast<size_t>(index)] = value;
}

double TChartValueList::MinValue() const {
    // An empty list answers 0 for its minimum and maximum, the same as a list of zeros.
    return FValues.empty() ? 0 : *std::min_element(FValues.begin(), FValues.end());
}

double TChartValueList::MaxValue() const {
    return FValues.empty() ? 0 : *std::max_element(FValues.begin(), FValues.end());
}

double TChartValueList::TotalValue() const {
    double total = 0;
    for (double v : FValues) total += v;
    return total;
}

int TChartValueList::Locate(double value) const {
    // Matching uses exact == on doubles, so NaN is never found and a computed 0.1+0.2 need not
    // match 0.3.
    auto it = std::find(FValues.begin(), FValues.end(), value);
    return it == FValues.end() ? -1 : static_cast<int>(it - FValues.begin());
}

// ---- Series ----

TChartSeries::TChartSeries(TSeriesType kind) : FKind(kind) {
    const char16_t* x = u"X";
    const char16_t* y = u"Y";
    // Only the list names depend on the kind; there are always at least two lists, which is what
    // XValues() and YValues() rely on.
    switch (kind) {
        case stPie:
            y = u"Pie";
            break;
        case stArrows:
            x = u"StartX";
            y = u"StartY";
            break;
        case stGantt:
            x = u"Start";
            break;
        default:
            break;
    }
    FLists.push_back(std::make_unique<TChartValueList>(x));
    FLists.push_back(std::make_unique<TChartValueList>(y));
    // Arrows have 4 lists, Gantt and bubble series 3, and every other kind 2.
    if (kind == stArrows) {
        FLists.push_back(std::make_unique<TChartValueList>(u"EndX"));
        FLists.push_back(std::make_unique<TChartValueList>(u"EndY"));
    } else if (kind == stGantt) {
        FLists.push_back(std::make_unique<TChartValueList>(u"End"));
    } else if (kind == stBubble) {
        FLists.push_back(std::make_unique<TChartValueList>(u"Radius"));
    }
}

TChartSeries::~TChartSeries() = default;

TChartValueList* TChartSeries::List(int index) const {
    return index >= 0 && index < ListCount() ? FLists[static_cast<size_t>(index)].get() : nullptr;
}

int TChartSeries::Add(double value, const WideString& label, TColor color) {
    const double index = Count();
    // The point index is the current Count, so the third Add(7) gives (2, 7) on a bar series and
    // (7, 2) on a horizontal bar, whose mandatory list is X.
    return FKind == stHorzBar ? AddXY(value, index, label, color) : AddXY(index, value, label, color);
}

int TChartSeries::AddXY(double x, double y, const WideString& label, TColor color) {
    return AddPoint(x, y, {}, WideToAnsi(label), color);
}

int TChartSeries::AddNull(const WideString& label) {
    const double index = Count();
    // The mandatory value is 0 and the other list takes the index; the colour clNone is what
    // IsNull tests.
    return AddPoint(FKind == stHorzBar ? 0 : index, FKind == stHorzBar ? index : 0, {}, WideToAnsi(label),
                    clNone);
}

int TChartSeries::AddPoint(double x, double y, const std::vector<double>& further, AnsiString label,
                           TColor color) {
    // Every list gets exactly one value, keeping the lengths equal. Missing further values become
    // 0, so a bubble added with {} has radius 0, and extra ones are ignored.
    FLists[0]->Values().push_back(x);
    FLists[1]->Values().push_back(y);
    for (size_t i = 2; i < FLists.size(); ++i)
        FLists[i]->Values().push_back(i - 2 < further.size() ? further[i - 2] : 0);
    FColors.push_back(color);
    FLabels.push_back(std::move(label));
    PointsChanged();
    return Count() - 1;
}

void TChartSeries::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    for (auto& list : FLists) list->Values().erase(list->Values().begin() + index);
    FColors.erase(FColors.begin() + index);
    FLabels.erase(FLabels.begin() + index);
    // Marks.Positions may be shorter than the point list, so it is erased only when it reaches
    // index, keeping later positions on their points.
    if (index < static_cast<int>(Marks.Positions.size()))
        Marks.Positions.erase(Marks.Positions.begin() + index);
    PointsChanged();
}

void TChartSeries::Clear() {
    for (auto& list : FLists) list->Values().clear();
    FColors.clear();
    FLabels.clear();
    Marks.Positions.clear();
    PointsChanged();
}

void TChartSeries::FillSampleValues(int count) {
    // The samples replace any existing points.
    Clear();
    // A fixed walk, so samples look the same every time.
    std::uint32_t seed = 12345;
    auto next = [&seed](int range) {
        // Unsigned arithmetic wraps modulo 2^32; the bits from 16 up give a number in 0..range-1.
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(range));
    };
    // y starts in 50..99.
    double y = 50 + next(50);
    for (int i = 0; i < count; ++i) {
        // Each step moves y by -10..+10 and never below 1. The step is drawn for every kind, Gantt
        // included.
        y = std::max(1.0, y + next(21) - 10);
        switch (FKind) {
            case stArrows:
                AddPoint(i, y, {i + 0.8, y + next(21) - 10.0}, {}, clTeeColor);
                break;
            case stGantt:
                // Gantt bars start at 2i, last 1..4 units, and cycle over rows 0..4.
                AddPoint(i * 2, i % 5, {i * 2 + 1.0 + next(4)}, {}, clTeeColor);
                break;
            case stBubble:
                // Bubble radii fall in 2..7.
                AddPoint(i, y, {2.0 + next(6)}, {}, clTeeColor);
                break;
            default:
                Add(y);
                break;
        }
    }
}

TColor TChartSeries::PointColor(int index) const {
    // Out-of-range indices answer clTeeColor, the same as a point with no colour of its own.
    return index >= 0 && index < Count() ? FColors[static_cast<size_t>(index)] : clTeeColor;
}

void TChartSeries::SetPointColor(int index, TColor color) {
    if (index < 0 || index >= Count()) return;
    FColors[static_cast<size_t>(index)] = color;
    PointsChanged();
}

TColor TChartSeries::ValueColor(int index) const {
    const TColor c = PointColor(index);
    // Both clTeeColor and clNone fall through, so a null point is still given a colour here.
    if (c != clTeeColor && c != clNone) return c;
    if (ColorEachPoint) {
        constexpr int n = sizeof ChartDefaults::SeriesPalette / sizeof ChartDefaults::SeriesPalette[0];
        // With ColorEachPoint set, index 12 wraps round to palette[0].
        return ChartDefaults::SeriesPalette[index % n];
    }
    return SeriesColor;
}

const AnsiString& TChartSeries::LabelBytes(int index) const {
    // A static empty string keeps the returned reference valid for out-of-range indices.
    static const AnsiString empty;
    return index >= 0 && index < Count() ? FLabels[static_cast<size_t>(index)] : empty;
}

WideString TChartSeries::GetLabel(int index) const { return AnsiToWide(LabelBytes(index)); }

void TChartSeries::SetLabel(int index, const WideString& label) {
    if (index < 0 || index >= Count()) return;
    FLabels[static_cast<size_t>(index)] = WideToAnsi(label);
    PointsChanged();
}

WideString TChartSeries::GetTitle() const { return AnsiToWide(Title); }
// Changing a title does not clear LoadedFlags, because it is not point data.
void TChartSeries::SetTitle(const WideString& value) { Title = WideToAnsi(value); }

// ---- The kinds ----

TChartShape::TChartShape() : TChartSeries(stShape) {
    // A shape always has its two corners.
    AddXY(0, 0);
    AddXY(1, 1);
    LoadedFlags.reset();
}

TArrowSeries::TArrowSeries() : TChartSeries(stArrows) {}

TGanttSeries::TGanttSeries() : TChartSeries(stGantt) {}

TBubbleSeries::TBubbleSeries() : TChartSeries(stBubble) {}

int TArrowSeries::AddArrow(double x0, double y0, double x1, double y1, const WideString& label,
                           TColor color) {
    return AddPoint(x0, y0, {x1, y1}, WideToAnsi(label), color);
}

int TGanttSeries::AddGantt(double start, double end, double y, const WideString& label) {
    // Start goes on the X list, the row on Y and the end on the third list, with no colour of its
    // own.
    return AddPoint(start, y, {end}, WideToAnsi(label), clTeeColor);
}

int TBubbleSeries::AddBubble(double x, double y, double radius, const WideString& label, TColor color) {
    return AddPoint(x, y, {radius}, WideToAnsi(label), color);
}

std::unique_ptr<TChartSeries> CreateSeries(int kind) {
    // The case values follow TSeriesType's order, 0..10; any other int, such as 11 or -1, answers
    // nullptr.
    switch (kind) {
        case stLine:
            return std::make_unique<TLineSeries>();
        case stArea:
            return std::make_unique<TAreaSeries>();
        case stPoint:
            return std::make_unique<TPointSeries>();
        case stVertBar:
            return std::make_unique<TBarSeries>();
        case stHorzBar:
            return std::make_unique<THorizBarSeries>();
        case stPie:
            return std::make_unique<TPieSeries>();
        case stShape:
            return std::make_unique<TChartShape>();
        case stFastLine:
            return std::make_unique<TFastLineSeries>();
        case stArrows:
            return std::make_unique<TArrowSeries>();
        case stGantt:
            return std::make_unique<TGanttSeries>();
        case stBubble:
            return std::make_unique<TBubbleSeries>();
        default:
            return nullptr;
    }
}

}  // namespace kiv
