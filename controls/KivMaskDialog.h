// The designer's input mask editor (TfrmMasks): the mask being edited, its
// blank character and save-literals flag kept in step with the mask's
// suffix, a test edit that follows the mask, and the sample masks.  The
// suffix rule itself (MaskSuffix) needs no window and is tested as a table.
#pragma once

#include "platform/controls/ButtonControls.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Label.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Mask.h"
#include "platform/windows/Forms.h"

namespace kiv {

// The trailing "save;blank" fields of an edit mask.  A ";" counts as a
// field separator when no backslash escapes it (an escaped backslash does
// not escape), the mask has at least 4 characters and the ";" lies in its
// last four.  The suffix starts at the earlier of the last two separators
// (or the only one); it is complete when the second-to-last character is a
// separator and so is the third- or fourth-to-last.
struct TMaskSuffix {
    int Start = -1;   // the suffix's first separator, -1 when there is none
    int Second = -1;  // its second separator, -1 when there is one only
    bool Complete = false;
};
TMaskSuffix MaskSuffix(std::u16string_view Mask);
// The save-literals flag and the blank character the suffix gives (true and
// "_" when it gives none).
bool MaskSaveLiterals(std::u16string_view Mask);
WideChar MaskBlank(std::u16string_view Mask);

class TfrmMasks : public TForm {
public:
    explicit TfrmMasks(TComponent* AOwner);

    TLabel* lblInput;
    TEdit* edtInput;
    TLabel* lblChrBlank;
    TEdit* edtChrBlank;
    TCheckBox* chkSave;
    TGroupBox* gbxTest;
    TLabel* lblTest;
    TMaskEdit* edtTest;
    TLabel* lblSample;
    TListBox* lsbSample;
    TButton* btnOK;
    TButton* btnCancel;

    void FormCreate(TObject* Sender);
    // Takes a sample item "description|sample|mask".
    void SelMask(const WideString& S);
    void lsbSampleClick(TObject* Sender);
    void lsbSampleDrawItem(TWinControl* Control, int Index, const TRect& Rect, TOwnerDrawState State);
    void edtInputChange(TObject* Sender);
    void edtChrBlankChange(TObject* Sender);
    void chkSaveClick(TObject* Sender);

private:
    bool FUpdating = false;
};

}  // namespace kiv
