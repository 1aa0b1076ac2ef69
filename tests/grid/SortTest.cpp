// Sorting the rows of a grid: numeric and text keys, the range, merged
// blocks as units, uneven merges refused, the comparison handler (its
// ascending sense, a handler that answers at random or raises), the
// sentinel window of the insertion pass, and formulas following their rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "model/CellInfo.h"
#include "model/Messages.h"
#include "model/Utils.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/windows/Cursors.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Forms.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

// Each test starts from a 6-row, 3-column grid on a top-level host. Tests set the row count before
// filling a column, because the helper below grows the grid but never shrinks it.
class SortTest : public test::GridTest<> {
public:
    SortTest() : GridTest(test::GridHost::TopLevel) {}
    void shapeGrid() override {
        grid->SetRows(6);
        grid->SetCols(3);
    }

    // Fills column Col from row 0 with Texts (the grid grows to fit).
    void column(int Col, const std::vector<std::string>& Texts) {
        // The grid only grows here. Rows past Texts.size() keep their earlier texts, so three
        // texts written into a 6-row grid leave rows 3 to 5 as they were.
        if (grid->GetRows() < static_cast<int>(Texts.size())) grid->SetRows(static_cast<int>(Texts.size()));
        for (std::size_t r = 0; r < Texts.size(); ++r)
            grid->Cells(static_cast<int>(r), Col)->SetText(Utf8ToUtf16(Texts[r]));
    }
    std::vector<std::string> texts(int Col) const {
        std::vector<std::string> out;
        for (int r = 0; r < grid->GetRows(); ++r) {
            const TCellInfo* cell = grid->PeekCell(r, Col);
            out.push_back(cell ? Utf16ToUtf8(cell->GetText()) : std::string("<none>"));
        }
        return out;
    }
    // Gives the formula's computed value as text. PeekCell is dereferenced without a check, so
    // call this only for a cell that exists.
    std::string value(int Row, int Col) const {
        return Utf16ToUtf8(VarToStr(grid->PeekCell(Row, Col)->GetFormulaValue()));
    }
};

// ---- Keys ----

TEST_F(SortTest, NumbersUntilATextDoesNotConvert) {
    struct Case {
        const char* name;
        std::vector<std::string> input;
        bool asc;
        std::vector<std::string> expected;
    };
    // A single key that does not convert to a number switches the whole column to text order. That
    // is why "10" then sorts before "9" and the empty text comes first. Text order is
    // case-sensitive: "a", "b", "B".
    const Case cases[] = {
        {"empty counts as 0, numeric order", {"10", "9", ""}, true, {"", "9", "10"}},
        {"numeric descending", {"10", "9", ""}, false, {"10", "9", ""}},
        {"negative and decimals", {"2.5", "-1", "10", "0.25"}, true, {"-1", "0.25", "2.5", "10"}},
        {"one word makes all text", {"10", "9", "", "apple"}, true, {"", "10", "9", "apple"}},
        {"text descending", {"10", "9", "", "apple"}, false, {"apple", "9", "10", ""}},
        {"text is case-sensitive locale order", {"b", "B", "a"}, true, {"a", "b", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->SetRows(static_cast<int>(c.input.size()));
        column(0, c.input);
        // A successful sort answers true and records both the column and the direction.
        EXPECT_TRUE(grid->Sort(0, c.asc));
        EXPECT_EQ(texts(0), c.expected);
        EXPECT_EQ(grid->GetSortingColIndex(), 0);
        EXPECT_EQ(grid->GetSortingColASC(), c.asc);
    }
}

// Heights travel with their rows: the row keyed 1 had height 10 and ends at row 0, and the row
// keyed 3 takes its height 30 to row 2.
TEST_F(SortTest, RowsMoveWholeWithTheirHeights) {
    grid->SetRows(3);
    column(0, {"3", "1", "2"});
    column(1, {"c", "a", "b"});
    grid->SetRowHeight(0, 30);
    grid->SetRowHeight(1, 10);
    grid->SetRowHeight(2, 20);
    ASSERT_TRUE(grid->Sort(0, true));
    EXPECT_EQ(texts(1), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(grid->GetRowHeight(0), 10);
    EXPECT_EQ(grid->GetRowHeight(1), 20);
    EXPECT_EQ(grid->GetRowHeight(2), 30);
    // An empty answer from the structure check is what every successful sort must leave.
    EXPECT_EQ(grid->CheckStructure(), "");
}

TEST_F(SortTest, MissingCellsTakeTheirKeyFromOnGetText) {
    grid->SetRows(3);
    grid->Cells(0, 1)->SetText(u"first");
    grid->Cells(1, 1)->SetText(u"second");
    grid->Cells(2, 1)->SetText(u"third");
    grid->Cells(1, 0)->SetText(u"5");
    // Rows 0 and 2 have no cell in column 0, so the handler gives their keys, 9 and 1. Row 1 keeps
    // its own "5". Ascending 1, 5, 9 brings rows 2, 1 and 0 to the top in that order.
    grid->OnGetText = [](TObject*, int Row, int, WideString& Text) { Text = Row == 0 ? u"9" : u"1"; };
    ASSERT_TRUE(grid->Sort(0, true));
    EXPECT_EQ(texts(1), (std::vector<std::string>{"third", "second", "first"}));
}

// A text handler that rewrites a cell whose key was already read: the sort
// keeps the keys as they were read (and, under the sanitizers, reads no
// freed text).
TEST_F(SortTest, KeysStandWhenOnGetTextRewritesACell) {
    grid->SetRows(3);
    // Texts longer than a string keeps inline, so the first one's buffer goes.
    column(0, {"b, a key held on the heap", "a, a key held on the heap"});
    column(1, {"row 0", "row 1", "row 2"});
    // The handler replaces the text of cell (0,0) after that key was read, and gives "c..." for
    // row 2, which has no cell. The order a, b, c shows that the keys as first read were used.
    grid->OnGetText = [this](TObject*, int Row, int, WideString& Text) {
        grid->PeekCell(0, 0)->SetText(u"a text long enough to need a new buffer");
        Text = Row == 2 ? u"c, the key of the row without a cell" : u"";
    };
    ASSERT_TRUE(grid->Sort(0, true));
    EXPECT_EQ(texts(1), (std::vector<std::string>{"row 1", "row 0", "row 2"}));
}

// ---- Range ----

TEST_F(SortTest, RangeSettersClamp) {
    // With 5 rows the begin row clamps to 0..4 and the end row to -1..4.
    grid->SetRows(5);
    grid->SetSortBeginRow(-3);
    EXPECT_EQ(grid->GetSortBeginRow(), 0);
    grid->SetSortBeginRow(9);
    EXPECT_EQ(grid->GetSortBeginRow(), 4);
    grid->SetSortEndRow(-7);
    EXPECT_EQ(grid->GetSortEndRow(), -1);
    grid->SetSortEndRow(9);
    EXPECT_EQ(grid->GetSortEndRow(), 4);
}

TEST_F(SortTest, OnlyTheRangeMoves) {
    grid->SetRows(5);
    column(0, {"9", "4", "3", "2", "0"});
    // The range 1..3 is inclusive: only "4", "3" and "2" are reordered, and rows 0 and 4 stay.
    grid->SetSortBeginRow(1);
    grid->SetSortEndRow(3);
    ASSERT_TRUE(grid->Sort(0, true));
    EXPECT_EQ(texts(0), (std::vector<std::string>{"9", "2", "3", "4", "0"}));
}

TEST_F(SortTest, SingleRowAndEmptyRangeStillReportASort) {
    grid->SetRows(4);
    column(0, {"4", "3", "2", "1"});
    int sorted = 0;
    // Column 2 adds 1 and any other column adds 100, so a total of 2 proves two reports, each for
    // column 2. The range 3..2 is empty, yet it still counts as a sort.
    grid->OnSorted = [&](TObject*, int Col) { sorted += Col == 2 ? 1 : 100; };
    grid->SetSortBeginRow(1);
    grid->SetSortEndRow(1);
    EXPECT_TRUE(grid->Sort(2, true));
    grid->SetSortBeginRow(3);
    grid->SetSortEndRow(2);
    EXPECT_TRUE(grid->Sort(2, true));
    EXPECT_EQ(sorted, 2);
    EXPECT_EQ(texts(0), (std::vector<std::string>{"4", "3", "2", "1"}));
}

TEST_F(SortTest, InvalidColumnDoesNothing) {
    int sorted = 0;
    grid->OnSorted = [&](TObject*, int) { ++sorted; };
    // -1 and 3 both lie outside the 3 columns. The sort answers false, OnSorted is not raised and
    // the sorting column stays -1.
    EXPECT_FALSE(grid->Sort(-1, true));
    EXPECT_FALSE(grid->Sort(3, true));
    EXPECT_EQ(sorted, 0);
    EXPECT_EQ(grid->GetSortingColIndex(), -1);
}

// ---- Against a reference sort ----

TEST_F(SortTest, SixteenAndSeventeenRecordsMatchAReferenceSort) {
    // The seed equals the count, so each run is repeatable. Keys i * 7 - 50 are distinct, giving
    // exactly one correct order (for 16 records: -50, -43, ..., 55).
    for (const int count : {16, 17, 40}) {
        SCOPED_TRACE(count);
        std::mt19937 random(static_cast<unsigned>(count));
        std::vector<int> keys(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) keys[static_cast<std::size_t>(i)] = i * 7 - 50;
        std::shuffle(keys.begin(), keys.end(), random);
        grid->SetRows(count);
        for (int r = 0; r < count; ++r) {
            grid->Cells(r, 0)->SetText(Utf8ToUtf16(std::to_string(keys[static_cast<std::size_t>(r)])));
            grid->Cells(r, 1)->SetText(Utf8ToUtf16("id" + std::to_string(keys[static_cast<std::size_t>(r)])));
        }
        for (const bool asc : {true, false}) {
            std::vector<int> expected = keys;
            // The descending pass sorts the grid already left ascending by the pass before.
            if (asc)
                std::sort(expected.begin(), expected.end());
            else
                std::sort(expected.begin(), expected.end(), std::greater<>());
            ASSERT_TRUE(grid->Sort(0, asc));
            for (int r = 0; r < count; ++r) {
                const std::string key = std::to_string(expected[static_cast<std::size_t>(r)]);
                EXPECT_EQ(Utf16ToUtf8(grid->PeekCell(r, 0)->GetText()), key) << "row " << r;
                EXPECT_EQ(Utf16ToUtf8(grid->PeekCell(r, 1)->GetText()), "id" + key) << "row " << r;
                // Each cell's own row index must follow its move, not just its text.
                EXPECT_EQ(grid->PeekCell(r, 0)->GetRow(), r);
            }
        }
    }
}

// ---- Merged blocks ----

TEST_F(SortTest, TwoRowMergedBlocksMoveAsUnits) {
    // Three 2-row blocks at rows 0, 2 and 4, merged in all three columns, keyed 30, 10 and 20 in
    // column 0.
    grid->SetRows(6);
    const char* keys[] = {"30", "10", "20"};
    for (int b = 0; b < 3; ++b) {
        grid->Cells(b * 2, 0)->SetText(Utf8ToUtf16(keys[b]));
        grid->Cells(b * 2, 1)->SetText(Utf8ToUtf16(std::string("block") + keys[b]));
        grid->Cells(b * 2, 2)->SetText(u"x");
        for (int c = 0; c < 3; ++c) grid->MergeCells(b * 2, c, b * 2 + 1, c);
    }
    ASSERT_EQ(grid->CheckMergeInvariants(), u"");
    // Ascending, descending, then ascending again: the blocks must survive repeated sorts. The 9
    // masters are 3 blocks times 3 columns, and each master still spans 2 rows.
    for (const bool asc : {true, false, true}) {
        ASSERT_TRUE(grid->Sort(0, asc));
        EXPECT_EQ(grid->CheckMergeInvariants(), u"");
        const std::vector<std::string> order =
            asc ? std::vector<std::string>{"10", "20", "30"} : std::vector<std::string>{"30", "20", "10"};
        for (int b = 0; b < 3; ++b) {
            EXPECT_EQ(Utf16ToUtf8(grid->PeekCell(b * 2, 1)->GetText()),
                      "block" + order[static_cast<std::size_t>(b)]);
            EXPECT_EQ(grid->PeekCell(b * 2, 0)->GetRows(), 2);
        }
        EXPECT_EQ(test::masters(*grid).size(), 9u);
    }
}

TEST_F(SortTest, UnevenMergesAreRefusedWithTheGridUnchanged) {
    grid->SetRows(5);
    column(0, {"5", "4", "3", "2", "1"});
    // A 2-row block among single rows is refused. One message box appears, with flags 48 (the
    // Windows exclamation icon), and the texts, masters, sorting column and sorting flag are all
    // unchanged.
    grid->MergeCells(1, 0, 2, 0);  // one 2-row block among single rows
    const std::vector<std::string> before = texts(0);
    const auto mastersBefore = test::masters(*grid);
    MessageBoxService::Reset();
    EXPECT_FALSE(grid->Sort(0, true));
    ASSERT_EQ(MessageBoxService::Records().size(), 1u);
    const auto& box = MessageBoxService::Records()[0];
    EXPECT_EQ(box.Text, LoadResString(SNeedIdentMergeCell));
    EXPECT_EQ(box.Caption, LoadResString(SErrorCaption));
    EXPECT_EQ(box.Flags, 48u);
    EXPECT_EQ(texts(0), before);
    EXPECT_EQ(test::masters(*grid), mastersBefore);
    EXPECT_EQ(grid->GetSortingColIndex(), -1);
    EXPECT_FALSE(grid->GetSorting());
}

TEST_F(SortTest, MergeReachingIntoTheRangeIsRefused) {
    grid->SetRows(5);
    column(0, {"5", "4", "3", "2", "1"});
    // This block sits in column 1, not the sort column. It spans rows 0 to 1 while the range
    // starts at row 1, so it reaches into the range and the sort is still refused.
    grid->MergeCells(0, 1, 1, 1);
    grid->SetSortBeginRow(1);
    MessageBoxService::Reset();
    EXPECT_FALSE(grid->Sort(0, true));
    EXPECT_EQ(MessageBoxService::Records().size(), 1u);
    EXPECT_EQ(texts(0), (std::vector<std::string>{"5", "4", "3", "2", "1"}));
}

// ---- The comparison handler ----

TEST_F(SortTest, HandlerLeavingResultAloneKeepsTheBuiltInOrder) {
    column(0, {"b", "d", "a", "c", "f", "e"});
    int calls = 0;
    // The handler is called with the sort column but never sets Result, so the built-in text order
    // decides both directions.
    grid->OnSortCompareFunc = [&](TObject*, int Col, const WideString&, const WideString&, int&) {
        EXPECT_EQ(Col, 0);
        ++calls;
    };
    ASSERT_TRUE(grid->Sort(0, true));
    EXPECT_EQ(texts(0), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
    ASSERT_TRUE(grid->Sort(0, false));
    EXPECT_EQ(texts(0), (std::vector<std::string>{"f", "e", "d", "c", "b", "a"}));
    EXPECT_GT(calls, 0);
}

TEST_F(SortTest, HandlerWorksInAscendingSense) {
    // Order by length, the handler overruling the texts' own order.
    grid->SetRows(4);
    column(0, {"ccc", "a", "bb", "dddd"});
    // The result is in the ascending sense: "a" against "bb" gives -1. A descending sort reverses
    // it, so the longest text comes first.
    grid->OnSortCompareFunc = [](TObject*, int, const WideString& A, const WideString& B, int& Result) {
        Result = static_cast<int>(A.size()) - static_cast<int>(B.size());
    };
    ASSERT_TRUE(grid->Sort(0, false));
    EXPECT_EQ(texts(0), (std::vector<std::string>{"dddd", "ccc", "bb", "a"}));
}

TEST_F(SortTest, RandomHandlerNeverLeavesTheList) {
    std::mt19937 random(7);
    grid->SetRows(300);
    for (int r = 0; r < 300; ++r) grid->Cells(r, 0)->SetText(Utf8ToUtf16(std::to_string(r)));
    // The result is drawn at random from -1, 0 and 1, so the order is inconsistent. The test
    // checks only that the 300 texts stay a permutation; both sides are compared as strings.
    grid->OnSortCompareFunc = [&](TObject*, int, const WideString&, const WideString&, int& Result) {
        Result = static_cast<int>(random() % 3) - 1;
    };
    for (int round = 0; round < 5; ++round) ASSERT_TRUE(grid->Sort(0, round % 2 == 0));
    std::vector<std::string> all = texts(0);
    std::sort(all.begin(), all.end());
    std::vector<std::string> expected;
    for (int r = 0; r < 300; ++r) expected.push_back(std::to_string(r));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected) << "no row lost or doubled";
    EXPECT_EQ(grid->CheckStructure(), "");
}

TEST_F(SortTest, CursorAndFlagAreRestoredWhenAHandlerRaises) {
    column(0, {"3", "1", "2"});
    // The hourglass set before the sort must come back after the handler's exception. During the
    // sort the screen shows crAppStart.
    Screen->SetCursor(crHourGlass);
    TCursor during = crDefault;
    grid->OnSortCompareFunc = [&](TObject*, int, const WideString&, const WideString&, int&) {
        during = Screen->GetCursor();
        throw Exception(u"stop");
    };
    EXPECT_THROW(grid->Sort(0, true), Exception);
    EXPECT_EQ(during, crAppStart);
    EXPECT_EQ(Screen->GetCursor(), crHourGlass);
    // The sorting flag is cleared on the way out, so the next sort (with the handler removed)
    // runs.
    EXPECT_FALSE(grid->GetSorting());
    Screen->SetCursor(crDefault);
    grid->OnSortCompareFunc = nullptr;
    EXPECT_TRUE(grid->Sort(0, true)) << "the next sort runs";
}

TEST_F(SortTest, SortRunningRefusesReentry) {
    column(0, {"3", "1", "2"});
    bool inner = true;
    // A sort started from inside a comparison answers false, and the outer sort still completes.
    grid->OnSortCompareFunc = [&](TObject*, int, const WideString&, const WideString&, int&) {
        inner = grid->Sort(1, true);
    };
    EXPECT_TRUE(grid->Sort(0, true));
    EXPECT_FALSE(inner);
}

// ---- The phases on a sub-range ----

TEST_F(SortTest, InsertionPassUsesItsOwnSentinelWindow) {
    // L = 20: the least item of L..R sits at R, outside positions 0..15.
    std::vector<TSortData> records(32);
    std::vector<TSortData*> list;
    for (int i = 0; i < 32; ++i) {
        // Records 0..19 hold -1000..-981 and records 20..31 hold 80 down to 69, so the least item
        // of 20..31 is 69 at index 31. The smaller values before 20 must neither be used nor
        // moved.
        records[static_cast<std::size_t>(i)].Value = i < 20 ? -1000 + i : 100 - i;
        list.push_back(&records[static_cast<std::size_t>(i)]);
    }
    const std::vector<TSortData*> before = list;
    // One flag per key, here marking the single key as numeric.
    const bool numeric[1] = {true};
    grid->QSInsertionSort(list, 20, 31, numeric);
    for (int i = 21; i <= 31; ++i)
        EXPECT_LE(list[static_cast<std::size_t>(i - 1)]->Value, list[static_cast<std::size_t>(i)]->Value);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(list[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i)]);
}

// ---- Formulas ----

TEST_F(SortTest, FormulasFollowTheirRows) {
    grid->SetRows(4);
    grid->SetCols(4);
    // The sort end row is 2, so only rows 0..2 move while row 3 and its formula stay. After
    // sorting, row 0 holds key 1 with B 10, and its formula, rewritten to =A1*B1, gives 10;
    // likewise 40 and 90.
    column(0, {"3", "1", "2", "0"});
    column(1, {"30", "10", "20", "5"});
    for (int r = 0; r < 3; ++r) {
        const std::string n = std::to_string(r + 1);
        grid->Cells(r, 2)->SetText(Utf8ToUtf16("=A" + n + "*B" + n));
    }
    grid->Cells(3, 2)->SetText(u"=B1+SUM(A1:C1)");  // another row's references stay
    grid->SetSortEndRow(2);
    ASSERT_TRUE(grid->Sort(0, true));
    EXPECT_EQ(texts(2), (std::vector<std::string>{"=A1*B1", "=A2*B2", "=A3*B3", "=B1+SUM(A1:C1)"}));
    EXPECT_EQ(value(0, 2), "10");
    EXPECT_EQ(value(1, 2), "40");
    EXPECT_EQ(value(2, 2), "90");
    // The dependant index follows too: an edit reaches the moved formula.
    grid->Cells(0, 1)->SetText(u"11");
    EXPECT_EQ(value(0, 2), "11");
    EXPECT_EQ(value(3, 2), "34");
}

TEST_F(SortTest, OnlyReferencesToTheMovedRowAreRewritten) {
    grid->SetRows(3);
    grid->SetCols(4);
    column(0, {"2", "1", "0"});
    column(1, {"5", "6", "7"});
    // Row 1 (label row 2) moves to row 0: its own row follows, row 3 stays,
    // the range over rows 2..3 reaches beyond it and stays.
    grid->Cells(1, 2)->SetText(u"=B2+B3+SUM(A2:B2)+SUM(B2:B3)");
    // Rows 0..1 with keys 2 and 1: row 1 moves to row 0. References to its own label row 2 become
    // row 1. B3 lies outside the moved row and stays, as does B2:B3, which reaches beyond it.
    grid->SetSortEndRow(1);
    ASSERT_TRUE(grid->Sort(0, true));
    EXPECT_EQ(Utf16ToUtf8(grid->PeekCell(0, 2)->GetText()), "=B1+B3+SUM(A1:B1)+SUM(B2:B3)");
}

// The keys are the computed values 10, 60 and 14. Descending gives 60, 14, 10, so column 0 reads
// 30, 7, 5. Each formula is rewritten to its new row, so it still reads its own row.
TEST_F(SortTest, FormulaCellsSortByTheirValues) {
    grid->SetRows(3);
    column(0, {"5", "30", "7"});
    for (int r = 0; r < 3; ++r) {
        const std::string n = std::to_string(r + 1);
        grid->Cells(r, 1)->SetText(Utf8ToUtf16("=A" + n + "*2"));
    }
    ASSERT_TRUE(grid->Sort(1, false));
    EXPECT_EQ(texts(0), (std::vector<std::string>{"30", "7", "5"}));
    EXPECT_EQ(texts(1), (std::vector<std::string>{"=A1*2", "=A2*2", "=A3*2"}));
    EXPECT_EQ(value(0, 1), "60");
}

}  // namespace
}  // namespace kiv
