// Sizes, margins and units of the grid: the running edges, pixel and unit
// sizes through hiding, showing and unit switches, default sizes, margins and
// spaces, size tips, the walkers over hidden runs and automatic row heights.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Text.h"
#include "platform/print/PrintUnits.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

// The default grid used here has 4 rows of 18 px and 4 columns of 60 px, so its body is 240x72.
class SizesTest : public test::GridTest<> {
protected:
    SizesTest() : GridTest(test::GridHost::Form) {}

    // `Height` is the shown size and is 0 for a hidden row; `SavedHeight` and `UnitHeight` carry
    // the remembered size.
    const TRowInfo& row(int r) const { return grid->GetRowInfos()[static_cast<std::size_t>(r)]; }
    TKivColumn& column(int c) const { return *grid->GetColumns(c); }

    // The running edges match the sizes, and each column knows its index.
    void expectEdgesConsistent() const {
        // `GetRowsH(r)` is the running bottom edge including row r; default rows give 18, 36, 54
        // and 72.
        int bottom = 0;
        for (int r = 0; r < grid->GetRows(); ++r) {
            bottom += row(r).Height;
            // An `ASSERT` here leaves only this helper, so the calling test continues with its
            // later checks.
            ASSERT_EQ(grid->GetRowsH(r), bottom) << "row " << r;
        }
        int right = 0;
        for (int c = 0; c < grid->GetCols(); ++c) {
            right += column(c).GetWidth();
            ASSERT_EQ(grid->GetColsW(c), right) << "column " << c;
            ASSERT_EQ(column(c).GetColIndex(), c);
        }
        EXPECT_EQ(grid->GetTotalWidth(), grid->GetGridWidth());
        EXPECT_EQ(grid->GetTotalHeight(), grid->GetGridHeight());
    }
};

// ---- Running edges ----

TEST_F(SizesTest, EdgesOutsideTheSheetAreZero) {
    // Indices outside the sheet give zero edges and sizes, and count as visible.
    EXPECT_EQ(grid->GetColsW(-1), 0);
    EXPECT_EQ(grid->GetColsW(4), 0);
    EXPECT_EQ(grid->GetRowsH(-1), 0);
    EXPECT_EQ(grid->GetRowsH(4), 0);
    EXPECT_EQ(grid->GetColsW(3), 240);
    EXPECT_EQ(grid->GetRowsH(3), 72);
    EXPECT_EQ(grid->GetInnerWidth(), 240);
    EXPECT_EQ(grid->GetInnerHeight(), 72);
    EXPECT_EQ(grid->GetColWidth(4), 0);
    EXPECT_EQ(grid->GetRowHeight(-1), 0);
    EXPECT_EQ(grid->GetPhyColWidth(-1), 0.0);
    EXPECT_TRUE(grid->GetRowVisible(9));
    EXPECT_TRUE(grid->GetColVisible(-1));
}

TEST_F(SizesTest, EdgesFollowEverySizeChange) {
    // Column 1 becomes 100 wide, so the right edge of column 3 is 60 + 100 + 60 + 60 = 280.
    grid->SetColWidth(1, 100);
    expectEdgesConsistent();
    EXPECT_EQ(grid->GetColsW(3), 280);
    grid->SetRowHeight(0, 30);
    expectEdgesConsistent();
    grid->SetColVisible(0, false);
    expectEdgesConsistent();
    // A hidden column 0 has width 0, so its running edge is 0.
    EXPECT_EQ(grid->GetColsW(0), 0);
    grid->SetRowVisible(2, false);
    expectEdgesConsistent();
    grid->SetDefaultColWidth(50);
    expectEdgesConsistent();
    grid->SetCols(7);
    expectEdgesConsistent();
    grid->SetRows(9);
    expectEdgesConsistent();
}

TEST_F(SizesTest, GridSizeCountsMarginsAndShadow) {
    EXPECT_EQ(grid->GetShadowWidth(), 0);
    // The extra 60 is the margins, 30 on each side, as the left-margin test also shows.
    EXPECT_EQ(grid->GetGridWidth(), 240 + 60);
    TKivGridOptions options = grid->GetOptions();
    // Turning on the shadow adds 3 px to the height.
    grid->SetOptions(options.Include(kgoShadow));
    EXPECT_EQ(grid->GetShadowWidth(), 3);
    EXPECT_EQ(grid->GetGridHeight(), 72 + 60 + 3);
    EXPECT_EQ(grid->GetTotalHeight(), 72 + 60 + 3);
}

// ---- Units ----

TEST_F(SizesTest, SwitchingUnitsKeepsPixelSizes) {
    // The unit sizes are 60 px = 60 / 96 * 25.4 = 15.875 mm wide and 18 px = 4.7625 mm high,
    // rounded to a whole 5 mm. Pixel sizes stay as they were.
    grid->SetUnitType(utMillimeter);
    EXPECT_DOUBLE_EQ(column(0).GetPhyWidth(), 15.875);
    EXPECT_DOUBLE_EQ(row(0).UnitHeight, 5.0);  // vertical millimetres are whole
    EXPECT_EQ(column(0).GetWidth(), 60);
    EXPECT_EQ(row(0).Height, 18);
    // In inches, 60 / 96 = 0.625 and 18 / 96 = 0.1875.
    grid->SetUnitType(utInch);
    EXPECT_DOUBLE_EQ(grid->GetPhyColWidth(0), 0.625);
    EXPECT_DOUBLE_EQ(grid->GetPhyRowHeight(0), 0.1875);
    grid->SetUnitType(utPixel);
    EXPECT_DOUBLE_EQ(grid->GetPhyRowHeight(0), 18.0);
    EXPECT_EQ(grid->GetRowHeight(0), 18);
}

// Hide a 25-pixel row and a 61-pixel column in one unit, switch to another
// while hidden, show them again: the pixel sizes come back exactly (25 px is
// 6.6 mm, which the vertical conversion rounds to 7 mm = 26 px).
TEST_F(SizesTest, HidingShowingAndSwitchingUnitsGiveBackThePixelSize) {
    struct Case {
        const char* name;
        TUnitType whileSizing;
        TUnitType whileHidden;
    };
    const Case cases[] = {
        {"pixel", utPixel, utPixel},
        {"millimetre", utMillimeter, utMillimeter},
        {"inch", utInch, utInch},
        {"pixel to millimetre", utPixel, utMillimeter},
        {"millimetre to inch", utMillimeter, utInch},
        {"millimetre to pixel", utMillimeter, utPixel},
        {"inch to pixel", utInch, utPixel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        grid->SetUnitType(c.whileSizing);
        grid->SetRowHeight(1, 25);
        grid->SetColWidth(2, 61);
        // Read before hiding, so that the size reported while hidden can be checked against it
        // when the unit does not change.
        const double unitHeight = row(1).UnitHeight;
        grid->SetRowVisible(1, false);
        grid->SetColVisible(2, false);
        EXPECT_EQ(row(1).Height, 0);
        EXPECT_EQ(column(2).GetWidth(), 0);
        EXPECT_FALSE(grid->GetRowVisible(1));
        EXPECT_EQ(grid->GetRowHeight(1), 25);  // the saved size while hidden
        EXPECT_EQ(grid->GetColWidth(2), 61);
        if (c.whileSizing == c.whileHidden) {
            EXPECT_DOUBLE_EQ(grid->GetPhyRowHeight(1), unitHeight);
        }
        // The unit changes while the row and column are hidden, so the restored size must come
        // from the saved pixels, not the old unit size.
        grid->SetUnitType(c.whileHidden);
        grid->SetRowVisible(1, true);
        grid->SetColVisible(2, true);
        EXPECT_EQ(row(1).Height, 25);
        EXPECT_EQ(row(1).SavedHeight, 25);
        EXPECT_EQ(column(2).GetWidth(), 61);
        // After showing again, the unit height is recomputed from the 25 saved pixels in the
        // current unit.
        EXPECT_DOUBLE_EQ(row(1).UnitHeight, c.whileHidden == utPixel  ? 25.0
                                            : c.whileHidden == utInch ? grid->PixelToYInch(25)
                                                                      : grid->PixelToYmm(25));
        expectEdgesConsistent();
    }
}

TEST_F(SizesTest, UnitConversionsAreThePrintUnitsOnes) {
    // 720 pixels at 96 dpi are 190.5 mm: rounded to whole millimetres with
    // ties to even, as everywhere else in the package.
    EXPECT_DOUBLE_EQ(grid->PixelToYmm(720), 190.0);
    // The cases include 0, the 720 tie case and a large value, and compare the grid's conversions
    // with the `PrintUnits` functions.
    for (int px : {0, 1, 37, 240, 719, 720, 721, 100000}) {
        SCOPED_TRACE(px);
        EXPECT_EQ(grid->PixelToYmm(px), PixelToYmm(px));
        EXPECT_EQ(grid->PixelToXmm(px), PixelToXmm(px));
        EXPECT_EQ(grid->XmmToPixel(px / 3.0), XmmToPixel(px / 3.0));
        EXPECT_EQ(grid->YInchToPixel(px / 7.0), YInchToPixel(px / 7.0));
    }
}

TEST_F(SizesTest, RowHeightSetters) {
    grid->SetRowVisible(1, false);
    // Giving a hidden row a height makes it visible again.
    grid->SetRowHeight(1, 30);
    EXPECT_TRUE(grid->GetRowVisible(1));
    EXPECT_EQ(row(1).Height, 30);
    // A negative height is stored as 0, both shown and saved, and the row stays visible.
    grid->SetRowHeight(2, -5);
    EXPECT_EQ(row(2).Height, 0);
    EXPECT_EQ(row(2).SavedHeight, 0);
    EXPECT_TRUE(grid->GetRowVisible(2));
    grid->SetUnitType(utMillimeter);
    // 10 mm is 10 / 25.4 * 96 = 37.8 px, stored as 38; the unit size stays exactly 10.
    grid->SetPhyRowHeight(0, 10.0);
    EXPECT_EQ(row(0).Height, 38);
    EXPECT_DOUBLE_EQ(grid->GetPhyRowHeight(0), 10.0);
    grid->SetPhyRowHeight(0, -1.0);
    EXPECT_EQ(row(0).Height, 0);
    EXPECT_DOUBLE_EQ(row(0).UnitHeight, 0.0);
    expectEdgesConsistent();
}

// Without a window handle, both setters leave the default 18 px height.
TEST_F(SizesTest, RowSettersNeedTheWindowHandle) {
    TKivGrid loose(nullptr);
    loose.SetRowHeight(0, 40);
    loose.SetPhyRowHeight(0, 40);
    EXPECT_EQ(loose.GetRowHeight(0), 18);
}

TEST_F(SizesTest, RowEventsFireOutsideBatches) {
    std::vector<std::string> seen;
    grid->OnRowHeightChanged = [&](TObject*, int Row) { seen.push_back("height " + std::to_string(Row)); };
    grid->OnRowVisibleChanged = [&](TObject*, int Row) { seen.push_back("visible " + std::to_string(Row)); };
    grid->SetRowHeight(2, 40);
    grid->SetRowVisible(3, false);
    // Setting the state a row already has raises no event.
    grid->SetRowVisible(3, false);  // unchanged: nothing
    grid->BeginUpdate();
    grid->SetRowHeight(1, 40);  // the batch recomputes at its end
    // Changes inside a batch raise no event; only the height is applied.
    grid->EndUpdate();
    EXPECT_EQ(seen, (std::vector<std::string>{"height 2", "visible 3"}));
    EXPECT_EQ(row(1).Height, 40);
    expectEdgesConsistent();
}

// ---- Default sizes ----

TEST_F(SizesTest, NewDefaultRowHeightReachesDefaultRowsOnly) {
    // Rows 2 and 0 get their own sizes before the new default height is set.
    grid->SetRowHeight(2, 25);
    grid->SetRowVisible(3, false);
    grid->SetRowHeight(0, 30);
    grid->SetRowVisible(0, false);  // hidden with a size of its own
    // Only rows still at the default follow the new height. Row 2 keeps 25, hidden row 3 saves 20,
    // hidden row 0 keeps its saved 30, and showing them brings out those saved sizes.
    grid->SetDefaultRowHeight(20);
    EXPECT_EQ(grid->GetDefaultRowHeight(), 20);
    EXPECT_EQ(row(1).Height, 20);
    EXPECT_EQ(row(2).Height, 25);
    EXPECT_EQ(row(3).Height, 0);
    EXPECT_EQ(row(3).SavedHeight, 20);
    EXPECT_EQ(row(0).SavedHeight, 30);
    grid->SetRowVisible(3, true);
    grid->SetRowVisible(0, true);
    EXPECT_EQ(row(3).Height, 20);
    EXPECT_EQ(row(0).Height, 30);
    expectEdgesConsistent();
    // A default below 1 is ignored.
    grid->SetDefaultRowHeight(0);  // below 1: ignored
    EXPECT_EQ(grid->GetDefaultRowHeight(), 20);
}

TEST_F(SizesTest, NewDefaultColumnWidthReachesDefaultColumnsOnly) {
    // The same rule for columns. Hidden column 0 keeps its saved 80, while hidden column 1 was at
    // the default and so saves 50; column 2 keeps 90 and column 3 becomes 50.
    grid->SetColWidth(0, 80);
    grid->SetColVisible(0, false);
    grid->SetColVisible(1, false);
    grid->SetColWidth(2, 90);
    grid->SetDefaultColWidth(50);
    EXPECT_EQ(column(0).GetSavedWidth(), 80);
    EXPECT_EQ(column(1).GetSavedWidth(), 50);
    EXPECT_EQ(column(2).GetWidth(), 90);
    EXPECT_EQ(column(3).GetWidth(), 50);
    EXPECT_EQ(grid->GetDefaultColWidth(), 50);
    expectEdgesConsistent();
}

// ---- Visibility walkers ----

TEST_F(SizesTest, WalkersStepOverHiddenRuns) {
    // Rows 1 and 2 are hidden and row 4 has zero height; for the walkers both count as having no
    // height.
    grid->SetRows(6);
    grid->SetRowVisible(1, false);
    grid->SetRowVisible(2, false);
    grid->SetRowHeight(4, 0);
    struct Case {
        const char* name;
        int (TCustomKivGrid::*walk)(int) const;
        int from, expected;
    };
    // `GetFirstNoHeightRow` returns the start of the sizeless run directly above the row, or the
    // row itself when the row above has a size. `GetLastNoHeightRow` returns the end of the run
    // directly below. `GetNextVisibleRow` returns the next row with a size.
    const Case cases[] = {
        {"first of the run above", &TCustomKivGrid::GetFirstNoHeightRow, 3, 1},
        {"row above has a size", &TCustomKivGrid::GetFirstNoHeightRow, 1, 1},
        {"row 0", &TCustomKivGrid::GetFirstNoHeightRow, 0, 0},
        {"last of the run below", &TCustomKivGrid::GetLastNoHeightRow, 0, 2},
        {"zero height counts", &TCustomKivGrid::GetLastNoHeightRow, 3, 4},
        {"row below has a size", &TCustomKivGrid::GetLastNoHeightRow, 4, 4},
        {"next visible", &TCustomKivGrid::GetNextVisibleRow, 1, 3},
        {"next visible skips zero height", &TCustomKivGrid::GetNextVisibleRow, 4, 5},
    };
    // Each case calls its walker through the member pointer.
    for (const Case& c : cases) EXPECT_EQ((grid.get()->*c.walk)(c.from), c.expected) << c.name;
}

TEST_F(SizesTest, NextVisibleColumnIsTheIndexItselfWhenAllLaterAreHidden) {
    grid->SetColVisible(2, false);
    grid->SetColVisible(3, false);
    // Columns 2 and 3 are hidden and none later is visible, so `GetNextVisibleCol` returns the
    // index it was given. Index 4 is past the end, and its run above is columns 2 to 3.
    EXPECT_EQ(grid->GetNextVisibleCol(2), 2);
    EXPECT_EQ(grid->GetNextVisibleCol(1), 1);
    EXPECT_EQ(grid->GetFirstNoWidthCol(4), 2);
    EXPECT_EQ(grid->GetLastNoWidthCol(1), 3);
}

// ---- Focusable cells and repaint strips ----

TEST_F(SizesTest, ACellTakesTheFocusOnlyWithRoomToShowIt) {
    grid->SetRowVisible(1, false);
    // The first argument is the flat index row * 4 + col. A cell in hidden row 1 cannot take the
    // focus, nor can index 16, which lies past the 4x4 sheet.
    EXPECT_TRUE(grid->CellCanSetFocus(0 * 4 + 2, true));
    EXPECT_FALSE(grid->CellCanSetFocus(1 * 4 + 2, true));
    EXPECT_FALSE(grid->CellCanSetFocus(16, false));
    // The event rejects row 3 when the second argument is true, and is not consulted when it is
    // false.
    grid->OnBeforeEnterCell = [](TObject*, int Row, int, bool& CanSelect) { CanSelect = Row != 3; };
    EXPECT_FALSE(grid->CellCanSetFocus(3 * 4 + 0, true));
    EXPECT_TRUE(grid->CellCanSetFocus(3 * 4 + 0, false));
}

TEST_F(SizesTest, RepaintStripsStartAtTheMergesReachingThem) {
    grid->CalViewRegion();
    // Without merges the strip starts at each row's or column's own top or left edge (2 * 18 = 36,
    // 2 * 60 = 120).
    EXPECT_EQ(grid->GetMinRowsH(2), 36);
    EXPECT_EQ(grid->GetMinColsW(2), 120);
    TCellInfo* master = grid->Cells(1, 1);
    // Making (1, 1) a 2x2 master that covers rows 1 to 2 and columns 1 to 2 moves the strip start
    // for row 2 and column 2 up to that master's edges, while row 3 is unaffected.
    master->SetRows(2);
    master->SetCols(2);
    EXPECT_EQ(grid->GetMinRowsH(2), 18);  // the top of row 1
    EXPECT_EQ(grid->GetMinColsW(2), 60);  // the left of column 1
    EXPECT_EQ(grid->GetMinRowsH(3), 54);
}

// ---- Margins and spaces ----

TEST_F(SizesTest, MarginsBelongToInvoicesAndSpacesToTheDesk) {
    grid->SetLeftMargin(50);
    EXPECT_EQ(grid->GetLeftMargin(), 50);
    EXPECT_DOUBLE_EQ(grid->GetPhyLeftMargin(), 50.0);
    // 240 of body, the new 50 left margin and the 30 right margin.
    EXPECT_EQ(grid->GetTotalWidth(), 240 + 50 + 30);
    // A negative margin is ignored.
    grid->SetLeftMargin(-1);
    EXPECT_EQ(grid->GetLeftMargin(), 50);
    grid->SetUnitType(utMillimeter);
    grid->SetPhyTopMargin(10.0);
    // 10 mm is stored as 38 px, and the 19 px bottom margin reads back as 19 / 96 * 25.4 = 5.03 mm
    // rounded to 5.
    EXPECT_EQ(grid->GetTopMargin(), 38);
    EXPECT_DOUBLE_EQ(grid->GetPhyTopMargin(), 10.0);
    grid->SetBottomMargin(19);
    EXPECT_DOUBLE_EQ(grid->GetPhyBottomMargin(), 5.0);
    grid->SetLeftSpace(25);
    EXPECT_EQ(grid->GetLeftSpace(), 25);
    EXPECT_EQ(grid->GetOriginX(), 25);

    // On an `gtExcel` grid the margins stay 0, the left space is pinned to the title width and the
    // bottom space to 0, so the total width does not change.
    grid->SetGridType(gtExcel);
    const int total = grid->GetTotalWidth();
    grid->SetLeftMargin(7);
    grid->SetPhyRightMargin(7);
    grid->InternalSetTopMargin(7);
    grid->SetLeftSpace(7);
    grid->SetBottomSpace(7);
    EXPECT_EQ(grid->GetLeftMargin(), 0);
    EXPECT_EQ(grid->GetRightMargin(), 0);
    EXPECT_EQ(grid->GetTopMargin(), 0);
    EXPECT_EQ(grid->GetLeftSpace(), grid->GetTitleWidth());
    EXPECT_EQ(grid->GetBottomSpace(), 0);
    EXPECT_EQ(grid->GetTotalWidth(), total);
}

// ---- Size tips ----

TEST_F(SizesTest, SizeTipsUseTheHorizontalConversions) {
    EXPECT_EQ(grid->WidthInfo(60), u"宽度: 60 像素");
    grid->SetUnitType(utMillimeter);
    // 15.875 mm shown with two decimals gives 15.88. The 18 px height uses the unrounded
    // horizontal conversion (4.76), not the whole-millimetre vertical one.
    EXPECT_EQ(grid->WidthInfo(60), u"宽度: 15.88 毫米 (60 像素)");
    EXPECT_EQ(grid->HeightInfo(18), u"高度: 4.76 毫米 (18 像素)");
    grid->SetUnitType(utInch);
    // 60 / 96 = 0.625 in, shown as 0.63.
    EXPECT_EQ(grid->HeightInfo(60), u"高度: 0.63 英寸 (60 像素)");
}

// ---- Automatic heights ----

class AutoHeightTest : public SizesTest {
protected:
    // The height DrawText gives a text in the grid's font at a width.
    int measured(const WideString& Text, int Width) {
        // With `DT_CALCRECT` the call only measures, widening the rectangle's height to fit the
        // wrapped text; the 1x1 bitmap just supplies a device context.
        TBitmap bitmap(1, 1);
        TCanvas& canvas = *bitmap.Canvas();
        canvas.GetFont()->Assign(*grid->GetFont());
        TRect r{0, 0, Width, 0};
        DrawText(canvas.GetHandle(), Text, r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
        return r.Height();
    }
};

TEST_F(AutoHeightTest, RowFitsItsTallestAutoHeightCell) {
    column(1).SetAutoHeight(true);
    grid->Cells(0, 1)->SetText(u"one\r\ntwo\r\nthree\r\nfour");
    // The width is 60 - 3 - 4 = 53, the same width used for the single-character check below.
    const int expected = 2 + 2 + measured(u"one\r\ntwo\r\nthree\r\nfour", 60 - 3 - 4);
    ASSERT_GT(expected, 18);
    // Storing the text repaints the cell on a shown grid, and painting
    // wrapped text may already fit the row; squeeze it again so the
    // recomputation has work to do.
    grid->SetRowHeight(0, 18);
    // Returns true when the row height changed and false when the row already fits; column 1 is
    // the one that sets the height.
    EXPECT_TRUE(grid->CalAutoHeight_Row(0));
    EXPECT_EQ(row(0).Height, expected);
    EXPECT_FALSE(grid->CalAutoHeight_Row(0));  // already fitted
    EXPECT_EQ(grid->GetMaxRowAutoHeightIndex(0), 1);
    // The height never drops below the 18 px default, even for one short line.
    EXPECT_EQ(grid->GetRowAutoHeight(0, 0, u"x"), std::max(18, 2 + 2 + measured(u"x", 53)));
    expectEdgesConsistent();
}

TEST_F(AutoHeightTest, RecomputingNeverRevealsHiddenRows) {
    column(0).SetAutoHeight(true);
    for (int r = 0; r < 4; ++r) grid->Cells(r, 0)->SetText(u"a\r\nb\r\nc");
    grid->SetRowVisible(1, false);
    grid->SetRowHeight(2, 0);  // filtered or collapsed: no height
    // Automatic heights are computed only for rows that have a size; hidden and zero-height rows
    // stay at 0, whether computed for the whole grid or for one column.
    grid->CalAutoHeight();
    EXPECT_GT(row(0).Height, 18);
    EXPECT_EQ(row(1).Height, 0);
    EXPECT_FALSE(row(1).Visible);
    EXPECT_EQ(row(2).Height, 0);
    EXPECT_GT(row(3).Height, 18);
    grid->CalAutoHeight_Col(0);
    EXPECT_EQ(row(1).Height, 0);
    EXPECT_EQ(row(2).Height, 0);
    expectEdgesConsistent();
}

TEST_F(AutoHeightTest, HidingOneColumnKeepsRoomForTheOthers) {
    column(0).SetAutoHeight(true);
    column(1).SetAutoHeight(true);
    grid->Cells(0, 0)->SetText(u"a\r\nb\r\nc\r\nd");
    grid->Cells(0, 1)->SetText(u"a\r\nb");
    grid->CalAutoHeight();
    const int fitted = row(0).Height;
    grid->SetColVisible(1, false);
    // Column 0's four lines still need the fitted height after column 1 is hidden, so the row
    // keeps it.
    EXPECT_EQ(row(0).Height, fitted);
}

TEST_F(AutoHeightTest, VerticalTextStacksItsCharacters) {
    TCellInfo* cell = grid->Cells(0, 0);
    cell->SetVerticalText(true);
    cell->SetVerticalTextSpace(3);
    TBitmap bitmap(1, 1);
    TCanvas& canvas = *bitmap.Canvas();
    canvas.GetFont()->Assign(*grid->GetFont());
    // A turned bracket counts its width; a space one pixel.
    const int expected = 2 + 2 + (canvas.TextHeight(u"a") + 3) + (canvas.TextWidth(u"(") + 3) +
                         (canvas.TextHeight(u"b") + 3) + (3 + 1) + (canvas.TextHeight(u"c") + 3) - 3;
    EXPECT_EQ(grid->GetRowAutoHeight(0, 0, u"a(b c"), std::max(expected, 18));
    // A default row height above the measure wins, since the result is the larger of the two.
    grid->SetDefaultRowHeight(200);
    EXPECT_EQ(grid->GetRowAutoHeight(0, 0, u"a(b c"), 200);
}

TEST_F(AutoHeightTest, OverrideRecordChangesTheMeasure) {
    column(0).SetAutoHeight(true);
    const WideString text = u"x\r\ny";
    const int plain = grid->GetRowAutoHeight(0, 0, text);
    // A top text margin of 20 set through the data event raises the measured height by 18.
    grid->OnGetCellData = [](TObject*, int, int, TCellData* Data) { Data->SetTextTMargin(20); };
    EXPECT_EQ(grid->GetRowAutoHeight(0, 0, text), plain + 18);
}

// ---- Scroll steps ----

TEST_F(SizesTest, ScrollStepsSumEighteenRowsOrWhatIsLeft) {
    grid->SetRows(30);
    grid->SetRowHeight(0, 0);
    // Row 0 has no height, so the next step is row 1's 18 px.
    EXPECT_EQ(grid->GetNextRowHeight(), 18);  // row 0 has no height
    EXPECT_EQ(grid->GetNext18RowHeight(), 18 * 18);
    grid->SetRows(5);
    grid->SetRowHeight(0, 0);
    // With 5 rows and row 0 empty, only 4 rows remain, giving 4 * 18.
    EXPECT_EQ(grid->GetNext18RowHeight(), 4 * 18);
    EXPECT_EQ(grid->GetNextColWidth(), 60);
    // The sheet has 4 columns of 60 px, so eighteen steps cover all 240.
    EXPECT_EQ(grid->GetNext18ColWidth(), 240);
}

// ---- Scale ----

// A linear walk would take minutes here; the cumulative tables answer at once.
TEST_F(SizesTest, GeometryQueriesStayFastOnAMillionRows) {
    grid->SetRows(1'000'000);
    ASSERT_EQ(grid->GetRows(), 1'000'000);
    const auto start = std::chrono::steady_clock::now();
    long long sum = 0;
    for (int i = 0; i < 200'000; ++i) {
        // 199999 * 7919 is about 1.58e9, which still fits in an int, so r stays in 0 to 999999.
        const int r = (i * 7919) % 1'000'000;
        sum += grid->GetRowsH(r) + grid->GetColsW(i % 4);
        int row = -1, col = -1;
        const TRect cell = grid->GetCellRect(r, i % 4);
        // A point one pixel inside the cell's rectangle must map back to the same row and column.
        grid->HintCellFromPoint(TPoint{cell.Left + 1, cell.Top + 1}, row, col);
        ASSERT_EQ(row, r);
        ASSERT_EQ(col, i % 4);
    }
    EXPECT_GT(sum, 0);
    // 200000 rounds of edge, rectangle and hit queries must finish within 20 seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
}  // namespace kiv
