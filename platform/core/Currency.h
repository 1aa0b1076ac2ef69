// Currency: a fixed-point money value, a 64-bit integer counting ten-thousandths
// (four decimals, range +-922337203685477.5807).  Integers and floating-point
// values convert to it implicitly (floats rounded to four decimals, ties away
// from zero); it converts back to floating point only explicitly.  Arithmetic
// that leaves the range raises EOverflow; division by zero raises EZeroDivide.
#pragma once

#include <compare>
#include <cstdint>

#include "platform/core/Types.h"

namespace kiv {

class Currency {
public:
    static constexpr Int64 Scale = 10000;

    constexpr Currency() = default;
    constexpr Currency(int value) : FValue(static_cast<Int64>(value) * Scale) {}
    constexpr Currency(unsigned value) : FValue(static_cast<Int64>(value) * Scale) {}
    // Raises EOverflow when the value does not fit.
    Currency(long value);
    Currency(long long value);
    Currency(double value);
    Currency(long double value);

    // The currency whose scaled (x 10,000) integer is `scaled`.
    static constexpr Currency FromScaled(Int64 scaled) {
        Currency c;
        c.FValue = scaled;
        return c;
    }
    constexpr Int64 Scaled() const { return FValue; }

    double ToDouble() const { return static_cast<double>(FValue) / Scale; }
    // Exact for every Currency value (64-bit mantissa).
    Extended ToExtended() const { return static_cast<Extended>(FValue) / Scale; }
    explicit operator double() const { return ToDouble(); }
    explicit operator long double() const { return ToExtended(); }

    Currency operator-() const;
    Currency& operator+=(Currency other);
    Currency& operator-=(Currency other);
    Currency& operator*=(Currency other);
    Currency& operator/=(Currency other);

    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }
    // Products and quotients are rounded to four decimals, ties away from zero.
    friend Currency operator*(Currency a, Currency b) { return a *= b; }
    friend Currency operator/(Currency a, Currency b) { return a /= b; }

    friend constexpr bool operator==(Currency a, Currency b) { return a.FValue == b.FValue; }
    friend constexpr std::strong_ordering operator<=>(Currency a, Currency b) {
        return a.FValue <=> b.FValue;
    }

private:
    Int64 FValue = 0;
};

}  // namespace kiv
