// FormulaScanner: the pieces of formula bodies (quoted text, labels, ranges,
// "Above"), hostile texts, and compiled formulas run with slot values.
#include <gtest/gtest.h>

#include <string>

#include "dataops/FormulaScanner.h"
#include "platform/core/Strings.h"

namespace kiv {
namespace {

// One line per piece: "Q:<text>", "L:<row>,<col>", "R:<top>,<left>-<bottom>,<right>", "A" (Above,
// "A!" when it cannot become a range), in text order; then "malformed" or "empty()" when set.
std::string describe(std::u16string_view body) {
    // Walks the pieces in text order, joining one token per piece with single spaces, then adds
    // the two flags. A body with no pieces and no flags therefore gives the empty string that
    // several cases expect.
    const TFormulaScan scan = ScanFormula(body);
    std::string out;
    for (const TFormulaPiece& p : scan.Pieces) {
        if (!out.empty()) out += ' ';
        switch (p.Kind) {
            case TFormulaPieceKind::Quoted:
                // QuotedText reads the piece's characters back out of the body, which is why the
                // body is passed along with the piece.
                out += "Q:" + Utf16ToUtf8(QuotedText(body, p));
                break;
            case TFormulaPieceKind::Label:
                // Row and Col are zero-based. "A1" gives 0,0 and "A0" gives row -1. For "LOG10"
                // the letters count as 12*676+15*26+7-1 = 8508 and the row as 10-1 = 9.
                out += "L:" + std::to_string(p.Row) + "," + std::to_string(p.Col);
                break;
            // A range holds the smallest and largest row and column over all of its parts.
            // "SUM(A1:C1:B4)" gives rows 0..3 and columns 0..2, and B3:A1 gives the same as A1:B3.
            case TFormulaPieceKind::Range:
                out += "R:" + std::to_string(p.Top) + "," + std::to_string(p.Left) + "-" +
                       std::to_string(p.Bottom) + "," + std::to_string(p.Right);
                break;
            case TFormulaPieceKind::Above:
                out += p.Bounded ? "A" : "A!";
                break;
        }
    }
    // Flags follow every piece. A malformed range still leaves each of its labels as a piece of
    // its own, as the "spaces in a range" case shows.
    if (scan.Malformed) out += out.empty() ? "malformed" : " malformed";
    if (scan.EmptyCall) out += out.empty() ? "empty()" : " empty()";
    return out;
}

struct ScanCase {
    const char* name;
    const char16_t* body;
    const char* expected;
};

TEST(FormulaScanner, Pieces) {
    const ScanCase cases[] = {
        {"labels between operators", u"A1*3+b2", "L:0,0 L:1,1"},
        {"labels are trimmed", u" A9 * 2", "L:8,0"},
        {"a range between brackets", u"SUM(A1:B3)", "R:0,0-2,1"},
        {"range parts in any order", u"SUM(B3:A1)", "R:0,0-2,1"},
        {"three parts", u"SUM(A1:C1:B4)", "R:0,0-3,2"},
        {"ranges beside arguments", u"MAX(A1:A3,C2)", "R:0,0-2,0 L:1,2"},
        {"quoted text is one piece", u"\"R&D \"&C5", "Q:R&D  L:4,2"},
        {"a label inside quotes is text", u"\"(A9)\"&C1", "Q:(A9) L:0,2"},
        {"a colon inside quotes is text", u"\"at 12:30\"", "Q:at 12:30"},
        {"an unclosed quote runs to the end", u"A1&\"abc", "L:0,0 Q:abc"},
        {"Above in brackets", u"SUM(Above)", "A"},
        {"Above alone, without brackets", u"Above", "A!"},
        {"Above before an operator is a name", u"Above+1", ""},
        {"Above is case-sensitive", u"SUM(above)", ""},
        {"Above glued to a letter is a name", u"SUM(Abover)", ""},
        {"spaces in a range", u"SUM(A1 : A3)", "L:0,0 L:2,0 malformed"},
        {"a range without delimiters", u"A1:A3", "L:0,0 L:2,0 malformed"},
        {"a number in a range", u"SUM(1:A3)", "L:2,0 malformed"},
        {"a part without a row", u"SUM(A:A3)", "L:2,0 malformed"},
        {"an empty call", u"PI()", "empty()"},
        {"spaces in an empty call", u"PI(   )", "empty()"},
        {"brackets inside quotes", u"\"()\"", "Q:()"},
        {"a comma is a delimiter", u"1,000+1", ""},
        {"a name before \"(\" is a function, digits or not", u"LOG10(A1)+ATAN2 (B2,A1)", "L:0,0 L:1,1 L:0,0"},
        {"a label not followed by \"(\" stays a label", u"LOG10+A1", "L:9,8508 L:0,0"},
        {"a wide character delimits", u"合A1", "L:0,0"},
        {"row 0 written", u"A0+1", "L:-1,0"},
        {"dollar signs are no label", u"$A$1", ""},
    };
    // Whole strings are compared, so an extra or missing piece, or a piece out of text order,
    // fails under the case's name.
    for (const ScanCase& c : cases) EXPECT_EQ(describe(c.body), c.expected) << c.name;
}

// Texts built to break a scanner: each scans without a crash and gives
// pieces inside the text.
TEST(FormulaScanner, HostileTextsScanInsideTheText) {
    // These bodies cover a bracket nesting 5000 deep, a run of 3000 colons, row and column numbers
    // far past any int, and lone quotes. Only piece and part bounds are checked, along with the
    // absence of a crash.
    const std::u16string hostile[] = {
        u"\"",
        u"\"\"\"",
        u":",
        u"(:)",
        u"(((((:)))))",
        u",:,",
        u"SUM(A1:XFD2147483647)",
        u"SUM(A99999999999999:B1)",
        u"SUM(ZZZZZZZZZZZZZZ1:A1)",
        u"Above",
        u"(Above:Above)",
        u"(\":\")",
        u"A1:\"",
        std::u16string(5000, u'(') + u"A1" + std::u16string(5000, u')'),
        std::u16string(3000, u':'),
        u"\uFFFF\uFFFF",
    };
    for (const std::u16string& body : hostile) {
        const TFormulaScan scan = ScanFormula(body);
        // Start plus Length must stay within the body, even for an unclosed quote or a label that
        // overflows.
        for (const TFormulaPiece& p : scan.Pieces) EXPECT_LE(p.Start + p.Length, body.size());
        for (const TFormulaLabel& l : scan.Parts) EXPECT_LE(l.Start + l.Length, body.size());
    }
}

// ---- Compiled formulas ----

struct RunCase {
    const char* name;
    const char16_t* body;
    std::vector<Variant> slotValues;  // one value per piece
    const char16_t* expected;
};

TEST(FormulaScanner, CompiledFormulasTakeValuesAsTheyAre) {
    VIziDiderazizi evaluator;
    const RunCase cases[] = {
        {"numbers at full precision", u"A1*3", {Variant(0.1)}, u"0.3"},
        {"a text with an ampersand", u"A6&\"!\"", {Variant(u"R&D"), Variant(u"!")}, u"R&D!"},
        {"a text with brackets and quotes", u"A1&B1", {Variant(u"[x]"), Variant(u"\"y\"")}, u"[x]\"y\""},
        {"quoted text keeps its ampersand", u"\"R&D \"&C5", {Variant(u"R&D "), Variant(u"x")}, u"R&D x"},
        {"percent outside quotes", u"A1%", {Variant(50)}, u"0.5"},
        {"percent inside quotes stays", u"\"5%\"&A1", {Variant(u"5%"), Variant(u"!")}, u"5%!"},
        {"a negative value", u"A1*3", {Variant(-2)}, u"-6"},
    };
    for (const RunCase& c : cases) {
        // ASSERT stops the whole test at the first body that fails to compile, before Run is
        // reached with it.
        const auto formula = CompileFormula(c.body, &evaluator);
        ASSERT_TRUE(formula->Program->Compiled()) << c.name;
        std::vector<int> offsets;
        // Offsets mark where each slot's values begin, plus one end mark. For n values, 0..n give
        // slot i exactly the value at index i.
        for (int i = 0; i <= static_cast<int>(c.slotValues.size()); ++i) offsets.push_back(i);
        const Variant v = evaluator.Run(*formula->Program, TExpSlots{c.slotValues, offsets});
        EXPECT_EQ(Utf16ToUtf8(VarToStr(v)), Utf16ToUtf8(c.expected)) << c.name;
    }
}

TEST(FormulaScanner, ARangeSlotPassesAllItsValuesToACall) {
    VIziDiderazizi evaluator;
    const auto formula = CompileFormula(u"SUM(A1:A3)+MAX(B1:B2)", &evaluator);
    const std::vector<Variant> values = {Variant(1), Variant(2), Variant(3), Variant(7), Variant(5)};
    // Slot 0 takes values 0..2 (1, 2, 3) and slot 1 takes values 3..4 (7, 5). SUM gives 6, MAX
    // gives 7, and the total is 13.
    const std::vector<int> offsets = {0, 3, 5};
    EXPECT_EQ(evaluator.Run(*formula->Program, TExpSlots{values, offsets}).AsDouble(), 13.0);
}

TEST(FormulaScanner, AnEmptySlotInAnOperationIsZero) {
    VIziDiderazizi evaluator;
    const auto formula = CompileFormula(u"(A1:A3)+1", &evaluator);
    const std::vector<Variant> values;
    // Equal start and end marks give slot 0 no values at all. A result of 1 shows that the empty
    // range adds as zero.
    const std::vector<int> offsets = {0, 0};
    EXPECT_EQ(evaluator.Run(*formula->Program, TExpSlots{values, offsets}).AsDouble(), 1.0);
}

TEST(FormulaScanner, ACompileErrorIsRaisedByEveryRun) {
    VIziDiderazizi evaluator;
    const auto formula = CompileFormula(u"1)+(2", &evaluator);
    EXPECT_FALSE(formula->Program->Compiled());
    const std::vector<int> offsets = {0};
    // The second run shows that the compile error stays with the program and is raised on every
    // run, not only the first.
    EXPECT_THROW(evaluator.Run(*formula->Program, TExpSlots{{}, offsets}), Exception);
    EXPECT_THROW(evaluator.Run(*formula->Program, TExpSlots{{}, offsets}), Exception);
}

TEST(FormulaScanner, ASlotMarkTypedIntoTheTextIsIllegal) {
    VIziDiderazizi evaluator;
    // U+FFFF is the character the test name calls a slot mark. Written into the body by hand, it
    // keeps the formula from compiling.
    const auto formula = CompileFormula(u"1+\uFFFF", &evaluator);
    EXPECT_FALSE(formula->Program->Compiled());
}

}  // namespace
}  // namespace kiv
