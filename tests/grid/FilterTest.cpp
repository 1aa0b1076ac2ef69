// The auto-filter on a grid: hidden rows at height 0 and back at exactly
// their old heights (pixels and units), the veto, the range, AND across
// columns, top 10 with ties and with a count below 1, formulas dropping the
// hidden rows, and CanShowHidden.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/core/Strings.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

class FilterTest : public test::GridTest<> {
public:
    FilterTest() : GridTest(test::GridHost::TopLevel) {}
    void shapeGrid() override {
        grid->SetRows(6);
        grid->SetCols(3);
    }
    void column(int Col, const std::vector<std::string>& Texts) {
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
    for (int r = 0; r < 6; ++r) grid->SetRowHeight(r, 17 + r * 3);
    for (int r = 0; r < 6; ++r) {
        heights.push_back(grid->GetRowInfos()[static_cast<std::size_t>(r)].Height);
        units.push_back(grid->GetRowInfos()[static_cast<std::size_t>(r)].UnitHeight);
    }
    grid->GetColumns(0)->SetCustomFilter(fcIsGreaterThan, u"100", true);
    grid->GetColumns(0)->SetFilterType(TFilterType::ftCustom);
    grid->DoFilter();
    EXPECT_EQ(shown(), "100100");
    EXPECT_EQ(grid->GetRowInfos()[1].Height, 0);
    EXPECT_EQ(grid->GetRowInfos()[1].UnitHeight, 0.0);
    EXPECT_EQ(grid->CheckStructure(), "");
    EXPECT_FALSE(grid->CanShowHidden());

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
    grid->GetColumns(0)->SetCustomFilter(fcEquals, u"A", false);
    grid->GetColumns(0)->SetFilterType(TFilterType::ftCustom);
    grid->GetColumns(1)->SetFilterType(TFilterType::ftNonBlanks);
    grid->SetFilterBeginRow(1);
    grid->SetFilterEndRow(4);
    grid->DoFilter();
    EXPECT_EQ(shown(), "100101") << "rows 0 and 5 lie outside the range";
}

TEST_F(FilterTest, BlanksKeepCoveredCells) {
    column(0, {"x", "", "y", "", "", ""});
    grid->MergeCells(2, 0, 3, 0);
    grid->GetColumns(0)->SetFilterType(TFilterType::ftBlanks);
    grid->DoFilter();
    EXPECT_EQ(shown(), "010111");
}

TEST_F(FilterTest, Top10KeepsTiesAndACountBelowOneKeepsNothing) {
    column(0, {"5", "9", "7", "9", "1", "7"});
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
    grid->OnBeforeFilter = [](TObject*, bool& CanFilter) { CanFilter = false; };
    grid->DoFilter();
    EXPECT_EQ(shown(), "111111");
    EXPECT_EQ(filtered, 0);
    grid->OnBeforeFilter = nullptr;
    grid->DoFilter();
    EXPECT_EQ(shown(), "110000");
    EXPECT_EQ(filtered, 1);
    EXPECT_EQ(grid->GetUpdateCount(), 0);
}

TEST_F(FilterTest, HiddenRowsDropOutOfSum) {
    column(0, {"1", "2", "3", "4", "5"});
    grid->Cells(5, 1)->SetText(u"=SUM(A1:A5)");
    EXPECT_EQ(Utf16ToUtf8(VarToStr(grid->PeekCell(5, 1)->GetFormulaValue())), "15");
    grid->GetColumns(0)->SetCustomFilter(fcIsGreaterThan, u"2", true);
    grid->GetColumns(0)->SetFilterType(TFilterType::ftCustom);
    grid->SetFilterEndRow(4);
    grid->DoFilter();
    EXPECT_EQ(Utf16ToUtf8(VarToStr(grid->PeekCell(5, 1)->GetFormulaValue())), "12");
}

}  // namespace
}  // namespace kiv
