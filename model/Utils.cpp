// Sections follow the header: column letters and labels, formula text, the
// keystroke filter, searching and replacing, numbers, bits.
#include "model/Utils.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "dataops/FormulaScanner.h"
#include "platform/core/Classes.h"
#include "platform/core/Strings.h"

namespace kiv {

namespace {

bool isAsciiLetter(WideChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isDigit(WideChar c) { return c >= u'0' && c <= u'9'; }

WideString asciiText(const std::string& s) { return WideString(s.begin(), s.end()); }

}  // namespace

// ---- Column letters and cell labels ----

WideString ColToColText(int Col) {
    WideString text;
    // Bijective base 26: 0 is "A", 25 "Z", 26 "AA" (26 % 26 gives A, then 26 / 26 - 1 = 0 gives
    // the leading A), 27 "AB"; a negative column gives an empty text.
    while (Col >= 0) {
        text.insert(text.begin(), static_cast<WideChar>(u'A' + Col % 26));
        Col = Col / 26 - 1;
    }
    return text;
}

int ColTextToCol(std::u16string_view Text) {
    Int64 value = 0;
    for (const WideChar c : Text) {
        const WideChar upper = c >= u'a' && c <= u'z' ? static_cast<WideChar>(c - 32) : c;
        // Each letter adds its value, A = 1 to Z = 26, after lower case is folded; e.g. "AA" gives
        // 1 * 26 + 1 = 27, answered as column 26.
        value = value * 26 + (static_cast<Int64>(upper) - 64);
        // Checked after every letter, so a long run of letters answers -1 instead of overflowing;
        // an empty text also ends at 0 - 1 = -1.
        if (value > INT_MAX || value < INT_MIN) return -1;
    }
    return static_cast<int>(value - 1);
}

bool IsCellLabel(std::u16string_view Text) {
    if (Text.empty()) return false;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        const WideChar c = Text[i];
        // The first character must be a letter, later ones letters or digits, and the text must
        // end in a digit; "A1B2" passes here, and ParseColRow then leaves its Row at -1.
        if (!isAsciiLetter(c) && (i == 0 || !isDigit(c))) return false;
    }
    return isDigit(Text.back());
}

void ParseColRow(std::u16string_view Label, int& Col, int& Row) {
    Col = -1;
    Row = -1;
    std::size_t letters = 0;
    while (letters < Label.size() && isAsciiLetter(Label[letters])) ++letters;
    if (letters > 0) Col = ColTextToCol(Label.substr(0, letters));
    const std::u16string_view rowPart = Label.substr(letters);
    if (rowPart.empty()) return;
    Int64 row = 0;
    for (const WideChar c : rowPart) {
        if (!isDigit(c)) return;
        row = row * 10 + (c - u'0');
        if (row > INT_MAX) return;  // no row of a grid: not a row at all
    }
    // Row is the number as written, 1-based: "B12" gives Col 1 and Row 12.
    Row = static_cast<int>(row);
}

WideString GetCellLabel(int Row, int Col) {
    if (Row < 0 || Col < 0) return {};
    // The row is shown 1-based, so Row 0 and Col 0 give "A1"; Int64 keeps Row INT_MAX from
    // overflowing the + 1.
    return ColToColText(Col) + asciiText(std::to_string(static_cast<Int64>(Row) + 1));
}

WideString IncFormulaRow(const WideString& Formula, int Offset) {
    if (!IsFormulaText(Formula)) return Formula;
    // Each delimiter is a token of its own and so is the text between two of
    // them.  The formula scanner's rule decides, ":" included, so a character
    // above U+00FF (ANSI "*") delimits too: "合A1" is two tokens and A1
    // moves.  The character itself is kept in the result.
    const std::u16string_view body = std::u16string_view(Formula).substr(1);
    WideString result = u"=";
    // A token followed by "(" names a function (LOG10, ATAN2), never a cell.
    auto emitToken = [&](std::u16string_view token, bool call) {
        int col = -1;
        int row = -1;
        // Only a token that is a whole cell label and not a function name is parsed; anything else
        // is copied as it stands.
        if (!call && IsCellLabel(token)) ParseColRow(token, col, row);
        if (col == -1 || row == -1) {
            result += token;
            return;
        }
        // Back to 0-based, then shifted: "A1" with Offset 2 gives row 2, written "A3"; with Offset
        // -1 it falls below 0 and becomes the invalid-reference text.
        const Int64 newRow = static_cast<Int64>(row) - 1 + Offset;
        if (newRow < 0 || newRow > INT_MAX - 1) {
            result += InvalidReferenceText;
        } else {
            result += GetCellLabel(static_cast<int>(newRow), col);
        }
    };
    std::size_t start = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (!IsFormulaDelimiter(body[i], true)) continue;
        // The delimiter is copied right after the token it ends, so the result keeps the formula's
        // operators and spacing.
        emitToken(body.substr(start, i - start), body[i] == u'(');
        result += body[i];
        start = i + 1;
    }
    emitToken(body.substr(start), false);
    return result;
}

// ---- Formula text ----

WideString ConvertCellText(const WideString& Text) {
    if (Text.size() < 2 || Text[0] != u'\'') return Text;
    std::size_t i = 1;
    while (i < Text.size() && Text[i] == u'\'') ++i;
    // Only runs of apostrophes directly before "=" qualify: "'=1+2" shows "=1+2" and "''=x" shows
    // "'=x"; "'abc" stays as typed.
    if (i == Text.size() || Text[i] != u'=') return Text;
    WideString shown = Text;
    shown.erase(i - 1, 1);  // the apostrophe directly before the "="
    return shown;
}

// ---- Keystroke filter ----

namespace {

bool isFloatLike(TValueType t) {
    return t == vtFloat || t == vtCurrency || t == vtPercent || t == vtChineseCurrency ||
           t == vtChineseLongCurr || t == vtChineseShortCurr;
}

// Which keys each value type accepts; emptyText lets the negative types take only "-" or "=" as
// the first key.
bool keyAllowed(TValueType t, WideChar key, bool emptyText) {
    const bool digit = isDigit(key);
    switch (t) {
        case vtWord:
            return digit;
        case vtInteger:
            return digit || key == u'+' || key == u'-';
        case vtNegInt:
            return emptyText ? key == u'-' || key == u'=' : digit || key == u'-';
        case vtPosFloat:
            return digit || key == u'+' || key == u'.';
        case vtNegFloat:
            return emptyText ? key == u'-' || key == u'=' : digit || key == u'-' || key == u'.';
        default:
            // Currency, percent and the other float-like types take digits, signs and the point;
            // any remaining type takes every key.
            return isFloatLike(t) ? digit || key == u'+' || key == u'-' || key == u'.' : true;
    }
}

}  // namespace

void MxFormatKeyPress(std::u16string_view Text, int SelStart, int SelLength, WideChar& Key,
                      TValueType ValueType, int Digits, bool AllowLeadingPoint) {
    if (Key < 32) return;
    if (Text.empty() && Key == u'=') return;  // a formula starts
    const bool formula = IsFormulaText(Text) || Text == u"=";
    // While a formula is typed every key but "=" passes; a further "=" falls through to the type
    // filter.
    if (formula && Key != u'=') return;  // a formula being typed
    if (ValueType == vtString || ValueType == vtChineseDate) return;

    if (!keyAllowed(ValueType, Key, Text.empty())) {
        // A refused "=" survives only at the start of a text that does not already begin with "=",
        // so a formula can still be started in a number cell.
        const bool formulaStart = Key == u'=' && SelStart == 0 && (Text.empty() || Text[0] != u'=');
        if (!formulaStart) Key = 0;
        return;
    }
    if (Key == u'-' || Key == u'+') {
        const bool hasSign = Text.find_first_of(u"+-") != std::u16string_view::npos;
        // A sign is taken only at the very start, and not when the text already has one unless
        // some text is selected.
        if (SelStart > 0 || (hasSign && SelLength == 0)) Key = 0;
        return;
    }
    if (Key == u'.' && isFloatLike(ValueType)) {
        // A second point is refused, and so is a leading point unless AllowLeadingPoint is set.
        if (Text.find(u'.') != std::u16string_view::npos || (SelStart == 0 && !AllowLeadingPoint)) {
            Key = 0;
            return;
        }
    }
    const bool decimalTyped = isFloatLike(ValueType) || ValueType == vtPosFloat || ValueType == vtNegFloat;
    // With no selection and the caret at or after the point, a digit beyond Digits decimals is
    // refused: "3.14", Digits 2, caret 4 gives point 2 and 2 characters after it, so Key becomes
    // 0.
    if (Digits > 0 && static_cast<Int64>(SelStart) + SelLength > 0 && decimalTyped && SelLength == 0) {
        const int point = CharPos(u'.', Text);
        if (point > 0 && point <= SelStart && Digits <= static_cast<int>(Text.size()) - point) Key = 0;
    }
}

// ---- Searching and replacing ----

int CharPos(WideChar Ch, std::u16string_view S) {
    const auto at = S.find(Ch);
    // Positions are 1-based and 0 means not found, as in every search in this section.
    return at == std::u16string_view::npos ? 0 : static_cast<int>(at) + 1;
}

int CharPosFrom(std::u16string_view S, WideChar Ch, int From) {
    const std::size_t from = From < 1 ? 0 : static_cast<std::size_t>(From) - 1;
    if (from >= S.size()) return 0;
    const auto at = S.find(Ch, from);
    return at == std::u16string_view::npos ? 0 : static_cast<int>(at) + 1;
}

int WidePosEx(std::u16string_view Sub, std::u16string_view S, int From) {
    // From may be one past the end, where a non-empty Sub is never found, so it answers 0; e.g.
    // Sub "b" in "abcb" from 3 answers 4.
    if (Sub.empty() || From < 1 || static_cast<std::size_t>(From) > S.size() + 1) return 0;
    const auto at = S.find(Sub, static_cast<std::size_t>(From) - 1);
    return at == std::u16string_view::npos ? 0 : static_cast<int>(at) + 1;
}

int WidePosExIC(std::u16string_view Sub, std::u16string_view S, int From) {
    return WidePosEx(UpperCaseWide(Sub), UpperCaseWide(S), From);
}

WideString UpperCaseWide(std::u16string_view S) { return WideUpperCase(S); }

int PosOfChars(std::u16string_view S, std::u16string_view Chars, int Start) {
    const std::size_t from = Start < 1 ? 0 : static_cast<std::size_t>(Start) - 1;
    if (S.empty() || from >= S.size()) return 0;
    const auto at = S.find_first_of(Chars, from);
    return at == std::u16string_view::npos ? 0 : static_cast<int>(at) + 1;
}

int LastPosOfChars(std::u16string_view S, std::u16string_view Chars, int Start) {
    const std::size_t from = Start < 1 ? 0 : static_cast<std::size_t>(Start) - 1;
    if (S.empty() || from >= S.size()) return 0;
    // Searches backward from Start, so the hit is the last of Chars at or before Start; "a,b,c"
    // with "," and Start 3 answers 2.
    const auto at = S.find_last_of(Chars, from);
    return at == std::u16string_view::npos ? 0 : static_cast<int>(at) + 1;
}

WideString ReplaceStr(std::u16string_view S, std::u16string_view OldPattern, std::u16string_view NewPattern) {
    if (OldPattern.empty()) return WideString(S);
    std::vector<std::size_t> hits;
    for (auto at = S.find(OldPattern); at != std::u16string_view::npos;
         at = S.find(OldPattern, at + OldPattern.size())) {
        hits.push_back(at);
    }
    if (hits.empty()) return WideString(S);
    WideString out;
    out.reserve(S.size() - hits.size() * OldPattern.size() + hits.size() * NewPattern.size());
    std::size_t done = 0;
    for (const std::size_t at : hits) {
        out.append(S.substr(done, at - done));
        out.append(NewPattern);
        done = at + OldPattern.size();
    }
    out.append(S.substr(done));
    return out;
}

void ParseString(std::u16string_view S, std::u16string_view Separator, TStrings& List) {
    List.Clear();
    std::size_t start = 0;
    if (!Separator.empty()) {
        // Empty pieces between or before separators are kept, but a trailing empty piece is not:
        // "a,,b," gives "a", "", "b".
        for (auto at = S.find(Separator); at != std::u16string_view::npos; at = S.find(Separator, start)) {
            List.Add(WideString(S.substr(start, at - start)));
            start = at + Separator.size();
        }
    }
    if (start < S.size()) List.Add(WideString(S.substr(start)));
}

namespace {

// Whether `part` matches Text at `at`, WildChar standing for any one character.
bool matchesAt(std::u16string_view text, std::size_t at, std::u16string_view part, WideChar wildChar) {
    if (at > text.size() || part.size() > text.size() - at) return false;
    for (std::size_t i = 0; i < part.size(); ++i) {
        if (part[i] != wildChar && part[i] != text[at + i]) return false;
    }
    return true;
}

}  // namespace

bool MatchStr(std::u16string_view Text, std::u16string_view Pattern, WideChar WildChar,
              WideChar WildSequence) {
    if (Pattern.empty()) return false;
    if (Pattern.find(WildSequence) == std::u16string_view::npos) {
        // Without a sequence wildcard the pattern must match the whole text character for
        // character, so an empty text never matches.
        return !Text.empty() && Text.size() == Pattern.size() && matchesAt(Text, 0, Pattern, WildChar);
    }
    // The parts between runs of WildSequence.
    std::vector<std::u16string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto at = Pattern.find(WildSequence, start);
        if (at == std::u16string_view::npos) {
            parts.push_back(Pattern.substr(start));
            break;
        }
        parts.push_back(Pattern.substr(start, at - start));
        // Consecutive sequence wildcards collapse, so "a**b" splits like "a*b".
        start = at;
        while (start < Pattern.size() && Pattern[start] == WildSequence) ++start;
    }
    // The first part is anchored at the start and the last at the end; middle parts take their
    // first match left to right: "a*b*c" against "axbyc" puts b at index 2 and c at 4.
    if (!matchesAt(Text, 0, parts.front(), WildChar)) return false;
    std::size_t pos = parts.front().size();
    for (std::size_t k = 1; k + 1 < parts.size(); ++k) {
        const std::u16string_view part = parts[k];
        std::size_t at = pos;
        while (at + part.size() <= Text.size() && !matchesAt(Text, at, part, WildChar)) ++at;
        if (at + part.size() > Text.size()) return false;
        pos = at + part.size();
    }
    const std::u16string_view last = parts.back();
    if (last.empty()) return true;
    return last.size() <= Text.size() - pos && matchesAt(Text, Text.size() - last.size(), last, WildChar);
}

// ---- Numbers and characters ----

bool IsNumber(std::u16string_view Text) {
    if (Text.empty()) return false;
    bool point = false;
    bool digit = false;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        const WideChar c = Text[i];
        if (isDigit(c)) {
            digit = true;
        } else if (c == u'.') {
            // At most one point and a sign only in front, with at least one digit: "-1.5" and ".5"
            // pass, "+" and "1e3" do not.
            if (point) return false;
            point = true;
        } else if (c == u'+' || c == u'-') {
            if (i != 0) return false;
        } else {
            return false;
        }
    }
    return digit;
}

WideString StripCommas(std::u16string_view Text) {
    WideString out;
    out.reserve(Text.size());
    for (const WideChar c : Text) {
        // Every comma goes, wherever it stands, so "1,2,3" and "12,3" both give "123".
        if (c != u',') out += c;
    }
    return out;
}

char WideCharToAnsiChar(WideChar Ch) { return Ch < 256 ? static_cast<char>(Ch) : '*'; }

// ---- Bits ----

Cardinal SetBit(Cardinal Value, int n) { return n >= 0 && n < 32 ? Value | (Cardinal{1} << n) : Value; }

// Bit numbers outside 0 to 31 leave Value unchanged, which also keeps the shift in range.
Cardinal ClearBit(Cardinal Value, int n) { return n >= 0 && n < 32 ? Value & ~(Cardinal{1} << n) : Value; }

int GetBit(Cardinal Value, int n) { return n >= 0 && n < 32 ? static_cast<int>((Value >> n) & 1u) : 0; }

namespace {
// Bit n lives in word n / 32 at position n % 32; a negative n or one past the last word is
// outside.
bool inBits(std::size_t words, int n) { return n >= 0 && static_cast<std::size_t>(n) / 32 < words; }
}  // namespace

bool TestAndSetBit(std::span<Cardinal> Bits, int n) {
    if (!inBits(Bits.size(), n)) return false;
    Cardinal& word = Bits[static_cast<std::size_t>(n) / 32];
    const Cardinal mask = Cardinal{1} << (n % 32);
    const bool old = (word & mask) != 0;
    word |= mask;
    // Answers the bit as it was before setting, so a first visit answers false.
    return old;
}

bool TestBit(std::span<const Cardinal> Bits, int n) {
    return inBits(Bits.size(), n) && (Bits[static_cast<std::size_t>(n) / 32] >> (n % 32) & 1u) != 0;
}

void SetBitRange(std::span<Cardinal> Bits, int Low, int High) {
    if (Bits.empty()) return;
    // The range is clamped to the bits the span holds; e.g. Low 30 and High 33 in two words set
    // bits 30 and 31 of word 0 and bits 0 and 1 of word 1.
    const Int64 last = static_cast<Int64>(Bits.size()) * 32 - 1;
    const Int64 low = std::max<Int64>(Low, 0);
    const Int64 high = std::min<Int64>(High, last);
    if (low > high) return;
    const std::size_t firstWord = static_cast<std::size_t>(low / 32);
    const std::size_t lastWord = static_cast<std::size_t>(high / 32);
    for (std::size_t w = firstWord; w <= lastWord; ++w) {
        Cardinal mask = ~Cardinal{0};
        if (w == firstWord) mask &= ~Cardinal{0} << (low % 32);
        if (w == lastWord) mask &= ~Cardinal{0} >> (31 - high % 32);
        Bits[w] |= mask;
    }
}

}  // namespace kiv
