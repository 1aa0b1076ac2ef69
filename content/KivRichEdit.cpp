// The package's rich-edit control over the platform's rich-edit messages
// (see KivRichEdit.h).
//
// Mended against the older control: character reads and writes create the
// window when needed (scratch editors kept their first font), a paragraph
// read without a window reports paLeftJustify, Lines' Get returns whole
// lines, Unicode transfers keep their code units, and the paths of the
// version 1 and 2 libraries are not built (the library is always version 3).
#include "content/KivRichEdit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <list>

#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/richtext/RichRtf.h"
#include "platform/windows/Window.h"

namespace kiv {

namespace {

// Twips are twentieths of a point, and integer division truncates toward zero: 250 twips gives 12
// points, and -30 gives -1.
int twipsToPoints(int twips) { return twips / 20; }  // truncated toward zero
// Packs a record's address into the LPARAM of SendMessage; the record must stay alive until the
// call returns.
LPARAM ptr(void* p) { return reinterpret_cast<LPARAM>(p); }
// a * b / c rounded half away from zero, as the system's MulDiv.
int mulDiv(int a, int b, int c) {
    // A zero divisor gives -1, as MulDiv does.
    if (c == 0) return -1;
    // The product is formed in 64 bits, so large sizes or resolutions cannot overflow before the
    // division.
    const long long p = static_cast<long long>(a) * b;
    // Adding half of |c| before dividing rounds halves away from zero. mulDiv(10, 96, 72) gives
    // (960 + 36) / 72 = 13, and mulDiv(-10, 96, 72) gives -13.
    const long long q = (std::llabs(p) + std::llabs(c) / 2) / std::llabs(c);
    return static_cast<int>(((p < 0) != (c < 0)) ? -q : q);
}

}  // namespace

// ---- Character attributes ----

TKivTextAttributes::TKivTextAttributes(TKivCustomRichEdit* AOwner, TKivAttributeType AttributeType)
    : FRichEdit(AOwner), FType(AttributeType) {}

// Chooses which text a character-format message acts on. atSelected targets the selection, atWord
// targets the word at the selection (both flags together), and anything else targets the default
// format used for new text.
WPARAM TKivTextAttributes::kind() const {
    switch (FType) {
        case atSelected:
            return SCF_SELECTION;
        case atWord:
            return SCF_WORD | SCF_SELECTION;
        default:
            return SCF_DEFAULT;
    }
}

// The record is zeroed and cbSize is set so the control treats it as the larger CHARFORMAT2
// layout; every read and write starts here.
void TKivTextAttributes::InitFormat(CHARFORMAT2& Format) const {
    Format = CHARFORMAT2{};
    Format.cbSize = sizeof(CHARFORMAT2);
}

// The reply's dwMask marks only the attributes that are the same across the whole target. The
// getters read single fields and ignore that mask, except the underline type and the consistency
// query.
void TKivTextAttributes::GetAttributes(CHARFORMAT2& Format) const {
    InitFormat(Format);
    SendMessage(FRichEdit->GetHandle(), EM_GETCHARFORMAT, kind(), ptr(&Format));
}

// Only the members flagged in dwMask are applied, so the record may carry leftover values in its
// other members.
void TKivTextAttributes::SetAttributes(CHARFORMAT2& Format) {
    SendMessage(FRichEdit->GetHandle(), EM_SETCHARFORMAT, kind(), ptr(&Format));
}

// Every setter goes through here. Because the record starts zeroed, an effect bit that fill leaves
// clear means "off" for the masked attribute. SetProtected(false), for example, sends
// CFM_PROTECTED with dwEffects 0, which removes protection.
void TKivTextAttributes::send(std::uint32_t mask, const std::function<void(CHARFORMAT2&)>& fill) {
    CHARFORMAT2 f;
    InitFormat(f);
    f.dwMask = mask;
    fill(f);
    SetAttributes(f);
}

// Declares a local record, fills it from the control and returns the expression, so each getter
// makes its own round trip to the window.
#define KIV_READ(expr) \
    CHARFORMAT2 f;     \
    GetAttributes(f);  \
    return expr

TFontCharset TKivTextAttributes::GetCharset() const { KIV_READ(f.bCharSet); }
void TKivTextAttributes::SetCharset(TFontCharset Value) {
    send(CFM_CHARSET, [&](CHARFORMAT2& f) { f.bCharSet = Value; });
}
bool TKivTextAttributes::GetProtected() const { KIV_READ((f.dwEffects & CFE_PROTECTED) != 0); }
void TKivTextAttributes::SetProtected(bool Value) {
    send(CFM_PROTECTED, [&](CHARFORMAT2& f) { f.dwEffects = Value ? CFE_PROTECTED : 0; });
}
bool TKivTextAttributes::GetLink() const { KIV_READ((f.dwEffects & CFE_LINK) != 0); }
void TKivTextAttributes::SetLink(bool Value) {
    send(CFM_LINK, [&](CHARFORMAT2& f) { f.dwEffects = Value ? CFE_LINK : 0; });
}
int TKivTextAttributes::GetRevAuthorIndex() const { KIV_READ(f.bRevAuthor); }
void TKivTextAttributes::SetRevAuthorIndex(int Value) {
    send(CFM_REVAUTHOR, [&](CHARFORMAT2& f) { f.bRevAuthor = static_cast<std::uint8_t>(Value); });
}
bool TKivTextAttributes::GetHidden() const { KIV_READ((f.dwEffects & CFE_HIDDEN) != 0); }
void TKivTextAttributes::SetHidden(bool Value) {
    send(CFM_HIDDEN, [&](CHARFORMAT2& f) { f.dwEffects = Value ? CFE_HIDDEN : 0; });
}
bool TKivTextAttributes::GetDisabled() const { KIV_READ((f.dwEffects & CFE_DISABLED) != 0); }
void TKivTextAttributes::SetDisabled(bool Value) {
    send(CFM_DISABLED, [&](CHARFORMAT2& f) { f.dwEffects = Value ? CFE_DISABLED : 0; });
}
TColor TKivTextAttributes::GetColor() const {
    // With the auto-color flag set, the control draws with the system text color, so that case is
    // reported as clWindowText rather than the stale crTextColor.
    KIV_READ((f.dwEffects & CFE_AUTOCOLOR) ? clWindowText : static_cast<TColor>(f.crTextColor));
}
void TKivTextAttributes::SetColor(TColor Value) {
    send(CFM_COLOR, [&](CHARFORMAT2& f) {
        // clWindowText and clDefault become the auto-color flag. Any other value is sent as RGB
        // with dwEffects left 0, which also clears auto color because CFM_COLOR covers both.
        if (Value == clWindowText || Value == clDefault)
            f.dwEffects = CFE_AUTOCOLOR;
        else
            f.crTextColor = static_cast<std::uint32_t>(ColorToRGB(Value));
    });
}
TColor TKivTextAttributes::GetBackColor() const {
    // As for the text color: auto background is reported as clWindow.
    KIV_READ((f.dwEffects & CFE_AUTOBACKCOLOR) ? clWindow : static_cast<TColor>(f.crBackColor));
}
void TKivTextAttributes::SetBackColor(TColor Value) {
    send(CFM_BACKCOLOR, [&](CHARFORMAT2& f) {
        // clWindow and clDefault select the auto background; other colors go as RGB and switch
        // auto background off.
        if (Value == clWindow || Value == clDefault)
            f.dwEffects = CFE_AUTOBACKCOLOR;
        else
            f.crBackColor = static_cast<std::uint32_t>(ColorToRGB(Value));
    });
}
WideString TKivTextAttributes::GetName() const { KIV_READ(CharFormatFace(f)); }
void TKivTextAttributes::SetName(const WideString& Value) {
    send(CFM_FACE, [&](CHARFORMAT2& f) { SetCharFormatFace(f, Value); });
}
TFontStyles TKivTextAttributes::GetStyle() const {
    CHARFORMAT2 f;
    GetAttributes(f);
    // Only the four effect bits map to styles; link, hidden and the other effects never appear in
    // the result.
    TFontStyles s = 0;
    if (f.dwEffects & CFE_BOLD) s |= fsBold;
    if (f.dwEffects & CFE_ITALIC) s |= fsItalic;
    if (f.dwEffects & CFE_UNDERLINE) s |= fsUnderline;
    if (f.dwEffects & CFE_STRIKEOUT) s |= fsStrikeOut;
    return s;
}
void TKivTextAttributes::SetStyle(TFontStyles Value) {
    // All four style bits are masked, so any style missing from Value is cleared. Setting {fsBold}
    // on italic text leaves it bold and no longer italic.
    send(CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT, [&](CHARFORMAT2& f) {
        if (Value & fsBold) f.dwEffects |= CFE_BOLD;
        if (Value & fsItalic) f.dwEffects |= CFE_ITALIC;
        if (Value & fsUnderline) f.dwEffects |= CFE_UNDERLINE;
        if (Value & fsStrikeOut) f.dwEffects |= CFE_STRIKEOUT;
    });
}
TUnderlineType TKivTextAttributes::GetUnderlineType() const {
    CHARFORMAT2 f;
    GetAttributes(f);
    // A mixed selection drops CFM_UNDERLINETYPE from the reply mask, so it reads as utNone, as
    // does text without the underline effect.
    if (!(f.dwEffects & CFE_UNDERLINE) || !(f.dwMask & CFM_UNDERLINETYPE)) return utNone;
    switch (f.bUnderlineType) {
        case CFU_UNDERLINE:
            return utSolid;
        case CFU_UNDERLINEWORD:
            return utWord;
        case CFU_UNDERLINEDOUBLE:
            return utDouble;
        case CFU_UNDERLINEDOTTED:
            return utDotted;
        case CFU_UNDERLINEWAVE:
            return utWave;
        default:
            return utNone;
    }
}
void TKivTextAttributes::SetUnderlineType(TUnderlineType Value) {
    // Indexed directly by Value, so this table must list the codes in the same order as
    // TUnderlineType, starting with utNone.
    static const std::uint8_t types[] = {CFU_UNDERLINENONE,   CFU_UNDERLINE,       CFU_UNDERLINEWORD,
                                         CFU_UNDERLINEDOUBLE, CFU_UNDERLINEDOTTED, CFU_UNDERLINEWAVE};
    send(CFM_UNDERLINETYPE | CFM_UNDERLINE, [&](CHARFORMAT2& f) {
        f.bUnderlineType = types[Value];
        // utNone leaves the underline effect clear while CFM_UNDERLINE is masked, so underlining
        // is removed outright.
        if (Value != utNone) f.dwEffects |= CFE_UNDERLINE;
    });
}
// yOffset is in twips: SetOffset(3) stores 60 and a stored 70 reads back as 3. Positive values
// raise the text.
int TKivTextAttributes::GetOffset() const { KIV_READ(twipsToPoints(f.yOffset)); }
void TKivTextAttributes::SetOffset(int Value) {
    send(CFM_OFFSET, [&](CHARFORMAT2& f) { f.yOffset = Value * 20; });
}
// SetSize(11) stores 220 twips and reads back 11. A size of 10.5 points (210 twips) reads as 10.
int TKivTextAttributes::GetSize() const { KIV_READ(twipsToPoints(f.yHeight)); }
void TKivTextAttributes::SetSize(int Value) {
    send(CFM_SIZE, [&](CHARFORMAT2& f) { f.yHeight = Value * 20; });
}
// Converts points to pixels at the screen's vertical resolution. At 96 pixels per inch a 10-point
// size gives 13. SetHeight(13) goes the other way: mulDiv(13, 72, 96) is 9.75, which rounds to a
// 10-point size.
int TKivTextAttributes::GetHeight() const { return mulDiv(GetSize(), FRichEdit->GetScreenLogPixels(), 72); }
void TKivTextAttributes::SetHeight(int Value) { SetSize(mulDiv(Value, 72, FRichEdit->GetScreenLogPixels())); }
TFontPitch TKivTextAttributes::GetPitch() const {
    CHARFORMAT2 f;
    GetAttributes(f);
    // The low two bits of bPitchAndFamily hold the pitch: 1 is fixed, 2 is variable, and 0 or 3
    // count as default.
    switch (f.bPitchAndFamily & 3) {
        case 1:
            return fpFixed;
        case 2:
            return fpVariable;
        default:
            return fpDefault;
    }
}
void TKivTextAttributes::SetPitch(TFontPitch Value) {
    // The pitch travels with the face, so the current face is sent along.
    const WideString face = GetName();
    send(CFM_FACE, [&](CHARFORMAT2& f) {
        SetCharFormatFace(f, face);
        // The family bits in the high part of the byte are sent as zero; only the pitch bits are
        // set.
        f.bPitchAndFamily = Value == fpVariable ? 2 : Value == fpFixed ? 1 : 0;
    });
}
TSubscriptStyle TKivTextAttributes::GetSubscriptStyle() const {
    CHARFORMAT2 f;
    GetAttributes(f);
    // Subscript is tested first, so a record with both bits set reads as subscript.
    if (f.dwEffects & CFE_SUBSCRIPT) return TSubscriptStyle::ssSubscript;
    if (f.dwEffects & CFE_SUPERSCRIPT) return TSubscriptStyle::ssSuperscript;
    return TSubscriptStyle::ssNone;
}
void TKivTextAttributes::SetSubscriptStyle(TSubscriptStyle Value) {
    // Both bits are masked. ssNone leaves dwEffects zero and clears both, and either other value
    // turns its partner off.
    send(CFM_SUBSCRIPT | CFM_SUPERSCRIPT, [&](CHARFORMAT2& f) {
        if (Value == TSubscriptStyle::ssSubscript) f.dwEffects = CFE_SUBSCRIPT;
        if (Value == TSubscriptStyle::ssSuperscript) f.dwEffects = CFE_SUPERSCRIPT;
    });
}
#undef KIV_READ

TKivConsistentAttributes TKivTextAttributes::GetConsistentAttributes() const {
    // Returns the empty set without creating a window and for the default-text attributes. Only
    // selection and word targets can be mixed, so only they are queried.
    if (!FRichEdit->HandleAllocated() || FType == atDefaultText) return 0;
    CHARFORMAT2 f;
    InitFormat(f);
    SendMessage(FRichEdit->GetHandle(), EM_GETCHARFORMAT, kind(), ptr(&f));
    static const std::pair<std::uint32_t, TKivConsistentAttribute> table[] = {
        {CFM_BOLD, caBold},           {CFM_COLOR, caColor},         {CFM_FACE, caFace},
        {CFM_ITALIC, caItalic},       {CFM_SIZE, caSize},           {CFM_STRIKEOUT, caStrikeOut},
        {CFM_UNDERLINE, caUnderline}, {CFM_PROTECTED, caProtected}, {CFM_OFFSET, caOffset},
        {CFM_HIDDEN, caHidden},       {CFM_LINK, caLink},           {CFM_BACKCOLOR, caBackColor},
        {CFM_DISABLED, caDisabled},   {CFM_WEIGHT, caWeight},       {CFM_REVAUTHOR, caRevAuthor},
    };
    TKivConsistentAttributes out = 0;
    // Each mask bit the control reports as consistent adds its attribute. A selection that is
    // partly bold lacks CFM_BOLD, so caBold is absent.
    for (const auto& [bit, attr] : table)
        if (f.dwMask & bit) out |= attr;
    // Subscript and superscript share one flag, set when either of their mask bits is reported
    // consistent.
    if (f.dwMask & (CFM_SUBSCRIPT | CFM_SUPERSCRIPT)) out |= caSubscript;
    return out;
}

void TKivTextAttributes::AssignFont(const TFont* Font) {
    CHARFORMAT2 f;
    InitFormat(f);
    const TFontPitch pitch = Font->GetPitch();
    // The pitch goes in the same record as the face, which CFM_FACE sends.
    f.bPitchAndFamily = pitch == fpVariable ? 2 : pitch == fpFixed ? 1 : 0;
    f.dwMask =
        CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_FACE | CFM_COLOR | CFM_CHARSET;
    // Font sizes are in points; 12 points becomes 240 twips.
    f.yHeight = Font->GetSize() * 20;
    const TFontStyles s = Font->GetStyle();
    if (s & fsBold) f.dwEffects |= CFE_BOLD;
    if (s & fsItalic) f.dwEffects |= CFE_ITALIC;
    if (s & fsUnderline) f.dwEffects |= CFE_UNDERLINE;
    if (s & fsStrikeOut) f.dwEffects |= CFE_STRIKEOUT;
    SetCharFormatFace(f, Font->GetName());
    // The font's system text color maps to auto color, so the text follows the system color rather
    // than a fixed RGB value.
    if (Font->GetColor() == clWindowText || Font->GetColor() == clDefault)
        f.dwEffects |= CFE_AUTOCOLOR;
    else
        f.crTextColor = static_cast<std::uint32_t>(ColorToRGB(Font->GetColor()));
    f.bCharSet = Font->GetCharset();
    f.dwMask |= CFM_WEIGHT;
    // The weight is sent together with the bold bit so both attributes agree: 700 for bold, 400
    // otherwise.
    f.wWeight = (s & fsBold) ? 700 : 400;
    // Everything goes in one message, so the change is a single step in the control.
    SetAttributes(f);
}

// Copies from a font, or from another attributes object. In the second case the source's reply
// mask is sent unchanged, so only the attributes consistent across the source's target are
// applied. Anything else goes to the base class.
void TKivTextAttributes::Assign(const TPersistent* Source) {
    if (const auto* font = dynamic_cast<const TFont*>(Source)) {
        AssignFont(font);
    } else if (const auto* other = dynamic_cast<const TKivTextAttributes*>(Source)) {
        CHARFORMAT2 f;
        other->GetAttributes(f);
        SetAttributes(f);
    } else {
        TPersistent::Assign(Source);
    }
}

void TKivTextAttributes::AssignTo(TPersistent* Dest) const {
    // Each getter here sends its own read message, so the font is filled by six round trips to the
    // window.
    if (auto* font = dynamic_cast<TFont*>(Dest)) {
        font->SetColor(GetColor());
        font->SetName(GetName());
        font->SetCharset(GetCharset());
        font->SetStyle(GetStyle());
        font->SetSize(GetSize());
        font->SetPitch(GetPitch());
    } else {
        TPersistent::AssignTo(Dest);
    }
}

// ---- Paragraph attributes ----

TKivParaAttributes::TKivParaAttributes(TKivCustomRichEdit* AOwner) : FRichEdit(AOwner) {}

// Zeroes the record and sets cbSize for the PARAFORMAT2 layout.
void TKivParaAttributes::InitPara(PARAFORMAT2& Paragraph) const {
    Paragraph = PARAFORMAT2{};
    Paragraph.cbSize = sizeof(PARAFORMAT2);
}

void TKivParaAttributes::GetAttributes(PARAFORMAT2& Paragraph) const {
    InitPara(Paragraph);
    // A read makes the window too, so it never sees the all-zero record.
    SendMessage(FRichEdit->GetHandle(), EM_GETPARAFORMAT, 0, ptr(&Paragraph));
}

void TKivParaAttributes::SetAttributes(PARAFORMAT2& Paragraph) {
    // The handle is fetched before any change to the record, so the window exists before the
    // alignment is adjusted.
    HWND h = FRichEdit->GetHandle();
    // Under right-to-left alignment, left and right are swapped in the caller's record before it
    // is sent. SetAlignment(taLeftJustify) then stores PFA_RIGHT. Center and justify pass through
    // unchanged.
    if (FRichEdit->UseRightToLeftAlignment()) {
        if (Paragraph.wAlignment == PFA_LEFT)
            Paragraph.wAlignment = PFA_RIGHT;
        else if (Paragraph.wAlignment == PFA_RIGHT)
            Paragraph.wAlignment = PFA_LEFT;
    }
    SendMessage(h, EM_SETPARAFORMAT, 0, ptr(&Paragraph));
}

void TKivParaAttributes::send(std::uint32_t mask, const std::function<void(PARAFORMAT2&)>& fill,
                              bool fromCurrent) {
    PARAFORMAT2 p;
    // When fromCurrent is true, the record starts from the paragraph's current values. Members
    // that share a mask bit then keep their partner's value: line spacing and its rule under
    // PFM_LINESPACING, and the tab count and stop array under PFM_TABSTOPS.
    if (fromCurrent)
        GetAttributes(p);
    else
        InitPara(p);
    p.dwMask = mask;
    fill(p);
    SetAttributes(p);
}

#define KIV_PREAD(expr) \
    PARAFORMAT2 p;      \
    GetAttributes(p);   \
    return expr

TParaAlignment TKivParaAttributes::GetAlignment() const {
    // PFA_LEFT..PFA_JUSTIFY are 1..4. Subtracting 1 and clamping gives 0..3, so PFA_CENTER (3)
    // maps to 2, and a zero alignment maps to 0.
    KIV_PREAD(static_cast<TParaAlignment>(std::clamp<int>(p.wAlignment - 1, 0, 3)));
}
void TKivParaAttributes::SetAlignment(TParaAlignment Value) {
    send(PFM_ALIGNMENT, [&](PARAFORMAT2& p) { p.wAlignment = static_cast<std::uint16_t>(Value + 1); });
}
TKivNumbering TKivParaAttributes::GetNumbering() const {
    // Numbering codes above 6 are capped at 6.
    KIV_PREAD(static_cast<TKivNumbering>(std::min<int>(p.wNumbering, 6)));
}
void TKivParaAttributes::SetNumbering(TKivNumbering Value) {
    // nsNone resets the hanging offset to 0. Any other numbering raises an offset under 10 points
    // to 10 before the numbering itself is sent, so this takes up to three round trips.
    if (Value == nsNone)
        SetLeftIndent(0);
    else if (GetLeftIndent() < 10)
        SetLeftIndent(10);
    send(PFM_NUMBERING, [&](PARAFORMAT2& p) { p.wNumbering = static_cast<std::uint16_t>(Value); });
}
TKivNumberingStyle TKivParaAttributes::GetNumberingStyle() const {
    // Only two bits of the high byte are kept, giving four styles. A stored 0x0200 reads as 2.
    KIV_PREAD(static_cast<TKivNumberingStyle>((p.wNumberingStyle >> 8) & 3));
}
void TKivParaAttributes::SetNumberingStyle(TKivNumberingStyle Value) {
    // The record keeps the style in its high byte: 1) (1) 1. 1
    send(PFM_NUMBERINGSTYLE,
         [&](PARAFORMAT2& p) { p.wNumberingStyle = static_cast<std::uint16_t>(Value << 8); });
}
// The numbering tab is in twips; SetNumberingTab(18) stores 360.
int TKivParaAttributes::GetNumberingTab() const { KIV_PREAD(twipsToPoints(p.wNumberingTab)); }
void TKivParaAttributes::SetNumberingTab(int Value) {
    send(PFM_NUMBERINGTAB, [&](PARAFORMAT2& p) { p.wNumberingTab = static_cast<std::uint16_t>(Value * 20); });
}
// dxStartIndent is the first line's indent from the margin. The left indent below is dxOffset, the
// offset of the following lines relative to the first.
int TKivParaAttributes::GetFirstIndent() const { KIV_PREAD(twipsToPoints(p.dxStartIndent)); }
void TKivParaAttributes::SetFirstIndent(int Value) {
    send(PFM_STARTINDENT, [&](PARAFORMAT2& p) { p.dxStartIndent = Value * 20; });
}
int TKivParaAttributes::GetLeftIndent() const { KIV_PREAD(twipsToPoints(p.dxOffset)); }
void TKivParaAttributes::SetLeftIndent(int Value) {
    send(PFM_OFFSET, [&](PARAFORMAT2& p) { p.dxOffset = Value * 20; });
}
int TKivParaAttributes::GetRightIndent() const { KIV_PREAD(twipsToPoints(p.dxRightIndent)); }
void TKivParaAttributes::SetRightIndent(int Value) {
    send(PFM_RIGHTINDENT, [&](PARAFORMAT2& p) { p.dxRightIndent = Value * 20; });
}
int TKivParaAttributes::GetSpaceBefore() const { KIV_PREAD(twipsToPoints(p.dySpaceBefore)); }
void TKivParaAttributes::SetSpaceBefore(int Value) {
    send(PFM_SPACEBEFORE, [&](PARAFORMAT2& p) { p.dySpaceBefore = Value * 20; });
}
int TKivParaAttributes::GetSpaceAfter() const { KIV_PREAD(twipsToPoints(p.dySpaceAfter)); }
void TKivParaAttributes::SetSpaceAfter(int Value) {
    send(PFM_SPACEAFTER, [&](PARAFORMAT2& p) { p.dySpaceAfter = Value * 20; });
}
int TKivParaAttributes::GetLineSpacing() const { KIV_PREAD(twipsToPoints(p.dyLineSpacing)); }
// Sent from the current format so the paragraph's spacing rule is kept. Spacing of 12 becomes 240
// twips and is read back through twipsToPoints.
void TKivParaAttributes::SetLineSpacing(int Value) {
    send(
        PFM_LINESPACING, [&](PARAFORMAT2& p) { p.dyLineSpacing = Value * 20; }, true);
}
TLineSpacingRule TKivParaAttributes::GetLineSpacingRule() const {
    KIV_PREAD(static_cast<TLineSpacingRule>(std::min<int>(p.bLineSpacingRule, 5)));
}
void TKivParaAttributes::SetLineSpacingRule(TLineSpacingRule Value) {
    // Sent from the current format so the spacing value is kept alongside the new rule.
    send(
        PFM_LINESPACING, [&](PARAFORMAT2& p) { p.bLineSpacingRule = static_cast<std::uint8_t>(Value); },
        true);
}
// Only the low byte of sStyle is returned.
THeadingStyle TKivParaAttributes::GetHeadingStyle() const { KIV_PREAD(p.sStyle & 0xFF); }
void TKivParaAttributes::SetHeadingStyle(THeadingStyle Value) {
    send(PFM_STYLE, [&](PARAFORMAT2& p) { p.sStyle = static_cast<std::int16_t>(Value); });
}
int TKivParaAttributes::GetTab(int Index) const {
    // The format is read first; an index outside 0..31 then gives 0 rather than touching the
    // 32-entry array.
    KIV_PREAD(Index >= 0 && Index < 32 ? twipsToPoints(p.rgxTabs[Index]) : 0);
}
void TKivParaAttributes::SetTab(int Index, int Value) {
    // An index outside the 32-slot array is ignored without any message.
    if (Index < 0 || Index >= 32) return;
    send(
        PFM_TABSTOPS,
        [&](PARAFORMAT2& p) {
            // Starting from the current stops keeps the others. With two stops, SetTab(4, 72)
            // stores 1440 in slot 4 and raises the count to 5, so slots 2 and 3 keep whatever the
            // array already held.
            p.rgxTabs[Index] = Value * 20;
            // The written stop always counts.
            if (p.cTabCount <= Index) p.cTabCount = static_cast<std::int16_t>(Index + 1);
        },
        true);
}
int TKivParaAttributes::GetTabCount() const { KIV_PREAD(p.cTabCount); }
void TKivParaAttributes::SetTabCount(int Value) {
    send(
        PFM_TABSTOPS,
        [&](PARAFORMAT2& p) { p.cTabCount = static_cast<std::int16_t>(std::clamp(Value, 0, 32)); }, true);
}
TParaTableStyle TKivParaAttributes::GetTableStyle() const {
    PARAFORMAT2 p;
    GetAttributes(p);
    switch (p.wEffects & PFE_TABLEROW) {
        case PFE_TABLEROW:
            return tsTableRow;
        case PFE_TABLECELLEND:
            return tsTableCellEnd;
        case PFE_TABLECELL:
            return tsTableCell;
        default:
            return tsNone;
    }
}
void TKivParaAttributes::SetTableStyle(TParaTableStyle Value) {
    // Indexed by Value, so the order here must follow TParaTableStyle.
    static const std::uint16_t bits[] = {0, PFE_TABLEROW, PFE_TABLECELLEND, PFE_TABLECELL};
    send(PFM_TABLE, [&](PARAFORMAT2& p) { p.wEffects = bits[Value]; });
}
#undef KIV_PREAD

void TKivParaAttributes::Assign(const TPersistent* Source) {
    // The source's reply record is sent whole, so only its consistent attributes are applied, and
    // the right-to-left swap in SetAttributes applies again on this side.
    if (const auto* other = dynamic_cast<const TKivParaAttributes*>(Source)) {
        PARAFORMAT2 p;
        other->GetAttributes(p);
        SetAttributes(p);
    } else {
        TPersistent::Assign(Source);
    }
}

// ---- Lines and conversions ----

namespace {

// Links a lower-case file extension, given without its dot, to a converter factory and to whether
// the file is plain text.
struct ConversionFormat {
    TConversionClass ConversionClass;
    WideString Extension;
    bool PlainText;
};

// Later registrations first; the two built-in records at the end.
std::list<ConversionFormat>& conversionFormats() {
    // Built once, on first use; each registration is added ahead of these two defaults.
    static std::list<ConversionFormat> list = {
        {[] { return std::make_unique<TConversion>(); }, u"txt", true},
        {[] { return std::make_unique<TConversion>(); }, u"rtf", false},
    };
    return list;
}

// Passed to the stream callbacks through dwCookie. It lives on the stack of the load or save call,
// which lasts as long as the transfer.
struct StreamCookie {
    TStream* Stream;
    TConversion* Converter;
    bool Unicode;
    std::string Carry;  // a CR that ended the previous chunk
};

// Reads a chunk through the converter; line breaks of plain text become CR
// LF (a CR ending the chunk waits for the next one, so CR LF across chunks
// stays one break).  Unicode text is converted by code unit.
DWORD loadCallback(ULONG_PTR cookie, std::uint8_t* buf, LONG cb, LONG* pcb) {
    // The control keeps calling until a call reports zero bytes with result 0. A nonzero result
    // stops the transfer and ends up in dwError.
    auto* c = reinterpret_cast<StreamCookie*>(cookie);
    *pcb = 0;
    // Without a converter the transfer ends at once with no data.
    if (!c->Converter) return 0;
    try {
        // Reads at most half of cb (at least 2 bytes), leaving room in buf for the few bytes
        // carried over from the previous chunk.
        std::vector<char> in(static_cast<size_t>(std::max<LONG>(cb / 2, 2)));
        const int got = c->Converter->ConvertReadStream(*c->Stream, in.data(), static_cast<int>(in.size()));
        // Carried bytes go in front of the new data.
        std::vector<char> data(c->Carry.begin(), c->Carry.end());
        c->Carry.clear();
        if (got > 0) data.insert(data.end(), in.begin(), in.begin() + got);
        // When the converter returns nothing, the stream has ended, and the leftover bytes are
        // sent as they are.
        if (got > 0) {
            const size_t unit = c->Unicode ? 2 : 1;
            std::vector<char> carry;
            // An odd byte count in UTF-16 ends with half a code unit, which is held for the next
            // chunk.
            if (c->Unicode && data.size() % 2) {
                carry.push_back(data.back());
                data.pop_back();
            }
            // A trailing CR is one byte in ANSI, or 0x0D then 0x00 in UTF-16. It goes in front of
            // any odd byte in the carry, keeping the order. Chunks "ab\r" then "\ncd" arrive as
            // "ab" then "\r\ncd".
            if (data.size() >= unit && data[data.size() - unit] == '\r' && (unit == 1 || data.back() == 0)) {
                carry.insert(carry.begin(), data.end() - static_cast<long>(unit), data.end());
                data.resize(data.size() - unit);
            }
            if (data.empty())
                data.swap(carry);  // an empty chunk would end the transfer
            else
                c->Carry.assign(carry.begin(), carry.end());
        }
        // At the end, what was carried goes out as it is.
        const size_t n = std::min<size_t>(data.size(), static_cast<size_t>(std::max<LONG>(cb, 0)));
        if (n) std::memcpy(buf, data.data(), n);
        *pcb = static_cast<LONG>(n);
        return 0;
    } catch (...) {
        return 1;
    }
}

DWORD saveCallback(ULONG_PTR cookie, std::uint8_t* buf, LONG cb, LONG* pcb) {
    auto* c = reinterpret_cast<StreamCookie*>(cookie);
    *pcb = 0;
    if (!c->Converter) return 0;
    try {
        *pcb = c->Converter->ConvertWriteStream(*c->Stream, reinterpret_cast<const char*>(buf), cb);
        return 0;
    } catch (...) {
        return 2;
    }
}

}  // namespace

TRichEditStrings::TRichEditStrings(TKivCustomRichEdit* RichEdit) : FRichEdit(RichEdit) {}
TRichEditStrings::~TRichEditStrings() = default;

WPARAM TRichEditStrings::flags(bool loading) const {
    // Plain text is chosen either by an explicit sfPlainText or by sfDefault while the control is
    // in plain-text mode. sfDefault with PlainText and smUnicode|smSelection gives
    // SF_TEXT|SF_UNICODE|SFF_SELECTION.
    const bool plain = Format == sfPlainText || (Format == sfDefault && FRichEdit->GetPlainText());
    WPARAM f = plain ? SF_TEXT : SF_RTF;
    // On saves of rich text, smNoObjects replaces SF_RTF by the no-objects variant. Loads ignore
    // it.
    if (!loading && !plain && (Mode & smNoObjects)) f = SF_RTFNOOBJS;
    if (!plain && (Mode & smPlainRtf)) f |= SFF_PLAINRTF;
    if (plain && (Mode & smUnicode)) f |= SF_UNICODE;
    if (Mode & smSelection) f |= SFF_SELECTION;
    return f;
}

// The control counts an empty last line after a final break, and this count leaves it out: "a\r"
// reports 2 lines from the control and gives 1. An empty control gives 0.
int TRichEditStrings::GetCount() const {
    HWND h = FRichEdit->GetHandle();
    int count = static_cast<int>(SendMessage(h, EM_GETLINECOUNT, 0, 0));
    const LRESULT last = SendMessage(h, EM_LINEINDEX, static_cast<WPARAM>(count - 1), 0);
    if (SendMessage(h, EM_LINELENGTH, static_cast<WPARAM>(last), 0) == 0) --count;
    return count;
}

WideString TRichEditStrings::Get(int Index) const {
    HWND h = FRichEdit->GetHandle();
    const LRESULT start = SendMessage(h, EM_LINEINDEX, static_cast<WPARAM>(Index), 0);
    // EM_LINEINDEX returns -1 for a line past the end, which gives an empty string.
    if (start < 0) return {};
    // The whole line, however long.
    const LRESULT len = SendMessage(h, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
    return FRichEdit->GetTextRange(static_cast<int>(start), static_cast<int>(start + len));
}

void TRichEditStrings::Put(int Index, const WideString& S) {
    if (Index < 0) return;
    HWND h = FRichEdit->GetHandle();
    const LRESULT start = SendMessage(h, EM_LINEINDEX, static_cast<WPARAM>(Index), 0);
    if (start < 0) return;
    const LRESULT len = SendMessage(h, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
    // Only the line's text is selected, not its break, so the line count is unchanged.
    CHARRANGE r{static_cast<LONG>(start), static_cast<LONG>(start + len)};
    SendMessage(h, EM_EXSETSEL, 0, ptr(&r));
    // FLinesUpdating stops emReplaceSel from forcing an undo record and from reselecting the
    // inserted text.
    FRichEdit->FLinesUpdating = true;
    SendMessage(h, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(S.c_str()));
    FRichEdit->FLinesUpdating = false;
}

void TRichEditStrings::Insert(int Index, const WideString& S) {
    if (Index < 0) return;
    HWND h = FRichEdit->GetHandle();
    LRESULT start = SendMessage(h, EM_LINEINDEX, static_cast<WPARAM>(Index), 0);
    WideString text;
    // When line Index exists, the new text and a CR go in at its start, pushing that line down.
    if (start >= 0) {
        text = S + u"\r";
    } else {
        start = SendMessage(h, EM_LINEINDEX, static_cast<WPARAM>(Index - 1), 0);
        if (start < 0) return;
        const LRESULT len = SendMessage(h, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
        if (len == 0) return;
        start += len;
        text.reserve(S.size() + 1);
        text.push_back(u'\r');
        text.append(S.data(), S.size());
    }
    CHARRANGE r{static_cast<LONG>(start), static_cast<LONG>(start)};
    SendMessage(h, EM_EXSETSEL, 0, ptr(&r));
    FRichEdit->FLinesUpdating = true;
    SendMessage(h, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str()));
    FRichEdit->FLinesUpdating = false;
}

void TRichEditStrings::Delete(int Index) {
    if (Index < 0) return;
    HWND h = FRichEdit->GetHandle();
    const LRESULT start = SendMessage(h, EM_LINEINDEX, static_cast<WPARAM>(Index), 0);
    if (start < 0) return;
    // The selection runs to the next line's start so the break goes too. For the last line it
    // stops at the end of its text, leaving the preceding break.
    LRESULT end = SendMessage(h, EM_LINEINDEX, static_cast<WPARAM>(Index + 1), 0);
    if (end < 0) end = start + SendMessage(h, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
    CHARRANGE r{static_cast<LONG>(start), static_cast<LONG>(end)};
    SendMessage(h, EM_EXSETSEL, 0, ptr(&r));
    FRichEdit->FLinesUpdating = true;
    SendMessage(h, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(u""));
    FRichEdit->FLinesUpdating = false;
}

void TRichEditStrings::Clear() { FRichEdit->Clear(); }

// Toggles only ENM_CHANGE and keeps the other notification bits that CreateWnd set.
void TRichEditStrings::EnableChange(bool Value) {
    HWND h = FRichEdit->GetHandle();
    const LRESULT mask = SendMessage(h, EM_GETEVENTMASK, 0, 0);
    SendMessage(h, EM_SETEVENTMASK, 0,
                Value ? (mask | ENM_CHANGE) : (mask & ~static_cast<LRESULT>(ENM_CHANGE)));
}

void TRichEditStrings::SetTextStr(std::u16string_view Value) {
    // Change notifications are off while the base class rebuilds the text line by line.
    EnableChange(false);
    TStrings::SetTextStr(Value);
    EnableChange(true);
}

void TRichEditStrings::AddStrings(const TStrings* Strings) {
    // Selection-change events are muted during the bulk add and restored on both the normal and
    // the throwing path.
    TNotifyEvent saved = FRichEdit->OnSelectionChange;
    FRichEdit->OnSelectionChange = nullptr;
    try {
        TStrings::AddStrings(Strings);
    } catch (...) {
        FRichEdit->OnSelectionChange = saved;
        throw;
    }
    FRichEdit->OnSelectionChange = saved;
}

void TRichEditStrings::SetUpdateState(bool Updating) {
    // Redraw is toggled only when a window exists, so a batch update does not create one.
    if (FRichEdit->HandleAllocated()) SendMessage(FRichEdit->GetHandle(), WM_SETREDRAW, !Updating, 0);
    if (!Updating) {
        FRichEdit->Invalidate();
        // At the end of an update, the control is repainted once and a text-changed message is
        // sent.
        FRichEdit->Perform(CM_TEXTCHANGED, 0, 0);
    }
}

void TRichEditStrings::LoadFromStream(TStream& Stream) {
    // Uses the converter set for this object if there is one. Otherwise a temporary one comes from
    // DefaultConverter (or a plain TConversion) and is freed when the call returns.
    std::unique_ptr<TConversion> temporary;
    TConversion* converter = FConverter.get();
    if (!converter) {
        temporary =
            FRichEdit->DefaultConverter ? FRichEdit->DefaultConverter() : std::make_unique<TConversion>();
        converter = temporary.get();
    }
    HWND h = FRichEdit->GetHandle();
    // Remembered so a failed attempt can be retried from the same place.
    const Int64 position = Stream.GetPosition();
    const WPARAM f = flags(true);
    StreamCookie cookie{&Stream, converter, (f & SF_UNICODE) != 0, {}};
    EDITSTREAM es;
    es.dwCookie = reinterpret_cast<ULONG_PTR>(&cookie);
    es.pfnCallback = &loadCallback;
    SendMessage(h, EM_STREAMIN, f, ptr(&es));
    if (es.dwError != 0) {
        // Once more from the same place in the other type.
        Stream.SetPosition(position);
        // The retry uses the bare other format. Unicode, plain-RTF and selection flags are
        // dropped, so a rich-text load that fails is read again as ANSI text.
        const WPARAM other = (f & SF_RTF) ? SF_TEXT : SF_RTF;
        cookie = StreamCookie{&Stream, converter, false, {}};
        es.dwError = 0;
        SendMessage(h, EM_STREAMIN, other, ptr(&es));
        if (es.dwError != 0) throw EOutOfResources(u"Failed to load stream");
    }
    // After loading, the caret goes to the start and is scrolled into view.
    FRichEdit->SetSelection(0, 0, true);
}

void TRichEditStrings::SaveToStream(TStream& Stream) const {
    std::unique_ptr<TConversion> temporary;
    TConversion* converter = FConverter.get();
    if (!converter) {
        temporary =
            FRichEdit->DefaultConverter ? FRichEdit->DefaultConverter() : std::make_unique<TConversion>();
        converter = temporary.get();
    }
    const WPARAM f = flags(false);
    StreamCookie cookie{&Stream, converter, (f & SF_UNICODE) != 0, {}};
    EDITSTREAM es;
    es.dwCookie = reinterpret_cast<ULONG_PTR>(&cookie);
    es.pfnCallback = &saveCallback;
    SendMessage(FRichEdit->GetHandle(), EM_STREAMOUT, f, ptr(&es));
    // Saves have no fallback format; a failed transfer raises at once.
    if (es.dwError != 0) throw EOutOfResources(u"Failed to save stream");
}

namespace {

const ConversionFormat* formatFor(const WideString& FileName) {
    // The dot is stripped and the rest is lowercased, so "Notes.TXT" matches "txt". The first
    // match in the list wins, which makes the latest registration take precedence.
    WideString ext = ExtractFileExt(FileName);
    if (!ext.empty() && ext[0] == u'.') ext.erase(0, 1);
    ext = AnsiLowerCase(ext);
    for (const auto& f : conversionFormats())
        if (f.Extension == ext) return &f;
    return nullptr;
}

}  // namespace

void TRichEditStrings::LoadFromFile(const WideString& FileName) {
    const ConversionFormat* match = formatFor(FileName);
    // A converter is made from the match only when none is set, and it is kept after a successful
    // load. A failure drops it.
    if (!FConverter && match) FConverter = match->ConversionClass();
    const TRichStreamFormat saved = Format;
    // A match forces its own format for this call; Format returns to its earlier value afterwards
    // in every case.
    if (match) Format = match->PlainText ? sfPlainText : sfRichText;
    try {
        TStrings::LoadFromFile(FileName);
    } catch (...) {
        Format = saved;
        FConverter.reset();
        throw;
    }
    Format = saved;
}

void TRichEditStrings::SaveToFile(const WideString& FileName) const {
    const ConversionFormat* match = formatFor(FileName);
    // FConverter is assigned in a const method, so it is a mutable member.
    if (!FConverter && match) FConverter = match->ConversionClass();
    auto* self = const_cast<TRichEditStrings*>(this);
    const TRichStreamFormat saved = Format;
    if (match) self->Format = match->PlainText ? sfPlainText : sfRichText;
    try {
        TStrings::SaveToFile(FileName);
    } catch (...) {
        self->Format = saved;
        FConverter.reset();
        throw;
    }
    self->Format = saved;
}

void TKivCustomRichEdit::RegisterConversionFormat(const WideString& AExtension, bool APlainText,
                                                  TConversionClass AConversionClass) {
    // Added at the front so it is found before earlier registrations and the two defaults. Only
    // the extension is lowercased; formatFor compares without the dot, so only an extension given
    // without one will match.
    conversionFormats().push_front(
        ConversionFormat{std::move(AConversionClass), AnsiLowerCase(AExtension), APlainText});
}

// ---- The control: construction ----

TKivCustomRichEdit::TKivCustomRichEdit(TComponent* AOwner) : TRichEditControl(AOwner) {
    // The three text-attribute objects share this control and differ only in the target they
    // address.
    FSelAttributes = std::make_unique<TKivTextAttributes>(this, atSelected);
    FDefAttributes = std::make_unique<TKivTextAttributes>(this, atDefaultText);
    FWordAttributes = std::make_unique<TKivTextAttributes>(this, atWord);
    FParagraph = std::make_unique<TKivParaAttributes>(this);
    FRichLines = std::make_unique<TRichEditStrings>(this);
    SetTabStop(true);
    // Keeps the current position and sets the default size of 185 by 89.
    SetBounds(GetLeft(), GetTop(), 185, 89);
    SetScrollBars(ssBoth);
    // The screen's vertical pixels per inch, read once, drive the Height conversions.
    FScreenLogPixels = GetDeviceCaps(nullptr, LOGPIXELSY);
    DefaultConverter = [] { return std::make_unique<TConversion>(); };
    // The popup menu is built at once and linked back to this control.
    FRichPopupMenu = new TPopupRichMenu(this);
    FRichPopupMenu->SetRichEdit(this);
}

TKivCustomRichEdit::~TKivCustomRichEdit() = default;

void TKivCustomRichEdit::CreateParams(TCreateParams& Params) {
    TRichEditControl::CreateParams(Params);
    // Scroll styles are recomputed from ScrollBars. The horizontal bar is added only when word
    // wrap is off.
    Params.Style &= ~(WS_HSCROLL | WS_VSCROLL);
    Params.Style |= ES_SAVESEL | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    if (GetScrollBars() == ssVertical || GetScrollBars() == ssBoth) Params.Style |= WS_VSCROLL;
    if ((GetScrollBars() == ssHorizontal || GetScrollBars() == ssBoth) && !GetWordWrap())
        Params.Style |= WS_HSCROLL;
    // While scroll bars are not hidden, they stay visible but disabled when nothing can scroll.
    if (!FHideScrollBars) Params.Style |= ES_DISABLENOSCROLL;
    if (FSelectionBar) Params.Style |= ES_SELECTIONBAR;
    if (!FHideSelectionOpt) Params.Style |= ES_NOHIDESEL;
    // Drops the class styles that would repaint the whole control on every resize.
    Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TKivCustomRichEdit::CreateWnd() {
    // Format and Mode are captured first because reloading saved content may switch them to plain
    // text.
    const TRichStreamFormat format = FRichLines->Format;
    const TRichStreamModes mode = FRichLines->Mode;
    TRichEditControl::CreateWnd();
    HWND h = FHandle;
    SendMessage(h, EM_SETEVENTMASK, 0,
                ENM_CHANGE | ENM_SELCHANGE | ENM_REQUESTRESIZE | ENM_PROTECTED | ENM_LINK);
    SendMessage(h, EM_SETBKGNDCOLOR, 0, ColorToRGB(GetColor()));
    SetMaxLength(GetMaxLength());
    SetWordSelection(FWordSelection);
    SendMessage(h, EM_AUTOURLDETECT, FAutoURLDetect, 0);
    // The reply is the limit the control actually accepted, and it replaces the stored value.
    FUndoLimitOpt = static_cast<int>(SendMessage(h, EM_SETUNDOLIMIT, static_cast<WPARAM>(FUndoLimitOpt), 0));
    // The text mode is set while the new window is still empty, before any saved content is
    // loaded.
    updateTextModes(FPlainText);
    SendMessage(h, EM_SETLANGOPTIONS, 0, static_cast<LPARAM>(FLangOptions));
    if (FSavedContent) {
        try {
            FSavedContent->SetPosition(0);
            // The first byte written by DestroyWnd says whether the content was saved as plain
            // text.
            Byte plain = 0;
            FSavedContent->Read(&plain, 1);
            if (plain) {
                FRichLines->Format = sfPlainText;
                FRichLines->Mode = 0;
            }
            FRichLines->LoadFromStream(*FSavedContent);
        } catch (...) {
            FRichLines->Format = format;
            FRichLines->Mode = mode;
            FSavedContent.reset();
            throw;
        }
        FSavedContent.reset();
        FRichLines->Format = format;
        FRichLines->Mode = mode;
    }
    // Set after the reload, so loading the saved content does not decide the modified flag.
    SetModified(FSavedModified);
}

void TKivCustomRichEdit::DestroyWnd() {
    FSavedModified = GetModified();
    FSavedContent = std::make_unique<TMemoryStream>();
    // At design time the content is written as plain text, and the flag byte records that for
    // CreateWnd.
    const Byte designing = (GetComponentState() & csDesigning) ? 1 : 0;
    FSavedContent->Write(&designing, 1);
    const TRichStreamFormat format = FRichLines->Format;
    const TRichStreamModes mode = FRichLines->Mode;
    if (designing) {
        FRichLines->Format = sfPlainText;
        FRichLines->Mode = 0;
    }
    try {
        FRichLines->SaveToStream(*FSavedContent);
    } catch (...) {
        FRichLines->Format = format;
        FRichLines->Mode = mode;
        throw;
    }
    FRichLines->Format = format;
    FRichLines->Mode = mode;
    FSavedContent->SetPosition(0);
    // The base window is destroyed last, after the content has been streamed out of it.
    TRichEditControl::DestroyWnd();
}

void TKivCustomRichEdit::updateTextModes(bool Plain) {
    if (!HandleAllocated()) return;
    // Chooses the text mode, with multilevel undo whenever the undo limit is 2 or more.
    SendMessage(
        FHandle, EM_SETTEXTMODE,
        (Plain ? TM_PLAINTEXT : TM_RICHTEXT) | (FUndoLimitOpt >= 2 ? TM_MULTILEVELUNDO : TM_SINGLELEVELUNDO),
        0);
}

// ---- Options ----

void TKivCustomRichEdit::SetHideScrollBars(bool Value) {
    if (FHideScrollBars == Value) return;
    FHideScrollBars = Value;
    // These options are style bits read at creation, so the window is rebuilt to apply them.
    RecreateWnd();
}
void TKivCustomRichEdit::SetSelectionBar(bool Value) {
    if (FSelectionBar == Value) return;
    FSelectionBar = Value;
    RecreateWnd();
}
void TKivCustomRichEdit::SetAllowObjects(bool Value) {
    if (FAllowObjects == Value) return;
    FAllowObjects = Value;
    RecreateWnd();
}
void TKivCustomRichEdit::SetHideSelection(bool Value) {
    if (FHideSelectionOpt == Value) return;
    FHideSelectionOpt = Value;
    // GetHandle creates the window if needed, so this takes effect at once.
    SendMessage(GetHandle(), EM_HIDESELECTION, Value, 1);
}
bool TKivCustomRichEdit::GetAutoURLDetect() {
    // At design time, or without a window, the stored value is reported.
    if (HandleAllocated() && !(GetComponentState() & csDesigning))
        return SendMessage(FHandle, EM_GETAUTOURLDETECT, 0, 0) != 0;
    return FAutoURLDetect;
}
void TKivCustomRichEdit::SetAutoURLDetect(bool Value) {
    if (FAutoURLDetect == Value) return;
    FAutoURLDetect = Value;
    if (HandleAllocated()) SendMessage(FHandle, EM_AUTOURLDETECT, Value, 0);
}
bool TKivCustomRichEdit::GetWordSelection() {
    if (!HandleAllocated()) return FWordSelection;
    return (SendMessage(FHandle, EM_GETOPTIONS, 0, 0) & ECO_AUTOWORDSELECTION) != 0;
}
void TKivCustomRichEdit::SetWordSelection(bool Value) {
    // Stored first so CreateWnd can reapply it to a later window.
    FWordSelection = Value;
    if (!HandleAllocated()) return;
    LPARAM options = SendMessage(FHandle, EM_GETOPTIONS, 0, 0);
    options = Value ? (options | ECO_AUTOWORDSELECTION) : (options & ~ECO_AUTOWORDSELECTION);
    SendMessage(FHandle, EM_SETOPTIONS, ECOOP_SET, options);
}
TRichLangOptions TKivCustomRichEdit::GetLangOptions() {
    if (HandleAllocated() && !(GetComponentState() & csDesigning))
        return static_cast<TRichLangOptions>(SendMessage(FHandle, EM_GETLANGOPTIONS, 0, 0) & 0xF);
    return FLangOptions;
}
void TKivCustomRichEdit::SetLangOptions(TRichLangOptions Value) {
    FLangOptions = Value;
    if (HandleAllocated()) SendMessage(FHandle, EM_SETLANGOPTIONS, 0, static_cast<LPARAM>(Value));
}
void TKivCustomRichEdit::SetUndoLimit(int Value) {
    if (Value == FUndoLimitOpt) return;
    FUndoLimitOpt = Value;
    if (HandleAllocated())
        FUndoLimitOpt =
            static_cast<int>(SendMessage(FHandle, EM_SETUNDOLIMIT, static_cast<WPARAM>(Value), 0));
}
void TKivCustomRichEdit::SetMaxLength(int Value) {
    TCustomEdit::SetMaxLength(Value);
    // A length of 0 means no set limit and becomes 0xFFFFFF characters.
    if (HandleAllocated()) SendMessage(FHandle, EM_EXLIMITTEXT, 0, Value == 0 ? 0xFFFFFF : Value);
}
bool TKivCustomRichEdit::GetModified() {
    // Without a window, the flag saved by DestroyWnd or SetModified is used; CreateWnd hands it to
    // the next window.
    return HandleAllocated() ? SendMessage(FHandle, EM_GETMODIFY, 0, 0) != 0 : FSavedModified;
}
void TKivCustomRichEdit::SetModified(bool Value) {
    if (HandleAllocated())
        SendMessage(FHandle, EM_SETMODIFY, Value, 0);
    else
        FSavedModified = Value;
}

void TKivCustomRichEdit::SetPlainText(bool Value) {
    if (FPlainText == Value) return;
    // With a window, the text is saved, the control is emptied, the mode is switched, and the text
    // is loaded back in the new mode. Change notifications are off while the control is emptied.
    if (HandleAllocated()) {
        const TRichStreamFormat format = FRichLines->Format;
        const TRichStreamModes mode = FRichLines->Mode;
        TMemoryStream saved;
        // The save uses plain text when switching to plain or at design time, so formatting is
        // lost in those cases.
        FRichLines->Format = (GetComponentState() & csDesigning) || Value ? sfPlainText : sfRichText;
        FRichLines->Mode = 0;
        FRichLines->SaveToStream(saved);
        saved.SetPosition(0);
        FRichLines->EnableChange(false);
        // Emptied before the mode change because the control accepts EM_SETTEXTMODE only while it
        // holds no text.
        SendMessage(FHandle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u""));
        updateTextModes(Value);
        FPlainText = Value;
        FRichLines->EnableChange(true);
        FRichLines->LoadFromStream(saved);
        FRichLines->Format = format;
        FRichLines->Mode = mode;
    }
    FPlainText = Value;
}

// ---- Selection and text ----

CHARRANGE TKivCustomRichEdit::GetSelection() {
    CHARRANGE r;
    SendMessage(GetHandle(), EM_EXGETSEL, 0, ptr(&r));
    return r;
}
void TKivCustomRichEdit::SetSelection(int StartPos, int EndPos, bool ScrollCaret) {
    CHARRANGE r{StartPos, EndPos};
    SendMessage(GetHandle(), EM_EXSETSEL, 0, ptr(&r));
    if (ScrollCaret) SendMessage(FHandle, EM_SCROLLCARET, 0, 0);
}
int TKivCustomRichEdit::GetSelStart() { return GetSelection().cpMin; }
int TKivCustomRichEdit::GetSelLength() {
    const CHARRANGE r = GetSelection();
    return r.cpMax - r.cpMin;
}
// Collapses the selection to a caret at Value without scrolling.
void TKivCustomRichEdit::SetSelStart(int Value) { SetSelection(Value, Value, false); }
void TKivCustomRichEdit::SetSelLength(int Value) {
    const CHARRANGE r = GetSelection();
    // Keeps the selection start and scrolls the caret into view.
    SetSelection(r.cpMin, r.cpMin + Value, true);
}
WideString TKivCustomRichEdit::GetSelText() {
    const CHARRANGE r = GetSelection();
    return GetTextRange(r.cpMin, r.cpMax);
}
int TKivCustomRichEdit::GetSelTextBuf(char16_t* Buffer, int BufSize) {
    const WideString s = GetSelText();
    // Copies at most BufSize characters, then writes a terminator at the smaller of n and
    // BufSize-1. With BufSize 4 and "hello", "hell" is copied, index 3 becomes 0, leaving "hel",
    // and 4 is returned.
    const int n = std::min(BufSize, static_cast<int>(s.size()));
    if (!Buffer || BufSize <= 0) return 0;
    std::copy_n(s.data(), n, Buffer);
    Buffer[std::min(n, BufSize - 1)] = 0;
    return n;
}
WideString TKivCustomRichEdit::GetTextRange(int StartPos, int EndPos) {
    // A reversed range, including an EndPos of -1, gives an empty string.
    if (EndPos < StartPos) return {};
    // One extra slot holds the terminator the control writes. The buffer is then cut to the count
    // the control returns.
    std::u16string buffer(static_cast<size_t>(EndPos - StartPos) + 1, u'\0');
    TEXTRANGEW tr;
    tr.chrg = CHARRANGE{StartPos, EndPos};
    tr.lpstrText = buffer.data();
    const LRESULT n = SendMessage(GetHandle(), EM_GETTEXTRANGE, 0, ptr(&tr));
    buffer.resize(static_cast<size_t>(std::max<LRESULT>(0, n)));
    return buffer;
}
TPoint TKivCustomRichEdit::GetCaretPos() {
    const CHARRANGE r = GetSelection();
    // With -1, EM_LINEINDEX returns the start of the caret's line. The column is the caret's
    // offset from that start: a caret at 7 on a line starting at 4 gives column 3.
    const int lineStart = static_cast<int>(SendMessage(FHandle, EM_LINEINDEX, static_cast<WPARAM>(-1), 0));
    return TPoint{r.cpMax - lineStart, LineFromChar(r.cpMax)};
}
TPoint TKivCustomRichEdit::GetCharPos(int CharIndex) {
    TPoint p;
    if (!HandleAllocated()) return p;
    // The rich-edit form of EM_POSFROMCHAR takes a pointer to the point in wParam. Without a
    // window, the default point is returned.
    SendMessage(FHandle, EM_POSFROMCHAR, static_cast<WPARAM>(ptr(&p)), CharIndex);
    return p;
}
int TKivCustomRichEdit::LineFromChar(int CharIndex) {
    return static_cast<int>(SendMessage(GetHandle(), EM_EXLINEFROMCHAR, 0, CharIndex));
}
int TKivCustomRichEdit::GetLineIndex(int LineNo) {
    return static_cast<int>(SendMessage(GetHandle(), EM_LINEINDEX, static_cast<WPARAM>(LineNo), 0));
}
int TKivCustomRichEdit::GetLineLength(int CharIndex) {
    return static_cast<int>(SendMessage(GetHandle(), EM_LINELENGTH, static_cast<WPARAM>(CharIndex), 0));
}
WideString TKivCustomRichEdit::WordAtCursor() {
    if (!HandleAllocated()) return {};
    const int caret = GetSelStart();
    int start = 0;
    // A caret on a delimiter jumps back to the previous word's start; otherwise it moves to the
    // current word's left break. A caret at 0 starts from 0.
    if (caret != 0)
        start = static_cast<int>(SendMessage(
            FHandle, EM_FINDWORDBREAK,
            SendMessage(FHandle, EM_FINDWORDBREAK, WB_ISDELIMITER, caret) ? WB_MOVEWORDLEFT : WB_LEFT,
            caret));
    const int len = static_cast<int>(SendMessage(FHandle, EM_GETTEXTLENGTHEX, 0, 0));
    while (start < len && SendMessage(FHandle, EM_FINDWORDBREAK, WB_ISDELIMITER, start)) ++start;
    // The word ends at the next right break after the caret, and surrounding spaces are trimmed.
    const int end = static_cast<int>(SendMessage(FHandle, EM_FINDWORDBREAK, WB_RIGHTBREAK, caret));
    return Trim(GetTextRange(start, end));
}
void TKivCustomRichEdit::Clear() {
    SendMessage(GetHandle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u""));
    // Clearing also marks the control unmodified.
    SetModified(false);
}

// ---- Undo ----

void TKivCustomRichEdit::ClearUndo() { SendMessage(GetHandle(), EM_EMPTYUNDOBUFFER, 0, 0); }
void TKivCustomRichEdit::Redo() { SendMessage(GetHandle(), EM_REDO, 0, 0); }
void TKivCustomRichEdit::StopGroupTyping() {
    if (HandleAllocated()) SendMessage(FHandle, EM_STOPGROUPTYPING, 0, 0);
}
bool TKivCustomRichEdit::GetCanRedo() {
    return HandleAllocated() && SendMessage(FHandle, EM_CANREDO, 0, 0) != 0;
}
bool TKivCustomRichEdit::GetCanPaste() {
    return HandleAllocated() && SendMessage(FHandle, EM_CANPASTE, 0, 0) != 0;
}
TUndoName TKivCustomRichEdit::GetUndoName() {
    if (!HandleAllocated()) return unUnknown;
    // Undo codes outside 0..5 are clamped into the enumeration's range.
    return static_cast<TUndoName>(std::clamp<LRESULT>(SendMessage(FHandle, EM_GETUNDONAME, 0, 0), 0, 5));
}
TUndoName TKivCustomRichEdit::GetRedoName() {
    if (!HandleAllocated()) return unUnknown;
    return static_cast<TUndoName>(std::clamp<LRESULT>(SendMessage(FHandle, EM_GETREDONAME, 0, 0), 0, 5));
}
TRichSelectionType TKivCustomRichEdit::GetSelectionType() {
    if (!HandleAllocated()) return 0;
    return static_cast<TRichSelectionType>(SendMessage(FHandle, EM_SELECTIONTYPE, 0, 0) & 0xF);
}

// ---- Notifications ----

void TKivCustomRichEdit::RequestSize(const TRect& Rect) {
    if (OnResizeRequest) OnResizeRequest(this, Rect);
}
void TKivCustomRichEdit::SelectionChange() {
    if (OnSelectionChange) OnSelectionChange(this);
}
bool TKivCustomRichEdit::ProtectChange(const TMessage& Message, int StartPos, int EndPos) {
    // The extended handler takes priority. With no handler, protected text stays unchanged.
    bool allow = false;
    if (OnProtectChangeEx)
        OnProtectChangeEx(this, Message, StartPos, EndPos, allow);
    else if (OnProtectChange)
        OnProtectChange(this, StartPos, EndPos, allow);
    return allow;
}
bool TKivCustomRichEdit::SaveClipboard(int NumObjects, int NumChars) {
    // Without a handler, clipboard contents are kept.
    bool save = true;
    if (OnSaveClipboard) OnSaveClipboard(this, NumObjects, NumChars, save);
    return save;
}
void TKivCustomRichEdit::URLClick(const WideString& URLText, TMouseButton Button) {
    if (OnURLClick) OnURLClick(this, URLText, Button);
}

void TKivCustomRichEdit::cnNotify(TMessage& m) {
    const auto* h = LParamToPtr<NMHDR>(m.LParam);
    // Result 0 lets the control proceed. Setting 1 below refuses a protected edit or the clipboard
    // save.
    m.Result = 0;
    switch (h->code) {
        case EN_REQUESTRESIZE:
            RequestSize(LParamToPtr<REQRESIZE>(m.LParam)->rc);
            break;
        case EN_SELCHANGE:
            SelectionChange();
            break;
        case EN_PROTECTED: {
            const auto* p = LParamToPtr<ENPROTECTED>(m.LParam);
            TMessage msg{p->msg, p->wParam, p->lParam, 0};
            if (!ProtectChange(msg, p->chrg.cpMin, p->chrg.cpMax)) m.Result = 1;
            break;
        }
        case EN_SAVECLIPBOARD: {
            const auto* s = LParamToPtr<ENSAVECLIPBOARD>(m.LParam);
            if (!SaveClipboard(s->cObjectCount, s->cch)) m.Result = 1;
            break;
        }
        case EN_LINK: {
            const auto* l = LParamToPtr<ENLINK>(m.LParam);
            // A button press on a link records its range and button. The matching release fires
            // URLClick only when the same button is released on the same range; any release then
            // clears the record to -1.
            if (l->msg == WM_LBUTTONDOWN || l->msg == WM_RBUTTONDOWN) {
                FClickRange[0] = l->chrg.cpMin;
                FClickRange[1] = l->chrg.cpMax;
                FClickButton = l->msg == WM_LBUTTONDOWN ? mbLeft : mbRight;
            } else if (l->msg == WM_LBUTTONUP || l->msg == WM_RBUTTONUP) {
                const TMouseButton button = l->msg == WM_LBUTTONUP ? mbLeft : mbRight;
                if (button == FClickButton && FClickRange[0] == l->chrg.cpMin &&
                    FClickRange[1] == l->chrg.cpMax)
                    URLClick(GetTextRange(l->chrg.cpMin, l->chrg.cpMax), button);
                FClickRange[0] = FClickRange[1] = -1;
            }
            break;
        }
        default:
            break;
    }
}

void TKivCustomRichEdit::emReplaceSel(TMessage& m) {
    const CHARRANGE r = GetSelection();
    // The inserted text is copied before dispatch so its length is known afterwards.
    const WideString text = m.LParam ? WideString(LParamToPtr<const char16_t>(m.LParam)) : WideString();
    // A nonzero WParam makes the replacement undoable. It is forced only under multilevel undo and
    // only for calls not made by the Lines object.
    if (FUndoLimitOpt >= 2 && !FLinesUpdating) m.WParam = 1;
    TRichEditControl::Dispatch(m);
    // Afterwards the inserted text is selected. Replacing 5..8 with "abcd" leaves 5..9 selected.
    if (!FLinesUpdating) SetSelection(r.cpMin, r.cpMin + static_cast<int>(text.size()), true);
}

void TKivCustomRichEdit::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case CN_NOTIFY:
            cnNotify(Message);
            return;
        case EM_REPLACESEL:
            emReplaceSel(Message);
            return;
        case WM_CONTEXTMENU:
            // From the keyboard the point is (-1, -1): the menu opens at the caret.
            if (LParamToPoint(Message.LParam) == TPoint{-1, -1} && HandleAllocated() &&
                !TRichEditControl::GetPopupMenu()) {
                popupAtCaret();
                Message.Result = 1;
                return;
            }
            TRichEditControl::Dispatch(Message);
            return;
        case CM_COLORCHANGED:
            TRichEditControl::Dispatch(Message);
            // The background color is passed to the control explicitly after the base class
            // handles the change.
            if (HandleAllocated()) SendMessage(FHandle, EM_SETBKGNDCOLOR, 0, ColorToRGB(GetColor()));
            return;
        case CM_FONTCHANGED:
            TRichEditControl::Dispatch(Message);
            // A new font becomes the default format for text typed from then on.
            FDefAttributes->AssignFont(GetFont());
            return;
        default:
            TRichEditControl::Dispatch(Message);
            return;
    }
}

}  // namespace kiv
