// Column and row border hit tests, the collapsed and hidden neighbours a
// border belongs to, the veto events, and the index mapping of block moves;
// then the public wrappers (point to cell, short forms, files, keys).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

// On the 4 x 4 invoice sheet the left margin is 30 and the origin 10, so
// column c's right border lies at x = 40 + 60 (c + 1); row r's bottom at
// y = 40 + 18 (r + 1).  The column resize zone is the band of row 0.
class HitTestTest : public test::GridTest<> {
protected:
    HitTestTest() : GridTest(test::GridHost::TopLevel, 800, 600) {}
    void shapeGrid() override { grid->SetBounds(0, 0, 700, 500); }
    void SetUp() override {
        GridTest::SetUp();
        grid->CalViewRegion();
    }
    // Y 45 lies in row 0, whose band 40 to 58 is the column resize zone; -2 shows whether
    // ToMoveCol wrote a result, -1 meaning no border.
    int colAt(int X, int Y = 45) {
        int col = -2;
        grid->ToMoveCol(Point(X, Y), col);
        return col;
    }
};

// Column 1's right border is at 40 + 60 * 2 = 160, grabbed within 2 pixels on either side; the
// last border is 40 + 60 * 4 = 280.
TEST_F(HitTestTest, ColumnBorderWithinTwoPixels) {
    struct Case {
        const char* Name;
        int X;
        int Col;
    };
    const std::vector<Case> cases = {
        {"on the border of column 1", 160, 1},
        {"2 pixels right", 162, 1},
        {"2 pixels left", 158, 1},
        {"3 pixels right", 163, -1},
        {"inside column 2", 190, -1},
        {"the sheet's last border", 281, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(colAt(c.X), c.Col);
    }
    int col = 0;
    // Y 80 lies below row 0, so nothing is grabbed and col is set to -1.
    EXPECT_FALSE(grid->ToMoveCol(Point(160, 80), col));  // below the zone row
    EXPECT_EQ(col, -1);
}

TEST_F(HitTestTest, ZeroWidthColumnsOnABorder) {
    grid->AppendCol(2, false);
    grid->CalViewRegion();
    // Columns 3 and 4 get width 0, so their borders coincide with column 2's at 40 + 60 * 3 = 220.
    grid->GetColumns(3)->SetWidth(0);
    grid->GetColumns(4)->SetWidth(0);
    // Columns 3 and 4 lie on the right border of column 2 (x = 220).
    EXPECT_EQ(colAt(221), 4);
    // Right of the border the last zero-width column is grabbed, left of it column 2 itself.
    EXPECT_EQ(colAt(219), 2);
    EXPECT_EQ(grid->MoveColIndex(221, 2, 0), 4);
    EXPECT_EQ(grid->MoveColIndex(219, 3, 0), 2);
}

TEST_F(HitTestTest, HiddenColumnsAreGrabbedOnlyWithHiddenSizing) {
    grid->SetColVisible(1, false);
    grid->CalViewRegion();
    // With column 1 hidden, the border at 100 belongs to column 0; only kgoHiddenSizing makes 101
    // grab the hidden column 1.
    EXPECT_EQ(colAt(100), 0);
    grid->SetOptions(TKivGridOptions(grid->GetOptions()).Include(kgoHiddenSizing));
    EXPECT_EQ(colAt(101), 1);
}

TEST_F(HitTestTest, VetoKeepsTheColumnFound) {
    int asked = -1;
    grid->OnBeforeColumnWidthChange = [&](TObject*, int Index, bool& CanChange) {
        asked = Index;
        CanChange = false;
    };
    int col = -1;
    // The veto makes ToMoveCol return false yet still report column 1, the index the handler was
    // asked about.
    EXPECT_FALSE(grid->ToMoveCol(Point(160, 45), col));
    EXPECT_EQ(col, 1);
    EXPECT_EQ(asked, 1);
}

TEST_F(HitTestTest, RowBorderInTheBandOfTheResizeColumn) {
    int row = -2;
    // Row 1's bottom is at 40 + 18 * 2 = 76; 77 is within reach, 80 is not.
    EXPECT_TRUE(grid->ToMoveRow(Point(50, 77), row));
    EXPECT_EQ(row, 1);
    EXPECT_FALSE(grid->ToMoveRow(Point(50, 80), row));
    EXPECT_FALSE(grid->ToMoveRow(Point(150, 76), row));  // outside column 0's band
    // Moves the row resize band to column 1's x range, where 150 lies.
    grid->SetResizeRowOnCol(1);
    EXPECT_TRUE(grid->ToMoveRow(Point(150, 76), row));
    EXPECT_EQ(row, 1);
    bool vetoed = false;
    // The handler records it ran and vetoes the change.
    grid->OnBeforeRowHeightChange = [&](TObject*, int, bool& CanChange) { CanChange = !(vetoed = true); };
    EXPECT_FALSE(grid->ToMoveRow(Point(150, 76), row));
    EXPECT_TRUE(vetoed);
}

TEST_F(HitTestTest, BlockMovesMapIndexes) {
    struct Case {
        int From, Count, To, Index, Expected;
    };
    // Moving two items from 2 to 5 puts 2 and 3 at 4 and 5 and shifts 4 and 5 down to 2 and 3;
    // moving two from 5 to 1 puts 5 and 6 at 1 and 2 and shifts 1 to 4 up by two; indexes outside
    // the moved span keep their value.
    const std::vector<Case> cases = {
        {2, 2, 5, 2, 4}, {2, 2, 5, 3, 5}, {2, 2, 5, 4, 2}, {2, 2, 5, 5, 3}, {2, 2, 5, 1, 1}, {2, 2, 5, 6, 6},
        {5, 2, 1, 5, 1}, {5, 2, 1, 6, 2}, {5, 2, 1, 1, 3}, {5, 2, 1, 4, 6}, {5, 2, 1, 0, 0}, {5, 2, 1, 7, 7},
    };
    for (const Case& c : cases) {
        int col = c.Index, row = c.Index;
        grid->GetToNewCol(c.From, c.Count, c.To, col);
        grid->GetToNewRow(c.From, c.Count, c.To, row);
        EXPECT_EQ(col, c.Expected) << c.From << "," << c.Count << "," << c.To << ": " << c.Index;
        EXPECT_EQ(row, c.Expected);
    }
}

TEST_F(HitTestTest, SpreadsheetGridsResizeInTheTitleBandFrozenColumnsFirst) {
    grid->SetGridType(gtExcel);
    grid->SetFixColCount(1);
    grid->CalViewRegion();
    // The band is the column titles (y 0..19); the frozen column sits under
    // the row titles at x 40..99, the body starts at the origin 40.
    EXPECT_EQ(colAt(101, 10), 0);
    // In the title band x 101 grabs frozen column 0's border at 100 and x 160 column 1's; y 30
    // lies below the band.
    EXPECT_EQ(colAt(160, 10), 1);
    EXPECT_EQ(colAt(160, 30), -1);
}

// ---- Public wrappers ----

TEST_F(HitTestTest, RealCellFromPointClampsIntoTheSheet) {
    struct Case {
        const char* Name;
        TPoint P;
        int Row, Col;
    };
    const std::vector<Case> cases = {
        {"left of and above the sheet", Point(-100, -100), 0, 0},
        {"beyond the last cell", Point(5000, 5000), 3, 3},
        {"inside cell (1, 2)", Point(40 + 130, 40 + 20), 1, 2},
        {"on the edge between rows 1 and 2", Point(45, 40 + 36), 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        int row = -2, col = -2;
        grid->RealCellFromPoint(c.P, row, col);
        EXPECT_EQ(row, c.Row);
        EXPECT_EQ(col, c.Col);
    }
    // The 4 x 4 sheet keeps its 16 cells and gains none at (1, 2), so the lookups create nothing.
    EXPECT_EQ(grid->GetCellList()->GetCount(), 16);
    EXPECT_EQ(grid->PeekCell(1, 2), nullptr);  // nothing created
    grid->SetCols(0);
    int row = 7, col = 7;
    // With no columns the lookup writes -1 for both row and column.
    grid->RealCellFromPoint(Point(50, 50), row, col);
    EXPECT_EQ(row, -1);
    EXPECT_EQ(col, -1);
}

TEST_F(HitTestTest, ShortFormsAndPlainProperties) {
    grid->SetRowHeight(3, 25);
    grid->Cells(3, 0)->SetBackColor(clRed);
    grid->AppendRow();
    EXPECT_EQ(grid->GetRows(), 5);
    // The appended row takes the height 25 of the last row but not its cell object.
    EXPECT_EQ(grid->GetRowInfos()[4].Height, 25);
    EXPECT_EQ(grid->PeekCell(4, 0), nullptr);
    grid->AppendCol();
    EXPECT_EQ(grid->GetCols(), 5);

    grid->SetIncludeHiddenData(true);
    EXPECT_TRUE(grid->GetIncludeHiddenData());
    grid->SetColumnTitleAlign(taLeftJustify);
    EXPECT_EQ(grid->GetColumnTitleAlign(), taLeftJustify);
    // With no cell object, the default alignment is the column's.
    EXPECT_EQ(grid->GetDefaultAlignment(0, 1), grid->GetColumns(1)->GetAlignment());
    // A file that does not exist makes the import return false.
    EXPECT_FALSE(grid->ImportFromExcel(u"/nonexistent/none.xlsx", nullptr));
}

TEST_F(HitTestTest, FileFormsOpenAndCloseTheirFiles) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::u16string name = (dir / "kiv_rows_block.bin").u16string();
    grid->SaveCellsToFile(0, 0, 1, 1, name);
    EXPECT_TRUE(std::filesystem::exists(dir / "kiv_rows_block.bin"));
    // Saving creates the file, and loading it back reads it without throwing.
    grid->LoadCellsFromFile(name, 0, 0, false);
    std::filesystem::remove(dir / "kiv_rows_block.bin");
    // Once the file is removed, loading throws EFOpenError.
    EXPECT_THROW(grid->LoadCellsFromFile(name, 0, 0, false), EFOpenError);
}

TEST_F(HitTestTest, KeyUpReachesOnKeyUp) {
    Word seen = 0;
    grid->OnKeyUp = [&](TObject*, Word& Key, TShiftState) { seen = Key; };
    SendMessage(grid->GetHandle(), WM_KEYUP, 0x41, 0);
    // A raw WM_KEYUP reaches OnKeyUp with the key code it carried.
    EXPECT_EQ(seen, 0x41);
}

}  // namespace
}  // namespace kiv
