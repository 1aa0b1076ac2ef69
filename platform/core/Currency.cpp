/*
 * Implements Currency's checked conversions and arithmetic on the scaled integer. Whole numbers
 * are range-checked before they are multiplied by Scale. Floating values are scaled, then rounded
 * ties away from zero. Products and quotients are formed in 128-bit integers and rounded back to
 * four decimals. Every result out of range goes through overflow(), which throws EOverflow, so a
 * failed operator leaves its left operand unchanged.
 */
#include "platform/core/Currency.h"

#include <cmath>

#include "platform/core/Exceptions.h"

namespace kiv {

namespace {

// The bound is symmetric, so both value and -value scale without overflowing Int64.
constexpr Int64 kMaxWhole = INT64_MAX / Currency::Scale;  // 922337203685477

[[noreturn]] void overflow() { throw EOverflow("Floating point overflow"); }

Int64 fromWhole(long long value) {
    if (value > kMaxWhole || value < -kMaxWhole) overflow();
    return static_cast<Int64>(value) * Currency::Scale;
}

Int64 fromFloat(long double value) {
    if (std::isnan(value)) throw EInvalidOp("Invalid floating point operation");
    long double scaled = std::roundl(value * Currency::Scale);  // ties away from zero
    // 2^63 is exact in long double; the scaled value must lie in [-2^63, 2^63).
    constexpr long double kLimit = 9223372036854775808.0L;
    // The negated test also rejects infinities, since no comparison with an infinite scaled value
    // passes both bounds.
    if (!(scaled >= -kLimit && scaled < kLimit)) overflow();
    return static_cast<Int64>(scaled);
}

// Rounds num / den to the nearest integer, ties away from zero, checking the range.
Int64 divideRounded(__int128 num, __int128 den) {
    __int128 q = num / den;
    __int128 r = num % den;
    __int128 absR = r < 0 ? -r : r;
    __int128 absDen = den < 0 ? -den : den;
    // C++ division truncates, so the quotient is pushed one step away from zero when the remainder
    // is at least half the divisor. For example, 25/10 gives q=2, r=5, so q becomes 3, and -25/10
    // gives q=-2, r=-5, so q becomes -3.
    if (2 * absR >= absDen) q += ((num < 0) != (den < 0)) ? -1 : 1;
    if (q > INT64_MAX || q < INT64_MIN) overflow();
    return static_cast<Int64>(q);
}

}  // namespace

Currency::Currency(long value) : FValue(fromWhole(value)) {}
Currency::Currency(long long value) : FValue(fromWhole(value)) {}
Currency::Currency(double value) : FValue(fromFloat(value)) {}
Currency::Currency(long double value) : FValue(fromFloat(value)) {}

Currency Currency::operator-() const {
    // INT64_MIN has no positive counterpart in Int64.
    if (FValue == INT64_MIN) overflow();
    return FromScaled(-FValue);
}

Currency& Currency::operator+=(Currency other) {
    Int64 result;
    if (__builtin_add_overflow(FValue, other.FValue, &result)) overflow();  // leaves *this as it was
    FValue = result;
    return *this;
}

Currency& Currency::operator-=(Currency other) {
    Int64 result;
    if (__builtin_sub_overflow(FValue, other.FValue, &result)) overflow();  // leaves *this as it was
    FValue = result;
    return *this;
}

Currency& Currency::operator*=(Currency other) {
    // Both factors carry Scale, so the product is divided by Scale once. For example, 1.5 x 2.5
    // gives 15000 x 25000 / 10000 = 37500, which is 3.75.
    FValue = divideRounded(static_cast<__int128>(FValue) * other.FValue, Scale);
    return *this;
}

Currency& Currency::operator/=(Currency other) {
    if (other.FValue == 0) throw EZeroDivide("Floating point division by zero");
    // Multiplying the dividend by Scale first keeps four decimals. For example, 1/3 gives 10000 x
    // 10000 / 30000 = 3333.33, rounded to 3333, which is 0.3333.
    FValue = divideRounded(static_cast<__int128>(FValue) * Scale, other.FValue);
    return *this;
}

}  // namespace kiv
