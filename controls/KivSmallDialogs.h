// The designer's small modal dialogs: the size of a new sheet
// (TfrmTableRC), a field of the data set (TfrmFieldNames), a count of rows
// or columns (TdlgInsertCount) and the lines of an item list
// (TItemEditForm).  Each is made by its caller, filled where needed, shown
// with ShowModal, read after mrOk and freed; the forms change nothing
// outside their own controls.  Controls and handlers are public members
// and carry their names (FindComponent finds them).
#pragma once

#include "controls/KivDialogs.h"
#include "platform/controls/ButtonControls.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Label.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/UpDown.h"
#include "platform/windows/Forms.h"

namespace kiv {

// Sets a dialog's font from two message-table entries; a size that is no
// number gives 8.  The character set becomes GB2312 for "宋体", else
// OtherCharset (or stays as it is when OtherCharset is negative).
void SetDialogFont(TForm* Form, int NameId, int SizeId, int OtherCharset);

class TfrmTableRC : public TForm {
public:
    explicit TfrmTableRC(TComponent* AOwner);
    TLabel* lblRows;
    TEdit* edtRows;
    TUpDown* UpDown1;
    TLabel* lblCols;
    TEdit* edtCols;
    TUpDown* UpDown2;
    TButton* btnOK;
    TButton* btnCancel;
    void FormCreate(TObject* Sender);
};

class TfrmFieldNames : public TForm {
public:
    explicit TfrmFieldNames(TComponent* AOwner);
    TLabel* Label1;
    TListBox* ListBox1;
    TButton* Button1;
    TButton* Button2;
    // A double click on a field chooses it.
    void ListBox1DblClick(TObject* Sender);
};

class TdlgInsertCount : public TForm {
public:
    explicit TdlgInsertCount(TComponent* AOwner);
    TLabel* Label1;
    TEdit* edtCount;
    TButton* Button1;
    void FormCreate(TObject* Sender);
};

class TItemEditForm : public TForm {
public:
    explicit TItemEditForm(TComponent* AOwner);
    TLabel* LineCount;
    TMemo* Memo;
    TButton* LoadBtn;
    TButton* SaveBtn;
    TButton* OKBtn;
    TButton* CancelBtn;
    TButton* HelpBtn;
    TKivOpenDialog* OpenDialog;
    TKivSaveDialog* SaveDialog;

    void FormCreate(TObject* Sender);
    // Loads the memo from the chosen file; a file that cannot be read
    // raises and the memo keeps its lines.
    void FileOpen(TObject* Sender);
    // Saves the memo to the chosen file (the old file stays when that fails).
    void FileSave(TObject* Sender);
    // "%d %s": the line count and the word for one line or more.
    void UpdateStatus(TObject* Sender);
    // Esc in the memo cancels the dialog.
    void MemoKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    // Help is logged by the application at this context.
    void HelpBtnClick(TObject* Sender);
    int GetHelpContext() const { return FHelpContext; }
    void SetHelpContext(int Value) { FHelpContext = Value; }

private:
    int FHelpContext = 0;
    WideString FSingleLine;
    WideString FMultipleLines;
};

}  // namespace kiv
