/*
 * Checks the formatting and parsing routines against fixed expectations. It covers Format with
 * typed argument lists, FloatToStr and FloatToStrF, FormatFloat pictures, the integer and float
 * parsers with their error messages, and the rounding helpers. Most tests are tables of named
 * cases run in one loop, so a failing row reports its name through the streamed message. The two
 * tests that change the global FormatSettings copy it back at their end. Every other expectation
 * assumes the default settings: a dot decimal separator, comma grouping and the U+00A5 currency
 * string.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CoreTestUtil.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"

using namespace kiv;
using kiv::test::u8;

// ---- Format ----

TEST(Format, Table) {
    // Each row's result is computed while the array is initialised, so every Format call runs
    // before any comparison. A throw from one row therefore ends the whole test rather than
    // failing just that row.
    struct Case {
        const char* name;
        WideString result;
        WideString expected;
    };
    // Integer rules in the rows. A precision is a minimum digit count that never cuts digits: 2011
    // at %.4d stays 2011, 7 becomes 0007, and -7 at %.3d pads after the sign, giving -007. %u and
    // %x read an int as its 32-bit pattern, so -1 gives 4294967295 or FFFFFFFF, while an Int64 -1
    // gives sixteen F's. After an explicit index the next plain specifier takes the following
    // argument: "%1:s %0:s %s" uses arguments 1, 0 and 1, giving "b a b".
    const Case cases[] = {
        {"Plain", Format(u"no args"), u"no args"},
        {"Percent", Format(u"100%%"), u"100%"},
        {"Int", Format(u"%d", {42}), u"42"},
        {"NegativeInt", Format(u"%d", {-42}), u"-42"},
        {"Int64", Format(u"%d", {Int64(-9000000000)}), u"-9000000000"},
        {"ZeroPad", Format(u"%.4d", {2011}), u"2011"},
        {"ZeroPadShort", Format(u"%.4d", {7}), u"0007"},
        {"ZeroPadNegative", Format(u"%.3d", {-7}), u"-007"},
        {"Width", Format(u"[%5d]", {42}), u"[   42]"},
        {"LeftJustify", Format(u"[%-5d]", {42}), u"[42   ]"},
        {"StarWidthAndPrecision", Format(u"[%*.*f]", {8, 2, 3.14159}), u"[    3.14]"},
        {"Index", Format(u"%1:s %0:s %s", {u"a", u"b"}), u"b a b"},
        {"Unsigned", Format(u"%u", {-1}), u"4294967295"},
        {"Hex", Format(u"%x", {255}), u"FF"},
        {"HexPadded", Format(u"%.4x", {255}), u"00FF"},
        {"HexNegative", Format(u"%x", {-1}), u"FFFFFFFF"},
        {"HexNegative64", Format(u"%x", {Int64(-1)}), u"FFFFFFFFFFFFFFFF"},
        {"String", Format(u"<%s>", {WideString(u"中文")}), u"<中文>"},
        {"Utf8String", Format(u"<%s>", {"\xE4\xB8\xAD"}), u"<中>"},
        {"WideChar", Format(u"%s%s", {u'x', u"y"}), u"xy"},
        {"StringPrecisionTruncates", Format(u"%.2s", {u"abcdef"}), u"ab"},
        {"StringWidth", Format(u"%-4s|", {u"ab"}), u"ab  |"},
        {"Fixed", Format(u"%f", {1.5}), u"1.50"},
        {"FixedZeroDecimals", Format(u"%.0f", {2.5}), u"3"},
        {"FixedHalfAwayNegative", Format(u"%.0f", {-2.5}), u"-3"},
        {"FixedLongDoubleTie", Format(u"%.2f", {1.005L}), u"1.01"},
        {"FixedDoubleBelowTie", Format(u"%.2f", {1.005}), u"1.00"},
        {"FixedExactTie", Format(u"%.2f", {0.125}), u"0.13"},
        {"FixedNegativeZero", Format(u"%.2f", {-0.001}), u"0.00"},
        {"FixedCarry", Format(u"%.2f", {9.995L}), u"10.00"},
        {"FixedStarPrecision", Format(u"%.*f", {3, 2.0}), u"2.000"},
        {"Number", Format(u"%n", {1234567.891}), u"1,234,567.89"},
        {"NumberStarPrecision", Format(u"%.*n", {0, 1234.5}), u"1,235"},
        {"NumberSmall", Format(u"%n", {-12.0}), u"-12.00"},
        {"NumberCarryAddsGroup", Format(u"%n", {999999.999}), u"1,000,000.00"},
        {"NumberRoundsIntoUnits", Format(u"%n", {1234.996}), u"1,235.00"},
        {"Currency", Format(u"%m", {1234.5}), u"\u00A51,234.50"},
        {"CurrencyNegative", Format(u"%m", {-1234.5}), u"\u00A5-1,234.50"},
        {"CurrencyArgument", Format(u"%.4f", {Currency::FromScaled(922337203685477580)}),
         u"92233720368547.7580"},
        {"CurrencyArgumentExact", Format(u"%n", {Currency::FromScaled(INT64_MAX)}),
         u"922,337,203,685,477.58"},
        {"Exponent", Format(u"%e", {1234.5}), u"1.23450000000000E+003"},
        {"ExponentPrecision", Format(u"%.3e", {-0.00012345}), u"-1.23E-004"},
        {"General", Format(u"%g", {0.1 + 0.2}), u"0.3"},
        {"GeneralPrecision", Format(u"%.3g", {1234.5}), u"1.23E3"},
        {"Pointer", Format(u"%p", {reinterpret_cast<const void*>(0xABC)}), u"0000000000000ABC"},
        {"UpperCaseType", Format(u"%D-%S", {1, u"x"}), u"1-x"},
        {"Chinese", Format(u"名为 %s 的列已经存在", {u"A"}), u"名为 A 的列已经存在"},
        {"Nan", Format(u"%f", {std::numeric_limits<double>::quiet_NaN()}), u"NAN"},
        {"Infinity", Format(u"%n", {-std::numeric_limits<double>::infinity()}), u"-INF"},
    };
    // Float rules in the rows. %f defaults to two decimals and rounds half away from zero, so 2.5
    // and -2.5 at %.0f give 3 and -3. The literal 1.005 gives 1.01 as a long double but 1.00 as a
    // double, so rounding works on the argument's own precision. A value that rounds to zero drops
    // its minus (-0.001 gives 0.00). %n adds grouping even when a carry creates a new group
    // (999999.999 gives 1,000,000.00).
    for (const Case& c : cases) EXPECT_EQ(u8(c.result), u8(c.expected)) << c.name;
}

// Every malformed specifier or type mismatch must raise EConvertError with one fixed message that
// quotes the whole format string. No implicit conversion between argument kinds is made: an int
// for %f, a double for %d and a string for a '*' are all refused.
TEST(Format, BadFormatsAndMismatchesRaise) {
    struct Case {
        const char* name;
        WideString fmt;
        std::initializer_list<TVarRec> args;
    };
    const Case cases[] = {
        {"MissingArgument", u"%d %d", {1}}, {"IntForFloat", u"%f", {1}},
        {"FloatForInt", u"%d", {1.0}},      {"StringForInt", u"%d", {u"1"}},
        {"IntForString", u"%s", {1}},       {"UnknownType", u"%q", {1}},
        {"TrailingPercent", u"abc%", {}},   {"StarNotInteger", u"%*d", {u"x", 1}},
        {"IndexOutOfRange", u"%5:d", {1}},  {"DanglingPrecision", u"%.", {1}},
    };
    for (const Case& c : cases) {
        try {
            Format(c.fmt, c.args);
            // Reached only when Format returns normally. An exception of another type escapes the
            // catch and fails the test as uncaught.
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), u"Format '" + c.fmt + u"' invalid or incompatible with argument")
                << c.name;
        }
    }
}

// ---- FloatToStr ----

TEST(FloatToStr, GeneralFifteenDigits) {
    // Extended fields let rows hold values beyond double range, such as 1.5e4000L.
    struct Case {
        const char* name;
        Extended value;
        const char16_t* expected;
    };
    // FloatToStr keeps fifteen significant digits, drops trailing zeros and writes an exponent
    // with no sign padding or leading zeros. As the rows show, 999999999999999 stays plain but
    // 1e15 becomes 1E15, and 0.0001 stays plain but 1.5e-5 becomes 1.5E-5. Rounding at the
    // fifteenth digit can carry into a new power of ten: 9.9999999999999999e5 gives 1000000.
    // Negative zero prints as 0.
    const Case cases[] = {
        {"Zero", 0.0, u"0"},
        {"NegativeZero", -0.0, u"0"},
        {"SumOfTenths", 0.1 + 0.2, u"0.3"},
        {"Tenth", 0.1, u"0.1"},
        {"Integer", 1234567.0, u"1234567"},
        {"Negative", -2.5, u"-2.5"},
        {"FifteenDigitInteger", 999999999999999.0, u"999999999999999"},
        {"OneE15", 1e15, u"1E15"},
        {"BelowTenThousandth", 1.5e-5, u"1.5E-5"},
        {"TenThousandth", 0.0001, u"0.0001"},
        {"LargeRounded", 123456789012345678.0, u"1.23456789012346E17"},
        {"DoubleNearOneE23", 1e23, u"1E23"},
        {"Third", 1.0 / 3.0, u"0.333333333333333"},
        {"TwoThirdsRoundsUp", 2.0 / 3.0, u"0.666666666666667"},
        {"RoundsToPowerOfTen", 9.9999999999999999e5, u"1000000"},
        {"Tiny", 1e-300, u"1E-300"},
        {"ExtendedRange", 1.5e4000L, u"1.5E4000"},
        {"Nan", std::numeric_limits<Extended>::quiet_NaN(), u"NAN"},
        {"Inf", std::numeric_limits<Extended>::infinity(), u"INF"},
        {"NegInf", -std::numeric_limits<Extended>::infinity(), u"-INF"},
    };
    for (const Case& c : cases) EXPECT_EQ(u8(FloatToStr(c.value)), u8(c.expected)) << c.name;
}

TEST(FloatToStrF, Formats) {
    struct Case {
        const char* name;
        Extended value;
        TFloatFormat format;
        int precision;
        int digits;
        const char16_t* expected;
    };
    const Case cases[] = {
        {"GeneralPrecision4", 1234.5, ffGeneral, 4, 0, u"1235"},
        {"GeneralExponentDigits", 1e20, ffGeneral, 15, 3, u"1E020"},
        {"Exponent", 1234.5, ffExponent, 4, 2, u"1.235E+03"},
        {"ExponentZero", 0.0, ffExponent, 3, 0, u"0.00E+0"},
        {"Fixed", 3.14159, ffFixed, 15, 3, u"3.142"},
        {"FixedPrecisionLimitsDigits", 1.23456789, ffFixed, 4, 6, u"1.235000"},
        {"FixedTooLargeGoesScientific", 1e20, ffFixed, 15, 2, u"1E20"},
        {"Number", -1234567.0, ffNumber, 15, 2, u"-1,234,567.00"},
        {"NumberNoDecimals", 999.5, ffNumber, 15, 0, u"1,000"},
        {"CurrencyFormat", 5.0, ffCurrency, 15, 2, u"\u00A55.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(u8(FloatToStrF(c.value, c.format, c.precision, c.digits)), u8(c.expected)) << c.name;
}

// Only non-fatal EXPECTs come before the final restore of FormatSettings, so a failing row still
// reaches the restore.
TEST(FloatToStrF, CurrencyLayoutsFollowTheSettings) {
    TFormatSettings saved = FormatSettings;
    FormatSettings.CurrencyString = u"$";
    // The sixteen NegCurrFormat layouts in index order. Each one places a minus or parentheses and
    // the currency string, with or without a space, around 1.50. For example, index 0 gives
    // ($1.50) and index 3 gives $1.50-.
    const char16_t* negative[16] = {u"($1.50)", u"-$1.50",  u"$-1.50",   u"$1.50-",  u"(1.50$)", u"-1.50$",
                                    u"1.50-$",  u"1.50$-",  u"-1.50 $",  u"-$ 1.50", u"1.50 $-", u"$ 1.50-",
                                    u"$ -1.50", u"1.50- $", u"($ 1.50)", u"(1.50 $)"};
    for (int i = 0; i < 16; ++i) {
        FormatSettings.NegCurrFormat = static_cast<Byte>(i);
        EXPECT_EQ(u8(FloatToStrF(-1.5, ffCurrency, 15, 2)), u8(negative[i])) << i;
    }
    // CurrencyFormat 0 and 1 put the symbol before or after the number with no space; 2 and 3 do
    // the same with a space.
    const char16_t* positive[4] = {u"$1.50", u"1.50$", u"$ 1.50", u"1.50 $"};
    for (int i = 0; i < 4; ++i) {
        FormatSettings.CurrencyFormat = static_cast<Byte>(i);
        EXPECT_EQ(u8(FloatToStrF(1.5, ffCurrency, 15, 2)), u8(positive[i])) << i;
    }
    FormatSettings = saved;
}

// The separators are read from the global settings at each call. While they are swapped, output
// uses ',' as the decimal point and '.' for grouping, and StrToFloat accepts only the current
// decimal separator, so "2.5" is refused. After the restore, FloatToStr writes 2.5 again, so no
// separator was kept from the swapped settings.
TEST(FormatSettings, SeparatorsComeFromTheSettings) {
    TFormatSettings saved = FormatSettings;
    FormatSettings.DecimalSeparator = u',';
    FormatSettings.ThousandSeparator = u'.';
    EXPECT_EQ(u8(Format(u"%n", {1234.5})), "1.234,50");
    EXPECT_EQ(u8(FloatToStr(2.5)), "2,5");
    EXPECT_EQ(StrToFloat(u"2,5"), 2.5L);
    EXPECT_THROW(StrToFloat(u"2.5"), EConvertError);
    FormatSettings = saved;
    EXPECT_EQ(u8(FloatToStr(2.5)), "2.5");
}

// ---- FormatFloat ----

TEST(FormatFloat, Pictures) {
    // In a picture, '0' forces a digit, '#' is optional, and ',' in the integer part turns
    // grouping on. Quoted text is copied, and '%' is appended without scaling (15 gives 15%). Up
    // to three ';' sections serve positive, negative and zero values. A negative section supplies
    // its own sign, so (1.3) carries no minus, and an empty one falls back to the first section
    // with a minus. A value that rounds to zero at the picture's decimals loses its minus. An
    // empty picture gives plain general text.
    struct Case {
        const char* name;
        const char16_t* format;
        Extended value;
        const char16_t* expected;
    };
    const Case cases[] = {
        {"TwoDecimals", u"0.00", 3.14159, u"3.14"},
        {"TwoDecimalsTie", u"0.00", 2.675L, u"2.68"},
        {"Grouped", u"#,##0.00", 1234567.891, u"1,234,567.89"},
        {"GroupedSmall", u"#,##0.00", 12.0, u"12.00"},
        {"GroupedNegative", u"#,##0.00", -1234.5, u"-1,234.50"},
        {"OptionalDecimals", u"0.##", 2.5, u"2.5"},
        {"OptionalDecimalsNone", u"0.##", 2.0, u"2"},
        {"NoIntegerZero", u"#.##", 0.5, u".5"},
        {"LeadingZeros", u"0000", 42.0, u"0042"},
        {"MoreDigitsThanPlaces", u"0", 12345.6, u"12346"},
        {"Literal", u"0.0 'kg'", 2.25, u"2.3 kg"},
        {"Percent", u"0%", 15.0, u"15%"},
        {"Scientific", u"0.00E+00", 12345.0, u"1.23E+04"},
        {"ScientificSmall", u"0.0E-0", 0.00123, u"1.2E-3"},
        {"Sections", u"0.0;(0.0);zero", -1.25, u"(1.3)"},
        {"ZeroSection", u"0.0;(0.0);zero", 0.0, u"zero"},
        {"EmptyNegativeSection", u"0.0;;zero", -1.0, u"-1.0"},
        {"RoundsToZeroNoMinus", u"0.0", -0.01, u"0.0"},
        {"EmptyFormat", u"", 1.5, u"1.5"},
    };
    for (const Case& c : cases) EXPECT_EQ(u8(FormatFloat(c.format, c.value)), u8(c.expected)) << c.name;
}

// ---- Text to numbers ----

TEST(StrToInt, AcceptsDecimalAndHexadecimal) {
    struct Case {
        const char* name;
        const char16_t* text;
        Integer expected;
    };
    // Leading blanks and one sign are allowed. The prefixes '$', '0x' and 'x' start hexadecimal,
    // and hex text is taken as a 32-bit pattern, so $FFFFFFFF gives -1. Decimal text must fit
    // Integer's range exactly.
    const Case cases[] = {
        {"Plain", u"123", 123},
        {"Negative", u"-45", -45},
        {"Plus", u"+7", 7},
        {"LeadingBlanks", u"  12", 12},
        {"Dollar", u"$FF", 255},
        {"DollarLower", u"$ff", 255},
        {"ZeroX", u"0x1A", 26},
        {"X", u"x10", 16},
        {"NegativeHex", u"-$10", -16},
        {"HexAllBits", u"$FFFFFFFF", -1},
        {"Max", u"2147483647", INT32_MAX},
        {"Min", u"-2147483648", INT32_MIN},
        {"LeadingZeros", u"007", 7},
    };
    for (const Case& c : cases) EXPECT_EQ(StrToInt(c.text), c.expected) << c.name;
}

// Each rejected text must fail in all three entry points. StrToInt raises EConvertError quoting
// the text, StrToIntDef returns its default, and TryStrToInt returns false while leaving its
// output at 5. Trailing blanks are refused although leading ones are accepted. Decimal text one
// past either end of the range is refused, as is hex needing 33 bits ($100000000).
TEST(StrToInt, RejectsWithTheFrameworkMessage) {
    const char16_t* bad[] = {u"",    u" ",          u"12a",         u"1.5",        u"$",   u"$G",    u"--1",
                             u"12 ", u"2147483648", u"-2147483649", u"$100000000", u"1e3", u"\uFF11"};
    for (const char16_t* text : bad) {
        try {
            StrToInt(text);
            ADD_FAILURE() << u8(text) << ": no exception";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), u"'" + WideString(text) + u"' is not a valid integer value");
        }
        EXPECT_EQ(StrToIntDef(text, -99), -99) << u8(text);
        Integer v = 5;
        EXPECT_FALSE(TryStrToInt(text, v));
        EXPECT_EQ(v, 5);
    }
    // The 64-bit parser follows the same rules at 64-bit width: the full minimum parses, sixteen
    // hex F's give -1, and one past the maximum raises.
    EXPECT_EQ(StrToInt64(u"-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(StrToInt64(u"$FFFFFFFFFFFFFFFF"), -1);
    EXPECT_THROW(StrToInt64(u"9223372036854775808"), EConvertError);
    EXPECT_EQ(StrToInt64Def(u"x", 3), 3);
}

// IntToStr must handle INT64_MIN, whose magnitude has no positive Int64. The IntToHex width is a
// minimum that never cuts digits, so 0x12345 at 2 keeps all five. -1 prints as sixteen digits, so
// the value is formatted as a 64-bit pattern.
TEST(IntToStr, DecimalAndHex) {
    EXPECT_EQ(IntToStr(0), u"0");
    EXPECT_EQ(IntToStr(-17), u"-17");
    EXPECT_EQ(IntToStr(INT64_MIN), u"-9223372036854775808");
    EXPECT_EQ(IntToHex(255, 4), u"00FF");
    EXPECT_EQ(IntToHex(0x12345, 2), u"12345");
    EXPECT_EQ(IntToHex(-1, 2), u"FFFFFFFFFFFFFFFF");
}

TEST(StrToFloat, Accepts) {
    struct Case {
        const char* name;
        const char16_t* text;
        Extended expected;
    };
    // Unlike StrToInt, blanks are allowed on both sides. A point may start or end the mantissa,
    // and the exponent sign is optional. Digits beyond Extended precision still round to the
    // nearest value (the long 0.1 row). Underflow gives zero, while overflow raises, as the
    // rejected list shows.
    const Case cases[] = {
        {"Integer", u"12", 12.0L},         {"Decimal", u"3.25", 3.25L},
        {"Blanks", u"  -1.5  ", -1.5L},    {"Plus", u"+2", 2.0L},
        {"LeadingPoint", u".5", 0.5L},     {"TrailingPoint", u"5.", 5.0L},
        {"Exponent", u"1.5E3", 1500.0L},   {"NegativeExponent", u"25e-2", 0.25L},
        {"ExponentPlus", u"1e+2", 100.0L}, {"LongDigits", u"0.100000000000000000000000000001", 0.1L},
        {"Underflow", u"1e-99999", 0.0L},  {"ExtendedRange", u"1e4000", 1e4000L},
    };
    for (const Case& c : cases) EXPECT_EQ(StrToFloat(c.text), c.expected) << c.name;
    EXPECT_EQ(StrToFloat(u"0.1"), 0.1L);  // nearest Extended, not the double widened
}

TEST(StrToFloat, RejectsWithTheFrameworkMessage) {
    // The refused texts include grouping separators, hex prefixes, INF and NAN (although
    // FloatToStr writes them), an exponent with no digits or no mantissa, inner blanks, several
    // points, overflow and the full-width digit.
    const char16_t* bad[] = {u"",     u"  ",  u".",   u"-",     u"1e",  u"1e+",     u"1,000", u"$FF",
                             u"0x10", u"INF", u"NAN", u"1.2.3", u"1 2", u"1e99999", u"e5",    u"１"};
    for (const char16_t* text : bad) {
        try {
            StrToFloat(text);
            ADD_FAILURE() << u8(text) << ": no exception";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), u"'" + WideString(text) + u"' is not a valid floating point value");
        }
        EXPECT_EQ(StrToFloatDef(text, -1.0L), -1.0L) << u8(text);
    }
    double d = 0;
    EXPECT_FALSE(TryStrToFloat(u"1e400", d));  // fits an Extended, not a double
    EXPECT_TRUE(TryStrToFloat(u"1e300", d));
    EXPECT_EQ(d, 1e300);
}

// Fifteen significant digits are enough to reproduce each of these decimal texts exactly,
// including the exponent forms with no plus sign or leading zeros.
TEST(StrToFloat, FormatsBackToTheSameText) {
    const char16_t* texts[] = {u"0.1", u"123.456", u"-7.25", u"1E-10", u"3.14159265358979", u"1E100"};
    for (const char16_t* t : texts) EXPECT_EQ(u8(FloatToStr(StrToFloat(t))), u8(t));
}

// ---- Rounding ----

TEST(Rounding, RoundIsBankersTruncTowardZero) {
    struct Case {
        Extended value;
        Int64 round;
        Int64 trunc;
    };
    // Round sends halves to the even neighbour: 0.5 gives 0, 1.5 and 2.5 give 2, and -2.5 gives
    // -2. Trunc drops the fraction toward zero. 1e18 still fits Int64 exactly.
    const Case cases[] = {
        {0.5, 0, 0}, {1.5, 2, 1},    {2.5, 2, 2},  {-2.5, -2, -2},
        {2.6, 3, 2}, {-2.6, -3, -2}, {-0.4, 0, 0}, {1e18, 1000000000000000000, 1000000000000000000}};
    for (const Case& c : cases) {
        EXPECT_EQ(Round(c.value), c.round) << static_cast<double>(c.value);
        EXPECT_EQ(Trunc(c.value), c.trunc) << static_cast<double>(c.value);
    }
    // 1e19 exceeds the Int64 maximum of about 9.22e18, so Round raises EInvalidOp. NaN raises the
    // same way for Trunc.
    EXPECT_THROW(Round(1e19), EInvalidOp);
    EXPECT_THROW(Trunc(std::numeric_limits<Extended>::quiet_NaN()), EInvalidOp);
    // Frac keeps the sign of its argument.
    EXPECT_EQ(Frac(-2.25L), -0.25L);
    // Unlike Round, RoundHalfAwayTo sends halves away from zero (-2.5 gives -3). Its count is
    // decimal places, and a negative count rounds to tens, hundreds and so on: 1234.5678 at -2
    // gives 1200.
    EXPECT_EQ(RoundHalfAwayTo(1.005L, 2), 1.01L);
    EXPECT_EQ(RoundHalfAwayTo(-2.5L, 0), -3.0L);
    EXPECT_EQ(RoundHalfAwayTo(1234.5678L, -2), 1200.0L);
}
