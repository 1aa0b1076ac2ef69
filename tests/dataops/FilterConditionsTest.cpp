// The auto-filter's tests on plain texts: each condition by text and by
// number (with the defaults of texts that do not convert), the joining of
// two conditions, the top-10 count (percent rounded half to even) and its
// threshold with ties kept.
#include <gtest/gtest.h>

#include "dataops/FilterConditions.h"

namespace kiv {
namespace {

// The case names show the condition numbers: 1 is equals through 12, does not contain, and 13 is
// past the list and passes everything. By number, a text that does not convert counts as 0.0. A
// value that does not convert gets a default per condition: -1.0 for equals and less, 0.0 for not
// equal, and 1.0 for greater and greater or equal. Text comparisons ignore case except contains
// and does not contain. Begins-with ignores by-number. 128 + 1 reads as 1, since only the low 7
// bits are used.
TEST(FilterConditionsTest, OneCondition) {
    struct Case {
        const char* name;
        int condition;
        std::u16string_view text, value;
        bool byNumber;
        bool expected;
    };
    const Case cases[] = {
        {"greater by number keeps 150", 3, u"150", u"100", true, true},
        {"greater by number drops 50", 3, u"50", u"100", true, false},
        {"a word counts as 0.0", 3, u"word", u"-5", true, true},
        {"a word is not above 100", 3, u"word", u"100", true, false},
        {"equals: value word is -1.0", 1, u"-1", u"x", true, true},
        {"not equal: value word is 0.0", 2, u"0", u"x", true, false},
        {"greater: value word is 1.0", 3, u"1", u"x", true, false},
        {"greater or equal: value word is 1.0", 4, u"1", u"x", true, true},
        {"less: value word is -1.0", 5, u"-2", u"x", true, true},
        {"less or equal by number", 6, u"2.5", u"2.50", true, true},
        {"equals ignores case", 1, u"Apple", u"aPPLE", false, true},
        {"equals ignores case beyond ASCII", 1, u"ÄPFEL", u"äpfel", false, true},
        {"does not equal", 2, u"apple", u"pear", false, true},
        {"greater as text", 3, u"b", u"A", false, true},
        {"less or equal as text", 6, u"a", u"A", false, true},
        {"begins with ignores case", 7, u"Hello", u"he", false, true},
        {"begins with a longer value", 7, u"he", u"hello", false, false},
        {"does not begin with", 8, u"Hello", u"lo", false, true},
        {"ends with", 9, u"Hello", u"LO", false, true},
        {"does not end with", 10, u"Hello", u"LO", false, false},
        {"contains is case-sensitive", 11, u"Hello", u"ell", false, true},
        {"contains misses another case", 11, u"Hello", u"ELL", false, false},
        {"does not contain", 12, u"Hello", u"ELL", false, true},
        {"begins with ignores by-number", 7, u"123", u"12", true, true},
        {"only the low 7 bits count", 128 + 1, u"a", u"A", false, true},
        {"out of range is no condition", 13, u"a", u"b", false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilterConditionPasses(c.condition, c.text, c.value, c.byNumber), c.expected) << c.name;
}

// Condition 0 leaves a side unset, and an unset side drops out of the join. With one side set,
// that side decides: 25 < 20 is false, while 25 > 10 is true. With no side set, every row passes.
TEST(FilterConditionsTest, TwoConditionsJoined) {
    struct Case {
        const char* name;
        int c1;
        bool andJoin;
        int c2;
        std::u16string_view text;
        bool expected;
    };
    // Condition 1 "greater than 10", condition 2 "less than 20", by number.
    const Case cases[] = {
        {"and inside", 3, true, 5, u"15", true},     {"and outside", 3, true, 5, u"25", false},
        {"or one side", 3, false, 5, u"25", true},   {"only second set", 0, true, 5, u"25", false},
        {"only first set", 3, true, 0, u"25", true}, {"none set", 0, true, 0, u"x", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CustomFilterPasses(c.c1, u"10", c.andJoin, c.c2, u"20", true, c.text), c.expected)
            << c.name;
}

// 10% of 25 is 2.5, which rounds to the even 2. 10% of 35 is 3.5, which rounds to 4, and 26 gives
// 2.6, which becomes 3. By items the value itself is the count.
TEST(FilterConditionsTest, Top10CountRoundsHalfToEven) {
    struct Case {
        const char* name;
        int value;
        bool byItems;
        int rows;
        int expected;
    };
    const Case cases[] = {
        {"items as given", 3, true, 25, 3},   {"10% of 25 is 2", 10, false, 25, 2},
        {"10% of 35 is 4", 10, false, 35, 4}, {"10% of 26 is 3", 10, false, 26, 3},
        {"0% keeps none", 0, false, 100, 0},  {"100% keeps all", 100, false, 7, 7},
    };
    for (const Case& c : cases) EXPECT_EQ(Top10Count(c.value, c.byItems, c.rows), c.expected) << c.name;
}

// A row equal to the threshold is kept, so ties at the cut all pass. By text, the order is by code
// unit, so "b" is above "B": it passes for the largest and fails for the smallest.
TEST(FilterConditionsTest, Top10ThresholdKeepsTies) {
    EXPECT_TRUE(Top10Passes(true, true, u"5", u"5", 5.0L));
    EXPECT_FALSE(Top10Passes(true, true, u"4.99", u"5", 5.0L));
    EXPECT_FALSE(Top10Passes(true, true, u"word", u"0", 0.0L)) << "a word counts as -1.0 for the largest";
    EXPECT_TRUE(Top10Passes(false, true, u"word", u"1", 1.0L)) << "and as 1.0 for the smallest";
    EXPECT_TRUE(Top10Passes(true, false, u"b", u"B", 0)) << "code-unit order: b > B";
    EXPECT_FALSE(Top10Passes(false, false, u"b", u"B", 0));
}

}  // namespace
}  // namespace kiv
