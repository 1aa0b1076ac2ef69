// Moving columns and rows: the block lands where it should, cells, column
// objects and row records travel together, merges are cut at the edges and
// stay sound, formula references follow (ranges never turned inside out),
// the sort mark follows a moved column, and bad arguments change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/Utils.h"
#include "platform/core/Streams.h"
#include "platform/core/Strings.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

class MoveTest : public test::GridTest<> {
public:
    MoveTest() : GridTest(test::GridHost::TopLevel) {}
    void shapeGrid() override {
        grid->SetRows(5);
        grid->SetCols(5);
    }
    // Row 0 reads A, B, C, ... and column 0 reads a, b, c, ... (row r of column 0).
    void label() {
        // Row 0 is filled first, so starting at row 1 keeps the "A" in cell (0, 0); on a 5 x 5
        // grid rowTexts(0) then reads "ABCDE" and colTexts(0) reads "Abcde".
        for (int c = 0; c < grid->GetCols(); ++c)
            grid->Cells(0, c)->SetText(WideString(1, static_cast<char16_t>(u'A' + c)));
        for (int r = 1; r < grid->GetRows(); ++r)
            grid->Cells(r, 0)->SetText(WideString(1, static_cast<char16_t>(u'a' + r)));
    }
    std::string text(int Row, int Col) const {
        // A null cell reads as an empty string, so an unlabelled cell and an absent one compare
        // the same.
        const TCellInfo* cell = grid->PeekCell(Row, Col);
        return cell ? Utf16ToUtf8(cell->GetText()) : std::string();
    }
    std::string rowTexts(int Row) const {
        std::string out;
        // Empty cells show as "." so each column keeps its place in the string; for example, a
        // labelled row 2 reads "c....".
        for (int c = 0; c < grid->GetCols(); ++c) out += text(Row, c).empty() ? "." : text(Row, c);
        return out;
    }
    std::string colTexts(int Col) const {
        std::string out;
        for (int r = 0; r < grid->GetRows(); ++r) out += text(r, Col).empty() ? "." : text(r, Col);
        return out;
    }
    // Both checks report what they find as text, and an empty string means they found nothing
    // wrong; the merge report is narrowed so it compares with a plain string.
    void expectSound() {
        EXPECT_EQ(test::narrow(grid->CheckMergeInvariants()), "");
        EXPECT_EQ(grid->CheckStructure(), "");
    }
};

// ---- Where the block lands ----

TEST_F(MoveTest, ColumnsLandWithTheirObjectsAndWidths) {
    struct Case {
        const char* name;
        int from, count, to;
        std::string expected;
    };
    // Towards the start, the block's first column lands on To; towards the end, its last column
    // does. For example, with 0, 2, 3, taking AB out leaves CDE, and putting it back so that B
    // sits at column 3 gives CDABE. With 3, 2, 1, taking DE out leaves ABC, and putting it in at 1
    // gives ADEBC.
    const Case cases[] = {
        {"one towards the start", 2, 1, 0, "CABDE"},
        {"one towards the end: its last column lands on To", 0, 1, 2, "BCADE"},
        {"two towards the end", 0, 2, 3, "CDABE"},
        {"two towards the start", 3, 2, 1, "ADEBC"},
        {"to the last column", 1, 1, 4, "ACDEB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        label();
        // Each column gets a different width (30 to 34), so a width tells which column it started
        // in.
        for (int col = 0; col < 5; ++col) grid->SetColWidth(col, 30 + col);
        std::vector<std::string> widthsBefore;
        // Each entry pairs a label with its width, such as "C32" for column 2.
        for (int col = 0; col < 5; ++col) widthsBefore.push_back(text(0, col) + std::to_string(30 + col));
        // -2 matches no column index and is not -1 either, so a move that never raises OnColMoved
        // fails the check below.
        int movedFrom = -2;
        grid->OnColMoved = [&](TObject*, int index) { movedFrom = index; };
        EXPECT_TRUE(grid->MoveCol(c.from, c.count, c.to));
        EXPECT_EQ(rowTexts(0), c.expected);
        EXPECT_EQ(movedFrom, c.from);
        // Each column object and width went with its cells.
        for (int col = 0; col < 5; ++col) {
            const std::string t = text(0, col);
            const auto it = std::find_if(widthsBefore.begin(), widthsBefore.end(),
                                         [&](const std::string& w) { return w.substr(0, 1) == t; });
            ASSERT_NE(it, widthsBefore.end());
            EXPECT_EQ(std::to_string(grid->GetColWidth(col)), it->substr(1)) << t;
        }
        expectSound();
    }
}

TEST_F(MoveTest, RowsLandWithTheirRecords) {
    struct Case {
        const char* name;
        int from, count, to;
        std::string expected;
    };
    // The rows read A b c d E before the move. With 3, 2, 0, rows d and E go to the top and the
    // rest shift down, giving "dEAbc".
    const Case cases[] = {
        {"one towards the start", 3, 1, 1, "AdbcE"},
        {"one towards the end", 1, 1, 3, "AcdbE"},
        {"two towards the end", 1, 2, 4, "AdEbc"},
        {"two towards the start", 3, 2, 0, "dEAbc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        label();
        // Row 0 already reads "A"; row 4 is set to "E" below, so each end row has its own label
        // and the height check can map it back.
        grid->Cells(0, 0)->SetText(u"A");
        grid->Cells(4, 0)->SetText(u"E");
        for (int r = 0; r < 5; ++r) grid->SetRowHeight(r, 20 + r);
        int movedFrom = -2;
        grid->OnRowMoved = [&](TObject*, int index) { movedFrom = index; };
        EXPECT_TRUE(grid->MoveRow(c.from, c.count, c.to));
        EXPECT_EQ(colTexts(0), c.expected);
        EXPECT_EQ(movedFrom, c.from);
        // Heights went with their rows: row "A" was 20 high, "b" 21, ...
        for (int r = 0; r < 5; ++r) {
            const std::string t = text(r, 0);
            // Turns a label back into its starting row: "A" is 0, "E" is 4, and a lower-case
            // letter counts from 'a', so "c" is 2 and must still be 22 high.
            const int original = t == "A" ? 0 : t == "E" ? 4 : t[0] - 'a';
            EXPECT_EQ(grid->GetRowHeight(r), 20 + original) << t;
        }
        expectSound();
    }
}

// ---- Refusals ----

TEST_F(MoveTest, BadArgumentsChangeNothing) {
    struct Case {
        const char* name;
        bool columns;
        int from, count, to;
        bool expected;
    };
    // The cases share one grid that is never made fresh, so every refused case must leave it as
    // label() left it. "Same place" returns true but raises no event either. With 1, 2, 2 the
    // block covers columns 1 and 2, so the target lies inside it. The huge count checks that From
    // + Count cannot overflow into an accepted range.
    const Case cases[] = {
        {"same place is a success", true, 2, 1, 2, true},
        {"no columns", true, 0, 0, 3, false},
        {"target inside the block", true, 1, 3, 2, false},
        {"target at the block's end", true, 1, 2, 2, false},
        {"block leaves the sheet", true, 3, 3, 0, false},
        {"negative start", true, -1, 1, 2, false},
        {"target past the sheet", true, 0, 1, 5, false},
        {"huge count", true, 1, 0x7fffffff, 0, false},
        {"rows: no rows", false, 0, -1, 3, false},
        {"rows: target inside", false, 0, 2, 1, false},
        {"rows: target past the sheet", false, 1, 1, 9, false},
    };
    label();
    // The formula shows that a refused move does not rewrite references either.
    grid->Cells(2, 2)->SetText(u"=B1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool fired = false;
        // One handler serves both events, and fired is reset for each case, so a move of either
        // kind that gets through is caught.
        grid->OnColMoved = grid->OnRowMoved = [&](TObject*, int) { fired = true; };
        const bool result =
            c.columns ? grid->MoveCol(c.from, c.count, c.to) : grid->MoveRow(c.from, c.count, c.to);
        EXPECT_EQ(result, c.expected);
        EXPECT_FALSE(fired);
        EXPECT_EQ(rowTexts(0), "ABCDE");
        EXPECT_EQ(colTexts(0), "Abcde");
        EXPECT_EQ(text(2, 2), "=B1");
    }
}

// ---- Formulas ----

TEST_F(MoveTest, FormulasFollowTheMovedCells) {
    struct Case {
        const char* name;
        bool columns;
        int from, count, to;
        const char16_t* formula;  // in cell (4, 4), which the moves leave alone
        const char16_t* expected;
    };
    // Column 4 and row 4 lie outside every block and target here, so the formula's own cell never
    // moves. In "passed column shifts", C goes to column 0 and A and B each move one column right,
    // so A1+B1 becomes B1+C1.
    const Case cases[] = {
        {"single label follows its column", true, 2, 1, 0, u"=C1", u"=A1"},
        {"passed column shifts", true, 2, 1, 0, u"=A1+B1", u"=B1+C1"},
        {"towards the end", true, 0, 1, 2, u"=A1*2", u"=C1*2"},
        {"range keeping its width moves whole", true, 0, 2, 3, u"=Sum(A1:B1)", u"=Sum(C1:D1)"},
        {"quoted text untouched", true, 2, 1, 0, u"=C1&\"C1\"", u"=A1&\"C1\""},
        {"row label follows its row", false, 3, 1, 0, u"=A4+A1", u"=A1+A2"},
        {"row range keeping its height", false, 0, 2, 2, u"=Sum(B1:B2)", u"=Sum(B2:B3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        grid->Cells(4, 4)->SetText(c.formula);
        EXPECT_TRUE(c.columns ? grid->MoveCol(c.from, c.count, c.to) : grid->MoveRow(c.from, c.count, c.to));
        EXPECT_EQ(Utf16ToUtf8(grid->PeekCell(4, 4)->GetText()), Utf16ToUtf8(c.expected));
        expectSound();
    }
}

TEST_F(MoveTest, RangesAreNeverTurnedInsideOut) {
    struct Case {
        const char* name;
        bool columns;
        int from, count, to;
        const char16_t* formula;
    };
    // A plain rewrite could invert these ranges. In the first case, A moves to column 2 while B
    // moves to column 0, so A1:B1 would become C1:A1. Only the order of the corners is checked,
    // not the exact text.
    const Case cases[] = {
        {"first column past the last", true, 0, 1, 2, u"=Sum(A1:B1)"},
        {"first column onto the last", true, 0, 1, 2, u"=Sum(A1:C1)"},
        {"last column before the first", true, 3, 1, 0, u"=Sum(B1:D1)"},
        {"first row past the last", false, 0, 1, 3, u"=Sum(A1:A3)"},
        {"last row before the first", false, 2, 1, 0, u"=Max(A2:A3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        grid->Cells(4, 4)->SetText(c.formula);
        EXPECT_TRUE(c.columns ? grid->MoveCol(c.from, c.count, c.to) : grid->MoveRow(c.from, c.count, c.to));
        const WideString text = grid->PeekCell(4, 4)->GetText();
        const auto open = text.find(u'('), colon = text.find(u':'), close = text.find(u')');
        // Only the colon is asserted; the substr arithmetic below also depends on the "(" and ")"
        // that every case's formula has.
        ASSERT_NE(colon, WideString::npos);
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        // The two corners are parsed from the text between "(" and ":" and between ":" and ")",
        // and each must not lie after the other in either column or row.
        ParseColRow(text.substr(open + 1, colon - open - 1), c1, r1);
        ParseColRow(text.substr(colon + 1, close - colon - 1), c2, r2);
        EXPECT_LE(c1, c2) << Utf16ToUtf8(text);
        EXPECT_LE(r1, r2) << Utf16ToUtf8(text);
    }
}

TEST_F(MoveTest, ValuesRecalculateAfterAMove) {
    grid->Cells(0, 0)->SetText(u"2");
    grid->Cells(0, 1)->SetText(u"5");
    grid->Cells(1, 1)->SetText(u"=A1*B1");
    // Column A goes to the end and B to D shift left, so the formula that was in B2 is now in A2
    // and reads "=E1*A1".
    EXPECT_TRUE(grid->MoveCol(0, 1, 4));
    EXPECT_EQ(Utf16ToUtf8(grid->PeekCell(1, 0)->GetText()), "=E1*A1");
    // The new value goes into the cell where A1's value now lives, so 3 * 5 = 15 shows that the
    // value is computed from the rewritten references.
    grid->PeekCell(0, 4)->SetText(u"3");
    EXPECT_EQ(Utf16ToUtf8(VarToStr(grid->PeekCell(1, 0)->GetFormulaValue())), "15");
}

// ---- Merges ----

// A move is the block taken out and put in again at the landing place: every
// merge is cut at the block's edges and at the landing place, each part
// travels with its cells, and every covered cell lies in a listed area
// afterwards, whether its cell was made before the move or is made when
// asked for.  The areas saved are the areas held.
TEST_F(MoveTest, MergesAreCutAndEveryCoveredCellStaysInAnArea) {
    // These are the inclusive corners, in the order MergeCells takes them.
    struct Area {
        int row1, col1, row2, col2;
    };
    struct Case {
        const char* name;
        int rows, cols;
        std::vector<Area> merges;
        bool columns;
        int from, count, to;
        // Each master reads as row,col and then rows x columns, as the cases bear out: "1,2:2x2"
        // is the 2 x 2 merge at (1, 1) after columns 1 and 2 land on 2 and 3. The lists are in
        // string order, so "10,0" comes before "4,0".
        std::vector<std::string> masters;  // after the move
    };
    // In "merge landing edge towards the start", columns 0 and 1 were merged. Moving column 3 to 1
    // puts a column between them, so each part is one cell wide and no merge remains. In the tall
    // merge moved down, rows 4, 5 and 7 to 10 become rows 4 to 9 (6 high), row 6 lands on 10
    // alone, and rows 11 to 15 stay (5 high).
    const Case cases[] = {
        {"merge inside the block travels", 5, 5, {{1, 1, 2, 2}}, true, 1, 2, 3, {"1,2:2x2"}},
        {"merge straddling the block's edge is cut", 5, 5, {{1, 0, 1, 2}}, true, 2, 1, 4, {"1,0:1x2"}},
        {"merge straddling the landing edge is cut", 5, 5, {{2, 2, 3, 4}}, true, 0, 1, 3, {"2,1:2x2", "2,4:2x1"}},
        {"merge holding the block", 5, 5, {{0, 0, 0, 4}}, true, 2, 1, 4, {"0,0:1x4"}},
        {"merge landing edge towards the start", 5, 5, {{1, 0, 1, 1}}, true, 3, 1, 1, {}},
        {"row merge travels", 5, 5, {{1, 1, 2, 3}}, false, 1, 2, 3, {"2,1:2x3"}},
        {"row merge straddling the block", 5, 5, {{0, 0, 2, 0}}, false, 2, 1, 4, {"0,0:2x1"}},
        {"row merge straddling the landing edge", 5, 5, {{2, 2, 4, 2}}, false, 0, 1, 3, {"1,2:2x1"}},
        // The block lands inside the merge that held it: the merge keeps
        // what lies before the landing place, the block travels as a merge
        // of its own, and what lies after is one more.
        {"block moved down inside a tall merge", 20, 4, {{4, 0, 15, 2}}, false, 6, 1, 10,
         {"10,0:1x3", "11,0:5x3", "4,0:6x3"}},
        {"block moved up inside a tall merge", 20, 4, {{4, 0, 15, 2}}, false, 10, 1, 6,
         {"4,0:2x3", "6,0:1x3", "7,0:9x3"}},
        {"a row moved up inside a merge to the sheet's end", 20, 4, {{4, 0, 19, 2}}, false, 15, 1, 8,
         {"4,0:4x3", "8,0:1x3", "9,0:11x3"}},
        {"rows moved inside a merge from near the top", 20, 4, {{3, 0, 19, 2}}, false, 4, 4, 15,
         {"12,0:4x3", "16,0:4x3", "3,0:9x3"}},
        {"a row moved up near the last row", 200, 4, {{150, 0, 199, 2}}, false, 190, 1, 184,
         {"150,0:34x3", "184,0:1x3", "185,0:15x3"}},
        {"rows moved down to near the last row", 200, 4, {{150, 0, 199, 2}}, false, 154, 4, 185,
         {"150,0:32x3", "182,0:4x3", "186,0:14x3"}},
        // The third merge widens over the other two: one area, columns 2 to 6.
        {"a column moved left inside a wide merge", 200, 8, {{121, 4, 122, 6}, {188, 3, 191, 4}, {111, 2, 195, 3}},
         true, 4, 1, 3, {"111,2:85x1", "111,3:85x1", "111,4:85x3"}},
    };
    for (const Case& c : cases) {
        // Each case runs twice: once with cells made only on demand, and once with every cell made
        // by PeekCell before the move. The rule must hold on both paths.
        for (const bool madeFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (madeFirst ? ", every cell made first" : ""));
            freshGrid();
            grid->SetRows(c.rows);
            grid->SetCols(c.cols);
            label();
            for (const Area& a : c.merges) grid->MergeCells(a.row1, a.col1, a.row2, a.col2);
            // The merges must be sound before the move, so any later failure belongs to the move.
            ASSERT_EQ(test::narrow(grid->CheckMergeInvariants()), "");
            if (madeFirst) {
                for (int r = 0; r < c.rows; ++r)
                    for (int col = 0; col < c.cols; ++col) grid->PeekCell(r, col);
            }
            EXPECT_TRUE(c.columns ? grid->MoveCol(c.from, c.count, c.to) : grid->MoveRow(c.from, c.count, c.to));
            expectSound();
            const std::vector<std::string> moved = test::masters(*grid);
            EXPECT_EQ(moved, c.masters);
            TMemoryStream stream;
            grid->SaveToStream(&stream, false, true);
            // The stream is rewound so loading reads from the start of what was just saved.
            stream.SetPosition(0);
            grid->LoadFromStream(&stream);
            EXPECT_EQ(test::masters(*grid), moved) << "saved and loaded again";
            expectSound();
        }
    }
}

TEST_F(MoveTest, AMergeInsideTheBlockKeepsItsShape) {
    label();
    grid->MergeCells(1, 1, 2, 2);
    // The block covers columns 1 and 2, and its last column lands on 4, so the merge now starts at
    // column 3 with the same 2 x 2 shape.
    EXPECT_TRUE(grid->MoveCol(1, 2, 4));
    EXPECT_EQ(test::masters(*grid), std::vector<std::string>{"1,3:2x2"});
    EXPECT_EQ(rowTexts(0), "ADEBC");
}

// ---- Sort mark ----

TEST_F(MoveTest, SortMarkFollowsAColumnAndLeavesAfterARowMove) {
    label();
    // The sort mark starts on column 3.
    ASSERT_TRUE(grid->Sort(3, true));
    EXPECT_TRUE(grid->MoveCol(3, 1, 0));
    EXPECT_EQ(grid->GetSortingColIndex(), 0);
    // Columns 1 and 2 move past the marked column 0 without touching it, so the mark stays on 0.
    EXPECT_TRUE(grid->MoveCol(1, 2, 4));
    EXPECT_EQ(grid->GetSortingColIndex(), 0);
    EXPECT_TRUE(grid->MoveCol(0, 1, 4));
    EXPECT_EQ(grid->GetSortingColIndex(), 4);
    // A row move clears the mark entirely, which reads as -1.
    EXPECT_TRUE(grid->MoveRow(0, 1, 2));
    EXPECT_EQ(grid->GetSortingColIndex(), -1);
}

}  // namespace
}  // namespace kiv
