// The font dialog of our own (see FontDialogForm.h).  Sections: the tables,
// building the form from the record, the lists (families, a face's styles,
// sizes and scripts), the sample, checking and writing the choice.
#include "platform/controls/FontDialogForm.h"

#include <algorithm>

#include "platform/controls/FormControls.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/DeviceCaps.h"

namespace kiv {

// ---- Tables ----

const TFontDialogColor FontDialogColors[16] = {
    {clBlack, u"黑色"},  {clMaroon, u"褐红色"},  {clGreen, u"绿色"},  {clOlive, u"橄榄色"},
    {clNavy, u"深蓝色"}, {clPurple, u"紫色"},    {clTeal, u"深青色"}, {clGray, u"灰色"},
    {clSilver, u"银色"}, {clRed, u"红色"},       {clLime, u"酸橙色"}, {clYellow, u"黄色"},
    {clBlue, u"蓝色"},   {clFuchsia, u"紫红色"}, {clAqua, u"水绿色"}, {clWhite, u"白色"},
};

// Order matters: styleIndex yields (bold ? 2 : 0) + (italic ? 1 : 0) as an index here, and
// GetChoice decodes an index back the same way, with index 2 or more meaning bold and an odd index
// meaning italic.
const char16_t* const FontDialogStyles[4] = {u"常规", u"倾斜", u"加粗", u"加粗 倾斜"};

namespace {

constexpr const char16_t* kSampleText = u"AaBbYyZz";
constexpr const char16_t* kCaption = u"字体";

TLabel* label(TForm* Form, TWinControl* Parent, const char16_t* Name, const char16_t* Caption, int X, int Y,
              int W) {
    auto* l = MakeControl<TLabel>(Form, Parent, Name, X, Y, W, 14);
    l->SetCaption(Caption);
    return l;
}

// Clamped to at least 1 so the point and height conversions never divide by zero.
int screenPixelsPerInch() { return std::max(1, GetDeviceCaps(nullptr, LOGPIXELSY)); }

// The point size a LOGFONT height stands for (0: none).
int pointsOfHeight(int Height) {
    // Both signs of lfHeight are taken by magnitude. For example, at 96 pixels per inch a height
    // of -16 gives MulDiv(16, 72, 96) = 12 points. The max keeps any nonzero height at one point
    // or more.
    if (Height == 0) return 0;
    const long long pixels = Height < 0 ? -static_cast<long long>(Height) : Height;
    return std::max(1, MulDiv(pixels, 72, screenPixelsPerInch()));
}

// The style index of a weight and slant: 0 regular, 1 italic, 2 bold, 3 both.
int styleIndex(int Weight, bool Italic) { return (Weight > FW_NORMAL ? 2 : 0) + (Italic ? 1 : 0); }

// The comparison is exact, not case-insensitive. Any text other than the four names gives -1, and
// GetChoice then keeps the record's weight and slant.
int styleOfText(const WideString& Text) {
    for (int i = 0; i < 4; ++i)
        if (Text == FontDialogStyles[i]) return i;
    return -1;
}

// An out-of-range index, such as the -1 of a list with nothing selected, gives -1. Callers read
// any negative result as "none".
std::intptr_t itemData(const TStrings* Items, int Index) {
    return Index < 0 || Index >= Items->GetCount() ? -1 : FontListItemData(Items, Index);
}

}  // namespace

// ---- Building ----

TFontDialogForm::TFontDialogForm(TChooseFontData& Data) : TForm(nullptr), FData(Data) {
    SetBorderStyle(bsDialog);
    SetCaption(kCaption);
    SetPosition(poScreenCenter);
    SetClientWidth(430);
    SetClientHeight(296);
    const DWORD flags = Data.Flags;
    // Without CF_EFFECTS the group is hidden, and GetChoice and writeChoice leave strike-out,
    // underline and colour as the record has them.
    const bool effects = flags & CF_EFFECTS;

    // Three columns of an edit over its list: face, style, size.
    const auto column = [this](const char16_t* Label, const char16_t* Caption, const char16_t* Edit,
                               const char16_t* List, int X, int W, TLabel*& L, TEdit*& E, TListBox*& B) {
        // Each column has its label at y 8, its edit at 24 and its 108-high list at 48. The lists
        // end at 156, above the effects and sample groups at 164.
        L = label(this, this, Label, Caption, X, 8, W);
        E = MakeControl<TEdit>(this, this, Edit, X, 24, W, 21);
        B = MakeControl<TListBox>(this, this, List, X, 48, W, 108);
        L->SetFocusControl(E);
    };
    column(u"lblFont", u"字体(&F):", u"edtFont", u"lstFont", 8, 150, lblFont, edtFont, lstFont);
    column(u"lblStyle", u"字形(&Y):", u"edtStyle", u"lstStyle", 166, 100, lblStyle, edtStyle, lstStyle);
    column(u"lblSize", u"大小(&S):", u"edtSize", u"lstSize", 274, 60, lblSize, edtSize, lstSize);

    // Buttons step down 28 pixels from the edits' row. A hidden Apply or Help still takes its
    // slot.
    int top = 24;
    const auto button = [&](const char16_t* Name, const char16_t* Caption) {
        auto* b = MakeControl<TButton>(this, this, Name, 344, top, 78, 23);
        b->SetCaption(Caption);
        top += 28;
        return b;
    };
    btnOK = button(u"btnOK", u"确定");
    btnOK->SetDefault(true);
    btnOK->OnClick = [this](TObject* s) { btnOKClick(s); };
    btnCancel = button(u"btnCancel", u"取消");
    btnCancel->SetCancel(true);
    // Cancel ends ShowModal through its modal result alone, so the record is not written.
    btnCancel->SetModalResult(mrCancel);
    btnApply = button(u"btnApply", u"应用(&A)");
    btnApply->SetVisible((flags & CF_APPLY) != 0);
    btnApply->OnClick = [this](TObject* s) { btnApplyClick(s); };
    btnHelp = button(u"btnHelp", u"帮助(&H)");
    btnHelp->SetVisible((flags & CF_SHOWHELP) != 0);
    btnHelp->OnClick = [this](TObject* s) { btnHelpClick(s); };

    grpEffects = MakeControl<TGroupBox>(this, this, u"grpEffects", 8, 164, 150, 124);
    grpEffects->SetCaption(u"效果");
    grpEffects->SetVisible(effects);
    chkStrikeOut = MakeControl<TCheckBox>(this, grpEffects, u"chkStrikeOut", 10, 22, 130, 17);
    chkStrikeOut->SetCaption(u"删除线(&K)");
    chkUnderline = MakeControl<TCheckBox>(this, grpEffects, u"chkUnderline", 10, 44, 130, 17);
    chkUnderline->SetCaption(u"下划线(&U)");
    lblColor = label(this, grpEffects, u"lblColor", u"颜色(&C):", 10, 68, 130);
    cbbColor = MakeControl<TComboBox>(this, grpEffects, u"cbbColor", 10, 86, 130, 21);
    // Items are painted by cbbColorDrawItem, which draws a swatch from each item's stored value.
    cbbColor->SetStyle(csOwnerDrawFixed);
    lblColor->SetFocusControl(cbbColor);
    // Each colour value is stored in the item's object pointer, and itemData reads it back as an
    // integer.
    for (const TFontDialogColor& c : FontDialogColors)
        cbbColor->GetItems()->AddObject(c.Name,
                                        reinterpret_cast<TObject*>(static_cast<std::intptr_t>(c.Value)));

    grpSample = MakeControl<TGroupBox>(this, this, u"grpSample", 166, 164, 256, 80);
    grpSample->SetCaption(u"示例");
    pnlSample = MakeControl<TPanel>(this, grpSample, u"pnlSample", 10, 22, 236, 48);
    pnlSample->SetBevelOuter(bvLowered);
    // The panel keeps a font of its own, which updateSample changes freely.
    pnlSample->SetParentFont(false);
    pnlSample->SetCaption(kSampleText);
    lblScript = label(this, this, u"lblScript", u"字符集(&R):", 166, 252, 168);
    cbbScript = MakeControl<TComboBox>(this, this, u"cbbScript", 166, 268, 168, 21);
    cbbScript->SetStyle(csDropDownList);
    lblScript->SetFocusControl(cbbScript);

    // The record's choice, as far as the flags let it show.
    const LOGFONT& lf = Data.LogFont;
    const bool init = flags & CF_INITTOLOGFONTSTRUCT;
    // While FUpdating is set, updateSample returns at once. The sample is therefore drawn only
    // once, at the end of setup.
    FUpdating = true;
    // Families come first, because selectText and faceChosen below work on the filled lists.
    fillFamilies();
    const WideString face = init && !(flags & CF_NOFACESEL) ? FaceNameOf(lf) : WideString();
    edtFont->SetText(face);
    selectText(lstFont, face);
    // Filling the style, size and script lists for the face comes before selecting in them below.
    faceChosen(face);
    if (init && !(flags & CF_NOSTYLESEL)) {
        // For example, lfWeight 700 with lfItalic set gives index 2 + 1 = 3, the bold italic
        // entry.
        const WideString style = FontDialogStyles[styleIndex(lf.lfWeight, lf.lfItalic != 0)];
        edtStyle->SetText(style);
        selectText(lstStyle, style);
    }
    // A height of 0 means the record names no size, so the size edit stays empty.
    if (init && !(flags & CF_NOSIZESEL) && lf.lfHeight != 0) {
        const WideString size = IntToStr(pointsOfHeight(lf.lfHeight));
        edtSize->SetText(size);
        selectText(lstSize, size);
    }
    if (init) {
        chkStrikeOut->SetChecked(lf.lfStrikeOut != 0);
        chkUnderline->SetChecked(lf.lfUnderline != 0);
        // There is no break, so the last script whose charset matches is selected. With no match,
        // the selection faceChosen made stays.
        for (int i = 0; i < cbbScript->GetItems()->GetCount(); ++i)
            if (itemData(cbbScript->GetItems(), i) == lf.lfCharSet) cbbScript->SetItemIndex(i);
    }
    // A colour of none of the sixteen gets an item of its own.
    const TColor color = Data.Color & 0xFFFFFF;
    int colorIndex = -1;
    for (int i = 0; i < 16 && colorIndex < 0; ++i)
        if (FontDialogColors[i].Value == color) colorIndex = i;
    if (colorIndex < 0)
        colorIndex = cbbColor->GetItems()->AddObject(
            u"自定义", reinterpret_cast<TObject*>(static_cast<std::intptr_t>(color)));
    cbbColor->SetItemIndex(colorIndex);
    FUpdating = false;
    updateSample();

    // Handlers are attached only after the initial fill, so setting up texts and selections runs
    // none of them.
    lstFont->OnClick = [this](TObject* s) { lstFontClick(s); };
    edtFont->OnChange = [this](TObject* s) { edtFontChange(s); };
    lstStyle->OnClick = [this](TObject* s) { lstStyleClick(s); };
    edtStyle->OnChange = [this](TObject* s) { edtStyleChange(s); };
    lstSize->OnClick = [this](TObject* s) { lstSizeClick(s); };
    edtSize->OnChange = [this](TObject* s) { edtSizeChange(s); };
    cbbScript->OnSelect = [this](TObject* s) { cbbScriptSelect(s); };
    cbbColor->OnSelect = [this](TObject* s) { cbbColorSelect(s); };
    cbbColor->OnDrawItem = [this](TWinControl* c, int i, const TRect& r, TOwnerDrawState st) {
        cbbColorDrawItem(c, i, r, st);
    };
    chkStrikeOut->OnClick = [this](TObject* s) { chkEffectClick(s); };
    chkUnderline->OnClick = [this](TObject* s) { chkEffectClick(s); };
    SetActiveControl(edtFont);
    OnShow = [this](TObject*) {
        if (FData.Hook) FData.Hook(GetHandle(), WM_INITDIALOG, 0, 0);
    };
}

// ---- Lists ----

void TFontDialogForm::fillFamilies() {
    // Families come from the record's DC with CF_PRINTERFONTS, else from a null DC. FFamilies
    // keeps only those passing the flag filters, and checkChoice later tests against that filtered
    // list.
    const DWORD flags = FData.Flags;
    FFamilies.clear();
    for (const TFontListFamily& f : ListFontFamilies(flags & CF_PRINTERFONTS ? FData.DC : nullptr)) {
        const bool raster = f.FontType & RASTER_FONTTYPE;
        if ((flags & CF_TTONLY) && !(f.FontType & TRUETYPE_FONTTYPE)) continue;
        if ((flags & CF_SCALABLEONLY) && raster) continue;
        // A FontType of 0, neither raster nor TrueType, is what CF_NOVECTORFONTS drops here.
        if ((flags & CF_NOVECTORFONTS) && f.FontType == 0) continue;
        if ((flags & CF_FIXEDPITCHONLY) && !f.FixedPitch) continue;
        if ((flags & CF_ANSIONLY) && f.Charset == SYMBOL_CHARSET) continue;
        FFamilies.push_back(f);
    }
    TStrings* items = lstFont->GetItems();
    items->BeginUpdate();
    items->Clear();
    for (const TFontListFamily& f : FFamilies)
        items->AddObject(f.Name, reinterpret_cast<TObject*>(static_cast<std::intptr_t>(f.FontType)));
    items->EndUpdate();
    // The typed face is selected again, since Clear removed the selection.
    selectText(lstFont, edtFont->GetText());
}

bool TFontDialogForm::limited() const {
    // A range that holds no size is no limit.
    return (FData.Flags & CF_LIMITSIZE) && FData.SizeMin <= FData.SizeMax;
}

// The caller's FUpdating is restored rather than cleared, so a call from the constructor or
// Dispatch stays in updating mode until the caller ends it.
void TFontDialogForm::faceChosen(const WideString& Face) {
    const bool wasUpdating = FUpdating;
    FUpdating = true;
    // Styles: all four, or with CF_NOSIMULATIONS those the family has.
    std::vector<bool> offered(4, !(FData.Flags & CF_NOSIMULATIONS));
    if (FData.Flags & CF_NOSIMULATIONS) {
        LOGFONT wanted;
        SetFaceName(wanted, Face);
        EnumFontFamiliesEx(
            nullptr, &wanted,
            [&offered](const ENUMLOGFONTEX*, const NEWTEXTMETRICEX* tm, DWORD, LPARAM) {
                // Any weight above FW_NORMAL counts as bold. A 600-weight face fills the bold
                // slot.
                offered[static_cast<size_t>(styleIndex(tm->ntmTm.tmWeight, tm->ntmTm.tmItalic != 0))] = true;
                return 1;
            },
            0);
    }
    TStrings* styles = lstStyle->GetItems();
    styles->BeginUpdate();
    styles->Clear();
    for (int i = 0; i < 4; ++i)
        if (offered[static_cast<size_t>(i)]) styles->Add(FontDialogStyles[i]);
    styles->EndUpdate();
    // The style typed before stays selected when the new list holds it. Otherwise the selection
    // becomes -1.
    selectText(lstStyle, edtStyle->GetText());

    TStrings* sizes = lstSize->GetItems();
    sizes->BeginUpdate();
    sizes->Clear();
    for (int size : ListFontSizes(Face))
        if (!limited() || (size >= FData.SizeMin && size <= FData.SizeMax)) sizes->Add(IntToStr(size));
    sizes->EndUpdate();
    selectText(lstSize, edtSize->GetText());

    // The script stays when the new face has it, else the face's first.
    const std::intptr_t charset = itemData(cbbScript->GetItems(), cbbScript->GetItemIndex());
    FillFontScripts(cbbScript->GetItems(), Face);
    int script = cbbScript->GetItems()->GetCount() > 0 ? 0 : -1;
    for (int i = 0; i < cbbScript->GetItems()->GetCount(); ++i)
        if (itemData(cbbScript->GetItems(), i) == charset) script = i;
    cbbScript->SetItemIndex(script);
    FUpdating = wasUpdating;
}

// The match ignores case and takes the first hit. No hit clears the selection.
void TFontDialogForm::selectText(TListBox* List, const WideString& Text) {
    int found = -1;
    for (int i = 0; i < List->GetCount() && found < 0; ++i)
        if (SameText(List->GetItems()->Get(i), Text)) found = i;
    List->SetItemIndex(found);
}

// ---- Events ----

void TFontDialogForm::lstFontClick(TObject*) {
    const int i = lstFont->GetItemIndex();
    if (i < 0) return;
    const WideString face = lstFont->GetItems()->Get(i);
    // FUpdating stops edtFontChange, which SetText triggers, from choosing the face a second time.
    FUpdating = true;
    edtFont->SetText(face);
    FUpdating = false;
    faceChosen(face);
    updateSample();
}

void TFontDialogForm::edtFontChange(TObject*) {
    // A change made by code, with FUpdating set, is ignored here.
    if (FUpdating) return;
    selectText(lstFont, edtFont->GetText());
    // A face typed in full is chosen as if clicked.
    if (lstFont->GetItemIndex() >= 0) faceChosen(lstFont->GetItems()->Get(lstFont->GetItemIndex()));
    updateSample();
}

void TFontDialogForm::lstStyleClick(TObject*) {
    const int i = lstStyle->GetItemIndex();
    if (i < 0) return;
    FUpdating = true;
    edtStyle->SetText(lstStyle->GetItems()->Get(i));
    FUpdating = false;
    updateSample();
}

void TFontDialogForm::edtStyleChange(TObject*) {
    if (FUpdating) return;
    // GetChoice reads the style from this list's selection. A typed style that matches no entry
    // leaves the record's weight and slant.
    selectText(lstStyle, edtStyle->GetText());
    updateSample();
}

void TFontDialogForm::lstSizeClick(TObject*) {
    const int i = lstSize->GetItemIndex();
    if (i < 0) return;
    FUpdating = true;
    edtSize->SetText(lstSize->GetItems()->Get(i));
    FUpdating = false;
    updateSample();
}

void TFontDialogForm::edtSizeChange(TObject*) {
    if (FUpdating) return;
    // The size itself is read from the edit by GetChoice. The list selection only mirrors it.
    selectText(lstSize, edtSize->GetText());
    updateSample();
}

void TFontDialogForm::cbbScriptSelect(TObject*) {
    if (FUpdating) return;
    // Only a user's pick sets this. The constructor's and faceChosen's selections run under
    // FUpdating or set the index directly.
    FScriptChanged = true;
    updateSample();
}

void TFontDialogForm::cbbColorSelect(TObject*) {
    if (FUpdating) return;
    FColorChanged = true;
    updateSample();
}

void TFontDialogForm::chkEffectClick(TObject*) {
    if (!FUpdating) updateSample();
}

void TFontDialogForm::cbbColorDrawItem(TWinControl*, int Index, const TRect& Rect, TOwnerDrawState State) {
    TCanvas* c = cbbColor->GetCanvas();
    const bool selected = State & odSelected;
    c->GetBrush()->SetColor(selected ? clHighlight : clWindow);
    // The background is filled even for an index out of range, which then draws nothing more.
    c->FillRect(Rect);
    if (Index < 0 || Index >= cbbColor->GetItems()->GetCount()) return;
    // A swatch, then the name.
    const TRect swatch{Rect.Left + 2, Rect.Top + 2, Rect.Left + 26, Rect.Bottom - 2};
    c->GetBrush()->SetColor(static_cast<TColor>(itemData(cbbColor->GetItems(), Index)));
    c->FillRect(swatch);
    c->GetBrush()->SetColor(clBlack);
    c->FrameRect(swatch);
    c->GetBrush()->SetStyle(bsClear);
    c->GetFont()->SetColor(selected ? clHighlightText : clWindowText);
    const WideString name = cbbColor->GetItems()->Get(Index);
    // The name is centred vertically. For example, a row 18 high with text 14 high starts 2 below
    // the top. bsClear lets the highlight show behind the text, and the brush is set back to solid
    // afterwards.
    c->TextOut(swatch.Right + 4, Rect.Top + (Rect.Height() - c->TextHeight(name)) / 2, name);
    c->GetBrush()->SetStyle(bsSolid);
}

void TFontDialogForm::Dispatch(TMessage& Message) {
    // Fonts came or went: the families again, the face's lists again.
    if (Message.Msg == WM_FONTCHANGE) {
        const bool wasUpdating = FUpdating;
        FUpdating = true;
        fillFamilies();
        faceChosen(edtFont->GetText());
        FUpdating = wasUpdating;
        updateSample();
    }
    TForm::Dispatch(Message);
}

// ---- The choice ----

LOGFONT TFontDialogForm::GetChoice() const {
    // The choice starts from the record's LOGFONT, so fields the form has no control for pass
    // through unchanged.
    LOGFONT lf = FData.LogFont;
    const WideString face = edtFont->GetText();
    if (!face.empty()) SetFaceName(lf, face);
    int size = 0;
    if (TryStrToInt(Trim(edtSize->GetText()), size) && size > 0)
        lf.lfHeight = -MulDiv(size, screenPixelsPerInch(), 72);
    const int style =
        lstStyle->GetItemIndex() >= 0 ? styleOfText(lstStyle->GetItems()->Get(lstStyle->GetItemIndex())) : -1;
    if (style >= 0) {
        lf.lfWeight = style >= 2 ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = style % 2 ? 1 : 0;
    }
    if (FData.Flags & CF_EFFECTS) {
        lf.lfStrikeOut = chkStrikeOut->GetChecked() ? 1 : 0;
        lf.lfUnderline = chkUnderline->GetChecked() ? 1 : 0;
    }
    const std::intptr_t charset = itemData(cbbScript->GetItems(), cbbScript->GetItemIndex());
    // With no script selected, the record's charset stays.
    if (charset >= 0) lf.lfCharSet = static_cast<Byte>(charset);
    return lf;
}

TColor TFontDialogForm::GetChoiceColor() const {
    const std::intptr_t color = itemData(cbbColor->GetItems(), cbbColor->GetItemIndex());
    // With no colour selected, the record's colour is returned.
    return color >= 0 ? static_cast<TColor>(color) : FData.Color;
}

void TFontDialogForm::updateSample() {
    if (FUpdating) return;
    const LOGFONT lf = GetChoice();
    TFont* font = pnlSample->GetFont();
    // An empty face or a zero height leaves the panel's current name or height in place.
    if (lf.lfFaceName[0]) font->SetName(FaceNameOf(lf));
    if (lf.lfHeight != 0) font->SetHeight(lf.lfHeight);
    TFontStyles style = 0;
    if (lf.lfWeight > FW_NORMAL) style |= fsBold;
    if (lf.lfItalic) style |= fsItalic;
    if (lf.lfUnderline) style |= fsUnderline;
    if (lf.lfStrikeOut) style |= fsStrikeOut;
    font->SetStyle(style);
    font->SetCharset(lf.lfCharSet);
    // Without CF_EFFECTS the sample shows the plain window text colour, whatever the combo holds.
    font->SetColor((FData.Flags & CF_EFFECTS) ? GetChoiceColor() : clWindowText);
    pnlSample->Invalidate();
}

bool TFontDialogForm::checkChoice() {
    const WideString face = edtFont->GetText();
    // A face removed by fillFamilies' filters counts as missing here, even when it is installed.
    if ((FData.Flags & CF_FORCEFONTEXIST) &&
        std::none_of(FFamilies.begin(), FFamilies.end(),
                     [&](const TFontListFamily& f) { return SameText(f.Name, face); })) {
        MessageBox(GetHandle(), u"没有该名称的字体。请从字体列表中选择一种字体。", kCaption,
                   MB_OK | MB_ICONEXCLAMATION);
        if (edtFont->CanFocus()) edtFont->SetFocus();
        return false;
    }
    const WideString text = Trim(edtSize->GetText());
    // Any failed check focuses the edit at fault and returns false, so OK and Apply write nothing.
    if (text.empty()) return true;  // no size chosen: the record's stays
    int size = 0;
    if (!TryStrToInt(text, size) || size <= 0) {
        MessageBox(GetHandle(), u"字号必须是正整数。", kCaption, MB_OK | MB_ICONEXCLAMATION);
    } else if (limited() && (size < FData.SizeMin || size > FData.SizeMax)) {
        const WideString message = WideString(u"字号必须介于 ")
                                       .append(IntToStr(FData.SizeMin))
                                       .append(u" 和 ")
                                       .append(IntToStr(FData.SizeMax))
                                       .append(u" 磅之间。");
        MessageBox(GetHandle(), message, kCaption, MB_OK | MB_ICONEXCLAMATION);
    } else {
        return true;
    }
    if (edtSize->CanFocus()) edtSize->SetFocus();
    return false;
}

void TFontDialogForm::writeChoice(TChooseFontData& Data) {
    const LOGFONT choice = GetChoice();
    Data.LogFont = choice;
    // Colour and the two changed flags are written with the LOGFONT. Colour is written only when
    // effects are shown.
    if (Data.Flags & CF_EFFECTS) Data.Color = GetChoiceColor();
    Data.ColorChanged = FColorChanged;
    Data.ScriptChanged = FScriptChanged;
}

void TFontDialogForm::btnOKClick(TObject*) {
    if (!checkChoice()) return;
    writeChoice(FData);
    // Setting the modal result ends ShowModal in Execute with mrOk. A failed check leaves the form
    // open.
    SetModalResult(mrOk);
}

void TFontDialogForm::btnApplyClick(TObject*) {
    if (!checkChoice()) return;
    writeChoice(FData);
    // The record is updated before the callback and the form stays open. A later Cancel therefore
    // leaves the applied choice in the record.
    if (FData.Apply) FData.Apply(GetHandle());
}

void TFontDialogForm::btnHelpClick(TObject*) {
    if (Application) SendMessage(Application->GetHandle(), HelpMessage(), 0, 0);
}

bool TFontDialogForm::Execute() {
    const bool ok = ShowModal() == mrOk;
    // The hook hears the window's end only after ShowModal returns, and only while a handle
    // exists.
    if (FData.Hook && HandleAllocated()) {
        FData.Hook(GetHandle(), WM_DESTROY, 0, 0);
        FData.Hook(GetHandle(), WM_NCDESTROY, 0, 0);
    }
    return ok;
}

bool FontDialogFormHandler(TDialogRequest& Request) {
    auto* data = static_cast<TChooseFontData*>(Request.Data);
    if (!data) return false;
    // The form lives on the stack and runs modally. The request succeeds only when the user
    // confirms with OK.
    TFontDialogForm form(*data);
    return form.Execute();
}

}  // namespace kiv
