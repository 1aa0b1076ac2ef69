// The chart's plain data: every setting a chart carries (pens, fonts, titles,
// walls, axes, legend, gradient, 3-D options, margins), the series of the 11
// kinds with their value lists, labels, colours and custom mark positions.
// Nothing here draws or needs a window: the chart window (Chart.h) holds a
// TChartSettings and a list of series, the "ChtD" stream (ChartStream.h)
// reads and writes them, the painter (ChartPaint.cpp) reads them.
//
// Texts the stream carries (title texts, formats, font names, series titles,
// point labels) are kept as the GBK bytes they are stored as, so a loaded
// text saves back byte for byte until it is changed; the WideString accessors
// convert.  Enumerated fields that the stream carries as one byte are kept as
// that byte (Byte), so any stored value survives a round trip; the enums below
// name the values the engine knows.
//
// Sections: defaults, enumerations, records, value lists, series, the chart
// settings.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Types.h"
#include "platform/graphics/Colors.h"

namespace kiv {

class TCustomChart;

// ---- Enumerations ----

enum TSeriesType : Byte {
    stLine,
    stArea,
    stPoint,
    stVertBar,
    stHorzBar,
    stPie,
    stShape,
    stFastLine,
    stArrows,
    stGantt,
    stBubble
};
constexpr int SeriesTypeCount = 11;

enum TMarkStyle : Byte {
    msValue,
    msPercent,
    msLabel,
    msLabelPercent,
    msLabelValue,
    msLegend,
    msPercentTotal,
    msLabelPercentTotal,
    msXValue
};

enum TShapeStyle : Byte {
    ssRectangle,
    ssCircle,
    ssVertLine,
    ssHorizLine,
    ssTriangle,
    ssInvertTriangle,
    ssLine,
    ssDiamond
};

enum TKivGradientDirection : Byte {
    kgdTopBottom,
    kgdBottomTop,
    kgdLeftRight,
    kgdRightLeft,
    kgdFromCenter,
    kgdFromTopLeft,
    kgdFromBottomLeft,
    kgdRadial,
    kgdDiagonalUp,
    kgdDiagonalDown
};

enum TLegendAlignment : Byte { laLeft, laRight, laTop, laBottom };
enum TLegendStyle : Byte { lsAuto, lsSeries, lsValues, lsLastValues };
enum TLegendTextStyle : Byte {
    ltsPlain,
    ltsLeftValue,
    ltsRightValue,
    ltsLeftPercent,
    ltsRightPercent,
    ltsXValue
};
enum TAxisLabelStyle : Byte { talAuto, talNone, talValue, talMark, talText };
enum TVertAxis : Byte { aLeftAxis, aRightAxis, aBothVertAxis };
enum THorizAxis : Byte { aTopAxis, aBottomAxis, aBothHorizAxis };

// Flags of a series' point data in the stream.
constexpr Byte tfNoMandatory = 1;
constexpr Byte tfColor = 2;
constexpr Byte tfLabel = 4;
constexpr Byte tfMarkPosition = 8;

// The "no colour of its own" value of a point or wall.
constexpr TColor clTeeColor = 0x20000000;

// ---- Defaults ----
// Every default of a new chart in one place; the records below take theirs
// from here.
namespace ChartDefaults {
constexpr TColor PenColor = clBlack;
constexpr Byte PenMode = 4;   // pmCopy
constexpr Byte PenStyle = 0;  // psSolid
constexpr int PenWidth = 1;
inline constexpr const char* FontName = "Arial";
constexpr int FontSize = 8;
constexpr Byte FontCharset = 1;  // DEFAULT_CHARSET
constexpr TColor FontColor = clBlack;
constexpr TColor TitleFontColor = clBlue;
constexpr TColor FootFontColor = clRed;
constexpr Byte TitleAlignment = 2;   // taCenter
constexpr Byte TitleBrushStyle = 1;  // bsClear
constexpr TColor TitleBrushColor = clWhite;
constexpr TColor WallBrushColor = clWhite;
constexpr Byte WallBrushStyle = 1;  // bsClear
constexpr TColor GridColor = clGray;
constexpr Byte GridStyle = 2;  // psDot
inline constexpr const char* ValuesFormat = "#,##0.###";
inline constexpr const char* PercentFormat = "##0.## %";
constexpr int LabelsSeparation = 10;
constexpr int MinorTickCount = 3;
constexpr int MinorTickLength = 2;
constexpr int TickLength = 4;
constexpr TColor LegendColor = clWhite;
constexpr int LegendColorWidth = 12;  // swatch width in pixels
constexpr TColor LegendShadowColor = clBlack;
constexpr int LegendShadowSize = 0;
constexpr int LegendTopLeftPos = 10;         // percent of the chart height above the legend
constexpr TColor MarksBackColor = 0xE1FFFF;  // light yellow
constexpr int MarksArrowLength = 8;
constexpr TColor ChartColor = clWhite;
constexpr int ChartWidth = 400;
constexpr int ChartHeight = 250;
constexpr int Chart3DPercent = 15;
constexpr int AnimatedZoomSteps = 8;
constexpr Byte AllowPanning = 3;  // both directions
constexpr int Margin = 4;         // pixels on every side
constexpr TColor GradientStartColor = clWhite;
constexpr TColor GradientEndColor = clYellow;
constexpr int Elevation = 345;
constexpr int Rotation = 345;
constexpr int Zoom = 100;
constexpr int BarWidthPercent = 70;
constexpr int PointerSize = 3;  // half the side of a point's square
// The colours series take in turn as they are added.
constexpr TColor SeriesPalette[] = {clRed,     clGreen, clYellow, clBlue,   clWhite, clGray,
                                    clFuchsia, clTeal,  clNavy,   clMaroon, clLime,  clTeal};
}  // namespace ChartDefaults

// ---- Records ----

struct TChartPen {
    TColor Color = ChartDefaults::PenColor;
    Byte Mode = ChartDefaults::PenMode;
    Byte Style = ChartDefaults::PenStyle;
    bool Visible = true;
    std::int32_t Width = ChartDefaults::PenWidth;
};

inline TChartPen MakeChartPen(TColor color, Byte style, bool visible) {
    TChartPen p;
    p.Color = color;
    p.Style = style;
    p.Visible = visible;
    return p;
}

struct TChartFont {
    AnsiString Name = ChartDefaults::FontName;  // GBK bytes of the face name
    std::int32_t Size = ChartDefaults::FontSize;
    Byte Charset = ChartDefaults::FontCharset;
    TColor Color = ChartDefaults::FontColor;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
};

// A chart's title or foot.
struct TChartTitle {
    bool AdjustFrame = true;
    Byte Alignment = ChartDefaults::TitleAlignment;  // TAlignment: left, right, centre
    TColor BrushColor = ChartDefaults::TitleBrushColor;
    Byte BrushStyle = ChartDefaults::TitleBrushStyle;  // TBrushStyle
    bool Visible = true;
    AnsiString Text;  // GBK; lines separated by CR LF
    TChartFont Font;
    TChartPen Frame = MakeChartPen(clBlack, 0, false);  // drawn round the text; not stored

    WideString GetText() const;
    void SetText(const WideString& value);
};

struct TChartWall {
    TColor BrushColor = ChartDefaults::WallBrushColor;
    Byte BrushStyle = ChartDefaults::WallBrushStyle;
    TColor Color = clTeeColor;  // overrides the brush colour when set
    TChartPen Pen;
    std::int32_t Size = 0;
};

// An axis value the stream carries in 4 bytes only (the low half of the
// double).  The loaded bytes are kept and written back until the value is
// set, so a loaded chart saves back identically; they are never applied.
struct TStoredAxisValue {
    double Value = 0;
    std::optional<std::uint32_t> Kept;

    void Set(double v) {
        Value = v;
        Kept.reset();
    }
    std::uint32_t StoredBits() const;
};

struct TChartAxis {
    bool Automatic = true;
    bool AutomaticMaximum = true;
    bool AutomaticMinimum = true;
    TChartPen Axis;
    AnsiString ValuesFormat = ChartDefaults::ValuesFormat;
    AnsiString DateTimeFormat;
    bool ExactDateTime = true;
    TChartPen Grid = MakeChartPen(ChartDefaults::GridColor, ChartDefaults::GridStyle, true);
    bool GridCentered = false;
    TStoredAxisValue DesiredIncrement;
    bool Inverted = false;
    bool Labels = true;
    std::int32_t LabelsAngle = 0;  // degrees, counter-clockwise
    TChartFont LabelsFont;
    bool LabelsMultiLine = false;
    bool LabelsOnAxis = true;
    std::int32_t LabelsSeparation = ChartDefaults::LabelsSeparation;
    std::int32_t LabelsSize = 0;
    Byte LabelStyle = talAuto;
    bool Logarithmic = false;
    TStoredAxisValue Maximum;
    TStoredAxisValue Minimum;
    std::int32_t MinorTickCount = ChartDefaults::MinorTickCount;
    std::int32_t MinorTickLength = ChartDefaults::MinorTickLength;
    TChartPen MinorTicks;
    bool RoundFirstLabel = true;
    std::int32_t TickInnerLength = 0;
    std::int32_t TickLength = ChartDefaults::TickLength;
    bool TickOnLabelsOnly = true;
    TChartPen Ticks;
    TChartPen TicksInner;
    std::int32_t TitleAngle = 0;
    AnsiString TitleCaption;
    TChartFont TitleFont;
    std::int32_t TitleSize = 0;
    bool Visible = true;

    // The mapping of the last painting: values IMinimum..IMaximum lie on the
    // pixels IStartPos..IEndPos (vertical axes run bottom to top).
    double IMinimum = 0, IMaximum = 1;
    int IStartPos = 0, IEndPos = 1;
    bool Horizontal = true;

    // The pixel of a value, and the value of a pixel, by the last mapping.
    int CalcPosValue(double value) const;
    double CalcPosPoint(int pixel) const;
};

struct TChartLegend {
    Byte Alignment = laRight;
    TColor Color = ChartDefaults::LegendColor;
    std::int32_t ColorWidth = ChartDefaults::LegendColorWidth;
    TChartPen DividingLines = MakeChartPen(clBlack, 0, false);
    std::int32_t FirstValue = 0;
    TChartFont Font;
    TChartPen Frame;
    std::int32_t HorizMargin = 0;
    bool Inverted = false;
    Byte LegendStyle = lsAuto;
    bool ResizeChart = true;
    TColor ShadowColor = ChartDefaults::LegendShadowColor;
    std::int32_t ShadowSize = ChartDefaults::LegendShadowSize;
    Byte TextStyle = ltsPlain;
    std::int32_t TopLeftPos = ChartDefaults::LegendTopLeftPos;
    std::int32_t VertMargin = 0;
    bool Visible = true;
};

struct TChartGradient {
    Byte Direction = kgdTopBottom;
    TColor StartColor = ChartDefaults::GradientStartColor;
    TColor EndColor = ChartDefaults::GradientEndColor;
    bool Visible = false;
};

struct TView3DOptions {
    std::int32_t Elevation = ChartDefaults::Elevation;
    std::int32_t HorizOffset = 0;
    bool Orthogonal = true;
    std::int32_t Rotation = ChartDefaults::Rotation;
    std::int32_t Tilt = 0;
    std::int32_t VertOffset = 0;
    std::int32_t Zoom = ChartDefaults::Zoom;
};

// A mark placed by hand instead of above its point.
struct TSeriesMarkPosition {
    TPoint ArrowFrom;
    TPoint ArrowTo;
    bool Custom = true;
    std::int32_t Height = 0;
    TPoint LeftTop;
    std::int32_t Width = 0;
};

struct TSeriesMarks {
    bool Visible = false;
    Byte Style = msValue;
    std::int32_t ArrowLength = ChartDefaults::MarksArrowLength;
    TChartPen Arrow;
    TColor BackColor = ChartDefaults::MarksBackColor;
    bool Clip = false;
    TChartFont Font;
    bool BackTransparent = false;
    TChartPen Frame;
    std::vector<TSeriesMarkPosition> Positions;  // one per point, from the first
};

// ---- Value lists ----

class TChartValueList {
public:
    explicit TChartValueList(WideString name) : FName(std::move(name)) {}
    const WideString& GetName() const { return FName; }
    int Count() const { return static_cast<int>(FValues.size()); }
    // 0 outside 0..Count-1.
    double Value(int index) const;
    void SetValue(int index, double value);  // ignored outside
    double First() const { return FValues.empty() ? 0 : FValues.front(); }
    double Last() const { return FValues.empty() ? 0 : FValues.back(); }
    double MinValue() const;
    double MaxValue() const;
    double TotalValue() const;
    // The first point holding value, -1 for none.
    int Locate(double value) const;

    // Used by the series, which keeps its lists the same length.
    std::vector<double>& Values() { return FValues; }
    const std::vector<double>& Values() const { return FValues; }

private:
    WideString FName;
    std::vector<double> FValues;
};

// ---- Series ----

// A series of one of the 11 kinds.  Lists[0] is the X list and Lists[1] the Y
// list of every kind (named after the kind: StartX, Start, Pie ...); further
// lists (end values, radii) follow.  The mandatory list is Y, or X for
// horizontal bars.  Every point has one value in each list, a colour and a
// label.
class TChartSeries {
public:
    virtual ~TChartSeries();
    TChartSeries(const TChartSeries&) = delete;
    TChartSeries& operator=(const TChartSeries&) = delete;

    TSeriesType Kind() const { return FKind; }
    TCustomChart* GetParentChart() const { return FParentChart; }
    void SetParentChart(TCustomChart* chart) { FParentChart = chart; }

    // ---- Value lists ----
    int ListCount() const { return static_cast<int>(FLists.size()); }
    TChartValueList* List(int index) const;  // nullptr outside
    TChartValueList* XValues() const { return FLists[0].get(); }
    TChartValueList* YValues() const { return FLists[1].get(); }
    int MandatoryIndex() const { return FKind == stHorzBar ? 0 : 1; }
    TChartValueList* MandatoryValueList() const { return FLists[MandatoryIndex()].get(); }
    TChartValueList* NotMandatoryValueList() const { return FLists[1 - MandatoryIndex()].get(); }

    // ---- Points ----
    int Count() const { return XValues()->Count(); }
    // A value on the mandatory list; the other list takes the point index.
    int Add(double value, const WideString& label = {}, TColor color = clTeeColor);
    int AddXY(double x, double y, const WideString& label = {}, TColor color = clTeeColor);
    // A point without a value (drawn as a gap).
    int AddNull(const WideString& label = {});
    // Appends a point with its further values (lists from the third on) and
    // its label bytes as stored.
    int AddPoint(double x, double y, const std::vector<double>& further, AnsiString label, TColor color);
    void Delete(int index);
    void Clear();
    void FillSampleValues(int count);

    TColor PointColor(int index) const;  // the stored colour, clTeeColor when none
    void SetPointColor(int index, TColor color);
    bool IsNull(int index) const { return PointColor(index) == clNone; }
    // The colour a point is drawn in.
    TColor ValueColor(int index) const;
    const AnsiString& LabelBytes(int index) const;
    WideString GetLabel(int index) const;
    void SetLabel(int index, const WideString& label);

    // ---- Settings the stream carries ----
    TSeriesMarks Marks;
    AnsiString PercentFormat = ChartDefaults::PercentFormat;
    TColor SeriesColor = clRed;
    bool ShowInLegend = true;
    AnsiString Title;  // GBK
    AnsiString ValueFormat = ChartDefaults::ValuesFormat;
    Byte VertAxis = aLeftAxis;
    bool Active = true;
    // One setting byte kept raw.  A shape keeps its style in it.
    Byte Option = 0;
    bool ColorEachPoint = false;
    int Cursor = 0;
    Byte HorizAxis = aBottomAxis;

    WideString GetTitle() const;
    void SetTitle(const WideString& value);

    // The point-data flags of the stream this series was loaded from, kept
    // while its points stay as loaded so that it saves back identically.
    std::optional<Byte> LoadedFlags;

protected:
    explicit TChartSeries(TSeriesType kind);
    void PointsChanged() { LoadedFlags.reset(); }

private:
    TSeriesType FKind;
    TCustomChart* FParentChart = nullptr;
    std::vector<std::unique_ptr<TChartValueList>> FLists;
    std::vector<TColor> FColors;
    std::vector<AnsiString> FLabels;
};

class TLineSeries : public TChartSeries {
public:
    TLineSeries() : TChartSeries(stLine) {}
};
class TAreaSeries : public TChartSeries {
public:
    TAreaSeries() : TChartSeries(stArea) {}
};
class TPointSeries : public TChartSeries {
public:
    TPointSeries() : TChartSeries(stPoint) {}
};
class TBarSeries : public TChartSeries {
public:
    TBarSeries() : TChartSeries(stVertBar) {}
};
class THorizBarSeries : public TChartSeries {
public:
    THorizBarSeries() : TChartSeries(stHorzBar) {}
};
class TPieSeries : public TChartSeries {
public:
    TPieSeries() : TChartSeries(stPie) {}
    TChartValueList* PieValues() const { return YValues(); }
    // The angle in degrees (counter-clockwise from three o'clock) where the
    // first slice starts.
    int RotationAngle = 0;
};
// A shape: its two points are its corners (X0, Y0) and (X1, Y1).
class TChartShape : public TChartSeries {
public:
    TChartShape();
    double GetX0() const { return XValues()->Value(0); }
    double GetY0() const { return YValues()->Value(0); }
    double GetX1() const { return XValues()->Value(1); }
    double GetY1() const { return YValues()->Value(1); }
    void SetX0(double v) { XValues()->SetValue(0, v), PointsChanged(); }
    void SetY0(double v) { YValues()->SetValue(0, v), PointsChanged(); }
    void SetX1(double v) { XValues()->SetValue(1, v), PointsChanged(); }
    void SetY1(double v) { YValues()->SetValue(1, v), PointsChanged(); }
    TShapeStyle GetStyle() const { return Option < 8 ? static_cast<TShapeStyle>(Option) : ssRectangle; }
    void SetStyle(TShapeStyle v) { Option = v; }
    // The brush is the series colour; the frame pen is the shape's own.
    TColor FrameColor = clBlack;
};
class TFastLineSeries : public TChartSeries {
public:
    TFastLineSeries() : TChartSeries(stFastLine) {}
};
class TArrowSeries : public TChartSeries {
public:
    TArrowSeries();
    TChartValueList* EndXValues() const { return List(2); }
    TChartValueList* EndYValues() const { return List(3); }
    int AddArrow(double x0, double y0, double x1, double y1, const WideString& label, TColor color);
};
class TGanttSeries : public TChartSeries {
public:
    TGanttSeries();
    TChartValueList* EndValues() const { return List(2); }
    int AddGantt(double start, double end, double y, const WideString& label);
};
class TBubbleSeries : public TChartSeries {
public:
    TBubbleSeries();
    TChartValueList* RadiusValues() const { return List(2); }
    int AddBubble(double x, double y, double radius, const WideString& label, TColor color);
};

// A new series of a kind; nullptr for a kind outside 0..10.
std::unique_ptr<TChartSeries> CreateSeries(int kind);

// ---- The chart's settings ----
// Everything of a chart the stream carries except what belongs to its
// window (colour, bounds, visibility, bevels, cursor, hint).
struct TChartSettings {
    TChartSettings();

    bool View3D = true;
    bool AxisVisible = true;
    TChartPen Frame;  // round the plot area
    TChartTitle Title;
    TChartTitle Foot;
    bool View3DWalls = true;
    bool ClipPoints = true;
    Byte AllowPanning = ChartDefaults::AllowPanning;
    bool AllowZoom = true;
    bool AnimatedZoom = false;
    std::int32_t AnimatedZoomSteps = ChartDefaults::AnimatedZoomSteps;
    bool AutoSize = false;
    TColor BackColor = clTeeColor;
    TChartWall BackWall;
    TChartAxis BottomAxis;
    TChartWall BottomWall;
    std::int32_t Chart3DPercent = ChartDefaults::Chart3DPercent;
    TChartAxis DepthAxis;
    TChartGradient Gradient;
    TChartAxis LeftAxis;
    TChartWall LeftWall;
    TChartLegend Legend;
    std::int32_t MarginBottom = ChartDefaults::Margin;
    std::int32_t MarginLeft = ChartDefaults::Margin;
    std::int32_t MarginRight = ChartDefaults::Margin;
    std::int32_t MarginTop = ChartDefaults::Margin;
    std::int32_t MaxPointsPerPage = 0;
    bool Monochrome = false;
    std::int32_t Page = 1;
    TChartAxis RightAxis;
    bool ScaleLastPage = true;
    TChartAxis TopAxis;
    TView3DOptions View3DOptions;
};

}  // namespace kiv
