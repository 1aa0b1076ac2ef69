// Functions whose names end in digits (LOG10, ATAN2) in cell formulas: the
// name before "(" is the function, never a cell label, when the formula is
// evaluated, when the cells it reads are registered and when rows and
// columns move; the real labels beside it are read and moved.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "model/Utils.h"
#include "platform/core/Strings.h"
#include "platform/core/Variant.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

class FunctionNameFormulaTest : public test::GridTest<> {
public:
    FunctionNameFormulaTest() : GridTest(test::GridHost::TopLevel) {}
    void shapeGrid() override {
        grid->SetRows(12);
        grid->SetCols(6);
    }
    TCellInfo* cellAt(std::u16string_view Label) {
        int col = -1, row = -1;
        ParseColRow(Label, col, row);
        return grid->Cells(row - 1, col);
    }
    void set(const char16_t* Label, const WideString& Text) { cellAt(Label)->SetText(Text); }
    double value(const char16_t* Label) {
        return static_cast<double>(cellAt(Label)->GetFormulaValue().AsExtended());
    }
    // A9 = 100, B1 = 1, C1 = 0.
    void fill() {
        set(u"A9", u"100");
        set(u"B1", u"1");
        set(u"C1", u"0");
    }
};

const double kHalfPi = std::acos(0.0);

TEST_F(FunctionNameFormulaTest, NamesEndingInDigitsAreCalledAndTheirArgumentsRead) {
    struct Case {
        const char* name;
        const char16_t* formula;  // set in E2
        double expected;
        double afterA9Is1000;  // after A9 becomes 1000
    };
    const Case cases[] = {
        {"LOG10 of a cell", u"=LOG10(A9)", 2, 3},
        {"LOG10 beside the label it reads", u"=LOG10(A9)+A9", 102, 1003},
        {"ATAN2 of two cells", u"=ATAN2(B1,C1)", kHalfPi, kHalfPi},
        {"both in one formula, spaces before the bracket", u"=ATAN2 (B1,C1)*LOG10( A9 )", 2 * kHalfPi,
         3 * kHalfPi},
        {"lower-case names", u"=log10(a9)+atan2(b1,c1)", 2 + kHalfPi, 3 + kHalfPi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        fill();
        set(u"E2", c.formula);
        EXPECT_NEAR(value(u"E2"), c.expected, 1e-12);
        EXPECT_TRUE(cellAt(u"E2")->GetIsNumber());
        // The label is registered as read: a change of A9 recalculates.
        set(u"A9", u"1000");
        EXPECT_NEAR(value(u"E2"), c.afterA9Is1000, 1e-12);
    }
}

TEST_F(FunctionNameFormulaTest, RowsAndColumnsMovedLeaveTheNameAndMoveTheLabels) {
    struct Case {
        const char* name;
        const char16_t* formula;  // set in E2
        std::function<void(TCustomKivGrid&)> change;
        const char16_t* expected;  // the formula afterwards
        double value;              // and its value, recalculated
    };
    const Case cases[] = {
        {"rows inserted above", u"=LOG10(A9)+A9", [](auto& g) { g.InsertRow(0, 2, false); },
         u"=LOG10(A11)+A11", 102},
        {"a column inserted before", u"=LOG10(A9)+A9", [](auto& g) { g.InsertCol(0, 1); }, u"=LOG10(B9)+B9",
         102},
        {"a column deleted before", u"=ATAN2(B1,C1)", [](auto& g) { g.DeleteCol(0); }, u"=ATAN2(A1,B1)",
         kHalfPi},
        {"a row deleted above", u"=ATAN2(B1,C1)+LOG10(A9)", [](auto& g) { g.DeleteRow(4); },
         u"=ATAN2(B1,C1)+LOG10(A8)", kHalfPi + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        fill();
        set(u"E2", c.formula);
        c.change(*grid);
        ASSERT_EQ(grid->GetFormulaCells()->GetCount(), 1);
        const auto* cell = static_cast<const TCellInfo*>(grid->GetFormulaCells()->Get(0));
        EXPECT_EQ(Utf16ToUtf8(cell->GetText()), Utf16ToUtf8(c.expected));
        grid->UpdateFormula(false);
        EXPECT_NEAR(static_cast<double>(cell->GetFormulaValue().AsExtended()), c.value, 1e-12);
    }
    // Rows shifted by a whole offset, as an imported workbook's formulas are
    // shifted below the header rows.
    EXPECT_EQ(Utf16ToUtf8(IncFormulaRow(u"=LOG10(A9)+ATAN2(B1,C1)", 2)), "=LOG10(A11)+ATAN2(B3,C3)");
}

}  // namespace
}  // namespace kiv
