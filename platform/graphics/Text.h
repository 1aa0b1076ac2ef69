// Text on a canvas: the fonts (the repository's fontconfig file, loaded once
// before any text is measured), the text calls of a device context
// (ExtTextOut, GetTextExtentPoint32, GetTextMetrics, DrawText) and the
// rotated-font helpers.  Layout is done with pango; a font's face name
// resolves through fonts/kivfonts.conf (KIV_FONTCONFIG_FILE overrides it).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Types.h"
#include "platform/graphics/Canvas.h"

namespace kiv {

// ---- Fonts ----

// Loads the fontconfig file once (thread-safe); every text call does it
// first.  Answers the file used (empty when none was found and the system
// configuration is used).
const std::string& EnsureFontsLoaded();

// ---- ExtTextOut ----
constexpr unsigned ETO_OPAQUE = 0x0002;
constexpr unsigned ETO_CLIPPED = 0x0004;
constexpr unsigned ETO_RTLREADING = 0x0080;

// Writes count characters of text (-1: up to a terminating zero) at (x, y)
// as SetTextAlign says, in the selected font and text colour.  ETO_OPAQUE
// fills rect with the background colour first; ETO_CLIPPED clips the text to
// rect; an OPAQUE background mode fills the text's own cell.  dx (optional)
// gives the advance of each character.
bool ExtTextOut(HDC dc, int x, int y, unsigned options, const TRect* rect, const char16_t* text, int count,
                const int* dx = nullptr);
bool TextOut(HDC dc, int x, int y, const char16_t* text, int count);
bool GetTextExtentPoint32(HDC dc, const char16_t* text, int count, TSize& size);

// A place near `at` where a line may be cut into two runs drawn apart
// without moving or changing a glyph of either: next to a space or a line
// break, or between two characters that shaping never joins.  Looked for a
// few hundred units toward the text's start (backward) or its end; where
// there is none that near, `at` itself, moved off the middle of a surrogate
// pair or the front of a mark.  The text's ends are such places.
std::size_t TextCutNear(std::u16string_view text, std::size_t at, bool backward);

// The width of the widest line of a text whose lines end at CR or LF, each
// line measured alone as GetTextExtentPoint32 measures it (0 when there is
// none).  A long text's answer is kept for the next call with the same font
// and text: a cell placed by its widest line shows the same text on every
// paint.
int GetTextLinesWidth(HDC dc, const char16_t* text, int count);

struct TEXTMETRIC {
    int tmHeight = 0;
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0;
    int tmExternalLeading = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
    int tmWeight = 0;
    int tmOverhang = 0;
    Byte tmItalic = 0;
    Byte tmUnderlined = 0;
    Byte tmStruckOut = 0;
    Byte tmPitchAndFamily = 0;
    Byte tmCharSet = 0;
};
// Bits of tmPitchAndFamily: every face the text system draws is an outline
// (TrueType) font, so GetTextMetrics always sets TMPF_TRUETYPE.
constexpr Byte TMPF_TRUETYPE = 0x04;
bool GetTextMetrics(HDC dc, TEXTMETRIC& metrics);

// ---- DrawText ----
constexpr unsigned DT_TOP = 0x0000;
constexpr unsigned DT_LEFT = 0x0000;
constexpr unsigned DT_CENTER = 0x0001;
constexpr unsigned DT_RIGHT = 0x0002;
constexpr unsigned DT_VCENTER = 0x0004;
constexpr unsigned DT_BOTTOM = 0x0008;
constexpr unsigned DT_WORDBREAK = 0x0010;
constexpr unsigned DT_SINGLELINE = 0x0020;
constexpr unsigned DT_EXPANDTABS = 0x0040;
constexpr unsigned DT_TABSTOP = 0x0080;
constexpr unsigned DT_NOCLIP = 0x0100;
constexpr unsigned DT_EXTERNALLEADING = 0x0200;
constexpr unsigned DT_CALCRECT = 0x0400;
constexpr unsigned DT_NOPREFIX = 0x0800;
constexpr unsigned DT_INTERNAL = 0x1000;
constexpr unsigned DT_EDITCONTROL = 0x2000;
constexpr unsigned DT_PATH_ELLIPSIS = 0x4000;
constexpr unsigned DT_END_ELLIPSIS = 0x8000;
constexpr unsigned DT_MODIFYSTRING = 0x10000;
constexpr unsigned DT_RTLREADING = 0x20000;
constexpr unsigned DT_WORD_ELLIPSIS = 0x40000;
constexpr unsigned DT_NOFULLWIDTHCHARBREAK = 0x80000;
constexpr unsigned DT_HIDEPREFIX = 0x100000;
constexpr unsigned DT_PREFIXONLY = 0x200000;

// Draws (or with DT_CALCRECT measures) count characters of text (-1: up to a
// terminating zero) in r; answers the height of the text block (0 on
// failure).  With DT_CALCRECT nothing is drawn and r's right and bottom are
// set to the block's extent.  Lines break at CR/LF; DT_WORDBREAK breaks at
// spaces, breaks CJK text between characters, and breaks a word longer than
// the line only with DT_EDITCONTROL.  Without DT_NOPREFIX "&x" underlines x
// and "&&" is "&".
int DrawText(HDC dc, const char16_t* text, int count, TRect& r, unsigned format);
inline int DrawText(HDC dc, const WideString& text, TRect& r, unsigned format) {
    return DrawText(dc, text.c_str(), static_cast<int>(text.size()), r, format);
}

// ---- Line breaking (no canvas needed; DrawText uses it) ----
// Splits text into the lines DrawText would draw, given a width function and
// the line width.  Each line is [start, end) of the text without the
// trailing spaces or line break.
struct TTextLine {
    int Start = 0;
    int End = 0;
};
std::vector<TTextLine> BreakTextLines(const WideString& text, unsigned format, int maxWidth,
                                      const std::function<int(int start, int end)>& widthOf);

}  // namespace kiv
