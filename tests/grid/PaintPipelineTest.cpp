// The paint pipeline: the desk, the page and its shadow, the order of the
// paint events and the cells, the bands DrawTo walks (only the view region,
// frozen rows clipped apart from the body), a painter stopping the pass,
// the one-cell repaint, and the colour and query helpers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Colors.h"
#include "platform/windows/Input.h"
#include "platform/windows/Paint.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv {
namespace {

// Records what the paint pass does, in order, and can make one cell's
// painter change a row height and stop the pass.
class RecordingGrid : public TKivGrid {
public:
    using TKivGrid::TKivGrid;
    struct Drawn {
        int Row, Col;
        TRect Clip;
        bool Flag;
    };
    std::vector<std::string> events;
    std::vector<Drawn> drawn;
    // When set: painting (StopRow, StopCol) grows StopRow by one pixel and
    // answers true; Always keeps doing it on every pass.
    int StopRow = -1, StopCol = -1;
    bool Always = false;
    bool DrawCell(TCanvas* Canvas, TCellInfo* Cell, int, int, bool, bool Flag) override {
        events.push_back("cell " + std::to_string(Cell->GetRow()) + "," + std::to_string(Cell->GetCol()));
        drawn.push_back({Cell->GetRow(), Cell->GetCol(), Canvas->GetClipRect(), Flag});
        // A plain fill keeps the probes independent of the cell painter.
        Canvas->GetBrush()->SetColor(clYellow);
        Canvas->FillRect(Cell->GetRect());
        if (Cell->GetRow() == StopRow && Cell->GetCol() == StopCol) {
            if (!Always) StopRow = -1;
            SetRowHeight(Cell->GetRow(), GetRowHeight(Cell->GetRow()) + 1);
            return true;
        }
        return false;
    }
};

class PaintPipelineTest : public test::WindowsTest {
protected:
    void SetUp() override {
        test::WindowsTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 500, 400);
        grid = std::make_unique<RecordingGrid>(nullptr);
        grid->SetParent(form.get());
        grid->SetBounds(0, 0, 400, 300);
        form->Show();
        // The tests start from the form focused, not its first control, the grid.
        SetFocus(form->GetHandle());
        Pump();
        ASSERT_TRUE(grid->HandleAllocated());
        grid->OnDrawGridBackground = [this](TObject*, TCanvas*, const TRect& R) {
            grid->events.push_back("background");
            background = R;
        };
        grid->OnDrawGridForeground = [this](TObject*, TCanvas*, const TRect& R) {
            grid->events.push_back("foreground");
            foreground = R;
        };
    }
    void TearDown() override {
        grid.reset();
        form.reset();
        test::WindowsTest::TearDown();
    }
    // A full repaint of the grid, with fresh records.
    void repaint() {
        grid->events.clear();
        grid->drawn.clear();
        grid->Invalidate();
        Pump();
    }
    // A pixel of the grid's client image as 0x00BBGGRR (a TColor).
    TColor pixel(int x, int y) {
        TCanvas canvas(GetBackingSurface(grid->GetHandle()));
        return canvas.GetPixel(x, y);
    }

    std::unique_ptr<TForm> form;
    std::unique_ptr<RecordingGrid> grid;
    TRect background, foreground;
};

// ---- Paint ----

TEST_F(PaintPipelineTest, BackgroundThenForegroundThenTheCells) {
    grid->Cells(0, 0);
    grid->Cells(1, 2);
    repaint();
    ASSERT_EQ(grid->events.size(), 4u);
    EXPECT_EQ(grid->events[0], "background");
    EXPECT_EQ(grid->events[1], "foreground");
    EXPECT_EQ(grid->events[2], "cell 0,0");
    EXPECT_EQ(grid->events[3], "cell 1,2");
    const int w = grid->GetClientWidth(), h = grid->GetClientHeight();
    EXPECT_EQ(background, (TRect{0, 0, w, h}));
    // The visible page, not the cell area: origin 10, 4 x 60 + 60 by 4 x 18 + 60.
    EXPECT_EQ(foreground, (TRect{10, 10, 310, 142}));
}

TEST_F(PaintPipelineTest, DeskAroundThePageAndMarginsInThePageColour) {
    grid->SetBackColor(clNavy);
    grid->SetColor(clLime);
    repaint();
    EXPECT_EQ(pixel(3, 3), ColorToRGB(clNavy));
    EXPECT_EQ(pixel(350, 200), ColorToRGB(clNavy));
    EXPECT_EQ(pixel(15, 15), ColorToRGB(clLime));
    EXPECT_EQ(pixel(305, 100), ColorToRGB(clLime));
    // The cells painted over the page: the grid area starts at 40, 40.
    grid->Cells(0, 0);
    repaint();
    EXPECT_EQ(pixel(45, 45), ColorToRGB(clYellow));
}

// A narrowed last column leaves nothing of the old, wider paint: the pixel
// column just right of the cells takes the page colour, and the one just
// right of the page the desk colour.
TEST_F(PaintPipelineTest, ANarrowedSheetLeavesNothingOfItsOldPaint) {
    grid->SetBackColor(clNavy);
    grid->SetColor(clLime);
    const int last = grid->GetCols() - 1;
    for (int r = 0; r < grid->GetRows(); ++r) grid->Cells(r, last);
    repaint();
    const TRect before = grid->GetCellRect(0, last);
    const int y = (before.Top + before.Bottom) / 2;
    ASSERT_EQ(pixel(before.Right - 1, y), ColorToRGB(clYellow));
    const int pageRightBefore = foreground.Right;

    grid->SetColWidth(last, grid->GetColWidth(last) - 20);
    repaint();
    const TRect after = grid->GetCellRect(0, last);
    ASSERT_EQ(after.Right, before.Right - 20);
    EXPECT_EQ(pixel(after.Right - 1, y), ColorToRGB(clYellow));
    EXPECT_EQ(pixel(after.Right, y), ColorToRGB(clLime)) << "the column right of the cells";
    ASSERT_EQ(foreground.Right, pageRightBefore - 20);
    EXPECT_EQ(pixel(foreground.Right - 1, y), ColorToRGB(clLime));
    EXPECT_EQ(pixel(foreground.Right, y), ColorToRGB(clNavy)) << "the column right of the page";
}

TEST_F(PaintPipelineTest, AnEmptySheetPaintsOnlyTheDesk) {
    grid->SetRows(0);
    repaint();
    ASSERT_EQ(grid->events.size(), 1u);
    EXPECT_EQ(grid->events[0], "background");
    EXPECT_EQ(pixel(50, 50), ColorToRGB(clAppWorkSpace));
}

TEST_F(PaintPipelineTest, InvoiceShadowStripsStartThreePixelsIn) {
    TKivGridOptions options = grid->GetOptions();
    options.Include(kgoShadow);
    grid->SetOptions(options);
    repaint();
    // Grid 303 x 135 with the shadow: the page is (10, 10)-(310, 142).
    const int right = 10 + grid->GetGridWidth(), bottom = 10 + grid->GetGridHeight();
    EXPECT_EQ(pixel(right - 1, bottom - 1), ColorToRGB(clBlack));
    EXPECT_EQ(pixel(20, bottom - 2), ColorToRGB(clBlack));
    EXPECT_EQ(pixel(right - 2, 20), ColorToRGB(clBlack));
    EXPECT_EQ(pixel(11, bottom - 2), ColorToRGB(clAppWorkSpace));
    EXPECT_EQ(pixel(right - 2, 11), ColorToRGB(clAppWorkSpace));
}

TEST_F(PaintPipelineTest, OnlyTheViewRegionIsWalked) {
    grid->SetRows(5000);
    for (int r = 0; r < 5000; r += 7) grid->Cells(r, 1);
    repaint();
    ASSERT_FALSE(grid->drawn.empty());
    for (const auto& d : grid->drawn) {
        EXPECT_GE(d.Row, grid->GetTopRow());
        EXPECT_LE(d.Row, grid->GetBottomRow());
    }
    // 300 pixels of client area hold about 15 rows of 18.
    EXPECT_LE(grid->GetBottomRow(), 20);
}

TEST_F(PaintPipelineTest, FrozenRowsArePaintedApartFromTheBody) {
    grid->SetGridType(gtExcel);
    grid->SetRows(30);
    grid->SetFixRowCount(2);
    for (int r = 0; r < 6; ++r) grid->Cells(r, 0);
    repaint();
    const int frozenBottom = grid->GetCellRect(1, 0).Bottom;
    bool sawBody = false;
    for (const auto& d : grid->drawn) {
        if (d.Row < 2) {
            // The frozen band is painted first, clipped to its own strip.
            EXPECT_FALSE(sawBody) << d.Row;
            EXPECT_LE(d.Clip.Bottom, frozenBottom + 1);
        } else {
            sawBody = true;
            // Body cells cannot paint over the frozen rows.
            EXPECT_GE(d.Clip.Top, frozenBottom) << d.Row;
        }
    }
    EXPECT_TRUE(sawBody);
    // The frozen rows stay under the column titles whatever the origin.
    EXPECT_EQ(grid->GetCellRect(0, 0).Top, grid->GetTitleHeight());
    EXPECT_EQ(pixel(grid->GetCellRect(0, 0).Left + 2, grid->GetTitleHeight() + 2), ColorToRGB(clYellow));
}

TEST_F(PaintPipelineTest, MergeIsPaintedOnceFromItsMaster) {
    grid->Cells(1, 1)->SetCols(2);
    grid->Cells(1, 1)->SetRows(2);
    repaint();
    int paints = 0;
    for (const auto& d : grid->drawn)
        if (d.Row >= 1 && d.Row <= 2 && d.Col >= 1 && d.Col <= 2) ++paints;
    EXPECT_EQ(paints, 1);
}

// A merge reaching from a frozen column into the body: the body band cannot
// see its master, so its first covered slot there paints it; the frozen
// columns then paint the master over it.
TEST_F(PaintPipelineTest, MergeAcrossBandsIsPaintedInEachBand) {
    grid->SetGridType(gtExcel);
    grid->SetFixColCount(1);
    grid->Cells(1, 0)->SetCols(3);
    repaint();
    std::vector<std::string> cells;
    for (const auto& e : grid->events)
        if (e.rfind("cell", 0) == 0) cells.push_back(e);
    const std::vector<std::string> expected{"cell 1,1", "cell 1,0"};
    EXPECT_EQ(cells, expected);
}

TEST_F(PaintPipelineTest, APainterThatChangesARowHeightStopsThePassAndItRepaints) {
    grid->Cells(0, 0);
    grid->Cells(2, 3);
    grid->StopRow = 0;
    grid->StopCol = 0;
    grid->events.clear();
    grid->Invalidate();
    Pump();
    // The first pass stopped after cell 0,0 (no foreground of a second page,
    // no cell 2,3); the pass ran again at once and painted everything.
    const std::vector<std::string> expected{"background", "foreground", "cell 0,0", "background",
                                            "foreground", "cell 0,0",   "cell 2,3"};
    EXPECT_EQ(grid->events, expected);
    EXPECT_EQ(grid->GetRowHeight(0), 19);
    TRect update;
    EXPECT_FALSE(GetUpdateRect(grid->GetHandle(), update));
}

TEST_F(PaintPipelineTest, RowHeightsThatNeverSettleCannotRepaintForever) {
    grid->Cells(0, 0);
    grid->Cells(3, 3);
    grid->StopRow = 0;
    grid->StopCol = 0;
    grid->Always = true;
    grid->events.clear();
    grid->Invalidate();
    Pump();  // returns: the stopped passes are bounded
    int passes = 0;
    for (const auto& e : grid->events) passes += e == "background";
    EXPECT_EQ(passes, 4);
    // The last pass painted to the end.
    EXPECT_EQ(grid->events.back(), "cell 3,3");
    TRect update;
    EXPECT_FALSE(GetUpdateRect(grid->GetHandle(), update));
}

TEST_F(PaintPipelineTest, NothingPaintsInsideAnUpdateBatch) {
    grid->Cells(0, 0);
    grid->BeginUpdate();
    repaint();
    EXPECT_TRUE(grid->events.empty());
    grid->EndUpdate();
    Pump();
    EXPECT_FALSE(grid->events.empty());
}

// ---- One-cell repaint ----

TEST_F(PaintPipelineTest, RefreshCellPaintsOneCellAtOnce) {
    repaint();
    grid->Cells(1, 1);
    grid->drawn.clear();
    const int before = grid->GetRepaintCounts().Cells;
    grid->RefreshCell(1, 1);
    ASSERT_EQ(grid->drawn.size(), 1u);
    EXPECT_FALSE(grid->drawn[0].Flag);
    const TRect r = grid->GetCellRect(1, 1);
    EXPECT_EQ(pixel(r.Left + 3, r.Top + 3), ColorToRGB(clYellow));
    // An empty slot is painted by the empty-cell painter; a bad one not at all.
    grid->RefreshCell(2, 2);
    grid->RefreshCell(9, 9);
    grid->RefreshCell(-1, 0);
    EXPECT_EQ(grid->GetRepaintCounts().Cells, before + 2);
    EXPECT_EQ(grid->drawn.size(), 1u);
}

TEST_F(PaintPipelineTest, UpdateCellSkipsACellOutsideTheClientArea) {
    grid->SetRows(100);
    TCellInfo* far = grid->Cells(90, 0);
    grid->drawn.clear();
    grid->UpdateCell(grid->GetCanvas(), far, 0, 0, false, true);
    EXPECT_TRUE(grid->drawn.empty());
    TCellInfo* near = grid->Cells(0, 0);
    grid->UpdateCell(grid->GetCanvas(), near, 0, 0, false, true);
    ASSERT_EQ(grid->drawn.size(), 1u);
    EXPECT_TRUE(grid->drawn[0].Flag);
}

// ---- Invalidation ----

TEST_F(PaintPipelineTest, InternalUpdateInvalidatesThePartInsideTheClientArea) {
    const HWND h = grid->GetHandle();
    TRect update;
    const TRect outside{5000, 5000, 5100, 5100};
    EXPECT_FALSE(grid->InternalUpdate(h, &outside, false));
    EXPECT_FALSE(GetUpdateRect(h, update));
    const TRect partly{-20, 10, 30, 40};
    EXPECT_TRUE(grid->InternalUpdate(h, &partly, false));
    ASSERT_TRUE(GetUpdateRect(h, update));
    EXPECT_EQ(update, (TRect{0, 10, 30, 40}));
    EXPECT_FALSE(grid->GetInvalidating());
    const TRect empty{};
    EXPECT_TRUE(grid->InternalUpdate(h, &empty, false));
    ASSERT_TRUE(GetUpdateRect(h, update));
    EXPECT_EQ(update, (TRect{0, 0, grid->GetClientWidth(), grid->GetClientHeight()}));
}

// ---- Colours ----

struct LightenCase {
    const char* name;
    TColor colour, blend;
    bool darken;
    TColor expected;
};

class LightenColorTest : public ::testing::TestWithParam<LightenCase> {};

TEST_P(LightenColorTest, Channels) {
    const LightenCase& c = GetParam();
    EXPECT_EQ(TCustomKivGrid::LightenColor(c.colour, c.blend, c.darken), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LightenColorTest,
    ::testing::Values(
        // Midpoint 191.5, then 211.6, rounded to 212.
        LightenCase{"WhiteOverGray", clWhite, clGray, false, static_cast<TColor>(0xD4D4D4)},
        // 0, then 135, darkened by (122 - 135) / 4 to 138.25.
        LightenCase{"BlackDarkened", clBlack, clBlack, true, static_cast<TColor>(0x8A8A8A)},
        // System colours go through their RGB: button face (212, 208, 200).
        LightenCase{"SystemColourTranslated", clBtnFace, clBtnFace, false, static_cast<TColor>(0xD7DADC)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaintPipelineTest, SelectionTintFollowsFocusAndRange) {
    EXPECT_EQ(grid->BrushColor(clWhite, false), clWhite);
    // Without the input focus: lightened towards gray.
    EXPECT_EQ(grid->BrushColor(clWhite, true), TCustomKivGrid::LightenColor(clWhite, clGray, false));
    grid->SetFocus();
    Pump();
    ASSERT_EQ(GetFocus(), grid->GetHandle());
    EXPECT_EQ(grid->BrushColor(clWhite, true), grid->GetFocusColor());
    grid->SelectCells(0, 0, 1, 1);
    EXPECT_EQ(grid->BrushColor(clWhite, true), TCustomKivGrid::LightenColor(clWhite, clHighlight, true));
}

TEST_F(PaintPipelineTest, FrameTintMixesWithTheFocusColoursRealBytes) {
    // clHighlight is (10, 36, 106): white mixes to 0.4 * 255 + 0.6 * byte.
    EXPECT_EQ(grid->GetTransColor(clWhite), static_cast<TColor>(108 | (124 << 8) | (166 << 16)));
}

// Fill with the brush the outer rectangle without the inner one; the right
// and bottom bands start where the inner rectangle ends.
TEST(FillExcludeRectTest, BandsAroundTheInnerRectangle) {
    TBitmap bitmap(20, 20);
    TCanvas& canvas = *bitmap.Canvas();
    canvas.GetBrush()->SetColor(clWhite);
    canvas.FillRect(TRect{0, 0, 20, 20});
    canvas.GetBrush()->SetColor(clRed);
    TCustomKivGrid::FillExcludeRect(&canvas, TRect{0, 0, 20, 20}, TRect{5, 5, 10, 10});
    EXPECT_EQ(canvas.GetPixel(2, 2), clRed);
    EXPECT_EQ(canvas.GetPixel(7, 7), clWhite);
    EXPECT_EQ(canvas.GetPixel(9, 7), clWhite);
    EXPECT_EQ(canvas.GetPixel(10, 7), clRed);  // the right band starts at Inner.Right
    EXPECT_EQ(canvas.GetPixel(7, 10), clRed);  // the bottom band starts at Inner.Bottom
    canvas.GetBrush()->SetColor(clBlue);
    TCustomKivGrid::FillExcludeRect(&canvas, TRect{0, 0, 20, 20}, TRect{0, 0, 20, 20});
    EXPECT_EQ(canvas.GetPixel(2, 2), clRed);
    TCustomKivGrid::FillExcludeRect(&canvas, TRect{0, 0, 20, 20}, TRect{});
    EXPECT_EQ(canvas.GetPixel(7, 7), clBlue);
}

// ---- Queries ----

TEST(GetDrawRectTest, PlacementIsNotClamped) {
    const TRect r{10, 10, 30, 30};
    EXPECT_EQ(TCustomKivGrid::GetDrawRect(r, 6, 4, taCenter, vtaCenter), (TRect{17, 18, 23, 22}));
    EXPECT_EQ(TCustomKivGrid::GetDrawRect(r, 40, 4, taCenter, vtaTop), (TRect{10, 10, 50, 14}));
    EXPECT_EQ(TCustomKivGrid::GetDrawRect(r, 40, 4, taRightJustify, vtaBottom), (TRect{-10, 26, 30, 30}));
}

TEST_F(PaintPipelineTest, LabelsAndPriorVisibleIndexes) {
    EXPECT_EQ(grid->GetCellLabel(0, 0), u"A1");
    EXPECT_EQ(grid->GetCellLabel(0, 26), u"AA1");
    EXPECT_EQ(grid->GetCellLabel(-1, 3), u"");
    grid->SetRowVisible(0, false);
    grid->SetRowVisible(2, false);
    EXPECT_EQ(grid->GetPriorVisibleRow(0), 0);
    EXPECT_EQ(grid->GetPriorVisibleRow(2), 1);
    EXPECT_EQ(grid->GetPriorVisibleRow(3), 3);
}

TEST_F(PaintPipelineTest, PrecedingRaisedNeighbourTakesTheOverride) {
    EXPECT_FALSE(grid->PrecedingCol3D(1, 0));  // no row-title band on an invoice
    EXPECT_FALSE(grid->PrecedingCol3D(1, 2));
    grid->Cells(1, 1)->SetCtl3D(true);
    EXPECT_TRUE(grid->PrecedingCol3D(1, 2));
    EXPECT_TRUE(grid->PrecedingRow3D(2, 1));
    grid->OnGetCellData = [](TObject*, int Row, int Col, TCellData* Data) {
        if (Row == 1 && Col == 1) Data->SetCtl3D(false);
    };
    EXPECT_FALSE(grid->PrecedingCol3D(1, 2));
    EXPECT_FALSE(grid->PrecedingCol3D(9, 9));
}

}  // namespace
}  // namespace kiv
