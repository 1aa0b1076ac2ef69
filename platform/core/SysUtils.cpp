// Number text: the decimal digit record every float format works from, the
// float formats (general, exponent, fixed, number, currency, picture), Format,
// and the text-to-number conversions.  Dates live in DateUtils.cpp.
//
// Floats are formatted as the framework does: the value is first taken to 18
// significant decimal digits (correctly rounded from the exact binary value),
// then rounded half away from zero to what the format asks.  So 1.005L gives
// "1.01" with two decimals, while the double 1.005 (1.00499999999999989...)
// gives "1.00".  Currency values are formatted from their exact digits.
#include "platform/core/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/core/Strings.h"

namespace kiv {

// Read at each call by the formatting and parsing functions below, so changing its separators or
// currency fields changes later output and what TextToFloat accepts.
TFormatSettings FormatSettings;

// ---- Decimal digits ----

namespace {

// A decimal record of a number. For example, 123.45 is held as digits "12345" with exponent 3, and
// 0.0012 as "12" with exponent -2. Infinity and NaN carry only their sign and kind.
struct Decimal {
    enum Special : Byte { Finite, Infinite, NotANumber };
    Special special = Finite;
    bool negative = false;
    int exponent = 0;  // value = 0.d1d2d3... x 10^exponent
    int count = 0;     // significant digits held, no trailing zeros; 0 means zero
    // Plain ASCII digit characters with no terminator. decimalOf fills 18 of them and
    // decimalOfScaled at most 19, because the magnitude of the smallest Int64 has 19 digits.
    char digits[24] = {};
};

// Keeps the count minimal so that callers can tell zero by count == 0. A record that loses all its
// digits gets exponent 0 and no sign, so a negative value rounded to nothing prints without a
// minus.
void trimZeros(Decimal& d) {
    while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
    if (d.count == 0) {
        d.exponent = 0;
        d.negative = false;
    }
}

// Produces the 18-digit record for a binary float; the text is then trimmed of trailing zeros.
// Worked example: 1234.5 gives "1.23450000000000000e+03", which becomes digits "12345" with
// exponent 4.
Decimal decimalOf(Extended value) {
    Decimal d;
    if (std::isnan(value)) {
        d.special = Decimal::NotANumber;
        return d;
    }
    d.negative = std::signbit(value);
    if (std::isinf(value)) {
        d.special = Decimal::Infinite;
        return d;
    }
    // Negative zero becomes plain zero here, so no format ever shows "-0".
    if (value == 0) {
        d.negative = false;
        return d;
    }
    char buf[64];
    // Scientific form with 17 digits after the point yields exactly 18 significant digits, plus an
    // exponent.
    auto res = std::to_chars(buf, buf + sizeof(buf), std::fabs(value), std::chars_format::scientific, 17);
    // "d.ddddddddddddddddde+XX"
    d.digits[0] = buf[0];
    // Skips buf[1], which is the '.' after the leading digit.
    std::memcpy(d.digits + 1, buf + 2, 17);
    d.count = 18;
    const char* e = std::find(buf, res.ptr, 'e');
    int exp10 = 0;
    const char* expStart = e + 1;
    // from_chars does not accept a leading '+' on an integer, so it is stepped over; a '-' is
    // parsed as part of the number.
    if (expStart < res.ptr && *expStart == '+') ++expStart;
    std::from_chars(expStart, res.ptr, exp10);
    // The record puts the point before the first digit, so 1.2345e+03 becomes 0.12345 x 10^4.
    d.exponent = exp10 + 1;
    trimZeros(d);
    return d;
}

// Currency values are integers in ten-thousandths, so the point lies four digits from the right.
// Example: scaled 1234500 gives "1234500" (count 7), then exponent 3 and digits "12345", which is
// 123.45.
Decimal decimalOfScaled(Int64 scaled) {
    Decimal d;
    d.negative = scaled < 0;
    // Negating in unsigned arithmetic also handles the smallest Int64, whose magnitude does not
    // fit in Int64.
    uint64_t magnitude = d.negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
    auto res = std::to_chars(d.digits, d.digits + sizeof(d.digits), magnitude);
    d.count = static_cast<int>(res.ptr - d.digits);
    d.exponent = d.count - 4;
    // to_chars writes "0" for zero; count 0 is the record's own form of zero.
    if (magnitude == 0) d.count = 0;
    trimZeros(d);
    return d;
}

// Keeps `n` significant digits, rounding half away from zero.
void roundToDigits(Decimal& d, int n) {
    // If n is at least the count, nothing is cut. A negative n means the rounding place lies left
    // of the first digit, by more than one place, so the value is under half of it and becomes
    // zero: 0.0004 to two decimals asks for n = -1.
    if (d.special != Decimal::Finite || n >= d.count) return;
    if (n < 0) {
        d.count = 0;
        trimZeros(d);
        return;
    }
    // Only the first dropped digit is examined, and the magnitude is rounded whatever the sign,
    // which gives half away from zero.
    bool up = d.digits[n] >= '5';
    d.count = n;
    if (up) {
        int i = n - 1;
        while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
        if (i >= 0) {
            ++d.digits[i];
        } else {
            // Every kept digit was a nine, so the value gains a place: 0.999 (exponent 0) kept to
            // 2 digits becomes "1" with exponent 1. With n = 0, 0.006 rounded to two decimals
            // becomes "1" with exponent -1, which is 0.01.
            d.digits[0] = '1';
            // n may be 0 here, when the first digit alone decided the rounding; one digit is still
            // needed to hold the carried 1.
            d.count = std::max(n, 1);
            ++d.exponent;
        }
    }
    trimZeros(d);
}

// The number of decimals becomes a count of significant digits. Example: 123.456 (exponent 3) to 2
// decimals keeps 5 digits.
void roundToDecimals(Decimal& d, int decimals) { roundToDigits(d, d.exponent + decimals); }

// Positions before or after the held digits read as '0', which lets callers pad integers and
// fractions and read leading fraction zeros through negative indexes.
char digitAt(const Decimal& d, int index) { return index >= 0 && index < d.count ? d.digits[index] : '0'; }

void appendAscii(WideString& out, const char* first, const char* last) {
    for (; first < last; ++first) out += static_cast<char16_t>(*first);
}

// Pads with zeros up to minDigits; a minDigits of 0 or below adds no padding. Callers use it for
// %d precision and for exponent widths.
void appendUnsigned(WideString& out, uint64_t value, int minDigits = 0) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof(buf), value);
    for (int pad = minDigits - static_cast<int>(res.ptr - buf); pad > 0; --pad) out += u'0';
    appendAscii(out, buf, res.ptr);
}

void appendHex(WideString& out, uint64_t value, int minDigits) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof(buf), value, 16);
    for (int pad = minDigits - static_cast<int>(res.ptr - buf); pad > 0; --pad) out += u'0';
    // to_chars writes lower-case hex; subtracting 32 turns 'a'..'f' into 'A'..'F'.
    for (const char* p = buf; p < res.ptr; ++p) out += static_cast<char16_t>(*p >= 'a' ? *p - 32 : *p);
}

// Returns true after writing NAN, INF or -INF; callers then stop. These words ignore every format
// setting, and NAN never takes a sign.
bool appendSpecial(WideString& out, const Decimal& d) {
    switch (d.special) {
        case Decimal::NotANumber:
            out += u"NAN";
            return true;
        case Decimal::Infinite:
            out += d.negative ? u"-INF" : u"INF";
            return true;
        case Decimal::Finite:
            break;
    }
    return false;
}

// ---- Float formats ----

// The integer digits with separators, then `decimals` fraction digits.  No sign.
void appendFixedDigits(WideString& out, const Decimal& d, int decimals, bool thousands,
                       const TFormatSettings& fs) {
    // At least one integer digit, so values below 1 start with "0".
    int intDigits = std::max(d.exponent, 1);
    for (int i = 0; i < intDigits; ++i) {
        // A separator goes before each digit whose distance from the right end is a multiple of
        // three: for 1234567 it lands before positions 1 and 4, giving 1,234,567.
        if (thousands && i > 0 && (intDigits - i) % 3 == 0) out += fs.ThousandSeparator;
        out += static_cast<char16_t>(d.exponent <= 0 ? '0' : digitAt(d, i));
    }
    if (decimals > 0) {
        out += fs.DecimalSeparator;
        // Reads fraction digits through digitAt and does no rounding of its own. Example: 0.05
        // (digits "5", exponent -1) with 2 decimals reads positions -1 and 0, giving "05".
        for (int i = 0; i < decimals; ++i) out += static_cast<char16_t>(digitAt(d, d.exponent + i));
    }
}

void appendExponent(WideString& out, int exp10, int minDigits, bool plusSign) {
    out += u'E';
    if (exp10 < 0) {
        out += u'-';
    } else if (plusSign) {
        out += u'+';
    }
    // The exponent always has at least one digit; ffGeneral passes 0 and so gets the shortest
    // form, such as "E5".
    appendUnsigned(out, static_cast<uint64_t>(exp10 < 0 ? -exp10 : exp10), std::max(minDigits, 1));
}

// Precision is the number of significant digits kept. The result is scientific when the integer
// part would need more digits than that, or when the value is below 0.0001. Otherwise it is plain
// decimal with no trailing zeros.
void appendGeneral(WideString& out, Decimal d, int precision, int expDigits, const TFormatSettings& fs) {
    if (appendSpecial(out, d)) return;
    roundToDigits(d, precision);
    if (d.count == 0) {
        out += u'0';
        return;
    }
    if (d.negative) out += u'-';
    // An exponent below -3 means the value is under 0.0001: 0.0001 (exponent -3) prints as
    // "0.0001", while 0.00001 prints as "1E-5". Example: 12345 at precision 3 rounds to "123" with
    // exponent 5 and prints "1.23E4".
    if (d.exponent > precision || d.exponent < -3) {
        out += static_cast<char16_t>(d.digits[0]);
        if (d.count > 1) {
            out += fs.DecimalSeparator;
            appendAscii(out, d.digits + 1, d.digits + d.count);
        }
        appendExponent(out, d.exponent - 1, expDigits, false);
        return;
    }
    if (d.exponent <= 0) {
        out += u'0';
        out += fs.DecimalSeparator;
        // Writes the zeros between the point and the first digit: 0.0012 (exponent -2) gives "0."
        // then "00" then "12".
        for (int i = d.exponent; i < 0; ++i) out += u'0';
        appendAscii(out, d.digits, d.digits + d.count);
        return;
    }
    // digitAt supplies trailing integer zeros, so 1200 (digits "12", exponent 4) prints in full.
    for (int i = 0; i < d.exponent; ++i) out += static_cast<char16_t>(digitAt(d, i));
    if (d.count > d.exponent) {
        out += fs.DecimalSeparator;
        appendAscii(out, d.digits + d.exponent, d.digits + d.count);
    }
}

// The mantissa always shows exactly `precision` digits, padded with zeros, and the exponent always
// shows its sign. Example: 1234.5 at precision 4 with 2 exponent digits rounds to "1235" and
// prints "1.235E+03". Zero prints with exponent 0.
void appendExponentForm(WideString& out, Decimal d, int precision, int expDigits, const TFormatSettings& fs) {
    if (appendSpecial(out, d)) return;
    roundToDigits(d, precision);
    if (d.negative) out += u'-';
    out += static_cast<char16_t>(digitAt(d, 0));
    if (precision > 1) {
        out += fs.DecimalSeparator;
        for (int i = 1; i < precision; ++i) out += static_cast<char16_t>(digitAt(d, i));
    }
    appendExponent(out, d.count == 0 ? 0 : d.exponent - 1, expDigits, true);
}

// The framework's sixteen layouts of a negative amount; '$' stands for the
// currency string, '1' for the digits.
constexpr const char* kNegativeCurrency[16] = {"($1)", "-$1",  "$-1",   "$1-",  "(1$)", "-1$",
                                               "1-$",  "1$-",  "-1 $",  "-$ 1", "1 $-", "$ 1-",
                                               "$ -1", "1- $", "($ 1)", "(1 $)"};
// Positive amounts have four layouts; characters other than '$' and '1' are copied as written.
constexpr const char* kPositiveCurrency[4] = {"$1", "1$", "$ 1", "1 $"};

// Clamps precision to 1..19. The general and exponent forms take `digits` as the exponent width
// (0..4). The fixed, number and currency forms take it as the count of decimals (0..18).
void appendFormatted(WideString& out, Decimal d, TFloatFormat format, int precision, int digits,
                     const TFormatSettings& fs) {
    precision = std::clamp(precision, 1, 19);
    switch (format) {
        case ffGeneral:
            appendGeneral(out, d, precision, std::clamp(digits, 0, 4), fs);
            return;
        case ffExponent:
            appendExponentForm(out, d, precision, std::clamp(digits, 0, 4), fs);
            return;
        case ffFixed:
        case ffNumber:
        case ffCurrency:
            break;
    }
    if (appendSpecial(out, d)) return;
    digits = std::clamp(digits, 0, 18);
    // Example: 1e20 at precision 15 cannot be shown in fixed form, so it goes to the general form
    // instead.
    if (d.exponent > precision) {
        // More integer digits than the precision holds: scientific notation.
        appendGeneral(out, d, precision, 0, fs);
        return;
    }
    // Caps the total number of significant digits at precision; digitAt then pads with zeros.
    // Example: 123.456789 at precision 5 with 4 decimals rounds to "12346" and prints "123.4600".
    // A value such as -0.001 at 2 decimals rounds to zero, and its sign is dropped.
    roundToDigits(d, std::min(precision, d.exponent + digits));
    if (format != ffCurrency) {
        if (d.negative) out += u'-';
        appendFixedDigits(out, d, digits, format == ffNumber, fs);
        return;
    }
    const char* layout =
        d.negative ? kNegativeCurrency[fs.NegCurrFormat & 15] : kPositiveCurrency[fs.CurrencyFormat & 3];
    for (const char* p = layout; *p; ++p) {
        if (*p == '$') {
            out += fs.CurrencyString;
        } else if (*p == '1') {
            appendFixedDigits(out, d, digits, true, fs);
        } else {
            out += static_cast<char16_t>(*p);
        }
    }
}

}  // namespace

WideString FloatToStr(Extended value) {
    WideString out;
    // 15 significant digits with the shortest exponent.
    appendGeneral(out, decimalOf(value), 15, 0, FormatSettings);
    return out;
}

WideString FloatToStrF(Extended value, TFloatFormat format, int precision, int digits) {
    WideString out;
    // A value from decimalOf holds only 18 digits, so a larger precision would add nothing.
    appendFormatted(out, decimalOf(value), format, std::min(precision, 18), digits, FormatSettings);
    return out;
}

WideString CurrToStr(Currency value) {
    WideString out;
    // Currency records are exact to 19 digits, so every digit of the value is shown.
    appendGeneral(out, decimalOfScaled(value.Scaled()), 19, 0, FormatSettings);
    return out;
}

WideString CurrToStrF(Currency value, TFloatFormat format, int digits) {
    WideString out;
    appendFormatted(out, decimalOfScaled(value.Scaled()), format, 19, digits, FormatSettings);
    return out;
}

// ---- Picture formats ----

namespace {

// One section of a picture such as "#,##0.00;(#,##0.00);-".
struct Picture {
    // Kept so that appendPicture can walk the same section a second time, this time writing
    // output.
    std::u16string_view text;
    int intPlaces = 0;       // digit placeholders before the point
    int intZeros = 0;        // placeholders from the first '0' to the point
    int fracPlaces = 0;      // placeholders after the point
    int fracZeros = 0;       // of them, up to the last '0'
    bool thousands = false;  // ',' between integer placeholders
    bool scientific = false;
    bool expPlus = false;  // "E+" shows the sign of positive exponents too
    // The count of '0's after "E+" or "E-". It sets the exponent's minimum width, and the printer
    // also skips that many characters.
    int expDigits = 0;
};

// Splits on ';' outside quotes.
int splitSections(std::u16string_view format, std::u16string_view (&sections)[3]) {
    int n = 0;
    size_t start = 0;
    char16_t quote = 0;
    for (size_t i = 0; i <= format.size(); ++i) {
        char16_t c = i < format.size() ? format[i] : u';';
        if (quote) {
            if (c == quote) quote = 0;
            // At the very end an open quote still falls through, so the final section is stored
            // even when its quote is never closed.
            if (i < format.size()) continue;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            continue;
        }
        if (c == u';') {
            sections[n++] = format.substr(start, i - start);
            start = i + 1;
            // Text after a third ';' is ignored.
            if (n == 3) break;
        }
    }
    return n;
}

// Counts the placeholders of one section. Example: "#,##0.0#" gives intPlaces 4, intZeros 1,
// thousands true, fracPlaces 2 and fracZeros 1.
Picture analyse(std::u16string_view text) {
    Picture p;
    p.text = text;
    bool afterPoint = false;
    bool seenZero = false;
    char16_t quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        // Once "E+" or "E-" is seen, the characters after it belong to the exponent and are not
        // counted as placeholders.
        if (p.scientific) break;
        switch (c) {
            case u'"':
            case u'\'':
                quote = c;
                break;
            case u'0':
            case u'#':
                if (afterPoint) {
                    ++p.fracPlaces;
                    if (c == u'0') p.fracZeros = p.fracPlaces;
                } else {
                    ++p.intPlaces;
                    if (c == u'0') seenZero = true;
                    if (seenZero) ++p.intZeros;
                }
                break;
            case u'.':
                afterPoint = true;
                break;
            case u',':
                // A comma counts only after an integer placeholder and before the point. The
                // printer drops every comma, wherever it stands.
                if (!afterPoint && p.intPlaces > 0) p.thousands = true;
                break;
            case u'E':
            case u'e':
                if (i + 1 < text.size() && (text[i + 1] == u'+' || text[i + 1] == u'-')) {
                    p.scientific = true;
                    p.expPlus = text[i + 1] == u'+';
                    for (size_t j = i + 2; j < text.size() && text[j] == u'0'; ++j) ++p.expDigits;
                }
                break;
            default:
                break;
        }
    }
    return p;
}

// Example: 1234.5 with "0.00E+00" keeps intPlaces + fracPlaces = 3 digits, "123". The exponent
// shifts to exp10 = 3 and the output is "1.23E+03".
void appendPicture(WideString& out, const Picture& p, Decimal d, bool showMinus, const TFormatSettings& fs) {
    int exp10 = 0;
    if (p.scientific) {
        int intPlaces = std::max(p.intPlaces, 1);
        if (d.count > 0) {
            roundToDigits(d, intPlaces + p.fracPlaces);
            exp10 = d.exponent - intPlaces;
            d.exponent = intPlaces;
        }
    } else {
        // Pictures without an exponent round to the number of fraction placeholders.
        roundToDecimals(d, p.fracPlaces);
    }
    // Integer digits: at least the '0' placeholders ask; none for a zero before "#.".
    std::string intDigits;
    for (int i = 0; i < d.exponent; ++i) intDigits += digitAt(d, i);
    // Pads with zeros up to the '0' placeholders, so 5 printed with "000" gives "005".
    if (static_cast<int>(intDigits.size()) < p.intZeros)
        intDigits.insert(0, static_cast<size_t>(p.intZeros) - intDigits.size(), '0');
    int fracCount = p.fracPlaces;
    while (fracCount > p.fracZeros && digitAt(d, d.exponent + fracCount - 1) == '0') --fracCount;

    // The minus is tested after rounding, so -0.001 with "0.00" prints "0.00".
    if (showMinus && d.count > 0) out += u'-';
    int intLeft = static_cast<int>(intDigits.size());
    int intPlacesSeen = 0;
    int fracSeen = 0;
    bool afterPoint = false;
    auto putIntDigit = [&](char c) {
        // intLeft counts the digits not yet written, including the current one. A separator comes
        // before the current digit when that count is a multiple of three and at least one digit
        // is already written.
        if (p.thousands && intLeft < static_cast<int>(intDigits.size()) && intLeft % 3 == 0 && intLeft > 0)
            out += fs.ThousandSeparator;
        out += static_cast<char16_t>(c);
    };
    char16_t quote = 0;
    for (size_t i = 0; i < p.text.size(); ++i) {
        char16_t c = p.text[i];
        if (quote) {
            if (c == quote) {
                quote = 0;
            } else {
                out += c;
            }
            continue;
        }
        switch (c) {
            case u'"':
            case u'\'':
                quote = c;
                break;
            case u'0':
            case u'#':
                if (afterPoint) {
                    if (fracSeen < fracCount) out += static_cast<char16_t>(digitAt(d, d.exponent + fracSeen));
                    ++fracSeen;
                } else {
                    ++intPlacesSeen;
                    // The first placeholder takes every digit beyond the placeholders' count.
                    int want = intLeft - (p.intPlaces - intPlacesSeen);
                    while (want > 0 && intLeft > 0) {
                        putIntDigit(intDigits[intDigits.size() - static_cast<size_t>(intLeft)]);
                        --intLeft;
                        --want;
                    }
                }
                break;
            case u'.':
                // No separator is written when no fraction digit will follow, so 2 printed with
                // "0.##" gives "2".
                if (!afterPoint && fracCount > 0) out += fs.DecimalSeparator;
                afterPoint = true;
                break;
            case u',':
                break;
            case u'E':
            case u'e':
                if (p.scientific && i + 1 < p.text.size() &&
                    (p.text[i + 1] == u'+' || p.text[i + 1] == u'-')) {
                    out += c;
                    if (exp10 < 0) {
                        out += u'-';
                    } else if (p.expPlus) {
                        out += u'+';
                    }
                    appendUnsigned(out, static_cast<uint64_t>(exp10 < 0 ? -exp10 : exp10), p.expDigits);
                    // Steps over the sign and the exponent's '0's, so the loop's own increment
                    // moves past the last one.
                    i += 1 + static_cast<size_t>(p.expDigits);
                    break;
                }
                // An 'E' without a following sign is copied as literal text.
                out += c;
                break;
            default:
                out += c;
                break;
        }
    }
}

}  // namespace

WideString FormatFloat(std::u16string_view format, Extended value) {
    Decimal d = decimalOf(value);
    WideString out;
    // An empty format falls back to FloatToStr. NAN and INF ignore the picture completely.
    if (format.empty() || appendSpecial(out, d)) return format.empty() ? FloatToStr(value) : out;
    std::u16string_view sections[3];
    int n = splitSections(format, sections);
    std::u16string_view section = sections[0];
    bool showMinus = d.negative;
    // The zero test looks at the value before any rounding: 0.001 with "0.00;;zero" uses the first
    // section and prints "0.00". The second section replaces the minus sign, since it usually
    // gives its own marks, such as parentheses.
    if (d.count == 0 && n >= 3 && !sections[2].empty()) {
        section = sections[2];
    } else if (d.negative && n >= 2 && !sections[1].empty()) {
        section = sections[1];
        showMinus = false;
    }
    appendPicture(out, analyse(section), d, showMinus, FormatSettings);
    return out;
}

// ---- Format ----

namespace {

// Raised for every kind of syntax error and for an argument that does not match its type.
[[noreturn]] void formatError(std::u16string_view fmt) {
    WideString msg = u"Format '";
    msg += fmt;
    msg += u"' invalid or incompatible with argument";
    throw EConvertError(std::move(msg));
}

bool isIntegerKind(TVarRec::Kind k) {
    return k == TVarRec::Kind::Integer || k == TVarRec::Kind::Int64 || k == TVarRec::Kind::Unsigned ||
           k == TVarRec::Kind::UInt64;
}

}  // namespace

WideString Format(std::u16string_view fmt, std::initializer_list<TVarRec> args) {
    // Forwards to the span overload.
    return Format(fmt, std::span<const TVarRec>(args.begin(), args.size()));
}

// The specifier syntax is '%' [index ':'] ['-'] [width] ['.' precision] type, and the type letter
// ignores case. An index also moves the argument cursor, so Format("%1:s %0:s %s", {a, b}) gives
// "b a b".
WideString Format(std::u16string_view fmt, std::span<const TVarRec> args) {
    const TFormatSettings& fs = FormatSettings;
    WideString out;
    out.reserve(fmt.size() + 16);
    WideString piece;
    size_t argIndex = 0;
    size_t i = 0;
    const size_t n = fmt.size();

    auto nextArg = [&]() -> const TVarRec& {
        // Running out of arguments is a format error.
        if (argIndex >= args.size()) formatError(fmt);
        return args[argIndex++];
    };
    // A number or '*' (the next argument, which must be an integer); false when neither is there.
    auto readNumber = [&](int& value) -> bool {
        if (i < n && fmt[i] == u'*') {
            ++i;
            const TVarRec& a = nextArg();
            if (!isIntegerKind(a.GetKind())) formatError(fmt);
            Int64 v = a.AsInt64();
            value = static_cast<int>(std::clamp<Int64>(v, -1000000, 1000000));
            return true;
        }
        if (i >= n || fmt[i] < u'0' || fmt[i] > u'9') return false;
        Int64 v = 0;
        while (i < n && fmt[i] >= u'0' && fmt[i] <= u'9') {
            v = v * 10 + (fmt[i++] - u'0');
            if (v > 1000000) formatError(fmt);
        }
        value = static_cast<int>(v);
        return true;
    };

    while (i < n) {
        size_t percent = fmt.find(u'%', i);
        if (percent == std::u16string_view::npos) percent = n;
        out.append(fmt.substr(i, percent - i));
        i = percent;
        if (i >= n) break;
        ++i;
        // A lone '%' at the end of fmt is an error.
        if (i >= n) formatError(fmt);
        if (fmt[i] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        int first = 0;
        int width = -1;
        int prec = -1;
        bool leftJustify = false;
        bool haveFirst = readNumber(first);
        if (haveFirst && i < n && fmt[i] == u':') {
            // Only a '*' can produce a negative index, and a negative index is rejected.
            if (first < 0) formatError(fmt);
            argIndex = static_cast<size_t>(first);
            ++i;
            haveFirst = false;
        }
        // A number that is not an index is the width, so a '-' flag has to come before any number.
        if (haveFirst) {
            width = first;
        } else {
            if (i < n && fmt[i] == u'-') {
                leftJustify = true;
                ++i;
            }
            readNumber(width);
        }
        if (i < n && fmt[i] == u'.') {
            ++i;
            // A '.' followed by no number means precision 0.
            if (!readNumber(prec)) prec = 0;
        }
        if (i >= n) formatError(fmt);
        char16_t type = fmt[i++];
        if (type >= u'a' && type <= u'z') type -= 32;
        const TVarRec& arg = nextArg();
        TVarRec::Kind kind = arg.GetKind();
        piece.clear();
        switch (type) {
            case u'D':
            case u'U':
            case u'X': {
                if (!isIntegerKind(kind)) formatError(fmt);
                bool negative = false;
                uint64_t magnitude;
                // Integer and Unsigned arguments are 32-bit, and the others are 64-bit. This
                // decides how wide the two's complement of %u and %x is: an Integer -1 prints as
                // FFFFFFFF, and an Int64 -1 as sixteen F's.
                bool narrow = kind == TVarRec::Kind::Integer || kind == TVarRec::Kind::Unsigned;
                // Unsigned kinds are never negative, not even under %d.
                if (kind == TVarRec::Kind::Unsigned || kind == TVarRec::Kind::UInt64) {
                    magnitude = arg.AsUInt64();
                } else if (type == u'D') {
                    Int64 v = arg.AsInt64();
                    negative = v < 0;
                    magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
                } else {
                    // %u and %x show a negative value's two's complement at its own width.
                    Int64 v = arg.AsInt64();
                    magnitude = narrow ? static_cast<uint32_t>(v) : static_cast<uint64_t>(v);
                }
                // Precision is the minimum number of digits, padded with zeros after the sign:
                // %.4d of -5 gives "-0005".
                if (negative) piece += u'-';
                if (type == u'X') {
                    appendHex(piece, magnitude, prec);
                } else {
                    appendUnsigned(piece, magnitude, prec);
                }
                break;
            }
            case u'E':
            case u'F':
            case u'G':
            case u'N':
            case u'M': {
                Decimal d;
                // 18 digits for floats; Currency is exact to 19.
                int precision = 18;
                if (kind == TVarRec::Kind::Extended) {
                    d = decimalOf(arg.AsExtended());
                } else if (kind == TVarRec::Kind::Currency) {
                    d = decimalOfScaled(arg.AsInt64());
                    precision = 19;
                } else {
                    formatError(fmt);
                }
                switch (type) {
                    case u'E':
                        // %e and %g default to 15 significant digits. %e always writes at least
                        // three exponent digits, for example "E+003".
                        appendFormatted(piece, d, ffExponent, prec < 0 ? 15 : std::clamp(prec, 1, 18), 3, fs);
                        break;
                    case u'G':
                        appendFormatted(piece, d, ffGeneral, prec < 0 ? 15 : std::clamp(prec, 1, 18), 0, fs);
                        break;
                    case u'F':
                        // %f and %n default to 2 decimals, and %m to CurrencyDecimals.
                        appendFormatted(piece, d, ffFixed, precision, prec < 0 ? 2 : prec, fs);
                        break;
                    case u'N':
                        appendFormatted(piece, d, ffNumber, precision, prec < 0 ? 2 : prec, fs);
                        break;
                    default:
                        appendFormatted(piece, d, ffCurrency, precision,
                                        prec < 0 ? fs.CurrencyDecimals : prec, fs);
                        break;
                }
                break;
            }
            case u'S': {
                if (kind == TVarRec::Kind::WideText) {
                    piece = arg.AsWideText();
                } else if (kind == TVarRec::Kind::Utf8Text) {
                    piece = Utf8ToUtf16(arg.AsUtf8Text());
                } else if (kind == TVarRec::Kind::WideChar) {
                    piece = static_cast<char16_t>(arg.AsInt64());
                } else {
                    formatError(fmt);
                }
                // Precision cuts a string to that many code units: %.3s of "abcdef" gives "abc".
                if (prec >= 0 && static_cast<size_t>(prec) < piece.size())
                    piece.resize(static_cast<size_t>(prec));
                break;
            }
            case u'P':
                if (kind != TVarRec::Kind::Pointer) formatError(fmt);
                // Pointers are shown as 16 upper-case hex digits.
                appendHex(piece, reinterpret_cast<uintptr_t>(arg.AsPointer()), 16);
                break;
            default:
                formatError(fmt);
        }
        size_t len = piece.size();
        // Width pads with spaces and never cuts. '-' puts the padding on the right.
        if (width > 0 && static_cast<size_t>(width) > len) {
            if (leftJustify) {
                out += piece;
                out.append(static_cast<size_t>(width) - len, u' ');
            } else {
                out.append(static_cast<size_t>(width) - len, u' ');
                out += piece;
            }
        } else {
            out += piece;
        }
    }
    return out;
}

// ---- Integers ----

WideString IntToStr(Int64 value) {
    WideString out;
    if (value < 0) out += u'-';
    // Unsigned negation keeps the smallest Int64 in range.
    appendUnsigned(out, value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value));
    return out;
}

WideString IntToHex(Int64 value, int digits) {
    WideString out;
    // Shows the full 64-bit two's complement, so IntToHex(-1, 4) gives sixteen F's. The digit
    // count is capped at 32.
    appendHex(out, static_cast<uint64_t>(value), std::min(digits, 32));
    return out;
}

namespace {

// The framework's integer syntax: leading blanks, sign, decimal digits or
// hexadecimal after "$", "x" or "0x".  Decimal values must fit; hexadecimal
// ones may use every bit of the type (so "$FFFFFFFF" is -1 as an Integer).
template <typename T>
bool parseInteger(std::u16string_view s, T& result) {
    using U = std::make_unsigned_t<T>;
    size_t i = 0;
    const size_t n = s.size();
    while (i < n && s[i] <= u' ') ++i;
    bool negative = false;
    // The sign comes before any hex prefix: "-$10" gives -16.
    if (i < n && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
    bool hex = false;
    if (i < n && s[i] == u'$') {
        hex = true;
        ++i;
    } else if (i < n && (s[i] == u'x' || s[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // Fails when nothing is left after the blanks, sign or prefix.
    if (i >= n) return false;
    U value = 0;
    // A negative decimal may reach max + 1, so "-2147483648" fits an Integer.
    const U limit = hex ? std::numeric_limits<U>::max()
                        : static_cast<U>(std::numeric_limits<T>::max()) + (negative ? 1 : 0);
    const unsigned base = hex ? 16 : 10;
    for (; i < n; ++i) {
        char16_t c = s[i];
        unsigned digit;
        if (c >= u'0' && c <= u'9') {
            digit = c - u'0';
        } else if (hex && c >= u'a' && c <= u'f') {
            digit = c - u'a' + 10;
        } else if (hex && c >= u'A' && c <= u'F') {
            digit = c - u'A' + 10;
        } else {
            return false;
        }
        // Tests before multiplying: value * base + digit <= limit exactly when value <= (limit -
        // digit) / base, which stops the unsigned arithmetic from wrapping.
        if (value > (limit - digit) / base) return false;
        value = static_cast<U>(value * base + digit);
    }
    // Negation is done in the unsigned type: "-$1" becomes 0xFFFFFFFF for an Integer, which is -1.
    result = static_cast<T>(negative ? static_cast<U>(0 - value) : value);
    return true;
}

[[noreturn]] void invalidValue(std::u16string_view s, const char16_t* what) {
    WideString msg = u"'";
    msg += s;
    msg += u"' is not a valid ";
    msg += what;
    throw EConvertError(std::move(msg));
}

}  // namespace

// result is written only on success, so on failure the value is left as it was.
bool TryStrToInt(std::u16string_view s, Integer& value) { return parseInteger(s, value); }
bool TryStrToInt64(std::u16string_view s, Int64& value) { return parseInteger(s, value); }

Integer StrToInt(std::u16string_view s) {
    Integer v;
    if (!parseInteger(s, v)) invalidValue(s, u"integer value");
    return v;
}

Int64 StrToInt64(std::u16string_view s) {
    Int64 v;
    if (!parseInteger(s, v)) invalidValue(s, u"integer value");
    return v;
}

Integer StrToIntDef(std::u16string_view s, Integer defaultValue) {
    Integer v;
    return parseInteger(s, v) ? v : defaultValue;
}

Int64 StrToInt64Def(std::u16string_view s, Int64 defaultValue) {
    Int64 v;
    return parseInteger(s, v) ? v : defaultValue;
}

// ---- Text to float ----

namespace {

// A validated decimal number: value = (intDigits fracDigits) x 10^(exponent - fracDigits.size()).
struct NumberText {
    bool negative = false;
    std::u16string_view intDigits;
    std::u16string_view fracDigits;
    Int64 exponent = 0;
};

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Blanks are trimmed at both ends, and the whole rest must be one number. Either digit run may be
// empty but not both, so ".5" and "5." pass while "." fails. Only FormatSettings' separator counts
// as the point, and no thousands separators are taken.
bool scanNumber(std::u16string_view s, char16_t decimalSeparator, NumberText& num) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && s[b] <= u' ') ++b;
    while (e > b && s[e - 1] <= u' ') --e;
    size_t i = b;
    if (i < e && (s[i] == u'+' || s[i] == u'-')) num.negative = s[i++] == u'-';
    size_t start = i;
    while (i < e && isDigit(s[i])) ++i;
    num.intDigits = s.substr(start, i - start);
    if (i < e && s[i] == decimalSeparator) {
        start = ++i;
        while (i < e && isDigit(s[i])) ++i;
        num.fracDigits = s.substr(start, i - start);
    }
    if (num.intDigits.empty() && num.fracDigits.empty()) return false;
    if (i < e && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < e && (s[i] == u'+' || s[i] == u'-')) expNegative = s[i++] == u'-';
        // An 'e' needs at least one exponent digit.
        if (i >= e || !isDigit(s[i])) return false;
        Int64 exp = 0;
        // Capping at 1e9 keeps the accumulation from overflowing on huge exponents; such values
        // are decided later by their magnitude.
        for (; i < e && isDigit(s[i]); ++i) exp = std::min<Int64>(exp * 10 + (s[i] - u'0'), 1000000000);
        num.exponent = expNegative ? -exp : exp;
    }
    return i == e;
}

// Example: "0.00120" gives intPart "", fracPart "00120" and exp10 -5. The fraction zeros are
// stripped to "120", which is parsed as "120e-5", that is 0.0012.
bool toExtended(const NumberText& num, Extended& value) {
    // Significant digits without leading zeros, and the decimal exponent of the last one.
    std::u16string_view intPart = num.intDigits;
    while (!intPart.empty() && intPart[0] == u'0') intPart.remove_prefix(1);
    std::u16string_view fracPart = num.fracDigits;
    Int64 exp10 = num.exponent - static_cast<Int64>(fracPart.size());
    std::string text;
    text.reserve(intPart.size() + fracPart.size() + 16);
    text.append(intPart.begin(), intPart.end());
    if (text.empty())
        while (!fracPart.empty() && fracPart[0] == u'0') fracPart.remove_prefix(1);
    text.append(fracPart.begin(), fracPart.end());
    if (text.empty()) {
        // All digits were zero: "-0" gives negative zero.
        value = num.negative ? -0.0L : 0.0L;
        return true;
    }
    // Order of magnitude of the leading digit; far outside the range means 0 or overflow.
    Int64 magnitude = exp10 + static_cast<Int64>(text.size());
    // A leading digit more than 5000 places below the point means zero, and one more than 5000
    // above means failure. Both are settled without building or parsing the text.
    if (magnitude < -5000) {
        value = num.negative ? -0.0L : 0.0L;
        return true;
    }
    if (magnitude > 5000) return false;
    text += 'e';
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof(buf), exp10);
    text.append(buf, res.ptr);
    long double v = 0;
    auto parsed = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    // Out of range splits by direction: overflow fails and underflow becomes zero.
    if (parsed.ec == std::errc::result_out_of_range) {
        if (magnitude > 0) return false;
        v = 0;
    } else if (parsed.ec != std::errc() || !std::isfinite(v)) {
        return false;
    }
    value = num.negative ? -v : v;
    return true;
}

// Exact decimal to Currency: ten-thousandths, rounded half away from zero.
bool toCurrency(const NumberText& num, Currency& value) {
    // scaled = digits x 10^(exponent - fracDigits + 4)
    Int64 shift = num.exponent - static_cast<Int64>(num.fracDigits.size()) + 4;
    // Example: "12.34567" gives shift -1, total 7 and keep 6, so acc is 123456. The seventh digit
    // is '7', which rounds acc up to 123457, that is 12.3457. For "1.5", keep is 2 and the shift
    // of 3 makes 15000.
    Int64 total = static_cast<Int64>(num.intDigits.size() + num.fracDigits.size());
    // keep can be 0 or negative when every digit lies beyond the fourth decimal. The loop then
    // stops at once and may round up only when keep is exactly 0.
    Int64 keep = std::min(total, total + shift);  // digits that land left of the point
    unsigned __int128 acc = 0;
    // A negative amount may reach one more than INT64_MAX, the magnitude of the smallest Int64.
    const unsigned __int128 limit = static_cast<unsigned __int128>(INT64_MAX) + (num.negative ? 1 : 0);
    bool roundUp = false;
    for (Int64 k = 0; k < total; ++k) {
        size_t idx = static_cast<size_t>(k);
        char16_t c =
            idx < num.intDigits.size() ? num.intDigits[idx] : num.fracDigits[idx - num.intDigits.size()];
        if (k >= keep) {
            // The first digit right of the fourth decimal decides; digits beyond it cannot tie.
            roundUp = k == keep && c >= u'5';
            break;
        }
        acc = acc * 10 + static_cast<unsigned>(c - u'0');
        // 128-bit accumulation keeps each step exact until it is checked against the limit.
        if (acc > limit) return false;
    }
    // The acc != 0 test ends the loop at once for zero, even with an exponent near a billion. A
    // nonzero acc passes the limit within about 19 steps.
    for (Int64 k = 0; k < shift && acc != 0; ++k) {
        acc *= 10;
        if (acc > limit) return false;
    }
    // Rounding up can itself cross the limit.
    if (roundUp && ++acc > limit) return false;
    Int64 scaled =
        num.negative ? static_cast<Int64>(0 - static_cast<uint64_t>(acc)) : static_cast<Int64>(acc);
    value = Currency::FromScaled(scaled);
    return true;
}

}  // namespace

bool TextToFloat(std::u16string_view s, Extended& value) {
    NumberText num;
    // Both conversions write value only when they succeed.
    return scanNumber(s, FormatSettings.DecimalSeparator, num) && toExtended(num, value);
}

bool TextToFloat(std::u16string_view s, Currency& value) {
    NumberText num;
    return scanNumber(s, FormatSettings.DecimalSeparator, num) && toCurrency(num, value);
}

bool TryStrToFloat(std::u16string_view s, Extended& value) { return TextToFloat(s, value); }

bool TryStrToFloat(std::u16string_view s, double& value) {
    Extended v;
    // Values beyond the double range are rejected, not turned into infinity; values inside it are
    // rounded to the nearest double.
    if (!TextToFloat(s, v) || std::fabs(v) > std::numeric_limits<double>::max()) return false;
    value = static_cast<double>(v);
    return true;
}

Extended StrToFloat(std::u16string_view s) {
    Extended v;
    // Raises EConvertError naming the text.
    if (!TextToFloat(s, v)) invalidValue(s, u"floating point value");
    return v;
}

Extended StrToFloatDef(std::u16string_view s, Extended defaultValue) {
    Extended v;
    return TextToFloat(s, v) ? v : defaultValue;
}

bool TryStrToCurr(std::u16string_view s, Currency& value) { return TextToFloat(s, value); }

Currency StrToCurr(std::u16string_view s) {
    Currency v;
    if (!TextToFloat(s, v)) invalidValue(s, u"floating point value");
    return v;
}

Currency StrToCurrDef(std::u16string_view s, Currency defaultValue) {
    Currency v;
    return TextToFloat(s, v) ? v : defaultValue;
}

// ---- Rounding ----

namespace {

// 2^63 exactly, which a long double holds without loss.
constexpr long double kTwo63 = 9223372036854775808.0L;

Int64 checkedInt64(long double v) {
    // NaN fails both comparisons and so also raises EInvalidOp.
    if (!(v >= -kTwo63 && v < kTwo63)) throw EInvalidOp("Invalid floating point operation");
    return static_cast<Int64>(v);
}

}  // namespace

Int64 Round(Extended value) {
    long double r = std::roundl(value);  // ties away from zero; fixed below to ties to even
    // Halfway values go to the even neighbour: 2.5 gives 2 * round(1.25) = 2, 3.5 gives 2 *
    // round(1.75) = 4, and -2.5 gives -2.
    if (std::fabs(value - std::truncl(value)) == 0.5L) r = 2 * std::roundl(value / 2);
    return checkedInt64(r);
}

Int64 Trunc(Extended value) { return checkedInt64(std::truncl(value)); }

// Keeps the sign: Frac(-1.25) is -0.25.
Extended Frac(Extended value) { return value - std::truncl(value); }

// Rounds through the 18-digit decimal record and not through binary scaling. The kept digits are
// then parsed back as "digits e (exponent - count)". Example: the record "12345" with exponent 1
// (1.2345) at 2 digits keeps "123" and parses "123e-2".
Extended RoundHalfAwayTo(Extended value, int digits) {
    Decimal d = decimalOf(value);
    if (d.special != Decimal::Finite || d.count == 0) return value;
    roundToDecimals(d, digits);
    // Everything rounded away, so the result is plain zero and any sign is lost.
    if (d.count == 0) return 0;
    char buf[48];
    char* p = buf;
    if (d.negative) *p++ = '-';
    std::memcpy(p, d.digits, static_cast<size_t>(d.count));
    p += d.count;
    *p++ = 'e';
    p = std::to_chars(p, buf + sizeof(buf), d.exponent - d.count).ptr;
    // Starts from the input so that a failed parse returns it unchanged.
    long double v = value;
    std::from_chars(buf, p, v, std::chars_format::general);
    return v;
}

}  // namespace kiv
