/*
 * Checks the fixed-point Currency type, which stores an amount as a 64-bit count of
 * ten-thousandths, together with its text conversions. Construction from integers, doubles and
 * long doubles rounds to four decimals with halves going away from zero, and overflow, NaN and
 * division by zero are expected to raise EOverflow, EInvalidOp or EZeroDivide. CurrToStr,
 * CurrToStrF and StrToCurr are checked digit for digit at both ends of the range, and a failed
 * parse must raise EConvertError with a fixed message while StrToCurrDef returns its default.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/core/Currency.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"

using namespace kiv;

namespace {

// The extremes of the scaled representation: INT64_MAX ten-thousandths is 922337203685477.5807,
// and INT64_MIN is 922337203685477.5808 below zero.
constexpr Currency kMax = Currency::FromScaled(INT64_MAX);
constexpr Currency kMin = Currency::FromScaled(INT64_MIN);

}  // namespace

// Scaled() is the amount times 10000, so 12 gives 120000 and 0.1234 gives 1234; half a
// ten-thousandth (0.00005) rounds away from zero to 1 or -1, while 0.00004 drops to 0.
TEST(Currency, ConvertsFromNumbersRoundingHalfAway) {
    struct Case {
        const char* name;
        Currency value;
        Int64 scaled;
    };
    // LargeWhole is 922337203685477 × 10000 = 9223372036854770000, which is 5807 below INT64_MAX
    // and so the largest whole amount that fits.
    const Case cases[] = {
        {"Int", Currency(12), 120000},      {"NegativeInt", Currency(-3), -30000},
        {"Double", Currency(1.5), 15000},   {"FourDecimals", Currency(0.1234), 1234},
        {"TieUp", Currency(0.00005L), 1},   {"TieDown", Currency(-0.00005L), -1},
        {"BelowTie", Currency(0.00004), 0}, {"LargeWhole", Currency(922337203685477L), 9223372036854770000},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.Scaled(), c.scaled) << c.name;
    EXPECT_EQ(Currency(2.5).ToDouble(), 2.5);
    // The conversion to long double is expected to keep all four decimals of kMax.
    EXPECT_EQ(static_cast<long double>(kMax), 922337203685477.5807L);
}

TEST(Currency, OutOfRangeRaises) {
    // 922337203685478 × 10000 already exceeds INT64_MAX, and so does 1e15; infinity also
    // overflows, while NaN is reported as an invalid operation.
    EXPECT_THROW(Currency(922337203685478L), EOverflow);
    EXPECT_THROW(Currency(1e15), EOverflow);
    EXPECT_THROW((void)Currency(std::numeric_limits<double>::infinity()), EOverflow);
    EXPECT_THROW((void)Currency(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
    Currency c = kMax;
    EXPECT_THROW(c += Currency::FromScaled(1), EOverflow);
    EXPECT_EQ(c, kMax);  // unchanged after the failed operation
    EXPECT_THROW(kMin - Currency::FromScaled(1), EOverflow);
    // Negating kMin overflows because the magnitude of INT64_MIN is one more than INT64_MAX.
    EXPECT_THROW(-kMin, EOverflow);
    EXPECT_THROW(kMax * Currency(2), EOverflow);
    EXPECT_THROW(Currency(1) / Currency(0), EZeroDivide);
}

TEST(Currency, Arithmetic) {
    EXPECT_EQ(Currency(1.25) + Currency(2), Currency(3.25));
    EXPECT_EQ(Currency(1) - 2.5, Currency(-1.5));
    EXPECT_EQ(Currency(1.5) * Currency(1.5), Currency(2.25));
    // 0.0001 * 0.5 = 0.00005: rounds away from zero to the last decimal.
    EXPECT_EQ(Currency::FromScaled(1) * Currency(0.5), Currency::FromScaled(1));
    // A negative half also rounds away from zero: -0.0001 × 0.5 = -0.00005 becomes -0.0001, not 0.
    EXPECT_EQ(Currency::FromScaled(-1) * Currency(0.5), Currency::FromScaled(-1));
    // The quotient is rounded to four decimals: 10/3 = 3.33333… rounds down to 3.3333, 20/3 =
    // 6.66666… rounds up to 6.6667, and -20/3 rounds away from zero to -6.6667.
    EXPECT_EQ(Currency(10) / Currency(3), Currency(3.3333));
    EXPECT_EQ(Currency(20) / Currency(3), Currency(6.6667));
    EXPECT_EQ(Currency(-20) / Currency(3), Currency(-6.6667));
    // A product whose intermediate exceeds 64 bits is still exact.
    EXPECT_EQ(Currency(100000000) * Currency(1000), Currency(100000000000L));
    EXPECT_LT(Currency(-1), Currency(0.0001));
    EXPECT_GT(Currency(2), 1.9999);
    EXPECT_EQ(-Currency(5), Currency(-5));
}

// CurrToStr prints no trailing zeros and no thousands separators, and the minimum shows its extra
// unit as …5808.
TEST(CurrToStr, ExactDigits) {
    struct Case {
        const char* name;
        Currency value;
        const char16_t* expected;
    };
    const Case cases[] = {
        {"Zero", Currency(0), u"0"},
        {"Whole", Currency(12), u"12"},
        {"Fraction", Currency(12.5), u"12.5"},
        {"FourDecimals", Currency::FromScaled(-1), u"-0.0001"},
        {"Max", kMax, u"922337203685477.5807"},
        {"Min", kMin, u"-922337203685477.5808"},
    };
    for (const Case& c : cases) EXPECT_EQ(CurrToStr(c.value), c.expected) << c.name;
    // CurrToStrF pads to the requested decimals, ffNumber adds thousands separators, and -0.005 at
    // two decimals rounds away from zero to -0.01.
    EXPECT_EQ(CurrToStrF(Currency(1234.5), ffFixed, 2), u"1234.50");
    EXPECT_EQ(CurrToStrF(Currency(1234.5), ffNumber, 2), u"1,234.50");
    EXPECT_EQ(CurrToStrF(Currency(-0.005), ffNumber, 2), u"-0.01");
    EXPECT_EQ(CurrToStrF(kMax, ffNumber, 4), u"922,337,203,685,477.5807");
    EXPECT_EQ(CurrToStrF(Currency(5), ffCurrency, 2), u"\u00A55.00");
}

// Parsing rounds at the fifth decimal the same way the constructors do: 0.00005 becomes 1 and
// 0.000049999 becomes 0. An exponent shifts the point, so 1.5e3 is 1500 (15000000 scaled) and
// 12345e-4 is 1.2345 (12345 scaled).
TEST(StrToCurr, ExactDecimalConversion) {
    struct Case {
        const char* name;
        const char16_t* text;
        Int64 scaled;
    };
    const Case cases[] = {
        {"Plain", u"12.34", 123400},
        {"Blanks", u" -0.5 ", -5000},
        {"FifthDecimalRoundsUp", u"0.00005", 1},
        {"FifthDecimalRoundsDown", u"0.000049999", 0},
        {"NegativeRoundsAway", u"-1.00005", -10001},
        {"Exponent", u"1.5e3", 15000000},
        {"NegativeExponent", u"12345e-4", 12345},
        {"TinyExponent", u"5e-10", 0},
        {"Max", u"922337203685477.5807", INT64_MAX},
        {"Min", u"-922337203685477.5808", INT64_MIN},
        {"ZeroHugeExponent", u"0e999999", 0},
    };
    // "0e999999" must give 0, so a huge exponent on a zero mantissa does not count as an overflow.
    for (const Case& c : cases) EXPECT_EQ(StrToCurr(c.text).Scaled(), c.scaled) << c.name;
}

// The bad texts cover empty input, letters, a thousands separator, one unit past either end of the
// range, and exponents too large to fit. Each must raise EConvertError with exactly this message
// and make StrToCurrDef return its default.
TEST(StrToCurr, RejectsAndDefaults) {
    const char16_t* bad[] = {
        u"", u"abc", u"1,000", u"922337203685477.5808", u"-922337203685477.5809", u"1e20", u"1e999999999"};
    for (const char16_t* text : bad) {
        try {
            StrToCurr(text);
            ADD_FAILURE() << Utf16ToUtf8(text) << ": no exception";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), u"'" + WideString(text) + u"' is not a valid floating point value");
        }
        EXPECT_EQ(StrToCurrDef(text, Currency(7)), Currency(7));
    }
    // TryStrToCurr reports success through its result and stores the value in its output
    // parameter.
    Currency c;
    EXPECT_TRUE(TryStrToCurr(u"3.5", c));
    EXPECT_EQ(c, Currency(3.5));
}
