// The designer's small dialogs (see KivSmallDialogs.h).
#include "controls/KivSmallDialogs.h"

#include "model/Messages.h"
#include "platform/controls/FormControls.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Input.h"

namespace kiv {

namespace {

TButton* button(TForm* Form, const char16_t* Name, const WideString& Caption, int X, int Y, int W, int H,
                TModalResult Result) {
    // The button is owned and parented by the form. A button given mrNone does not close the
    // dialog when clicked.
    auto* b = MakeControl<TButton>(Form, Form, Name, X, Y, W, H);
    b->SetCaption(Caption);
    b->SetModalResult(Result);
    return b;
}

// Shared setup for every dialog here: dialog border, caption, client size and screen position.
void dialogFrame(TForm* Form, const WideString& Caption, int Width, int Height, TPosition Position) {
    Form->SetBorderStyle(bsDialog);
    Form->SetCaption(Caption);
    Form->SetClientWidth(Width);
    Form->SetClientHeight(Height);
    Form->SetPosition(Position);
}

}  // namespace

void SetDialogFont(TForm* Form, int NameId, int SizeId, int OtherCharset) {
    const WideString name = LoadResString(NameId);
    Form->GetFont()->SetName(name);
    // The size comes from a resource string and falls back to 8 when that string is not an
    // integer.
    Form->GetFont()->SetSize(StrToIntDef(LoadResString(SizeId), 8));
    // Only the one font name compared here gets GB2312_CHARSET. Any other name takes OtherCharset
    // when it is 0 or more; -1 leaves the charset unchanged.
    if (name == u"宋体") {
        Form->GetFont()->SetCharset(GB2312_CHARSET);
    } else if (OtherCharset >= 0) {
        Form->GetFont()->SetCharset(static_cast<TFontCharset>(OtherCharset));
    }
}

// ---- TfrmTableRC ----

TfrmTableRC::TfrmTableRC(TComponent* AOwner) : TForm(AOwner) {
    // The caption starts empty; FormCreate sets it from the resource strings.
    dialogFrame(this, u"", 279, 98, poScreenCenter);
    lblRows = MakeControl<TLabel>(this, this, u"lblRows", 16, 20, 70, 14);
    edtRows = MakeControl<TEdit>(this, this, u"edtRows", 90, 16, 60, 21);
    UpDown1 = MakeControl<TUpDown>(this, this, u"UpDown1", 150, 16, 15, 21);
    lblCols = MakeControl<TLabel>(this, this, u"lblCols", 16, 56, 70, 14);
    edtCols = MakeControl<TEdit>(this, this, u"edtCols", 90, 52, 60, 21);
    UpDown2 = MakeControl<TUpDown>(this, this, u"UpDown2", 150, 52, 15, 21);
    // Each up-down is limited to 1..32 and tied to its edit, which starts showing Initial: 8 rows
    // and 5 columns.
    const auto range = [](TUpDown* U, TEdit* E, int Initial) {
        U->SetMin(1);
        U->SetMax(32);
        U->SetAssociate(E);
        U->SetPosition(Initial);
        E->SetText(IntToStr(Initial));
    };
    range(UpDown1, edtRows, 8);
    range(UpDown2, edtCols, 5);
    // A label's accelerator moves focus to its edit.
    lblRows->SetFocusControl(edtRows);
    lblCols->SetFocusControl(edtCols);
    btnOK = button(this, u"btnOK", u"", 188, 14, 75, 25, mrOk);
    btnOK->SetDefault(true);
    btnCancel = button(this, u"btnCancel", u"", 188, 50, 75, 25, mrCancel);
    btnCancel->SetCancel(true);
    // Resource captions and the font are applied only once all the controls exist.
    FormCreate(this);
}

void TfrmTableRC::FormCreate(TObject*) {
    // Centred on the screen, which with one monitor is the desktop.
    SetCaption(LoadResString(STableRCCaption));
    SetDialogFont(this, STableRCFontName, STableRCFontSize, -1);
    lblRows->SetCaption(LoadResString(STableRCRowsLabel));
    lblCols->SetCaption(LoadResString(STableRCColsLabel));
    btnOK->SetCaption(LoadResString(SOK));
    btnCancel->SetCaption(LoadResString(SCancel));
}

// ---- TfrmFieldNames ----

TfrmFieldNames::TfrmFieldNames(TComponent* AOwner) : TForm(AOwner) {
    // This dialog uses literal captions and has no FormCreate, so its font is never set from
    // resources.
    dialogFrame(this, u"Fields", 232, 256, poScreenCenter);
    Label1 = MakeControl<TLabel>(this, this, u"Label1", 8, 8, 100, 14);
    Label1->SetCaption(u"Fields:");
    ListBox1 = MakeControl<TListBox>(this, this, u"ListBox1", 8, 26, 216, 186);
    ListBox1->OnDblClick = [this](TObject* s) { ListBox1DblClick(s); };
    Label1->SetFocusControl(ListBox1);
    Button1 = button(this, u"Button1", u"OK", 68, 222, 75, 25, mrOk);
    Button1->SetDefault(true);
    Button2 = button(this, u"Button2", u"Cancel", 149, 222, 75, 25, mrCancel);
    Button2->SetCancel(true);
}

// A double-click closes the dialog with mrOk, just as the OK button does.
void TfrmFieldNames::ListBox1DblClick(TObject*) { SetModalResult(mrOk); }

// ---- TdlgInsertCount ----

TdlgInsertCount::TdlgInsertCount(TComponent* AOwner) : TForm(AOwner) {
    // The caption and the label below are literal strings shown as they stand; only the font comes
    // from resources.
    dialogFrame(this, u"插入行", 302, 75, poScreenCenter);
    Label1 = MakeControl<TLabel>(this, this, u"Label1", 16, 28, 80, 14);
    Label1->SetCaption(u"输入行数：");
    edtCount = MakeControl<TEdit>(this, this, u"edtCount", 100, 24, 100, 21);
    Label1->SetFocusControl(edtCount);
    Button1 = button(this, u"Button1", u"确定", 212, 22, 75, 25, mrOk);
    Button1->SetDefault(true);
    FormCreate(this);
}

void TdlgInsertCount::FormCreate(TObject*) {
    SetDialogFont(this, SInsertCountDlgFontName, SInsertCountDlgFontSize, DEFAULT_CHARSET);
}

// ---- TItemEditForm ----

TItemEditForm::TItemEditForm(TComponent* AOwner) : TForm(AOwner) {
    dialogFrame(this, u"String list editor", 430, 278, poScreenCenter);
    LineCount = MakeControl<TLabel>(this, this, u"LineCount", 16, 10, 200, 14);
    // Load, Save and Help use mrNone, so clicking them runs their handler and leaves the dialog
    // open.
    LoadBtn = button(this, u"LoadBtn", u"", 16, 240, 75, 25, mrNone);
    SaveBtn = button(this, u"SaveBtn", u"", 97, 240, 75, 25, mrNone);
    OKBtn = button(this, u"OKBtn", u"", 178, 240, 75, 25, mrOk);
    OKBtn->SetDefault(true);
    CancelBtn = button(this, u"CancelBtn", u"", 258, 240, 75, 25, mrCancel);
    CancelBtn->SetCancel(true);
    HelpBtn = button(this, u"HelpBtn", u"", 338, 240, 75, 25, mrNone);
    LoadBtn->OnClick = [this](TObject* s) { FileOpen(s); };
    SaveBtn->OnClick = [this](TObject* s) { FileSave(s); };
    HelpBtn->OnClick = [this](TObject* s) { HelpBtnClick(s); };
    // The filter is made of description|pattern pairs; the open dialog's default extension is TXT.
    const WideString filter =
        u"Text files (*.TXT)|*.TXT|Config files (*.SYS;*.INI)|*.SYS;*.INI|Batch files (*.BAT)|*.BAT|All "
        u"files "
        u"(*.*)|*.*";
    OpenDialog = new TKivOpenDialog(this);
    OpenDialog->SetName(u"OpenDialog");
    OpenDialog->SetDefaultExt(u"TXT");
    OpenDialog->SetFilter(filter);
    // Opening requires an existing path and file; saving requires an existing path and asks before
    // overwriting a file.
    OpenDialog->SetOptions({ofHideReadOnly, ofShowHelp, ofPathMustExist, ofFileMustExist});
    SaveDialog = new TKivSaveDialog(this);
    SaveDialog->SetName(u"SaveDialog");
    SaveDialog->SetFilter(filter);
    SaveDialog->SetOptions({ofOverwritePrompt, ofHideReadOnly, ofShowHelp, ofPathMustExist});
    // Memo stays null until FormCreate creates it, and UpdateStatus reads Memo, so FormCreate must
    // run before any status update.
    Memo = nullptr;
    FormCreate(this);
}

void TItemEditForm::FormCreate(TObject*) {
    // Each word is cut to at most 15 characters.
    FSingleLine = LoadResString(SSingleLine).substr(0, 15);
    FMultipleLines = LoadResString(SMultipleLines).substr(0, 15);
    LoadBtn->SetCaption(LoadResString(SStringsLoad));
    SaveBtn->SetCaption(LoadResString(SStringSave));
    OKBtn->SetCaption(LoadResString(SOK));
    CancelBtn->SetCaption(LoadResString(SCancel));
    HelpBtn->SetCaption(LoadResString(SHelp));
    OpenDialog->SetTitle(LoadBtn->GetCaption());
    SaveDialog->SetTitle(SaveBtn->GetCaption());
    Memo = MakeControl<TMemo>(this, this, u"Memo", 16, 28, 397, 201);
    Memo->OnChange = [this](TObject* s) { UpdateStatus(s); };
    Memo->OnKeyDown = [this](TObject* s, Word& Key, TShiftState Shift) { MemoKeyDown(s, Key, Shift); };
    // The first status is shown straight away, before the caller has filled the memo.
    UpdateStatus(this);
    // The caller fills the memo before showing: the count follows it.
    OnShow = [this](TObject* s) { UpdateStatus(s); };
    SetDialogFont(this, SStringsFormFontName, SStringsFormFontSize, DEFAULT_CHARSET);
}

void TItemEditForm::UpdateStatus(TObject*) {
    const int n = Memo->GetLines()->GetCount();
    // A count of 1 takes FSingleLine; 0 and anything above 1 take FMultipleLines. Example: 3 lines
    // give "3 " followed by FMultipleLines.
    LineCount->SetCaption(IntToStr(n).append(u" ").append(n == 1 ? FSingleLine : FMultipleLines));
}

void TItemEditForm::FileOpen(TObject*) {
    if (!OpenDialog->Execute()) return;
    // Read whole first: a file that fails leaves the memo as it was.
    TStringList lines;
    lines.LoadFromFile(OpenDialog->GetFileName());
    // Assign replaces the whole memo, and the count is refreshed explicitly afterwards.
    Memo->GetLines()->Assign(&lines);
    UpdateStatus(this);
}

void TItemEditForm::FileSave(TObject*) {
    // The save dialog offers whatever name was last chosen in the open dialog.
    SaveDialog->SetFileName(OpenDialog->GetFileName());
    if (SaveDialog->Execute()) Memo->GetLines()->SaveToFile(SaveDialog->GetFileName());
}

void TItemEditForm::MemoKeyDown(TObject*, Word& Key, TShiftState) {
    // Escape in the memo acts like the Cancel button, so the dialog closes with mrCancel.
    if (Key == VK_ESCAPE) CancelBtn->Click();
}

void TItemEditForm::HelpBtnClick(TObject*) {
    // Help is shown only when an application object exists, using FHelpContext.
    if (Application) Application->HelpContext(FHelpContext);
}

}  // namespace kiv
