// The filter dialogs a column title's filter menu opens: the custom filter
// (two conditions joined by "and" or "or", compared as text or as numbers)
// and the top-10 filter (the largest or smallest items or percent).
//
// Each is a form shown modally; the caller loads its fields, runs ShowModal
// and, after OK (mrOk), reads them back.  The fields are plain value holders
// named after the dialog's controls; the dialogs' own layout comes with the
// data-operation work.
#pragma once

#include <vector>

#include "platform/windows/Forms.h"

namespace kiv {

// ---- Field holders ----

// A drop-down list: its items and the index chosen (-1 none).
class TFilterChoice {
public:
    explicit TFilterChoice(std::vector<WideString> AItems = {}) : FItems(std::move(AItems)) {}
    int GetItemIndex() const { return FItemIndex; }
    // An index outside the items chooses nothing (-1).
    void SetItemIndex(int Value);
    const std::vector<WideString>& GetItems() const { return FItems; }

private:
    std::vector<WideString> FItems;
    int FItemIndex = -1;
};

// A text box.
class TFilterText {
public:
    const WideString& GetText() const { return FText; }
    void SetText(const WideString& Value) { FText = Value; }

private:
    WideString FText;
};

// A check box or a radio button.
class TFilterCheck {
public:
    bool GetChecked() const { return FChecked; }
    void SetChecked(bool Value) { FChecked = Value; }

private:
    bool FChecked = false;
};

// An up-down counter that never goes below its minimum.
class TFilterCounter {
public:
    explicit TFilterCounter(int AMin) : FMin(AMin), FPosition(AMin) {}
    int GetPosition() const { return FPosition; }
    void SetPosition(int Value);
    int GetMin() const { return FMin; }

private:
    int FMin, FPosition;
};

// ---- Dialogs ----

class TfrmCustomFilter : public TForm {
public:
    explicit TfrmCustomFilter(TComponent* AOwner);
    // The two conditions (an index of the condition list: 0 the empty item,
    // then the twelve operators, as the column stores them), their values
    // and how they join.
    TFilterChoice cbbOption1, cbbOption2;
    TFilterText edtValue1, edtValue2;
    TFilterCheck rdbAnd, rdbOR;
    // Compare as numbers rather than as text.
    TFilterCheck chbNumber;
};

class TfrmFilterTop10 : public TForm {
public:
    explicit TfrmFilterTop10(TComponent* AOwner);
    // 0 "最大" (the largest), 1 "最小" (the smallest).
    TFilterChoice cbbOption;
    TFilterCounter udValue;
    // 0 "项" (items), 1 "百分比" (percent).
    TFilterChoice cbbRange;
};

}  // namespace kiv
