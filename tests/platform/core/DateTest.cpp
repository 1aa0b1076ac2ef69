/*
 * Tests the date and time routines, where a TDateTime counts days from 1899-12-30 as day 0 and
 * holds the time of day as the fraction. Encoding and decoding are checked on known days and on
 * every day from 1899 to 2101, followed by formatting patterns and by parsing whose field order
 * and separator follow the global FormatSettings. Tests that change FormatSettings hold a
 * SettingsGuard, so the defaults return when the test ends. The rejection tests expect
 * EConvertError with fixed messages and expect the Def variants to return their default.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>

#include "CoreTestUtil.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"

using namespace kiv;
using kiv::test::u8;

namespace {

// Restores the process's settings after a test changes them.
class SettingsGuard {
public:
    // Copies the whole FormatSettings on construction and writes it back in the destructor, so
    // even a test that fails an assertion part-way leaves the defaults for the tests that follow.
    SettingsGuard() : FSaved(FormatSettings) {}
    ~SettingsGuard() { FormatSettings = FSaved; }

private:
    // The copy taken when the guard was created.
    TFormatSettings FSaved;
};

}  // namespace

// ---- Calendar ----

TEST(Calendar, EncodeAndDecodeKnownDays) {
    struct Case {
        const char* name;
        Word year, month, day;
        TDateTime serial;
        int dayOfWeek;  // 1 = Sunday
    };
    // Day 0, 1899-12-30, is a Saturday (7). 1900-01-01 comes two days later, at serial 2, and the
    // range runs from 0001-01-01 at -693593 to 9999-12-31 at 2958465.
    const Case cases[] = {
        {"DayZero", 1899, 12, 30, 0, 7},
        {"DayBefore", 1899, 12, 29, -1, 6},
        {"Nineteen00", 1900, 1, 1, 2, 2},
        {"LeapDay2000", 2000, 2, 29, 36585, 3},
        {"ChineseDateExample", 2011, 5, 2, 40665, 2},
        {"FirstDay", 1, 1, 1, -693593, 2},
        {"LastDay", 9999, 12, 31, 2958465, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.serial) << c.name;
        Word y, m, d;
        DecodeDate(c.serial, y, m, d);
        EXPECT_EQ(y, c.year) << c.name;
        EXPECT_EQ(m, c.month) << c.name;
        EXPECT_EQ(d, c.day) << c.name;
        EXPECT_EQ(DayOfWeek(c.serial), c.dayOfWeek) << c.name;
    }
}

TEST(Calendar, EveryDayRoundTrips) {
    // Each day of 1899..2101 decodes to what encoded it, and days are consecutive.
    TDateTime expected = EncodeDate(1899, 1, 1);
    // The loop covers about 74,000 days. ASSERT stops at the first mismatch rather than reporting
    // every later day, because one missing or extra day shifts all the days after it.
    for (Word y = 1899; y <= 2101; ++y) {
        for (Word m = 1; m <= 12; ++m) {
            for (Word d = 1; d <= DaysInAMonth(y, m); ++d) {
                ASSERT_EQ(EncodeDate(y, m, d), expected) << y << "-" << m << "-" << d;
                Word yy, mm, dd;
                DecodeDate(expected, yy, mm, dd);
                ASSERT_TRUE(yy == y && mm == m && dd == d) << y << "-" << m << "-" << d;
                expected += 1;
            }
        }
    }
}

// Years outside 1..9999, month 13 and 29 February of a non-leap year are refused. 1900 is not a
// leap year because it is divisible by 100 but not by 400, while 2000 is.
TEST(Calendar, InvalidDatesAndValues) {
    EXPECT_THROW(EncodeDate(2001, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(2000, 13, 1), EConvertError);
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    EXPECT_THROW(EncodeDate(10000, 1, 1), EConvertError);
    TDateTime dt = 5;
    // A failed TryEncodeDate must leave its output at the 5 it held before.
    EXPECT_FALSE(TryEncodeDate(1900, 4, 31, dt));
    EXPECT_EQ(dt, 5);
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_EQ(DaysInAMonth(2024, 2), 29);
    // An invalid month gives 0 days instead of an error.
    EXPECT_EQ(DaysInAMonth(2024, 13), 0);
    // Values outside the calendar decode to zeros instead of garbage.
    for (TDateTime bad : {1e10, -1e10, std::numeric_limits<double>::quiet_NaN()}) {
        // Starting at 1 makes an untouched output fail the check; since Word is unsigned, a sum of
        // 0 means all three were set to 0.
        Word y = 1, m = 1, d = 1;
        DecodeDate(bad, y, m, d);
        EXPECT_EQ(y + m + d, 0);
        // DayOfWeek also gives 0 for such values.
        EXPECT_EQ(DayOfWeek(bad), 0);
    }
}

TEST(Calendar, TimeOfDay) {
    // The time is a fraction of a day: 12:00 is 0.5 and 06:00 is 0.25, while hour 24 and minute 60
    // are refused.
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
    Word h, n, s, ms;
    DecodeTime(EncodeDate(2011, 5, 2) + EncodeTime(13, 45, 30, 250), h, n, s, ms);
    EXPECT_EQ(h, 13);
    EXPECT_EQ(n, 45);
    EXPECT_EQ(s, 30);
    EXPECT_EQ(ms, 250);
    // Before day zero the fraction still counts forward from midnight.
    DecodeTime(-1.25, h, n, s, ms);
    EXPECT_EQ(h, 6);
    Word y, m, d;
    DecodeDate(-1.25, y, m, d);
    EXPECT_EQ(d, 29);
    // A fraction a hair below the next day stays on the last millisecond.
    DecodeTime(0.99999999999, h, n, s, ms);
    // 0.99999999999 of a day falls short of midnight by under a microsecond (1e-11 × 86400 s).
    // Rounding up would carry into the next day, so the decode must stop at 23:59:59.999.
    EXPECT_TRUE(h == 23 && n == 59 && s == 59 && ms == 999);
}

TEST(Calendar, NowMatchesTheSystemClock) {
    // The expected value is built from the C library's local time and compared within 5 seconds
    // expressed in days (5/86400), which allows for the time between the two reads.
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    TDateTime now = Now();
    // tm_sec can reach 60 during a leap second, so it is clamped to 59 before going to EncodeTime.
    TDateTime expected = EncodeDate(static_cast<Word>(local.tm_year + 1900),
                                    static_cast<Word>(local.tm_mon + 1), static_cast<Word>(local.tm_mday)) +
                         EncodeTime(static_cast<Word>(local.tm_hour), static_cast<Word>(local.tm_min),
                                    static_cast<Word>(std::min(local.tm_sec, 59)), 0);
    EXPECT_NEAR(now, expected, 5.0 / 86400);
    // Date() carries no fraction, and Time() is only the fraction, in [0, 1).
    EXPECT_EQ(Date(), std::trunc(Date()));
    EXPECT_GE(Time(), 0.0);
    EXPECT_LT(Time(), 1.0);
}

// ---- Formatting ----

TEST(FormatDateTime, Patterns) {
    // 2011-05-02 14:05:09.007 has single-digit parts, so the patterns show where zero padding
    // applies.
    TDateTime dt = EncodeDate(2011, 5, 2) + EncodeTime(14, 5, 9, 7);
    struct Case {
        const char* name;
        const char16_t* format;
        const char16_t* expected;
    };
    // A '/' in a pattern prints the date separator, '-' by default. "mm" right after an hour means
    // minutes and on its own means the month. am/pm and a/p keep the case written in the pattern,
    // while ampm takes its text from the settings. Quoted text is copied as it stands. c is the
    // short date plus the long time, t and tt are the short and long time, and ddddd is the short
    // date.
    const Case cases[] = {
        {"IsoDate", u"yyyy-mm-dd", u"2011-05-02"},
        {"ShortParts", u"yy/m/d", u"11-5-2"},
        {"Time", u"hh:nn:ss", u"14:05:09"},
        {"MinutesAfterHour", u"h:mm", u"14:05"},
        {"MonthNotAfterHour", u"mm", u"05"},
        {"Milliseconds", u"ss.zzz", u"09.007"},
        {"AmPm", u"h:nn am/pm", u"2:05 pm"},
        {"AmPmUpper", u"hh AM/PM", u"02 PM"},
        {"AP", u"h a/p", u"2 p"},
        {"AmPmFromSettings", u"h ampm", u"2 PM"},
        {"Quoted", u"yyyy\"年\"m'月'd日", u"2011年5月2日"},
        {"C", u"c", u"2011-05-02 14:05:09"},
        {"ShortAndLongTime", u"t|tt", u"14:05|14:05:09"},
        {"ShortDate", u"ddddd", u"2011-05-02"},
        {"Literals", u"[yyyy]", u"[2011]"},
    };
    for (const Case& c : cases) EXPECT_EQ(u8(FormatDateTime(c.format, dt)), u8(c.expected)) << c.name;
    // In 12-hour form, hour 0 prints as 12 am and hour 12 as 12 pm.
    EXPECT_EQ(u8(FormatDateTime(u"h am/pm", EncodeTime(0, 30, 0, 0))), "12 am");
    EXPECT_EQ(u8(FormatDateTime(u"h am/pm", EncodeTime(12, 30, 0, 0))), "12 pm");
}

TEST(FormatDateTime, StrFunctionsUseTheSettings) {
    TDateTime date = EncodeDate(2011, 5, 2);
    EXPECT_EQ(DateToStr(date), u"2011-05-02");
    EXPECT_EQ(DateTimeToStr(date), u"2011-05-02");  // no time part at midnight
    EXPECT_EQ(DateTimeToStr(date + EncodeTime(8, 0, 0, 0)), u"2011-05-02 08:00:00");
    EXPECT_EQ(TimeToStr(EncodeTime(8, 1, 2, 0)), u"08:01:02");
    // Serial 0 formats as day zero, 1899-12-30.
    EXPECT_EQ(DateToStr(0), u"1899-12-30");
    SettingsGuard guard;
    FormatSettings.ShortDateFormat = u"dd/mm/yyyy";
    // The '/' in the format becomes the new separator, so the date prints as 02.05.2011.
    FormatSettings.DateSeparator = u'.';
    EXPECT_EQ(DateToStr(date), u"02.05.2011");
}

// ---- Parsing ----

TEST(StrToDate, AcceptedTexts) {
    // This year is needed because "5-2" takes the current year.
    Word thisYear, m, d;
    DecodeDate(Date(), thisYear, m, d);
    struct Case {
        const char* name;
        const char16_t* text;
        TDateTime expected;
    };
    const Case cases[] = {
        {"Iso", u"2011-05-02", EncodeDate(2011, 5, 2)},
        {"NoLeadingZeros", u"2011-5-2", EncodeDate(2011, 5, 2)},
        {"Slashes", u"2011/05/02", EncodeDate(2011, 5, 2)},
        {"Blanks", u"  2011-05-02  ", EncodeDate(2011, 5, 2)},
        {"MonthDayThisYear", u"5-2", EncodeDate(thisYear, 5, 2)},
        {"DayZero", u"1899-12-30", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(StrToDate(c.text), c.expected) << c.name;
}

TEST(StrToDate, TwoDigitYearsUseTheCenturyWindow) {
    Word thisYear, m, d;
    DecodeDate(Date(), thisYear, m, d);
    // Two-digit years fall in a window around the current year: in 2030 (yy 30), for example, "79"
    // reads as 2079 and "81" as 1981.
    int yy = thisYear % 100;
    // "%.2d" pads to two digits, so 5 becomes "05".
    TDateTime dt = StrToDate(Format(u"%.2d-01-02", {yy}));
    Word y;
    DecodeDate(dt, y, m, d);
    EXPECT_EQ(y, thisYear);
    // 49 years ahead is still inside the window; 51 years ahead is taken from the last century.
    DecodeDate(StrToDate(Format(u"%.2d-01-02", {(yy + 49) % 100})), y, m, d);
    EXPECT_EQ(y, thisYear + 49);
    DecodeDate(StrToDate(Format(u"%.2d-01-02", {(yy + 51) % 100})), y, m, d);
    EXPECT_EQ(y, thisYear + 51 - 100);
}

TEST(StrToDate, RejectsWithTheFrameworkMessage) {
    // The parser must refuse a year alone, 30 February, month 13, trailing text, '.' under the
    // default settings, a doubled separator, an oversized year and a trailing time. Each gets the
    // same message naming the text, and StrToDateDef returns the default.
    const char16_t* bad[] = {u"",           u"2011", u"2011-02-30", u"2011-13-01",      u"2011-05-02x",
                             u"2011.05.02", u"abc",  u"2011--05",   u"99999999999-1-1", u"2011-05-02 10:00"};
    for (const char16_t* text : bad) {
        try {
            StrToDate(text);
            ADD_FAILURE() << u8(text) << ": no exception";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), u"'" + WideString(text) + u"' is not a valid date");
        }
        EXPECT_EQ(StrToDateDef(text, -7), -7);
    }
}

TEST(StrToDate, OrderFollowsTheShortDateFormat) {
    SettingsGuard guard;
    // With a day-month-year format, "02.05.2011" is read day first, and "m/d/yyyy" later makes the
    // month come first.
    FormatSettings.ShortDateFormat = u"dd/mm/yyyy";
    FormatSettings.DateSeparator = u'.';
    EXPECT_EQ(StrToDate(u"02.05.2011"), EncodeDate(2011, 5, 2));
    EXPECT_EQ(StrToDate(u"2011.05.02"), EncodeDate(2011, 5, 2));  // a long year first is a year
    FormatSettings.ShortDateFormat = u"m/d/yyyy";
    EXPECT_EQ(StrToDate(u"5.2.2011"), EncodeDate(2011, 5, 2));
}

TEST(StrToDateTime, DateTimeAndTimeAlone) {
    struct Case {
        const char* name;
        const char16_t* text;
        TDateTime expected;
    };
    // A time alone gives only the fraction 0.25, with no date; 12:00 am is midnight and 1:30 PM is
    // 13:30. Before day zero the time is added to the magnitude, which matches how DecodeTime
    // reads -1.25.
    const Case cases[] = {
        {"DateOnly", u"2011-05-02", EncodeDate(2011, 5, 2)},
        {"DateAndTime", u"2011-05-02 13:45:30", EncodeDate(2011, 5, 2) + EncodeTime(13, 45, 30, 0)},
        {"HoursMinutes", u"2011-05-02 8:05", EncodeDate(2011, 5, 2) + EncodeTime(8, 5, 0, 0)},
        {"Milliseconds", u"2011-05-02 8:05:01.5", EncodeDate(2011, 5, 2) + EncodeTime(8, 5, 1, 500)},
        {"Pm", u"2011-05-02 1:30 PM", EncodeDate(2011, 5, 2) + EncodeTime(13, 30, 0, 0)},
        {"TwelveAm", u"2011-05-02 12:00 am", EncodeDate(2011, 5, 2)},
        {"TimeAlone", u"06:00", 0.25},
        {"BeforeDayZero", u"1899-12-29 06:00", -1.25},
    };
    // EXPECT_DOUBLE_EQ tolerates a few units in the last place, which the sum of a day and a
    // fraction may differ by.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(StrToDateTime(c.text), c.expected) << c.name;
    EXPECT_EQ(StrToTime(u"12:00:00"), 0.5);
    // With the default settings, parsing and then printing gives back the same text.
    EXPECT_EQ(DateTimeToStr(StrToDateTime(u"2011-05-02 13:45:30")), u"2011-05-02 13:45:30");
}

TEST(StrToDateTime, Rejects) {
    // Hour 25, minute 60, an hour without minutes, PM after hour 13, an unknown suffix and four
    // time fields are all refused with the date-and-time message.
    const char16_t* bad[] = {u"2011-05-02 25:00",    u"2011-05-02 10:60", u"2011-05-02 10",
                             u"2011-05-02 13:00 PM", u"10:00 x",          u"2011-05-02 1:2:3:4"};
    for (const char16_t* text : bad) {
        try {
            StrToDateTime(text);
            ADD_FAILURE() << u8(text) << ": no exception";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), u"'" + WideString(text) + u"' is not a valid date and time");
        }
        EXPECT_EQ(StrToDateTimeDef(text, -7), -7);
    }
    // 24:00 is out of range, and TryStrToTime on empty text returns false and leaves its output
    // untouched.
    EXPECT_THROW(StrToTime(u"24:00"), EConvertError);
    TDateTime v = 3;
    EXPECT_FALSE(TryStrToTime(u"", v));
    EXPECT_EQ(v, 3);
}
