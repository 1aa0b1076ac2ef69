// The auto-filter's tests on plain texts (see FilterConditions.h).
#include "dataops/FilterConditions.h"

#include <cmath>

#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"

namespace kiv {

namespace {

// Gives the float that Text reads as, or Default when TryStrToFloat rejects it, so each caller
// chooses what an unreadable text counts as.
Extended numberOr(std::u16string_view Text, Extended Default) {
    Extended value = 0;
    return TryStrToFloat(Text, value) ? value : Default;
}

}  // namespace

bool FilterConditionPasses(int Condition, std::u16string_view Text, std::u16string_view Value,
                           bool ByNumber) {
    // Only the low 7 bits count: 0x81 becomes 1 (equals), and anything then outside 1..12 passes
    // every text.
    Condition &= 0x7F;
    if (Condition < 1 || Condition > 12) return true;
    // Numbers apply only to the six comparisons; begins, ends and contains (7..12) always test the
    // texts.
    if (ByNumber && Condition <= 6) {
        // An unreadable cell text counts as 0, but an unreadable Value takes each case's own
        // default: with Text "abc" and Value "x", equals compares 0 with -1 and fails.
        const Extended text = numberOr(Text, 0.0L);
        switch (Condition) {
            case 1:
                return text == numberOr(Value, -1.0L);
            case 2:
                return text != numberOr(Value, 0.0L);
            case 3:
                return text > numberOr(Value, 1.0L);
            case 4:
                return text >= numberOr(Value, 1.0L);
            case 5:
                return text < numberOr(Value, -1.0L);
            default:
                return text <= numberOr(Value, -1.0L);
        }
    }
    switch (Condition) {
        // The order is the locale's, ignoring case.
        case 1:
            return AnsiSameText(Text, Value);
        case 2:
            return !AnsiSameText(Text, Value);
        case 3:
            return AnsiCompareText(Text, Value) > 0;
        case 4:
            return AnsiCompareText(Text, Value) >= 0;
        case 5:
            return AnsiCompareText(Text, Value) < 0;
        case 6:
            return AnsiCompareText(Text, Value) <= 0;
        case 7:
        case 8: {
            const bool begins =
                Text.size() >= Value.size() && AnsiSameText(Text.substr(0, Value.size()), Value);
            return Condition == 7 ? begins : !begins;
        }
        case 9:
        case 10: {
            // The length check keeps Text.size() - Value.size() from wrapping below zero, where
            // substr would throw.
            const bool ends =
                Text.size() >= Value.size() && AnsiSameText(Text.substr(Text.size() - Value.size()), Value);
            return Condition == 9 ? ends : !ends;
        }
        case 11:
            // A plain find, so case-sensitive, and an empty Value is found in any text.
            return Text.find(Value) != std::u16string_view::npos;
        default:
            return Text.find(Value) == std::u16string_view::npos;
    }
}

bool CustomFilterPasses(int Condition1, std::u16string_view Value1, bool AndJoin, int Condition2,
                        std::u16string_view Value2, bool ByNumber, std::u16string_view Text) {
    // Uses the same masking and range as FilterConditionPasses, so "set" here means
    // FilterConditionPasses would actually test the condition.
    const auto set = [](int condition) {
        condition &= 0x7F;
        return condition >= 1 && condition <= 12;
    };
    if (!set(Condition1))
        return set(Condition2) ? FilterConditionPasses(Condition2, Text, Value2, ByNumber) : true;
    const bool first = FilterConditionPasses(Condition1, Text, Value1, ByNumber);
    if (!set(Condition2)) return first;
    // The second condition runs only when the first does not already decide.
    return AndJoin ? first && FilterConditionPasses(Condition2, Text, Value2, ByNumber)
                   : first || FilterConditionPasses(Condition2, Text, Value2, ByNumber);
}

int Top10Count(int Value, bool ByItems, int RangeRows) {
    if (ByItems) return Value;
    // Exact in integers: RangeRows * Value / 100, halves to the even neighbour.
    const long long product = static_cast<long long>(RangeRows) * Value;
    // Division truncates toward zero; this step makes rest 0..99 and whole the floor: RangeRows
    // 10, Value -25 gives -250, then whole -3, rest 50, and the odd -3 rounds to -2.
    long long whole = product / 100, rest = product % 100;
    if (rest < 0) {
        rest += 100;
        --whole;
    }
    // 30 rows at 5% is 150: whole 1 is odd, so it becomes 2; 10 rows at 25% is 250 and stays 2.
    if (rest > 50 || (rest == 50 && whole % 2 != 0)) ++whole;
    return static_cast<int>(whole);
}

bool Top10Passes(bool Largest, bool Numeric, std::u16string_view Text, std::u16string_view ThresholdText,
                 Extended ThresholdValue) {
    if (Numeric) {
        const Extended value = numberOr(Text, Largest ? -1.0L : 1.0L);
        return Largest ? value >= ThresholdValue : value <= ThresholdValue;
    }
    // Plain code-unit order, so case-sensitive, unlike the condition tests.
    const int order = Text.compare(ThresholdText);
    return Largest ? order >= 0 : order <= 0;
}

}  // namespace kiv
