// The custom and top-10 filter dialogs.
//
//   ---- Shared ----        the font rule, splitting a ";" list into items,
//                           placing a control
//   ---- Custom filter ---- the controls in their places, then FormCreate
//   ---- Top 10 ----        the same for the top-10 dialog
//
// The constructors lay the controls out (in pixels at 96 dpi, for a 9-point
// face); FormCreate gives them their texts from the message table, so a
// translated table changes the words without touching the layout code.
#include "dataops/FilterDialogs.h"

#include "model/Messages.h"
#include "platform/controls/FormControls.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/GraphicsObjects.h"

namespace kiv {

// ---- Shared ----

void ApplyFilterDialogFont(TFont* Font, const WideString& Name, const WideString& Size) {
    if (!Name.empty()) Font->SetName(Name);
    Font->SetSize(StrToIntDef(Size, 8));
    Font->SetCharset(Font->GetName() == u"宋体" ? GB2312_CHARSET : DEFAULT_CHARSET);
}

namespace {

// Items from a ";"-separated message text, each as it stands.
void fillItems(TComboBox* Box, const WideString& List) {
    TStrings* items = Box->GetItems();
    items->Clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = List.find(u';', start);
        items->Add(List.substr(start, end == WideString::npos ? WideString::npos : end - start));
        if (end == WideString::npos) break;
        start = end + 1;
    }
}

void dialogFrame(TForm* Form, int ClientWidth, int ClientHeight) {
    Form->SetBorderStyle(bsDialog);
    Form->SetBorderIcons(biSystemMenu | biHelp);
    Form->SetPosition(poScreenCenter);
    Form->SetClientWidth(ClientWidth);
    Form->SetClientHeight(ClientHeight);
}

void okCancel(TButton* Ok, TButton* Cancel) {
    Ok->SetDefault(true);
    Ok->SetModalResult(mrOk);
    Cancel->SetCancel(true);
    Cancel->SetModalResult(mrCancel);
}

}  // namespace

// ---- Custom filter ----

TfrmCustomFilter::TfrmCustomFilter(TComponent* AOwner) : TForm(AOwner) {
    SetName(u"frmCustomFilter");
    dialogFrame(this, 392, 184);
    lblShowRows = MakeControl<TLabel>(this, this, u"lblShowRows", 8, 8, 60, 12);
    bvlTop = MakeControl<TBevel>(this, this, u"bvlTop", 8, 26, 376, 2);
    bvlTop->SetShape(bsTopLine);
    cbbOption1 = MakeControl<TComboBox>(this, this, u"cbbOption1", 16, 36, 150, 0);
    cbbOption1->SetStyle(csDropDownList);
    edtValue1 = MakeControl<TEdit>(this, this, u"edtValue1", 176, 36, 208, cbbOption1->GetHeight());
    rdbAnd = MakeControl<TRadioButton>(this, this, u"rdbAnd", 48, 68, 80, 17);
    rdbOR = MakeControl<TRadioButton>(this, this, u"rdbOR", 136, 68, 80, 17);
    cbbOption2 = MakeControl<TComboBox>(this, this, u"cbbOption2", 16, 94, 150, 0);
    cbbOption2->SetStyle(csDropDownList);
    edtValue2 = MakeControl<TEdit>(this, this, u"edtValue2", 176, 94, 208, cbbOption2->GetHeight());
    chbNumber = MakeControl<TCheckBox>(this, this, u"chbNumber", 16, 126, 160, 17);
    btnOK = MakeControl<TButton>(this, this, u"btnOK", 224, 151, 75, 25);
    btnCancel = MakeControl<TButton>(this, this, u"btnCancel", 309, 151, 75, 25);
    okCancel(btnOK, btnCancel);
    FormCreate(this);
}

void TfrmCustomFilter::FormCreate(TObject*) {
    ApplyFilterDialogFont(GetFont(), LoadResString(SCustomFilterFontName),
                          LoadResString(SCustomFilterFontSize));
    SetCaption(LoadResString(SCustomFilterDlgCaption));
    lblShowRows->SetCaption(LoadResString(SCustomFilterShowCaption));
    // The empty item in front makes an item's index its condition: 0 none,
    // then fcEquals .. fcDoesNotContain.
    for (TComboBox* box : {cbbOption1, cbbOption2}) {
        fillItems(box, LoadResString(SCustomFilterCondition));
        box->GetItems()->Insert(0, u"");
        box->SetItemIndex(0);
    }
    rdbAnd->SetCaption(LoadResString(SCustomFilterAnd));
    rdbAnd->SetChecked(true);
    rdbOR->SetCaption(LoadResString(SCustomFilterOr));
    chbNumber->SetCaption(LoadResString(SCustomFilterNumber));
    btnOK->SetCaption(LoadResString(SOK));
    btnCancel->SetCaption(LoadResString(SCancel));
}

// ---- Top 10 ----

TfrmFilterTop10::TfrmFilterTop10(TComponent* AOwner) : TForm(AOwner) {
    SetName(u"frmFilterTop10");
    dialogFrame(this, 296, 106);
    lblShow = MakeControl<TLabel>(this, this, u"lblShow", 8, 8, 60, 12);
    bvlTop = MakeControl<TBevel>(this, this, u"bvlTop", 8, 26, 280, 2);
    bvlTop->SetShape(bsTopLine);
    cbbOption = MakeControl<TComboBox>(this, this, u"cbbOption", 16, 36, 80, 0);
    cbbOption->SetStyle(csDropDownList);
    edtValue = MakeControl<TEdit>(this, this, u"edtValue", 104, 36, 64, cbbOption->GetHeight());
    // The up-down takes the right end of the edit's width.
    udValue = new TUpDown(this);
    udValue->SetName(u"udValue");
    udValue->SetParent(this);
    // Minimum 0 and no wrap; the upper end stays the control's own.
    udValue->SetMin(0);
    udValue->SetWrap(false);
    udValue->SetAssociate(edtValue);
    udValue->SetPosition(10);
    cbbRange = MakeControl<TComboBox>(this, this, u"cbbRange", 176, 36, 112, 0);
    cbbRange->SetStyle(csDropDownList);
    btnOK = MakeControl<TButton>(this, this, u"btnOK", 128, 73, 75, 25);
    btnCancel = MakeControl<TButton>(this, this, u"btnCancel", 213, 73, 75, 25);
    okCancel(btnOK, btnCancel);
    FormCreate(this);
}

void TfrmFilterTop10::FormCreate(TObject*) {
    // The table's entries are empty: the form keeps its face, at 8 points.
    ApplyFilterDialogFont(GetFont(), LoadResString(STop10FilterFontName),
                          LoadResString(STop10FilterFontSize));
    SetCaption(LoadResString(STop10FilterDlgCaption));
    lblShow->SetCaption(LoadResString(STop10FilterShowCaption));
    fillItems(cbbOption, LoadResString(STop10FilterRanges));
    cbbOption->SetItemIndex(0);
    fillItems(cbbRange, LoadResString(STop10FilterOptions));
    cbbRange->SetItemIndex(0);
    btnOK->SetCaption(LoadResString(SOK));
    btnCancel->SetCaption(LoadResString(SCancel));
}

}  // namespace kiv
