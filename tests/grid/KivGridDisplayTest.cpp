// Value display formatting: a cell's text as it is shown by value type
// (thousand separators, decimals, percentages, money words, Chinese dates),
// the separators taken out for editing, and masked passwords.
#include <gtest/gtest.h>

#include <string>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Strings.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

class KivGridDisplayTest : public test::GridTest<> {
protected:
    void SetUp() override {
        GridTest::SetUp();
        cell = grid->Cells(1, 1);
    }
    std::string shown(WideString text, TCellData* data = nullptr) {
        grid->AddThousandSept(cell, text, data);
        return Utf16ToUtf8(text);
    }

    TCellInfo* cell = nullptr;
};

// ---- AddThousandSept ----

struct DisplayCase {
    const char* name;
    TValueType type;
    int digits;
    bool separators;
    bool trimZero;
    const char16_t* text;
    const char16_t* expected;
};

class DisplayRuleTest : public KivGridDisplayTest, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(DisplayRuleTest, ShowsTheTextByValueType) {
    const DisplayCase& c = GetParam();
    cell->SetValueType(c.type);
    cell->SetDigits(c.digits);
    cell->SetThousandSeparators(c.separators);
    cell->SetTrimZero(c.trimZero);
    EXPECT_EQ(shown(c.text), Utf16ToUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Types, DisplayRuleTest,
    ::testing::Values(
        // Integers: two decimals first, then everything from "." cut, so the
        // rounding may carry into the units.
        DisplayCase{"Integer", vtInteger, 2, true, false, u"1234", u"1,234"},
        DisplayCase{"IntegerDropsDecimals", vtInteger, 2, true, false, u"1234.5", u"1,234"},
        DisplayCase{"IntegerRoundingCarries", vtInteger, 2, true, false, u"1234.996", u"1,235"},
        DisplayCase{"IntegerNoNumberIsZero", vtInteger, 2, true, false, u"abc", u"0"},
        DisplayCase{"NegativeInteger", vtNegInt, 2, true, false, u"-1234567", u"-1,234,567"},
        DisplayCase{"IntegerWithoutSeparatorsIsKept", vtInteger, 2, false, false, u"1234.5", u"1234.5"},
        // Words wrap to 16 bits.
        DisplayCase{"WordWraps", vtWord, 2, true, false, u"70000", u"4,464"},
        DisplayCase{"WordMinusOne", vtWord, 2, true, false, u"-1", u"65,535"},
        DisplayCase{"WordNotAnInteger", vtWord, 2, true, false, u"12.5", u"0"},
        // Floats take the digits.
        DisplayCase{"Float", vtFloat, 2, true, false, u"1234.5", u"1,234.50"},
        DisplayCase{"FloatRoundsHalfAway", vtPosFloat, 2, true, false, u"-1234.125", u"-1,234.13"},
        DisplayCase{"FloatTrimmed", vtNegFloat, 3, true, true, u"12.5", u"12.5"},
        DisplayCase{"FloatTrimmedToInteger", vtFloat, 2, true, true, u"12", u"12"},
        DisplayCase{"TrimZeroWithNoDecimals", vtFloat, 0, true, true, u"1200", u"1,200"},
        DisplayCase{"CurrencyWithoutSeparators", vtCurrency, 2, false, false, u"5", u"5.00"},
        DisplayCase{"CurrencyWithoutSeparatorsTrimmed", vtCurrency, 2, false, true, u"5", u"5"},
        DisplayCase{"FloatWithoutSeparatorsNoNumber", vtFloat, 1, false, false, u"x", u"0.0"},
        // Percentages: two digits of the value become the "%".
        DisplayCase{"Percent", vtPercent, 4, true, false, u"0.1234", u"12.34%"},
        DisplayCase{"PercentNoDecimals", vtPercent, 2, true, false, u"0.1234", u"12%"},
        DisplayCase{"PercentBelowTwoDigits", vtPercent, 0, true, false, u"12.3456", u"1,235%"},
        DisplayCase{"PercentWithoutSeparators", vtPercent, 3, false, false, u"12.5", u"1250.0%"},
        DisplayCase{"PercentWithoutSeparatorsTrimmed", vtPercent, 3, false, true, u"0.5", u"50%"},
        // Texts that are never rewritten.
        DisplayCase{"StringIsKept", vtString, 2, true, false, u"1234", u"1234"},
        DisplayCase{"EmptyIsKept", vtFloat, 2, true, false, u"", u""},
        DisplayCase{"ChineseCurrencyIsKept", vtChineseCurrency, 2, true, false, u"1234.5", u"1234.5"},
        // Money words, whatever the switches say.
        DisplayCase{"LongMoneyWords", vtChineseLongCurr, 2, true, false, u"1000",
                    u"壹仟零佰零拾零元零角零分"},
        DisplayCase{"ShortMoneyWords", vtChineseShortCurr, 2, false, true, u"1001", u"壹仟零壹元整"},
        DisplayCase{"MoneyWordsOfNoNumber", vtChineseShortCurr, 2, true, false, u"abc", u"零元"},
        DisplayCase{"EmptyMoneyStaysEmpty", vtChineseLongCurr, 2, true, false, u"", u""},
        // Chinese dates: the year digit by digit, month and day as numbers.
        DisplayCase{"ChineseDate", vtChineseDate, 2, true, false, u"2011-05-02", u"二○一一年五月二日"},
        DisplayCase{"ChineseDateTeens", vtChineseDate, 2, true, false, u"2020-12-25",
                    u"二○二○年十二月二十五日"},
        DisplayCase{"ChineseDateShortYear", vtChineseDate, 2, true, false, u"0099-10-31",
                    u"○○九九年十月三十一日"},
        // A text that is no date is shown as it stands, not as day zero.
        DisplayCase{"ChineseDateOfNoDate", vtChineseDate, 2, true, false, u"soon", u"soon"},
        DisplayCase{"ChineseDateOfAnImpossibleDate", vtChineseDate, 2, true, false, u"2011-02-30",
                    u"2011-02-30"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KivGridDisplayTest, NilCellChangesNothing) {
    WideString text = u"1234";
    grid->AddThousandSept(nullptr, text, nullptr);
    EXPECT_EQ(text, u"1234");
}

TEST_F(KivGridDisplayTest, CallersRecordOverridesDigitsSeparatorsAndTrimZero) {
    cell->SetValueType(vtFloat);
    TCellData data;
    data.SetDigits(3);
    EXPECT_EQ(shown(u"1234.5", &data), "1,234.500");
    data.SetThousandSeparators(false);
    EXPECT_EQ(shown(u"1234.5", &data), "1234.500");
    data.SetTrimZero(true);
    EXPECT_EQ(shown(u"1234.5", &data), "1234.5");
    // A record with nothing assigned leaves the cell's own settings.
    TCellData empty;
    EXPECT_EQ(shown(u"1234.5", &empty), "1,234.50");
}

TEST_F(KivGridDisplayTest, WithoutARecordTheHandlerFillsTheSecondOne) {
    cell->SetValueType(vtFloat);
    int calls = 0;
    grid->OnGetCellData = [&](TObject* sender, int row, int col, TCellData* data) {
        ++calls;
        EXPECT_EQ(sender, grid.get());
        EXPECT_EQ(row, 1);
        EXPECT_EQ(col, 1);
        EXPECT_EQ(data, grid->GetCellData(1));
        EXPECT_FALSE(data->AnyAssigned());
        data->SetDigits(0);
    };
    EXPECT_EQ(shown(u"1234.5"), "1,235");
    EXPECT_EQ(shown(u"99.4"), "99");
    EXPECT_EQ(calls, 2);
    // A caller's record is used as it is: the handler is not asked again.
    TCellData data;
    EXPECT_EQ(shown(u"1234.5", &data), "1,234.50");
    EXPECT_EQ(calls, 2);
}

// ---- DeleteThousandSept ----

TEST_F(KivGridDisplayTest, SeparatorsAreRemovedOnlyWhereTheCellShowsThem) {
    auto edited = [&](WideString text) {
        grid->DeleteThousandSept(cell, text);
        return Utf16ToUtf8(text);
    };
    cell->SetValueType(vtInteger);
    EXPECT_EQ(edited(u"1,234"), "1234");
    EXPECT_EQ(edited(u"1,234,567.5"), "1234567.5");
    cell->SetThousandSeparators(false);
    EXPECT_EQ(edited(u"1,234"), "1,234");
    cell->SetThousandSeparators(true);
    cell->SetValueType(vtString);
    EXPECT_EQ(edited(u"a,b"), "a,b");
    WideString text = u"1,2";
    grid->DeleteThousandSept(nullptr, text);
    EXPECT_EQ(text, u"1,2");
}

// ---- AddPassWord ----

TEST_F(KivGridDisplayTest, PasswordMasksEveryCodeUnit) {
    struct Case {
        char passwordChar;
        const char16_t* text;
        const char16_t* expected;
    };
    const Case cases[] = {
        {'*', u"abc", u"***"},
        {'*', u"", u""},
        {'#', u"汉字", u"##"},
        {'*', u"\U0001F600", u"**"},  // one character outside the BMP is two code units
    };
    for (const Case& c : cases) {
        WideString text = c.text;
        grid->AddPassWord(c.passwordChar, text);
        EXPECT_EQ(text, c.expected);
    }
}

}  // namespace
}  // namespace kiv
