// The colour dialog of our own (see ColorDialogForm.h): building the form,
// the swatches, the red/green/blue edits and the write-back.
#include "platform/controls/ColorDialogForm.h"

#include "platform/controls/FileDialogForm.h"
#include "platform/controls/FindReplaceForm.h"
#include "platform/controls/FontDialogForm.h"
#include "platform/controls/FormControls.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/ColorTables.h"

namespace kiv {

namespace {

// Swatches are 20x18 on a 24x22 grid. The narrow width holds only the swatch columns, and the full
// width adds the RGB part on the right.
constexpr int kMargin = 8;
constexpr int kSwatchW = 20, kSwatchH = 18, kSwatchStepX = 24, kSwatchStepY = 22;
constexpr int kNarrowWidth = 204, kFullWidth = 400, kClientHeight = 267;

// Builds a push button 23 pixels high on the form, with the given name, position, width and
// caption.
TButton* button(TForm* Form, const char16_t* Name, const char16_t* Caption, int X, int Y, int W) {
    auto* b = MakeControl<TButton>(Form, Form, Name, X, Y, W, 23);
    b->SetCaption(Caption);
    return b;
}

// For example, numbered(u"btnBasic", 3) gives "btnBasic3".
WideString numbered(const char16_t* Prefix, int N) { return WideString(Prefix).append(IntToStr(N)); }

}  // namespace

// The order matters: the swatches and the RGB controls must exist before SetFullOpen and
// SetCurrentColor run at the end, because both touch them.
TColorDialogForm::TColorDialogForm(TChooseColorData& Data) : TForm(nullptr), FData(Data) {
    SetBorderStyle(bsDialog);
    SetCaption(u"颜色");
    SetPosition(poScreenCenter);
    SetClientWidth(kNarrowWidth);
    SetClientHeight(kClientHeight);

    lblBasic = MakeControl<TLabel>(this, this, u"lblBasic", kMargin, kMargin, 150, 14);
    lblBasic->SetCaption(u"基本颜色(&B):");
    // The 40 basic swatches sit 8 per row. Swatch 13 lands in column 5, row 1: x=8+5*24=128 and
    // y=26+22=48. Basic and custom swatches all share group 1.
    for (int i = 0; i < 40; ++i) {
        auto* b = MakeControl<TSpeedButton>(this, this, numbered(u"btnBasic", i).c_str(),
                                            kMargin + (i % 8) * kSwatchStepX, 26 + (i / 8) * kSwatchStepY,
                                            kSwatchW, kSwatchH);
        b->SetGroupIndex(1);
        paintSwatch(b, kColorPalette[static_cast<size_t>(i)]);
        b->OnClick = [this](TObject* s) { SwatchClick(s); };
        btnBasic[static_cast<size_t>(i)] = b;
    }
    lblCustom = MakeControl<TLabel>(this, this, u"lblCustom", kMargin, 140, 150, 14);
    lblCustom->SetCaption(u"自定义颜色(&C):");
    for (int i = 0; i < 16; ++i) {
        auto* b = MakeControl<TSpeedButton>(this, this, numbered(u"btnCustom", i).c_str(),
                                            kMargin + (i % 8) * kSwatchStepX, 158 + (i / 8) * kSwatchStepY,
                                            kSwatchW, kSwatchH);
        b->SetGroupIndex(1);
        // An unset custom colour (-1) shows white.
        const TColor c = Data.CustColors[i] == TColor(-1) ? clWhite : Data.CustColors[i];
        // FCustom keeps the record's raw value, -1 included, so an unset entry goes back to the
        // record unchanged on OK. Only the painted swatch shows white.
        FCustom[static_cast<size_t>(i)] = Data.CustColors[i];
        paintSwatch(b, c);
        b->OnClick = [this](TObject* s) { SwatchClick(s); };
        btnCustom[static_cast<size_t>(i)] = b;
    }
    btnDefine = button(this, u"btnDefine", u"规定自定义颜色(&D) >>", kMargin, 206, 188);
    btnDefine->OnClick = [this](TObject* s) { btnDefineClick(s); };
    // CC_PREVENTFULLOPEN leaves the define button disabled, so the user cannot open the RGB part.
    btnDefine->SetEnabled(!(Data.Flags & CC_PREVENTFULLOPEN));
    btnOK = button(this, u"btnOK", u"确定", kMargin, 236, 58);
    btnOK->SetDefault(true);
    btnOK->OnClick = [this](TObject* s) { btnOKClick(s); };
    btnCancel = button(this, u"btnCancel", u"取消", 72, 236, 58);
    btnCancel->SetCancel(true);
    // Cancel closes through ModalResult alone, and btnOKClick never runs, so the record is left
    // untouched.
    btnCancel->SetModalResult(mrCancel);
    btnHelp = button(this, u"btnHelp", u"帮助(&H)", 136, 236, 60);
    // The help button is visible only when CC_SHOWHELP is set.
    btnHelp->SetVisible((Data.Flags & CC_SHOWHELP) != 0);
    btnHelp->OnClick = [this](TObject* s) { btnHelpClick(s); };
    // The swatches take no focus: the dialog opens on OK, so Enter takes the
    // colour shown (not the first button's "define" step).
    SetActiveControl(btnOK);

    // The opened-out part, right of the swatches.
    shpColor = MakeControl<TShape>(this, this, u"shpColor", 212, 26, 176, 60);
    // Each row has a label, a three-character edit, and an up-down limited to 0..255 bound to that
    // edit. The label's accelerator focuses the edit. All three edits report to RgbChange.
    const auto rgbRow = [this](const char16_t* Label, const char16_t* Caption, const char16_t* Edit,
                               const char16_t* UpDown, int Y, TLabel*& L, TEdit*& E, TUpDown*& U) {
        L = MakeControl<TLabel>(this, this, Label, 212, Y + 3, 60, 14);
        L->SetCaption(Caption);
        E = MakeControl<TEdit>(this, this, Edit, 280, Y, 45, 21);
        E->SetMaxLength(3);
        U = MakeControl<TUpDown>(this, this, UpDown, 325, Y, 15, 21);
        U->SetMin(0);
        U->SetMax(255);
        U->SetAssociate(E);
        L->SetFocusControl(E);
        E->OnChange = [this](TObject* s) { RgbChange(s); };
    };
    rgbRow(u"lblRed", u"红(&R):", u"edtRed", u"udRed", 100, lblRed, edtRed, udRed);
    rgbRow(u"lblGreen", u"绿(&G):", u"edtGreen", u"udGreen", 128, lblGreen, edtGreen, udGreen);
    rgbRow(u"lblBlue", u"蓝(&U):", u"edtBlue", u"udBlue", 156, lblBlue, edtBlue, udBlue);
    btnAdd = button(this, u"btnAdd", u"添加到自定义颜色(&A)", 212, 206, 176);
    btnAdd->OnClick = [this](TObject* s) { btnAddClick(s); };

    // The initial colour comes from the record only with CC_RGBINIT, masked to its low 24 bits.
    // Otherwise the dialog starts at 0.
    SetFullOpen((Data.Flags & CC_FULLOPEN) != 0);
    SetCurrentColor((Data.Flags & CC_RGBINIT) ? (Data.Color & 0xFFFFFF) : 0);

    // The hook gets WM_INITDIALOG with the form's handle each time the form is shown.
    OnShow = [this](TObject*) {
        if (FData.Hook) FData.Hook(GetHandle(), WM_INITDIALOG, 0, 0);
    };
}

// Builds a 14x14 single image, so SetGlyph's strip rule sets NumGlyphs to 1. The colour fills it
// and a grey frame outlines it. SetGlyph assigns it into the button's own glyph.
void TColorDialogForm::paintSwatch(TSpeedButton* Button, TColor Color) {
    TBitmap glyph(14, 14);
    TCanvas* c = glyph.Canvas();
    c->GetBrush()->SetColor(Color);
    c->FillRect(TRect{0, 0, 14, 14});
    // A grey edge keeps a white swatch visible on the white of a down button.
    c->GetBrush()->SetColor(TColor(0x808080));
    c->FrameRect(TRect{0, 0, 14, 14});
    glyph.SetTransparentColor(clFuchsia);
    Button->SetGlyph(&glyph);
}

// Shows or hides the right-hand controls and sets the width to match. Opening disables the define
// button. Closing does not enable it again.
void TColorDialogForm::SetFullOpen(bool Value) {
    FFullOpen = Value;
    for (TControl* c : std::initializer_list<TControl*>{shpColor, lblRed, edtRed, udRed, lblGreen, edtGreen,
                                                        udGreen, lblBlue, edtBlue, udBlue, btnAdd})
        c->SetVisible(Value);
    SetClientWidth(Value ? kFullWidth : kNarrowWidth);
    if (Value) btnDefine->SetEnabled(false);
}

void TColorDialogForm::SetCurrentColor(TColor Value) {
    // The colour is masked to 24 bits, so an unset custom entry (-1) can never match it. Basic
    // swatches are searched before custom ones, and the first match wins.
    FCurrent = Value & 0xFFFFFF;
    showCurrent();
    // The first swatch of that colour goes down; none when no swatch has it.
    for (TSpeedButton* b : btnBasic) b->SetDown(false);
    for (TSpeedButton* b : btnCustom) b->SetDown(false);
    for (size_t i = 0; i < btnBasic.size(); ++i)
        if (kColorPalette[i] == FCurrent) {
            btnBasic[i]->SetDown(true);
            return;
        }
    for (size_t i = 0; i < btnCustom.size(); ++i)
        if (FCustom[i] == FCurrent) {
            btnCustom[i]->SetDown(true);
            return;
        }
}

// FUpdating is raised while the edits are written, so RgbChange does not rebuild FCurrent from
// edits that are only partly updated. The preview is set after the edits.
void TColorDialogForm::showCurrent() {
    FUpdating = true;
    udRed->SetPosition(GetRValue(FCurrent));
    udGreen->SetPosition(GetGValue(FCurrent));
    udBlue->SetPosition(GetBValue(FCurrent));
    edtRed->SetText(IntToStr(GetRValue(FCurrent)));
    edtGreen->SetText(IntToStr(GetGValue(FCurrent)));
    edtBlue->SetText(IntToStr(GetBValue(FCurrent)));
    FUpdating = false;
    shpColor->GetBrush()->SetColor(FCurrent);
}

// The sender is matched against both arrays. An unset custom swatch (-1) picks white, which is the
// colour it shows.
void TColorDialogForm::SwatchClick(TObject* Sender) {
    for (size_t i = 0; i < btnBasic.size(); ++i)
        if (Sender == btnBasic[i]) FCurrent = kColorPalette[i];
    for (size_t i = 0; i < btnCustom.size(); ++i)
        if (Sender == btnCustom[i]) FCurrent = FCustom[i] == TColor(-1) ? clWhite : FCustom[i];
    showCurrent();
}

// Rebuilds the colour from all three edits whenever one changes. A part that is empty, not a
// number, or outside 0..255 keeps the old component. With red at 12, typing "300" leaves red at
// 12.
void TColorDialogForm::RgbChange(TObject*) {
    if (FUpdating) return;
    // A part that is not a number in 0..255 keeps its value.
    const auto part = [](TEdit* Edit, int Old) {
        int v;
        return TryStrToInt(Edit->GetText(), v) && v >= 0 && v <= 255 ? v : Old;
    };
    const int r = part(edtRed, GetRValue(FCurrent));
    const int g = part(edtGreen, GetGValue(FCurrent));
    const int b = part(edtBlue, GetBValue(FCurrent));
    FCurrent = RGB(r, g, b);
    shpColor->GetBrush()->SetColor(FCurrent);
    for (TSpeedButton* s : btnBasic) s->SetDown(false);
    for (TSpeedButton* s : btnCustom) s->SetDown(false);
}

// Opens the RGB part. The define button is disabled by now, so the focus moves to the red edit if
// it can take it.
void TColorDialogForm::btnDefineClick(TObject*) {
    SetFullOpen(true);
    // The button is disabled now: the focus goes on to the red edit.
    if (edtRed->CanFocus()) edtRed->SetFocus();
}

// Custom slots fill in turn. After 16 additions the 17th overwrites slot 0 again. Nothing reaches
// the record until OK.
void TColorDialogForm::btnAddClick(TObject*) {
    const auto i = static_cast<size_t>(FNextCustom);
    FCustom[i] = FCurrent;
    paintSwatch(btnCustom[i], FCurrent);
    FNextCustom = (FNextCustom + 1) % 16;
}

// OK writes the current colour and all 16 custom entries, then mrOk ends ShowModal.
void TColorDialogForm::btnOKClick(TObject*) {
    FData.Color = FCurrent;
    for (size_t i = 0; i < FCustom.size(); ++i) FData.CustColors[i] = FCustom[i];
    SetModalResult(mrOk);
}

void TColorDialogForm::btnHelpClick(TObject*) {
    // The registered help message goes to the application's window, and only when an Application
    // exists.
    if (Application) SendMessage(Application->GetHandle(), HelpMessage(), 0, 0);
}

// The hook hears WM_DESTROY and WM_NCDESTROY after the modal loop ends, and only if the form still
// has a window handle.
bool TColorDialogForm::Execute() {
    const bool ok = ShowModal() == mrOk;
    if (FData.Hook && HandleAllocated()) {
        FData.Hook(GetHandle(), WM_DESTROY, 0, 0);
        FData.Hook(GetHandle(), WM_NCDESTROY, 0, 0);
    }
    return ok;
}

// The request's Data must point to a TChooseColorData. Without one, no form is shown and false is
// returned.
bool ColorDialogFormHandler(TDialogRequest& Request) {
    auto* data = static_cast<TChooseColorData*>(Request.Data);
    if (!data) return false;
    TColorDialogForm form(*data);
    return form.Execute();
}

// Only kinds that have no handler yet get one, so a handler installed earlier is kept.
void InstallCommonDialogForms() {
    if (!DialogService::HasHandler(TCommonDialogKind::Color))
        DialogService::SetHandler(TCommonDialogKind::Color, ColorDialogFormHandler);
    for (TCommonDialogKind kind : {TCommonDialogKind::Open, TCommonDialogKind::Save})
        if (!DialogService::HasHandler(kind)) DialogService::SetHandler(kind, FileDialogFormHandler);
    for (TCommonDialogKind kind : {TCommonDialogKind::Find, TCommonDialogKind::Replace})
        if (!DialogService::HasHandler(kind)) DialogService::SetHandler(kind, FindReplaceFormHandler);
    if (!DialogService::HasHandler(TCommonDialogKind::Font))
        DialogService::SetHandler(TCommonDialogKind::Font, FontDialogFormHandler);
}

}  // namespace kiv
