// The locale's text order: Chinese (PRC), where Han characters follow their
// pinyin; ASCII punctuation, digits and Latin letters come before them; case
// counts last in AnsiCompareStr and not at all in AnsiCompareText.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <thread>

#include "platform/core/Strings.h"

namespace kiv {
namespace {

int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

TEST(LocaleCollation, PairsOfChineseAndMixedKeys) {
    struct Case {
        const char* name;
        std::u16string_view a, b;
        int text;  // sign of AnsiCompareText(a, b)
        int str;   // sign of AnsiCompareStr(a, b)
    };
    const Case cases[] = {
        {"pinyin g before m, against the codes", u"钢笔", u"墨水", -1, -1},
        {"pinyin q before w, against the codes", u"铅笔", u"文件夹", -1, -1},
        {"pinyin b before d", u"笔记本", u"订书机", -1, -1},
        {"same first character, then the second", u"钢笔", u"钢笔尖", -1, -1},
        {"Latin before Han", u"zebra", u"阿", -1, -1},
        {"digits before Han", u"9", u"一", -1, -1},
        {"digits before Latin", u"9", u"a", -1, -1},
        {"digits as text", u"10", u"9", -1, -1},
        {"punctuation before digits", u"_x", u"1", -1, -1},
        {"empty before everything", u"", u"中", -1, -1},
        {"empty before a space", u"", u" ", -1, -1},
        {"two empties", u"", u"", 0, 0},
        {"case: lower first, ignored by Text", u"apple", u"Apple", 0, -1},
        {"case weighs less than letters", u"Ab", u"b", -1, -1},
        {"case after the letters that follow", u"Ab", u"ac", -1, -1},
        {"mixed Latin and Han differing in case", u"A4复印纸", u"a4复印纸", 0, 1},
        {"Han then Latin", u"钢笔A", u"钢笔b", -1, -1},
        {"Greek case ignored by Text", u"ΑΒΓ", u"αβγ", 0, 1},
        {"accents count in Text: a pinyin tone before the bare letter", u"é", u"e", -1, -1},
        {"accents weigh before case", u"Éclair", u"eclair", -1, -1},
        {"equal texts", u"订书机", u"订书机", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sign(AnsiCompareText(c.a, c.b)), c.text);
        EXPECT_EQ(sign(AnsiCompareText(c.b, c.a)), -c.text);
        EXPECT_EQ(sign(AnsiCompareStr(c.a, c.b)), c.str);
        EXPECT_EQ(sign(AnsiCompareStr(c.b, c.a)), -c.str);
    }
}

// The office supplies of the report, in pinyin order; every pair compares so.
TEST(LocaleCollation, StationeryInPinyinOrder) {
    const std::u16string_view sorted[] = {u"笔记本", u"订书机", u"复印纸", u"钢笔",
                                          u"墨水",   u"铅笔",   u"文件夹"};
    for (std::size_t i = 0; i < std::size(sorted); ++i) {
        for (std::size_t j = i + 1; j < std::size(sorted); ++j) {
            EXPECT_LT(AnsiCompareStr(sorted[i], sorted[j]), 0) << i << " " << j;
            EXPECT_LT(AnsiCompareText(sorted[i], sorted[j]), 0) << i << " " << j;
        }
    }
}

// Each thread has its own collator; they answer alike.
TEST(LocaleCollation, OtherThreadsCompareTheSame) {
    int results[2] = {0, 0};
    std::thread t([&] {
        results[0] = AnsiCompareStr(u"铅笔", u"文件夹");
        results[1] = AnsiCompareText(u"Apple", u"apple");
    });
    t.join();
    EXPECT_LT(results[0], 0);
    EXPECT_EQ(results[1], 0);
}

}  // namespace
}  // namespace kiv
