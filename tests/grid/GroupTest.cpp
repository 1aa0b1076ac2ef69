// Row grouping and its nodes: the column-list grammar, the outline Group builds
// (columns in front, headers, footers, the grand footer, collapsed), the
// refusals that come before any change, contiguous groups for keys equal as
// numbers, live and fixed footer values, regrouping (Sort, ShowGroupFooter),
// CancelGroup giving the data rows back, node operations keeping inner
// states, the node box under the mouse and pixel probes of the boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "grid/KivResources.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/Messages.h"
#include "model/Utils.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Input.h"
#include "platform/windows/TestInput.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

// ---- The column-list grammar ----

TEST(GroupColumnList, ParsesLevelsOrRefuses) {
    // Each case gives a column list, whether ParseGroupColumns accepts it for a three-column grid,
    // and the levels it should yield in the encoded form below.
    struct Case {
        const char* name;
        const char16_t* list;
        bool ok;
        std::string levels;  // "col:A|D:F|N" joined by ";"
    };
    const Case cases[] = {
        {"column alone: ascending with footers", u"1", true, "1:A:F"},
        {"direction word other than ASC is descending", u"1:desc", true, "1:D:F"},
        {"footer word other than True is none", u"0:ASC:false;2", true, "0:A:N;2:A:F"},
        {"words compare without case", u"2:asc:TRUE", true, "2:A:F"},
        {"column no integer", u"x", false, ""},
        {"column outside the grid", u"99", false, ""},
        {"column named twice", u"1;1", false, ""},
        {"empty list", u"", false, ""},
        {"empty item", u"1;", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TGroupLevel> levels;
        // The column count 3 is what makes "99" fall outside the grid, while 0 to 2 are accepted.
        EXPECT_EQ(ParseGroupColumns(c.list, 3, levels), c.ok);
        // Refused lists are checked only for the false result; whatever the levels vector holds
        // after a refusal is not compared.
        if (!c.ok) continue;
        std::string out;
        for (const TGroupLevel& l : levels) {
            if (!out.empty()) out += ';';
            // Each level encodes as column, direction and footer flag; a level on column 0 that is
            // descending without footers gives "0:D:N".
            out += std::to_string(l.Col) + (l.Asc ? ":A" : ":D") + (l.Footer ? ":F" : ":N");
        }
        EXPECT_EQ(out, c.levels);
    }
}

// ---- Fixture ----

class GroupTest : public test::GridTest<> {
public:
    GroupTest() : GridTest(test::GridHost::Form, 500, 400) {}
    // Overrides the base fixture's shaping hook: a 480 x 380 grid of 5 rows and 3 columns, the
    // shape sales() fills.
    void shapeGrid() override {
        grid->SetBounds(0, 0, 480, 380);
        grid->SetRows(5);
        grid->SetCols(3);
    }
    void SetUp() override {
        // The message box records are cleared on both sides of each test, so Records() in a test
        // holds only the boxes that test raised.
        MessageBoxService::Reset();
        GridTest::SetUp();
    }
    void TearDown() override {
        MessageBoxService::Reset();
        GridTest::TearDown();
    }
    // Product, region, amount.
    void sales() {
        // The amounts add to 33 (north 10 + 7 = 17, south 5 + 8 = 13, east 3), the figures the
        // footer tests expect.
        const char* rows[][3] = {
            {"pen", "north", "10"}, {"ink", "south", "5"}, {"cap", "north", "7"},
            {"box", "east", "3"},   {"pad", "south", "8"},
        };
        grid->SetRows(5);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c) grid->Cells(r, c)->SetText(Utf8ToUtf16(rows[r][c]));
        // Marking the amount column with ftSum is what makes Group write a Sum footer under it.
        grid->GetColumns(2)->SetFormulaType(TFormulaType::ftSum);
    }
    std::string text(int Row, int Col) const {
        const TCellInfo* cell = grid->PeekCell(Row, Col);
        // PeekCell yields null for a position without a cell object, and text() then reads as "".
        return cell ? Utf16ToUtf8(cell->GetText()) : std::string();
    }
    std::string value(int Row, int Col) const {
        return Utf16ToUtf8(VarToStr(grid->PeekCell(Row, Col)->GetFormulaValue()));
    }
    // Row types as letters: D data, H header, F footer, G grand footer; with
    // the level after H and F.
    std::string outline() const {
        std::string out;
        for (const TRowInfo& row : grid->GetRowInfos()) {
            // RowType indexes "DHFG": 0 data, 1 header, 2 footer, 3 grand footer; a level-1 header
            // is written "H1 ".
            out += "DHFG"[row.RowType];
            if (row.RowType == 1 || row.RowType == 2) out += std::to_string(row.Level);
            out += ' ';
        }
        return out;
    }
    std::string shown() const {
        std::string out;
        for (int r = 0; r < grid->GetRows(); ++r)
            out += grid->GetRowInfos()[static_cast<std::size_t>(r)].Height > 0 ? '1' : '0';
        return out;
    }
    // The data rows as "product/region/amount", sorted.
    std::vector<std::string> dataRows() const {
        std::vector<std::string> out;
        for (int r = 0; r < grid->GetRows(); ++r) {
            if (grid->GetRowInfos()[static_cast<std::size_t>(r)].RowType != 0) continue;
            std::vector<std::string> cells;
            for (int c = 0; c < grid->GetCols(); ++c) cells.push_back(text(r, c));
            // Sorting the cells inside each row, then the rows, makes the result independent of
            // column moves and row order, so grouping and cancelling can be compared.
            std::sort(cells.begin(), cells.end());
            std::string row;
            for (const std::string& s : cells) row += s + "/";
            out.push_back(row);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    void expectSound() {
        // Both integrity checks return an empty string when they find nothing wrong.
        EXPECT_EQ(test::narrow(grid->CheckMergeInvariants()), "");
        EXPECT_EQ(grid->CheckStructure(), "");
    }
    int findHeader(const std::string& Key) const {
        for (int r = 0; r < grid->GetRows(); ++r)
            if (grid->GetRowInfos()[static_cast<std::size_t>(r)].RowType == 1) {
                // A header of level L has its key in column L - 1, as the grouped columns stand at
                // the front in level order; a level-1 header keeps its key in column 0.
                const int k = grid->GetRowInfos()[static_cast<std::size_t>(r)].Level - 1;
                if (text(r, k) == Key) return r;
            }
        // -1 when no header carries Key.
        return -1;
    }
};

// ---- The outline ----

TEST_F(GroupTest, GroupBuildsACollapsedOutline) {
    sales();
    int sortedEvents = 0;
    grid->OnSorted = [&](TObject*, int) { ++sortedEvents; };
    // Groups by region; ascending order gives east (one row), north (two) and south (two).
    ASSERT_TRUE(grid->Group(u"1", -1, true));
    EXPECT_TRUE(grid->GetGrouped());
    // The region column moved to the front, grouped, tagged, with its flags.
    EXPECT_EQ(text(1, 1), "box");
    const TKivColumn* region = grid->GetColumns(0);
    EXPECT_TRUE(region->GetGrouped());
    EXPECT_TRUE(region->GetGroupAscending());
    EXPECT_TRUE(region->GetGroupOption());
    EXPECT_FALSE(grid->GetColumns(1)->GetGrouped());
    EXPECT_EQ(grid->GetColumns(1)->GetGroupIndex(), -1);
    // Three headers, five data rows, three footers and the grand footer make 12 rows, so the grand
    // footer is row 11.
    EXPECT_EQ(outline(), "H1 D F1 H1 D D F1 H1 D D F1 G ");
    EXPECT_EQ(grid->GetGroupBeginRow(), 0);
    EXPECT_EQ(grid->GetGroupEndRow(), 11);
    // Only the level-1 headers and the grand footer show.
    EXPECT_EQ(shown(), "100100010001");
    // Headers: the key, the closed-node picture, margin 18, spanning to the last column.
    const TCellInfo* north = grid->PeekCell(3, 0);
    EXPECT_EQ(text(3, 0), "north");
    // The 18-pixel left margin is set together with the 9-pixel node picture checked below.
    EXPECT_EQ(north->GetTextLMargin(), 18);
    EXPECT_EQ(north->GetCols(), 3);
    ASSERT_TRUE(const_cast<TCellInfo*>(north)->GetGraphic()->GetGraphic());
    EXPECT_EQ(const_cast<TCellInfo*>(north)->GetGraphic()->GetWidth(), 9);
    // Footers: live sums over their group's data rows; the grand footer over all.
    EXPECT_EQ(text(6, 2), "=Sum(C5:C6)");
    // 10 + 7 = 17; east's footer holds box's 3 alone; the grand footer sums all five amounts to
    // 33.
    EXPECT_EQ(value(6, 2), "17");
    EXPECT_EQ(value(2, 2), "3");
    EXPECT_EQ(value(11, 2), "33");
    EXPECT_EQ(sortedEvents, 1);
    // RealRows counts only the 5 data rows out of the 12.
    EXPECT_EQ(grid->RealRows(), 5);  // no record numbers: the data rows count
    expectSound();
}

TEST_F(GroupTest, GroupingDropsTheFilterButtons) {
    sales();
    TKivGridOptions options = grid->GetOptions();
    grid->SetOptions(options.Include(kgoShowFilter));
    ASSERT_TRUE(grid->Group(u"1", -1, true));
    // Group clears kgoShowFilter from the options.
    EXPECT_FALSE(grid->GetOptions().Contains(kgoShowFilter));
}

TEST_F(GroupTest, SelectRowTakesTheWholeFocusedRow) {
    sales();
    grid->SelectRow();
    EXPECT_EQ(grid->GetSelection().FirstRow, -1) << "only with kgoRowSelect";
    TKivGridOptions options = grid->GetOptions();
    grid->SetOptions(options.Include(kgoRowSelect));
    // Merges rows 3 to 4 over columns 1 and 2, so the focused row 3 belongs to a merge that
    // reaches row 4.
    grid->MergeCells(3, 1, 4, 2);
    grid->SetRow(3);
    grid->SelectRow();
    const TGridRegion selection = grid->GetSelection();
    EXPECT_EQ(selection.FirstRow, 3);
    EXPECT_EQ(selection.LastRow, 4) << "widened to the whole merge";
    // The selection runs over every column, 0 to 2, not only the merged ones.
    EXPECT_EQ(selection.FirstCol, 0);
    EXPECT_EQ(selection.LastCol, 2);
}

TEST_F(GroupTest, RowQueriesFollowTheOutline) {
    sales();
    ASSERT_TRUE(grid->Group(u"1", -1, true));
    struct Case {
        const char* name;
        int row, col;
        int type, level;
        bool readOnly, canDraw;
    };
    // Region is grouped at level 1: row 3 is north's header, row 4 its first data row, row 6 its
    // footer and row 11 the grand footer.
    const Case cases[] = {
        {"header", 3, 0, 1, 0, true, true},
        {"data row, grouped column", 4, 0, 0, -1, true, false},
        {"data row, other column", 4, 1, 0, -1, false, true},
        {"footer left of its level", 6, 0, 2, 0, true, false},
        {"footer cell", 6, 2, 2, 0, true, true},
        {"grand footer", 11, 2, 3, -1, true, true},
        {"bad row", 40, 0, 0, -1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 9s are overwritten on every call; state comes back 0 in every case here.
        int state = 9, level = 9;
        EXPECT_EQ(grid->RowType(c.row, state, level), c.type);
        EXPECT_EQ(level, c.level);
        EXPECT_EQ(state, 0);
        EXPECT_EQ(grid->CellIsReadOnly(c.row, c.col), c.readOnly);
        // In data rows the grouped column is read-only and not drawn, its key being shown in the
        // header instead.
        EXPECT_EQ(grid->CellTextCanDraw(c.row, c.col), c.canDraw);
    }
}

TEST_F(GroupTest, TwoLevelsWithoutOuterFooters) {
    sales();
    // Row 2 (cap) becomes a second pen, so north holds one level-2 group with two data rows.
    grid->Cells(2, 0)->SetText(u"pen");  // two pens in the north
    // Level 1 is region, descending, without footers; level 2 is product, ascending, with footers;
    // so no F1 rows appear but the grand footer does.
    ASSERT_TRUE(grid->Group(u"1:DESC:False;0", -1, true));
    EXPECT_EQ(outline(), "H1 H2 D F2 H2 D F2 H1 H2 D D F2 H1 H2 D F2 G ");
    // Descending regions: south first.
    EXPECT_EQ(text(0, 0), "south");
    // Row 12 is east's level-1 header; row 13 its level-2 header, whose key box stands in column
    // 1.
    EXPECT_EQ(text(12, 0), "east");
    EXPECT_EQ(text(13, 1), "box");
    // The header of level 2 stands in column 1 and spans from there.
    EXPECT_EQ(grid->PeekCell(1, 1)->GetCols(), 2);
    // Only the level-1 headers (rows 0, 7, 12) and the grand footer (row 16) show.
    EXPECT_EQ(shown(), "10000001000010001");
    expectSound();
}

// ---- Refusals ----

TEST_F(GroupTest, RefusalsChangeNothing) {
    struct Case {
        const char* name;
        const char16_t* list;
        int rows;
    };
    const Case cases[] = {
        {"bad column text", u"x", 5}, {"column out of range", u"99", 5}, {"repeated column", u"1;1", 5},
        {"empty list", u"", 5},       {"second item bad", u"1;x", 5},    {"too few rows", u"1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh grid so an earlier case cannot affect it.
        freshGrid();
        sales();
        // Only the last case shrinks the grid to a single row.
        if (c.rows != 5) grid->SetRows(c.rows);
        const std::string before = outline();
        const std::string first = text(0, 0);
        EXPECT_FALSE(grid->Group(c.list, -1, true));
        EXPECT_FALSE(grid->GetGrouped());
        EXPECT_EQ(outline(), before);
        EXPECT_EQ(text(0, 0), first);
        // Column 1 still has no group index, so the refusal came before any column was tagged or
        // moved.
        EXPECT_EQ(grid->GetColumns(1)->GetGroupIndex(), -1);
    }
}

TEST_F(GroupTest, UnevenMergesAreRefusedWithAMessage) {
    sales();
    // Merges rows 1 and 2 of the amount column into one cell.
    grid->MergeCells(1, 2, 2, 2);
    EXPECT_FALSE(grid->Group(u"1", -1, true));
    ASSERT_EQ(MessageBoxService::Records().size(), 1u);
    // The refusal shows exactly one box, with the SNeedIdentMergeCell text and the SErrorCaption
    // caption.
    EXPECT_EQ(MessageBoxService::Records()[0].Text, LoadResString(SNeedIdentMergeCell));
    EXPECT_EQ(MessageBoxService::Records()[0].Caption, LoadResString(SErrorCaption));
    EXPECT_EQ(text(0, 0), "pen");
    EXPECT_FALSE(grid->GetColumns(1)->GetGrouped());
}

TEST_F(GroupTest, ReentryIsRefusedBeforeColumnsMove) {
    sales();
    bool inner = true;
    grid->OnSortCompareFunc = [&](TObject*, int, const WideString&, const WideString&, int&) {
        // Group is called from inside a running Sort; inner keeps the result and, once false,
        // stops further calls.
        if (inner) inner = grid->Group(u"1", -1, true);
    };
    ASSERT_TRUE(grid->Sort(2, true));
    EXPECT_FALSE(inner);
    EXPECT_FALSE(grid->GetGrouped());
    EXPECT_EQ(grid->GetColumns(0)->GetGroupIndex(), -1);
    // Sorted ascending by amount, box (3, east) comes first, and the region still stands in column
    // 1, so Group moved no column.
    EXPECT_EQ(text(0, 2), "3");  // sorted by amount, the region still in column 1
    EXPECT_EQ(text(0, 1), "east");
}

// ---- Keys ----

TEST_F(GroupTest, KeysEqualAsNumbersFormContiguousGroups) {
    // "1" and "1.0" are equal as numbers but differ as texts; the eight rows interleave them.
    const char* keys[] = {"1", "1.0", "2", "1", "1.0", "1", "1.0", "2"};
    grid->SetRows(8);
    for (int r = 0; r < 8; ++r) {
        grid->Cells(r, 0)->SetText(Utf8ToUtf16(keys[r]));
        grid->Cells(r, 1)->SetText(IntToStr(r));
    }
    ASSERT_TRUE(grid->Group(u"0", -1, true));
    std::vector<std::string> headers;
    for (int r = 0; r < grid->GetRows(); ++r)
        if (grid->GetRowInfos()[static_cast<std::size_t>(r)].RowType == 1) headers.push_back(text(r, 0));
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_EQ(headers[2], "2");
    // Three headers: one for each of "1" and "1.0", then "2" last.
    EXPECT_NE(headers[0], headers[1]);
    expectSound();
}

// Level keys order as their texts do whether or not a comparison handler
// sees them (the handler's path compares the texts themselves); the runs are
// long enough for the partitioning pass.
TEST_F(GroupTest, LevelOrderIsTheTextOrderWithOrWithoutAHandler) {
    struct Case {
        const char* name;
        std::vector<const char*> keys;
        const char16_t* list;
    };
    const Case cases[] = {
        {"texts differing in case and length", {"b", "B", "a", "ab", "A", "Ab", "ba", "b", "a", "B"}, u"0"},
        {"the same, descending", {"b", "B", "a", "ab", "A", "Ab", "ba", "b", "a", "B"}, u"0:DESC"},
        {"numbers written differently", {"1", "1.0", "01", "2", "1.00", "1", "01", "2.0", "1.0", "10"}, u"0"},
        {"numbers descending", {"1", "1.0", "01", "2", "1.00", "1", "01", "2.0", "1.0", "10"}, u"0:DESC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto headers = [&](bool handler) {
            // Undoes the previous grouping before the rows are refilled.
            grid->CancelGroup();
            grid->OnSortCompareFunc = nullptr;
            if (handler)
                grid->OnSortCompareFunc = [](TObject*, int, const WideString&, const WideString&, int&) {};
            // Ten keys give 30 rows, each key taken three times through r % 10.
            const int rows = static_cast<int>(c.keys.size()) * 3;
            grid->SetRows(rows);
            for (int r = 0; r < rows; ++r) {
                grid->Cells(r, 0)->SetText(Utf8ToUtf16(c.keys[static_cast<std::size_t>(r) % c.keys.size()]));
                grid->Cells(r, 1)->SetText(IntToStr(r));
            }
            EXPECT_TRUE(grid->Group(c.list, -1, true));
            std::vector<std::string> out;
            for (int r = 0; r < grid->GetRows(); ++r)
                if (grid->GetRowInfos()[static_cast<std::size_t>(r)].RowType == 1) out.push_back(text(r, 0));
            expectSound();
            return out;
        };
        const std::vector<std::string> plain = headers(false);
        // Regrouping the same rows with the handler installed must yield the same header order.
        EXPECT_EQ(plain, headers(true));
        // Every key text heads exactly one group.
        std::vector<std::string> distinct(c.keys.begin(), c.keys.end());
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        std::vector<std::string> sorted = plain;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, distinct);
    }
    // Removes the handler so it does not stay on the grid after the test.
    grid->OnSortCompareFunc = nullptr;
}

// ---- Footers ----

TEST_F(GroupTest, SumStaysLiveCountAndAvgAreFixed) {
    sales();
    // Counts the product column; after grouping it moves to column 1, behind region.
    grid->GetColumns(0)->SetFormulaType(TFormulaType::ftCount);  // product
    ASSERT_TRUE(grid->Group(u"1", -1, true));
    // Columns now: region, product (counted), amount (summed).
    const int south = findHeader("south");
    ASSERT_GE(south, 0);
    // South has two data rows (ink and pad), so its footer is header + 3.
    const int footer = south + 3;
    EXPECT_EQ(text(footer, 1), "2");
    // 5 + 8 = 13.
    EXPECT_EQ(value(footer, 2), "13");
    grid->ExpandNode(south);
    grid->PeekCell(south + 1, 2)->SetText(u"100");
    // The new 100 replaces whichever of ink (5) or pad (8) came first, so the sum is 100 plus the
    // other; if ink came first, 100 + 8 = 108.
    EXPECT_EQ(value(footer, 2), std::to_string(100 + (text(south + 1, 1) == "ink" ? 8 : 5)));
    // The count is stored as fixed text and stays "2" after the edit.
    EXPECT_EQ(text(footer, 1), "2");
}

TEST_F(GroupTest, AverageFooterIsAFixedValue) {
    sales();
    grid->GetColumns(2)->SetFormulaType(TFormulaType::ftAvg);
    ASSERT_TRUE(grid->Group(u"1", -1, true));
    const int north = findHeader("north");
    // North's average is (10 + 7) / 2 = 8.5, read as text because it is a fixed value; the grand
    // footer is 33 / 5 = 6.6.
    EXPECT_EQ(text(north + 3, 2), "8.5");
    EXPECT_EQ(text(11, 2), "6.6");
}

// ---- Regrouping ----

TEST_F(GroupTest, SortRegroupsAndOrdersInsideTheGroups) {
    sales();
    ASSERT_TRUE(grid->Group(u"1", -1, true));
    grid->ExpandAllNode();
    // Sorting by amount, descending, while grouped regroups with the same outline.
    ASSERT_TRUE(grid->Sort(2, false));
    EXPECT_TRUE(grid->GetGrouped());
    EXPECT_EQ(outline(), "H1 D F1 H1 D D F1 H1 D D F1 G ");
    EXPECT_EQ(grid->GetSortingColIndex(), 2);
    const int north = findHeader("north");
    EXPECT_EQ(text(north + 1, 2), "10");
    // Inside north the amounts now run 10 before 7.
    EXPECT_EQ(text(north + 2, 2), "7");
    EXPECT_EQ(shown(), "100100010001");  // regrouping collapses again
    expectSound();
}

TEST_F(GroupTest, GrandFooterFollowsShowGroupFooter) {
    sales();
    ASSERT_TRUE(grid->Group(u"1", -1, true));
    // Turning the grand footer off removes only the G row; turning it back on rebuilds it at row
    // 11 with 33.
    grid->SetShowGroupFooter(false);
    EXPECT_EQ(outline(), "H1 D F1 H1 D D F1 H1 D D F1 ");
    grid->SetShowGroupFooter(true);
    EXPECT_EQ(outline(), "H1 D F1 H1 D D F1 H1 D D F1 G ");
    EXPECT_EQ(value(11, 2), "33");
    expectSound();
}

TEST_F(GroupTest, ReGroupRebuildsTheColumnListFromTheColumns) {
    sales();
    // Region descending without footers, so the outline has no F1 rows.
    ASSERT_TRUE(grid->Group(u"1:DESC:False", -1, true));
    const std::string before = outline();
    // Changing a formula type regroups, taking the list back from the columns' own flags; the
    // unchanged outline and flags show that direction and footer setting survived.
    grid->GetColumns(2)->SetFormulaType(TFormulaType::ftMax);  // regroups
    EXPECT_EQ(outline(), before);
    EXPECT_FALSE(grid->GetColumns(0)->GetGroupAscending());
    EXPECT_FALSE(grid->GetColumns(0)->GetGroupOption());
    // The grand footer is row 8 and covers rows 1 to 7, written 1-based as C2:C8.
    EXPECT_EQ(text(grid->GetRows() - 1, 2), "=Max(C2:C8)");
    expectSound();
}

TEST_F(GroupTest, MovesAndStructureChangesAreRefusedWhileGrouped) {
    sales();
    ASSERT_TRUE(grid->Group(u"1", -1, true));
    const std::string before = outline();
    EXPECT_FALSE(grid->MoveCol(2, 1, 0));
    // Column and row moves are both refused while grouped, leaving outline and cells as they were.
    EXPECT_FALSE(grid->MoveRow(4, 1, 0));
    EXPECT_EQ(outline(), before);
    EXPECT_EQ(text(3, 0), "north");
    expectSound();
}

// ---- CancelGroup ----

TEST_F(GroupTest, CancelGroupGivesTheDataRowsBack) {
    sales();
    // Row 3 holds box; every other row keeps the height 18 checked below.
    grid->SetRowHeight(3, 30);  // box
    const std::vector<std::string> before = dataRows();
    ASSERT_TRUE(grid->Group(u"1", -1, true));
    grid->ExpandNode(findHeader("north"));
    grid->CancelGroup();
    EXPECT_FALSE(grid->GetGrouped());
    EXPECT_EQ(grid->GetRows(), 5);
    EXPECT_EQ(dataRows(), before);
    EXPECT_EQ(outline(), "D D D D D ");
    // Box's height of 30 follows its row to wherever it ends up.
    for (int r = 0; r < 5; ++r) EXPECT_EQ(grid->GetRowHeight(r), text(r, 1) == "box" ? 30 : 18) << r;
    // Every row shows again, though only north had been opened.
    EXPECT_EQ(shown(), "11111");
    EXPECT_FALSE(grid->GetColumns(0)->GetGrouped());
    expectSound();
    // The rows stay in grouped order.
    EXPECT_EQ(text(0, 0), "east");
}

TEST_F(GroupTest, FormulasFollowTheirRowsThroughGroupAndCancel) {
    sales();
    for (int r = 0; r < 5; ++r)
        grid->Cells(r, 1)->SetText(WideString(u"=C").append(IntToStr(r + 1)).append(u"*2"));
    // Each product is distinct, so every data row gets its own header and footer.
    ASSERT_TRUE(grid->Group(u"0", -1, true));  // by product: every row its own group
    for (int r = 0; r < grid->GetRows(); ++r) {
        if (grid->GetRowInfos()[static_cast<std::size_t>(r)].RowType != 0) continue;
        // Values still double each row's own amount, so the references moved with their rows.
        EXPECT_EQ(value(r, 1), std::to_string(2 * std::stoi(text(r, 2)))) << r;
    }
    grid->CancelGroup();
    for (int r = 0; r < 5; ++r) {
        // After cancelling, the rows stand in product order, and each formula names its new row
        // again.
        EXPECT_EQ(text(r, 1), "=C" + std::to_string(r + 1) + "*2");
        EXPECT_EQ(value(r, 1), std::to_string(2 * std::stoi(text(r, 2)))) << r;
    }
    expectSound();
}

// ---- Nodes ----

TEST_F(GroupTest, NodesOpenAndCloseKeepingInnerStates) {
    sales();
    grid->Cells(2, 0)->SetText(u"pen");
    ASSERT_TRUE(grid->Group(u"1;0", -1, true));
    // H1 north: H2 pen D D F2, F1 ...
    const int north = findHeader("north");
    ASSERT_GE(north, 0);
    // Rows: east 0 to 4, north 5 to 10, south 11 to 18, grand footer 19; only rows 0, 5, 11 and 19
    // show.
    EXPECT_EQ(shown(), "10000100000100000001");
    grid->ExpandNode(north);
    EXPECT_TRUE(grid->Expanded(north));
    // Its inner header and the footer of its level show; the closed inner node's rows do not.
    EXPECT_EQ(grid->GetRowInfos()[static_cast<std::size_t>(north + 1)].Height > 0, true);
    // North + 1 is its level-2 pen header, north + 2 the first of pen's data rows, hidden while
    // pen is closed.
    EXPECT_EQ(grid->GetRowInfos()[static_cast<std::size_t>(north + 2)].Height, 0);
    grid->ExpandNode(north + 1);
    // Records the state with both north and its pen node open.
    const std::string open = shown();
    grid->CloseNode(north);
    EXPECT_FALSE(grid->Expanded(north));
    EXPECT_EQ(grid->GetRowInfos()[static_cast<std::size_t>(north + 1)].Height, 0);
    grid->ExpandNode(north);
    EXPECT_EQ(shown(), open) << "the inner node came back open";
    expectSound();

    grid->ExpandAllNode();
    // Opening every node shows all 20 rows; closing them all gives back the first state.
    EXPECT_EQ(shown(), std::string(static_cast<std::size_t>(grid->GetRows()), '1'));
    grid->CloseAllNode();
    EXPECT_EQ(shown(), "10000100000100000001");
    expectSound();
}

TEST_F(GroupTest, NodeOperationsThatDoNothing) {
    sales();
    ASSERT_TRUE(grid->Group(u"1", -1, true));
    const std::string before = shown();
    // Each call targets a closed header, a data row, or a row outside the grid, and none changes a
    // height.
    grid->CloseNode(0);  // already closed
    grid->CloseNode(1);  // a data row
    grid->ExpandNode(1);
    grid->ExpandNode(-3);
    grid->ExpandNode(99);
    EXPECT_EQ(shown(), before);
    grid->CancelGroup();
    grid->ExpandAllNode();
    // On an ungrouped grid the node calls leave all five rows shown.
    grid->CloseNode(0);
    EXPECT_EQ(shown(), "11111");
}

TEST_F(GroupTest, GroupEndMarksFollowTheOpenNodes) {
    sales();
    ASSERT_TRUE(grid->Group(u"1", -1, true));
    const int north = findHeader("north");
    grid->ExpandNode(north);
    // The node ends on its own footer.
    EXPECT_EQ(grid->GetRowInfos()[static_cast<std::size_t>(north + 3)].GroupLine, 1);
    grid->CloseNode(north);
    EXPECT_EQ(grid->GetRowInfos()[static_cast<std::size_t>(north)].GroupLine, 0);
    grid->ExpandAllNode();
    // The last node's footer ends the outline.
    EXPECT_EQ(grid->GetRowInfos()[static_cast<std::size_t>(grid->GetGroupEndRow() - 1)].GroupLine, 1);
}

TEST_F(GroupTest, TheNodeBoxTogglesUnderTheMouse) {
    sales();
    ASSERT_TRUE(grid->Group(u"1", -1, true));
    const int north = findHeader("north");
    const TRect cell = grid->GetCellRect(north, 0);
    // A real left press (which moves the focus onto the header and is kept
    // as the press point) and a release with the cursor elsewhere: the
    // platform calls the grid's Click on the release.
    int clicks = 0;
    grid->OnClick = [&](TObject*) { ++clicks; };
    // Presses and releases through the system input at screen points, pumping messages after each
    // step, then moves the test clock on by 1000.
    const auto click = [&](TPoint press, TPoint release) {
        const TPoint screen = grid->ClientToScreen(press);
        SystemInput::MouseMove(screen);
        SystemInput::MouseButton(mbLeft, true, screen);
        Pump();
        SystemInput::MouseMove(grid->ClientToScreen(release));
        Pump();
        SystemInput::MouseButton(mbLeft, false, grid->ClientToScreen(release));
        Pump();
        TestInput::AdvanceTime(1000);
    };
    struct Case {
        const char* name;
        TPoint press, release;
        bool expanded;
    };
    const TPoint inBox{cell.Left + 8, cell.Top + 8};
    // The box reaches from 4 to 12 pixels into the cell; 13 is already outside. The cases run in
    // order on the same node, so expected states build on each other.
    const Case cases[] = {
        {"elsewhere in the cell", {cell.Left + 40, cell.Top + 8}, {cell.Left + 40, cell.Top + 8}, false},
        {"inside the box opens", inBox, inBox, true},
        {"the box's corners close", {cell.Left + 4, cell.Top + 4}, {cell.Left + 12, cell.Top + 12}, false},
        {"just right of the box", {cell.Left + 13, cell.Top + 8}, {cell.Left + 13, cell.Top + 8}, false},
        {"released outside the box", inBox, {cell.Left + 40, cell.Top + 8}, false},
        {"pressed outside, released inside", {cell.Left + 40, cell.Top + 8}, inBox, false},
    };
    int expectedClicks = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        click(c.press, c.release);
        // Every press and release raises one Click, whether or not it toggles.
        EXPECT_EQ(clicks, ++expectedClicks) << "one Click per press and release";
        // The press moves the focus onto the header row each time.
        EXPECT_EQ(grid->GetRealRow(), north);
        EXPECT_EQ(grid->Expanded(north), c.expanded);
    }
    // A real double click anywhere on the node cell toggles (once: the
    // release clicks outside the box).
    TestInput::DoubleClick(grid->GetHandle(), {cell.Left + 60, cell.Top + 8});
    Pump();
    // The first double click opens north; after the clock moves on, the second closes it again.
    EXPECT_TRUE(grid->Expanded(north));
    TestInput::AdvanceTime(1000);
    TestInput::DoubleClick(grid->GetHandle(), {cell.Left + 60, cell.Top + 8});
    Pump();
    EXPECT_FALSE(grid->Expanded(north));
}

TEST_F(GroupTest, NodeBoxesArePainted) {
    sales();
    ASSERT_TRUE(grid->Group(u"1", -1, true));
    const int north = findHeader("north");
    const auto probe = [&](int Row) {
        TCanvas* screen = grid->GetCanvas();
        // Paints the cell onto the grid's own canvas before the pixels are read.
        grid->DrawCell(screen, grid->Cells(Row, 0), 0, 0, false, false);
        const TRect cell = grid->GetCellRect(Row, 0);
        // Find the box's grey frame in the cell's first 20 x 20 pixels, then
        // read the pixel above its centre (part of "+", white for "-").
        for (int y = cell.Top; y < cell.Top + 20; ++y)
            for (int x = cell.Left; x < cell.Left + 20; ++x)
                if (screen->GetPixel(x, y) == clGray && screen->GetPixel(x + 8, y + 8) == clGray &&
                    screen->GetPixel(x + 4, y + 4) == clBlack)
                    return screen->GetPixel(x + 4, y + 2);
        // clNone when no box frame is found, which fails both checks below.
        return clNone;
    };
    EXPECT_EQ(probe(north), clBlack) << "closed: a plus";
    grid->ExpandNode(north);
    EXPECT_EQ(probe(north), clWhite) << "open: a minus";
}

}  // namespace
}  // namespace kiv
