/*
 * Checks the short and full Chinese capital-numeral spellings of Currency amounts, including zeros
 * within and across sections, decimals past the fen, negatives and both Currency extremes, with
 * results compared as UTF-8.
 */
#include <gtest/gtest.h>

#include "model/ChineseMoney.h"
#include "platform/core/Strings.h"

using namespace kiv;

namespace {

struct Case {
    const char* name;
    Currency amount;
    const char16_t* expected;
};

// Counts ten-thousandths of a unit: scaled(1234500) is 123.45.
Currency scaled(Int64 tenThousandths) { return Currency::FromScaled(tenThousandths); }

}  // namespace

TEST(ChineseMoney, ShortForm) {
    // Only jiao and fen are spelled, without rounding: 1.2390 keeps 2 jiao 3 fen and drops the 9,
    // and 1.0001 reads as whole; INT64_MAX is 922337203685477.5807, spelled down to 58 fen.
    const Case cases[] = {
        {"zero", 0, u"零元"},
        {"whole hundred thousand", 100000, u"壹拾万元整"},
        {"zero inside a section", 1001, u"壹仟零壹元整"},
        {"zero across the wan section", 10010, u"壹万零壹拾元整"},
        {"zeros across yi and wan", 100010000, u"壹亿零壹万元整"},
        {"empty wan section dropped", 100000000, u"壹亿元整"},
        {"jiao and fen", scaled(1234500), u"壹佰贰拾叁元.肆角伍分"},
        {"fen only", scaled(10500), u"壹元.零角伍分"},
        {"jiao only", scaled(15000), u"壹元.伍角"},
        {"below one yuan keeps the yuan word", scaled(5000), u"元.伍角"},
        {"third decimal dropped", scaled(12390), u"壹元.贰角叁分"},
        {"fourth decimal alone is whole", scaled(10001), u"壹元整"},
        {"largest amount", Currency::FromScaled(INT64_MAX),
         u"玖佰贰拾贰兆叁仟叁佰柒拾贰亿零叁佰陆拾捌万伍仟肆佰柒拾柒元.伍角捌分"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf16ToUtf8(ChineseMoney(c.amount)), Utf16ToUtf8(c.expected)) << c.name;
}

TEST(ChineseMoney, FullForm) {
    // The full form names every position, writing zero for each empty digit, and always ends in
    // jiao and fen.
    const Case cases[] = {
        {"zero", 0, u"零元"},
        {"every position named", 1000, u"壹仟零佰零拾零元零角零分"},
        {"one decimal", scaled(12345000), u"壹仟贰佰叁拾肆元伍角零分"},
        {"fen only", scaled(500), u"零元零角伍分"},
        {"third decimal dropped", scaled(12390), u"壹元贰角叁分"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf16ToUtf8(ChineseFullMoney(c.amount)), Utf16ToUtf8(c.expected)) << c.name;
    }
}

// Painting a negative amount must not fail: it reads as the magnitude after
// the word for minus, down to the lowest value a Currency holds.
TEST(ChineseMoney, NegativeAmountsAreSpelledAfterFu) {
    // INT64_MIN's magnitude ends in .5808 against INT64_MAX's .5807; as the fourth decimal is
    // dropped, both spell the same digits.
    EXPECT_EQ(Utf16ToUtf8(ChineseMoney(scaled(-1234500))), Utf16ToUtf8(u"负壹佰贰拾叁元.肆角伍分"));
    EXPECT_EQ(Utf16ToUtf8(ChineseFullMoney(-1000)), Utf16ToUtf8(u"负壹仟零佰零拾零元零角零分"));
    EXPECT_EQ(Utf16ToUtf8(ChineseMoney(Currency::FromScaled(INT64_MIN))),
              Utf16ToUtf8(u"负玖佰贰拾贰兆叁仟叁佰柒拾贰亿零叁佰陆拾捌万伍仟肆佰柒拾柒元.伍角捌分"));
}
