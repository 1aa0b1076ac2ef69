// The auto-filter's text comparisons (greater, less) follow the locale's
// order, ignoring case: Han characters by pinyin, after Latin letters.
#include <gtest/gtest.h>

#include <string_view>

#include "dataops/FilterConditions.h"

namespace kiv {
namespace {

TEST(FilterLocaleOrder, TextConditionsUseTheLocalesOrder) {
    struct Case {
        const char* name;
        int condition;
        std::u16string_view text, value;
        bool expected;
    };
    const Case cases[] = {
        {"g before m: less", 5, u"钢笔", u"墨水", true},
        {"g before m: not greater", 3, u"钢笔", u"墨水", false},
        {"w after q: greater or equal", 4, u"文件夹", u"铅笔", true},
        {"w after q: not less or equal", 6, u"文件夹", u"铅笔", false},
        {"Latin before Han", 5, u"zebra", u"笔记本", true},
        {"case ignored: equal counts as less or equal", 6, u"PEN", u"pen", true},
        {"case ignored: not greater", 3, u"PEN", u"pen", false},
        {"Chinese equality", 1, u"订书机", u"订书机", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilterConditionPasses(c.condition, c.text, c.value, false), c.expected) << c.name;
}

}  // namespace
}  // namespace kiv
