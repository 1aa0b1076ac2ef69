// Text encodings and string helpers.  In memory every text is UTF-16
// (WideString); the operating system boundary speaks UTF-8; bytes that the
// package's files and clipboard define as ANSI are GBK (code page 936).
//
// Sections: encodings (UTF-8, GBK), trimming and case mapping, comparison,
// 1-based searching and editing in the framework's manner, small builders.
// Positions and counts are 1-based character (UTF-16 code unit) indexes, as
// the package computes them; 0 means "not found".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/Types.h"

namespace kiv {

// ---- Encodings ----

// UTF-8 <-> UTF-16.  Malformed input never raises: a bad byte sequence or a
// lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
WideString Utf8ToUtf16(std::string_view text);

// UTF-16 <-> ANSI (GBK, code page 936) through iconv.  A character that GBK
// cannot hold, or a lone surrogate, becomes one '?'; a byte that does not start
// a valid GBK sequence (or a lead byte cut off at the end) becomes U+FFFD.
// Never raises.
AnsiString WideToAnsi(std::u16string_view text);
WideString AnsiToWide(std::string_view text);
// One ANSI byte (e.g. a password character) to its UTF-16 character; a lead
// byte on its own gives U+FFFD, #0 gives 0.
WideChar AnsiCharToWide(char c);

// ---- Trimming and case ----

// Remove characters <= ' ' (spaces and control characters) at the ends.
WideString Trim(std::u16string_view s);
WideString TrimLeft(std::u16string_view s);
WideString TrimRight(std::u16string_view s);
AnsiString Trim(std::string_view s);
AnsiString TrimLeft(std::string_view s);
AnsiString TrimRight(std::string_view s);

// ASCII letters only; every other character is kept.
WideString UpperCase(std::u16string_view s);
WideString LowerCase(std::u16string_view s);
AnsiString UpperCase(std::string_view s);
AnsiString LowerCase(std::string_view s);

// Full Unicode simple case mapping (every BMP letter with a one-to-one mapping,
// locale independent).  The Ansi forms take UTF-16 text, as everything in
// memory is UTF-16; they are the Wide forms under the framework's other name.
WideString WideUpperCase(std::u16string_view s);
WideString WideLowerCase(std::u16string_view s);
WideString AnsiUpperCase(std::u16string_view s);
WideString AnsiLowerCase(std::u16string_view s);
WideChar WideUpCase(WideChar c);
WideChar WideLowCase(WideChar c);

// ---- Comparison ----
// Results are < 0, 0 or > 0.

// Ordinal, case-sensitive, by UTF-16 code unit.
int CompareStr(std::u16string_view a, std::u16string_view b);
int CompareStr(std::string_view a, std::string_view b);
// Ordinal with ASCII letters folded to upper case (the framework's CompareText).
int CompareText(std::u16string_view a, std::u16string_view b);
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::u16string_view a, std::u16string_view b);
bool SameText(std::string_view a, std::string_view b);
// The locale's order (LocaleCollation.cpp): the package's locale is Chinese
// (PRC), so punctuation and symbols come before digits, digits before Latin
// letters, Latin letters before Han characters, and Han characters follow
// their pinyin ("笔记本" < "订书机" < "钢笔").
// AnsiCompareText ignores case (over all of Unicode, simple case folding) and
// nothing else: accents and widths still count.
int AnsiCompareText(std::u16string_view a, std::u16string_view b);
// Equal ignoring case, character for character.
bool AnsiSameText(std::u16string_view a, std::u16string_view b);
// Case-sensitive, with case weighed last: of two texts that differ only in
// case, the one with the lower-case letter at the first difference sorts
// first ("_" < "1" < "a" < "A" < "ab" < "Ab" < "b").
int AnsiCompareStr(std::u16string_view a, std::u16string_view b);

// ---- Searching and editing (1-based) ----

// Position of the first `sub` in `s`, 0 when absent or when `sub` is empty.
int Pos(std::u16string_view sub, std::u16string_view s);
int Pos(std::string_view sub, std::string_view s);
int Pos(WideChar c, std::u16string_view s);
// The same, starting at `offset` (1-based); 0 for an offset below 1 or past the end.
int PosEx(std::u16string_view sub, std::u16string_view s, int offset = 1);
int PosEx(std::string_view sub, std::string_view s, int offset = 1);

// The index (0-based, as std::u16string_view counts) of the first CR or LF
// in `text` at or after `from`; npos when there is none.  Quick over a long
// text without breaks, which painting a pasted log or a single huge line
// asks about on every paint.
std::size_t FindLineBreak(std::u16string_view text, std::size_t from = 0);

// `count` characters from position `index`; index below 1 counts as 1, the
// count is clamped to what is there, a count <= 0 gives the empty text.
WideString Copy(std::u16string_view s, int index, int count);
AnsiString Copy(std::string_view s, int index, int count);
// Removes `count` characters at `index`; nothing when index is outside 1..Length.
void Delete(WideString& s, int index, int count);
void Delete(AnsiString& s, int index, int count);
// Inserts `source` before position `index` (below 1: at the start; past the end: appended).
void Insert(std::u16string_view source, WideString& s, int index);
void Insert(std::string_view source, AnsiString& s, int index);

enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
using TReplaceFlags = unsigned;  // a set of TReplaceFlag, e.g. rfReplaceAll | rfIgnoreCase
// Replaces the first (or, with rfReplaceAll, every) occurrence of `oldPattern`;
// rfIgnoreCase matches with full Unicode case folding.  An empty pattern changes nothing.
WideString StringReplace(std::u16string_view s, std::u16string_view oldPattern,
                         std::u16string_view newPattern, TReplaceFlags flags);

WideString StringOfChar(WideChar c, int count);
// The text in single quotes, inner quotes doubled.
WideString QuotedStr(std::u16string_view s);
WideString LeftStr(std::u16string_view s, int count);
WideString RightStr(std::u16string_view s, int count);
// Whether s[index] (1-based) is one of `delimiters`.
bool IsDelimiter(std::u16string_view delimiters, std::u16string_view s, int index);
// Position of the last character of s that is one of `delimiters`, 0 when none.
int LastDelimiter(std::u16string_view delimiters, std::u16string_view s);
// Every CR, LF and CR LF becomes CR LF.
WideString AdjustLineBreaks(std::u16string_view s);

}  // namespace kiv
