// Painting charts: probes of a few pixels that matter per kind, placed by
// the axes' own mapping after the painting, plus the frame of a new chart
// object, backgrounds and gradients, titles, legend, grid lines, marks,
// monochrome and clipping.  Set KIV_TEST_PNG_DIR to look at the pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "content/KivChart.h"
#include "tests/platform/graphics/PixelTestUtil.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv::test {
namespace {

// ---- Helpers ----

std::unique_ptr<TImageCanvas> paint(TCustomChart& chart, const std::string& name) {
    // The canvas is the chart's own size and starts filled with fuchsia, a colour no test here
    // paints with, so any pixel the painter leaves untouched can be spotted; the picture is also
    // passed to DumpPng before it is returned.
    auto canvas = std::make_unique<TImageCanvas>(chart.GetWidth(), chart.GetHeight(), clFuchsia);
    chart.PaintChart(canvas.get());
    DumpPng(*canvas, name);
    return canvas;
}

// How many pixels of r have the colour.
int count(TCanvas& c, const TRect& r, TColor color) {
    // The rectangle is half-open: Rect(0, 0, 101, 101) covers columns and rows 0 to 100, 10201
    // pixels.
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (PixelAt(c, x, y) == color) ++n;
    return n;
}

// How many pixels of r are near the colour (each channel within 96): text
// is drawn with soft edges.
int countNear(TCanvas& c, const TRect& r, TColor color) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
            // Only the three low bytes are compared, one channel per shift; for colour 0x0000FF
            // the pixel 0x2020B0 counts as near, its channels differing by 0x4F, 0x20 and 0x20,
            // all below 96.
            const TColor p = PixelAt(c, x, y);
            bool near = true;
            for (int shift : {0, 8, 16})
                near = near && std::abs(((p >> shift) & 0xFF) - ((color >> shift) & 0xFF)) < 96;
            if (near) ++n;
        }
    return n;
}

// A colour is grey when its three low bytes are equal, as in 0x808080; the top byte is ignored.
bool isGrey(TColor c) { return (c & 0xFF) == ((c >> 8) & 0xFF) && (c & 0xFF) == ((c >> 16) & 0xFF); }

class ChartPaintTest : public WindowsTest {
protected:
    // Each test starts from a 300 by 200 chart with no outer bevel and no legend, so no legend
    // narrows the plot; tests that need the legend turn it on again.
    void SetUp() override {
        WindowsTest::SetUp();
        chart = std::make_unique<TChart>(nullptr);
        chart->SetBounds(0, 0, 300, 200);
        chart->SetBevelOuter(bvNone);
        chart->GetLegend()->Visible = false;
    }
    // The chart is destroyed before the base class tears down the windowing layer.
    void TearDown() override {
        chart.reset();
        WindowsTest::TearDown();
    }
    // The colour is set after the series joins the chart, and it is the colour the probes look
    // for.
    TChartSeries* add(TSeriesType kind, TColor color) {
        TChartSeries* s = chart->AddSeries(CreateSeries(kind));
        s->SeriesColor = color;
        return s;
    }
    // Fixes both axes to 0..10.
    void fixAxes() {
        // Turning off all three automatic flags stops painting from working out its own range, so
        // 0..10 holds and value probes land where the test expects.
        for (TChartAxis* a : {chart->GetLeftAxis(), chart->GetBottomAxis()}) {
            a->Automatic = a->AutomaticMinimum = a->AutomaticMaximum = false;
            a->Minimum.Set(0);
            a->Maximum.Set(10);
        }
    }
    // Maps a value pair to a pixel through the bottom and left axes; the mapping is the one left
    // by the last painting, so it is only meaningful after paint.
    TColor at(TCanvas& c, double x, double y) {
        return PixelAt(c, chart->GetBottomAxis()->CalcPosValue(x), chart->GetLeftAxis()->CalcPosValue(y));
    }
    std::unique_ptr<TChart> chart;
};

// ---- The frame of a new chart object ----

TEST_F(ChartPaintTest, NewChartObjectHasAOnePixelBlackFrame) {
    // A new chart object is 185 by 105 pixels, so its frame runs along columns 0 and 184 and rows
    // 0 and 104; the probes are the four corners and the middles of the four sides.
    TKivChart kiv;
    auto c = paint(*kiv.GetChart(), "frame");
    for (TPoint p : {TPoint{0, 0}, TPoint{184, 0}, TPoint{184, 104}, TPoint{0, 104}, TPoint{0, 50},
                     TPoint{92, 0}, TPoint{184, 50}, TPoint{92, 104}})
        EXPECT_EQ(PixelAt(*c, p.X, p.Y), clBlack) << p.X << "," << p.Y;
    // One pixel in, the background is white, so the frame is exactly one pixel wide.
    EXPECT_EQ(PixelAt(*c, 1, 1), clWhite);
    EXPECT_EQ(PixelAt(*c, 1, 50), clWhite);

    kiv.SetBorderVisible(false);
    c = paint(*kiv.GetChart(), "frame_hidden");
    EXPECT_EQ(PixelAt(*c, 0, 50), clWhite);
    EXPECT_EQ(PixelAt(*c, 92, 104), clWhite);

    kiv.SetBorderVisible(true);
    // With a raised bevel the left edge takes the highlight colour and the right edge the shadow
    // colour, both turned from system colours to RGB for the comparison.
    kiv.GetChart()->SetBevelOuter(bvRaised);
    c = paint(*kiv.GetChart(), "frame_bevel");
    EXPECT_EQ(PixelAt(*c, 0, 50), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(PixelAt(*c, 184, 50), ColorToRGB(clBtnShadow));
}

TEST_F(ChartPaintTest, WindowPaintingDrawsTheChart) {
    TKivChart kiv;
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    // The chart gets a parent form only for the call to PaintTo and is taken off it afterwards.
    kiv.GetChart()->SetParent(&form);
    TImageCanvas target(200, 120, clFuchsia);
    // Painted at offset 5, 5, the 185 by 105 chart covers columns 5 to 189 and rows 5 to 109, so
    // (190, 110) keeps the canvas fuchsia.
    kiv.GetChart()->PaintTo(&target, 5, 5);
    kiv.GetChart()->SetParent(nullptr);
    EXPECT_EQ(target.GetPixel(5, 5), clBlack);
    EXPECT_EQ(target.GetPixel(6, 6), clWhite);
    EXPECT_EQ(target.GetPixel(189, 109), clBlack);
    EXPECT_EQ(target.GetPixel(190, 110), clFuchsia);
}

// ---- Background ----

TEST_F(ChartPaintTest, GradientsRunInTheirDirection) {
    // At 101 pixels the middle column and row are exactly 50; with no axes and no frame, every
    // pixel is left to the gradient.
    chart->SetBounds(0, 0, 101, 101);
    chart->SetAxisVisible(false);
    chart->Settings().Frame.Visible = false;
    TChartGradient& g = *chart->GetGradient();
    g.Visible = true;
    g.StartColor = clBlack;
    g.EndColor = clWhite;
    struct Case {
        const char* name;
        Byte direction;
        TPoint start;  // a pixel in the start colour
        TPoint end;    // a pixel in the end colour
    };
    const Case cases[] = {
        {"top-bottom", kgdTopBottom, {50, 0}, {50, 100}},
        {"bottom-top", kgdBottomTop, {50, 100}, {50, 0}},
        {"left-right", kgdLeftRight, {0, 50}, {100, 50}},
        {"right-left", kgdRightLeft, {100, 50}, {0, 50}},
        {"from centre", kgdFromCenter, {0, 0}, {50, 50}},
        {"from top-left", kgdFromTopLeft, {0, 0}, {100, 100}},
        {"from bottom-left", kgdFromBottomLeft, {0, 100}, {100, 0}},
        {"radial", kgdRadial, {0, 0}, {50, 50}},
        {"diagonal up", kgdDiagonalUp, {100, 0}, {0, 0}},
        {"diagonal down", kgdDiagonalDown, {0, 0}, {0, 100}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        g.Direction = k.direction;
        auto c = paint(*chart, std::string("gradient_") + k.name);
        // Only the low byte is read: below 0x20 counts as near black, the start colour, and above
        // 0xD0 as near white, the end colour.
        EXPECT_LT(PixelAt(*c, k.start.X, k.start.Y) & 0xFF, 0x20);
        EXPECT_GT(PixelAt(*c, k.end.X, k.end.Y) & 0xFF, 0xD0);
        EXPECT_EQ(count(*c, Rect(0, 0, 101, 101), clFuchsia), 0);  // nothing left unpainted
    }
}

// ---- Titles ----

TEST_F(ChartPaintTest, TitleAndFootTakeTheirPlaceWithBrushAndAlignment) {
    TChartTitle& t = *chart->GetTitle();
    t.SetText(u"Sales");
    t.Font.Color = clBlue;
    t.BrushStyle = bsSolid;
    t.BrushColor = clYellow;
    TChartTitle& f = *chart->GetFoot();
    f.SetText(u"foot");
    f.Font.Color = clRed;
    f.Alignment = taLeftJustify;
    auto c = paint(*chart, "titles");
    // The title is looked for in the middle third of the top 25 rows; its blue text is counted
    // loosely because of soft edges, its yellow box exactly.
    EXPECT_GT(countNear(*c, Rect(100, 0, 200, 25), clBlue), 5);
    EXPECT_GT(count(*c, Rect(100, 0, 200, 25), clYellow), 20);
    EXPECT_EQ(count(*c, Rect(0, 0, 100, 25), clYellow), 0);  // the box fits the text
    // The left-justified foot must show in the left 60 columns of the bottom 25 rows and nowhere
    // in the right half.
    EXPECT_GT(countNear(*c, Rect(0, 175, 60, 200), clRed), 5);
    EXPECT_EQ(countNear(*c, Rect(150, 175, 300, 200), clRed), 0);
}

// ---- The kinds ----

TEST_F(ChartPaintTest, LinesAndFastLines) {
    fixAxes();
    TChartSeries* line = add(stLine, clRed);
    // The red line runs at 3 and the blue fast line at 7 across the whole range; probes at 5 lie
    // between them and must not be red.
    line->AddXY(0, 3);
    line->AddXY(10, 3);
    TChartSeries* fast = add(stFastLine, clBlue);
    // A thousand and one points at steps of 0.01 put many points on each pixel column.
    for (int i = 0; i <= 1000; ++i) fast->AddXY(i / 100.0, 7);
    auto c = paint(*chart, "lines");
    for (double x : {1.0, 5.0, 9.0}) {
        EXPECT_EQ(at(*c, x, 3), clRed);
        EXPECT_EQ(at(*c, x, 7), clBlue);
        EXPECT_NE(at(*c, x, 5), clRed);
    }
}

TEST_F(ChartPaintTest, AreasFillDownToZero) {
    fixAxes();
    TChartSeries* s = add(stArea, clGreen);
    // The area is 6 high everywhere, so it must fill near its top (3) and near the floor (0.5),
    // and leave 8 empty.
    for (int x = 0; x <= 10; ++x) s->AddXY(x, 6);
    auto c = paint(*chart, "area");
    EXPECT_EQ(at(*c, 5, 3), clGreen);
    EXPECT_EQ(at(*c, 5, 0.5), clGreen);
    EXPECT_NE(at(*c, 5, 8), clGreen);
}

TEST_F(ChartPaintTest, PointsAreSquares) {
    fixAxes();
    add(stPoint, clTeal)->AddXY(4, 4);
    auto c = paint(*chart, "points");
    EXPECT_EQ(at(*c, 4, 4), clTeal);
    // Two units to the right of the point must lie outside its square.
    EXPECT_NE(at(*c, 6, 4), clTeal);
}

TEST_F(ChartPaintTest, BarSeriesStandSideBySide) {
    // Two bar series of three points each sit at x indexes 0, 1 and 2, with the axes left
    // automatic.
    TChartSeries* a = add(stVertBar, clRed);
    TChartSeries* b = add(stVertBar, clBlue);
    for (double v : {8.0, 6.0, 9.0}) a->Add(v);
    for (double v : {4.0, 2.0, 3.0}) b->Add(v);
    auto c = paint(*chart, "bars");
    TChartAxis* bottom = chart->GetBottomAxis();
    TChartAxis* left = chart->GetLeftAxis();
    // The automatic range includes 0 and the highest bar.
    EXPECT_LE(left->IMinimum, 0);
    EXPECT_GE(left->IMaximum, 9);
    // unit is the pixel width of one x step; x - unit/6 and x + unit/6 fall on the first and the
    // second series' bars at the middle points, where the red bar is 6 high and the blue one 2.
    const int unit = bottom->CalcPosValue(1) - bottom->CalcPosValue(0);
    const int x = bottom->CalcPosValue(1);
    // At height 1 both bars are hit; at 5 only the red one reaches; at 7 neither.
    EXPECT_EQ(PixelAt(*c, x - unit / 6, left->CalcPosValue(1)), clRed);
    EXPECT_EQ(PixelAt(*c, x + unit / 6, left->CalcPosValue(1)), clBlue);
    EXPECT_EQ(PixelAt(*c, x - unit / 6, left->CalcPosValue(5)), clRed);
    EXPECT_NE(PixelAt(*c, x + unit / 6, left->CalcPosValue(5)), clBlue);
    EXPECT_NE(PixelAt(*c, x - unit / 6, left->CalcPosValue(7)), clRed);  // the middle bar is 6 high
}

TEST_F(ChartPaintTest, HorizontalBarsRunAlongTheBottomAxis) {
    // A horizontal bar's value runs along the bottom axis and its index along the left: the first
    // point reaches 7 on row 0, the second reaches 2 but not 5 on row 1.
    TChartSeries* s = add(stHorzBar, clGreen);
    s->Add(8);
    s->Add(3);
    auto c = paint(*chart, "hbars");
    EXPECT_EQ(at(*c, 7, 0), clGreen);
    EXPECT_EQ(at(*c, 2, 1), clGreen);
    EXPECT_NE(at(*c, 5, 1), clGreen);
}

TEST_F(ChartPaintTest, PieSlicesStartAtTheRotation) {
    // Slice colours come from the series palette by point index, not from the red series colour;
    // two equal values give two halves, probed 40 pixels either side of (150, 100).
    TPieSeries* pie = static_cast<TPieSeries*>(add(stPie, clRed));
    pie->Add(1);
    pie->Add(1);
    auto c = paint(*chart, "pie");
    // The first slice runs counter-clockwise from three o'clock: the upper half.
    EXPECT_EQ(PixelAt(*c, 150, 60), ChartDefaults::SeriesPalette[0]);
    EXPECT_EQ(PixelAt(*c, 150, 140), ChartDefaults::SeriesPalette[1]);
    // A rotation of 90 turns the halves so the first lies on the left and the second on the right.
    pie->RotationAngle = 90;
    c = paint(*chart, "pie_rotated");
    EXPECT_EQ(PixelAt(*c, 110, 100), ChartDefaults::SeriesPalette[0]);
    EXPECT_EQ(PixelAt(*c, 190, 100), ChartDefaults::SeriesPalette[1]);
}

TEST_F(ChartPaintTest, ShapesDrawTheirEightStyles) {
    fixAxes();
    // The shape's box runs from 2 to 8 on both axes, filled blue with a red frame.
    auto* shape = static_cast<TChartShape*>(add(stShape, clBlue));
    shape->SetX0(2);
    shape->SetY0(2);
    shape->SetX1(8);
    shape->SetY1(8);
    shape->FrameColor = clRed;
    struct Case {
        const char* name;
        TShapeStyle style;
        TColor centre;          // at (5, 5)
        TColor nearTopLeft;     // at (2.3, 7.7), or clNone for "not the fill"
        TColor nearBottomLeft;  // at (2.3, 2.3)
    };
    const Case cases[] = {
        {"rectangle", ssRectangle, clBlue, clBlue, clBlue},
        {"circle", ssCircle, clBlue, clNone, clNone},
        {"vertical line", ssVertLine, clRed, clNone, clNone},
        {"horizontal line", ssHorizLine, clRed, clNone, clNone},
        {"triangle", ssTriangle, clBlue, clNone, clBlue},
        {"inverted triangle", ssInvertTriangle, clBlue, clBlue, clNone},
        {"line", ssLine, clNone, clNone, clNone},
        {"diamond", ssDiamond, clBlue, clNone, clNone},
    };
    // Every style is painted on the same series; the corner probes sit 0.3 units inside the box's
    // top-left and bottom-left corners, so a triangle fills only the bottom one and the inverted
    // triangle only the top one.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        shape->SetStyle(k.style);
        auto c = paint(*chart, std::string("shape_") + k.name);
        if (k.centre != clNone) {
            const int x = chart->GetBottomAxis()->CalcPosValue(5), y = chart->GetLeftAxis()->CalcPosValue(5);
            // A line through the centre may fall a pixel beside it.
            EXPECT_GT(count(*c, Rect(x - 1, y - 1, x + 2, y + 2), k.centre), 0);
        }
        if (k.nearTopLeft == clNone)
            EXPECT_NE(at(*c, 2.3, 7.7), clBlue);
        else
            EXPECT_EQ(at(*c, 2.3, 7.7), k.nearTopLeft);
        if (k.nearBottomLeft == clNone)
            EXPECT_NE(at(*c, 2.3, 2.3), clBlue);
        else
            EXPECT_EQ(at(*c, 2.3, 2.3), k.nearBottomLeft);
        // The line style draws from corner (2, 2) in the frame colour and fills nothing, so no
        // blue pixel may appear anywhere.
        if (k.style == ssLine) {
            EXPECT_EQ(at(*c, 2, 2), clRed);
            EXPECT_EQ(count(*c, Rect(0, 0, 300, 200), clBlue), 0);
        }
    }
}

TEST_F(ChartPaintTest, ArrowsHaveHeads) {
    fixAxes();
    // The arrow runs level at 5 from 1 to 9, drawn in the series colour.
    static_cast<TArrowSeries*>(add(stArrows, clRed))->AddArrow(1, 5, 9, 5, u"", clTeeColor);
    auto c = paint(*chart, "arrows");
    EXPECT_EQ(at(*c, 5, 5), clRed);
    const int tip = chart->GetBottomAxis()->CalcPosValue(9), y = chart->GetLeftAxis()->CalcPosValue(5);
    // The head is wider than the shaft just behind the tip.
    EXPECT_EQ(PixelAt(*c, tip - 5, y - 2), clRed);
    EXPECT_EQ(PixelAt(*c, tip - 5, y + 2), clRed);
    EXPECT_NE(at(*c, 5, 5.5), clRed);
}

TEST_F(ChartPaintTest, GanttBarsRunFromStartToEnd) {
    fixAxes();
    // The bar runs from 2 to 8 at height 3; probes 0.2 inside each end must hit it, probes 0.5
    // outside each end must not.
    static_cast<TGanttSeries*>(add(stGantt, clLime))->AddGantt(2, 8, 3, u"");
    auto c = paint(*chart, "gantt");
    EXPECT_EQ(at(*c, 2.2, 3), clLime);
    EXPECT_EQ(at(*c, 7.8, 3), clLime);
    EXPECT_NE(at(*c, 1.5, 3), clLime);
    EXPECT_NE(at(*c, 8.5, 3), clLime);
}

TEST_F(ChartPaintTest, BubbleRadiiAreInAxisUnits) {
    fixAxes();
    // The radius of 2 is in left axis units: points 1.7 from the centre lie inside, points 2.5
    // away lie outside.
    static_cast<TBubbleSeries*>(add(stBubble, clAqua))->AddBubble(5, 5, 2, u"", clTeeColor);
    auto c = paint(*chart, "bubble");
    EXPECT_EQ(at(*c, 5, 5), clAqua);
    EXPECT_EQ(at(*c, 5, 6.7), clAqua);
    EXPECT_EQ(at(*c, 5, 3.3), clAqua);
    EXPECT_NE(at(*c, 5, 7.5), clAqua);
    EXPECT_NE(at(*c, 5, 2.5), clAqua);
}

// ---- Axes ----

TEST_F(ChartPaintTest, GridLinesComeFromTheAxisPens) {
    fixAxes();
    add(stLine, clRed)->AddXY(0, 0);
    TChartAxis* left = chart->GetLeftAxis();
    // Horizontal grid lines take the left axis pen (lime) and vertical ones the bottom axis pen
    // (blue).
    left->Grid.Color = clLime;
    left->Grid.Style = psSolid;
    chart->GetBottomAxis()->Grid.Color = clBlue;
    chart->GetBottomAxis()->Grid.Style = psSolid;
    auto c = paint(*chart, "grid");
    // Each probe sits on one axis' grid line for 4 and at 7.3 along the other axis, away from that
    // axis' lines.
    const int y = left->CalcPosValue(4), x = chart->GetBottomAxis()->CalcPosValue(4);
    EXPECT_EQ(PixelAt(*c, chart->GetBottomAxis()->CalcPosValue(7.3), y), clLime);
    EXPECT_EQ(PixelAt(*c, x, left->CalcPosValue(7.3)), clBlue);
    // Hiding the left grid must remove the lime at the same pixel.
    left->Grid.Visible = false;
    c = paint(*chart, "grid_off");
    EXPECT_NE(PixelAt(*c, chart->GetBottomAxis()->CalcPosValue(7.3), y), clLime);
}

TEST_F(ChartPaintTest, InvertedAndLogarithmicAxesMapTheirWay) {
    TChartSeries* s = add(stPoint, clRed);
    s->AddXY(1, 1);
    s->AddXY(2, 100);
    TChartAxis* bottom = chart->GetBottomAxis();
    TChartAxis* left = chart->GetLeftAxis();
    // Inverted, the bottom axis puts 1 to the right of 2; logarithmic, the left axis spaces 1, 10
    // and 100 evenly to within a pixel.
    bottom->Inverted = true;
    left->Logarithmic = true;
    auto c = paint(*chart, "inverted_log");
    EXPECT_GT(bottom->CalcPosValue(1), bottom->CalcPosValue(2));
    const int y1 = left->CalcPosValue(1), y10 = left->CalcPosValue(10), y100 = left->CalcPosValue(100);
    EXPECT_NEAR(y1 - y10, y10 - y100, 1);
    // Both points must land on the pixels the inverted and logarithmic mappings give.
    EXPECT_EQ(PixelAt(*c, bottom->CalcPosValue(2), y100), clRed);
    EXPECT_EQ(PixelAt(*c, bottom->CalcPosValue(1), y1), clRed);
}

TEST_F(ChartPaintTest, AutomaticRangesAreRoundAndFixedRangesHold) {
    TChartSeries* s = add(stLine, clRed);
    s->AddXY(0, 13);
    s->AddXY(1, 87);
    // IMinimum and IMaximum, the range actually used, are filled in by painting, so they are read
    // after paint.
    paint(*chart, "auto_range");
    TChartAxis* left = chart->GetLeftAxis();
    EXPECT_LE(left->IMinimum, 13);
    EXPECT_GE(left->IMaximum, 87);
    // With data from 13 to 87 the automatic maximum must be a multiple of 10.
    EXPECT_EQ(std::fmod(left->IMaximum, 10), 0);
    // With all automatic flags off, 50..60 must hold even though both points lie outside it.
    left->Automatic = left->AutomaticMaximum = left->AutomaticMinimum = false;
    left->Minimum.Set(50);
    left->Maximum.Set(60);
    paint(*chart, "fixed_range");
    EXPECT_EQ(left->IMinimum, 50);
    EXPECT_EQ(left->IMaximum, 60);
}

TEST_F(ChartPaintTest, AxisLabelsAndTitlesAreWritten) {
    fixAxes();
    add(stLine, clRed)->AddXY(0, 0);
    chart->GetLeftAxis()->LabelsFont.Color = clBlue;
    // The bottom labels are turned by 90 degrees; the green title is looked for in the bottom 30
    // rows and the blue left labels left of the plot.
    chart->GetBottomAxis()->TitleCaption = "Year";
    chart->GetBottomAxis()->TitleFont.Color = clGreen;
    chart->GetBottomAxis()->LabelsAngle = 90;
    auto c = paint(*chart, "labels");
    // The bottom axis' start position is the plot's first pixel column.
    const int plotLeft = chart->GetBottomAxis()->IStartPos;
    EXPECT_GT(countNear(*c, Rect(0, 0, plotLeft, 200), clBlue), 10);
    EXPECT_GT(countNear(*c, Rect(0, 170, 300, 200), clGreen), 5);
}

TEST_F(ChartPaintTest, ScreenPositionsMapBackToValues) {
    TKivChart kiv;
    kiv.SetWidth(300);
    kiv.SetHeight(200);
    TKivSeries* s = kiv.AddSeries(stLine);
    s->AddXY(0, 0);
    s->AddXY(10, 50);
    paint(*kiv.GetChart(), "screen_to_value");
    TNewChart* c = kiv.GetChart();
    // Turning a pixel back must give the value to within rounding to whole pixels; the tolerance
    // is wider for the left axis, whose values run to 50.
    EXPECT_NEAR(s->XScreenToValue(c->GetBottomAxis()->CalcPosValue(4)), 4, 0.1);
    EXPECT_NEAR(s->YScreenToValue(c->GetLeftAxis()->CalcPosValue(30)), 30, 0.5);
}

TEST_F(ChartPaintTest, RightAndTopAxesShowWhenASeriesUsesThem) {
    TChartSeries* s = add(stPoint, clRed);
    s->AddXY(3, 30);
    s->AddXY(6, 60);
    // The series is tied to the right and top axes, which must then be shown with their labels.
    s->VertAxis = aRightAxis;
    s->HorizAxis = aTopAxis;
    TChartAxis* right = chart->GetRightAxis();
    TChartAxis* top = chart->GetTopAxis();
    right->LabelsFont.Color = clBlue;
    top->LabelsFont.Color = clGreen;
    auto c = paint(*chart, "right_top_axes");
    // The top axis' end position serves as the plot's right edge and the right axis' end position
    // as its top edge; labels are looked for beyond each, with a pixel's margin.
    const int plotRight = top->IEndPos, plotTop = right->IEndPos;
    EXPECT_GT(countNear(*c, Rect(plotRight + 2, 0, 300, 200), clBlue), 10);
    EXPECT_GT(countNear(*c, Rect(0, 0, 300, plotTop - 1), clGreen), 10);
    EXPECT_EQ(PixelAt(*c, top->CalcPosValue(6), right->CalcPosValue(60)), clRed);
}

// ---- Legend, marks, monochrome, clipping ----

TEST_F(ChartPaintTest, LegendShowsASwatchPerSeriesOrPerPoint) {
    // The legend, turned back on, must show a swatch per series in the right-hand 80 columns.
    chart->GetLegend()->Visible = true;
    add(stVertBar, clRed)->Add(3);
    add(stLine, clBlue)->Add(2);
    auto c = paint(*chart, "legend");
    EXPECT_GT(count(*c, Rect(220, 0, 300, 200), clRed), 10);
    EXPECT_GT(count(*c, Rect(220, 0, 300, 200), clBlue), 10);
    // Left alignment moves it into the first 60 columns.
    chart->GetLegend()->Alignment = laLeft;
    c = paint(*chart, "legend_left");
    EXPECT_GT(count(*c, Rect(0, 0, 60, 200), clBlue), 10);

    chart->FreeAllSeries();
    chart->GetLegend()->Alignment = laRight;
    // A pie's legend lists its points in their own colours, navy and olive, not the series colour.
    TChartSeries* pie = add(stPie, clRed);
    pie->Add(1, u"a", clNavy);
    pie->Add(1, u"b", clOlive);
    c = paint(*chart, "legend_pie");
    EXPECT_GT(count(*c, Rect(220, 0, 300, 200), clOlive), 10);
    EXPECT_GT(count(*c, Rect(220, 0, 300, 200), clNavy), 10);

    // A single series that colours each point lists its points.
    chart->FreeAllSeries();
    TChartSeries* bars = add(stVertBar, clBlue);
    bars->ColorEachPoint = true;
    bars->Add(1, u"a");
    bars->Add(2, u"b");
    c = paint(*chart, "legend_each_point");
    EXPECT_GT(count(*c, Rect(220, 0, 300, 200), ChartDefaults::SeriesPalette[1]), 10);
    // The series colour blue must not appear in the legend at all, only the palette colours of the
    // points.
    EXPECT_EQ(count(*c, Rect(220, 0, 300, 200), clBlue), 0);
}

TEST_F(ChartPaintTest, MarksShowAboveTheirPoints) {
    fixAxes();
    TChartSeries* s = add(stVertBar, clRed);
    // The point at (5, 5) carries the label "five", so styles that show labels have text to show.
    s->AddXY(5, 5, u"five");
    s->Marks.Visible = true;
    s->Marks.BackColor = clYellow;
    // Each mark style from msValue to msXValue is painted in turn, and each must put a yellow box
    // within 30 pixels above the bar's top.
    for (Byte style = msValue; style <= msXValue; ++style) {
        SCOPED_TRACE(static_cast<int>(style));
        s->Marks.Style = style;
        auto c = paint(*chart, "marks_" + std::to_string(style));
        const int x = chart->GetBottomAxis()->CalcPosValue(5), y = chart->GetLeftAxis()->CalcPosValue(5);
        EXPECT_GT(count(*c, Rect(x - 30, y - 30, x + 30, y), clYellow), 20);
    }
    // A custom position puts the box where it says.
    TSeriesMarkPosition p;
    p.LeftTop = {10, 10};
    p.Width = 30;
    p.Height = 14;
    // A custom position is in pixels: the 30 by 14 box at (10, 10) covers (25, 22).
    s->Marks.Positions.push_back(p);
    auto c = paint(*chart, "marks_custom");
    EXPECT_EQ(PixelAt(*c, 25, 22), clYellow);
}

TEST_F(ChartPaintTest, MonochromeDrawsInGreys) {
    // Monochrome must grey out everything: the red bar, the pie and the legend.
    chart->Settings().Monochrome = true;
    chart->GetLegend()->Visible = true;
    add(stVertBar, clRed)->Add(5);
    add(stPie, clRed);
    auto c = paint(*chart, "monochrome");
    // Every third pixel in each direction is sampled; the first one that is not grey stops the
    // test.
    for (int y = 0; y < 200; y += 3)
        for (int x = 0; x < 300; x += 3) ASSERT_TRUE(isGrey(PixelAt(*c, x, y))) << x << "," << y;
}

TEST_F(ChartPaintTest, ClipPointsKeepsSeriesInsideThePlot) {
    fixAxes();
    TChartSeries* s = add(stLine, clRed);
    s->AddXY(5, 5);
    // The second point lies at 40, far above the fixed maximum of 10, so the line leaves the plot
    // upwards.
    s->AddXY(5, 40);
    auto c = paint(*chart, "clipped");
    // The left axis' end position is the plot's top row; with clipping on by default, no red may
    // appear above it.
    const int top = chart->GetLeftAxis()->IEndPos;
    EXPECT_EQ(count(*c, Rect(0, 0, 300, top - 1), clRed), 0);
    chart->Settings().ClipPoints = false;
    c = paint(*chart, "unclipped");
    EXPECT_GT(count(*c, Rect(0, 0, 300, top - 1), clRed), 0);
}

// A loaded payload may carry any value in any field: the painter must draw
// something (or nothing) without overflowing or running away.
TEST_F(ChartPaintTest, ExtremeSettingsPaintSafely) {
    // Every kind gets points with NaN, infinities and ±1e308, an out-of-range colour, a mark box
    // at the int32 limits, and arbitrary style and axis bytes.
    constexpr std::int32_t big = 0x7FFFFFFF, small = -0x7FFFFFFF - 1;
    const double inf = std::numeric_limits<double>::infinity(),
                 nan = std::numeric_limits<double>::quiet_NaN();
    chart->GetLegend()->Visible = true;
    for (int kind = 0; kind < SeriesTypeCount; ++kind) {
        TChartSeries* s = add(static_cast<TSeriesType>(kind), clRed);
        s->AddPoint(nan, inf, {1e308, -inf}, "x", clTeeColor);
        s->AddPoint(-1e308, 1e308, {nan, 5}, "y", 0x7FFFFFFF);
        s->AddPoint(1, -5, {2, 3}, "z", clTeeColor);
        s->Marks.Visible = true;
        s->Marks.ArrowLength = big;
        TSeriesMarkPosition p;
        p.LeftTop = {big, small};
        p.Width = big;
        p.Height = small;
        p.ArrowFrom = {small, big};
        s->Marks.Positions.push_back(p);
        // kind * 23 spreads the style bytes over many values; kind % 3 gives axis bytes 0, 1 and
        // 2.
        s->Marks.Style = static_cast<Byte>(kind * 23);
        s->VertAxis = static_cast<Byte>(kind % 3);
        s->HorizAxis = static_cast<Byte>(kind % 3);
    }
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        TChartSettings& st = chart->Settings();
        // Round 0 sets every size to the largest int32, round 1 to the smallest, round 2 to zero;
        // the right and bottom margins take the opposite extreme.
        const std::int32_t v = round == 0 ? big : round == 1 ? small : 0;
        st.MarginLeft = st.MarginTop = v;
        st.MarginRight = st.MarginBottom = v == big ? small : v == small ? big : 0;
        chart->SetBorderWidth(v);
        chart->SetBevelWidth(v);
        chart->SetBevelOuter(bvSpace);
        st.Title.SetText(u"t");
        st.Title.Font.Size = v;
        st.Title.Frame.Visible = true;
        st.Title.Frame.Width = v;
        // Only round 1 turns the gradient on, with direction byte 100.
        st.Gradient.Visible = round == 1;
        st.Gradient.Direction = static_cast<Byte>(round * 100);
        st.Legend.ColorWidth = st.Legend.ShadowSize = st.Legend.TopLeftPos = st.Legend.HorizMargin = v;
        st.Legend.VertMargin = st.Legend.FirstValue = v;
        st.Legend.Alignment = static_cast<Byte>(round * 2);
        st.Legend.LegendStyle = static_cast<Byte>(round);
        for (TChartAxis* a : {&st.LeftAxis, &st.RightAxis, &st.TopAxis, &st.BottomAxis}) {
            a->TickLength = a->TickInnerLength = a->MinorTickLength = a->MinorTickCount = v;
            a->LabelsSize = a->TitleSize = a->LabelsAngle = v;
            a->LabelsFont.Size = v;
            a->Grid.Width = v;
            a->TitleCaption = "axis";
            // Round 2 makes the axes logarithmic, round 1 fixes them at NaN..inf, and round 0 asks
            // for an increment of 1e-300, which would call for a vast number of labels.
            a->Logarithmic = round == 2;
            a->Automatic = a->AutomaticMinimum = a->AutomaticMaximum = round != 1;
            a->Minimum.Set(round == 1 ? nan : -inf);
            a->Maximum.Set(round == 1 ? inf : 1e308);
            a->DesiredIncrement.Set(round == 0 ? 1e-300 : nan);
        }
        // The test passes if every painting returns; the pictures are not checked.
        paint(*chart, "extreme_" + std::to_string(round));
    }
}

}  // namespace
}  // namespace kiv::test
