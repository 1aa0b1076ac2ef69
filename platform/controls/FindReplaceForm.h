// The find and replace dialog of our own, answering the dialog service's
// Find and Replace requests in programs that show windows
// (InstallCommonDialogForms).  It is modeless: the request returns as soon
// as the form shows, and each action of the user is reported to the
// record's owner as the registered "commdlg_FindReplace" message with the
// record as LPARAM, its texts and flags set: FR_FINDNEXT (the find button or
// Enter), FR_REPLACE, FR_REPLACEALL and, as the form closes (Cancel, Esc,
// the close box or WM_CLOSE from the asking dialog), FR_DIALOGTERM.  FR_DOWN,
// FR_MATCHCASE and FR_WHOLEWORD carry the form's state; the FR_HIDE... and
// FR_NO... flags hide or disable those controls.  Texts hold at most 255
// characters.  The record's hook hears WM_INITDIALOG once the form shows and
// WM_DESTROY, WM_NCDESTROY as it closes; after that the form no longer
// touches the record, and it frees itself.
#pragma once

#include "platform/controls/ButtonControls.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Label.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Forms.h"

namespace kiv {

class TFindReplaceForm : public TForm {
public:
    // The form edits Data until it closes; Replace adds the replace text and
    // buttons.
    TFindReplaceForm(TFindReplaceData& Data, bool Replace);

    // The record the form reports to; nullptr once it has closed.
    TFindReplaceData* GetData() const { return FData; }

    TLabel* lblFind;
    TEdit* edtFind;
    TLabel* lblReplace;  // replace form only, as the three below
    TEdit* edtReplace;
    TButton* btnReplace;
    TButton* btnReplaceAll;
    TCheckBox* chkWholeWord;
    TCheckBox* chkMatchCase;
    TGroupBox* grpDirection;
    TRadioButton* rbUp;
    TRadioButton* rbDown;
    TButton* btnFindNext;
    TButton* btnCancel;
    TButton* btnHelp;

    void edtFindChange(TObject* Sender);
    void btnFindNextClick(TObject* Sender);
    void btnReplaceClick(TObject* Sender);
    void btnReplaceAllClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);
    void btnHelpClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

private:
    // Puts the texts and the state into the record with Action and tells
    // the owner.
    void report(DWORD Action);
    void report(TFindReplaceData& Data, DWORD Action);

    TFindReplaceData* FData;
};

// The answer of a Find or Replace request: the form, shown modelessly.
bool FindReplaceFormHandler(TDialogRequest& Request);

}  // namespace kiv
