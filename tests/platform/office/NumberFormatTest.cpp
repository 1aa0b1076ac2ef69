// A value as the sheet shows it through its number format ("Text").
#include <gtest/gtest.h>

#include "platform/core/Strings.h"
#include "platform/office/NumberFormat.h"

namespace kiv::office {
namespace {

// Each row gives a value, a format code and the text the sheet would show, produced by
// FormatNumber in the 1900 date system, the false argument.
TEST(NumberFormat, NumbersThroughTheirFormats) {
    struct Case {
        const char* name;
        double value;
        const char16_t* format;
        const char* text;
    };
    // Worked rows. General switches to scientific at 12 digits, so 123456789012 becomes
    // 1.23457E+11. '0' rounds half away from zero, so 2.5 becomes 3. A trailing ',' divides by
    // 1000, so 1234567 becomes 1,235. A second section adds no minus of its own, so -2 becomes
    // (2.0). '##0.0E+0' keeps exponents a multiple of 3, so 12345 becomes 12.3E+3.
    const Case cases[] = {
        // General keeps to 11 characters.
        {"general integer", 42, u"General", "42"},
        {"general negative", -3.5, u"General", "-3.5"},
        {"general eleven digits", 12345678901, u"General", "12345678901"},
        {"general twelve digits", 123456789012, u"General", "1.23457E+11"},
        {"general long fraction", 1.0 / 3, u"General", "0.333333333"},
        {"general tiny", 0.0000001234, u"General", "1.234E-07"},
        {"general float noise", 0.1 + 0.2, u"General", "0.3"},
        {"general zero", 0, u"General", "0"},
        // The export's codes.
        {"0", 2.5, u"0", "3"},
        {"0 rounds half away", 3.5, u"0", "4"},
        {"0.00", 3.14159, u"0.00", "3.14"},
        {"0.00 pads", 2, u"0.00", "2.00"},
        {"#,##0", 1234567.8, u"#,##0", "1,234,568"},
        {"#,##0.00 small", 12.3, u"#,##0.00", "12.30"},
        {"blank after", 5, u"0_ ", "5 "},
        {"float format", 1234.5, u"#,##0.00_ ", "1,234.50 "},
        {"negative float", -1234.5, u"#,##0.00_ ", "-1,234.50 "},
        {"currency sections positive", 12.5, u"[$RMB]0.00;[$RMB]-0.00", "RMB12.50"},
        {"currency sections negative", -12.5, u"[$RMB]0.00;[$RMB]-0.00", "RMB-12.50"},
        {"currency with locale", 3, u"[$$-409]#,##0.00", "$3.00"},
        {"three sections zero", 0, u"0.0;(0.0);\"zero\"", "zero"},
        {"negative section no sign", -2, u"0.0;(0.0)", "(2.0)"},
        {"text section ignored for numbers", 7, u"0;-0;0;@", "7"},
        {"optional decimals", 2.5, u"0.0#", "2.5"},
        {"optional decimals used", 2.125, u"0.0#", "2.13"},
        {"hash integer zero", 0.5, u"#.00", ".50"},
        {"escaped literal", 7, u"0\\k\\g", "7kg"},
        {"quoted literal", 7, u"\"No. \"0", "No. 7"},
        {"colour ignored", -4, u"[Red]0;[Blue]-0", "-4"},
        {"fill dropped", 9, u"* 0", "9"},
        {"thousands scaling", 1234567, u"#,##0,", "1,235"},
        // Percent and scientific.
        {"percent", 0.256, u"0%", "26%"},
        {"percent decimals", 0.2567, u"0.00%", "25.67%"},
        {"scientific", 12345, u"0.00E+00", "1.23E+04"},
        {"scientific small", 0.000123, u"0.00E+00", "1.23E-04"},
        {"scientific engineering", 12345, u"##0.0E+0", "12.3E+3"},
        // Dates and times, 1900 system.
        {"iso date", 45292, u"yyyy-mm-dd", "2024-01-01"},
        {"short date", 45292.75, u"m/d/yy h:mm", "1/1/24 18:00"},
        {"month names", 45337, u"d mmmm yyyy, dddd", "15 February 2024, Thursday"},
        {"short names", 45337, u"ddd d-mmm-yy", "Thu 15-Feb-24"},
        {"first letter", 45337, u"mmmmm", "F"},
        {"time", 0.5208333333333334, u"hh:mm:ss", "12:30:00"},
        {"am pm", 0.75, u"h:mm AM/PM", "6:00 PM"},
        {"a p", 0.25, u"h A/P", "6 A"},
        {"minutes after hours", 0.04236111111, u"h:mm", "1:01"},
        {"minutes before seconds", 0.000706018518, u"mm:ss", "01:01"},
        {"elapsed hours", 1.5, u"[h]:mm", "36:00"},
        {"fraction of a second", 0.00001736111, u"ss.00", "01.50"},
        {"quoted literal in date", 45292, u"yyyy\"年\"m\"月\"d\"日\"", "2024年1月1日"},
        {"escaped in date", 45292, u"dd\\.mm\\.yyyy", "01.01.2024"},
        {"day zero", 0, u"yyyy-mm-dd", "1900-01-00"},
        {"the 1900 leap day", 60, u"yyyy-mm-dd", "1900-02-29"},
        {"before it", 59, u"yyyy-mm-dd", "1900-02-28"},
        {"after it", 61, u"yyyy-mm-dd", "1900-03-01"},
        // Never "####": a negative date falls back to General.
        {"negative date", -1, u"yyyy-mm-dd", "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Date serials count from the 1900 base and include day 0, shown as 1900-01-00, and day
        // 60, shown as 1900-02-29. 'mm' means minutes after h or before ss: 0.04236111111 days is
        // 61 minutes, shown as 1:01. [h] counts elapsed hours, so 1.5 days shows 36. ss.00 keeps
        // fractions, so 1.5 s shows 01.50.
        EXPECT_EQ(Utf16ToUtf8(FormatNumber(c.value, c.format, false)), c.text);
    }
}

// With the 1904 flag, day 0 is 1904-01-01, so each date is 1462 lower. 45292 in the 1900 system
// and 43830 here are both 2024-01-01.
TEST(NumberFormat, The1904SystemCountsFrom1904) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{0, "1904-01-01"}, {1, "1904-01-02"}, {43830, "2024-01-01"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Utf16ToUtf8(FormatNumber(c.value, u"yyyy-mm-dd", true)), c.text);
    }
    // The weekday comes from the same shifted count.
    EXPECT_EQ(Utf16ToUtf8(FormatNumber(43830, u"dddd", true)), "Monday");
}

TEST(NumberFormat, TextsAndFormulaConstants) {
    // A text shows unchanged under '@' or under a format with only number sections. With a fourth
    // section, that section's quoted literals go around the @, giving <abc>.
    EXPECT_EQ(Utf16ToUtf8(FormatText(u"abc", u"@")), "abc");
    EXPECT_EQ(Utf16ToUtf8(FormatText(u"abc", u"0.00")), "abc");
    EXPECT_EQ(Utf16ToUtf8(FormatText(u"abc", u"0;-0;0;\"<\"@\">\"")), "<abc>");
    // A number under '@' shows as General would show it, 12.
    EXPECT_EQ(Utf16ToUtf8(FormatNumber(12, u"@", false)), "12");
    struct Case {
        double value;
        const char* text;
    };
    const Case constants[] = {{0.1 + 0.2, "0.3"},
                              {1e21, "1E+21"},
                              {-2.5, "-2.5"},
                              {123456789012345, "123456789012345"},
                              {1.0 / 3, "0.333333333333333"}};
    // FormatFormulaNumber writes a constant with up to 15 significant digits, as the engine's
    // Formula does. 1/3 gives fifteen 3s, 0.1 + 0.2 gives 0.3 and 1e21 gives 1E+21.
    for (const Case& c : constants) EXPECT_EQ(Utf16ToUtf8(FormatFormulaNumber(c.value)), c.text);
    // The M inside [$RMB] and the d and y inside the quoted "day" do not make those formats date
    // formats.
    EXPECT_TRUE(IsDateFormat(u"yyyy-mm-dd"));
    EXPECT_TRUE(IsDateFormat(u"h:mm"));
    EXPECT_FALSE(IsDateFormat(u"#,##0.00_ "));
    EXPECT_FALSE(IsDateFormat(u"[$RMB]0.00"));
    EXPECT_FALSE(IsDateFormat(u"\"day\"0"));
}

}  // namespace
}  // namespace kiv::office
