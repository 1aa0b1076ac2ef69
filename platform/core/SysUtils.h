// Number and date conversions and formatting with the process's format
// settings: Format, integer and float text conversions, Currency text, dates
// and times.  Nothing here depends on the C locale; every text is UTF-16.
//
// Sections: FormatSettings, Format and its argument record, integers, floats,
// currency, rounding helpers, dates and times.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>

#include "platform/core/Currency.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"

namespace kiv {

// ---- FormatSettings ----

struct TFormatSettings {
    WideString CurrencyString = u"\u00A5";  // the yuan sign
    // Position of CurrencyString for a positive amount: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
    Byte CurrencyFormat = 0;
    // The framework's 16 negative currency layouts, 0 "($1)" .. 15 "(1 $)"; 2 is "$-1".
    Byte NegCurrFormat = 2;
    WideChar ThousandSeparator = u',';
    WideChar DecimalSeparator = u'.';
    Byte CurrencyDecimals = 2;
    WideChar DateSeparator = u'-';
    WideChar TimeSeparator = u':';
    WideChar ListSeparator = u',';
    WideString ShortDateFormat = u"yyyy-mm-dd";
    WideString LongDateFormat = u"yyyy-mm-dd";
    WideString ShortTimeFormat = u"hh:nn";
    WideString LongTimeFormat = u"hh:nn:ss";
    WideString TimeAMString = u"AM";
    WideString TimePMString = u"PM";
    // Century window for two-digit years: a year within 50 years of now.
    Word TwoDigitYearCenturyWindow = 50;
};

// The process-wide settings every function below uses.  Filled at static
// initialisation; not to be read from other static initialisers.
extern TFormatSettings FormatSettings;

// ---- Format ----

// One argument of Format: converts implicitly from the value types the package
// passes.  Text arguments are held by reference and must outlive the call
// (temporaries in the braced list do).
class TVarRec {
public:
    enum class Kind : Byte {
        Integer,   // int, and smaller integers
        Unsigned,  // unsigned
        Int64,     // long, long long
        UInt64,    // unsigned long, unsigned long long
        Extended,  // float, double, long double
        Currency,
        WideChar,  // one UTF-16 character
        WideText,  // const char16_t*, WideString, u16string_view
        Utf8Text,  // const char* in UTF-8
        Pointer,
    };

    TVarRec(int v) : FKind(Kind::Integer) { FInt = v; }
    TVarRec(unsigned v) : FKind(Kind::Unsigned) { FUInt = v; }
    TVarRec(long v) : FKind(Kind::Int64) { FInt = v; }
    TVarRec(long long v) : FKind(Kind::Int64) { FInt = v; }
    TVarRec(unsigned long v) : FKind(Kind::UInt64) { FUInt = v; }
    TVarRec(unsigned long long v) : FKind(Kind::UInt64) { FUInt = v; }
    TVarRec(double v) : FKind(Kind::Extended) { FFloat = v; }
    TVarRec(long double v) : FKind(Kind::Extended) { FFloat = v; }
    TVarRec(Currency v) : FKind(Kind::Currency) { FInt = v.Scaled(); }
    TVarRec(char16_t c) : FKind(Kind::WideChar) { FInt = c; }
    TVarRec(const char16_t* s)
        : FKind(Kind::WideText), FText(s ? std::u16string_view(s) : std::u16string_view()) {}
    TVarRec(const WideString& s) : FKind(Kind::WideText), FText(s) {}
    TVarRec(std::u16string_view s) : FKind(Kind::WideText), FText(s) {}
    TVarRec(const char* s) : FKind(Kind::Utf8Text), FUtf8(s ? std::string_view(s) : std::string_view()) {}
    TVarRec(const void* p) : FKind(Kind::Pointer) { FPtr = p; }

    Kind GetKind() const { return FKind; }
    Int64 AsInt64() const { return FInt; }       // Integer, Int64, WideChar; scaled for Currency
    uint64_t AsUInt64() const { return FUInt; }  // Unsigned, UInt64
    Extended AsExtended() const { return FFloat; }
    std::u16string_view AsWideText() const { return FText; }
    std::string_view AsUtf8Text() const { return FUtf8; }
    const void* AsPointer() const { return FPtr; }

private:
    Kind FKind;
    union {
        Int64 FInt = 0;
        uint64_t FUInt;
        Extended FFloat;
        const void* FPtr;
    };
    std::u16string_view FText;
    std::string_view FUtf8;
};

// The framework's Format: "%" [index ":"] ["-"] [width] ["." precision] type,
// where index, width and precision may be "*" (taken from the next argument),
// and type is one of d u x e f g n m s p (upper or lower case), or "%%".
//   %d %u  integers; precision pads with zeros ("%.4d" of 7 is "0007")
//   %x     hexadecimal, upper case digits
//   %e %f %g %n %m   floats: scientific, fixed, general, fixed with thousand
//          separators, currency; %f %n %m round the exact value half away from zero
//   %s     text (precision truncates); %p a pointer as 16 hex digits
// A bad format, a missing argument or an argument of the wrong kind raises
// EConvertError "Format '<fmt>' invalid or incompatible with argument".
WideString Format(std::u16string_view fmt, std::initializer_list<TVarRec> args = {});
WideString Format(std::u16string_view fmt, std::span<const TVarRec> args);

// ---- Integers ----

WideString IntToStr(Int64 value);
// Upper-case hexadecimal, zero-padded to at least `digits` digits; a negative
// value shows its 64-bit two's complement.
WideString IntToHex(Int64 value, int digits);

// Optional leading blanks (none after the digits), optional sign, decimal digits;
// "$FF", "0xFF", "0XFF" and "xFF" (after the sign) are hexadecimal and may use
// every bit of the type ("$FFFFFFFF" is -1 as an Integer).  EConvertError "'<s>' is not a valid
// integer value" on anything else or on overflow.
Integer StrToInt(std::u16string_view s);
Int64 StrToInt64(std::u16string_view s);
Integer StrToIntDef(std::u16string_view s, Integer defaultValue);
Int64 StrToInt64Def(std::u16string_view s, Int64 defaultValue);
bool TryStrToInt(std::u16string_view s, Integer& value);
bool TryStrToInt64(std::u16string_view s, Int64& value);

// ---- Floats ----

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// General format with 15 significant digits: "0.3", "1E15", "1.5E-5",
// "1.23456789012346E17"; plain digits below 1E15; "NAN", "INF", "-INF".
WideString FloatToStr(Extended value);
// ffGeneral: shortest of fixed and exponent with `precision` significant digits
//   (exponent when the exponent is >= precision or < -4);
// ffExponent: d.ddddE+xx with `precision` digits and at least `digits` (0..4) exponent digits;
// ffFixed: `digits` decimals (exponent form when the value has more than `precision` integer digits);
// ffNumber: ffFixed with thousand separators;
// ffCurrency: ffNumber placed with CurrencyString by CurrencyFormat / NegCurrFormat.
// precision is clamped to 1..18 (Extended), digits to 0..18.
WideString FloatToStrF(Extended value, TFloatFormat format, int precision, int digits);
// Picture formats: "0" digit, "#" optional digit, "." decimal point, "," thousand
// separators (anywhere in the integer part), "E+0"/"E-0"/"e+0"/"e-0" exponent,
// quoted text '...' "...", up to three sections "positive;negative;zero".
// Rounding is half away from zero on the exact value.  An empty format gives FloatToStr.
WideString FormatFloat(std::u16string_view format, Extended value);

// Text to float: optional blanks around, optional sign, digits with an optional
// DecimalSeparator, optional exponent (E or e, optional sign).  No thousand
// separators, no hexadecimal, no "INF"/"NAN".  StrToFloat raises EConvertError
// "'<s>' is not a valid floating point value".
bool TextToFloat(std::u16string_view s, Extended& value);
bool TextToFloat(std::u16string_view s, Currency& value);  // false also when out of range
Extended StrToFloat(std::u16string_view s);
Extended StrToFloatDef(std::u16string_view s, Extended defaultValue);
bool TryStrToFloat(std::u16string_view s, Extended& value);
bool TryStrToFloat(std::u16string_view s, double& value);

// ---- Currency ----

// As FloatToStr (plain digits, at most four decimals, no trailing zeros).
WideString CurrToStr(Currency value);
WideString CurrToStrF(Currency value, TFloatFormat format, int digits);
// EConvertError "'<s>' is not a valid floating point value".
Currency StrToCurr(std::u16string_view s);
Currency StrToCurrDef(std::u16string_view s, Currency defaultValue);
bool TryStrToCurr(std::u16string_view s, Currency& value);

// ---- Rounding ----

// Nearest integer, ties to even (the framework's Round).  EInvalidOp when the
// value is not finite or does not fit 64 bits.
Int64 Round(Extended value);
// Toward zero; EInvalidOp as Round.
Int64 Trunc(Extended value);
// The fractional part, with the sign of the value.
Extended Frac(Extended value);
// Nearest with ties away from zero, to `digits` decimals, on the exact value held.
Extended RoundHalfAwayTo(Extended value, int digits);

// ---- Dates and times ----
// TDateTime counts days since 1899-12-30; the fraction is the time of day.
// Before day zero, the integer part is the (negative) day and the fraction is
// still the time of day measured forwards (-1.25 is 1899-12-29 06:00).

bool IsLeapYear(Word year);
// Days in `month` of `year`; 0 for a month outside 1..12.
Word DaysInAMonth(Word year, Word month);
// EConvertError "Invalid argument to date encode" for a date outside 0001-01-01..9999-12-31.
TDateTime EncodeDate(Word year, Word month, Word day);
bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date);
void DecodeDate(TDateTime date, Word& year, Word& month, Word& day);
// EConvertError "Invalid argument to time encode" unless hour < 24, min < 60, sec < 60, msec < 1000.
TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec);
bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time);
// Milliseconds are rounded to the nearest.
void DecodeTime(TDateTime time, Word& hour, Word& min, Word& sec, Word& msec);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime date);

// Local wall-clock time.
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Patterns: yyyy yy (year), m mm (month), d dd (day), h hh (hour), n nn (minute),
// s ss (second), z zzz (milliseconds), am/pm ampm a/p (twelve-hour clock),
// "c" (ShortDateFormat, then LongTimeFormat when the time is not zero),
// "ddddd" (ShortDateFormat), "t" (ShortTimeFormat), "tt" (LongTimeFormat),
// "/" DateSeparator, ":" TimeSeparator, quoted text '...' "...".  Right after an
// hour token (separators between do not count), "m"/"mm" mean minutes.  There are
// no month or day names: "mmm" acts as "mm", "ddd"/"dddd" as "dd".  Other
// characters are copied.
WideString FormatDateTime(std::u16string_view format, TDateTime dateTime);
WideString DateToStr(TDateTime date);
WideString TimeToStr(TDateTime time);
// The date, and the time (LongTimeFormat) when it is not midnight.
WideString DateTimeToStr(TDateTime dateTime);

// Dates in the order of ShortDateFormat (year-month-day here; a first number of
// three or more digits is always the year), separated by DateSeparator or "/";
// a year of one or two digits is taken in the century window; "m-d" alone means
// the current year.  Times h:n[:s[.z]] with optional
// AM/PM.  EConvertError "'<s>' is not a valid date" / "... valid time" /
// "... valid date and time".
TDateTime StrToDate(std::u16string_view s);
TDateTime StrToTime(std::u16string_view s);
TDateTime StrToDateTime(std::u16string_view s);
TDateTime StrToDateDef(std::u16string_view s, TDateTime defaultValue);
TDateTime StrToDateTimeDef(std::u16string_view s, TDateTime defaultValue);
bool TryStrToDate(std::u16string_view s, TDateTime& value);
bool TryStrToTime(std::u16string_view s, TDateTime& value);
bool TryStrToDateTime(std::u16string_view s, TDateTime& value);

}  // namespace kiv
