// The format dialog's pages while the user edits (see EntityStyleForm.h):
//
//   ---- Logic without a window ----  number sample, class mapping, colour
//                                     texts, diagram hit zones
//   ---- TLine ----                   the border preview
//   ---- Creation ----                FormCreate, FormDestroy, FormShow, WMShowed
//   ---- Number page ----
//   ---- Font page ----               family, size and script lists; sample
//   ---- Owner-drawn lists ----       colour, pen-style and brush-style lists
//   ---- Pattern page ----            palette, custom colour
//   ---- Border page ----             previews, buttons, diagrams
//   ---- Cell type and text control ----
#include <algorithm>
#include <cstdint>

#include "controls/EntityStyleForm.h"
#include "controls/KivDialogs.h"
#include "controls/KivResources.h"
#include "platform/controls/FontLists.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/ColorTables.h"
#include "platform/graphics/FontFamilies.h"
#include "platform/graphics/Text.h"
#include "platform/windows/Shell.h"

namespace kiv {

// ---- Logic without a window ----

namespace {

constexpr TValueType kEsClassValueTypes[] = {
    TValueType::vtString, TValueType::vtCurrency, TValueType::vtInteger,  TValueType::vtWord,
    TValueType::vtNegInt, TValueType::vtFloat,    TValueType::vtPosFloat, TValueType::vtNegFloat,
};

// The message the dialog posts itself once shown, to place the frame previews.
constexpr UINT WM_ES_SHOWED = WM_USER + 1;

}  // namespace

// Linear search over the eight-entry table; a value type with no place in the class list yields
// -1. The bound 8 must stay equal to the table's length.
int ClassIndexOfValueType(TValueType Value) {
    for (int i = 0; i < 8; ++i)
        if (kEsClassValueTypes[i] == Value) return i;
    return -1;
}

// Inverse of ClassIndexOfValueType: an index outside 0..7, such as the -1 of a list with nothing
// selected, gives no value instead of reading past the table.
std::optional<TValueType> ValueTypeOfClassIndex(int Index) {
    if (Index < 0 || Index >= 8) return std::nullopt;
    return kEsClassValueTypes[Index];
}

// Builds the sample text shown under the number class list. Classes 0 and 1 (string and currency
// in the table) get an empty text. Integer classes 2..4 ignore Digits and TrimZero. Digits is
// clamped to 0..100 before use, so a negative or huge entry still gives a bounded sample.
WideString FormatClassExample(int ClassIndex, int Digits, bool Thousands, bool TrimZero) {
    if (ClassIndex < 2 || ClassIndex > 7) return {};
    Digits = std::clamp(Digits, 0, 100);
    WideString text;
    // Integer classes start from a fixed 12345, negative only for class 4. When thousands are
    // wanted, the text goes through %n, and whatever fraction that appends is cut at the first
    // '.'.
    if (ClassIndex <= 4) {
        text = ClassIndex == 4 ? u"-12345" : u"12345";
        if (Thousands) {
            Extended value = 0;
            // The parse only reads the fixed sample, and a failure falls back to 0 rather than
            // raising.
            if (!TryStrToFloat(text, value)) value = 0;
            text = Format(u"%n", {value});
            if (const size_t dot = text.find(u'.'); dot != WideString::npos) text.resize(dot);
        }
        return text;
    }
    // Float classes start from three decimals, negative only for class 7. For Digits above 3,
    // zeros are appended so the sample shows Digits decimals: Digits 5 gives "12345.20000".
    text = ClassIndex == 7 ? u"-12345.200" : u"12345.200";
    if (Digits > 3) text.append(static_cast<size_t>(Digits - 3), u'0');
    if (Thousands) {
        Extended value = 0;
        if (!TryStrToFloat(text, value)) value = 0;
        // With thousands the number is reformatted with exactly Digits decimals through the
        // precision argument of %.*n.
        text = Format(u"%.*n", {Digits, value});
    }
    // TrimZero strips trailing zeros and then a dot left bare: "12345.200" becomes "12345.2".
    // "12345.000" would become "12345". The loop stops at the dot at the latest, because the dot
    // is known to exist.
    const size_t dot = text.find(u'.');
    if (TrimZero && dot != WideString::npos) {
        while (text.back() == u'0') text.pop_back();
        if (text.back() == u'.') text.pop_back();
    }
    // Cut (not rounded) after Digits decimals; with none the "." goes too.
    if (const size_t d = text.find(u'.'); d != WideString::npos && text.size() - d - 1 > size_t(Digits))
        text.resize(Digits > 0 ? d + 1 + static_cast<size_t>(Digits) : d);
    // Traced without options: Digits 1 turns "12345.200" into "12345.2", and Digits 0 leaves
    // "12345".
    return text;
}

// A colour with a known name shows as that name. Any other colour shows as "$" plus its value as
// eight hex digits of the unsigned 32-bit pattern, so 0x00FF8000 reads "$00FF8000".
WideString ColorToText(TColor Value) {
    if (const std::u16string_view name = ColorName(Value); !name.empty()) return WideString(name);
    return WideString(u"$").append(IntToHex(static_cast<std::uint32_t>(Value), 8));
}

// Names and texts that ColorFromText understands come back as colours. Anything else goes on to
// StrToInt, whose failure reaches the caller.
TColor TextToColor(const WideString& Text) {
    if (const auto colour = ColorFromText(Text)) return *colour;
    return StrToInt(Text);  // raises the conversion error
}

// Finds which border side of a diagram a click belongs to. Sides are tried in the fixed order
// Left, Right, Top, Bottom, and the first hit wins, so a click in a corner zone counts as Left or
// Right before Top or Bottom. A side with no preview in the array is skipped. Click and bounds
// must be in the same (diagram) coordinates.
std::optional<TDiagramSide> DiagramSideAt(const std::array<TDiagramPreview, 4>& Previews, TPoint Click) {
    const int x = Click.X, y = Click.Y;
    for (const TDiagramSide side :
         {TDiagramSide::Left, TDiagramSide::Right, TDiagramSide::Top, TDiagramSide::Bottom}) {
        const auto it = std::find_if(Previews.begin(), Previews.end(),
                                     [side](const TDiagramPreview& p) { return p.Side == side; });
        if (it == Previews.end()) continue;
        const TRect& b = it->Bounds;
        // Both ranges are inclusive, so a click exactly on a preview's far edge still counts.
        const bool inRows = b.Top <= y && y <= b.Top + b.Height();
        const bool inCols = b.Left <= x && x <= b.Left + b.Width();
        bool hit = false;
        switch (side) {
            case TDiagramSide::Left:
                // The Left zone runs from the diagram's edge at x = 0 to 10 pixels right of the
                // preview. With the preview at Left 5, Top 5, Bottom 55, the click (12, 30) is a
                // hit: 30 lies in 5..55 and 12 lies in 0..15.
                hit = inRows && 0 <= x && x <= b.Left + 10;
                break;
            case TDiagramSide::Right:
                // The Right zone is a band 10 pixels to either side of the preview's left edge,
                // within its rows.
                hit = inRows && b.Left - 10 <= x && x <= b.Left + 10;
                break;
            case TDiagramSide::Top:
                // Top mirrors Left on the vertical axis: from y = 0 down to 10 pixels below the
                // preview's top, within its columns.
                hit = inCols && 0 <= y && y <= b.Top + 10;
                break;
            case TDiagramSide::Bottom:
                // Bottom mirrors Right: 10 pixels above or below the preview's top, within its
                // columns.
                hit = inCols && b.Top - 10 <= y && y <= b.Top + 10;
                break;
        }
        if (hit) return side;
    }
    return std::nullopt;
}

// ---- TLine ----

TLine::TLine(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 3, 50); }

// Each setter stores the value and invalidates, so the change appears at the next Paint. None
// compares the new value with the old one, so setting the same value still repaints.
void TLine::SetColor(TColor Value) {
    FColor = Value;
    Invalidate();
}

void TLine::SetStyle(TPenStyle Value) {
    FStyle = Value;
    Invalidate();
}

void TLine::SetLineShape(TLineShape Value) {
    FLineShape = Value;
    Invalidate();
}

void TLine::SetBrushColor(TColor Value) {
    FBrushColor = Value;
    Invalidate();
}

// The whole client area is filled with the brush colour first, so a line drawn dotted or dashed
// shows that colour in its gaps.
void TLine::Paint() {
    TCanvas* c = GetCanvas();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(FBrushColor);
    c->FillRect(GetClientRect());
    c->GetPen()->SetWidth(1);
    c->GetPen()->SetColor(FColor);
    c->GetPen()->SetStyle(FStyle);
    const int w = GetWidth(), h = GetHeight();
    if (FLineShape == lsTopLine) {
        // The thickness comes from the control's size: up to three parallel 1-pixel rows, or
        // columns for lsLeftLine. A control 2 pixels high therefore draws two rows.
        // SetFrameVisible relies on this when it sizes a frame to 1..3.
        for (int y = 0; y < std::min(h, 3); ++y) {
            c->MoveTo(0, y);
            c->LineTo(w, y);
        }
    } else {
        for (int x = 0; x < std::min(w, 3); ++x) {
            c->MoveTo(x, 0);
            c->LineTo(x, h);
        }
    }
}

// ---- Creation ----

void TfrmEntityStyle::FormCreate(TObject*) {
    // A missing glyph leaves the mark out; the names still start 15 pixels in.
    FTrueTypeBmp = LoadPackageBitmap(u"TRUETYPE");
    // The transparent flag lets the owner-drawn font list show the glyph on a highlighted row
    // without a box around it.
    if (FTrueTypeBmp) FTrueTypeBmp->SetTransparent(true);
    fillFontNames();
    // Both colour combos get the same entries in the same order, taken from kColorNames.
    for (const TColorName& entry : kColorNames) {
        cbbFontColor->GetItems()->Add(WideString(entry.Name));
        cbbFrameColor->GetItems()->Add(WideString(entry.Name));
    }
    // When clBlack is not among the names, IndexOf gives -1 and the combo starts with nothing
    // chosen.
    cbbFontColor->SetItemIndex(cbbFontColor->GetItems()->IndexOf(u"clBlack"));
    cbbFrameColor->SetItemIndex(cbbFrameColor->GetItems()->IndexOf(u"clBlack"));

    // Line is a reference to the form's own pointer member, so assigning p.Line below fills
    // TopFrame, LeftLine and the rest directly.
    struct Preview {
        TLine*& Line;
        const char16_t* Name;
        TLineShape Shape;
        TShape* Holder;
    };
    // Each preview takes the place of a TShape holder laid out on the form, and the holder
    // supplies parent and bounds. Top and bottom previews are horizontal, and left and right
    // previews are vertical.
    const Preview previews[] = {
        {TopFrame, u"TopFrame", lsTopLine, TopFrame1},
        {LeftFrame, u"LeftFrame", lsLeftLine, LeftFrame1},
        {BottomFrame, u"BottomFrame", lsTopLine, BottomFrame1},
        {RightFrame, u"RightFrame", lsLeftLine, RightFrame1},
        {TopLine, u"TopLine", lsTopLine, TopLine1},
        {LeftLine, u"LeftLine", lsLeftLine, LeftLine1},
        {BottomLine, u"BottomLine", lsTopLine, BottomLine1},
        {RightLine, u"RightLine", lsLeftLine, RightLine1},
    };
    for (const Preview& p : previews) {
        // The form is the owner of each new line.
        p.Line = new TLine(this);
        p.Line->SetName(p.Name);
        p.Line->SetLineShape(p.Shape);
        // Sharing the holder's parent makes the holder's left and top valid coordinates for the
        // line.
        p.Line->SetParent(p.Holder->GetParent());
        p.Line->SetBounds(p.Holder->GetLeft(), p.Holder->GetTop(), p.Holder->GetWidth(),
                          p.Holder->GetHeight());
        p.Line->SetBrushColor(clWhite);
        // All eight previews share LeftLine1MouseDown, which hides whichever preview was clicked.
        p.Line->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
            LeftLine1MouseDown(s, b, sh, x, y);
        };
    }
    ColorDialog1 = new TKivColorDialog(this);
    ColorDialog1->SetName(u"ColorDialog1");
    // The click handlers are called directly after setting the first items, so the dependent
    // controls and the sample match those items from the start.
    cbbBrushStyle->SetItemIndex(0);
    lstCellType->SetItemIndex(0);
    lstCellTypeClick(lstCellType);
    lstClass->SetItemIndex(0);
    lstClassClick(lstClass);
    cbbFrameStyle->SetItemIndex(0);
}

// After this, the font list's drawing finds no glyph and falls back to the fixed 15-pixel indent.
void TfrmEntityStyle::FormDestroy(TObject*) { FTrueTypeBmp.reset(); }

void TfrmEntityStyle::FormShow(TObject*) {
    // The message is posted rather than handled here, so the frame previews are placed after the
    // show completes. Without a window handle nothing is posted.
    if (HandleAllocated()) PostMessage(GetHandle(), WM_ES_SHOWED, 0, 0);
}

// Moves only the four frame previews back onto their holders' positions. Each keeps its current
// width and height, which SetFrameVisible may have narrowed to the chosen thickness.
void TfrmEntityStyle::WMShowed(TMessage&) {
    const std::pair<TLine*, TShape*> frames[] = {{TopFrame, TopFrame1},
                                                 {LeftFrame, LeftFrame1},
                                                 {BottomFrame, BottomFrame1},
                                                 {RightFrame, RightFrame1}};
    for (const auto& [line, holder] : frames)
        line->SetBounds(holder->GetLeft(), holder->GetTop(), line->GetWidth(), line->GetHeight());
}

void TfrmEntityStyle::Dispatch(TMessage& Message) {
    // The private message is handled here and goes no further.
    if (Message.Msg == WM_ES_SHOWED) {
        WMShowed(Message);
        return;
    }
    // A change in installed fonts refills the family list. The message still reaches the base
    // class afterwards.
    if (Message.Msg == WM_FONTCHANGE) fillFontNames();
    TForm::Dispatch(Message);
}

// ---- Number page ----

void TfrmEntityStyle::lstClassClick(TObject*) {
    // Index 0 (string), 1 (currency) and -1 (no selection) have no options page. Only currency
    // asks for a sample, which shows the currency image.
    const int index = lstClass->GetItemIndex();
    if (index <= 1) {
        nbkClass->SetVisible(false);
        lblClassExample->SetCaption(u"");
        imgCurrency->SetVisible(false);
        if (index == 1) GetClassExample();
        return;
    }
    // Page 0 holds the integer options for classes 2..4, and page 1 holds the float options for
    // classes 5..7.
    nbkClass->SetPageIndex(index <= 4 ? 0 : 1);
    nbkClass->SetVisible(true);
    GetClassExample();
}

// Rerunning the whole class handler refreshes both the visible page and the sample.
void TfrmEntityStyle::chkThousandSeptClick(TObject*) { lstClassClick(lstClass); }

void TfrmEntityStyle::GetClassExample() {
    imgCurrency->SetVisible(false);
    const int index = lstClass->GetItemIndex();
    if (index == 1) {
        imgCurrency->SetVisible(true);
        lblClassExample->SetCaption(u"");
        return;
    }
    const bool isFloat = index >= 5;
    // An empty or non-numeric digits entry counts as 0 decimals.
    const int digits = StrToIntDef(edtDigits->GetText(), 0);
    // Float classes read their own thousands box and TrimZero, while integer classes read
    // chkThousandSept. With class 6, digits "2" and float thousands checked, the sample is 12345.2
    // formatted by %.*n with 2 decimals.
    lblClassExample->SetCaption(FormatClassExample(
        index, digits, isFloat ? chkFloatThousand->GetChecked() : chkThousandSept->GetChecked(),
        isFloat && chkTrimZero->GetChecked()));
}

// ---- Font page ----

void TfrmEntityStyle::fillFontNames() {
    // The font-family service reads the families once and keeps them until
    // the fonts change; every device answers the same families (the
    // screen's are the PDF printer's), so the screen's list is the whole list.
    const WideString chosen = lstFontName->GetItemIndex() >= 0
                                  ? lstFontName->GetItems()->Get(lstFontName->GetItemIndex())
                                  : WideString();
    // The update bracket makes the list repaint once after the refill instead of once per added
    // family.
    TStrings* items = lstFontName->GetItems();
    items->BeginUpdate();
    ::kiv::FillFontFamilies(items);
    items->EndUpdate();
    // The earlier choice is found again by name. If the family is gone, IndexOf gives -1 and the
    // list ends with nothing selected.
    if (!chosen.empty()) lstFontName->SetItemIndex(items->IndexOf(chosen));
}

// Same bracketed refill as the family list, for the sizes that the given face offers.
void TfrmEntityStyle::FillFontSizes(const WideString& Face) {
    TStrings* items = lstFontSize->GetItems();
    items->BeginUpdate();
    ::kiv::FillFontSizes(items, Face);
    items->EndUpdate();
}

// Same refill for the scripts (charsets) of the given face. Each item's object carries the charset
// that cbbFontCharsetChange reads.
void TfrmEntityStyle::FillFontScripts(const WideString& Face) {
    TStrings* items = cbbFontCharset->GetItems();
    items->BeginUpdate();
    ::kiv::FillFontScripts(items, Face);
    items->EndUpdate();
}

// Draws one family row: the background in highlight or window colours, the glyph when the font is
// TrueType, and the name after a fixed indent.
void TfrmEntityStyle::lstFontNameDrawItem(TWinControl* Control, int Index, const TRect& Rect,
                                          TOwnerDrawState State) {
    auto* list = static_cast<TListBox*>(Control);
    TCanvas* c = list->GetCanvas();
    const bool selected = (State & odSelected) != 0;
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(selected ? clHighlight : clWindow);
    c->FillRect(Rect);
    c->GetFont()->SetColor(selected ? clHighlightText : clWindowText);
    // The item's object is read as an integer of font-type flags, not as a pointer.
    const auto type = reinterpret_cast<std::intptr_t>(list->GetItems()->GetObject(Index));
    // Names keep the same indent whether or not the row has a glyph, so all names line up.
    const int glyphWidth = FTrueTypeBmp ? FTrueTypeBmp->GetWidth() : 15;
    // The glyph is drawn only for TrueType families with a loaded bitmap, and it is centred
    // vertically in the row.
    if ((type & TRUETYPE_FONTTYPE) && FTrueTypeBmp) {
        c->Draw(Rect.Left + 1, Rect.Top + (Rect.Height() - FTrueTypeBmp->GetHeight()) / 2,
                FTrueTypeBmp.get());
    }
    TRect r = Rect;
    r.Left += 2 + glyphWidth;
    // A clear brush keeps DrawText from painting over the glyph or the highlight. The solid brush
    // is restored afterwards for the next row.
    c->GetBrush()->SetStyle(bsClear);
    DrawText(c->GetHandle(), list->GetItems()->Get(Index), r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    c->GetBrush()->SetStyle(bsSolid);
}

// Choosing a family refills its sizes and scripts and applies the first script before the family
// name reaches the sample font.
void TfrmEntityStyle::lstFontNameClick(TObject*) {
    const int index = lstFontName->GetItemIndex();
    if (index < 0) return;
    const WideString name = lstFontName->GetItems()->Get(index);
    edtFontName->SetText(name);
    FillFontSizes(name);
    FillFontScripts(name);
    if (cbbFontCharset->GetItems()->GetCount() > 0) cbbFontCharset->SetItemIndex(0);
    // Called directly because setting the index in code is not treated as a user change. With an
    // empty script list the handler returns at once.
    cbbFontCharsetChange(cbbFontCharset);
    SampleFont()->SetName(name);
}

void TfrmEntityStyle::cbbFontCharsetChange(TObject*) {
    const int index = cbbFontCharset->GetItemIndex();
    if (index < 0) return;
    // The charset is the integer stored as the item's object.
    SampleFont()->SetCharset(static_cast<TFontCharset>(
        reinterpret_cast<std::intptr_t>(cbbFontCharset->GetItems()->GetObject(index))));
}

void TfrmEntityStyle::lstFontSizeClick(TObject*) {
    const int index = lstFontSize->GetItemIndex();
    if (index < 0) return;
    edtFontSize->SetText(lstFontSize->GetItems()->Get(index));
    // A size text that is not a number leaves the sample at its current size.
    SampleFont()->SetSize(StrToIntDef(edtFontSize->GetText(), SampleFont()->GetSize()));
}

void TfrmEntityStyle::lstFontStyleClick(TObject*) {
    const int index = lstFontStyle->GetItemIndex();
    if (index < 0) return;
    edtFontStyle->SetText(lstFontStyle->GetItems()->Get(index));
    // Only the bold and italic bits are replaced, so underline and strike-out survive. Index 0 is
    // plain, 1 italic, 2 bold and 3 bold italic.
    TFontStyles style = SampleFont()->GetStyle() & ~TFontStyles(fsBold | fsItalic);
    if (index == 1 || index == 3) style |= fsItalic;
    if (index == 2 || index == 3) style |= fsBold;
    SampleFont()->SetStyle(style);
}

void TfrmEntityStyle::chkStrikeOutClick(TObject*) {
    // Toggles only the strike-out bit. chkUnderlineClick below does the same for underline.
    const TFontStyles style = SampleFont()->GetStyle() & ~TFontStyles(fsStrikeOut);
    SampleFont()->SetStyle(chkStrikeOut->GetChecked() ? style | fsStrikeOut : style);
}

void TfrmEntityStyle::chkUnderlineClick(TObject*) {
    const TFontStyles style = SampleFont()->GetStyle() & ~TFontStyles(fsUnderline);
    SampleFont()->SetStyle(chkUnderline->GetChecked() ? style | fsUnderline : style);
}

void TfrmEntityStyle::cbbFontColorChange(TObject*) {
    const WideString text = cbbFontColor->GetText();
    if (text.empty()) return;
    // Empty text or text that names no colour leaves the sample colour unchanged.
    if (const auto colour = ColorFromText(text)) SampleFont()->SetColor(*colour);
}

// Selects the exact entry for the typed text, or clears the selection when there is none. The list
// scrolls only when the match lies outside the four rows starting at TopIndex: with top 10, index
// 15 falls outside 10..13 and becomes the new top.
void TfrmEntityStyle::selectEqual(TListBox* List, const WideString& Text) {
    const int index = List->GetItems()->IndexOf(Text);
    List->SetItemIndex(index);
    if (index >= 0 && (index < List->GetTopIndex() || index >= List->GetTopIndex() + 4))
        List->SetTopIndex(index);
}

void TfrmEntityStyle::edtFontNameChange(TObject*) { selectEqual(lstFontName, edtFontName->GetText()); }
void TfrmEntityStyle::edtFontStyleChange(TObject*) { selectEqual(lstFontStyle, edtFontStyle->GetText()); }
void TfrmEntityStyle::edtFontSizeChange(TObject*) { selectEqual(lstFontSize, edtFontSize->GetText()); }

// ---- Owner-drawn lists ----

void TfrmEntityStyle::cbbFontColorDrawItem(TWinControl* Control, int Index, const TRect& Rect,
                                           TOwnerDrawState State) {
    auto* combo = static_cast<TComboBox*>(Control);
    TCanvas* c = combo->GetCanvas();
    // A focused item is painted as chosen, just like a selected one.
    const bool selected = (State & (odSelected | odFocused)) != 0;
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(selected ? clHighlight : clWhite);
    c->FillRect(Rect);
    const WideString text = combo->GetItems()->Get(Index);
    // The swatch: the item's height square at its left edge, one pixel in.
    const TRect swatch{Rect.Left + 1, Rect.Top + 1, Rect.Left + Rect.Height() - 1, Rect.Bottom - 1};
    // A text that names no colour (nor clNone) shows an empty swatch in its frame.
    std::optional<TColor> colour = ColorFromText(text);
    // clDefault is drawn as black, and clNone keeps an empty swatch.
    if (colour == clDefault) colour = clBlack;
    if (colour && *colour != clNone) {
        c->GetBrush()->SetColor(*colour);
        c->FillRect(swatch);
    }
    const TColor back = ColorToRGB(combo->GetColor());
    // The background counts as light when any one channel is above 192: RGB(200, 0, 0) gets a
    // black frame. On a dark background the frame takes white when the row is chosen, and
    // otherwise the background colour itself, which hides it.
    const bool light = GetRValue(back) > 192 || GetGValue(back) > 192 || GetBValue(back) > 192;
    c->GetBrush()->SetColor(light ? clBlack : (selected ? clWhite : back));
    c->FrameRect(swatch);
    c->GetBrush()->SetStyle(bsClear);
    c->GetFont()->SetColor(selected ? clWhite : clBlack);
    TRect r = Rect;
    // The name starts 5 pixels after the swatch.
    r.Left = swatch.Right + 5;
    DrawText(c->GetHandle(), text, r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    c->GetBrush()->SetStyle(bsSolid);
}

namespace {

// A pen-style or brush-style item: its sample picture (inverted when
// chosen, drawn without its background) and its text beside it.
void esDrawStyleItem(TComboBox* Combo, int Index, const TRect& Rect, TOwnerDrawState State, TPoint KeyPixel) {
    TCanvas* c = Combo->GetCanvas();
    const bool selected = (State & (odSelected | odFocused)) != 0;
    const WideString text = Combo->GetItems()->Get(Index);
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(selected ? clHighlight : clWindow);
    c->FillRect(Rect);
    int textLeft = Rect.Left + 5;
    // The sample picture is loaded fresh for each draw, using the item's text as its resource
    // name. Without one, the text starts 5 pixels in.
    if (auto bmp = LoadPackageBitmap(text)) {
        const TRect all{0, 0, bmp->GetWidth(), bmp->GetHeight()};
        if (selected) {
            TCanvas* own = bmp->Canvas();
            // The inversion works on this fresh copy, so a chosen row never leaves a previously
            // inverted picture behind.
            own->SetCopyMode(cmDstInvert);
            own->CopyRect(all, own, all);
            own->SetCopyMode(SRCCOPY);
        }
        // The transparent colour is read after any inversion, so the key pixel's colour vanishes
        // in both states.
        bmp->SetTransparentColor(bmp->GetPixels(KeyPixel.X, KeyPixel.Y));
        bmp->SetTransparent(true);
        c->Draw(Rect.Left + 1, Rect.Top + (Rect.Height() - bmp->GetHeight()) / 2, bmp.get());
        // The text starts 5 pixels past the picture's width, measured from the row's left edge.
        textLeft = Rect.Left + bmp->GetWidth() + 5;
    }
    c->GetBrush()->SetStyle(bsClear);
    c->GetFont()->SetColor(selected ? clWhite : clBlack);
    TRect r = Rect;
    r.Left = textLeft;
    DrawText(c->GetHandle(), text, r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    c->GetBrush()->SetStyle(bsSolid);
}

}  // namespace

void TfrmEntityStyle::cbbFrameStyleDrawItem(TWinControl* Control, int Index, const TRect& Rect,
                                            TOwnerDrawState State) {
    esDrawStyleItem(static_cast<TComboBox*>(Control), Index, Rect, State, TPoint{0, 0});
}

void TfrmEntityStyle::cbbBrushStyleDrawItem(TWinControl* Control, int Index, const TRect& Rect,
                                            TOwnerDrawState State) {
    // Brush-style pictures key transparency on pixel (1,0), while pen-style pictures use the
    // corner.
    esDrawStyleItem(static_cast<TComboBox*>(Control), Index, Rect, State, TPoint{1, 0});
}

// ---- Pattern page ----

std::array<TSpeedButton*, 41> TfrmEntityStyle::patternButtons() const {
    // Slots 0..39 take ColorButtons in order, and slot 40 is the custom button. FDownBeforeCustom
    // uses the same indexes.
    std::array<TSpeedButton*, 41> all{};
    std::copy(ColorButtons.begin(), ColorButtons.end(), all.begin());
    all[40] = btnCustom;
    return all;
}

// A button's colour is read from glyph pixel (2,2), which lies inside the square that
// SetCustomColor paints. A missing button or a glyph of 2 pixels or less counts as white.
TColor TfrmEntityStyle::ButtonColor(const TSpeedButton* Button) {
    const TBitmap* glyph = Button ? Button->GetGlyph() : nullptr;
    return glyph && glyph->GetWidth() > 2 && glyph->GetHeight() > 2 ? glyph->GetPixels(2, 2) : clWhite;
}

// Returns the colour of the first button held down. When none is down, the custom button's colour
// is returned.
TColor TfrmEntityStyle::PressedColor() const {
    for (TSpeedButton* b : patternButtons())
        if (b->GetDown()) return ButtonColor(b);
    return ButtonColor(btnCustom);
}

// Presses the first button other than Except whose glyph colour equals Color. It returns false
// when none matches, and then nothing is pressed.
bool TfrmEntityStyle::SetColorBtnDown(TColor Color, TSpeedButton* Except) {
    for (TSpeedButton* b : patternButtons()) {
        if (b != Except && ButtonColor(b) == Color) {
            b->SetDown(true);
            return true;
        }
    }
    return false;
}

// Paints the square from (2,2) to (12,12) of a copy of the custom glyph with the RGB form of
// Color, so ButtonColor later reads back plain RGB even for a system colour. It then presses the
// custom button.
void TfrmEntityStyle::SetCustomColor(TColor Color) {
    TBitmap glyph;
    glyph.Assign(btnCustom->GetGlyph());
    TCanvas* c = glyph.Canvas();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(ColorToRGB(Color));
    c->FillRect(TRect{2, 2, 12, 12});
    btnCustom->SetGlyph(&glyph);
    btnCustom->SetDown(true);
}

void TfrmEntityStyle::btnCustomMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    const auto buttons = patternButtons();
    // Records which buttons are down before the click changes them, so a cancelled colour dialog
    // can restore that state.
    for (size_t i = 0; i < buttons.size(); ++i) FDownBeforeCustom[i] = buttons[i]->GetDown();
}

// Re-presses the first button recorded as down. When none was recorded, nothing changes.
void TfrmEntityStyle::SetLastColorBtnDown() {
    const auto buttons = patternButtons();
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (FDownBeforeCustom[i]) {
            buttons[i]->SetDown(true);
            return;
        }
    }
}

void TfrmEntityStyle::btnCustomClick(TObject*) {
    // The dialog opens on the custom button's current colour. Cancelling restores the earlier
    // pressed button.
    ColorDialog1->SetColor(ButtonColor(btnCustom));
    if (!ColorDialog1->Execute()) {
        SetLastColorBtnDown();
        return;
    }
    // Converting to RGB makes a system colour compare equal to a palette glyph of the same RGB.
    const TColor chosen = ColorToRGB(ColorDialog1->GetColor());
    SetCustomColor(chosen);
    // After the custom button is pressed, a palette button with the same colour, if one exists, is
    // pressed as well.
    SetColorBtnDown(chosen, btnCustom);
}

// ---- Border page ----

void TfrmEntityStyle::SetFrameVisible(TLine* Line, bool Horizontal) {
    // The thickness is the up-down position clamped to 1..3, matching the three lines Paint can
    // draw: 5 gives 3 and 0 gives 1.
    const int thickness = std::clamp(UpDownPosition(udFrameWidth), 1, 3);
    if (Horizontal)
        Line->SetHeight(thickness);
    else
        Line->SetWidth(thickness);
    // The combo's item order is taken as TPenStyle's order. No selection (-1) is treated as the
    // first style.
    Line->SetStyle(static_cast<TPenStyle>(std::max(cbbFrameStyle->GetItemIndex(), 0)));
    // Frame colour text that names no colour falls back to black.
    Line->SetColor(ColorFromText(cbbFrameColor->GetText()).value_or(clBlack));
    Line->SetBrushColor(clWindow);
    Line->SetVisible(true);
}

// A hidden frame first takes the current thickness, style and colour, then a white background, and
// is hidden again. The final toggle shows it. A visible frame is simply hidden and keeps its
// settings.
void TfrmEntityStyle::InvertFrameVisible(TLine* Line, bool Horizontal) {
    if (!Line->GetVisible()) {
        SetFrameVisible(Line, Horizontal);
        Line->SetBrushColor(clWhite);
        Line->SetVisible(false);
    }
    Line->SetVisible(!Line->GetVisible());
}

void TfrmEntityStyle::btnAllLineClick(TObject*) {
    // Line previews only change visibility. Unlike frames, they take no thickness, style or colour
    // from the page.
    for (TLine* l : {TopLine, LeftLine, BottomLine, RightLine}) l->SetVisible(true);
}
void TfrmEntityStyle::btnTopLineClick(TObject*) { TopLine->SetVisible(true); }
void TfrmEntityStyle::btnBottomLineClick(TObject*) { BottomLine->SetVisible(true); }
void TfrmEntityStyle::btnLeftLineClick(TObject*) { LeftLine->SetVisible(true); }
void TfrmEntityStyle::btnRightLineClick(TObject*) { RightLine->SetVisible(true); }
void TfrmEntityStyle::btnLineNoneClick(TObject*) {
    for (TLine* l : {TopLine, LeftLine, BottomLine, RightLine}) l->SetVisible(false);
}

// Each frame takes the current settings. Left and right are sized by width, and top and bottom by
// height.
void TfrmEntityStyle::btnAllFrameClick(TObject*) {
    SetFrameVisible(LeftFrame, false);
    SetFrameVisible(RightFrame, false);
    SetFrameVisible(TopFrame, true);
    SetFrameVisible(BottomFrame, true);
}
void TfrmEntityStyle::btnTopFrameClick(TObject*) { SetFrameVisible(TopFrame, true); }
void TfrmEntityStyle::btnBottomFrameClick(TObject*) { SetFrameVisible(BottomFrame, true); }
void TfrmEntityStyle::btnLeftFrameClick(TObject*) { SetFrameVisible(LeftFrame, false); }
void TfrmEntityStyle::btnRightFrameClick(TObject*) { SetFrameVisible(RightFrame, false); }
void TfrmEntityStyle::btnFrameNoneClick(TObject*) {
    for (TLine* l : {TopFrame, LeftFrame, BottomFrame, RightFrame}) l->SetVisible(false);
}

void TfrmEntityStyle::LeftLine1MouseDown(TObject* Sender, TMouseButton, TShiftState, int, int) {
    // Clicking a preview hides it. A preview that is already hidden is left alone.
    if (auto* line = dynamic_cast<TLine*>(Sender); line && line->GetVisible()) line->SetVisible(false);
}

namespace {

// The previews of one diagram in the diagram's coordinates.
std::array<TDiagramPreview, 4> esDiagramPreviews(const TImage* Diagram, TLine* Left, TLine* Right, TLine* Top,
                                                 TLine* Bottom) {
    // Converts a line's bounds from the shared parent's coordinates into the diagram image's
    // coordinates. A line at Left 40 over an image at Left 30 starts at 10.
    const auto local = [Diagram](const TLine* l) {
        return TRect{l->GetLeft() - Diagram->GetLeft(), l->GetTop() - Diagram->GetTop(),
                     l->GetLeft() - Diagram->GetLeft() + l->GetWidth(),
                     l->GetTop() - Diagram->GetTop() + l->GetHeight()};
    };
    // The entries follow the Left, Right, Top, Bottom order that DiagramSideAt tries.
    return {{{TDiagramSide::Left, local(Left)},
             {TDiagramSide::Right, local(Right)},
             {TDiagramSide::Top, local(Top)},
             {TDiagramSide::Bottom, local(Bottom)}}};
}

}  // namespace

void TfrmEntityStyle::imgLineMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y) {
    const auto side =
        DiagramSideAt(esDiagramPreviews(imgLine, LeftLine, RightLine, TopLine, BottomLine), TPoint{X, Y});
    if (!side) return;
    TLine* const lines[] = {LeftLine, RightLine, TopLine, BottomLine};
    // The side's enum value indexes the array directly, so the array's order must follow
    // TDiagramSide's numbering.
    TLine* hit = lines[static_cast<int>(*side)];
    // A diagram click toggles the line either way, without applying any style.
    hit->SetVisible(!hit->GetVisible());
}

void TfrmEntityStyle::imgFrameMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y) {
    const auto side = DiagramSideAt(esDiagramPreviews(imgFrame, LeftFrame, RightFrame, TopFrame, BottomFrame),
                                    TPoint{X, Y});
    if (!side) return;
    TLine* const frames[] = {LeftFrame, RightFrame, TopFrame, BottomFrame};
    // Frames toggle through InvertFrameVisible, so a frame that appears takes the current
    // settings. Top and bottom are horizontal.
    InvertFrameVisible(frames[static_cast<int>(*side)],
                       *side == TDiagramSide::Top || *side == TDiagramSide::Bottom);
}

// ---- Cell type and text control ----

void TfrmEntityStyle::lstCellTypeClick(TObject*) {
    const int index = lstCellType->GetItemIndex();
    // The step label and entry belong only to item 7.
    lblStep->SetVisible(index == 7);
    edtStep->SetVisible(index == 7);
    // The examples follow the order of the cell-type list. All are hidden first, and then only the
    // example at the chosen index is shown. An index of -1 or of 9 and above shows none.
    TControl* const examples[] = {edtInputNormal,   cbbInputCombo, btnInputButton,
                                  chkInputCheckBox, dtInputDate,   imgRTF,
                                  rdbInputRadio,    btnInputSpin,  lblInputLink};
    for (TControl* e : examples) e->SetVisible(false);
    InputSpin->SetVisible(false);
    if (index >= 0 && index < 9) examples[index]->SetVisible(true);
    // Item 7 also shows the spin control beside its button.
    if (index == 7) InputSpin->SetVisible(true);
}

void TfrmEntityStyle::lblInputLinkClick(TObject*) {
    // The link caption is handed to the shell's "open" verb. Without a window handle, no owner
    // window is passed.
    ShellExecute(HandleAllocated() ? GetHandle() : nullptr, u"open", lblInputLink->GetCaption(), u"", u"",
                 SW_SHOWNORMAL);
}

// Clearing a box in code can fire that box's own click handler. The flag makes those nested calls
// return at once, so they cannot clear the box that was just clicked. Any click, whether it checks
// or unchecks, leaves the other two boxes unchecked.
void TfrmEntityStyle::textControlClick(TCheckBox* Clicked) {
    if (FTextControlGuard) return;
    FTextControlGuard = true;
    for (TCheckBox* c : {chkWordWrap, chkVerticalText, chkScaleFont})
        if (c != Clicked) c->SetChecked(false);
    FTextControlGuard = false;
}

void TfrmEntityStyle::chkWordWrapClick(TObject*) { textControlClick(chkWordWrap); }
void TfrmEntityStyle::chkVerticalTextClick(TObject*) { textControlClick(chkVerticalText); }
void TfrmEntityStyle::chkScaleFontClick(TObject*) { textControlClick(chkScaleFont); }

}  // namespace kiv
