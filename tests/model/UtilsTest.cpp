/*
 * Tests the spreadsheet text helpers. They cover column letters and cell labels, shifting rows
 * inside formulas, formula and quoted text, keystroke filtering by value type, one-based searching
 * and replacing, splitting and wildcard matching, number checks, and bit operations on single
 * words and word arrays. Most tests are tables of cases run in a loop, with each case's text or
 * name streamed into the failure message. Outputs passed by reference are preset to values such as
 * 7 or "stale", so a case also shows whether the function always overwrites them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "model/Utils.h"
#include "platform/core/Classes.h"
#include "platform/core/Strings.h"

using namespace kiv;

namespace {
// char16_t text cannot be streamed readably into a failure message, so comparisons and messages go
// through UTF-8.
std::string U8(std::u16string_view s) { return Utf16ToUtf8(s); }
}  // namespace

// ---- Column letters and labels ----

TEST(ColumnLetters, BothWays) {
    struct Case {
        int col;
        const char16_t* text;
    };
    // Columns are zero-based and lettered in bijective base 26, with no zero digit. After Z the
    // next column is AA, and 701 = 26 + 26*26 - 1 is ZZ, the last two-letter column, so 702 is
    // AAA.
    const Case cases[] = {{0, u"A"},   {25, u"Z"},  {26, u"AA"},  {27, u"AB"},
                          {51, u"AZ"}, {52, u"BA"}, {701, u"ZZ"}, {702, u"AAA"}};
    for (const Case& c : cases) {
        EXPECT_EQ(U8(ColToColText(c.col)), U8(c.text)) << c.col;
        EXPECT_EQ(ColTextToCol(c.text), c.col) << U8(c.text);
    }
    EXPECT_EQ(ColToColText(-1), u"");
    // Lower-case letters parse like upper case.
    EXPECT_EQ(ColTextToCol(u"ab"), 27);
    EXPECT_EQ(ColTextToCol(u"z"), 25);
    EXPECT_EQ(ColTextToCol(u""), -1);
    EXPECT_EQ(ColTextToCol(u"ZZZZZZZZZZZZ"), -1);  // does not fit an int
}

TEST(CellLabels, IsCellLabelAndParseColRow) {
    struct Case {
        const char16_t* text;
        bool label;
        int col;
        int row;
    };
    // ParseColRow writes both outputs in every case, -1 where a part is missing or unusable. It
    // keeps the written row number as it is, so B12 gives row 12 and A0 row 0. IsCellLabel is a
    // separate test: A1B2 counts as a label although no row parses from it.
    const Case cases[] = {
        {u"B12", true, 1, 12},          {u"b", false, 1, -1},
        {u"12", false, -1, 12},         {u"A1x", false, 0, -1},
        {u"A1B2", true, 0, -1},         {u"", false, -1, -1},
        {u"$A$1", false, -1, -1},       {u"A0", true, 0, 0},
        {u"A99999999999", true, 0, -1},  // a row beyond any grid is no row
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsCellLabel(c.text), c.label) << U8(c.text);
        int col = 7;
        int row = 7;
        ParseColRow(c.text, col, row);
        EXPECT_EQ(col, c.col) << U8(c.text);
        EXPECT_EQ(row, c.row) << U8(c.text);
    }
}

TEST(CellLabels, GetCellLabel) {
    // The first argument is the row, shown plus one, and the second is the column, so (0, 26)
    // gives AA1; a negative value in either gives an empty label.
    EXPECT_EQ(GetCellLabel(0, 0), u"A1");
    EXPECT_EQ(GetCellLabel(0, 26), u"AA1");
    EXPECT_EQ(GetCellLabel(-1, 3), u"");
    EXPECT_EQ(GetCellLabel(3, -1), u"");
}

TEST(IncFormulaRow, Cases) {
    struct Case {
        const char* name;
        const char16_t* formula;
        int offset;
        const char16_t* expected;
    };
    // Only text starting with = changes, and each plain label gets offset added to its row:
    // "=B5-A3" with -2 becomes "=B3-A1". References with $, and a label touching >, are left as
    // written.
    const Case cases[] = {
        {"labels move", u"=A1+B2*2", 3, u"=A4+B5*2"},
        {"range ends move", u"=SUM(A1:A3)", 1, u"=SUM(A2:A4)"},
        {"not a formula", u"A1+1", 3, u"A1+1"},
        {"lower case comes out upper", u"=a1+1", 1, u"=A2+1"},
        {"dollar references stay", u"=$A$1+A1", 1, u"=$A$1+A2"},
        {"glued to a comparison stays", u"=A1>B1", 1, u"=A1>B1"},
        {"moving up", u"=B5-A3", -2, u"=B3-A1"},
        // Mended: a reference pushed above row 1 becomes one the evaluator
        // refuses, instead of vanishing or naming another cell.
        {"above the first row", u"=A1+B2", -1, u"=#REF!+B1"},
        {"invalid reference is stable", u"=#REF!+B2", -1, u"=#REF!+B1"},
        // A character above U+00FF delimits like "*" and is kept as written.
        {"wide character before a label", u"=\u5408A1+A1", 1, u"=\u5408A2+A2"},
        {"wide character after a label", u"=A1\u5408+B2", 1, u"=A2\u5408+B3"},
        {"label between wide characters", u"=\u6570\u91CFA1\u5408", 2, u"=\u6570\u91CFA3\u5408"},
        {"surrogate pair delimits", u"=\U0001F600B9", 1, u"=\U0001F600B10"},
        {"Latin-1 letter does not delimit", u"=\u00E9A1+A1", 1, u"=\u00E9A1+A2"},
        {"wide character inside a name", u"=SUM\u5408(A1)", 1, u"=SUM\u5408(A2)"},
        {"empty tokens kept", u"=(A1)", 1, u"=(A2)"},
    };
    for (const Case& c : cases) EXPECT_EQ(U8(IncFormulaRow(c.formula, c.offset)), U8(c.expected)) << c.name;
}

// ---- Formula text ----

TEST(FormulaText, IsFormulaTextAndConvertCellText) {
    // A formula needs = followed by something other than another =.
    EXPECT_FALSE(IsFormulaText(u""));
    EXPECT_FALSE(IsFormulaText(u"="));
    EXPECT_FALSE(IsFormulaText(u"==1"));
    EXPECT_TRUE(IsFormulaText(u"=1"));
    struct Case {
        const char16_t* stored;
        const char16_t* shown;
    };
    // When leading quotes are followed by =, exactly one quote is removed: '=A1 shows =A1 and
    // ''=A1 shows '=A1. Other quoted text, such as 'abc or ''', is shown as stored.
    const Case cases[] = {{u"", u""},          {u"'", u"'"},       {u"'=", u"="},    {u"'=A1", u"=A1"},
                          {u"''=A1", u"'=A1"}, {u"'abc", u"'abc"}, {u"'''", u"'''"}, {u"=A1", u"=A1"}};
    for (const Case& c : cases) EXPECT_EQ(U8(ConvertCellText(c.stored)), U8(c.shown)) << U8(c.stored);
}

// ---- Keystroke filter ----

TEST(MxFormatKeyPress, Cases) {
    struct Case {
        const char* name;
        const char16_t* text;
        int selStart;
        int selLength;
        WideChar key;
        TValueType type;
        int digits;
        bool leadingPoint;
        bool passes;
    };
    // The key is in-out: a refused key is set to 0, and an accepted one comes back unchanged.
    // digits limits only the places after the point, judged at the caret, so a digit typed before
    // the point in 1.25 passes. A sign is allowed only at position 0 and only once, unless the
    // selection covers the existing sign; = at position 0 starts a formula, after which any key
    // but a second = passes.
    const Case cases[] = {
        {"control keys pass", u"12", 2, 0, 8, vtWord, 0, false, true},
        {"integer refuses a letter", u"1", 1, 0, u'a', vtInteger, 0, false, false},
        {"integer takes a digit", u"1", 1, 0, u'5', vtInteger, 0, false, true},
        {"float takes a digit before the limit", u"1.2", 3, 0, u'3', vtFloat, 2, false, true},
        {"float refuses a third decimal", u"1.25", 4, 0, u'3', vtFloat, 2, false, false},
        {"digits before the point are free", u"1.25", 1, 0, u'3', vtFloat, 2, false, true},
        {"second point refused", u"1.2", 3, 0, u'.', vtCurrency, 0, false, false},
        {"leading point refused", u"", 0, 0, u'.', vtFloat, 0, false, false},
        {"leading point allowed", u"", 0, 0, u'.', vtFloat, 0, true, true},
        {"sign only in front", u"12", 1, 0, u'-', vtInteger, 0, false, false},
        {"sign in front", u"12", 0, 0, u'-', vtInteger, 0, false, true},
        {"second sign refused", u"-12", 0, 0, u'+', vtInteger, 0, false, false},
        {"second sign over a selection", u"-12", 0, 1, u'+', vtInteger, 0, false, true},
        {"word refuses a sign", u"", 0, 0, u'-', vtWord, 0, false, false},
        {"negative int on empty text wants minus", u"", 0, 0, u'5', vtNegInt, 0, false, false},
        {"negative int minus", u"", 0, 0, u'-', vtNegInt, 0, false, true},
        {"positive float refuses minus", u"", 0, 0, u'-', vtPosFloat, 0, false, false},
        {"formula starts on empty text", u"", 0, 0, u'=', vtWord, 0, false, true},
        {"formula start before a number", u"12", 0, 0, u'=', vtWord, 0, false, true},
        {"formula takes anything", u"=A", 2, 0, u'x', vtWord, 0, false, true},
        {"formula refuses a second =", u"=A", 2, 0, u'=', vtWord, 0, false, false},
        {"string takes anything", u"", 0, 0, u'x', vtString, 0, false, true},
        {"date takes anything", u"", 0, 0, u'x', vtChineseDate, 0, false, true},
        {"wide character refused", u"", 0, 0, u'\u4E00', vtFloat, 0, false, false},
    };
    for (const Case& c : cases) {
        WideChar key = c.key;
        MxFormatKeyPress(c.text, c.selStart, c.selLength, key, c.type, c.digits, c.leadingPoint);
        EXPECT_EQ(key != 0, c.passes) << c.name;
        if (c.passes) {
            EXPECT_EQ(key, c.key) << c.name;
        }
    }
}

// ---- Searching and replacing ----

TEST(Searching, PositionsAreOneBasedAndRangeChecked) {
    // Positions are one-based, with 0 for not found. CharPosFrom raises a start below 1 to 1 and
    // returns 0 for a start past the end. WidePosEx accepts offsets 1 to Length + 1 and returns 0
    // outside them or for an empty pattern.
    EXPECT_EQ(CharPos(u'b', u"abcb"), 2);
    EXPECT_EQ(CharPos(u'x', u"abc"), 0);
    EXPECT_EQ(CharPos(u'x', u""), 0);
    EXPECT_EQ(CharPosFrom(u"abcb", u'b', 3), 4);
    EXPECT_EQ(CharPosFrom(u"abcb", u'b', -5), 2);
    EXPECT_EQ(CharPosFrom(u"abcb", u'b', 9), 0);
    EXPECT_EQ(WidePosEx(u"cb", u"abcbcb", 4), 5);
    EXPECT_EQ(WidePosEx(u"cb", u"abcbcb", 7), 0);  // Length + 1 is allowed
    EXPECT_EQ(WidePosEx(u"cb", u"abcbcb", 8), 0);
    EXPECT_EQ(WidePosEx(u"cb", u"abcbcb", 0), 0);
    EXPECT_EQ(WidePosEx(u"", u"abc", 1), 0);
    // The case-insensitive form also works beyond ASCII, matching é against É.
    EXPECT_EQ(WidePosExIC(u"CB", u"abcb", 1), 3);
    EXPECT_EQ(WidePosExIC(u"\u00E9", u"CAF\u00C9", 1), 4);
    EXPECT_EQ(U8(UpperCaseWide(u"ab\u00E9\u03B1")), U8(u"AB\u00C9\u0391"));
    // PosOfChars finds the first character from the set at or after the offset, treating -1 like
    // 1. LastPosOfChars searches backward from the offset: from 5 it finds ; at 4, from 3 the
    // comma at 2, and an offset past the end gives 0.
    EXPECT_EQ(PosOfChars(u"a,b;c", u";,", 1), 2);
    EXPECT_EQ(PosOfChars(u"a,b;c", u";,", 3), 4);
    EXPECT_EQ(PosOfChars(u"a,b;c", u";,", -1), 2);
    EXPECT_EQ(PosOfChars(u"a,b;c", u";,", 6), 0);
    EXPECT_EQ(PosOfChars(u"", u";,", 1), 0);
    EXPECT_EQ(LastPosOfChars(u"a,b;c", u";,", 5), 4);
    EXPECT_EQ(LastPosOfChars(u"a,b;c", u";,", 3), 2);
    EXPECT_EQ(LastPosOfChars(u"a,b;c", u";,", 1), 0);
    EXPECT_EQ(LastPosOfChars(u"a,b;c", u";,", 9), 0);
}

TEST(Searching, ReplaceStr) {
    // Matches are replaced left to right without overlap, so aaa gives ba. Inserted text is not
    // searched again, so a replacement that contains the pattern cannot loop.
    EXPECT_EQ(ReplaceStr(u"aaa", u"aa", u"b"), u"ba");
    EXPECT_EQ(ReplaceStr(u"a-b-c", u"-", u"+-+"), u"a+-+b+-+c");
    EXPECT_EQ(ReplaceStr(u"abc", u"", u"x"), u"abc");
    EXPECT_EQ(ReplaceStr(u"abc", u"x", u"y"), u"abc");
    EXPECT_EQ(ReplaceStr(u"xx", u"x", u""), u"");
}

TEST(Searching, ParseString) {
    struct Case {
        const char16_t* text;
        const char16_t* separator;
        std::vector<WideString> pieces;
    };
    // The list is cleared first. Empty pieces at the start and in the middle are kept, but a
    // trailing separator adds none; empty text gives no pieces, and an empty separator leaves the
    // text whole.
    const Case cases[] = {
        {u"a;b;c", u";", {u"a", u"b", u"c"}},
        {u"a;;b;", u";", {u"a", u"", u"b"}},
        {u";a", u";", {u"", u"a"}},
        {u"abc", u";", {u"abc"}},
        {u"", u";", {}},
        {u"a<>b", u"<>", {u"a", u"b"}},
        {u"a;b", u"", {u"a;b"}},
    };
    for (const Case& c : cases) {
        TStringList list;
        list.Add(u"stale");
        ParseString(c.text, c.separator, list);
        std::vector<WideString> got;
        for (int i = 0; i < list.GetCount(); ++i) got.push_back(list.Get(i));
        EXPECT_EQ(got, c.pieces) << U8(c.text);
    }
}

TEST(Searching, MatchStr) {
    struct Case {
        const char16_t* text;
        const char16_t* pattern;
        bool matches;
    };
    // ? matches exactly one character and * matches any run, including none; matching is
    // case-sensitive and must cover the whole text. abcbd fails a*bc because bc must end the text,
    // not just occur in it. An empty pattern never matches, not even empty text.
    const Case cases[] = {
        {u"abcde", u"a*e", true},   {u"abc", u"a?c", true},     {u"abc", u"abcd", false},
        {u"abc", u"abc", true},     {u"abc", u"ABC", false},    {u"", u"", false},
        {u"", u"?", false},         {u"", u"*", true},          {u"abc", u"", false},
        {u"abcbc", u"a*bc", true},  {u"abcbd", u"a*bc", false}, {u"axbxc", u"a**b*c", true},
        {u"abc", u"*b*", true},     {u"ab", u"a*b*c", false},   {u"abc", u"abc*", true},
        {u"aXbYc", u"a?b?c", true}, {u"ab", u"*abc", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchStr(c.text, c.pattern, u'?', u'*'), c.matches) << U8(c.text) << " ~ " << U8(c.pattern);
    }
}

// ---- Numbers ----

TEST(Numbers, IsNumber) {
    struct Case {
        const char16_t* text;
        bool number;
    };
    // A number is an optional sign, then digits with at most one point and at least one digit;
    // exponents are refused.
    const Case cases[] = {
        {u"12", true},
        {u"-1.5", true},
        {u"+.5", true},
        {u"5.", true},
        {u"", false},
        {u"-", false},
        {u"+", false},
        {u"1-2", false},
        {u"1.2.3", false},
        {u"1e5", false},
        // Mended: a number needs a digit.
        {u".", false},
        {u"+.", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsNumber(c.text), c.number) << U8(c.text);
    // WideCharToAnsiChar keeps characters up to U+00FF as the same byte and returns * for anything
    // wider.
    EXPECT_EQ(StripCommas(u"1,234,5"), u"12345");
    EXPECT_EQ(WideCharToAnsiChar(u'A'), 'A');
    EXPECT_EQ(WideCharToAnsiChar(u'\u00FF'), '\xFF');
    EXPECT_EQ(WideCharToAnsiChar(u'\u4E00'), '*');
}

// ---- Bits ----

TEST(Bits, WordForms) {
    // Indexes 0 to 31 address the word; any other index leaves it unchanged or reads as 0.
    EXPECT_EQ(SetBit(0, 0), 1u);
    EXPECT_EQ(SetBit(0, 31), 0x80000000u);
    EXPECT_EQ(ClearBit(0xFFFFFFFFu, 4), 0xFFFFFFEFu);
    EXPECT_EQ(GetBit(0x10, 4), 1);
    EXPECT_EQ(GetBit(0x10, 3), 0);
    EXPECT_EQ(SetBit(5, 32), 5u);  // outside the word: unchanged
    EXPECT_EQ(ClearBit(5, -1), 5u);
    EXPECT_EQ(GetBit(0xFFFFFFFFu, 40), 0);
}

TEST(Bits, BitStrings) {
    // Three words hold bits 0 to 95, and bit 33 is bit 1 of word 1, hence the value 2.
    // TestAndSetBit returns the bit's value before setting it.
    Cardinal bits[3] = {};
    EXPECT_FALSE(TestAndSetBit(bits, 33));
    EXPECT_TRUE(TestAndSetBit(bits, 33));
    EXPECT_EQ(bits[1], 2u);
    EXPECT_TRUE(TestBit(std::span<const Cardinal>(bits), 33));
    EXPECT_FALSE(TestBit(std::span<const Cardinal>(bits), 96));  // outside the block
    EXPECT_FALSE(TestAndSetBit(bits, 96));
    // Both ends are included: 4 to 6 sets bits 4, 5 and 6, giving 0x70.
    SetBitRange(bits, 4, 6);  // short range
    EXPECT_EQ(bits[0], 0x70u);
    // 30 to 70 sets bits 30 and 31 of word 0, all of word 1, and bits 64 to 70 of word 2, seven
    // bits making 0x7F.
    SetBitRange(bits, 30, 70);  // across three words
    EXPECT_EQ(bits[0], 0xC0000070u);
    EXPECT_EQ(bits[1], 0xFFFFFFFFu);
    EXPECT_EQ(bits[2], 0x7Fu);
    // Only bits 90 to 95, the top six of word 2, fit, which adds 0xFC000000.
    SetBitRange(bits, 90, 200);  // clipped to the block
    EXPECT_EQ(bits[2], 0xFC00007Fu);
}
