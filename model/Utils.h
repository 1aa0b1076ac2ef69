// Free text routines shared by the whole package: column letters and A1 cell
// labels, formula text and its display form, rewriting the rows of a copied
// formula, the keystroke filter of numeric cells, 1-based searching and
// replacing, wildcard matching, number tests, and bit operations on the
// packed flag words of the cell attribute record.
//
// Positions are 1-based UTF-16 code unit indexes and 0 means "not found";
// every position a caller passes is range-checked.
#pragma once

#include <span>
#include <string_view>

#include "model/ModelTypes.h"
#include "platform/core/Types.h"

namespace kiv {

class TStrings;

// ---- Column letters and cell labels ----

// 0 -> "A", 25 -> "Z", 26 -> "AA", 702 -> "AAA"; a negative column gives "".
WideString ColToColText(int Col);
// "A" -> 0, "z" -> 25, "AA" -> 26; "" -> -1.  Callers pass letters only; a
// text whose value does not fit an int gives -1.
int ColTextToCol(std::u16string_view Text);
// A letter first, then letters and digits, ending in a digit ("A1B2" passes).
bool IsCellLabel(std::u16string_view Text);
// Splits a label into its 0-based column (the leading letters) and its row
// number as written (1-based).  Each is -1 when its part is empty, the row
// also when its part holds a non-digit or does not fit an int.
void ParseColRow(std::u16string_view Label, int& Col, int& Row);
// Column letters and the 1-based row number ("A1" for (0, 0)); "" when Row or
// Col is negative.
WideString GetCellLabel(int Row, int Col);

// What a reference that would move above the first row becomes: a token the
// formula evaluator refuses, so the formula shows its error.
inline constexpr std::u16string_view InvalidReferenceText = u"#REF!";

// Moves every plain cell reference of a formula by Offset rows ("=A1+B2*2"
// by 3 gives "=A4+B5*2").  Text that is not a formula comes back unchanged,
// and so do references written with "$" or glued to other characters; a
// character above U+00FF separates like an operator ("=合A1" moves A1).
WideString IncFormulaRow(const WideString& Formula, int Offset);

// ---- Formula text ----

// At least two characters, the first "=" and the second not "=".
inline bool IsFormulaText(std::u16string_view Text) {
    return Text.size() >= 2 && Text[0] == u'=' && Text[1] != u'=';
}
// The text a cell shows for its stored text: an apostrophe that escapes a
// leading "=" is dropped ("'=A1" shows "=A1", "''=A1" shows "'=A1").
WideString ConvertCellText(const WideString& Text);

// ---- Keystroke filter ----

// Filters a key typed into a numeric cell's text at SelStart (0-based caret)
// with SelLength characters selected; a refused key becomes 0.  Control
// characters always pass; so does a formula being typed.
void MxFormatKeyPress(std::u16string_view Text, int SelStart, int SelLength, WideChar& Key,
                      TValueType ValueType, int Digits, bool AllowLeadingPoint);

// ---- Searching and replacing ----

int CharPos(WideChar Ch, std::u16string_view S);
// The first Ch at or after From (below 1 counts as 1); 0 when none.
int CharPosFrom(std::u16string_view S, WideChar Ch, int From);
// The first Sub in S at or after From; 0 when none, when Sub is empty or when
// From is outside 1 .. Length(S) + 1.  Case-sensitive.
int WidePosEx(std::u16string_view Sub, std::u16string_view S, int From);
// The same after upper-casing both.
int WidePosExIC(std::u16string_view Sub, std::u16string_view S, int From);
// Full Unicode upper case.
WideString UpperCaseWide(std::u16string_view S);
// The first position at or after Start (below 1 counts as 1) holding one of
// Chars; 0 when S is empty, Start is past the end or none is found.
int PosOfChars(std::u16string_view S, std::u16string_view Chars, int Start);
// The same searching from Start down to 1.
int LastPosOfChars(std::u16string_view S, std::u16string_view Chars, int Start);
// Every non-overlapping OldPattern, left to right, replaced by NewPattern.
WideString ReplaceStr(std::u16string_view S, std::u16string_view OldPattern, std::u16string_view NewPattern);
// Clears List and fills it with the pieces of S between Separators: empty
// pieces between separators count, an empty last piece does not.
void ParseString(std::u16string_view S, std::u16string_view Separator, TStrings& List);
// WildSequence matches any run of characters (also none), WildChar exactly
// one; other characters compare case-sensitively.
bool MatchStr(std::u16string_view Text, std::u16string_view Pattern, WideChar WildChar,
              WideChar WildSequence);

// ---- Numbers and characters ----

// Digits with at most one "." and a sign only in front; at least one digit.
bool IsNumber(std::u16string_view Text);
WideString StripCommas(std::u16string_view Text);
// Ch when below 256, else "*".
char WideCharToAnsiChar(WideChar Ch);

// ---- Bits ----
// The word forms take n from 0 to 31 and leave other n alone; the bit-string
// forms address bit n in word n / 32 of Bits and ignore bits outside it.

Cardinal SetBit(Cardinal Value, int n);
Cardinal ClearBit(Cardinal Value, int n);
int GetBit(Cardinal Value, int n);
// Sets bit n; answers its old value.
bool TestAndSetBit(std::span<Cardinal> Bits, int n);
bool TestBit(std::span<const Cardinal> Bits, int n);
// Sets bits Low to High inclusive.
void SetBitRange(std::span<Cardinal> Bits, int Low, int High);

}  // namespace kiv
