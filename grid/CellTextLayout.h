// Layout of cell text that needs no window: the columns of vertical text, the
// digit columns and rules of a currency cell, and the height of wrapped text.
// The grid's text painters draw what these compute, and the automatic row
// heights measure with the same functions, so painting and measuring agree.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "model/ModelTypes.h"
#include "platform/core/Strings.h"
#include "platform/core/Types.h"
#include "platform/graphics/Colors.h"
#include "platform/windows/Controls.h"

namespace kiv {

class TCanvas;

// ---- Display form of values ----

// What turns a stored text into the text a cell shows, resolved by the
// caller from the cell or column and the override record.
struct TValueDisplayRule {
    TValueType Type = vtString;
    int Digits = 2;
    bool Separators = false;
    bool TrimZero = false;
    // Paper keeps a vtNegInt text as typed; the screen groups it like vtInteger.
    bool NegIntAsTyped = false;
};

// Money words and Chinese dates (a text that is no date stays as it is),
// then thousand separators or fixed decimals, percentages and the
// trailing-zero trim.  A text that is no number reads as 0.  An empty text
// stays empty; vtChineseCurrency is the caller's to skip.
void ApplyValueDisplayRule(const TValueDisplayRule& Rule, WideString& Text);

// A numeric formula result shows no more than Digits decimals (below 0
// counts as 0): the digits after the first "." are cut, not rounded, and the
// point stays ("3.14159" at 0 gives "3.").  An exponent is no decimal: only
// the digits before it are cut and it is always kept ("1.0715E301" at 2
// gives "1.07E301").
void CutDecimals(WideString& Text, int Digits);

// Where the exponent of a number text begins ("E" or "e", an optional sign,
// then digits), searched from From on; the text's length when it has none.
std::size_t NumberExponentStart(const WideString& Text, std::size_t From = 0);

// ---- Vertical text ----

// Characters that vertical text sets turned by 270 degrees (they lie along
// the column instead of across it).
bool IsTurnedVerticalChar(char16_t Ch);

// One character as it stacks in a column: its box (turned for turned
// characters; a space is 1 pixel high).
using TVerticalMeasure = std::function<TSize(char16_t Ch)>;

struct TVerticalTextColumns {
    std::vector<WideString> Columns;  // left to right, each read top to bottom
    std::vector<int> Heights;         // the stacked height of each column
    int MaxW = 0;                     // the widest character
    int MaxH = 0;                     // the tallest column
};

// Splits Text into columns no taller than Height; Space is the gap between
// the characters of a column.  A character taller than Height stands alone.
TVerticalTextColumns SplitVerticalText(const WideString& Text, int Height, int Space,
                                       const TVerticalMeasure& Measure);

// ---- Currency digit columns ----

struct TCurrencyColumnsInput {
    int Left = 0;        // the text rectangle's left edge: columns stop there
    int Right = 0;       // the text rectangle's right edge: columns start there
    int CellWidth = 12;  // width of one column
    int Digits = 2;      // decimals: the rule left of them takes DecimalColor
    TColor DecimalColor = clRed;
    TColor ThousandColor = clGreen;
    TColor SeparatorColor = clSilver;
    WideString Symbol;      // written in a column of its own left of the digits
    WideString Text;        // the value as written ("1234.56")
    double Value = 0;       // exactly 0: rules only
    char PasswordChar = 0;  // shown in place of every character when not #0
    bool Chinese = false;   // digits written as Chinese capital digits
    // The first column's right edge lies this far right of Right (the
    // screen's columns reach over the right margin; paper starts at Right).
    int RightGap = 2;
    // Without lines no rules are laid out, and a "." is written (the
    // password character in its place) where the decimals end.
    bool Lines = true;
    // Maps a column edge to the units of Left before the two compare (paper
    // lays out in grid units and stops at a device edge); identity when empty.
    std::function<int(int)> EdgeToLeft;
};

struct TCurrencyRule {
    int X = 0;
    TColor Color = clSilver;
};

struct TCurrencyGlyph {
    int X = 0;  // left edge of the character
    WideString Text;
};

struct TCurrencyColumns {
    std::vector<TCurrencyRule> Rules;    // right to left
    std::vector<TCurrencyGlyph> Glyphs;  // right to left; the symbol last
};

// The Chinese capital digit for 0..9.
WideString ChineseCapitalDigit(int Digit);

// WidthOf measures a text in the canvas font.  A cell width below 1 gives
// no columns at all (the columns could never reach the left edge).
TCurrencyColumns LayoutCurrencyColumns(const TCurrencyColumnsInput& In,
                                       const std::function<int(const WideString&)>& WidthOf);

// ---- Wrapped text ----

// DT_LEFT, DT_RIGHT or DT_CENTER.
unsigned WrappedTextAlignFormat(TAlignment Align);
// The height of Text word-wrapped to the width of R on Canvas, measured
// exactly as the wrapped-text painter draws it.
int WrappedTextHeight(TCanvas* Canvas, const WideString& Text, const TRect& R, TAlignment Align);

}  // namespace kiv
