// TCellInfo's side of merged areas: the span setters (cutting, widening over
// touched areas, handing the area to its top-left cell), the cover marks,
// the cell's rectangles, its neighbours and its own repaint.  Every case
// ends with the grid's merge checker.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

using test::masters;
using test::narrow;

class CellMergeTest : public test::GridTest<> {
protected:
    void shapeGrid() override {
        grid->SetBounds(0, 0, 800, 600);  // every cell of the sheet on screen
        grid->SetRows(8);
        grid->SetCols(8);
    }
    void expectSound() const { EXPECT_EQ(narrow(grid->CheckMergeInvariants()), ""); }
    int cellRepaints() const { return grid->GetRepaintCounts().Cells; }
};

// ---- Span setters ----

struct SpanCase {
    const char* name;
    std::function<void(TCustomKivGrid&)> act;
    std::vector<std::string> masters;
};

class SpanSetterTest : public CellMergeTest, public ::testing::WithParamInterface<SpanCase> {};

TEST_P(SpanSetterTest, LeavesTheseMastersAndASoundSheet) {
    GetParam().act(*grid);
    EXPECT_EQ(masters(*grid), GetParam().masters);
    expectSound();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpanSetterTest,
    ::testing::Values(
        SpanCase{"Columns", [](TCustomKivGrid& g) { g.Cells(1, 1)->SetCols(3); }, {"1,1:1x3"}},
        SpanCase{"Rows", [](TCustomKivGrid& g) { g.Cells(1, 1)->SetRows(4); }, {"1,1:4x1"}},
        SpanCase{"BothWays",
                 [](TCustomKivGrid& g) {
                     g.Cells(2, 2)->SetRows(2);
                     g.Cells(2, 2)->SetCols(3);
                 },
                 {"2,2:2x3"}},
        SpanCase{"ZeroAndNegativeIgnored",
                 [](TCustomKivGrid& g) {
                     g.Cells(1, 1)->SetCols(2);
                     g.Cells(1, 1)->SetCols(0);
                     g.Cells(1, 1)->SetRows(-3);
                 },
                 {"1,1:1x2"}},
        SpanCase{"CutAtTheRightEdge", [](TCustomKivGrid& g) { g.Cells(0, 6)->SetCols(5); }, {"0,6:1x2"}},
        SpanCase{"CutAtTheBottomEdge", [](TCustomKivGrid& g) { g.Cells(5, 0)->SetRows(9); }, {"5,0:3x1"}},
        SpanCase{"ShrinkKeepsTheMaster",
                 [](TCustomKivGrid& g) {
                     g.Cells(0, 0)->SetCols(4);
                     g.Cells(0, 0)->SetCols(2);
                 },
                 {"0,0:1x2"}},
        SpanCase{"BackToOneCellLeavesTheList",
                 [](TCustomKivGrid& g) {
                     g.Cells(0, 0)->SetCols(4);
                     g.Cells(0, 0)->SetCols(1);
                 },
                 {}},
        // (0, 1) spans rows 0-2; two columns from (0, 0) take it in whole.
        SpanCase{"WidensOverATouchedAreaBelow",
                 [](TCustomKivGrid& g) {
                     g.Cells(0, 1)->SetRows(3);
                     g.Cells(0, 0)->SetCols(2);
                 },
                 {"0,0:3x2"}},
        // The combined area starts at (0, 0), which becomes the master of
        // 1 x 5; (0, 2) is covered and must not stay listed.
        SpanCase{"AreaStartingElsewhereGoesToItsTopLeftCell",
                 [](TCustomKivGrid& g) {
                     g.Cells(0, 0)->SetCols(3);
                     g.Cells(0, 2)->SetCols(3);
                 },
                 {"0,0:1x5"}},
        // Two columns from (2, 0) touch (1, 1)-(2, 1); the widened block then
        // touches (0, 0)-(1, 0), and the whole goes to (0, 0).
        SpanCase{"WideningChainsThroughAreas",
                 [](TCustomKivGrid& g) {
                     g.Cells(0, 0)->SetRows(2);
                     g.Cells(1, 1)->SetRows(2);
                     g.Cells(2, 0)->SetCols(2);
                 },
                 {"0,0:3x2"}},
        SpanCase{"CoveredCellGrowingHandsOverToItsMaster",
                 [](TCustomKivGrid& g) {
                     g.Cells(0, 0)->SetRows(2);
                     g.Cells(0, 0)->SetCols(2);
                     g.Cells(1, 1)->SetCols(3);
                 },
                 {"0,0:2x4"}},
        SpanCase{"CoveredCellShrinkingChangesNothing",
                 [](TCustomKivGrid& g) {
                     g.Cells(0, 0)->SetCols(3);
                     g.Cells(0, 1)->SetCols(1);
                 },
                 {"0,0:1x3"}},
        SpanCase{"SwallowedMasterLeavesTheList",
                 [](TCustomKivGrid& g) {
                     g.Cells(1, 1)->SetCols(2);
                     g.Cells(3, 3)->SetRows(2);
                     g.Cells(0, 0)->SetRows(6);
                     g.Cells(0, 0)->SetCols(6);
                 },
                 {"0,0:6x6"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CellMergeTest, SetColsCutsAtColumnOneHundred) {
    grid->SetCols(100);
    TCellInfo* cell = grid->Cells(2, 98);
    cell->SetCols(3);
    EXPECT_EQ(cell->GetCols(), 2);
    expectSound();
}

TEST_F(CellMergeTest, CoveredCellsAreMarkedAndNameTheirMaster) {
    TCellInfo* master = grid->Cells(1, 1);
    grid->Cells(2, 2)->SetText(u"kept");
    master->SetRows(2);
    master->SetCols(2);
    for (auto [r, c] : {std::pair{1, 2}, {2, 1}, {2, 2}}) {
        const TCellInfo* cell = grid->PeekCell(r, c);
        ASSERT_NE(cell, nullptr);
        EXPECT_FALSE(cell->GetNeedDraw());
        EXPECT_EQ(cell->GetMergeRow(), 1);
        EXPECT_EQ(cell->GetMergeCol(), 1);
    }
    EXPECT_TRUE(master->GetNeedDraw());
    EXPECT_EQ(master->GetMergeRow(), -1);
    EXPECT_EQ(grid->PeekCell(2, 2)->GetText(), u"kept");
}

// A merged area is held by its master: the positions it covers get a cell
// object, covered, only when something asks for one, so a merge of the
// whole sheet costs one cell, as its file does.
TEST_F(CellMergeTest, AMergeMakesNoCellForThePositionsItCovers) {
    grid->Cells(1, 1)->SetText(u"under");
    grid->Cells(0, 0)->SetRows(8);
    grid->Cells(0, 0)->SetCols(8);
    EXPECT_EQ(test::cellObjects(*grid), (std::vector<std::string>{"0,0", "1,1"}));
    EXPECT_FALSE(grid->PeekCell(1, 1)->GetNeedDraw());
    struct Asked {
        const char* name;
        std::function<TCellInfo*(TCustomKivGrid&)> ask;
    };
    const Asked asks[] = {
        {"PeekCell", [](TCustomKivGrid& g) { return g.PeekCell(6, 5); }},
        {"Cells", [](TCustomKivGrid& g) { return g.Cells(7, 7); }},
        {"a neighbour", [](TCustomKivGrid& g) { return g.PeekCell(3, 3)->GetRightCell(); }},
    };
    for (const Asked& a : asks) {
        SCOPED_TRACE(a.name);
        const TCellInfo* cell = a.ask(*grid);
        ASSERT_NE(cell, nullptr);
        EXPECT_FALSE(cell->GetNeedDraw());
        EXPECT_EQ(cell->GetMergeRow(), 0);
        EXPECT_EQ(cell->GetMergeCol(), 0);
    }
    EXPECT_EQ(test::cellObjects(*grid), (std::vector<std::string>{"0,0", "1,1", "3,3", "3,4", "6,5", "7,7"}));
    expectSound();
    // Undone, the merge leaves the positions nobody asked for without a cell.
    grid->Cells(0, 0)->SetRows(1);
    grid->Cells(0, 0)->SetCols(1);
    EXPECT_EQ(grid->PeekCell(5, 5), nullptr);
    EXPECT_TRUE(grid->PeekCell(6, 5)->GetNeedDraw());
    expectSound();
}

TEST_F(CellMergeTest, ShrinkingToOneCellUnmarksButKeepsTheCoveredObjects) {
    TCellInfo* master = grid->Cells(0, 0);
    master->SetCols(4);
    for (int c = 1; c < 4; ++c) ASSERT_FALSE(grid->PeekCell(0, c)->GetNeedDraw());
    master->SetCols(1);
    for (int c = 1; c < 4; ++c) {
        const TCellInfo* cell = grid->PeekCell(0, c);
        ASSERT_NE(cell, nullptr);
        EXPECT_NE(cell->PeekRecord(), nullptr);
        EXPECT_TRUE(cell->GetNeedDraw());
        EXPECT_EQ(cell->GetMergeRow(), -1);
        EXPECT_EQ(cell->GetMergeCol(), -1);
    }
    EXPECT_EQ(grid->GetMergeList()->GetCount(), 0);
    expectSound();
}

TEST_F(CellMergeTest, SpanChangeRepaintsOnceAfterItsOwnBatch) {
    const int before = grid->GetUpdateCount();
    grid->Cells(1, 1)->SetCols(3);
    EXPECT_EQ(grid->GetUpdateCount(), before);
    // The covered cells get their records without one repaint each.
    EXPECT_EQ(cellRepaints(), 0);
}

// A setter's repaint of a cell outside the window draws nothing, the focus
// mark included; a cell on screen draws itself and puts the mark back when
// its rows come near the focus cell's.
class SelfRepaintTest : public test::GridTest<> {
protected:
    SelfRepaintTest() : GridTest(test::GridHost::Form) {}
    void shapeGrid() override {
        grid->SetBounds(0, 0, 400, 300);
        grid->SetRows(400);
        grid->SetCols(4);
    }
};

TEST_F(SelfRepaintTest, OutsideTheWindowNothingIsDrawn) {
    grid->SetFocusCell(1, 1);
    const int before = grid->GetRepaintCounts().Cells;
    grid->Cells(390, 2)->SetHint(u"far");
    EXPECT_EQ(grid->GetRepaintCounts().Cells, before);
    // A cell in the rows next to the focus cell puts the mark back.
    grid->Cells(2, 2)->SetHint(u"near");
    EXPECT_EQ(grid->GetRepaintCounts().Cells, before + 2);
    // One in rows clear of it leaves the mark standing.
    grid->Cells(6, 2)->SetHint(u"apart");
    EXPECT_EQ(grid->GetRepaintCounts().Cells, before + 3);
    // Once the focus moved without a repaint the mark goes to the new cell.
    grid->SetFocusCell(1, 2);
    const int moved = grid->GetRepaintCounts().Cells;
    grid->Cells(7, 3)->SetHint(u"after");
    EXPECT_GE(grid->GetRepaintCounts().Cells, moved + 1);
}

TEST_F(CellMergeTest, DestroyedMasterLeavesTheList) {
    grid->Cells(0, 0)->SetCols(2);
    ASSERT_EQ(grid->GetMergeList()->GetCount(), 1);
    grid->ClearItem();
    EXPECT_EQ(grid->GetMergeList()->GetCount(), 0);
}

// ---- Rectangles ----

TEST_F(CellMergeTest, MasterRectangleCoversTheWholeArea) {
    TCellInfo* master = grid->Cells(1, 2);
    master->SetRows(3);
    master->SetCols(2);
    const TRect first = grid->GetCellRect(1, 2), last = grid->GetCellRect(3, 3);
    EXPECT_EQ(master->GetRect(), Rect(first.Left, first.Top, last.Right, last.Bottom));
    EXPECT_EQ(master->GetFR(), first);
    for (int r = 1; r <= 3; ++r)
        for (int c = 2; c <= 3; ++c) EXPECT_EQ(grid->PeekCell(r, c)->GetRect(), master->GetRect()) << r << c;
    EXPECT_EQ(grid->PeekCell(3, 3)->GetFR(), last);
}

TEST_F(CellMergeTest, UnmergedCellAnswersItsOwnRectangle) {
    EXPECT_EQ(grid->Cells(4, 5)->GetRect(), grid->GetCellRect(4, 5));
}

TEST_F(CellMergeTest, FrozenRowsDoNotCutAnAreaOnScreen) {
    // With nothing scrolled away, an area from the frozen row on shows whole.
    grid->SetGridType(gtExcel);
    grid->SetFixRowCount(1);
    TCellInfo* master = grid->Cells(0, 0);
    master->SetRows(6);
    EXPECT_EQ(master->GetRect().Bottom, grid->GetCellRect(5, 0).Bottom);
    expectSound();
}

TEST_F(CellMergeTest, PrintRectangleSpansTheAreaWithoutMargins) {
    TCellInfo* master = grid->Cells(1, 1);
    master->SetRows(2);
    master->SetCols(3);
    // Rows of 18 and columns of 60 pixels, from the sheet's top-left corner.
    EXPECT_EQ(master->GetPrintRect(), Rect(60, 18, 240, 54));
    EXPECT_EQ(grid->PeekCell(2, 3)->GetPrintRect(), master->GetPrintRect());
}

// ---- Neighbours ----

TEST_F(CellMergeTest, NeighboursStepOverTheSpan) {
    TCellInfo* master = grid->Cells(3, 2);
    master->SetRows(3);
    master->SetCols(2);
    const int cols = grid->GetCols();
    EXPECT_EQ(master->BottomCell(), 6 * cols + 2);
    EXPECT_EQ(master->RightCell(), 3 * cols + 4);
    EXPECT_EQ(master->LeftCell(), 3 * cols + 1);
    EXPECT_EQ(master->TopCell(), 2 * cols + 2);
    EXPECT_EQ(master->BottomCellByIndex(3 * cols + 2), 4 * cols + 2);
    EXPECT_EQ(master->RightCellByIndex(3 * cols + 2), 3 * cols + 3);
    EXPECT_EQ(master->LeftCellByIndex(3 * cols + 2), 3 * cols + 1);
    EXPECT_EQ(master->TopCellByIndex(3 * cols + 2), 2 * cols + 2);
}

TEST_F(CellMergeTest, NeighboursOffTheSheetAreMinusOne) {
    TCellInfo* corner = grid->Cells(0, 0);
    EXPECT_EQ(corner->LeftCell(), -1);
    EXPECT_EQ(corner->TopCell(), -1);
    TCellInfo* last = grid->Cells(7, 7);
    EXPECT_EQ(last->RightCell(), -1);
    EXPECT_EQ(last->BottomCell(), -1);
    // A step off the right edge does not wrap into the next row.
    EXPECT_EQ(corner->RightCellByIndex(7), -1);
    EXPECT_EQ(corner->LeftCellByIndex(8), -1);
    EXPECT_EQ(corner->BottomCellByIndex(63), -1);
    EXPECT_EQ(corner->TopCellByIndex(-1), -1);
    EXPECT_EQ(corner->BottomCellByIndex(64), -1);
}

TEST_F(CellMergeTest, NeighbourObjectsAreNeverCreated) {
    TCellInfo* cell = grid->Cells(2, 2);
    EXPECT_EQ(cell->GetLeftCell(), nullptr);
    EXPECT_EQ(cell->GetRightCell(), nullptr);
    EXPECT_EQ(grid->PeekCell(2, 1), nullptr);
    TCellInfo* below = grid->Cells(3, 2);
    EXPECT_EQ(cell->GetBottomCell(), below);
    EXPECT_EQ(grid->Cells(0, 0)->GetTopCell(), nullptr);
}

// ---- Self-drawing ----

TEST_F(CellMergeTest, DrawSelfRepaintsNothingInsideABatch) {
    TCellInfo* cell = grid->Cells(1, 1);
    grid->BeginUpdate();
    const int before = cellRepaints();
    cell->SetBackColor(clRed);
    cell->DrawSelf();
    EXPECT_EQ(cellRepaints(), before);
    grid->EndUpdate();
}

TEST_F(CellMergeTest, DrawSelfRepaintsTheCellOnce) {
    TCellInfo* cell = grid->Cells(1, 1);
    cell->DrawSelf();
    EXPECT_EQ(cellRepaints(), 1);
}

// Restore flags left behind by a removed thick frame, and how many cells
// DrawSelf repaints for them: the cell itself, its four diagonal neighbours
// and the cells across each flagged side (the flags are then cleared).
struct OutCase {
    const char* name;
    int row, col, rows, cols;
    std::vector<TRecBits> flags;
    int repaints;
};

class DrawOutCellTest : public CellMergeTest, public ::testing::WithParamInterface<OutCase> {};

TEST_P(DrawOutCellTest, RepaintsTheNeighboursAndClearsTheFlags) {
    const OutCase& c = GetParam();
    TCellInfo* cell = grid->Cells(c.row, c.col);
    grid->BeginUpdate();
    cell->SetRows(c.rows);
    cell->SetCols(c.cols);
    cell->CheckNil();
    for (TRecBits flag : c.flags) cell->PeekRecord()->Set(flag, 1);
    grid->EndUpdate();
    const int before = cellRepaints();
    cell->DrawSelf();
    EXPECT_EQ(cellRepaints() - before, c.repaints);
    EXPECT_FALSE(cell->GetLeftLineR());
    EXPECT_FALSE(cell->GetTopLineR());
    EXPECT_FALSE(cell->GetRightLineR());
    EXPECT_FALSE(cell->GetBottomLineR());
}

namespace B = CellRecBits;
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawOutCellTest,
    ::testing::Values(
        OutCase{"NoFlagRepaintsTheCellAlone", 2, 2, 1, 1, {}, 1},
        OutCase{"LeftSide", 2, 2, 1, 1, {B::LeftLineR}, 1 + 4 + 1},
        OutCase{
            "AllSides", 2, 2, 1, 1, {B::LeftLineR, B::TopLineR, B::RightLineR, B::BottomLineR}, 1 + 4 + 4},
        // Across the right side of a 3-row area: three cells.
        OutCase{"RightSideOfATallArea", 2, 2, 3, 2, {B::RightLineR}, 1 + 4 + 3},
        // At the corner only one diagonal neighbour exists.
        OutCase{"CornerCellInside", 0, 0, 1, 1, {B::RightLineR}, 1 + 1 + 1},
        // On the sheet's outer edge the whole visible column (row) along
        // that edge is repainted as well: eight rows, eight columns.
        OutCase{"SheetEdgeLeft", 0, 0, 1, 1, {B::LeftLineR}, 1 + 8 + 1},
        OutCase{"SheetEdgeBottom", 7, 3, 1, 1, {B::BottomLineR}, 1 + 8 + 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CellMergeTest, FlagsSetInsideABatchWaitForTheNextDrawSelf) {
    TCellInfo* cell = grid->Cells(2, 2);
    grid->BeginUpdate();
    cell->CheckNil();
    cell->PeekRecord()->Set(CellRecBits::TopLineR, 1);
    cell->DrawSelf();
    EXPECT_TRUE(cell->GetTopLineR());
    grid->EndUpdate();
    cell->DrawSelf();
    EXPECT_FALSE(cell->GetTopLineR());
}

}  // namespace
}  // namespace kiv
