// The filter dialogs a column title's filter menu opens: the custom filter
// (two conditions joined by "and" or "or", compared as text or as numbers)
// and the top-10 filter (the largest or smallest items or percent).
//
// Each is a form assembled from the platform's dialog controls and shown
// modally; the caller loads the controls, runs ShowModal and, after OK
// (mrOk), reads them back.  The dialogs only collect values: copying them
// into a column is the caller's job.  Captions, items and the font come from
// the message table in FormCreate, which the constructor runs once the
// controls exist.
#pragma once

#include "platform/controls/ButtonControls.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Label.h"
#include "platform/controls/Shapes.h"
#include "platform/controls/UpDown.h"
#include "platform/windows/Forms.h"

namespace kiv {

// Sets a dialog's font from two message-table entries: an empty name keeps
// the form's face, a size that is not a number gives 8, and the charset is
// GB2312 (134) for "宋体", the default (1) for any other face.
void ApplyFilterDialogFont(TFont* Font, const WideString& Name, const WideString& Size);

// ---- Custom filter ----

// The controls are owned by the form (as its components).
class TfrmCustomFilter : public TForm {
public:
    explicit TfrmCustomFilter(TComponent* AOwner);

    TLabel* lblShowRows;
    TBevel* bvlTop;
    // The two conditions: item 0 is empty (no condition), then the twelve
    // operators, so an item's index is the condition the column stores.
    TComboBox* cbbOption1;
    TEdit* edtValue1;
    TRadioButton* rdbAnd;
    TRadioButton* rdbOR;
    TComboBox* cbbOption2;
    TEdit* edtValue2;
    // Compare as numbers rather than as text.
    TCheckBox* chbNumber;
    TButton* btnOK;
    TButton* btnCancel;

private:
    void FormCreate(TObject* Sender);
};

// ---- Top 10 ----

class TfrmFilterTop10 : public TForm {
public:
    explicit TfrmFilterTop10(TComponent* AOwner);

    TLabel* lblShow;
    TBevel* bvlTop;
    // 0 "最大" (the largest), 1 "最小" (the smallest).
    TComboBox* cbbOption;
    // The count or percentage, stepped by udValue (never below 0).
    TEdit* edtValue;
    TUpDown* udValue;
    // 0 "项" (items), 1 "百分比" (percent).
    TComboBox* cbbRange;
    TButton* btnOK;
    TButton* btnCancel;

private:
    void FormCreate(TObject* Sender);
};

}  // namespace kiv
