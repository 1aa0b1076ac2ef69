// The auto-filter on a grid: hidden rows at height 0 and back at exactly
// their old heights (pixels and units), the veto, the range, AND across
// columns, top 10 with ties and with a count below 1, formulas dropping the
// hidden rows, CanShowHidden, group rows left alone, a column's Filter on
// its own, and the top-10 work data living only while the filter runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/core/Strings.h"
#include "platform/windows/Cursors.h"
#include "platform/windows/Forms.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

// Test fixture with six rows and three columns; column fills one column from the top, and shown
// turns row visibility into a string, one character per row, so a whole filter result can be
// checked with a single string comparison.
class FilterTest : public test::GridTest<> {
public:
    FilterTest() : GridTest(test::GridHost::TopLevel) {}
    void shapeGrid() override {
        grid->SetRows(6);
        grid->SetCols(3);
    }
    void column(int Col, const std::vector<std::string>& Texts) {
        // Texts[r] goes to row r, so a list shorter than the grid leaves the rows below it
        // untouched.
        for (std::size_t r = 0; r < Texts.size(); ++r)
            grid->Cells(static_cast<int>(r), Col)->SetText(Utf8ToUtf16(Texts[r]));
    }
    // "1" for a shown row, "0" for a hidden one.
    std::string shown() const {
        std::string out;
        for (int r = 0; r < grid->GetRows(); ++r)
            out += grid->GetRowInfos()[static_cast<std::size_t>(r)].Visible ? '1' : '0';
        return out;
    }
};

TEST_F(FilterTest, HiddenRowsComeBackAtTheirOldHeights) {
    column(0, {"150", "50", "word", "200", "", "100"});
    std::vector<int> heights;
    std::vector<double> units;
    // Each row gets its own height (17, 20, 23, 26, 29, 32), so a row brought back at any other
    // row's height, or at a default, would fail the check below.
    for (int r = 0; r < 6; ++r) grid->SetRowHeight(r, 17 + r * 3);
    for (int r = 0; r < 6; ++r) {
        heights.push_back(grid->GetRowInfos()[static_cast<std::size_t>(r)].Height);
        units.push_back(grid->GetRowInfos()[static_cast<std::size_t>(r)].UnitHeight);
    }
    // The column reads 150, 50, word, 200, empty, 100, and only 150 and 200 are greater than 100;
    // 100 itself fails, so rows 0 and 3 remain, giving "100100".
    grid->GetColumns(0)->SetCustomFilter(fcIsGreaterThan, u"100", true);
    grid->GetColumns(0)->SetFilterType(TFilterType::ftCustom);
    grid->DoFilter();
    EXPECT_EQ(shown(), "100100");
    EXPECT_EQ(grid->GetRowInfos()[1].Height, 0);
    EXPECT_EQ(grid->GetRowInfos()[1].UnitHeight, 0.0);
    EXPECT_EQ(grid->CheckStructure(), "");
    // While rows are hidden by the filter, CanShowHidden is expected to refuse; after the reset
    // and a new DoFilter it is expected to allow it again.
    EXPECT_FALSE(grid->CanShowHidden());

    // The first reset reports that it cleared something and the second, with nothing left to
    // clear, reports false; the rows only reappear on the following DoFilter.
    EXPECT_TRUE(grid->ResetFilter());
    EXPECT_FALSE(grid->ResetFilter());
    grid->DoFilter();
    EXPECT_EQ(shown(), "111111");
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(grid->GetRowInfos()[static_cast<std::size_t>(r)].Height,
                  heights[static_cast<std::size_t>(r)]);
        EXPECT_EQ(grid->GetRowInfos()[static_cast<std::size_t>(r)].UnitHeight,
                  units[static_cast<std::size_t>(r)]);
    }
    EXPECT_TRUE(grid->CanShowHidden());
    EXPECT_EQ(grid->CheckStructure(), "");
}

TEST_F(FilterTest, ColumnsJoinByAndInsideTheRange) {
    column(0, {"a", "a", "b", "a", "b", "b"});
    column(1, {"1", "", "1", "1", "", "1"});
    // The test "A" with false is expected to match the lower-case "a" texts.
    grid->GetColumns(0)->SetCustomFilter(fcEquals, u"A", false);
    grid->GetColumns(0)->SetFilterType(TFilterType::ftCustom);
    grid->GetColumns(1)->SetFilterType(TFilterType::ftNonBlanks);
    // Within rows 1 to 4, row 1 is "a" but blank in column 1, rows 2 and 4 are "b", and only row 3
    // passes both tests; rows 0 and 5 are outside the range and stay shown whatever they hold.
    grid->SetFilterBeginRow(1);
    grid->SetFilterEndRow(4);
    grid->DoFilter();
    EXPECT_EQ(shown(), "100101") << "rows 0 and 5 lie outside the range";
}

TEST_F(FilterTest, BlanksKeepCoveredCells) {
    column(0, {"x", "", "y", "", "", ""});
    // Row 3 is covered by the merge that starts at row 2 with "y"; it stays shown along with the
    // empty rows 1, 4 and 5, while rows 0 and 2 with text are hidden.
    grid->MergeCells(2, 0, 3, 0);
    grid->GetColumns(0)->SetFilterType(TFilterType::ftBlanks);
    grid->DoFilter();
    EXPECT_EQ(shown(), "010111");
}

TEST_F(FilterTest, Top10KeepsTiesAndACountBelowOneKeepsNothing) {
    column(0, {"5", "9", "7", "9", "1", "7"});
    // With 5, 9, 7, 9, 1, 7, the top 2 are the two 9s in rows 1 and 3; the top 3 reach a 7 and
    // keep both 7s; the bottom 1 is the 1 in row 4; a count of 0 keeps no row.
    grid->GetColumns(0)->SetTop10Filter(true, 2, true);
    grid->GetColumns(0)->SetFilterType(TFilterType::ftTop10);
    grid->DoFilter();
    EXPECT_EQ(shown(), "010100");
    grid->GetColumns(0)->SetTop10Filter(true, 3, true);
    grid->GetColumns(0)->SetFilterType(TFilterType::ftTop10);
    grid->DoFilter();
    EXPECT_EQ(shown(), "011101") << "the tie at 7 keeps both rows";
    grid->GetColumns(0)->SetTop10Filter(false, 1, true);
    grid->GetColumns(0)->SetFilterType(TFilterType::ftTop10);
    grid->DoFilter();
    EXPECT_EQ(shown(), "000010");
    grid->GetColumns(0)->SetTop10Filter(true, 0, true);
    grid->GetColumns(0)->SetFilterType(TFilterType::ftTop10);
    grid->DoFilter();
    EXPECT_EQ(shown(), "000000");
}

TEST_F(FilterTest, VetoLeavesEverythingAndFilteredFires) {
    column(0, {"1", "2", "3", "4", "5", "6"});
    grid->GetColumns(0)->SetCustomFilter(fcIsLessThan, u"3", true);
    grid->GetColumns(0)->SetFilterType(TFilterType::ftCustom);
    int filtered = 0;
    grid->OnFiltered = [&](TObject*) { ++filtered; };
    // The veto leaves every row shown and OnFiltered is not called; once the handler is gone,
    // "less than 3" keeps rows 0 and 1.
    grid->OnBeforeFilter = [](TObject*, bool& CanFilter) { CanFilter = false; };
    grid->DoFilter();
    EXPECT_EQ(shown(), "111111");
    EXPECT_EQ(filtered, 0);
    grid->OnBeforeFilter = nullptr;
    grid->DoFilter();
    EXPECT_EQ(shown(), "110000");
    EXPECT_EQ(filtered, 1);
    // An update count of 0 after filtering shows that each update the filter starts is also ended.
    EXPECT_EQ(grid->GetUpdateCount(), 0);
}

TEST_F(FilterTest, HiddenRowsDropOutOfSum) {
    column(0, {"1", "2", "3", "4", "5"});
    grid->Cells(5, 1)->SetText(u"=SUM(A1:A5)");
    EXPECT_EQ(Utf16ToUtf8(VarToStr(grid->PeekCell(5, 1)->GetFormulaValue())), "15");
    grid->GetColumns(0)->SetCustomFilter(fcIsGreaterThan, u"2", true);
    grid->GetColumns(0)->SetFilterType(TFilterType::ftCustom);
    // The end row 4 leaves the formula row 5 outside the range, so the formula row is not filtered
    // itself.
    grid->SetFilterEndRow(4);
    grid->DoFilter();
    // Rows 0 and 1 (values 1 and 2) are hidden, so the sum becomes 3 + 4 + 5 = 12 instead of 15.
    EXPECT_EQ(Utf16ToUtf8(VarToStr(grid->PeekCell(5, 1)->GetFormulaValue())), "12");
}

TEST_F(FilterTest, GroupRowsKeepTheirVisibility) {
    column(0, {"1", "head", "2", "9", "foot", "3"});
    // Rows 1 and 4 get group row types 1 and 2, the header and footer of the assertion below; only
    // the 9 in row 3 passes "greater than 5".
    grid->GroupRowInfo(1)->RowType = 1;
    grid->GroupRowInfo(4)->RowType = 2;
    grid->GetColumns(0)->SetCustomFilter(fcIsGreaterThan, u"5", true);
    grid->GetColumns(0)->SetFilterType(TFilterType::ftCustom);
    grid->DoFilter();
    EXPECT_EQ(shown(), "010110") << "the header and the footer fail the test but stay";
}

// The top-10 keys exist for OnFiltered to see and are gone afterwards, also
// when a handler raises; the cursor shows the busy arrow meanwhile.
TEST_F(FilterTest, Top10WorkDataLivesOnlyWhileFiltering) {
    column(0, {"5", "x", "7", "", "1", "3"});
    column(1, {"5", "9", "7", "9", "1", "7"});
    TKivColumn* words = grid->GetColumns(0);
    TKivColumn* numbers = grid->GetColumns(1);
    // A count of 6 covers every row, so both key lists should hold all six texts, the empty one
    // included.
    words->SetTop10Filter(true, 6, true);
    words->SetFilterType(TFilterType::ftTop10);
    numbers->SetTop10Filter(false, 6, true);
    numbers->SetFilterType(TFilterType::ftTop10);
    Screen->SetCursor(crHourGlass);
    std::vector<std::string> wordKeys, numberKeys;
    bool wordsNumeric = true, numbersNumeric = false;
    TCursor during = crDefault;
    // The handler copies what it needs while the work data still exists, then throws so that the
    // cleanup on the error path is checked as well.
    grid->OnFiltered = [&](TObject*) {
        during = Screen->GetCursor();
        for (const TSortData& r : words->GetTop10Data()->Records)
            wordKeys.push_back(Utf16ToUtf8(WideString(r.Text)));
        for (const TSortData& r : numbers->GetTop10Data()->Records)
            numberKeys.push_back(Utf16ToUtf8(WideString(r.Text)));
        wordsNumeric = words->GetTop10Numeric();
        numbersNumeric = numbers->GetTop10Numeric();
        throw Exception(u"stop");
    };
    EXPECT_THROW(grid->DoFilter(), Exception);
    // During filtering the cursor is crAppStart; afterwards the crHourGlass set before DoFilter is
    // back, even though the handler threw.
    EXPECT_EQ(during, crAppStart);
    EXPECT_EQ(Screen->GetCursor(), crHourGlass);
    Screen->SetCursor(crDefault);
    EXPECT_EQ(grid->GetUpdateCount(), 0);
    EXPECT_FALSE(wordsNumeric) << "\"x\" does not convert";
    EXPECT_TRUE(numbersNumeric);
    EXPECT_EQ(wordKeys.size(), 6u);
    EXPECT_EQ(wordKeys.front(), "x") << "largest first, in code-unit order";
    // The numbers column asks for the bottom entries, and its keys come out in ascending order,
    // ties repeated.
    EXPECT_EQ(numberKeys, (std::vector<std::string>{"1", "5", "7", "7", "9", "9"})) << "smallest first";
    // Both columns' work data is gone once DoFilter has left, even though it left through the
    // exception.
    EXPECT_EQ(words->GetTop10Data(), nullptr);
    EXPECT_EQ(numbers->GetTop10Data(), nullptr);
}

// A column's own test of one text, by filter type; a top-10 filter without
// its work data (outside DoFilter) lets every text through.
TEST_F(FilterTest, ColumnFilterByType) {
    struct Case {
        const char* name;
        TFilterType type;
        const char16_t* text;
        bool passes;
    };
    const Case cases[] = {
        {"all passes an empty text", TFilterType::ftAll, u"", true},
        {"blanks keeps an empty text", TFilterType::ftBlanks, u"", true},
        {"blanks drops a text", TFilterType::ftBlanks, u"a", false},
        {"non-blanks keeps a text", TFilterType::ftNonBlanks, u"a", true},
        {"non-blanks drops an empty text", TFilterType::ftNonBlanks, u"", false},
        {"custom: 150 > 100", TFilterType::ftCustom, u"150", true},
        {"custom: a word counts as 0", TFilterType::ftCustom, u"word", false},
        {"top 10 without its keys", TFilterType::ftTop10, u"anything", true},
        {"an unknown type passes nothing", static_cast<TFilterType>(7), u"a", false},
    };
    TKivColumn* col = grid->GetColumns(0);
    // The custom test stays "greater than 100" for every case; the top-10 count of 0 would keep
    // nothing inside DoFilter, yet here top 10 lets any text through because the work data does
    // not exist.
    col->SetCustomFilter(fcIsGreaterThan, u"100", true);
    col->SetTop10Filter(true, 0, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A type cast from 7 is not one of the named filter types, and Filter is expected to
        // reject every text for it.
        col->SetFilterType(c.type);
        EXPECT_EQ(col->Filter(c.text, false), c.passes);
    }
}

}  // namespace
}  // namespace kiv
