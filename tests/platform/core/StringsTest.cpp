/*
 * Checks the text helpers from Strings.h: GBK conversion in both directions with its replacement
 * rules, UTF-8 conversion, trimming and case mapping, ordinal and case-folded comparison, 1-based
 * search and editing, and a few small string builders. Most tests are tables of named cases
 * checked in a loop, with the name streamed or traced so a failure shows which case broke. The GBK
 * round trip is a value-parameterised suite whose test names come from each case. The only test
 * that shares data across threads gives each thread its own failure slot.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/Strings.h"

using namespace kiv;

// ---- GBK ----

struct GbkCase {
    // Becomes the generated test's name suffix, so it must be a valid identifier and unique within
    // the table.
    const char* name;
    WideString wide;
    AnsiString ansi;
};

// Has no members of its own; it only carries a GbkCase to each instantiated test.
class GbkRoundTrip : public testing::TestWithParam<GbkCase> {};

TEST_P(GbkRoundTrip, BothWays) {
    const GbkCase& c = GetParam();
    // Both directions are checked, so every case here must be exactly reversible; lossy inputs are
    // tested separately below.
    EXPECT_EQ(WideToAnsi(c.wide), c.ansi);
    EXPECT_EQ(AnsiToWide(c.ansi), c.wide);
}

// The last argument turns each case's name into the test name, for example
// Strings/GbkRoundTrip.BothWays/Chinese.
INSTANTIATE_TEST_SUITE_P(
    Strings, GbkRoundTrip,
    testing::Values(GbkCase{"Empty", u"", ""}, GbkCase{"Ascii", u"Abc 123\t~", "Abc 123\t~"},
                    GbkCase{"Chinese", u"宋体", "\xCB\xCE\xCC\xE5"},
                    GbkCase{"Mixed", u"A提示b",
                            "A\xCC\xE1\xCA\xBE"
                            "b"},
                    GbkCase{"DateNumerals", u"二○一一年", "\xB6\xFE\xA1\xF0\xD2\xBB\xD2\xBB\xC4\xEA"},
                    GbkCase{"FullWidthAndYen", u"，￥", "\xA3\xAC\xA3\xA4"},
                    GbkCase{"EuroSingleByte", u"\u20AC", "\x80"}),
    [](const testing::TestParamInfo<GbkCase>& info) { return std::string(info.param.name); });

// Encoding is lossy here: each character GBK cannot hold becomes a single '?', so the results
// cannot round-trip and stay out of the parameterised suite.
TEST(Gbk, CharactersOutsideGbkBecomeOneQuestionMarkEach) {
    struct Case {
        const char* name;
        WideString wide;
        AnsiString ansi;
    };
    // A surrogate pair counts as one character and gives one '?', and so does an unpaired
    // surrogate, whether it is in the middle of the text or at its end.
    const Case cases[] = {
        {"Hangul", u"a\uD55Cb", "a?b"},
        {"ThaiBetweenChinese", u"中\u0E01文", "\xD6\xD0?\xCE\xC4"},
        {"SurrogatePairIsOneCharacter", u"x\U0001F600y", "x?y"},
        {"LoneHighSurrogate", WideString(u"a") + char16_t(0xD800) + u"b", "a?b"},
        {"LoneLowSurrogateAtEnd", WideString(u"中") + char16_t(0xDC00), "\xD6\xD0?"},
    };
    for (const Case& c : cases) EXPECT_EQ(WideToAnsi(c.wide), c.ansi) << c.name;
}

// Decoding marks each bad unit with U+FFFD. When a lead byte has an unusable trail, only the lead
// byte is replaced and the trail byte is decoded normally, as the space in the third case shows.
TEST(Gbk, InvalidBytesBecomeReplacementCharacters) {
    struct Case {
        const char* name;
        AnsiString ansi;
        WideString wide;
    };
    const Case cases[] = {
        {"ByteFF",
         "a\xFF"
         "b",
         u"a\uFFFDb"},
        {"LeadByteCutOff", "\xD6\xD0\xD6", u"中\uFFFD"},
        {"LeadByteWithBadTrail", "\xD6\x20x", u"\uFFFD x"},
    };
    for (const Case& c : cases) EXPECT_EQ(AnsiToWide(c.ansi), c.wide) << c.name;
}

TEST(Gbk, LongTextCrossesConversionBuffers) {
    WideString wide;
    // Every seventh character, starting at index 0, is one GBK cannot encode. The rest are a
    // two-byte Chinese character.
    for (int i = 0; i < 3000; ++i) wide += (i % 7 == 0) ? u"\uD55C" : u"中";
    AnsiString ansi = WideToAnsi(wide);
    // Indices 0, 7, …, 2996 give 3000/7 + 1 = 429 unencodable characters, one '?' byte each. The
    // other 2571 characters take two bytes each, so the total is 429 + 5142 = 5571 bytes.
    ASSERT_EQ(ansi.size(), 3000u / 7 * 1 + 1 + (3000 - (3000 / 7 + 1)) * 2);
    WideString back = AnsiToWide(ansi);
    // Decoding restores every two-byte character and keeps each '?' as '?', so position i shows
    // whether the original character there was encodable.
    for (size_t i = 0; i < wide.size(); ++i) ASSERT_EQ(back[i], i % 7 == 0 ? u'?' : u'中') << i;
}

TEST(Gbk, ConversionsRunInParallelThreads) {
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        // Each thread writes only its own slot in failures, so no lock is needed, and join() makes
        // the counts visible before they are read.
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 500; ++i) {
                // The suffix letter differs per thread ('A' to 'D'), so a result mixed up between
                // threads would not match its expected text.
                if (AnsiToWide(WideToAnsi(u"提示 Hint " + WideString(1, char16_t(u'A' + t)))) !=
                    u"提示 Hint " + WideString(1, char16_t(u'A' + t)))
                    ++failures[t];
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int f : failures) EXPECT_EQ(f, 0);
}

TEST(Gbk, SingleAnsiCharacter) {
    EXPECT_EQ(AnsiCharToWide('*'), u'*');
    EXPECT_EQ(AnsiCharToWide('\0'), u'\0');
    // A single byte that is a whole character on its own in this code page maps to its character.
    EXPECT_EQ(AnsiCharToWide('\x80'), u'\u20AC');
    EXPECT_EQ(AnsiCharToWide('\xD6'), u'\uFFFD');  // a lead byte alone
}

TEST(Utf8, KeepsItsBehaviour) {
    EXPECT_EQ(Utf16ToUtf8(u"中a\U0001F600"),
              "\xE4\xB8\xAD"
              "a\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8ToUtf16("\xE4\xB8\xAD"
                          "a\xF0\x9F\x98\x80"),
              u"中a\U0001F600");
    EXPECT_EQ(Utf8ToUtf16("a\xC0\xAF"
                          "b"),
              u"a\uFFFDb");  // an overlong form is one bad character
}

// ---- Trimming and case ----

TEST(Trim, RemovesBlanksAndControlCharactersAtTheEnds) {
    // The trailing 0x01 is removed as well, because it is also below the space character.
    EXPECT_EQ(Trim(u" \t\r\n ab c \x01"), u"ab c");
    EXPECT_EQ(TrimLeft(u"  ab  "), u"ab  ");
    EXPECT_EQ(TrimRight(u"  ab  "), u"  ab");
    EXPECT_EQ(Trim(u"   "), u"");
    EXPECT_EQ(Trim(u"\u3000中\u3000"), u"\u3000中\u3000");  // only characters <= ' '
    EXPECT_EQ(Trim(std::string_view("  x ")), "x");
}

TEST(Case, AsciiFormsLeaveOtherLettersAlone) {
    // Only a to z are changed; accented and Chinese letters pass through untouched, even in the
    // narrow overload.
    EXPECT_EQ(UpperCase(u"abc-äé中z"), u"ABC-äé中Z");
    EXPECT_EQ(LowerCase(u"ABC-ÄÉ"), u"abc-ÄÉ");
    EXPECT_EQ(UpperCase(std::string_view("ab\xE4")), "AB\xE4");
}

TEST(Case, WideFormsMapAllOfTheBmp) {
    struct Case {
        const char* name;
        WideString lower;
        WideString upper;
    };
    const Case cases[] = {
        {"Latin1", u"àéîõüÿ", u"ÀÉÎÕÜŸ"},    {"LatinExtended", u"āčđęğ", u"ĀČĐĘĞ"},
        {"Greek", u"αβγδω", u"ΑΒΓΔΩ"},       {"Cyrillic", u"абвгдя", u"АБВГДЯ"},
        {"FullWidth", u"ａｂｚ", u"ＡＢＺ"}, {"ChineseUnchanged", u"中文１２", u"中文１２"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WideUpperCase(c.lower), c.upper) << c.name;
        EXPECT_EQ(WideLowerCase(c.upper), c.lower) << c.name;
        // The Ansi form behaves like the wide form here: it maps letters beyond ASCII, unlike
        // UpperCase.
        EXPECT_EQ(AnsiUpperCase(c.lower), c.upper) << c.name;
    }
    // One code unit stays one code unit: no "SS" for sharp s.
    EXPECT_EQ(WideUpperCase(u"ß"), u"ß");
}

// ---- Comparison ----

TEST(Compare, CompareTextFoldsAsciiOnly) {
    EXPECT_EQ(CompareText(u"abc", u"ABC"), 0);
    EXPECT_LT(CompareText(u"abc", u"ABD"), 0);
    // When one string is a prefix of the other, the longer one sorts after it.
    EXPECT_GT(CompareText(u"abcd", u"ABC"), 0);
    EXPECT_NE(CompareText(u"é", u"É"), 0);
    // Letters fold to upper case, so '_' (0x5F) sorts after them.
    EXPECT_GT(CompareText(u"_", u"z"), 0);
    EXPECT_TRUE(SameText(u"Hello", u"hELLO"));
    EXPECT_FALSE(SameText(u"Hello", u"Hello!"));
    EXPECT_TRUE(SameText(std::string_view("Ab"), std::string_view("aB")));
}

TEST(Compare, CompareStrIsOrdinal) {
    // 'B' (0x42) comes before 'a' (0x61) because comparison is by raw code unit value.
    EXPECT_LT(CompareStr(u"B", u"a"), 0);
    EXPECT_EQ(CompareStr(u"a", u"a"), 0);
    EXPECT_LT(CompareStr(u"a", u"ab"), 0);
    EXPECT_GT(CompareStr(u"\uFF41", u"a"), 0);
}

TEST(Compare, AnsiFormsFoldAllLetters) {
    EXPECT_EQ(AnsiCompareText(u"Éclair", u"éCLAIR"), 0);
    EXPECT_TRUE(AnsiSameText(u"ΑΒΓ", u"αβγ"));
    EXPECT_LT(AnsiCompareText(u"apple", u"Banana"), 0);
}

TEST(Compare, AnsiCompareStrSortsCaseInsensitivelyThenLowerFirst) {
    // The list must stay strictly ascending. Case is ignored first ("a" before "ab"), and ties are
    // broken with lower case before upper ("a" before "A", "ab" before "Ab" before "AB").
    const WideString sorted[] = {u"_x", u"1", u"a", u"A", u"ab", u"Ab", u"AB", u"b", u"B", u"é", u"中"};
    for (size_t i = 0; i + 1 < std::size(sorted); ++i) {
        EXPECT_LT(AnsiCompareStr(sorted[i], sorted[i + 1]), 0) << i;
        EXPECT_GT(AnsiCompareStr(sorted[i + 1], sorted[i]), 0) << i;
    }
    EXPECT_EQ(AnsiCompareStr(u"Same", u"Same"), 0);
}

// ---- Searching and editing ----

TEST(Search, PosIsOneBasedAndZeroWhenAbsent) {
    EXPECT_EQ(Pos(u"c", u"abcabc"), 3);
    EXPECT_EQ(Pos(u"x", u"abc"), 0);
    // An empty substring is never found and gives 0, not 1.
    EXPECT_EQ(Pos(u"", u"abc"), 0);
    EXPECT_EQ(Pos(u'年', u"二○一一年五月"), 5);
    EXPECT_EQ(Pos(std::string_view("."), std::string_view("12.5")), 3);
    // Searching from 1-based offset 4 skips the first 'c' at 3 and finds the second at 6. An
    // offset past the length (7) or below 1 (0) gives 0.
    EXPECT_EQ(PosEx(u"c", u"abcabc", 4), 6);
    EXPECT_EQ(PosEx(u"c", u"abcabc", 7), 0);
    EXPECT_EQ(PosEx(u"c", u"abcabc", 0), 0);
    EXPECT_EQ(PosEx(u"abc", u"abcabc", 1), 1);
}

// The first CR or LF at or after a position, 0-based, in texts long enough
// to be looked over in blocks.
TEST(Search, FindLineBreakFindsTheFirstCrOrLfFromAPosition) {
    // 3000 units is long enough for the search to cross several blocks.
    const std::u16string longLine(3000, u'x');
    struct Case {
        const char* name;
        std::u16string text;
        std::size_t from, found;
    };
    const std::size_t none = std::u16string_view::npos;
    // Positions here are 0-based, unlike Pos, and npos means not found. A start at or past the end
    // is allowed and gives npos.
    const Case cases[] = {
        {"empty", u"", 0, none},
        {"no break", longLine, 0, none},
        {"a LF", u"ab\ncd", 0, 2},
        {"a CR", u"ab\rcd", 0, 2},
        {"from the break itself", u"ab\ncd", 2, 2},
        {"from past it", u"ab\ncd", 3, none},
        {"VT, FF and tab are no breaks", u"a\v\f\tb", 0, none},
        {"far in, on a block's edge", longLine.substr(0, 1023) + u"\n" + longLine, 0, 1023},
        {"far in, from inside a block", longLine + u"\r\n", 700, 3000},
        {"from past the end", u"a\n", 5, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindLineBreak(c.text, c.from), c.found);
    }
}

TEST(Edit, CopyClampsLikeTheFramework) {
    struct Case {
        const char* name;
        int index;
        int count;
        WideString expected;
    };
    // Index is 1-based. An index of 0 or a negative index is treated as 1. A count running past
    // the end is cut at the end. A zero or negative count, or an index past the end, gives an
    // empty string.
    const Case cases[] = {
        {"Middle", 2, 3, u"bcd"},
        {"CountPastEnd", 4, 100, u"def"},
        {"IndexZeroCountsAsOne", 0, 2, u"ab"},
        {"NegativeIndex", -5, 1, u"a"},
        {"IndexPastEnd", 7, 1, u""},
        {"ZeroCount", 2, 0, u""},
        {"NegativeCount", 2, -1, u""},
        {"Last", 6, 1, u"f"},
    };
    for (const Case& c : cases) EXPECT_EQ(Copy(u"abcdef", c.index, c.count), c.expected) << c.name;
    EXPECT_EQ(Copy(std::string_view("abc"), 2, 5), "bc");
}

TEST(Edit, DeleteAndInsert) {
    WideString s = u"abcdef";
    // From 1-based index 2, this removes "bc" from "abcdef", leaving "adef". Then Delete(s, 3,
    // 100) removes from 'e' to the end.
    Delete(s, 2, 2);
    EXPECT_EQ(s, u"adef");
    Delete(s, 3, 100);
    EXPECT_EQ(s, u"ad");
    // An index of 0, or one past the end of "ad", deletes nothing.
    Delete(s, 0, 1);
    Delete(s, 3, 1);
    EXPECT_EQ(s, u"ad");
    Insert(u"XY", s, 2);
    EXPECT_EQ(s, u"aXYd");
    // An index of 0 or less inserts at the front, and an index past the end appends.
    Insert(u"<", s, 0);
    Insert(u">", s, 99);
    EXPECT_EQ(s, u"<aXYd>");
}

TEST(Edit, StringReplace) {
    struct Case {
        const char* name;
        WideString text;
        WideString oldPattern;
        WideString newPattern;
        TReplaceFlags flags;
        WideString expected;
    };
    // Flags of 0 replace only the first match, and matching is case-sensitive unless rfIgnoreCase
    // is set. The ignore-case fold also covers Greek, as the Omega case shows.
    const Case cases[] = {
        {"First", u"a,b,c", u",", u"", 0, u"ab,c"},
        {"All", u"1,234,567.5", u",", u"", rfReplaceAll, u"1234567.5"},
        {"CaseSensitiveMisses", u"Abc abc", u"ABC", u"x", rfReplaceAll, u"Abc abc"},
        {"IgnoreCase", u"Abc abc", u"ABC", u"x", rfReplaceAll | rfIgnoreCase, u"x x"},
        {"IgnoreCaseWide", u"Ωmega ωMEGA", u"ωmega", u"w", rfReplaceAll | rfIgnoreCase, u"w w"},
        {"Growing", u"aa", u"a", u"aa", rfReplaceAll, u"aaaa"},
        {"AtEnd", u"xab", u"ab", u"!", 0, u"x!"},
        {"EmptyPattern", u"abc", u"", u"x", rfReplaceAll, u"abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringReplace(c.text, c.oldPattern, c.newPattern, c.flags), c.expected) << c.name;
}

TEST(Edit, SmallBuilders) {
    EXPECT_EQ(StringOfChar(u'*', 3), u"***");
    EXPECT_EQ(StringOfChar(u'*', -1), u"");
    // An embedded quote is doubled and the whole text is wrapped in single quotes.
    EXPECT_EQ(QuotedStr(u"it's"), u"'it''s'");
    EXPECT_EQ(LeftStr(u"abc", 2), u"ab");
    EXPECT_EQ(LeftStr(u"abc", 9), u"abc");
    EXPECT_EQ(RightStr(u"abc", 2), u"bc");
    EXPECT_EQ(RightStr(u"abc", 9), u"abc");
    EXPECT_EQ(RightStr(u"abc", -1), u"");
    EXPECT_TRUE(IsDelimiter(u"\\/", u"a/b", 2));
    EXPECT_FALSE(IsDelimiter(u"\\/", u"a/b", 3));
    EXPECT_FALSE(IsDelimiter(u"\\/", u"a/b", 4));
    // Positions are 1-based: in "c:/dir/file.txt" the last of the three delimiters is the '.' at
    // position 12.
    EXPECT_EQ(LastDelimiter(u"\\/.", u"c:/dir/file.txt"), 12);
    EXPECT_EQ(LastDelimiter(u".", u"none"), 0);
    // Lone LF and lone CR both become CR LF, and an existing CR LF stays a single break.
    EXPECT_EQ(AdjustLineBreaks(u"a\nb\rc\r\nd"), u"a\r\nb\r\nc\r\nd");
}
