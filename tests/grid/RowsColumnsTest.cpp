// The shape of the sheet: appending, inserting, deleting and setting rows
// and columns, with the structure and merge checkers after every change.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/Messages.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

struct Placed {
    int Row;
    int Col;
    const char16_t* Text;
};

// freshGrid() gives a new 4 x 4 grid with its window, in place of the last one.
class RowsColumnsTest : public test::GridTest<> {
protected:
    // The top-level host gives the grid a window handle. A grid without one refuses every
    // structural change, as RefusalsChangeNothing shows.
    RowsColumnsTest() : GridTest(test::GridHost::TopLevel) {}

    // Every text on the sheet with its position, row by row.
    std::vector<std::u16string> texts() const {
        // Each position is written as one character for the row and one for the column, so "B@31"
        // means B at row 3, column 1.
        std::vector<std::u16string> out;
        for (int r = 0; r < grid->GetRows(); ++r)
            for (int c = 0; c < grid->GetCols(); ++c)
                if (const TCellInfo* cell = grid->PeekCell(r, c); cell && !cell->GetText().empty())
                    out.push_back(cell->GetText() + u"@" + std::u16string(1, u'0' + r) +
                                  std::u16string(1, u'0' + c));
        return out;
    }
    // Both checkers report nothing when the grid is sound: CheckStructure gives an empty string,
    // CheckMergeInvariants an empty list.
    void expectSound() const {
        EXPECT_EQ(grid->CheckStructure(), "");
        EXPECT_TRUE(grid->CheckMergeInvariants().empty());
    }
    // "A" on the diagonal start, "B" at (1, 1) and so on down to "D" at (3, 3).
    void placeDiagonal() {
        // Cells creates a cell where none exists. PeekCell, used by texts(), only reads and gives
        // null for a slot without a cell.
        for (int i = 0; i < 4; ++i) grid->Cells(i, i)->SetText(std::u16string(1, u'A' + i));
    }
};

// Change is applied to a fresh 4 x 4 grid holding the diagonal; Rows, Cols and Texts are the
// expected shape and contents afterwards.
struct ShapeCase {
    const char* Name;
    std::function<void(TKivGrid&)> Change;
    int Rows;
    int Cols;
    std::vector<std::u16string> Texts;
};

// InsertRow(1, 2) moves B, C and D down two rows while A stays, and InsertRow(99, 1) is clamped to
// insert before the last row, so only D moves. InsertCol(-3, 2) is clamped to column 0.
// DeleteCol(-5) removes column 0, losing A, and DeleteCol(40) removes column 3, losing D. A
// changed count from SetRows or SetCols empties the texts; setting the same count keeps them; -1
// and 101 are refused.
TEST_F(RowsColumnsTest, StructureChangesKeepCellsAtTheirSlots) {
    const std::vector<ShapeCase> cases = {
        {"append two rows",
         [](TKivGrid& g) { g.AppendRow(2, false); },
         6,
         4,
         {u"A@00", u"B@11", u"C@22", u"D@33"}},
        {"append one column", [](TKivGrid& g) { g.AppendCol(); }, 4, 5, {u"A@00", u"B@11", u"C@22", u"D@33"}},
        {"insert two rows before row 1",
         [](TKivGrid& g) { g.InsertRow(1, 2, false); },
         6,
         4,
         {u"A@00", u"B@31", u"C@42", u"D@53"}},
        {"insert past the end goes before the last row",
         [](TKivGrid& g) { g.InsertRow(99, 1, false); },
         5,
         4,
         {u"A@00", u"B@11", u"C@22", u"D@43"}},
        {"insert a column at the left",
         [](TKivGrid& g) { g.InsertCol(0, 1); },
         4,
         5,
         {u"A@01", u"B@12", u"C@23", u"D@34"}},
        {"insert a column clamped from below",
         [](TKivGrid& g) { g.InsertCol(-3, 2); },
         4,
         6,
         {u"A@02", u"B@13", u"C@24", u"D@35"}},
        {"delete a middle row", [](TKivGrid& g) { g.DeleteRow(1); }, 3, 4, {u"A@00", u"C@12", u"D@23"}},
        {"delete the last row", [](TKivGrid& g) { g.DeleteRow(3); }, 3, 4, {u"A@00", u"B@11", u"C@22"}},
        {"delete a column clamped from below",
         [](TKivGrid& g) { g.DeleteCol(-5); },
         4,
         3,
         {u"B@10", u"C@21", u"D@32"}},
        {"delete a column clamped from above",
         [](TKivGrid& g) { g.DeleteCol(40); },
         4,
         3,
         {u"A@00", u"B@11", u"C@22"}},
        {"set a new row count", [](TKivGrid& g) { g.SetRows(10); }, 10, 4, {}},
        {"set a new column count", [](TKivGrid& g) { g.SetCols(2); }, 4, 2, {}},
        {"set the current counts",
         [](TKivGrid& g) { g.SetRows(4), g.SetCols(4); },
         4,
         4,
         {u"A@00", u"B@11", u"C@22", u"D@33"}},
        {"set a negative or too large count",
         [](TKivGrid& g) { g.SetRows(-1), g.SetCols(101); },
         4,
         4,
         {u"A@00", u"B@11", u"C@22", u"D@33"}},
        {"clear", [](TKivGrid& g) { g.Clear(); }, 0, 0, {}},
        {"append to a cleared grid",
         [](TKivGrid& g) { g.Clear(), g.AppendCol(2, true), g.AppendRow(3, true); },
         3,
         2,
         {}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case mutates the grid, so without a new grid the changes would pile up from case to
        // case.
        freshGrid();
        placeDiagonal();
        c.Change(*grid);
        EXPECT_EQ(grid->GetRows(), c.Rows);
        EXPECT_EQ(grid->GetCols(), c.Cols);
        EXPECT_EQ(texts(), c.Texts);
        expectSound();
    }
}

// Counts of 0 or less are refused. Columns stop at 100: from 97, appending 5 or inserting 4 would
// pass the limit and is refused outright, not done in part, while appending 3 reaches exactly 100.
// None of these refusals shows a message box.
TEST_F(RowsColumnsTest, RefusalsChangeNothing) {
    TKivGrid unplaced(nullptr);  // no window handle yet
    unplaced.AppendRow(2, false);
    unplaced.AppendCol(2, false);
    unplaced.InsertRow(0, 1, false);
    unplaced.InsertCol(0, 1);
    unplaced.DeleteRow(0);
    unplaced.DeleteCol(0);
    EXPECT_EQ(unplaced.GetRows(), 4);
    EXPECT_EQ(unplaced.GetCols(), 4);

    grid->AppendRow(0, false);
    grid->InsertRow(1, -2, false);
    grid->InsertCol(1, 0);
    EXPECT_EQ(grid->GetRows(), 4);
    EXPECT_EQ(grid->GetCols(), 4);

    grid->SetCols(97);
    grid->AppendCol(5, false);
    EXPECT_EQ(grid->GetCols(), 97);
    grid->InsertCol(3, 4);
    EXPECT_EQ(grid->GetCols(), 97);
    grid->AppendCol(3, false);
    EXPECT_EQ(grid->GetCols(), 100);
    expectSound();
    EXPECT_TRUE(MessageBoxService::Records().empty());
}

// On a grouped grid, insertions and deletions show one information box owned by the grid window,
// with the error caption and a text naming the operation. The row and column counts stay at 4 x 4.
TEST_F(RowsColumnsTest, GroupedGridRefusesWithAnInformationBox) {
    const std::vector<std::pair<std::function<void()>, const char16_t*>> cases = {
        {[&] { grid->InsertRow(1, 1, false); }, u"Can not insert row on a grouped grid"},
        {[&] { grid->InsertCol(1, 1); }, u"Can not insert column on a grouped grid"},
        {[&] { grid->DeleteRow(1); }, u"Can not delete row on a grouped grid"},
        {[&] { grid->DeleteCol(1); }, u"Can not delete column on a grouped grid"},
    };
    grid->SetGrouped(true);
    for (const auto& [change, text] : cases) {
        // Cleared before each case, so the single record checked belongs to that change alone.
        MessageBoxService::Reset();
        change();
        ASSERT_EQ(MessageBoxService::Records().size(), 1u);
        const auto& box = MessageBoxService::Records()[0];
        EXPECT_EQ(box.Text, text);
        EXPECT_EQ(box.Caption, u"提示");
        EXPECT_EQ(box.Caption, LoadResString(SErrorCaption));
        // The mask 0xF0 isolates the icon bits of the Win32 MessageBox flags.
        EXPECT_EQ(box.Flags & 0xF0, MB_ICONINFORMATION);
        EXPECT_EQ(box.Owner, grid->GetHandle());
        EXPECT_EQ(grid->GetRows(), 4);
        EXPECT_EQ(grid->GetCols(), 4);
    }
}

// The default row height is 18. The two rows inserted at 2 copy row 1's height of 30, and the old
// row 2 (10) moves to 4. GetRowsH(n) sums rows 0 through n inclusive: 18 + 30 + 30 + 30 + 10 + 18
// = 136. Deleting row 4 leaves 126, and the total height exceeds the row sum by 60.
TEST_F(RowsColumnsTest, RowRecordsFollowInsertAndDelete) {
    grid->SetRowHeight(1, 30);
    grid->SetRowHeight(2, 10);
    // Rows inserted before row 2 take the height of row 1 above them.
    grid->InsertRow(2, 2, false);
    const std::vector<int> heights = {18, 30, 30, 30, 10, 18};
    ASSERT_EQ(grid->GetRowInfos().size(), heights.size());
    for (std::size_t i = 0; i < heights.size(); ++i) EXPECT_EQ(grid->GetRowInfos()[i].Height, heights[i]);
    EXPECT_EQ(grid->GetRowsH(5), 136);
    grid->DeleteRow(4);
    EXPECT_EQ(grid->GetRowsH(4), 126);
    EXPECT_EQ(grid->GetTotalHeight(), 126 + 30 + 30);
    expectSound();
}

// Appending does not copy the zero height of the collapsed row 3: the new rows 4 and 5 get the
// default 18, visible.
TEST_F(RowsColumnsTest, AppendingAfterACollapsedRowGivesDefaultRows) {
    grid->SetRowVisible(3, false);
    grid->AppendRow(2, false);
    for (int r : {4, 5}) {
        const TRowInfo& row = grid->GetRowInfos()[static_cast<std::size_t>(r)];
        EXPECT_EQ(row.Height, 18);
        EXPECT_EQ(row.SavedHeight, 18);
        EXPECT_TRUE(row.Visible);
        EXPECT_DOUBLE_EQ(row.UnitHeight, 18.0);
    }
    expectSound();
}

// New columns copy a template column's width, 60 by default. Appending copies column 3 at 80, so
// GetColsW(5), which sums columns 0 through 5, is 3 * 60 + 3 * 80 = 420. Inserting at 0 finds
// column 0 only 1 wide and falls back to 60. Deleting that 1-wide column brings the sum back to
// 420.
TEST_F(RowsColumnsTest, NewColumnsTakeTheTemplateWidth) {
    grid->GetColumns(3)->SetWidth(80);
    grid->AppendCol(2, false);
    EXPECT_EQ(grid->GetColumns(4)->GetWidth(), 80);
    EXPECT_EQ(grid->GetColumns(5)->GetWidth(), 80);
    EXPECT_EQ(grid->GetColsW(5), 3 * 60 + 3 * 80);
    grid->GetColumns(0)->SetWidth(1);
    grid->InsertCol(0, 1);  // the template is column 0, too narrow: the default
    EXPECT_EQ(grid->GetColumns(0)->GetWidth(), 60);
    EXPECT_EQ(grid->GetColumns(1)->GetWidth(), 1);
    EXPECT_EQ(grid->GetTotalWidth(), grid->GetColsW(6) + 60);
    grid->DeleteCol(1);
    EXPECT_EQ(grid->GetColsW(5), 3 * 60 + 3 * 80);
    expectSound();
}

// The two rows inserted at 0 take the back colour of each cell of the old first row, but not its
// text. AppendRow(1, true) copies only the cells that exist in the last row, so (6, 0) stays null.
// Without copying, no cells are created, and every change leaves the update count at 0.
TEST_F(RowsColumnsTest, CopyFormatCopiesLooksButNotTexts) {
    for (int c = 0; c < 4; ++c) {
        grid->Cells(0, c)->SetBackColor(clYellow);
        grid->Cells(0, c)->SetText(u"top");
    }
    grid->InsertRow(0, 2, true);  // copies the old first row, now row 2
    for (int r : {0, 1}) {
        for (int c = 0; c < 4; ++c) {
            ASSERT_NE(grid->PeekCell(r, c), nullptr);
            EXPECT_EQ(grid->PeekCell(r, c)->GetBackColor(), clYellow);
            EXPECT_TRUE(grid->PeekCell(r, c)->GetText().empty());
        }
    }
    EXPECT_EQ(grid->PeekCell(2, 0)->GetText(), u"top");
    grid->Cells(5, 1)->SetBackColor(clRed);
    grid->AppendRow(1, true);
    EXPECT_EQ(grid->PeekCell(6, 1)->GetBackColor(), clRed);
    EXPECT_EQ(grid->PeekCell(6, 0), nullptr);
    grid->AppendRow(1, false);
    EXPECT_EQ(grid->PeekCell(7, 1), nullptr);
    EXPECT_EQ(grid->GetUpdateCount(), 0);
    expectSound();
}

// The area merged at rows 1–2, columns 1–2 moves to rows 2–3 when a row is inserted at 0. The head
// at (2, 1) spans 2 rows, and (3, 2) names row 2 as its merge row. Deleting row 3 shrinks the span
// to 1. Inserting 2 columns at 0 moves the head to column 3, and deleting column 0 then moves it
// to column 2, still 2 wide.
TEST_F(RowsColumnsTest, MergedAreasMoveAndShrinkWithTheRows) {
    grid->AppendRow(2, false);
    grid->MergeCells(1, 1, 2, 2);
    grid->InsertRow(0, 1, false);
    EXPECT_EQ(grid->PeekCell(2, 1)->GetRows(), 2);
    EXPECT_EQ(grid->PeekCell(3, 2)->GetMergeRow(), 2);
    expectSound();
    grid->DeleteRow(3);  // the area's second row
    EXPECT_EQ(grid->PeekCell(2, 1)->GetRows(), 1);
    expectSound();
    grid->InsertCol(0, 2);
    EXPECT_EQ(grid->PeekCell(2, 3)->GetCols(), 2);
    expectSound();
    grid->DeleteCol(0);
    EXPECT_EQ(grid->PeekCell(2, 2)->GetCols(), 2);
    expectSound();
}

// Focus is on column 2 of FocusRow when row Deleted goes. A deleted row above the focus moves it
// up one and fires one enter event. Deleting focused row 0 clears the focus to -1 without an
// event. A focused middle row that is deleted keeps its number, now the next row's, and still
// fires. A deletion below the focus is silent.
TEST_F(RowsColumnsTest, FocusFollowsDeletedRows) {
    struct Case {
        const char* Name;
        int FocusRow;
        int Deleted;
        int ExpectedRow;
        int EnterEvents;
    };
    const std::vector<Case> cases = {
        {"focus on deleted row 0 is cleared", 0, 0, -1, 0},
        {"focus below row 0 moves up", 2, 0, 1, 1},
        {"focus on the deleted last row moves to the new last row", 3, 3, 2, 1},
        {"focus above the deleted last row stays, quietly", 1, 3, 1, 0},
        {"focus below a deleted middle row moves up", 3, 1, 2, 1},
        {"focus on a deleted middle row keeps its number", 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        freshGrid();
        grid->SelectCells(c.FocusRow, 2, c.FocusRow, 2);
        ASSERT_EQ(grid->GetRealRow(), c.FocusRow);
        int entered = 0;
        // Every enter event is checked against the expected row and column 2, so an event at any
        // other cell fails the case.
        grid->OnAfterEnterCell = [&](TObject*, int Row, int Col) {
            ++entered;
            EXPECT_EQ(Row, c.ExpectedRow);
            EXPECT_EQ(Col, 2);
        };
        grid->DeleteRow(c.Deleted);
        EXPECT_EQ(grid->GetRealRow(), c.ExpectedRow);
        EXPECT_EQ(entered, c.EnterEvents);
        expectSound();
    }
}

// Three deletions leave one column. Deleting it with a selection still on it gives 0 columns, and
// both the selection's first row and the focus index become -1.
TEST_F(RowsColumnsTest, EmptyingAllRowsOrColumnsClearsTheSelection) {
    grid->SelectCells(0, 0, 2, 2);
    grid->DeleteCol(0), grid->DeleteCol(0), grid->DeleteCol(0);
    grid->SelectCells(0, 0, 1, 0);
    grid->DeleteCol(0);
    EXPECT_EQ(grid->GetCols(), 0);
    EXPECT_EQ(grid->GetSelection().FirstRow, -1);
    EXPECT_EQ(grid->GetFocusIndex(), -1);
    expectSound();
}

// Outside the sheet, cell and column accessors give null and ErrorRow and ErrorCol report true.
// With 0 columns, row 0 also counts as an error row and the cell list is empty.
TEST_F(RowsColumnsTest, AccessorsAnswerNilOutsideTheSheet) {
    EXPECT_EQ(grid->Cells(-1, 0), nullptr);
    EXPECT_EQ(grid->Cells(4, 0), nullptr);
    EXPECT_EQ(grid->GetColumns(4), nullptr);
    EXPECT_TRUE(grid->ErrorRow(4));
    EXPECT_FALSE(grid->ErrorRow(3));
    EXPECT_TRUE(grid->ErrorCol(-1));
    grid->SetCols(0);
    EXPECT_TRUE(grid->ErrorRow(0));
    EXPECT_EQ(grid->Cells(0, 0), nullptr);
    EXPECT_EQ(grid->GetCellList()->GetCount(), 0);
    expectSound();
}

// The cell list holds one slot per position in row order, so index 1 is (0, 1). DeleteItem2 frees
// the cell but keeps the slot, leaving the count at 16. Cells re-creates the cell, and DeleteItem
// then removes the slot as well, leaving 15.
TEST_F(RowsColumnsTest, DeleteItemFreesTheCellAndRemovesOrKeepsTheSlot) {
    grid->Cells(0, 1)->SetText(u"x");
    grid->DeleteItem2(1);
    EXPECT_EQ(grid->PeekCell(0, 1), nullptr);
    EXPECT_EQ(grid->GetCellList()->GetCount(), 16);
    grid->Cells(0, 1);
    grid->DeleteItem(1);
    EXPECT_EQ(grid->GetCellList()->GetCount(), 15);
}

// With no caption set, the title list is empty. Once any caption is set, it has one entry per
// column, with "" for columns without a caption.
TEST_F(RowsColumnsTest, ColumnTitlesAreEmptyUnlessACaptionIsSet) {
    EXPECT_EQ(grid->GetColumnTitles()->GetCount(), 0);
    grid->GetColumns(2)->GetTitle()->SetCaption(u"金额");
    TKivStrings* titles = grid->GetColumnTitles();
    ASSERT_EQ(titles->GetCount(), 4);
    EXPECT_EQ(titles->Get(2), u"金额");
    EXPECT_EQ(titles->Get(0), u"");
    TKivStrings mine;
    mine.Add(u"x");
    grid->SetColumnTitles(&mine);
    EXPECT_EQ(grid->GetColumns(0)->GetTitle()->GetCaption(), u"");
    EXPECT_EQ(grid->GetUpdateCount(), 0);
}

// Freezing takes effect only for the Excel grid type. One frozen column adds column 0's 60 to the
// left space, and two frozen rows add 2 * 18 = 36 to the top space. Title rows are held to the row
// count, 4, so no row is left for a footer and SetFooterRows(1) gives 0. When grouped, RealRows
// counts only rows given a RecNo, here 2.
TEST_F(RowsColumnsTest, FrozenCountsTitleRowsAndRealRows) {
    grid->SetFixRowCount(2);
    EXPECT_FALSE(grid->CheckFixRowCount());  // an invoice freezes nothing
    EXPECT_EQ(grid->GetTSpace(), grid->GetTopSpace());
    grid->SetGridType(gtExcel);
    EXPECT_TRUE(grid->CheckFixRowCount());
    EXPECT_FALSE(grid->CheckFixColCount());
    grid->SetFixColCount(1);
    EXPECT_EQ(grid->GetLSpace(), 60 + grid->GetLeftSpace());
    EXPECT_EQ(grid->GetTSpace(), 36 + grid->GetTopSpace());
    grid->CalFixViewRegion();
    EXPECT_EQ(grid->GetFixTopRow(), 0);
    EXPECT_EQ(grid->GetFixBottomRow(), 1);
    EXPECT_EQ(grid->GetFixRightCol(), 0);

    grid->SetTitleRows(9);
    EXPECT_EQ(grid->GetTitleRows(), 4);
    EXPECT_TRUE(grid->GetDataLayoutSet());
    grid->SetFooterRows(1);
    EXPECT_EQ(grid->GetFooterRows(), 0);

    EXPECT_EQ(grid->RealRows(), 4);
    grid->SetGrouped(true);
    grid->GroupRowInfo(1)->RecNo = 1;
    grid->GroupRowInfo(2)->RecNo = 2;
    EXPECT_EQ(grid->RealRows(), 2);
}

TEST_F(RowsColumnsTest, StructureRepaintsTheChangedStripOnly) {
    grid->SetBounds(0, 0, 400, 300);
    // The pending paint is drawn and then cleared, so the update rect that follows holds only what
    // the next change invalidates.
    Pump();
    ValidateRect(grid->GetHandle(), nullptr);
    grid->AppendRow(1, false);
    TRect update;
    ASSERT_TRUE(GetUpdateRect(grid->GetHandle(), update, false));
    // From the top of row 2 (old rows - 2), grown by 2 pixels.
    EXPECT_EQ(update.Top, 2 * 18 + 30 + grid->GetOriginY() - 2);
    Pump();
    ValidateRect(grid->GetHandle(), nullptr);
    grid->SetRows(3);
    ASSERT_TRUE(GetUpdateRect(grid->GetHandle(), update, false));
    // Changing the row count with SetRows invalidates from the top of the grid, not just a strip.
    EXPECT_EQ(update.Top, 0);
}

// Capacity changes are counted across 2000 single-row appends. Fewer than 40 means the cell list
// grows by a factor each time, not by a fixed step.
TEST_F(RowsColumnsTest, AppendingRowsOneByOneGrowsGeometrically) {
    int reallocations = 0;
    int capacity = grid->GetCellList()->GetCapacity();
    for (int i = 0; i < 2000; ++i) {
        grid->AppendRow();
        if (grid->GetCellList()->GetCapacity() != capacity) {
            ++reallocations;
            capacity = grid->GetCellList()->GetCapacity();
        }
    }
    EXPECT_EQ(grid->GetRows(), 2004);
    EXPECT_LT(reallocations, 40);
    expectSound();
}

}  // namespace
}  // namespace kiv
