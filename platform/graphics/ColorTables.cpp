/*
 * Maps colour names to TColor values and back, and turns text into a colour by trying a name first
 * and then an integer. Every lookup scans kColorNames in table order, so the first matching entry
 * wins. kColorPalette is a separate fixed list of colours that these functions do not read.
 */
#include "platform/graphics/ColorTables.h"

#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"

namespace kiv {

// The order of entries matters to ColorName: if two entries share a value, the earlier entry's
// name is the answer.
const std::array<TColorName, 42> kColorNames = {{
    {u"clWhite", clWhite},
    {u"clBlack", clBlack},
    {u"clMaroon", clMaroon},
    {u"clGreen", clGreen},
    {u"clOlive", clOlive},
    {u"clNavy", clNavy},
    {u"clPurple", clPurple},
    {u"clTeal", clTeal},
    {u"clGray", clGray},
    {u"clSilver", clSilver},
    {u"clRed", clRed},
    {u"clLime", clLime},
    {u"clYellow", clYellow},
    {u"clBlue", clBlue},
    {u"clFuchsia", clFuchsia},
    {u"clAqua", clAqua},
    {u"clNone", clNone},
    {u"clScrollBar", clScrollBar},
    {u"clBackground", clBackground},
    {u"clActiveCaption", clActiveCaption},
    {u"clInactiveCaption", clInactiveCaption},
    {u"clMenu", clMenu},
    {u"clWindow", clWindow},
    {u"clWindowFrame", clWindowFrame},
    {u"clMenuText", clMenuText},
    {u"clWindowText", clWindowText},
    {u"clCaptionText", clCaptionText},
    {u"clActiveBorder", clActiveBorder},
    {u"clInactiveBorder", clInactiveBorder},
    {u"clAppWorkSpace", clAppWorkSpace},
    {u"clHighlight", clHighlight},
    {u"clHighlightText", clHighlightText},
    {u"clBtnFace", clBtnFace},
    {u"clBtnShadow", clBtnShadow},
    {u"clGrayText", clGrayText},
    {u"clBtnText", clBtnText},
    {u"clInactiveCaptionText", clInactiveCaptionText},
    {u"clBtnHighlight", clBtnHighlight},
    {u"cl3DDkShadow", cl3DDkShadow},
    {u"cl3DLight", cl3DLight},
    {u"clInfoText", clInfoText},
    {u"clInfoBk", clInfoBk},
}};

// Forty entries, written as five rows of eight.
const std::array<TColor, 40> kColorPalette = {
    0x000000, 0x003399, 0x003333, 0x003300, 0x663300, 0x800000, 0x993333, 0x333333,
    0x000080, 0x0066FF, 0x008080, 0x008000, 0x808000, 0xFF0000, 0x996666, 0x808080,
    0x0000FF, 0x0099FF, 0x00CC99, 0x669933, 0xCCCC33, 0xFF6633, 0x800080, 0x969696,
    0xFF00FF, 0x00CCFF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFFCC00, 0x663399, 0xC0C0C0,
    0xCC99FF, 0x99CCFF, 0x99FFFF, 0xCCFFCC, 0xFFFFCC, 0xFFCC99, 0xFF99CC, 0xFFFFFF,
};

// Linear scan that compares each entry's name with SameText; yields nullopt when no entry matches.
std::optional<TColor> ColorFromName(std::u16string_view name) {
    for (const TColorName& entry : kColorNames)
        if (SameText(entry.Name, name)) return entry.Value;
    return std::nullopt;
}

// An empty view means no entry has this value. Every name in the table is non-empty, so the empty
// result cannot be mistaken for a name.
std::u16string_view ColorName(TColor value) {
    for (const TColorName& entry : kColorNames)
        if (entry.Value == value) return entry.Name;
    return {};
}

// Names take precedence: only text that matches no name goes to TryStrToInt, and its Integer
// result is cast to TColor unchanged. For example, "255" gives 255 and "clRed" gives clRed, while
// text that is neither yields nullopt.
std::optional<TColor> ColorFromText(std::u16string_view text) {
    if (auto named = ColorFromName(text)) return named;
    Integer value = 0;
    if (TryStrToInt(text, value)) return static_cast<TColor>(value);
    return std::nullopt;
}

}  // namespace kiv
