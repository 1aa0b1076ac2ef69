// The tests of the auto-filter, without a grid: one custom condition on a
// cell text, the two conditions of a custom filter joined, and the top-10
// count and threshold.  Texts compare case-insensitively over UTF-16 (both
// sides upper-cased, then code-unit order), except "contains" and "does not
// contain", which are case-sensitive.
#pragma once

#include <string_view>

#include "platform/core/Types.h"

namespace kiv {

// Conditions by their stored number (fcNone 0, fcEquals 1 .. fcDoesNotContain
// 12); only the low 7 bits count and anything outside 1..12 is no condition.
bool FilterConditionPasses(int Condition, std::u16string_view Text, std::u16string_view Value, bool ByNumber);

// Condition 1 and 2 joined: a missing one leaves the other alone; both
// missing pass everything.
bool CustomFilterPasses(int Condition1, std::u16string_view Value1, bool AndJoin, int Condition2,
                        std::u16string_view Value2, bool ByNumber, std::u16string_view Text);

// How many rows a top-10 filter keeps: Value itself by items, else Value
// percent of RangeRows rounded half to even.
int Top10Count(int Value, bool ByItems, int RangeRows);

// A text against the threshold (the N-th most wanted key): ties are kept.
// Numeric: a text that does not convert counts as -1.0 (largest) or 1.0
// (smallest); otherwise code-unit order.
bool Top10Passes(bool Largest, bool Numeric, std::u16string_view Text, std::u16string_view ThresholdText,
                 Extended ThresholdValue);

}  // namespace kiv
