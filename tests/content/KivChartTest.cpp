// The chart object and its wrappers: a new chart's look, series of every
// kind with their value lists bound, kind-specific operations on the wrong
// kind, the pass-through properties and the title wrappers.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/KivChart.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv::test {
namespace {

class KivChartTest : public WindowsTest {
protected:
    TKivChart chart;
};

// Checks the constructor's defaults: 185 by 105, white, no outer bevel, border shown, back wall
// pen hidden and no series. It also checks that the inner chart's KivChart points back at this
// wrapper object.
TEST_F(KivChartTest, NewChartIsSmallWhiteFramedAndWithoutBevel) {
    TNewChart* c = chart.GetChart();
    EXPECT_EQ(chart.GetWidth(), 185);
    EXPECT_EQ(chart.GetHeight(), 105);
    EXPECT_EQ(chart.GetColor(), clWhite);
    EXPECT_EQ(c->GetBevelOuter(), bvNone);
    EXPECT_TRUE(chart.GetBorderVisible());
    EXPECT_FALSE(c->GetBackWall()->Pen.Visible);
    EXPECT_EQ(c->KivChart, &chart);
    EXPECT_EQ(chart.SeriesCount(), 0);
}

// Which wrappers a new series of each kind binds, by name of the list bound.
TEST_F(KivChartTest, AddSeriesBindsTheListsOfItsKind) {
    // One row per series kind. Bound is the set of value lists the new series must report as
    // bound, spelled in the letters of the comment below.
    struct Case {
        const char* name;
        int type;
        std::string
            bound;  // letters: x y X(startX) Y(startY) e(endX) f(endY) s(start) E(end) r(radius) p(pie)
    };
    const Case cases[] = {
        {"line", stLine, "xy"},
        {"area", stArea, "xy"},
        {"point", stPoint, "xy"},
        {"bar", stVertBar, "xy"},
        {"horizontal bar", stHorzBar, "xy"},
        {"pie", stPie, "xyp"},
        {"shape", stShape, "xy"},
        {"fast line", stFastLine, "xy"},
        {"arrows", stArrows, "xyXYef"},
        {"gantt", stGantt, "xysE"},
        {"bubble", stBubble, "xyr"},
    };
    // Every row adds to the same chart and nothing is deleted, so after the loop both counts must
    // be 11, one per row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ASSERT_NE leaves the whole test body, not just this row, so a null series ends the
        // remaining rows instead of being dereferenced below.
        TKivSeries* s = chart.AddSeries(c.type);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetSeriesType(), c.type);
        // The wrapper's own type and the kind of the series it wraps must agree for every row.
        EXPECT_EQ(s->GetSeries()->Kind(), c.type);
        std::string bound;
        // The letters are tried in this fixed order, so each expected string must follow it too.
        // For example, arrows give x, y, then StartX, StartY, EndX, EndY, which spells xyXYef.
        const std::pair<char, TKivChartValueList*> lists[] = {
            {'x', &s->XValues},      {'y', &s->YValues},    {'X', &s->StartXValues}, {'Y', &s->StartYValues},
            {'e', &s->EndXValues},   {'f', &s->EndYValues}, {'s', &s->StartValues},  {'E', &s->EndValues},
            {'r', &s->RadiusValues}, {'p', &s->PieValues}};
        for (auto [letter, list] : lists)
            if (list->Bound()) bound += letter;
        EXPECT_EQ(bound, c.bound);
    }
    EXPECT_EQ(chart.SeriesCount(), 11);
    // The inner chart's count matching the wrapper's shows each AddSeries registers the series in
    // both places.
    EXPECT_EQ(chart.GetChart()->SeriesCount(), 11);
}

TEST_F(KivChartTest, TypesOutsideTheTableMakeNothing) {
    // Each rejected type must return nullptr and leave both counts at zero, so a failed AddSeries
    // adds nothing anywhere.
    for (int type : {-1, 11, 255}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(chart.AddSeries(type), nullptr);
    }
    EXPECT_EQ(chart.SeriesCount(), 0);
    EXPECT_EQ(chart.GetChart()->SeriesCount(), 0);
}

TEST_F(KivChartTest, GanttBindsStartAndEndButNotPie) {
    TKivSeries* s = chart.AddSeries(stGantt);
    EXPECT_TRUE(s->StartValues.Bound());
    EXPECT_TRUE(s->EndValues.Bound());
    EXPECT_FALSE(s->PieValues.Bound());
    // The argument order is start, end, y, label, as the checks below show: 2 lands in
    // StartValues, 5 in EndValues, 1 in YValues and the label on point 0.
    s->AddGantt(2, 5, 1, u"task");
    EXPECT_EQ(s->StartValues.Value(0), 2);
    EXPECT_EQ(s->EndValues.Value(0), 5);
    EXPECT_EQ(s->YValues.Value(0), 1);
    EXPECT_EQ(s->GetSeries()->GetLabel(0), u"task");
}

TEST_F(KivChartTest, KindSpecificOperationsIgnoreOtherKinds) {
    TKivSeries* line = chart.AddSeries(stLine);
    TKivSeries* bars = chart.AddSeries(stVertBar);
    // Shape getters on a non-shape series give fixed defaults: white fill, black frame, zero
    // coordinates and the rectangle style.
    EXPECT_EQ(line->GetShapeColor(), clWhite);
    EXPECT_EQ(line->GetShapeFrameColor(), clBlack);
    EXPECT_EQ(line->GetShapeX1(), 0);
    EXPECT_EQ(line->GetStyle(), ssRectangle);
    // Both setters are ignored on a line series; the color read afterwards is still white rather
    // than red.
    line->SetShapeColor(clRed);
    line->SetStyle(ssCircle);
    EXPECT_EQ(line->GetShapeColor(), clWhite);
    // Each kind-specific add returns -1 on a bar series instead of a point index, and Count
    // staying 0 shows no point was added.
    EXPECT_EQ(bars->AddArrow(0, 0, 1, 1, u"a", clRed), -1);
    EXPECT_EQ(bars->AddBubble(0, 0, 1, u"b", clRed), -1);
    EXPECT_EQ(bars->AddGantt(0, 1, 0, u"g"), -1);
    EXPECT_EQ(bars->Count(), 0);

    // The same calls do take effect on a shape series, so the earlier results come from the kind
    // check and not from the setters themselves.
    TKivSeries* shape = chart.AddSeries(stShape);
    shape->SetShapeColor(clBlue);
    shape->SetShapeX0(3);
    shape->SetShapeY1(7);
    shape->SetStyle(ssDiamond);
    EXPECT_EQ(shape->GetShapeColor(), clBlue);
    EXPECT_EQ(shape->GetShapeX0(), 3);
    EXPECT_EQ(shape->GetShapeY1(), 7);
    EXPECT_EQ(shape->GetStyle(), ssDiamond);
}

// A line series has no pie list bound. Every read answers 0, and Locate answers -1 for not found,
// even though the series holds a point with value 5.
TEST_F(KivChartTest, UnboundValueListsAnswerZeroAndMinusOne) {
    TKivSeries* s = chart.AddSeries(stLine);
    s->Add(5);
    TKivChartValueList& pie = s->PieValues;
    EXPECT_EQ(pie.Count(), 0);
    EXPECT_EQ(pie.Value(0), 0);
    EXPECT_EQ(pie.First(), 0);
    EXPECT_EQ(pie.Last(), 0);
    EXPECT_EQ(pie.GetMinValue(), 0);
    EXPECT_EQ(pie.GetMaxValue(), 0);
    EXPECT_EQ(pie.GetTotalValue(), 0);
    EXPECT_EQ(pie.Locate(5), -1);
    // Writing and deleting through the unbound list must leave the series alone: the single point
    // still has y 5 afterwards.
    pie.SetValue(0, 9);
    pie.Delete(0);
    EXPECT_EQ(s->Count(), 1);
    EXPECT_EQ(s->YValues.Value(0), 5);
}

TEST_F(KivChartTest, BoundValueListsAnswerFromTheSeries) {
    TKivSeries* s = chart.AddSeries(stVertBar);
    // Values 4, -2 and 10 give count 3, first 4, last 10, min -2, max 10 and total 4 - 2 + 10 =
    // 12. Locate(10) finds index 2.
    for (double v : {4.0, -2.0, 10.0}) s->Add(v, u"", clTeeColor);
    TKivChartValueList& y = s->YValues;
    EXPECT_EQ(y.Count(), 3);
    EXPECT_EQ(y.First(), 4);
    EXPECT_EQ(y.Last(), 10);
    EXPECT_EQ(y.GetMinValue(), -2);
    EXPECT_EQ(y.GetMaxValue(), 10);
    EXPECT_EQ(y.GetTotalValue(), 12);
    EXPECT_EQ(y.Locate(10), 2);
    EXPECT_EQ(s->XValues.Value(2), 2);  // Add numbers the points
    // Deleting through a list removes the whole point.
    y.Delete(0);
    // The X list shrinks with Y, and the first Y becomes -2, which was the second value added.
    EXPECT_EQ(s->XValues.Count(), 2);
    EXPECT_EQ(y.First(), -2);
}

// For horizontal bars, Add puts the value in X and the point's index in Y. The second Add(9) gives
// X 9 and Y 1.
TEST_F(KivChartTest, HorizontalBarsAddToTheirXList) {
    TKivSeries* s = chart.AddSeries(stHorzBar);
    s->Add(7);
    s->Add(9);
    EXPECT_EQ(s->XValues.Value(1), 9);
    EXPECT_EQ(s->YValues.Value(1), 1);
}

TEST_F(KivChartTest, SeriesOutsideTheListAreNilAndDeleteLeavesTheChart) {
    chart.AddSeries(stLine);
    TKivSeries* bars = chart.AddSeries(stVertBar);
    // With two series, index -1 and index 2 both fall outside and answer nullptr.
    EXPECT_EQ(chart.Series(-1), nullptr);
    EXPECT_EQ(chart.Series(2), nullptr);
    chart.DeleteSeries(0);
    // An out-of-range delete is ignored. After deleting index 0, the bars series moves to index 0
    // in both the wrapper and the inner chart.
    chart.DeleteSeries(5);
    ASSERT_EQ(chart.SeriesCount(), 1);
    EXPECT_EQ(chart.Series(0), bars);
    ASSERT_EQ(chart.GetChart()->SeriesCount(), 1);
    EXPECT_EQ(chart.GetChart()->GetSeries(0), bars->GetSeries());
}

// Every pass-through property changes the chart state it names.
TEST_F(KivChartTest, PassThroughPropertiesReachTheChart) {
    TNewChart* c = chart.GetChart();
    // Each row pairs a setter called on the wrapper with a check read straight from the inner
    // chart. The lambdas capture chart and c by reference.
    struct Case {
        const char* name;
        std::function<void()> set;
        std::function<bool()> holds;
    };
    const Case cases[] = {
        {"AxisVisible", [&] { chart.SetAxisVisible(false); }, [&] { return !c->GetAxisVisible(); }},
        {"BorderVisible", [&] { chart.SetBorderVisible(false); }, [&] { return !c->BorderVisible; }},
        {"Chart3DPercent", [&] { chart.SetChart3DPercent(40); },
         [&] { return c->GetChart3DPercent() == 40; }},
        {"Color", [&] { chart.SetColor(clAqua); }, [&] { return c->GetColor() == clAqua; }},
        {"Enable", [&] { chart.SetEnable(false); }, [&] { return !c->GetEnabled(); }},
        {"GradientDirection", [&] { chart.SetGradientDirection(kgdRadial); },
         [&] { return c->GetGradient()->Direction == kgdRadial; }},
        {"GradientStartColor", [&] { chart.SetGradientStartColor(clRed); },
         [&] { return c->GetGradient()->StartColor == clRed; }},
        {"GradientEndColor", [&] { chart.SetGradientEndColor(clLime); },
         [&] { return c->GetGradient()->EndColor == clLime; }},
        {"GradientVisible", [&] { chart.SetGradientVisible(true); },
         [&] { return c->GetGradient()->Visible; }},
        {"Left", [&] { chart.SetLeft(12); }, [&] { return c->GetLeft() == 12; }},
        {"Top", [&] { chart.SetTop(13); }, [&] { return c->GetTop() == 13; }},
        {"Width", [&] { chart.SetWidth(300); }, [&] { return c->GetWidth() == 300; }},
        {"Height", [&] { chart.SetHeight(200); }, [&] { return c->GetHeight() == 200; }},
        {"Visible", [&] { chart.SetVisible(false); }, [&] { return !c->GetVisible(); }},
        {"HorzGridLine", [&] { chart.SetHorzGridLine(false); },
         [&] { return !c->GetLeftAxis()->Grid.Visible; }},
        {"HorzGridLineColor", [&] { chart.SetHorzGridLineColor(clRed); },
         [&] { return c->GetLeftAxis()->Grid.Color == clRed; }},
        {"HorzGridLineStyle", [&] { chart.SetHorzGridLineStyle(psDash); },
         [&] { return c->GetLeftAxis()->Grid.Style == psDash; }},
        {"HorzGridLineWidth", [&] { chart.SetHorzGridLineWidth(3); },
         [&] { return c->GetLeftAxis()->Grid.Width == 3; }},
        {"VertGridLine", [&] { chart.SetVertGridLine(false); },
         [&] { return !c->GetBottomAxis()->Grid.Visible; }},
        {"VertGridLineColor", [&] { chart.SetVertGridLineColor(clBlue); },
         [&] { return c->GetBottomAxis()->Grid.Color == clBlue; }},
        {"VertGridLineStyle", [&] { chart.SetVertGridLineStyle(psDashDot); },
         [&] { return c->GetBottomAxis()->Grid.Style == psDashDot; }},
        {"VertGridLineWidth", [&] { chart.SetVertGridLineWidth(2); },
         [&] { return c->GetBottomAxis()->Grid.Width == 2; }},
        {"LegendVisible", [&] { chart.SetLegendVisible(false); }, [&] { return !c->GetLegend()->Visible; }},
        {"View3D", [&] { chart.SetView3D(false); }, [&] { return !c->GetView3D(); }},
    };
    // The check must fail before the setter runs, so each row also pins the default: axis shown,
    // border shown, gradient hidden, and so on. Rows share one chart and run in order, so their
    // changes persist.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_FALSE(k.holds());
        k.set();
        EXPECT_TRUE(k.holds());
    }
    // The getters read the chart back.
    EXPECT_EQ(chart.GetHorzGridLineStyle(), psDash);
    // These values are the ones the rows above left behind: psDash, width 2, radial gradient and
    // width 300.
    EXPECT_EQ(chart.GetVertGridLineWidth(), 2);
    EXPECT_EQ(chart.GetGradientDirection(), kgdRadial);
    EXPECT_EQ(chart.GetWidth(), 300);
}

TEST_F(KivChartTest, TitleWrappersWriteThroughAndCopy) {
    // Each title setter writes into the inner chart's TChartTitle, which is read back through t
    // below.
    TKivChartTitle* title = chart.GetTitle();
    title->SetText(u"销售额");
    title->SetAlignment(taLeftJustify);
    title->SetBrushStyle(bsSolid);
    title->SetBrushColor(clYellow);
    TFont font;
    font.SetName(u"Courier New");
    font.SetSize(14);
    font.SetStyle(fsBold);
    // SetFont carries the name, the size and the bold style over to the title's font.
    title->SetFont(&font);
    const TChartTitle& t = *chart.GetChart()->GetTitle();
    EXPECT_EQ(t.GetText(), u"销售额");
    EXPECT_EQ(t.Alignment, taLeftJustify);
    EXPECT_EQ(t.BrushColor, clYellow);
    EXPECT_EQ(t.Font.Name, "Courier New");
    EXPECT_EQ(t.Font.Size, 14);
    EXPECT_TRUE(t.Font.Bold);
    // Changing the wrapper's own font reaches the title as well.
    title->GetFont()->SetColor(clGreen);
    EXPECT_EQ(t.Font.Color, clGreen);

    // The foot takes the header wrapper's text, brush style, font size and font color; the foot's
    // wrapper reports the same green color back.
    chart.SetFoot(title);
    const TChartTitle& f = *chart.GetChart()->GetFoot();
    EXPECT_EQ(f.GetText(), u"销售额");
    EXPECT_EQ(f.BrushStyle, bsSolid);
    EXPECT_EQ(f.Font.Size, 14);
    EXPECT_EQ(chart.GetFoot()->GetFont()->GetColor(), clGreen);
}

TEST_F(KivChartTest, AdaptersAreToldTheirObject) {
    // The local adapter records the pointer it is handed, so the test can see which chart
    // SetChartAdapter passed to it.
    struct Adapter : IChartAdapter {
        TKivChart* told = nullptr;
        void SetChart(TKivChart* c) override { told = c; }
    };
    auto a = std::make_shared<Adapter>();
    // SetChartAdapter must call SetChart on the adapter with this chart's own address.
    chart.SetChartAdapter(a);
    EXPECT_EQ(a->told, &chart);
}

}  // namespace
}  // namespace kiv::test
