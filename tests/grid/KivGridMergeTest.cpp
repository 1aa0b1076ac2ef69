// The grid's side of merged areas: merging rectangles and the selection,
// widening a selection over touched areas, the cross flags, cutting areas
// before rows or columns go, structure changes with merged areas on the
// sheet, emptying all rows or columns, the merge checker itself, and what
// merging costs with many areas on the sheet.  The checker runs after every
// operation, and so does widening from a cell of each listed area, which
// must find that area and nothing more.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Messages.h"
#include "platform/windows/TestInput.h"
#include "tests/grid/GridTestUtil.h"
#include "tests/platform/core/ScalingTestUtil.h"
#include "tests/support/LimitedChild.h"

namespace kiv {
namespace {

using test::masters;
using test::narrow;

TGridRegion region(int FirstRow, int FirstCol, int LastRow, int LastCol) {
    return TGridRegion{FirstRow, FirstCol, LastRow, LastCol};
}

std::string describe(const TGridRegion& R) {
    return std::to_string(R.FirstRow) + "," + std::to_string(R.FirstCol) + "-" + std::to_string(R.LastRow) +
           "," + std::to_string(R.LastCol);
}

class KivGridMergeTest : public test::GridTest<> {
protected:
    KivGridMergeTest() : GridTest(test::GridHost::TopLevel, 900, 700) {}
    void shapeGrid() override {
        grid->SetBounds(0, 0, 800, 600);
        grid->SetRows(8);
        grid->SetCols(8);
    }
    void expectSound() const {
        EXPECT_EQ(narrow(grid->CheckMergeInvariants()), "");
        const TObjList& list = *grid->GetMergeList();
        for (int i = 0; i < list.GetCount(); ++i) {
            const auto* m = static_cast<const TCellInfo*>(list.Get(i));
            const TGridRegion area = region(m->GetRow(), m->GetCol(), m->GetRow() + m->GetRows() - 1,
                                            m->GetCol() + m->GetCols() - 1);
            EXPECT_EQ(describe(grid->MergedRegion(area.LastRow, area.LastCol, area.LastRow, area.LastCol)),
                      describe(area));
        }
    }
};

// ---- Merging ----

TEST_F(KivGridMergeTest, RefusedRectanglesChangeNothing) {
    const int before = grid->GetRepaintCounts().Grid;
    grid->MergeCells(2, 2, 2, 2);  // one cell
    grid->MergeCells(3, 1, 2, 4);  // rows inverted
    grid->MergeCells(1, 3, 2, 1);  // columns inverted
    grid->MergeCells(-1, 0, 2, 2);
    grid->MergeCells(0, 0, 8, 2);  // past the last row
    grid->MergeCells(0, 0, 2, 8);
    EXPECT_TRUE(masters(*grid).empty());
    EXPECT_EQ(grid->GetRepaintCounts().Grid, before);
    for (int i = 0; i < grid->GetCellList()->GetCount(); ++i) EXPECT_EQ(grid->GetCellList()->Get(i), nullptr);
}

struct MergeCase {
    const char* name;
    std::vector<TGridRegion> merges;
    std::vector<std::string> masters;
};

class MergeCellsTest : public KivGridMergeTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(MergeCellsTest, LeavesTheseMasters) {
    for (const TGridRegion& m : GetParam().merges) {
        grid->MergeCells(m.FirstRow, m.FirstCol, m.LastRow, m.LastCol);
        expectSound();
    }
    EXPECT_EQ(masters(*grid), GetParam().masters);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeCellsTest,
    ::testing::Values(MergeCase{"OneArea", {region(1, 1, 3, 2)}, {"1,1:3x2"}},
                      MergeCase{"TwoApart", {region(0, 0, 1, 1), region(4, 4, 5, 6)}, {"0,0:2x2", "4,4:2x3"}},
                      MergeCase{"WholeSheet", {region(0, 0, 7, 7)}, {"0,0:8x8"}},
                      // Overlapping an area is not refused: the span widens over it.
                      MergeCase{"OverlapWidens", {region(1, 1, 2, 2), region(2, 2, 3, 3)}, {"1,1:3x3"}},
                      MergeCase{"OverlapFromBelowRightGoesToTheTopLeft",
                                {region(2, 2, 3, 3), region(3, 0, 3, 2)},
                                {"2,0:2x4"}},
                      MergeCase{"InnerAreaSwallowed", {region(3, 3, 4, 4), region(2, 2, 5, 5)}, {"2,2:4x4"}},
                      // Merging the same master again with a smaller block shrinks it.
                      MergeCase{"SameMasterSmaller", {region(0, 0, 3, 3), region(0, 0, 1, 1)}, {"0,0:2x2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KivGridMergeTest, MergingKeepsTheCoveredContent) {
    grid->Cells(1, 2)->SetText(u"hidden");
    grid->MergeCells(1, 1, 1, 3);
    EXPECT_FALSE(grid->PeekCell(1, 2)->GetNeedDraw());
    EXPECT_EQ(grid->PeekCell(1, 2)->GetText(), u"hidden");
    grid->Cells(1, 1)->SetCols(1);
    EXPECT_TRUE(grid->PeekCell(1, 2)->GetNeedDraw());
    EXPECT_EQ(grid->PeekCell(1, 2)->GetText(), u"hidden");
    expectSound();
}

TEST_F(KivGridMergeTest, MergeSelectionMergesTheSelectedBlock) {
    grid->SelectCells(1, 1, 2, 2);
    grid->MergeSelection();
    EXPECT_EQ(masters(*grid), (std::vector<std::string>{"1,1:2x2"}));
    EXPECT_EQ(describe(grid->GetSelection()), "1,1-2,2");
    EXPECT_EQ(grid->GetState(), gsSelection);
    EXPECT_EQ(grid->GetRealRow(), 1);
    EXPECT_EQ(grid->GetRealCol(), 1);
    expectSound();
}

TEST_F(KivGridMergeTest, MergeCellsWidensAnExistingSelectionOverTheNewArea) {
    grid->SelectCells(2, 2, 2, 2);
    grid->MergeCells(1, 1, 2, 3);
    EXPECT_EQ(describe(grid->GetSelection()), "1,1-2,3");
    EXPECT_EQ(describe(grid->GetDragRect()), "1,1-2,3");
    EXPECT_EQ(grid->GetRealRow(), 2);
    EXPECT_EQ(grid->GetRealCol(), 2);
    expectSound();
}

TEST_F(KivGridMergeTest, MergeSelectionWithoutSelectionDoesNothing) {
    grid->MergeSelection();
    EXPECT_TRUE(masters(*grid).empty());
}

// ---- Widening and selecting ----

TEST_F(KivGridMergeTest, SelectionWidensOverTouchedAreasAgainAndAgain) {
    grid->MergeCells(0, 1, 1, 2);
    EXPECT_EQ(describe(grid->InternalGetSelection(0, 0, 0, 0)), "0,0-0,0");
    EXPECT_EQ(describe(grid->InternalGetSelection(0, 0, 0, 1)), "0,0-1,2");
    // A second area touched only by the widened rectangle widens it again.
    grid->MergeCells(1, 0, 3, 0);
    EXPECT_EQ(describe(grid->InternalGetSelection(0, 0, 0, 1)), "0,0-3,2");
    // Corners in any order.
    EXPECT_EQ(describe(grid->InternalGetSelection(0, 1, 0, 0)), "0,0-3,2");
}

// Areas taller than the merge index's blocks of rows widen a rectangle and
// cover a position as short ones do, and their positions get no cell object
// until asked for.
TEST_F(KivGridMergeTest, TallAreasWidenAndCoverAsShortOnes) {
    grid->SetRows(300);
    grid->MergeCells(5, 0, 250, 1);
    grid->MergeCells(100, 3, 101, 4);
    grid->MergeCells(130, 2, 299, 2);
    expectSound();
    struct Case {
        const char* name;
        TGridRegion asked;
        const char* widened;
    };
    const Case cases[] = {
        {"deep inside a tall area", region(200, 1, 200, 1), "5,0-250,1"},
        {"across both tall areas", region(140, 1, 140, 2), "5,0-299,2"},
        {"the short area beside them", region(101, 4, 101, 4), "100,3-101,4"},
        {"below the first, beside the last", region(260, 3, 299, 3), "260,3-299,3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TGridRegion& a = c.asked;
        EXPECT_EQ(describe(grid->InternalGetSelection(a.FirstRow, a.FirstCol, a.LastRow, a.LastCol)),
                  c.widened);
    }
    EXPECT_EQ(test::cellObjects(*grid), (std::vector<std::string>{"5,0", "100,3", "130,2"}));
    EXPECT_EQ(grid->PeekCell(250, 1)->GetMergeRow(), 5);
    EXPECT_EQ(grid->PeekCell(299, 2)->GetMergeRow(), 130);
    EXPECT_EQ(grid->PeekCell(251, 1), nullptr);
    grid->Cells(5, 0)->SetRows(1);
    EXPECT_EQ(grid->PeekCell(200, 1), nullptr);
    EXPECT_TRUE(grid->PeekCell(250, 1)->GetNeedDraw());
    expectSound();
}

TEST_F(KivGridMergeTest, RowSelectAnswersAllColumns) {
    TKivGridOptions options = grid->GetOptions();
    grid->SetOptions(options.Include(kgoRowSelect));
    EXPECT_EQ(describe(grid->InternalGetSelection(2, 3, 4, 3)), "2,0-4,7");
    // The span setters widen over merged areas only, never to whole rows.
    grid->MergeCells(1, 2, 1, 3);
    EXPECT_EQ(masters(*grid), (std::vector<std::string>{"1,2:1x2"}));
    expectSound();
}

TEST_F(KivGridMergeTest, SelectCellsWidensAndTakesTheFocusAlong) {
    grid->MergeCells(0, 1, 1, 2);
    grid->SelectCells(0, 0, 0, 0);
    EXPECT_EQ(describe(grid->GetSelection()), "0,0-0,0");
    grid->SelectCells(3, 3, 0, 1);
    EXPECT_EQ(describe(grid->GetSelection()), "0,1-3,3");
    EXPECT_EQ(describe(grid->GetDragRect()), "0,1-3,3");
    EXPECT_EQ(grid->GetState(), gsSelection);
    EXPECT_EQ(grid->GetRealRow(), 0);
    EXPECT_EQ(grid->GetRealCol(), 1);
    EXPECT_EQ(grid->GetFocusIndex(), 1);
}

TEST_F(KivGridMergeTest, SelectCellsIgnoresCornersOffTheSheetAndTheSameSelection) {
    grid->SelectCells(1, 1, 2, 2);
    const int repaints = grid->GetRepaintCounts().Grid;
    grid->SelectCells(1, 1, 2, 2);
    grid->SelectCells(1, 1, 8, 2);
    grid->SelectCells(-1, 0, 2, 2);
    EXPECT_EQ(describe(grid->GetSelection()), "1,1-2,2");
    EXPECT_EQ(grid->GetRepaintCounts().Grid, repaints);
}

// ---- Cross flags ----

struct CrossCase {
    const char* name;
    TGridType type;
    int fixRows, fixCols;
    TGridRegion merge;
    Byte flags;
};

class CrossFlagTest : public KivGridMergeTest, public ::testing::WithParamInterface<CrossCase> {};

TEST_P(CrossFlagTest, Flags) {
    const CrossCase& c = GetParam();
    grid->SetGridType(c.type);
    grid->SetFixRowCount(c.fixRows);
    grid->SetFixColCount(c.fixCols);
    grid->MergeCells(c.merge.FirstRow, c.merge.FirstCol, c.merge.LastRow, c.merge.LastCol);
    grid->UpdateCrossFlag();
    EXPECT_EQ(grid->GetMergeCross(), c.flags);
}

constexpr Byte R = TCustomKivGrid::mcRows, C = TCustomKivGrid::mcCols;
INSTANTIATE_TEST_SUITE_P(
    Cases, CrossFlagTest,
    ::testing::Values(CrossCase{"InvoiceNever", gtInvoice, 2, 2, region(0, 0, 5, 5), 0},
                      CrossCase{"NothingFrozen", gtExcel, 0, 0, region(0, 0, 5, 5), 0},
                      CrossCase{"InsideTheFrozenCorner", gtExcel, 2, 2, region(0, 0, 1, 1), 0},
                      CrossCase{"BelowTheFrozenRows", gtExcel, 2, 0, region(1, 0, 2, 0), R},
                      CrossCase{"RightOfTheFrozenColumns", gtGrid, 0, 2, region(0, 1, 0, 3), C},
                      CrossCase{"Both", gtExcel, 1, 1, region(0, 0, 3, 3), Byte(R | C)}),
    [](const auto& info) { return std::string(info.param.name); });

// The flags follow the areas as they come and go.
TEST_F(KivGridMergeTest, CrossFlagsFollowTheAreas) {
    grid->SetGridType(gtExcel);
    grid->SetFixRowCount(2);
    grid->SetFixColCount(2);
    grid->MergeCells(1, 0, 2, 0);
    EXPECT_EQ(grid->GetMergeCross(), R);
    grid->MergeCells(0, 1, 0, 4);
    EXPECT_EQ(grid->GetMergeCross(), Byte(R | C));
    grid->Cells(1, 0)->SetRows(1);
    EXPECT_EQ(grid->GetMergeCross(), C);
    grid->Cells(0, 1)->SetCols(1);
    EXPECT_EQ(grid->GetMergeCross(), 0);
    grid->MergeCells(0, 0, 1, 1);  // inside the frozen corner
    EXPECT_EQ(grid->GetMergeCross(), 0);
    expectSound();
}

// ---- Cutting before deletion ----

// The cuts leave the positions after the block to the index: cells made
// before keep their marks, and none is made.
TEST_F(KivGridMergeTest, CuttingAnAreaThatRunsPastTheBlock) {
    grid->MergeCells(2, 1, 3, 5);
    grid->Cells(3, 3);
    grid->Cells(3, 5);
    grid->DelColOfMergeCell(2, 2);
    EXPECT_EQ(grid->MadeCell(3, 4), nullptr);
    EXPECT_EQ(grid->MadeCell(2, 5), nullptr);
    // The master keeps the columns outside the block (1, 4, 5); the block's
    // part became its own merge at column 2.
    const TCellInfo* master = grid->PeekCell(2, 1);
    EXPECT_EQ(master->GetCols(), 3);
    const TCellInfo* part = grid->PeekCell(2, 2);
    EXPECT_EQ(part->GetCols(), 2);
    EXPECT_EQ(part->GetRows(), 2);
    EXPECT_TRUE(part->GetNeedDraw());
    EXPECT_EQ(grid->PeekCell(3, 3)->GetMergeCol(), 2);
    EXPECT_EQ(grid->PeekCell(3, 5)->GetMergeCol(), 1);
}

TEST_F(KivGridMergeTest, CuttingAnAreaThatStartsInTheBlock) {
    grid->MergeCells(4, 1, 4, 3);
    grid->Cells(4, 2)->SetText(u"stays");
    grid->DelColOfMergeCell(1, 1);
    const TCellInfo* rest = grid->PeekCell(4, 2);
    EXPECT_EQ(rest->GetCols(), 2);
    EXPECT_TRUE(rest->GetNeedDraw());
    EXPECT_EQ(grid->PeekCell(4, 3)->GetMergeCol(), 2);
    EXPECT_EQ(grid->PeekCell(4, 1)->GetCols(), 1);
    // The old master is back at one cell and so no longer listed.
    EXPECT_EQ(masters(*grid), (std::vector<std::string>{"4,2:1x2"}));
}

// Cutting at an edge: the part from the edge on becomes one merge, and the
// cells of it made so far name its master.
TEST_F(KivGridMergeTest, CuttingAtAnEdgeMakesTheRestOneMerge) {
    grid->MergeCells(1, 2, 5, 3);
    grid->Cells(4, 3);
    grid->ResetRowOfMergeCell(3, 1);
    EXPECT_EQ(masters(*grid), (std::vector<std::string>{"1,2:2x2", "3,2:3x2"}));
    EXPECT_EQ(grid->MadeCell(4, 3)->GetMergeRow(), 3);
    grid->ResetColOfMergeCell(3, 1);
    EXPECT_EQ(masters(*grid), (std::vector<std::string>{"1,2:2x1", "1,3:2x1", "3,2:3x1", "3,3:3x1"}));
    EXPECT_EQ(grid->MadeCell(4, 3)->GetMergeCol(), 3);
    expectSound();
}

TEST_F(KivGridMergeTest, CuttingRowsIsTheSameAcross) {
    grid->MergeCells(1, 2, 5, 3);
    grid->Cells(3, 3);
    grid->Cells(5, 3);
    grid->DelRowOfMergeCell(2, 2);
    EXPECT_EQ(grid->MadeCell(4, 3), nullptr);
    EXPECT_EQ(grid->PeekCell(1, 2)->GetRows(), 3);
    EXPECT_EQ(grid->PeekCell(2, 2)->GetRows(), 2);
    EXPECT_EQ(grid->PeekCell(2, 2)->GetCols(), 2);
    EXPECT_EQ(grid->PeekCell(3, 3)->GetMergeRow(), 2);
    EXPECT_EQ(grid->PeekCell(5, 3)->GetMergeRow(), 1);
}

// ---- Structure changes with merged areas ----

struct StructureCase {
    const char* name;
    std::vector<TGridRegion> merges;
    std::vector<std::function<void(TCustomKivGrid&)>> steps;
    std::vector<std::string> masters;
};

class StructureChangeTest : public KivGridMergeTest, public ::testing::WithParamInterface<StructureCase> {};

TEST_P(StructureChangeTest, LeavesTheseMastersAndASoundSheet) {
    for (const TGridRegion& m : GetParam().merges)
        grid->MergeCells(m.FirstRow, m.FirstCol, m.LastRow, m.LastCol);
    expectSound();
    for (const auto& step : GetParam().steps) {
        step(*grid);
        expectSound();
        EXPECT_EQ(grid->CheckStructure(), "");
    }
    EXPECT_EQ(masters(*grid), GetParam().masters);
}

using Step = std::function<void(TCustomKivGrid&)>;
Step insertRow(int Index, int Count) {
    return [=](TCustomKivGrid& g) { g.InsertRow(Index, Count, false); };
}
Step insertCol(int Index, int Count) {
    return [=](TCustomKivGrid& g) { g.InsertCol(Index, Count); };
}
Step deleteRow(int Index) {
    return [=](TCustomKivGrid& g) { g.DeleteRow(Index); };
}
Step deleteCol(int Index) {
    return [=](TCustomKivGrid& g) { g.DeleteCol(Index); };
}
Step merge(int Row1, int Col1, int Row2, int Col2) {
    return [=](TCustomKivGrid& g) { g.MergeCells(Row1, Col1, Row2, Col2); };
}
Step unmerge(int Row, int Col) {
    return [=](TCustomKivGrid& g) {
        g.Cells(Row, Col)->SetCols(1);
        g.Cells(Row, Col)->SetRows(1);
    };
}
Step moveRow(int From, int Count, int To) {
    return [=](TCustomKivGrid& g) { EXPECT_TRUE(g.MoveRow(From, Count, To)); };
}
Step moveCol(int From, int Count, int To) {
    return [=](TCustomKivGrid& g) { EXPECT_TRUE(g.MoveCol(From, Count, To)); };
}
// Saved to a stream and loaded back into the same grid.
Step reload() {
    return [](TCustomKivGrid& g) {
        TMemoryStream stream;
        g.SaveToStream(&stream, false, true);
        stream.SetPosition(0);
        g.LoadFromStream(&stream);
    };
}
// Column 7 numbered from the bottom up, then sorted by it: row r goes to
// row 7 - r.  A sort wants a cell object in every place of a merged row.
Step sortUpsideDown() {
    return [](TCustomKivGrid& g) {
        for (int r = 0; r < g.GetRows(); ++r) {
            for (int c = 0; c < g.GetCols(); ++c) g.Cells(r, c);
            g.Cells(r, 7)->SetText(IntToStr(g.GetRows() - r));
        }
        EXPECT_TRUE(g.Sort(7, true));
        EXPECT_EQ(g.Cells(0, 7)->GetText(), u"1");
    };
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StructureChangeTest,
    ::testing::Values(
        StructureCase{"InsertRowsAboveMovesTheArea", {region(2, 1, 3, 2)}, {insertRow(0, 2)}, {"4,1:2x2"}},
        StructureCase{"InsertColumnsLeftMovesTheArea", {region(2, 1, 3, 2)}, {insertCol(1, 3)}, {"2,4:2x2"}},
        StructureCase{"InsertBelowAndRightLeavesIt",
                      {region(2, 1, 3, 2)},
                      {insertRow(6, 1), insertCol(5, 1)},
                      {"2,1:2x2"}},
        StructureCase{
            "AppendLeavesIt",
            {region(6, 6, 7, 7)},
            {[](TCustomKivGrid& g) { g.AppendRow(2, true); }, [](TCustomKivGrid& g) { g.AppendCol(); }},
            {"6,6:2x2"}},
        StructureCase{"DeleteRowAboveMovesTheAreaUp", {region(3, 3, 5, 3)}, {deleteRow(0)}, {"2,3:3x1"}},
        StructureCase{"DeleteRowInsideShrinksTheArea", {region(3, 3, 5, 3)}, {deleteRow(4)}, {"3,3:2x1"}},
        // The master's row goes: the row below it takes the area over.
        StructureCase{"DeleteTheMastersRow", {region(1, 2, 3, 3)}, {deleteRow(1)}, {"1,2:2x2"}},
        StructureCase{
            "DeleteColumnsInsideAWideArea", {region(0, 1, 0, 5)}, {deleteCol(2), deleteCol(2)}, {"0,1:1x3"}},
        // Deleting column 1 of an area over columns 1-3: column 2 becomes its
        // master (now at column 1) with two columns.
        StructureCase{"DeleteTheMastersColumn", {region(2, 1, 2, 3)}, {deleteCol(1)}, {"2,1:1x2"}},
        StructureCase{
            "AreaGoesWithItsColumns", {region(0, 2, 1, 3)}, {deleteCol(1), deleteCol(1), deleteCol(1)}, {}},
        StructureCase{"AreaShrinksToOneCellAndLeavesTheList", {region(4, 4, 5, 4)}, {deleteRow(5)}, {}},
        StructureCase{"TwoAreasThroughSeveralChanges",
                      {region(0, 0, 1, 1), region(4, 3, 6, 5)},
                      {insertRow(2, 1), deleteCol(0), insertCol(0, 2), deleteRow(6)},
                      // Inserted columns copy the format of the column after them,
                      // row spans included.
                      {"0,0:2x1", "0,1:2x1", "0,2:2x1", "5,4:2x3"}},
        StructureCase{"UnmergeTakesTheAreaOut",
                      {region(1, 1, 2, 3), region(5, 0, 5, 1)},
                      {unmerge(1, 1), merge(2, 2, 3, 2)},
                      {"2,2:2x1", "5,0:1x2"}},
        // The new area swallows the two it overlaps whole; the third stays.
        StructureCase{"AMergeOverOthersReplacesThem",
                      {region(0, 0, 0, 1), region(1, 2, 2, 3), region(6, 6, 7, 7)},
                      {merge(0, 1, 2, 2), merge(3, 3, 6, 6)},
                      {"0,0:3x4", "3,3:5x5"}},
        StructureCase{"MovedRowsTakeTheirAreasAlong",
                      {region(1, 1, 2, 2), region(5, 0, 5, 3)},
                      {moveRow(1, 2, 6), merge(5, 0, 5, 1)},
                      {"3,0:1x4", "5,0:2x3"}},
        StructureCase{"MovedColumnsTakeTheirAreasAlong",
                      {region(1, 1, 2, 2), region(4, 5, 6, 6)},
                      {moveCol(1, 2, 0), moveCol(5, 2, 7), merge(6, 4, 6, 6)},
                      {"1,0:2x2", "4,4:3x4"}},
        // A sort moves merged blocks only when every row is merged alike.
        StructureCase{
            "SortedRowsTakeTheirAreasAlong",
            {region(0, 0, 0, 1), region(1, 0, 1, 1), region(2, 0, 2, 1), region(3, 0, 3, 1),
             region(4, 0, 4, 1), region(5, 0, 5, 1), region(6, 0, 6, 1), region(7, 0, 7, 1)},
            {sortUpsideDown(), merge(3, 1, 3, 2)},
            {"0,0:1x2", "1,0:1x2", "2,0:1x2", "3,0:1x3", "4,0:1x2", "5,0:1x2", "6,0:1x2", "7,0:1x2"}},
        // Areas made anew on emptied and regrown sheets meet only each other.
        StructureCase{"EmptiedSheetsForgetTheirAreas",
                      {region(1, 1, 2, 2), region(4, 4, 5, 5)},
                      {[](TCustomKivGrid& g) { g.ClearRow(); }, [](TCustomKivGrid& g) { g.SetRows(8); },
                       merge(2, 2, 2, 3), [](TCustomKivGrid& g) { g.ClearCol(); },
                       [](TCustomKivGrid& g) { g.SetCols(8); }, merge(5, 5, 6, 5)},
                      {"5,5:2x1"}},
        StructureCase{"LoadedAreasAreWidenedOver",
                      {region(1, 1, 2, 2), region(4, 0, 4, 3)},
                      {reload(), merge(2, 2, 3, 2), reload(), merge(4, 3, 5, 4)},
                      {"1,1:3x2", "4,0:2x5"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Steps inside a long merge ----

// A sheet of 20,000 rows merged whole holds its master and the cells given a
// text; a structure step inside, across or at the edges of the area makes
// no cell for the covered positions (a step inside a merge of a million rows
// made millions and took seconds), and gives the areas and texts it gave
// when every covered cell was made.
TEST_F(KivGridMergeTest, StepsInsideALongMergeMakeNoCoveredCell) {
    struct Case {
        const char* name;
        Step step;
        std::vector<std::string> masters;
        int topRow, topCol;        // where "top" went (-1: gone with its row)
        int insideRow, insideCol;  // where "inside" went
    };
    constexpr int rows = 20000;
    const Case cases[] = {
        {"a row deleted inside", deleteRow(10000), {"0,0:19999x5"}, 0, 0, 5000, 3},
        {"the master's row deleted", deleteRow(0), {"0,0:19999x5"}, -1, -1, 4999, 3},
        {"the last row deleted", deleteRow(rows - 1), {"0,0:19999x5"}, 0, 0, 5000, 3},
        {"a row inserted inside", insertRow(10000, 1), {"0,0:20000x5"}, 0, 0, 5000, 3},
        {"a column inserted inside", insertCol(2, 1), {"0,0:20000x5"}, 0, 0, 5000, 4},
        // The new column copies the master's column, row span included.
        {"a column inserted before the master", insertCol(0, 1), {"0,0:20000x1", "0,1:20000x5"}, 0, 1, 5000, 4},
        {"a column deleted inside", deleteCol(2), {"0,0:20000x4"}, 0, 0, 5000, 2},
        {"a row moved a short way", moveRow(10, 1, 20), {"0,0:20x5", "20,0:1x5", "21,0:19979x5"}, 0, 0, 5000, 3},
        {"a column moved right", moveCol(1, 1, 3), {"0,0:20000x3", "0,3:20000x1", "0,4:20000x1"}, 0, 0, 5000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        grid->SetRows(rows);
        grid->SetCols(5);
        grid->Cells(0, 0)->SetText(u"top");
        grid->Cells(5000, 3)->SetText(u"inside");
        grid->MergeCells(0, 0, rows - 1, 4);
        c.step(*grid);
        EXPECT_LE(test::cellObjects(*grid).size(), 8u);
        EXPECT_EQ(masters(*grid), c.masters);
        if (c.topRow >= 0) {
            EXPECT_EQ(narrow(grid->Cells(c.topRow, c.topCol)->GetText()), "top");
        }
        EXPECT_EQ(narrow(grid->Cells(c.insideRow, c.insideCol)->GetText()), "inside");
        EXPECT_EQ(narrow(grid->CheckMergeInvariants()), "");
    }
}

// ---- An edit open under a merge ----

// A2 holds "left", B2 "old"; the user opens B2's editor with F2, goes to the
// end and types "12"; the program then merges A2:C2 over it, and the user
// presses Esc.  The edit ends when its cell is covered, its text kept in B2;
// no other cell takes any of it (Esc once put B2's saved text into A2).
TEST_F(KivGridMergeTest, AnEditEndsWhenTheProgramCoversItsCell) {
    struct Case {
        const char* name;
        TGridType type;
        std::function<void(TCustomKivGrid&)> cover;
    };
    const Case cases[] = {
        {"MergeCells on a plain grid", gtInvoice, [](TCustomKivGrid& g) { g.MergeCells(1, 0, 1, 2); }},
        {"MergeCells with title panels", gtExcel, [](TCustomKivGrid& g) { g.MergeCells(1, 0, 1, 2); }},
        {"the master's span set with title panels", gtExcel,
         [](TCustomKivGrid& g) { g.Cells(1, 0)->SetCols(3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        grid->SetGridType(c.type);
        grid->SetOptions(grid->GetOptions().Include(kgoEditing));
        grid->Cells(1, 0)->SetText(u"left");
        grid->Cells(1, 1)->SetText(u"old");
        grid->SetFocus();
        grid->SetFocusCell(1, 1);
        TestInput::Pump();
        TestInput::KeyPress(VK_F2);
        ASSERT_TRUE(grid->GetEditorMode());
        TestInput::KeyPress(VK_END, ssCtrl);
        TestInput::TypeText(u"12");
        c.cover(*grid);
        EXPECT_FALSE(grid->GetEditorMode());
        TestInput::KeyPress(VK_ESCAPE);
        TestInput::Pump();
        EXPECT_EQ(narrow(grid->Cells(1, 0)->GetText()), "left");
        EXPECT_EQ(narrow(grid->Cells(1, 1)->GetText()), "old12");
        EXPECT_EQ(narrow(grid->Cells(1, 2)->GetText()), "");
        EXPECT_EQ(masters(*grid), std::vector<std::string>{"1,0:1x3"});
        expectSound();
    }
}

// ---- Emptying ----

TEST_F(KivGridMergeTest, ClearColFreesEveryCellAndTheSelection) {
    grid->MergeCells(1, 1, 2, 2);
    grid->SelectCells(1, 1, 3, 3);
    grid->ClearCol();
    EXPECT_EQ(grid->GetCols(), 0);
    EXPECT_EQ(grid->GetRows(), 8);
    EXPECT_EQ(grid->GetCellList()->GetCount(), 0);
    EXPECT_EQ(grid->GetColumnList()->GetCount(), 0);
    EXPECT_EQ(grid->GetMergeList()->GetCount(), 0);
    EXPECT_EQ(describe(grid->GetSelection()), "-1,-1--1,-1");
    EXPECT_EQ(describe(grid->GetDragRect()), "-1,-1--1,-1");
    EXPECT_EQ(grid->GetFocusIndex(), -1);
    EXPECT_EQ(grid->GetRealRow(), -1);
    EXPECT_EQ(grid->GetState(), gsNormal);
    EXPECT_EQ(grid->GetOriginX(), grid->GetLeftSpace());
    EXPECT_EQ(grid->GetTotalWidth(), grid->GetLeftMargin() + grid->GetRightMargin());
    expectSound();
}

TEST_F(KivGridMergeTest, ClearRowEmptiesTheRowRecords) {
    grid->MergeCells(0, 0, 3, 0);
    grid->SelectCells(0, 0, 0, 0);
    grid->ClearRow();
    EXPECT_EQ(grid->GetRows(), 0);
    EXPECT_EQ(grid->GetCols(), 8);
    EXPECT_TRUE(grid->GetRowInfos().empty());
    EXPECT_EQ(grid->GetCellList()->GetCount(), 0);
    EXPECT_EQ(grid->GetColumnList()->GetCount(), 8);
    EXPECT_EQ(grid->GetMergeList()->GetCount(), 0);
    EXPECT_EQ(grid->GetSelection().FirstRow, -1);
    EXPECT_EQ(grid->GetTotalHeight(), grid->GetTopMargin() + grid->GetBottomMargin());
    EXPECT_EQ(grid->CheckStructure(), "");
}

// ---- Re-applying spans ----

TEST_F(KivGridMergeTest, CalMergeCellDropsOneCellMastersAndMarksAgain) {
    grid->MergeCells(1, 1, 2, 2);
    grid->MergeCells(5, 5, 5, 6);
    // A master whose record was cut back by hand is still listed...
    grid->PeekCell(5, 5)->PeekRecord()->Cols = 1;
    grid->PeekCell(5, 6)->PeekRecord()->Set(CellRecBits::NeedDraw, 1);
    grid->PeekCell(5, 6)->PeekRecord()->MergeRow = grid->PeekCell(5, 6)->PeekRecord()->MergeCol = -1;
    // ...and a covered cell lost its mark.
    grid->RestoreDraw();
    EXPECT_NE(narrow(grid->CheckMergeInvariants()), "");
    grid->CalMergeCell();
    EXPECT_EQ(masters(*grid), (std::vector<std::string>{"1,1:2x2"}));
    expectSound();
}

// ---- The checker ----

struct BrokenCase {
    const char* name;
    std::function<void(TCustomKivGrid&)> breakIt;
    const char* complaint;  // part of the message
};

class CheckerTest : public KivGridMergeTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(CheckerTest, FindsTheFault) {
    grid->MergeCells(1, 1, 2, 3);
    expectSound();
    GetParam().breakIt(*grid);
    const std::string message = narrow(grid->CheckMergeInvariants());
    EXPECT_NE(message.find(GetParam().complaint), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckerTest,
    ::testing::Values(
        BrokenCase{"CoveredCellNamesAnotherCell",
                   [](TCustomKivGrid& g) { g.PeekCell(2, 2)->PeekRecord()->MergeCol = 2; }, "names"},
        BrokenCase{"CoveredCellKeepsASpan",
                   [](TCustomKivGrid& g) { g.PeekCell(2, 2)->PeekRecord()->Rows = 2; }, "keeps a span"},
        BrokenCase{"CellInsideLosesItsMark",
                   [](TCustomKivGrid& g) { g.PeekCell(1, 3)->PeekRecord()->Set(CellRecBits::NeedDraw, 1); },
                   "not covered"},
        BrokenCase{"AreaLeavesTheSheet", [](TCustomKivGrid& g) { g.PeekCell(1, 1)->PeekRecord()->Cols = 9; },
                   "leaves the sheet"},
        BrokenCase{"MasterNotListed",
                   [](TCustomKivGrid& g) {
                       g.Cells(6, 6)->CheckNil();
                       g.PeekCell(6, 6)->PeekRecord()->Cols = 2;
                   },
                   "missing from the merge list"},
        BrokenCase{"OneCellListed", [](TCustomKivGrid& g) { g.AddMergeCell(g.Cells(5, 5)); }, "spans 1 x 1"},
        BrokenCase{"AreasOverlap",
                   [](TCustomKivGrid& g) {
                       TCellInfo* other = g.Cells(2, 0);
                       other->CheckNil();
                       other->PeekRecord()->Cols = 2;
                       g.AddMergeCell(other);
                   },
                   "overlap"},
        BrokenCase{"CoverMarkWithoutArea",
                   [](TCustomKivGrid& g) {
                       g.Cells(6, 0)->CheckNil();
                       g.PeekCell(6, 0)->PeekRecord()->Set(CellRecBits::NeedDraw, 0);
                   },
                   "covered by no listed master"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Many areas ----

// One-row areas of two cells, side by side across 100 columns, in Rows rows.
void mergePairs(TCustomKivGrid& Grid, int Rows) {
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < 100; c += 2) Grid.MergeCells(r, c, r, c + 1);
}

// Setting, looking up and dropping spans, and the structure changes and
// streams around them, cost in proportion to the areas they concern.  The
// merge list was walked for every span set, looked up or unlisted: four
// times the areas took sixteen times as long (50,000 areas took 10 s to
// merge and 24 s to load).
TEST_F(KivGridMergeTest, ManyAreasCostInProportion) {
    struct Case {
        const char* name;
        int areas;    // timed with these and four times as many
        bool merged;  // the areas are on the sheet before the timing starts
        std::function<void(TCustomKivGrid&, int Rows)> run;
    };
    const Case cases[] = {
        {"merging one by one in a batch", 4000, false,
         [](TCustomKivGrid& g, int Rows) {
             g.BeginUpdate();
             mergePairs(g, Rows);
             g.EndUpdate();
         }},
        // Each span set outside a batch works out whether areas reach past
        // the frozen columns; here none does.
        {"merging one by one beside frozen columns", 4000, false,
         [](TCustomKivGrid& g, int Rows) {
             g.SetGridType(gtExcel);
             g.SetFixColCount(100);
             mergePairs(g, Rows);
         }},
        {"widening a cell of each area", 4000, true,
         [](TCustomKivGrid& g, int Rows) {
             for (int r = 0; r < Rows; ++r)
                 for (int c = 0; c < 100; c += 2) g.InternalGetSelection(r, c + 1, r, c + 1);
         }},
        // Unlisting searched the list from its start, and the cells go from
        // the last: each search ran through the whole list.
        {"unmerging each from the last", 16000, true,
         [](TCustomKivGrid& g, int Rows) {
             for (int r = Rows - 1; r >= 0; --r)
                 for (int c = 98; c >= 0; c -= 2) g.Cells(r, c)->SetCols(1);
         }},
        {"emptying the sheet", 16000, true, [](TCustomKivGrid& g, int) { g.ClearRow(); }},
        {"saving and loading the grid", 4000, true,
         [](TCustomKivGrid& g, int) {
             TMemoryStream stream;
             g.SaveToStream(&stream, false, true);
             stream.SetPosition(0);
             g.LoadFromStream(&stream);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        // The best of three timings, each on a sheet made afresh.
        const auto seconds = [&](int Areas) {
            const int rows = Areas / 50;
            double best = 1e9;
            for (int i = 0; i < 3; ++i) {
                grid->SetRows(0);
                grid->SetCols(100);
                grid->SetRows(rows);
                if (c.merged) {
                    grid->BeginUpdate();
                    mergePairs(*grid, rows);
                    grid->EndUpdate();
                }
                const double start = test::threadSeconds();
                c.run(*grid, rows);
                best = std::min(best, test::threadSeconds() - start);
            }
            return best;
        };
        // Sanitizer and unoptimised builds run many times slower and are
        // there for what the sanitizers find: a sixteenth of the areas takes
        // every path, and the normal build times the full count.
        const int areas = test::limited_child::slowBuild() ? c.areas / 16 : c.areas;
        const double small = seconds(areas);
        const double large = seconds(4 * areas);
        EXPECT_LT(large, 8 * small + 0.01)
            << small << " s for " << areas << " areas, " << large << " s for " << 4 * areas;
        EXPECT_EQ(narrow(grid->CheckMergeInvariants()), "");
    }
}

}  // namespace
}  // namespace kiv
