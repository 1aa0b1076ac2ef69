// Numbers, dates and passwords on paper: the value-type table for a cell
// object and for a position without one (its column), the paper's own
// rule for vtNegInt, money words of a text that is no number, and the
// password mask.  Also the currency digit columns as paper lays them out.
#include <gtest/gtest.h>

#include <memory>

#include "grid/CellTextLayout.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/ChineseMoney.h"
#include "model/KivColumn.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "printing/KivPrint.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

class PrintNumbersTest : public test::GridTest<> {
protected:
    void SetUp() override {
        GridTest::SetUp();
        grid->SetCols(3);
        grid->SetRows(3);
        print = std::make_unique<TKivPrint>(nullptr);
        print->SetKivGrid(grid.get());
    }
    void TearDown() override {
        print.reset();
        GridTest::TearDown();
    }
    std::unique_ptr<TKivPrint> print;
};

struct NumberCase {
    const char* Name;
    TValueType Type;
    WideString Text;
    int Digits;
    bool Separators;
    bool TrimZero;
    WideString Expected;
};

TEST_F(PrintNumbersTest, ValueTypesGiveTheirPaperFormForCellsAndColumns) {
    const NumberCase cases[] = {
        {"integer grouped", vtInteger, u"1234567", 2, true, false, u"1,234,567"},
        {"integer without separators stays", vtInteger, u"1234567", 2, false, false, u"1234567"},
        {"word wraps to 16 bits", vtWord, u"70000", 2, true, false, u"4,464"},
        {"float to its digits", vtFloat, u"1234.5", 2, true, false, u"1,234.50"},
        {"float trimmed", vtFloat, u"1234.5", 2, true, true, u"1,234.5"},
        {"whole float trimmed to no point", vtFloat, u"12", 2, true, true, u"12"},
        {"float without separators", vtFloat, u"1234.5", 2, false, false, u"1234.50"},
        {"percent of a half", vtPercent, u"0.5", 2, true, true, u"50%"},
        {"percent with two decimals", vtPercent, u"0.1234", 4, true, false, u"12.34%"},
        {"Chinese date", vtChineseDate, u"2011-05-02", 2, false, false, u"二○一一年五月二日"},
        {"a text that is no date stays", vtChineseDate, u"tomorrow", 2, false, false, u"tomorrow"},
        {"negative integer keeps its text on paper", vtNegInt, u"-1234", 2, true, false, u"-1234"},
        {"Chinese currency is left alone", vtChineseCurrency, u"305.00", 2, true, false, u"305.00"},
        {"a float that is no number reads 0", vtFloat, u"abc", 2, false, false, u"0.00"},
        {"string untouched", vtString, u"1234.5", 2, true, true, u"1234.5"},
        {"empty stays empty", vtFloat, u"", 2, true, false, u""},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TCellInfo* cell = grid->Cells(0, 0);
        cell->SetValueType(c.Type);
        cell->SetDigits(c.Digits);
        cell->SetThousandSeparators(c.Separators);
        cell->SetTrimZero(c.TrimZero);
        WideString text = c.Text;
        print->AddThousandSept(cell, text);
        EXPECT_EQ(text, c.Expected);

        TKivColumn* column = grid->GetColumns(1);
        column->SetValueType(c.Type);
        column->SetDigits(c.Digits);
        column->SetThousandSeparators(c.Separators);
        column->SetTrimZero(c.TrimZero);
        text = c.Text;
        print->AddEmptyCellThousandSept(2, 1, column, text);
        EXPECT_EQ(text, c.Expected);
        EXPECT_EQ(grid->PeekCell(2, 1), nullptr);  // no cell object made
    }
}

// The empty position's money words read a bad amount as 0 instead of
// raising (which aborted the whole print job).
TEST_F(PrintNumbersTest, MoneyWordsOfATextThatIsNoNumberReadZero) {
    for (TValueType type : {vtChineseShortCurr, vtChineseLongCurr}) {
        TKivColumn* column = grid->GetColumns(1);
        column->SetValueType(type);
        WideString text = u"12x";
        EXPECT_NO_THROW(print->AddEmptyCellThousandSept(0, 1, column, text));
        EXPECT_EQ(text, type == vtChineseShortCurr ? ChineseMoney(Currency()) : ChineseFullMoney(Currency()));
        TCellInfo* cell = grid->Cells(0, 0);
        cell->SetValueType(type);
        text = u"305";
        print->AddThousandSept(cell, text);
        EXPECT_EQ(text, type == vtChineseShortCurr ? ChineseMoney(StrToCurr(u"305"))
                                                   : ChineseFullMoney(StrToCurr(u"305")));
    }
}

TEST_F(PrintNumbersTest, PasswordsMaskEveryCodeUnit) {
    TCellInfo* cell = grid->Cells(0, 0);
    WideString text = u"abc";
    print->AddPassWord(cell, text);
    EXPECT_EQ(text, u"abc");  // no password character
    cell->SetPasswordChar('*');
    print->AddPassWord(cell, text);
    EXPECT_EQ(text, u"***");
    text.clear();
    print->AddPassWord(cell, text);
    EXPECT_EQ(text, u"");
    TKivColumn* column = grid->GetColumns(1);
    column->SetPasswordChar('#');
    text = u"中文";
    print->AddEmptyCellPassWord(column, text);
    EXPECT_EQ(text, u"##");
}

// ---- Currency digit columns on paper ----

TCurrencyColumnsInput paperMoney(const WideString& Text, double Value, bool Lines) {
    TCurrencyColumnsInput in;
    in.Left = 0;
    in.Right = 100;
    in.RightGap = 0;
    in.CellWidth = 10;
    in.Digits = 2;
    in.Text = Text;
    in.Value = Value;
    in.Lines = Lines;
    return in;
}

int tenWide(const WideString&) { return 6; }

TEST_F(PrintNumbersTest, PaperDigitColumnsStartAtTheCellEdgeAndWriteThePointWithoutLines) {
    const TCurrencyColumns lined = LayoutCurrencyColumns(paperMoney(u"1234.56", 1234.56, true), tenWide);
    ASSERT_GE(lined.Rules.size(), 6u);
    EXPECT_EQ(lined.Rules[0].X, 90);
    EXPECT_EQ(lined.Rules[1].X, 80);
    EXPECT_EQ(lined.Rules[1].Color, clRed);    // left of the decimals
    EXPECT_EQ(lined.Rules[4].Color, clGreen);  // left of the thousands
    EXPECT_EQ(lined.Rules[0].Color, clSilver);
    EXPECT_EQ(lined.Rules.back().X, 0);  // on to the left edge
    ASSERT_EQ(lined.Glyphs.size(), 6u);  // no "." and no ","
    EXPECT_EQ(lined.Glyphs[0].Text, u"6");
    EXPECT_EQ(lined.Glyphs[0].X, 90 + (10 - 6) / 2 + 1);

    const TCurrencyColumns plain = LayoutCurrencyColumns(paperMoney(u"1234.56", 1234.56, false), tenWide);
    EXPECT_TRUE(plain.Rules.empty());
    ASSERT_EQ(plain.Glyphs.size(), 7u);
    EXPECT_EQ(plain.Glyphs[2].Text, u".");
    EXPECT_EQ(plain.Glyphs[2].X, 79);  // just left of the decimals' boundary

    TCurrencyColumnsInput masked = paperMoney(u"12.50", 12.5, false);
    masked.PasswordChar = '*';
    for (const TCurrencyGlyph& g : LayoutCurrencyColumns(masked, tenWide).Glyphs) EXPECT_EQ(g.Text, u"*");

    // Zero: the lines alone; no digit cell takes a colour with no decimals.
    TCurrencyColumnsInput zero = paperMoney(u"0.00", 0, true);
    zero.Digits = 0;
    const TCurrencyColumns lines = LayoutCurrencyColumns(zero, tenWide);
    EXPECT_TRUE(lines.Glyphs.empty());
    EXPECT_EQ(lines.Rules.size(), 10u);
    for (const TCurrencyRule& r : lines.Rules) EXPECT_EQ(r.Color, clSilver);

    // Columns stop at a left edge in other units (the device's).
    TCurrencyColumnsInput device = paperMoney(u"1", 1, true);
    device.Left = 120;
    device.EdgeToLeft = [](int X) { return X * 2; };
    const TCurrencyColumns scaled = LayoutCurrencyColumns(device, tenWide);
    EXPECT_EQ(scaled.Rules.back().X, 60);
}

}  // namespace
}  // namespace kiv
