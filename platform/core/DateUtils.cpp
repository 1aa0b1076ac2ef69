// Dates and times of SysUtils.h: the day-number calendar (proleptic Gregorian,
// day 0 = 1899-12-30), the clock, FormatDateTime and the date and time parsers.
#include <sys/time.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"

namespace kiv {

// ---- Calendar ----

namespace {

// Days from 0001-01-01 (day 1) to 1899-12-30 (day 693594).
constexpr Int64 kDateDelta = 693594;
// The day numbers of the calendar's last and first days. kMinDay is 1 - kDateDelta, so day numbers
// below it fall before year 1.
constexpr Int64 kMaxDay = 2958465;  // 9999-12-31
constexpr Int64 kMinDay = -693593;  // 0001-01-01
constexpr long double kMsPerDay = 86400000.0L;

// Row 1 is for leap years and is indexed by IsLeapYear.
constexpr Word kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// The whole-day part of a date: the integer part, toward zero (the framework's
// meaning for dates before day zero).  Nothing outside the calendar.
bool dayNumber(TDateTime date, Int64& day) {
    // NaN and infinities have no day, so callers report zeros or 0 for them.
    if (!std::isfinite(date)) return false;
    // Truncation toward zero, so -1.25 lies on day -1 and its 0.25 is the time of day, counted
    // backward.
    double whole = std::trunc(date);
    if (whole < kMinDay || whole > kMaxDay) return false;
    day = static_cast<Int64>(whole);
    return true;
}

}  // namespace

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool IsLeapYear(Word year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

Word DaysInAMonth(Word year, Word month) {
    // A month outside 1..12 gives 0, so TryEncodeDate's day check fails for it.
    if (month < 1 || month > 12) return 0;
    return kMonthDays[IsLeapYear(year) ? 1 : 0][month - 1];
}

bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    Int64 y = year - 1;
    // Days in the y full years before this one plus the day of the month. For 1899-12-30: y=1898
    // gives 692770+474-18+4+30 = 693260, and the loop adds the 334 days of January to November.
    // That makes 693594, which is kDateDelta, so the result is day 0.
    Int64 days = y * 365 + y / 4 - y / 100 + y / 400 + day;
    for (int m = 1; m < month; ++m) days += DaysInAMonth(year, static_cast<Word>(m));
    date = static_cast<TDateTime>(days - kDateDelta);
    return true;
}

TDateTime EncodeDate(Word year, Word month, Word day) {
    TDateTime date;
    if (!TryEncodeDate(year, month, day, date)) throw EConvertError("Invalid argument to date encode");
    return date;
}

void DecodeDate(TDateTime date, Word& year, Word& month, Word& day) {
    Int64 serial;
    if (!dayNumber(date, serial)) {
        year = month = day = 0;
        return;
    }
    // Zero-based, and never negative, because dayNumber accepted nothing below kMinDay.
    Int64 t = serial + kDateDelta - 1;  // days since 0001-01-01
    Int64 y400 = t / 146097;
    t %= 146097;
    // The clamp covers the last day of a 400-year cycle, t=146096: without it t/36524 would be 4
    // and overshoot the cycle. That day stays the 366th day of the fourth century's last year.
    Int64 y100 = std::min<Int64>(t / 36524, 3);
    t -= y100 * 36524;
    Int64 y4 = t / 1461;
    t %= 1461;
    // The same clamp for day 1460 of a four-year block, the 31st of December of its leap year. For
    // serial 0: t=693593 gives y400=4, y100=2, y4=24, y1=2, t=363, so the year is 1899. The month
    // loop then leaves December, day 30.
    Int64 y1 = std::min<Int64>(t / 365, 3);
    t -= y1 * 365;
    year = static_cast<Word>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    const Word* days = kMonthDays[IsLeapYear(year) ? 1 : 0];
    month = 1;
    while (t >= days[month - 1]) t -= days[month++ - 1];
    day = static_cast<Word>(t + 1);
}

bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time) {
    // Word is unsigned, so only the upper bounds need checking.
    if (hour >= 24 || min >= 60 || sec >= 60 || msec >= 1000) return false;
    // The time as a fraction of a day: 12:00 gives 43200000 / 86400000 = 0.5.
    time = static_cast<TDateTime>((hour * 3600000L + min * 60000L + sec * 1000L + msec) / kMsPerDay);
    return true;
}

TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec) {
    TDateTime time;
    if (!TryEncodeTime(hour, min, sec, msec, time)) throw EConvertError("Invalid argument to time encode");
    return time;
}

void DecodeTime(TDateTime time, Word& hour, Word& min, Word& sec, Word& msec) {
    // The magnitude of the fractional part, matching combine's backward-counted times. For
    // example, -1.25 gives 0.25, which is 06:00.
    long double fraction = std::isfinite(time) ? std::fabs(time - std::trunc(time)) : 0;
    // A fraction that rounds up to a whole day (86400000 ms) would read as 24:00:00. It is held at
    // 23:59:59.999 instead.
    Int64 ms = std::min<Int64>(std::llround(fraction * kMsPerDay), 86399999);
    hour = static_cast<Word>(ms / 3600000);
    min = static_cast<Word>(ms / 60000 % 60);
    sec = static_cast<Word>(ms / 1000 % 60);
    msec = static_cast<Word>(ms % 1000);
}

int DayOfWeek(TDateTime date) {
    Int64 serial;
    if (!dayNumber(date, serial)) return 0;
    // serial + kDateDelta is at least 1 for every accepted day, so % never sees a negative value.
    // Day 0 gives 693594 % 7 = 6, so the result is 7. Results run 1..7, and 0 means no day.
    return static_cast<int>((serial + kDateDelta) % 7) + 1;
}

// ---- Clock ----

namespace {

// A date plus a time of day; before day zero the time counts the other way.
TDateTime combine(TDateTime date, TDateTime time) { return date < 0 ? date - time : date + time; }

}  // namespace

// Reads the system wall clock directly, so the platform clock's manual mode does not move it.
TDateTime Now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local{};
    localtime_r(&ts.tv_sec, &local);
    TDateTime date = EncodeDate(static_cast<Word>(local.tm_year + 1900), static_cast<Word>(local.tm_mon + 1),
                                static_cast<Word>(local.tm_mday));
    // tm_sec may be 60 on a leap second.
    TDateTime time =
        EncodeTime(static_cast<Word>(local.tm_hour), static_cast<Word>(local.tm_min),
                   static_cast<Word>(std::min(local.tm_sec, 59)), static_cast<Word>(ts.tv_nsec / 1000000));
    // A plain sum rather than combine, since the local date is taken to lie after day zero.
    return date + time;
}

TDateTime Date() { return std::trunc(Now()); }

TDateTime Time() {
    TDateTime now = Now();
    // The fractional part alone, as a time on day zero.
    return now - std::trunc(now);
}

// ---- FormatDateTime ----

namespace {

struct DateParts {
    Word year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
};

// Digits are collected lowest first and then written in reverse, after zero padding. The value is
// never cut to minDigits: 7 with minDigits 2 gives "07", and 2024 with minDigits 2 gives "2024".
void appendNumber(WideString& out, unsigned value, int minDigits) {
    char buf[12];
    int n = 0;
    do {
        buf[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int pad = minDigits - n; pad > 0; --pad) out += u'0';
    while (n > 0) out += static_cast<char16_t>(buf[--n]);
}

bool startsWithText(std::u16string_view s, size_t i, std::u16string_view word) {
    // Checks the room left before taking the substring, so a word longer than the rest never
    // matches. The comparison ignores case.
    return s.size() - i >= word.size() && SameText(s.substr(i, word.size()), word);
}

void formatInto(WideString& out, std::u16string_view fmt, TDateTime value, const DateParts& p, int depth);

// Whether the format has an AM/PM marker, which switches hours to the twelve-hour clock.
bool hasAmPm(std::u16string_view fmt) {
    // Text inside single or double quotes is literal, so a quoted "am/pm" does not switch to the
    // twelve-hour clock.
    char16_t quote = 0;
    for (size_t i = 0; i < fmt.size(); ++i) {
        char16_t c = fmt[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (startsWithText(fmt, i, u"am/pm") || startsWithText(fmt, i, u"a/p") ||
                   startsWithText(fmt, i, u"ampm")) {
            return true;
        }
    }
    return false;
}

void formatInto(WideString& out, std::u16string_view fmt, TDateTime value, const DateParts& p, int depth) {
    const TFormatSettings& fs = FormatSettings;
    // Each 'c', 't' and five- or six-letter 'd' run formats one of the settings' own formats one
    // level deeper. Beyond depth 2 nothing is written.
    if (depth > 2) return;  // the settings' own formats may not recurse through "c" forever
    bool twelveHour = hasAmPm(fmt);
    bool lastWasHour = false;
    size_t i = 0;
    while (i < fmt.size()) {
        char16_t c = fmt[i];
        char16_t lower = c >= u'A' && c <= u'Z' ? c + 32 : c;
        size_t run = 1;
        // A run is a stretch of the same ASCII letter in either case, so "Mm" is a run of two.
        // Every other character forms a run of one.
        while (i + run < fmt.size() && (fmt[i + run] == c || (fmt[i + run] | 0x20) == lower) &&
               lower >= u'a' && lower <= u'z')
            ++run;
        bool hourToken = false;
        switch (lower) {
            case u'y':
                // One or two letters give the year modulo 100 in two digits. Three or more give at
                // least four digits, so year 5 reads "0005".
                if (run <= 2) {
                    appendNumber(out, p.year % 100, 2);
                } else {
                    appendNumber(out, p.year, 4);
                }
                break;
            case u'm':
                // After an hour token, 'm' means minutes. Only letters reset lastWasHour (see
                // below), so in "hh:mm" the colon keeps the minutes reading.
                if (lastWasHour) {
                    appendNumber(out, p.minute, run >= 2 ? 2 : 1);
                } else {
                    appendNumber(out, p.month, run >= 2 ? 2 : 1);
                }
                break;
            case u'd':
                // One letter gives the day unpadded, two to four give it padded to two digits.
                // Five letters give the short date format and six or more the long one.
                if (run <= 4) {
                    appendNumber(out, p.day, run >= 2 ? 2 : 1);
                } else {
                    formatInto(out, run == 5 ? fs.ShortDateFormat : fs.LongDateFormat, value, p, depth + 1);
                }
                break;
            case u'h': {
                unsigned h = p.hour;
                // The twelve-hour clock maps 0 to 12 and 13 to 1.
                if (twelveHour) {
                    h %= 12;
                    if (h == 0) h = 12;
                }
                appendNumber(out, h, run >= 2 ? 2 : 1);
                hourToken = true;
                break;
            }
            case u'n':
                appendNumber(out, p.minute, run >= 2 ? 2 : 1);
                break;
            case u's':
                appendNumber(out, p.second, run >= 2 ? 2 : 1);
                break;
            case u'z':
                // One or two letters give milliseconds unpadded, three or more pad them to three
                // digits.
                appendNumber(out, p.msec, run >= 3 ? 3 : 1);
                break;
            case u't':
                formatInto(out, run == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, value, p, depth + 1);
                break;
            case u'c':
                formatInto(out, fs.ShortDateFormat, value, p, depth + 1);
                // A value whose time of day is exactly midnight shows its date alone.
                if (p.hour || p.minute || p.second || p.msec) {
                    out += u' ';
                    formatInto(out, fs.LongTimeFormat, value, p, depth + 1);
                }
                break;
            case u'a':
                if (startsWithText(fmt, i, u"am/pm")) {
                    // The marker is taken from the format itself, keeping its letter case: "AM/PM"
                    // at 15:00 gives "PM", and "am/pm" gives "pm".
                    std::u16string_view word = fmt.substr(i + (p.hour >= 12 ? 3 : 0), 2);
                    out += word;
                    run = 5;
                } else if (startsWithText(fmt, i, u"a/p")) {
                    // "a/p" yields the character at offset 0 or 2 of the marker.
                    out += fmt[i + (p.hour >= 12 ? 2 : 0)];
                    run = 3;
                } else if (startsWithText(fmt, i, u"ampm")) {
                    out += p.hour >= 12 ? fs.TimePMString : fs.TimeAMString;
                    run = 4;
                } else {
                    // An 'a' run that begins no marker is copied as it stands.
                    out.append(run, c);
                }
                break;
            case u'/':
                out += fs.DateSeparator;
                break;
            case u':':
                out += fs.TimeSeparator;
                break;
            case u'"':
            case u'\'': {
                size_t end = fmt.find(c, i + 1);
                // An unclosed quote takes the rest of the format as literal text. The run then
                // stops at the format's end, not past it.
                if (end == std::u16string_view::npos) end = fmt.size();
                out += fmt.substr(i + 1, end - i - 1);
                run = std::min(end + 1, fmt.size()) - i;
                break;
            }
            default:
                out.append(fmt.substr(i, run));
                break;
        }
        // Separators and spaces leave lastWasHour as it was. Any other letter clears it, so in "h
        // d m" the 'm' is a month.
        if (lower >= u'a' && lower <= u'z') lastWasHour = hourToken;
        i += run;
    }
}

DateParts partsOf(TDateTime value) {
    DateParts p;
    DecodeDate(value, p.year, p.month, p.day);
    DecodeTime(value, p.hour, p.minute, p.second, p.msec);
    return p;
}

}  // namespace

WideString FormatDateTime(std::u16string_view format, TDateTime dateTime) {
    WideString out;
    DateParts p = partsOf(dateTime);
    // An empty format means "c": the short date, plus the long time when the time of day is not
    // zero.
    formatInto(out, format.empty() ? std::u16string_view(u"c") : format, dateTime, p, 0);
    return out;
}

WideString DateToStr(TDateTime date) { return FormatDateTime(FormatSettings.ShortDateFormat, date); }
WideString TimeToStr(TDateTime time) { return FormatDateTime(FormatSettings.LongTimeFormat, time); }
WideString DateTimeToStr(TDateTime dateTime) { return FormatDateTime(u"c", dateTime); }

// ---- Parsing ----

namespace {

class Scanner {
public:
    // Views the string without owning it, so the text must outlive the scanner.
    explicit Scanner(std::u16string_view s) : FText(s) {}

    // Every character up to and including the space counts as blank, control characters too.
    void SkipBlanks() {
        while (FPos < FText.size() && FText[FPos] <= u' ') ++FPos;
    }
    bool AtEnd() const { return FPos >= FText.size(); }
    size_t Position() const { return FPos; }
    void SetPosition(size_t pos) { FPos = pos; }

    // Up to nine digits; `digits` tells how many there were.
    bool Number(int& value, int& digits) {
        SkipBlanks();
        value = 0;
        digits = 0;
        while (FPos < FText.size() && FText[FPos] >= u'0' && FText[FPos] <= u'9') {
            // A tenth digit fails the whole number. Nine digits (at most 999,999,999) always fit
            // in an int.
            if (digits == 9) return false;
            value = value * 10 + (FText[FPos++] - u'0');
            ++digits;
        }
        return digits > 0;
    }

    bool Char(char16_t a, char16_t b = 0) {
        SkipBlanks();
        // b is an optional alternative character; 0 means there is none.
        if (FPos < FText.size() && (FText[FPos] == a || (b && FText[FPos] == b))) {
            ++FPos;
            return true;
        }
        return false;
    }

    bool Word(std::u16string_view word) {
        SkipBlanks();
        // An empty word never matches, so an empty AM or PM string in the settings cannot match.
        if (word.empty() || !startsWithText(FText, FPos, word)) return false;
        FPos += word.size();
        return true;
    }

private:
    std::u16string_view FText;
    size_t FPos = 0;
};

enum class DateOrder { YMD, MDY, DMY };

// The first of y, m or d in the short date format decides the order of the parts. A format with
// none of them counts as year-month-day.
DateOrder dateOrder(std::u16string_view format) {
    for (char16_t c : format) {
        switch (c | 0x20) {
            case u'y':
                return DateOrder::YMD;
            case u'm':
                return DateOrder::MDY;
            case u'd':
                return DateOrder::DMY;
            default:
                break;
        }
    }
    return DateOrder::YMD;
}

Word currentYear() {
    Word y, m, d;
    DecodeDate(Now(), y, m, d);
    return y;
}

bool scanDate(Scanner& sc, TDateTime& date) {
    const TFormatSettings& fs = FormatSettings;
    char16_t sep = fs.DateSeparator;
    int n[3];
    int digits[3];
    // The settings' date separator and '/' are both accepted between the parts.
    if (!sc.Number(n[0], digits[0]) || !sc.Char(sep, u'/') || !sc.Number(n[1], digits[1])) return false;
    int count = 2;
    size_t afterTwo = sc.Position();
    if (sc.Char(sep, u'/')) {
        if (sc.Number(n[2], digits[2])) {
            count = 3;
        } else {
            // A separator with no third number after it is left unread. The caller's end-of-text
            // check or time scan then meets it and fails.
            sc.SetPosition(afterTwo);
        }
    }
    int y = 0, m = 0, d = 0;
    int yearDigits = 4;
    DateOrder order = dateOrder(fs.ShortDateFormat);
    // Two numbers are a month and a day in the current year.
    if (count == 2) {
        // Month and day of the current year, in the format's order.
        y = currentYear();
        if (order == DateOrder::DMY) {
            d = n[0], m = n[1];
        } else {
            m = n[0], d = n[1];
        }
    } else {
        // A first number of three or more digits is a year whatever the format says. With a
        // day-first format, "2024/5/6" still reads as year 2024, month 5, day 6.
        if (order != DateOrder::YMD && digits[0] > 2) order = DateOrder::YMD;  // a year written first
        switch (order) {
            case DateOrder::YMD:
                y = n[0], m = n[1], d = n[2], yearDigits = digits[0];
                break;
            case DateOrder::MDY:
                m = n[0], d = n[1], y = n[2], yearDigits = digits[2];
                break;
            case DateOrder::DMY:
                d = n[0], m = n[1], y = n[2], yearDigits = digits[2];
                break;
        }
        // A year of one or two digits is placed in a century by the window. With the current year
        // 2025 and a window of 50, century is 1975: 30 becomes 1930, which is below 1975, so it
        // becomes 2030. 80 becomes 1980. A window of 0 keeps every year in the current century.
        if (yearDigits <= 2) {
            int window = fs.TwoDigitYearCenturyWindow;
            int century = currentYear() - window;
            y += century / 100 * 100;
            if (window > 0 && y < century) y += 100;
        }
    }
    // Range checks come before the casts to Word, so negative or huge values cannot wrap.
    // TryEncodeDate then rejects days past the month's length, such as the 30th of February.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return false;
    return TryEncodeDate(static_cast<Word>(y), static_cast<Word>(m), static_cast<Word>(d), date);
}

bool scanTime(Scanner& sc, TDateTime& time) {
    const TFormatSettings& fs = FormatSettings;
    int h, m, s = 0, ms = 0, digits;
    // Hours and minutes are required. Only the settings' time separator is accepted between them.
    if (!sc.Number(h, digits) || !sc.Char(fs.TimeSeparator) || !sc.Number(m, digits)) return false;
    if (sc.Char(fs.TimeSeparator)) {
        if (!sc.Number(s, digits)) return false;
        if (sc.Char(u'.')) {
            // One to three digits are scaled to milliseconds: ".5" gives 500 and ".05" gives 50.
            if (!sc.Number(ms, digits) || digits > 3) return false;
            for (; digits < 3; ++digits) ms *= 10;
        }
    }
    bool pm = false;
    bool twelveHour = false;
    // The settings' strings and the literal "AM" and "PM" all match without regard to case. AM is
    // tried first.
    if (sc.Word(fs.TimeAMString) || sc.Word(u"AM")) {
        twelveHour = true;
    } else if (sc.Word(fs.TimePMString) || sc.Word(u"PM")) {
        twelveHour = pm = true;
    }
    if (twelveHour) {
        if (h < 1 || h > 12) return false;
        // 12 AM becomes 0, 12 PM stays 12, and 1 PM becomes 13.
        h = h % 12 + (pm ? 12 : 0);
    }
    if (h > 23 || m > 59 || s > 59) return false;
    return TryEncodeTime(static_cast<Word>(h), static_cast<Word>(m), static_cast<Word>(s),
                         static_cast<Word>(ms), time);
}

[[noreturn]] void invalid(std::u16string_view s, const char16_t* what) {
    WideString msg = u"'";
    msg += s;
    msg += u"' is not a valid ";
    msg += what;
    throw EConvertError(std::move(msg));
}

}  // namespace

bool TryStrToDate(std::u16string_view s, TDateTime& value) {
    Scanner sc(s);
    TDateTime date;
    if (!scanDate(sc, date)) return false;
    sc.SkipBlanks();
    // Trailing text after the date makes the whole string invalid, and value is left unchanged.
    if (!sc.AtEnd()) return false;
    value = date;
    return true;
}

bool TryStrToTime(std::u16string_view s, TDateTime& value) {
    Scanner sc(s);
    TDateTime time;
    if (!scanTime(sc, time)) return false;
    sc.SkipBlanks();
    if (!sc.AtEnd()) return false;
    value = time;
    return true;
}

bool TryStrToDateTime(std::u16string_view s, TDateTime& value) {
    Scanner sc(s);
    TDateTime date = 0;
    TDateTime time = 0;
    if (!scanDate(sc, date)) {
        // A time alone is a time on day zero.
        return TryStrToTime(s, value);
    }
    sc.SkipBlanks();
    // A date alone is accepted, with time 0.
    if (!sc.AtEnd()) {
        if (!scanTime(sc, time)) return false;
        sc.SkipBlanks();
        if (!sc.AtEnd()) return false;
    }
    // Before day zero the time is subtracted: day -1 at 06:00 gives -1.25, which DecodeTime reads
    // back as 06:00.
    value = combine(date, time);
    return true;
}

TDateTime StrToDate(std::u16string_view s) {
    TDateTime v;
    // Raises EConvertError, and the message quotes the input.
    if (!TryStrToDate(s, v)) invalid(s, u"date");
    return v;
}

TDateTime StrToTime(std::u16string_view s) {
    TDateTime v;
    if (!TryStrToTime(s, v)) invalid(s, u"time");
    return v;
}

TDateTime StrToDateTime(std::u16string_view s) {
    TDateTime v;
    if (!TryStrToDateTime(s, v)) invalid(s, u"date and time");
    return v;
}

TDateTime StrToDateDef(std::u16string_view s, TDateTime defaultValue) {
    TDateTime v;
    // Any parse failure yields the default instead of an exception.
    return TryStrToDate(s, v) ? v : defaultValue;
}

TDateTime StrToDateTimeDef(std::u16string_view s, TDateTime defaultValue) {
    TDateTime v;
    return TryStrToDateTime(s, v) ? v : defaultValue;
}

}  // namespace kiv
