// A recursive-descent recogniser of the formulas the engine stores.  It
// builds nothing: the formula is kept as written and recalculated by the
// application that opens the file.
#include "platform/office/FormulaCheck.h"

#include <algorithm>
#include <array>

#include "platform/core/Strings.h"
#include "platform/office/Workbook.h"

namespace kiv::office {

namespace {

// The grid's formula evaluator's functions that spreadsheets share, and the
// common logical and counting ones.
constexpr std::array<std::u16string_view, 53> kFunctions = {
    u"ABS",    u"ACOS",    u"ACOSH",   u"AND",         u"ASIN",        u"ASINH", u"ATAN",   u"ATAN2",
    u"ATANH",  u"AVERAGE", u"CEILING", u"COMBIN",      u"CONCATENATE", u"COS",   u"COSH",   u"COUNT",
    u"COUNTA", u"DEGREES", u"EXP",     u"FACT",        u"FACTDOUBLE",  u"FIND",  u"FLOOR",  u"GCD",
    u"IF",     u"INT",     u"LCM",     u"LEFT",        u"LEN",         u"LN",    u"LOG",    u"LOG10",
    u"LOWER",  u"MAX",     u"MID",     u"MIN",         u"MOD",         u"NOT",   u"OR",     u"PI",
    u"POWER",  u"RADIANS", u"RAND",    u"RANDBETWEEN", u"RIGHT",       u"ROUND", u"SEARCH", u"SIN",
    u"SINH",   u"SQRT",    u"SUM",     u"TAN",         u"TANH",
};
// A second table that IsKnownFunction searches alongside kFunctions. Both tables hold upper-case
// names and match exactly, so callers upper-case a name first.
constexpr std::array<std::u16string_view, 5> kMoreFunctions = {u"TEXT", u"TRIM", u"TRUNC", u"UPPER",
                                                               u"VALUE"};

// Checks one formula by descending through the precedence levels, lowest first: comparison, then
// &, + and -, * and /, ^, unary signs with postfix %, and last the operands. Each level returns
// with Pos just past what it matched. A failure throws Fault, so the first bad spot ends the whole
// check.
class TParser {
public:
    explicit TParser(std::u16string_view f) : F(f) {}

    // Succeeds only when the text holds exactly one expression. Blank input fails as empty, and
    // text left after a complete expression fails, so "1 2" reports unexpected text once "1" is
    // consumed.
    bool Run(WideString& error) {
        try {
            Skip();
            if (Pos >= F.size()) throw Fault(u"the formula is empty");
            Expr();
            Skip();
            if (Pos < F.size()) throw Fault(u"unexpected text");
            return true;
        } catch (const Fault& e) {
            error = e.Text;
            return false;
        }
    }

private:
    struct Fault {
        explicit Fault(WideString text) : Text(std::move(text)) {}
        WideString Text;
    };

    // Only space, tab, CR and LF count as blanks, so any other character ends the skip.
    void Skip() {
        while (Pos < F.size() && (F[Pos] == u' ' || F[Pos] == u'\n' || F[Pos] == u'\r' || F[Pos] == u'\t'))
            ++Pos;
    }
    // Skips blanks even when the match fails, which leaves Pos at the next token for the caller's
    // next test.
    bool Eat(std::u16string_view op) {
        Skip();
        if (F.substr(Pos, op.size()) == op) {
            Pos += op.size();
            return true;
        }
        return false;
    }

    void Expr() {
        Concat();
        for (;;) {
            // Two-character operators are tried before their one-character prefixes; otherwise "<"
            // would match first and leave ">" or "=" as a missing operand.
            if (Eat(u"<>") || Eat(u"<=") || Eat(u">=") || Eat(u"=") || Eat(u"<") || Eat(u">"))
                Concat();
            else
                return;
        }
    }
    void Concat() {
        Additive();
        while (Eat(u"&")) Additive();
    }
    void Additive() {
        Term();
        while (Eat(u"+") || Eat(u"-")) Term();
    }
    void Term() {
        Power();
        while (Eat(u"*") || Eat(u"/")) Power();
    }
    void Power() {
        Unary();
        while (Eat(u"^")) Unary();
    }
    // Signs recurse, so "--1" is accepted. Because Power calls this level, a sign binds tighter
    // than ^ here.
    void Unary() {
        if (Eat(u"+") || Eat(u"-")) {
            Unary();
            return;
        }
        Primary();
        // Consumes any run of postfix percent signs. The body is empty because recognising them
        // needs no action.
        while (Eat(u"%")) {
        }
    }

    void Primary() {
        Skip();
        if (Pos >= F.size()) throw Fault(u"an operand is missing");
        const char16_t c = F[Pos];
        if (c == u'(') {
            ++Pos;
            Expr();
            if (!Eat(u")")) throw Fault(u"a parenthesis is not closed");
            return;
        }
        // Inside a string, a doubled quote stands for one quote and does not close the string.
        if (c == u'"') {
            ++Pos;
            for (;;) {
                if (Pos >= F.size()) throw Fault(u"a string is not closed");
                if (F[Pos] == u'"') {
                    if (Pos + 1 < F.size() && F[Pos + 1] == u'"') {
                        Pos += 2;
                        continue;
                    }
                    ++Pos;
                    return;
                }
                ++Pos;
            }
        }
        if ((c >= u'0' && c <= u'9') || c == u'.') {
            Number();
            return;
        }
        // A word may hold letters, digits, $, _ and dots. If an opening parenthesis follows it
        // (blanks allowed between), it is a call; otherwise it must be TRUE, FALSE or a cell
        // address.
        if (c == u'$' || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_') {
            const std::size_t start = Pos;
            while (Pos < F.size() &&
                   (F[Pos] == u'$' || F[Pos] == u'_' || F[Pos] == u'.' ||
                    (F[Pos] >= u'0' && F[Pos] <= u'9') || (F[Pos] >= u'A' && F[Pos] <= u'Z') ||
                    (F[Pos] >= u'a' && F[Pos] <= u'z')))
                ++Pos;
            const std::u16string_view word = F.substr(start, Pos - start);
            Skip();
            if (Pos < F.size() && F[Pos] == u'(') {
                // Function names match whatever their case, because the word is upper-cased before
                // the table lookup. An empty argument list is accepted; otherwise the arguments
                // are comma-separated expressions.
                const WideString name = UpperCase(word);
                if (!IsKnownFunction(name)) throw Fault(WideString(u"unknown function ").append(word));
                ++Pos;
                if (Eat(u")")) return;
                do {
                    Expr();
                } while (Eat(u","));
                if (!Eat(u")")) throw Fault(u"a call is not closed");
                return;
            }
            const WideString upper = UpperCase(word);
            if (upper == u"TRUE" || upper == u"FALSE") return;
            int row = 0, col = 0;
            // The row and column are only checked, not kept. A word that ParseCellAddress rejects
            // is reported as an unknown name.
            if (!ParseCellAddress(word, row, col)) throw Fault(WideString(u"unknown name ").append(word));
            // The second end of a range is scanned without dots or underscores.
            if (Eat(u":")) {
                Skip();
                const std::size_t s2 = Pos;
                while (Pos < F.size() &&
                       (F[Pos] == u'$' || (F[Pos] >= u'0' && F[Pos] <= u'9') ||
                        (F[Pos] >= u'A' && F[Pos] <= u'Z') || (F[Pos] >= u'a' && F[Pos] <= u'z')))
                    ++Pos;
                if (!ParseCellAddress(F.substr(s2, Pos - s2), row, col)) throw Fault(u"a range is malformed");
            }
            return;
        }
        throw Fault(WideString(u"unexpected character ").append(1, c));
    }

    // Accepts digits with an optional fraction, rejects a lone ".", and needs at least one digit
    // after an exponent marker. So "1.5E+3" and "2." pass, while "1E" and "." fail.
    void Number() {
        const std::size_t start = Pos;
        while (Pos < F.size() && F[Pos] >= u'0' && F[Pos] <= u'9') ++Pos;
        if (Pos < F.size() && F[Pos] == u'.') {
            ++Pos;
            while (Pos < F.size() && F[Pos] >= u'0' && F[Pos] <= u'9') ++Pos;
        }
        if (Pos - start == 1 && F[start] == u'.') throw Fault(u"a number is malformed");
        if (Pos < F.size() && (F[Pos] == u'E' || F[Pos] == u'e')) {
            ++Pos;
            if (Pos < F.size() && (F[Pos] == u'+' || F[Pos] == u'-')) ++Pos;
            const std::size_t digits = Pos;
            while (Pos < F.size() && F[Pos] >= u'0' && F[Pos] <= u'9') ++Pos;
            if (Pos == digits) throw Fault(u"a number is malformed");
        }
    }

    std::u16string_view F;
    std::size_t Pos = 0;
};

}  // namespace

bool IsKnownFunction(std::u16string_view name) {
    return std::find(kFunctions.begin(), kFunctions.end(), name) != kFunctions.end() ||
           std::find(kMoreFunctions.begin(), kMoreFunctions.end(), name) != kMoreFunctions.end();
}

// Uses a new parser for each call, so no state carries over between checks.
bool CheckFormula(std::u16string_view formula, WideString& error) { return TParser(formula).Run(error); }

}  // namespace kiv::office
