// Number-format rendering.  A format code is split into ";" sections; the
// section chosen for the value is then either a date/time pattern (tokens y
// m d h s AM/PM and elapsed [h] [m] [s]) or a number pattern (one block of
// digit placeholders with the literals before and after it).
#include "platform/office/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Strings.h"

namespace kiv::office {

namespace {

// Falls back to "0" when to_chars reports an error, such as the text not fitting the buffer.
std::string ToChars(double v, std::chars_format fmt, int precision) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, fmt, precision);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
}

// A non-negative value in fixed notation with `decimals` digits, rounded
// half away from zero on its 15 significant digits, as a sheet rounds.
std::string FixedHalfAway(double a, int decimals) {
    // Rounds on decimal digits so that binary error cannot undo a half. For 2.675 with 2 decimals,
    // the scientific text is 2.67500000000000e+00, giving digits "267500000000000" and point 1.
    // The digit at index 3 is 5, so "267" becomes "268" and the result is "2.68".
    if (a == 0 || !std::isfinite(a)) return ToChars(0.0, std::chars_format::fixed, decimals);
    const std::string sci = ToChars(a, std::chars_format::scientific, 14);  // d.dddddddddddddde±x
    const std::size_t e = sci.find('e');
    std::string digits;
    for (std::size_t i = 0; i < e; ++i)
        if (sci[i] != '.') digits.push_back(sci[i]);
    const int exp10 = std::stoi(sci.substr(e + 1));
    // digits = d0 d1 ... with the point after position exp10 + 1.
    int point = exp10 + 1;
    // A value below 1 gets leading zeros so the point falls after one digit. For 0.004, exp10 is
    // -3 and point is -2; three zeros go in front and point becomes 1.
    if (point <= 0) {
        digits.insert(0, static_cast<std::size_t>(-point + 1), '0');
        point = 1;
    }
    if (static_cast<int>(digits.size()) < point + decimals + 1)
        digits.append(static_cast<std::size_t>(point + decimals + 1 - static_cast<int>(digits.size())), '0');
    const bool up = digits[static_cast<std::size_t>(point + decimals)] >= '5';
    digits.resize(static_cast<std::size_t>(point + decimals));
    // Carries leftward. A run of nines becomes zeros with a new leading 1, so 9.996 to 2 decimals
    // gives "1000" with point 2, printed as "10.00".
    if (up) {
        int i = static_cast<int>(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[static_cast<std::size_t>(i)] == '9') {
                digits[static_cast<std::size_t>(i)] = '0';
            } else {
                ++digits[static_cast<std::size_t>(i)];
                break;
            }
        }
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            ++point;
        }
    }
    std::string out = digits.substr(0, static_cast<std::size_t>(point));
    // Strips the leading zeros added for small values, keeping one "0" when no other integer digit
    // remains.
    const std::size_t nz = out.find_first_not_of('0');
    out = nz == std::string::npos ? std::string("0") : out.substr(nz);
    if (decimals > 0) out.append(".").append(digits.substr(static_cast<std::size_t>(point)));
    return out;
}

// Removes trailing fraction zeros and then a bare dot: "1.2300" becomes "1.23" and "5.000" becomes
// "5".
void TrimFraction(std::string& s) {
    const std::size_t dot = s.find('.');
    if (dot == std::string::npos) return;
    std::size_t end = s.size();
    while (end > dot + 1 && s[end - 1] == '0') --end;
    if (end == dot + 1) --end;
    s.erase(end);
}

// "1.2300e+07" -> "1.23E+07"
std::string Scientific(double v, int decimals) {
    std::string s = ToChars(v, std::chars_format::scientific, decimals);
    const std::size_t e = s.find('e');
    std::string mant = s.substr(0, e);
    TrimFraction(mant);
    std::string exp = s.substr(e + 1);
    return mant + "E" + exp;
}

// Counts digits from the first nonzero one up to an E, inner zeros included: "0.00123", "100" and
// "1.23E+07" each give 3.
int SignificantDigits(const std::string& s) {
    int n = 0;
    bool started = false;
    for (char c : s) {
        if (c == 'E') break;
        if (c >= '1' && c <= '9') started = true;
        if (started && c >= '0' && c <= '9') ++n;
    }
    return n;
}

// ---- Sections ----

std::vector<std::u16string> SplitSections(std::u16string_view f) {
    // Always returns at least one section, so an empty code yields one empty section. A double
    // quote toggles a literal run, inside which semicolons and backslashes are plain. Outside it,
    // a backslash keeps itself and the next character so Pieces can read the escape.
    std::vector<std::u16string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const char16_t c = f[i];
        if (c == u'"') quoted = !quoted;
        if (!quoted && c == u'\\' && i + 1 < f.size()) {
            out.back().push_back(c);
            out.back().push_back(f[++i]);
            continue;
        }
        if (!quoted && c == u';') {
            out.emplace_back();
            continue;
        }
        out.back().push_back(c);
    }
    return out;
}

// One piece of a section: a literal, or a pattern character outside quotes.
struct TPiece {
    bool Literal;
    std::u16string Text;
};

// Splits a section into literal runs and pattern characters.  Brackets:
// [$SYM-xxxx] gives SYM, elapsed [h] [m] [s] stay as pattern, colours and
// conditions vanish.
std::vector<TPiece> Pieces(std::u16string_view s) {
    std::vector<TPiece> out;
    // Merges adjacent literal text into one piece, so two literal pieces never sit side by side.
    auto literal = [&](std::u16string_view t) {
        if (t.empty()) return;
        if (!out.empty() && out.back().Literal)
            out.back().Text.append(t);
        else
            out.push_back(TPiece{true, std::u16string(t)});
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c == u'"') {
            // An unclosed quote runs to the end of the section.
            const std::size_t end = s.find(u'"', i + 1);
            const std::size_t stop = end == std::u16string_view::npos ? s.size() : end;
            literal(s.substr(i + 1, stop - i - 1));
            i = stop;
        } else if (c == u'\\' && i + 1 < s.size()) {
            literal(s.substr(++i, 1));
        } else if (c == u'_' && i + 1 < s.size()) {
            literal(u" ");  // a blank the width of the next character
            ++i;
        } else if (c == u'*' && i + 1 < s.size()) {
            ++i;  // repetition to fill the cell: nothing at a fixed width
        } else if (c == u'[') {
            const std::size_t end = s.find(u']', i);
            const std::size_t stop = end == std::u16string_view::npos ? s.size() : end;
            const std::u16string_view inner = s.substr(i + 1, stop - i - 1);
            if (!inner.empty() && inner[0] == u'$') {
                const std::size_t dash = inner.find(u'-');
                literal(inner.substr(
                    1, dash == std::u16string_view::npos ? std::u16string_view::npos : dash - 1));
            } else if (!inner.empty() && (inner[0] == u'h' || inner[0] == u'H' || inner[0] == u'm' ||
                                          inner[0] == u'M' || inner[0] == u's' || inner[0] == u'S')) {
                out.push_back(TPiece{false, std::u16string(u"[").append(inner).append(u"]")});
            }
            i = stop;
        } else if ((c == u'A' || c == u'a') &&
                   (UpperCase(s.substr(i, 5)) == u"AM/PM" || UpperCase(s.substr(i, 3)) == u"A/P")) {
            const bool full = UpperCase(s.substr(i, 5)) == u"AM/PM";
            out.push_back(TPiece{false, full ? u"AM/PM" : u"A/P"});
            i += full ? 4 : 2;
        } else if (c == u'$' || c == u'-' || c == u'+' || c == u'(' || c == u')' || c == u':' || c == u'^' ||
                   c == u'\'' || c == u'{' || c == u'}' || c == u'<' || c == u'>' || c == u'=' || c == u' ' ||
                   c == u'!' || c == u'&' || c == u'~' || c == u'/' || c > 0x7F) {
            literal(s.substr(i, 1));
        } else {
            out.push_back(TPiece{false, std::u16string(1, c)});
        }
    }
    return out;
}

// A section counts as a date as soon as one pattern piece starts with y, d, h, m, s or a bracket.
bool IsDateSection(const std::vector<TPiece>& pieces) {
    for (const TPiece& p : pieces) {
        if (p.Literal) continue;
        const char16_t c = p.Text[0];
        if (c == u'y' || c == u'Y' || c == u'd' || c == u'D' || c == u'h' || c == u'H' || c == u's' ||
            c == u'S' || c == u'm' || c == u'M' || c == u'[')
            return true;
    }
    return false;
}

// ---- Dates ----

void CivilFromDays(long long z, int& y, int& m, int& d) {
    // Days since 1970-01-01 to a proleptic Gregorian date.
    z += 719468;
    // Counts in 400-year eras of 146097 days, with each year starting in March so a leap day is
    // the last day of its year. Months come out 3 to 12 for March to December and 1 and 2 for the
    // next year's January and February, hence the year increment. Day 0 gives 1970-01-01.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (m <= 2 ? 1 : 0));
}

constexpr const char16_t* kMonths[12] = {u"January",   u"February", u"March",    u"April",
                                         u"May",       u"June",     u"July",     u"August",
                                         u"September", u"October",  u"November", u"December"};
constexpr const char16_t* kDays[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                      u"Thursday", u"Friday", u"Saturday"};

WideString Pad(long long v, std::size_t width) {
    WideString s = Utf8ToUtf16(std::to_string(v));
    while (s.size() < width) s.insert(s.begin(), u'0');
    return s;
}

bool FormatDate(double serial, const std::vector<TPiece>& pieces, bool date1904, WideString& out) {
    // A negative, infinite or too large serial returns false, and FormatNumber then falls back to
    // General.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465.99999) return false;
    // Whole seconds, and the fraction for ".0" codes.
    int fracDigits = 0;
    // A pattern dot that is not first, followed by pattern zeros, sets how many fraction-of-second
    // digits are shown: "ss.00" gives 2.
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (!pieces[i].Literal && pieces[i].Text == u"." && i > 0)
            for (std::size_t j = i + 1; j < pieces.size() && pieces[j].Text == u"0"; ++j) ++fracDigits;
    const double scale = std::pow(10.0, fracDigits);
    // Rounding to ticks of that precision before splitting lets a time just under a boundary carry
    // into the next second or day. Serial 1.5 with no fraction gives ticks 129600, days 1 and secs
    // 43200, so it prints as 12:00:00.
    const long long ticks = std::llround(serial * 86400.0 * scale);
    long long days = ticks / static_cast<long long>(86400 * scale);
    const long long dayTicks = ticks - days * static_cast<long long>(86400 * scale);
    const long long secs = static_cast<long long>(dayTicks / scale);
    const long long frac = dayTicks - static_cast<long long>(secs * scale);
    int y = 1900, mo = 1, d = 0, wd = 0;
    // In the 1904 system serial 0 is the first day, and it maps to weekday index 5 of kDays.
    if (date1904) {
        CivilFromDays(days - 24107, y, mo, d);  // 1904-01-01 is day 0
        wd = static_cast<int>(((days + 5) % 7 + 7) % 7);
    } else if (days == 0) {
        y = 1900, mo = 1, d = 0, wd = 6;  // the sheet's day 0 of January 1900
    } else if (days == 60) {
        y = 1900, mo = 2, d = 29, wd = 3;  // the day the 1900 system counts that never was
    } else {
        // The 1900 system counts a fictitious 29 February at serial 60, so later serials use an
        // offset one day larger. Serial 1 gives -25567 days from 1970, which is 1900-01-01; serial
        // 61 gives 1900-03-01. Serial 1 takes weekday index 0.
        CivilFromDays(days - (days < 60 ? 25568 : 25569), y, mo, d);
        wd = static_cast<int>(((days + 6) % 7 + 7) % 7);
    }
    const long long hh = secs / 3600, mm = (secs / 60) % 60, ss = secs % 60;
    bool ampm = false;
    for (const TPiece& p : pieces)
        if (!p.Literal && (p.Text == u"AM/PM" || p.Text == u"A/P")) ampm = true;

    // Group runs of the same letter; decide m (month) or minute by context.
    struct TTok {
        char16_t Ch;
        std::size_t Len;
        std::u16string Text;
        bool Literal;
    };
    std::vector<TTok> toks;
    // Merges consecutive pattern pieces with the same letter, compared case-folded, into one token
    // with a length, so "yyyy" becomes one y token of length 4. Dots and zeros never merge, so
    // each fraction zero stays its own token, and AM/PM folds to 'a'.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const TPiece& p = pieces[i];
        if (p.Literal || p.Text[0] == u'[') {
            toks.push_back(TTok{0, 0, p.Text, p.Literal});
            continue;
        }
        const char16_t c =
            static_cast<char16_t>(p.Text[0] >= u'A' && p.Text[0] <= u'Z' ? p.Text[0] + 32 : p.Text[0]);
        if (!toks.empty() && !toks.back().Literal && toks.back().Ch == c && c != u'.' && c != u'0') {
            ++toks.back().Len;
            toks.back().Text.append(p.Text);
        } else {
            toks.push_back(TTok{c, 1, p.Text, false});
        }
    }
    out.clear();
    for (std::size_t i = 0; i < toks.size(); ++i) {
        const TTok& t = toks[i];
        if (t.Literal) {
            out.append(t.Text);
            continue;
        }
        // An elapsed bracket prints the whole duration, days included, padded to the number of
        // letters inside it. Serial 1.25 with [h] gives 30.
        if (t.Text[0] == u'[') {
            const char16_t c = static_cast<char16_t>(t.Text[1] | 0x20);
            const std::size_t width = t.Text.size() - 2;
            const long long total = days * 86400 + secs;
            out.append(Pad(c == u'h' ? total / 3600 : c == u'm' ? total / 60 : total, width));
            continue;
        }
        switch (t.Ch) {
            case u'y':
                // One or two y give the two-digit year; three or more give the four-digit year.
                out.append(t.Len <= 2 ? Pad(y % 100, 2) : Pad(y, 4));
                break;
            case u'd':
                if (t.Len <= 2)
                    out.append(Pad(d, t.Len));
                else
                    out.append(t.Len == 3 ? WideString(kDays[wd]).substr(0, 3) : WideString(kDays[wd]));
                break;
            case u'h': {
                long long h = hh;
                // With AM/PM, hours 0 and 12 print as 12, and 13 to 23 print as 1 to 11.
                if (ampm) h = h % 12 == 0 ? 12 : h % 12;
                out.append(Pad(h, std::min<std::size_t>(t.Len, 2)));
                break;
            }
            case u'm': {
                // An m is a minute only when the nearest earlier pattern token is an hour or,
                // failing that, the nearest later one is seconds. So "h:mm" and "mm:ss" give
                // minutes, while "dd/mm" gives the month. Only runs of one or two can be minutes;
                // three gives the short month name, five its first letter, and four or six and
                // more the full name.
                bool minute = false;
                for (std::size_t j = i; j-- > 0;) {
                    if (toks[j].Literal) continue;
                    minute =
                        toks[j].Ch == u'h' || (toks[j].Text[0] == u'[' && (toks[j].Text[1] | 0x20) == u'h');
                    break;
                }
                for (std::size_t j = i + 1; j < toks.size() && !minute; ++j) {
                    if (toks[j].Literal) continue;
                    minute = toks[j].Ch == u's';
                    break;
                }
                if (minute && t.Len <= 2)
                    out.append(Pad(mm, t.Len));
                else if (t.Len <= 2)
                    out.append(Pad(mo, t.Len));
                else if (t.Len == 3)
                    out.append(WideString(kMonths[mo - 1]).substr(0, 3));
                else if (t.Len == 5)
                    out.append(WideString(kMonths[mo - 1]).substr(0, 1));
                else
                    out.append(kMonths[mo - 1]);
                break;
            }
            case u's':
                out.append(Pad(ss, std::min<std::size_t>(t.Len, 2)));
                break;
            case u'a':
                out.append(t.Text == u"AM/PM" ? (hh >= 12 ? u"PM" : u"AM") : (hh >= 12 ? u"P" : u"A"));
                break;
            // The fraction was already computed from the zero count, so the zero tokens after the
            // dot are skipped instead of printed again.
            case u'.':
                if (fracDigits > 0) {
                    out.push_back(u'.');
                    out.append(Pad(frac, static_cast<std::size_t>(fracDigits)));
                    while (i + 1 < toks.size() && toks[i + 1].Ch == u'0') ++i;
                } else {
                    out.push_back(u'.');
                }
                break;
            // Any other pattern character, such as a zero outside a fraction, prints as itself.
            default:
                out.append(t.Text);
                break;
        }
    }
    return true;
}

// ---- Numbers ----

WideString FormatNumberSection(double value, const std::vector<TPiece>& pieces, bool showMinus) {
    // Locate the block of placeholders.
    std::size_t first = pieces.size(), last = 0;
    // The block runs from the first to the last placeholder before any E. Literals lying inside it
    // are skipped, not echoed.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].Literal) continue;
        const char16_t c = pieces[i].Text[0];
        if (c == u'E' || c == u'e') break;  // the exponent's digits are not the mantissa's
        if (c == u'0' || c == u'#' || c == u'?' || c == u'.' || c == u',') {
            if (first == pieces.size()) first = i;
            last = i;
        }
    }
    bool percent = false;
    for (const TPiece& p : pieces)
        if (!p.Literal && p.Text == u"%") percent = true;
    // Any number of % pattern pieces multiply the value by 100 only once.
    if (percent) value *= 100;

    WideString prefix, suffix;
    // Pieces before the block form the prefix and pieces after it the suffix. Here @ prints
    // nothing and other pattern characters print as themselves.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const bool inBlock = first != pieces.size() && i >= first && i <= last;
        if (inBlock) continue;
        const TPiece& p = pieces[i];
        // Exponent markers stay in the block handling below.
        if (!p.Literal && (p.Text == u"E" || p.Text == u"e")) break;
        WideString text = p.Literal ? p.Text : (p.Text == u"%" ? u"%" : p.Text == u"@" ? u"" : p.Text);
        (i < first ? prefix : suffix).append(text);
    }
    // With no placeholders, a text-only format shows just its literals, with a minus in front for
    // a negative value when the section shows signs.
    if (first == pieces.size()) {
        // No digits at all: the literals alone, with a sign for a negative.
        return (showMinus && value < 0 ? WideString(u"-") : WideString()).append(prefix).append(suffix);
    }

    int intZeros = 0, intPlaces = 0, decZeros = 0, decPlaces = 0, scaleCommas = 0;
    bool thousands = false, afterDot = false;
    std::u16string decPattern;
    // "#,##0.00" gives intPlaces 4, intZeros 1, thousands set, decPlaces 2 and decZeros 2. "0.0##"
    // gives decZeros 1 of 3 places, since decZeros is the position of the last 0 after the dot. A
    // ? counts as a zero in the integer part.
    for (std::size_t i = first; i <= last; ++i) {
        if (pieces[i].Literal) continue;
        const char16_t c = pieces[i].Text[0];
        if (c == u'.') {
            afterDot = true;
        } else if (c == u',') {
            // A comma followed by more integer placeholders groups thousands;
            // trailing commas scale by 1000 each.
            bool more = false;
            for (std::size_t j = i + 1; j <= last; ++j)
                if (!pieces[j].Literal && pieces[j].Text[0] != u',' && pieces[j].Text[0] != u'.') more = true;
            if (more && !afterDot) {
                thousands = true;
            } else if (!afterDot) {
                ++scaleCommas;
            }
        } else if (afterDot) {
            ++decPlaces;
            decPattern.push_back(c);
            if (c == u'0') decZeros = decPlaces;
        } else {
            ++intPlaces;
            if (c == u'0' || c == u'?') ++intZeros;
        }
    }
    // "0,," has two trailing commas and so divides by a million.
    for (int i = 0; i < scaleCommas; ++i) value /= 1000;

    // Scientific: the exponent pieces follow the block.
    bool scientific = false;
    int expDigits = 0;
    bool expPlus = false;
    std::size_t afterExp = last + 1;
    // Scientific form needs a literal + or - straight after the E; Pieces always makes these signs
    // literal. A + also shows a plus on positive exponents, and the suffix is rebuilt from the
    // pieces after the exponent's digits.
    if (last + 1 < pieces.size() && !pieces[last + 1].Literal &&
        (pieces[last + 1].Text == u"E" || pieces[last + 1].Text == u"e")) {
        std::size_t j = last + 2;
        if (j < pieces.size() && pieces[j].Literal && !pieces[j].Text.empty() &&
            (pieces[j].Text[0] == u'+' || pieces[j].Text[0] == u'-')) {
            expPlus = pieces[j].Text[0] == u'+';
            scientific = true;
            ++j;
        }
        while (j < pieces.size() && !pieces[j].Literal &&
               (pieces[j].Text[0] == u'0' || pieces[j].Text[0] == u'#' || pieces[j].Text[0] == u'?')) {
            ++expDigits;
            ++j;
        }
        afterExp = j;
        suffix.clear();
        for (std::size_t k = afterExp; k < pieces.size(); ++k)
            suffix.append(pieces[k].Literal        ? pieces[k].Text
                          : pieces[k].Text == u"%" ? WideString(u"%")
                                                   : WideString());
    }

    const bool negative = value < 0;
    double a = std::fabs(value);
    int exponent = 0;
    // "0.00E+00" with 12345 gives ip 1, magnitude 4, exponent 4 and mantissa 1.2345, shown as
    // 1.23E+04. "##0.0E+0" has optional integer digits, so its exponent is a multiple of 3, and
    // 12345 shows as 12.3E+3.
    if (scientific && a != 0) {
        const int ip = std::max(intPlaces, 1);
        const int magnitude = static_cast<int>(std::floor(std::log10(a)));
        // With optional integer digits the exponent steps by their count
        // (engineering notation); otherwise the mantissa fills them.
        if (intPlaces > intZeros && ip > 1)
            exponent = static_cast<int>(std::floor(static_cast<double>(magnitude) / ip)) * ip;
        else
            exponent = magnitude - (ip - 1);
        a /= std::pow(10.0, exponent);
        // Rounding may carry into another digit.
        if (std::stod(FixedHalfAway(a, decPlaces)) >= std::pow(10.0, ip)) {
            exponent += intPlaces > intZeros && ip > 1 ? ip : 1;
            a /= intPlaces > intZeros && ip > 1 ? std::pow(10.0, ip) : 10;
        }
    }
    std::string digits = FixedHalfAway(a, decPlaces);
    std::string intPart = digits.substr(0, digits.find('.'));
    std::string decPart =
        digits.find('.') == std::string::npos ? std::string() : digits.substr(digits.find('.') + 1);
    // Trailing decimals beyond the zero placeholders drop when zero.
    while (static_cast<int>(decPart.size()) > decZeros && !decPart.empty() && decPart.back() == '0')
        decPart.pop_back();
    // Without a zero placeholder a zero integer part vanishes, so "#.##" shows 0.5 as .5. Zero
    // placeholders pad instead, so "000" shows 7 as 007.
    if (intPart == "0" && intZeros == 0) intPart.clear();
    while (static_cast<int>(intPart.size()) < intZeros) intPart.insert(intPart.begin(), '0');
    // Groups from the right: "1234567" becomes "1,234,567".
    if (thousands) {
        std::string grouped;
        const std::size_t n = intPart.size();
        for (std::size_t i = 0; i < n; ++i) {
            grouped.push_back(intPart[i]);
            if ((n - i - 1) % 3 == 0 && i + 1 < n) grouped.push_back(',');
        }
        intPart = grouped;
    }
    std::string body = intPart;
    // The dot stays whenever the pattern has decimal places, even with no digits after it, so
    // "#.##" shows 2 as "2.".
    if (decPlaces > 0 && (!decPart.empty() || decZeros > 0))
        body.append(".").append(decPart);
    else if (decPlaces > 0)
        body.append(".");
    if (scientific) {
        body.append("E").append(exponent < 0 ? "-" : (expPlus ? "+" : ""));
        std::string e = std::to_string(std::abs(exponent));
        while (static_cast<int>(e.size()) < expDigits) e.insert(e.begin(), '0');
        body.append(e);
    }
    // A value that rounds to zero shows no sign.
    bool allZero = true;
    for (char c : body)
        if (c >= '1' && c <= '9') allZero = false;
    WideString out = prefix;
    // The minus goes before the prefix, so "$#,##0" shows -5 as -$5.
    if (negative && showMinus && !allZero) out.insert(out.begin(), u'-');
    out.append(Utf8ToUtf16(body)).append(suffix);
    return out;
}

}  // namespace

WideString FormatGeneral(double v) {
    if (!std::isfinite(v)) return u"#NUM!";
    if (v == 0) return u"0";
    std::string fixedBest, sciBest;
    for (int d = 10; d >= 0; --d) {
        std::string s = ToChars(v, std::chars_format::fixed, d);
        TrimFraction(s);
        if (s.size() <= 11) {
            if (s != "0" && s != "-0") fixedBest = s;
            break;
        }
    }
    for (int d = 5; d >= 0; --d) {
        const std::string s = Scientific(v, d);
        if (s.size() <= 11) {
            sciBest = s;
            break;
        }
    }
    if (fixedBest.empty()) return Utf8ToUtf16(sciBest);
    if (sciBest.empty() || SignificantDigits(fixedBest) >= SignificantDigits(sciBest))
        return Utf8ToUtf16(fixedBest);
    return Utf8ToUtf16(sciBest);
}

// Writes up to 15 significant digits in the shortest general form, with an upper-case E, so
// 0.1+0.2 gives 0.3.
WideString FormatFormulaNumber(double v) {
    if (!std::isfinite(v)) return u"#NUM!";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    std::string s(buf, r.ptr);
    const std::size_t e = s.find('e');
    if (e != std::string::npos) s[e] = 'E';
    return Utf8ToUtf16(s);
}

// Only the first section decides.
bool IsDateFormat(std::u16string_view format) {
    const auto sections = SplitSections(format);
    return !sections.empty() && IsDateSection(Pieces(sections[0]));
}

WideString FormatNumber(double value, std::u16string_view format, bool date1904) {
    if (format.empty() || AnsiCompareText(format, u"General") == 0) return FormatGeneral(value);
    const auto sections = SplitSections(format);
    std::size_t index = 0;
    bool showMinus = true;
    // A negative value with two or more sections uses the second and drops its own minus, leaving
    // the section's literals to show any sign. Zero with three or more sections uses the third.
    // Otherwise the first section is used, where a negative keeps its minus.
    if (value < 0 && sections.size() >= 2) {
        index = 1;
        showMinus = false;
    } else if (value == 0 && sections.size() >= 3) {
        index = 2;
    }
    std::u16string_view section = sections[index];
    if (AnsiCompareText(section, u"General") == 0 || section.find(u'@') != std::u16string_view::npos) {
        WideString g = FormatGeneral(showMinus ? value : std::fabs(value));
        return g;
    }
    const std::vector<TPiece> pieces = Pieces(section);
    // A date section whose serial is out of range falls back to General.
    if (IsDateSection(pieces)) {
        WideString out;
        if (FormatDate(value, pieces, date1904, out)) return out;
        return FormatGeneral(value);
    }
    return FormatNumberSection(showMinus ? value : std::fabs(value), pieces, showMinus);
}

// Text is shaped only by a fourth section, or by a single section containing @; any other format
// returns it unchanged. Literals print, @ inserts the text, and other pattern characters are
// dropped.
WideString FormatText(std::u16string_view text, std::u16string_view format) {
    const auto sections = SplitSections(format);
    std::u16string_view section;
    if (sections.size() >= 4)
        section = sections[3];
    else if (sections.size() == 1 && sections[0].find(u'@') != std::u16string::npos)
        section = sections[0];
    else
        return WideString(text);
    WideString out;
    for (const TPiece& p : Pieces(section)) {
        if (p.Literal)
            out.append(p.Text);
        else if (p.Text == u"@")
            out.append(text);
    }
    return out;
}

}  // namespace kiv::office
