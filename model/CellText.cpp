// TCellInfo: the cell's text and value, and the attributes that shape input.
//
//   Text          GetText (open editor, bound field, stored string) and
//                 SetText (field write, formula bookkeeping, editor in step,
//                 change events)
//   Typed values  GetAsInteger .. SetAsBoolean, all through GetText/SetText
//   Input state   value type, digits, cell type, mask, maximum length,
//                 password character, check state, item index
//   Name          the cell's entry in the grid's cell-name index
//
// A bound cell names a field of the master data set; a body cell lies in the
// grid's data-bound body at a record of its own.  Reads and writes of a body
// cell move the grid's data link to that record and back (LinkRecordMove),
// also when the read or write raises.
#include <algorithm>

#include "grid/KivGrid.h"
#include "grid/KivRichEdit.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/Messages.h"
#include "model/Utils.h"
#include "platform/core/Streams.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Dialogs.h"

namespace kiv {

namespace {

// ---- Helpers ----

// Moves the grid's data link to a body cell's record for one read or write.
// Restore puts it back; when an exception leaves the scope first, the
// destructor does (a failure to move back then gives way to the exception
// already on its way).
class LinkRecordMove {
public:
    LinkRecordMove(TCustomKivGrid* Grid, int Record) : FGrid(Grid), FSaved(Grid->GetDataLinkRecord()) {
        if (FSaved != Record) {
            FGrid->SetDataLinkRecord(Record);
            FMoved = true;
        }
    }
    ~LinkRecordMove() {
        if (!FMoved) return;
        try {
            FGrid->SetDataLinkRecord(FSaved);
        } catch (...) {
        }
    }
    LinkRecordMove(const LinkRecordMove&) = delete;
    LinkRecordMove& operator=(const LinkRecordMove&) = delete;

    bool Moved() const { return FMoved; }
    void Restore() {
        if (!FMoved) return;
        FMoved = false;
        FGrid->SetDataLinkRecord(FSaved);
    }

private:
    TCustomKivGrid* FGrid;
    int FSaved;
    bool FMoved = false;
};

// The key of a name in the grid's cell-name index: names are unique without
// regard to case, over all of Unicode.
WideString nameKey(const WideString& Name) { return WideUpperCase(Name); }

// The text or memo editor standing on the cell shows Text, and so does the
// grid's saved copy of the editor text.
void keepTextEditorInStep(TCustomKivGrid* Grid, int Row, int Col, const WideString& Text) {
    if (Grid->EditorOnCell(ectEdit, Row, Col))
        Grid->SetEditorText(ectEdit, Text);
    else if (Grid->EditorOnCell(ectMemo, Row, Col))
        Grid->SetEditorText(ectMemo, Text);
}

// Runs Access on the cell's field: a bound cell's field at the current
// record, a body cell's (when AllowBody) with the data link on the cell's
// record; Post asks the data set to post when the link had to move.  Answers
// false when the cell has no field to act on.
template <class Fn>
bool withCellField(TCustomKivGrid* Grid, int Row, int Col, bool NeedModify, bool Post, Fn&& Access) {
    if (Grid->IsMasterDBCell(Row, Col)) {
        if (NeedModify && !Grid->CellFieldCanModify(Row, Col)) return false;
        Access();
        return true;
    }
    const int record = Grid->GetDBNo(Row, Col);
    if (record == -1 || !Grid->CellFieldCanModify(Row, Col)) return false;
    LinkRecordMove move(Grid, record);
    Access();
    if (Post && move.Moved()) Grid->PostDataLink();
    move.Restore();
    return true;
}

// The check state a field holds: a Boolean field's value, or whether its
// text is the checked text when the two check texts differ.  Answers false
// through Known when neither applies.
bool fieldChecked(const TCellInfo& Cell, bool& Known) {
    TCustomKivGrid* grid = Cell.GetGrid();
    const int row = Cell.GetRow(), col = Cell.GetCol();
    Known = true;
    if (grid->CellFieldIsBoolean(row, col)) return grid->GetCellFieldBoolean(row, col);
    const WideString checked = Cell.GetValueChecked();
    if (checked != Cell.GetValueUnChecked()) return grid->GetCellFieldText(row, col) == checked;
    Known = false;
    return false;
}

// The index of Text in Items, matched exactly (the list's own IndexOf
// ignores case); -1 when absent.
int exactIndexOf(const TStrings& Items, const WideString& Text) {
    for (int i = 0; i < Items.GetCount(); ++i)
        if (Items.Get(i) == Text) return i;
    return -1;
}

bool isFloatType(TValueType Type) {
    return Type == vtFloat || Type == vtNegInt || Type == vtPosFloat || Type == vtNegFloat ||
           Type == vtCurrency;
}

// A plain numeric text in the form of a value type (reading with a default of
// 0); types that keep their text answer it unchanged.
WideString normalisedText(const WideString& Text, TValueType Type) {
    switch (Type) {
        case vtWord: {
            const WideString digits = IntToStr(StrToIntDef(Text, 0));
            return digits.find_first_not_of(u"0123456789") == WideString::npos ? digits : WideString();
        }
        case vtInteger:
            return IntToStr(StrToIntDef(Text, 0));
        case vtFloat:
        case vtCurrency:
            return FloatToStr(StrToFloatDef(Text, 0));
        case vtNegInt: {
            const int value = StrToIntDef(Text, 0);
            return IntToStr(value >= 1 ? 0 : value);
        }
        case vtPosFloat: {
            const Extended value = StrToFloatDef(Text, 0);
            return FloatToStr(value < 0 ? 0 : value);
        }
        case vtNegFloat: {
            const Extended value = StrToFloatDef(Text, 0);
            return FloatToStr(value > 0 ? 0 : value);
        }
        default:
            return Text;
    }
}

}  // namespace

// ---- Text ----

const WideString* TCellInfo::PeekText() const {
    const TCustomKivGrid* grid = FGrid;
    if (grid->GetEditorMode() || grid->IsMasterDBCell(FRow, FCol)) return nullptr;
    if (FRichText && FRichText->GetSize() > 0 && GetCellType() == ctRichEdit) return nullptr;
    if (FRecord && !FRecord->FieldName.empty()) return nullptr;
    return grid->GetDBNo(FRow, FCol) == -1 ? &GetStoredText() : nullptr;
}

WideString TCellInfo::GetText() const {
    if (const WideString* stored = PeekText()) return *stored;
    TCustomKivGrid* grid = FGrid;
    if (grid->GetEditorMode()) {
        if (grid->EditorOnCell(ectEdit, FRow, FCol) && grid->EditorVisible(ectEdit))
            return grid->GetEditorText(ectEdit);
        if (grid->EditorOnCell(ectMemo, FRow, FCol) && grid->EditorVisible(ectMemo))
            return grid->GetEditorText(ectMemo);
        if (GetCellType() == ctRichEdit && grid->EditorOnCell(ectRichEdit, FRow, FCol) &&
            grid->EditorVisible(ectRichEdit))
            return grid->GetEditorText(ectRichEdit);
    }
    if (grid->IsMasterDBCell(FRow, FCol)) return grid->GetCellFieldText(FRow, FCol);
    // A field name the master data set does not supply reads as nothing.
    if (FRecord && !FRecord->FieldName.empty()) return WideString();
    const int record = grid->GetDBNo(FRow, FCol);
    if (record != -1) {
        LinkRecordMove move(grid, record);
        WideString text = grid->GetCellFieldText(FRow, FCol);
        move.Restore();
        return text;
    }
    // A rich-text cell reads as the plain text of its RTF.
    if (GetCellType() == ctRichEdit && FRichText && FRichText->GetSize() > 0) return richPlainText();
    return GetStoredText();
}

void TCellInfo::SetText(const WideString& Value) {
    // The formula registration to undo is that of the text before any write.
    const WideString old = GetText();
    if (old == Value) return;
    TCustomKivGrid* grid = FGrid;
    const bool guarded = grid->GetChangeGuard();
    SetFormulaNumber(false);

    // The field first: a write the data set refuses leaves the cell as it was.
    if (!guarded) {
        withCellField(grid, FRow, FCol, false, true, [&] {
            grid->SetCellFieldText(FRow, FCol, Value);
            keepTextEditorInStep(grid, FRow, FCol, Value);
        });
    }

    if (IsFormulaText(old)) {
        if (!IsFormulaText(Value)) grid->DeleteFormulaCell(this);
        grid->DeleteFormulaCellList(FRow, FCol, old, false);
    }
    storeText(Value);
    // A cell shows either its text or the two texts beside its diagonal.
    if (!FText.empty() && FRecord) {
        FRecord->LeftText.clear();
        FRecord->RightText.clear();
    }
    if (!guarded) {
        const TCellType type = GetCellType();
        if (type == ctCombo && FItems && FRecord) {
            FRecord->ItemIndex = exactIndexOf(*FItems, FText);
        } else if (type == ctRichEdit && grid->EditorOnCell(ectRichEdit, FRow, FCol) && grid->GetRichEditor()) {
            // The open editor shows the text, and Esc would now put it back.
            TInplaceRichEdit* editor = grid->GetRichEditor();
            {
                TCustomKivGrid::NotificationGuard notifications(*grid);
                editor->SetText(FText);
            }
            if (TMemoryStream* saved = grid->GetEditUndoStream()) SaveRichEditLines(editor, *saved);
        } else if (type == ctRichEdit) {
            SetRichText(FText);
        }
    }
    DrawSelf();
    if (grid->EditorOnCell(ectEdit, FRow, FCol))
        grid->SetEditorText(ectEdit, FText);
    else if (grid->EditorOnCell(ectMemo, FRow, FCol))
        grid->SetEditorText(ectMemo, FText);
    // A changed value makes the column's sort mark stale.
    if (!guarded && grid->GetSortingColIndex() == FCol) grid->ResetSortingCol();
    SetFormulaNumber(false);

    if (IsFormulaText(Value)) {
        grid->AddFormulaCell(this);
        grid->AddFormulaCellList(FRow, FCol, Value);
        if (grid->GetUpdateCount() == 0) EvaluateFormula();
    }
    // Inside an update batch the caller recalculates once afterwards.
    if (grid->GetUpdateCount() == 0) {
        grid->ClearRecalcNames();
        grid->UpdateFormulaFromCell(FRow, FCol);
        grid->ClearRecalcNames();
    }
    if (!guarded) grid->NotifyCellChanged(FRow, FCol);
}

void TCellInfo::StoreEditorText(const WideString& Value) {
    StoreEditorTextLater(Value.empty());
    storeText(Value);
}

void TCellInfo::StoreEditorTextLater(bool Empty) {
    SetFormulaNumber(false);
    FCompiled.reset();
    FTextInEditor = true;
    if (!Empty && FRecord) {
        FRecord->LeftText.clear();
        FRecord->RightText.clear();
    }
}

void TCellInfo::TakeEditorText() {
    if (!FTextInEditor) return;
    FTextInEditor = false;
    WideString text;
    if (FGrid->EditorTextAt(FRow, FCol, text)) storeText(std::move(text));
}

WideString TCellInfo::GetDisplayText() const { return FGrid->CellDisplayText(FRow, FCol); }

bool TCellInfo::GetSelected() const {
    const TGridRegion selection = FGrid->GetSelection();
    if (selection.FirstRow == -1) return false;
    return FRow >= std::min(selection.FirstRow, selection.LastRow) &&
           FRow <= std::max(selection.FirstRow, selection.LastRow) &&
           FCol >= std::min(selection.FirstCol, selection.LastCol) &&
           FCol <= std::max(selection.FirstCol, selection.LastCol);
}

// ---- Typed values ----

int TCellInfo::GetAsInteger() const { return StrToIntDef(GetText(), 0); }
Extended TCellInfo::GetAsFloat() const { return StrToFloatDef(GetText(), 0); }
Currency TCellInfo::GetAsCurrency() const { return StrToCurrDef(GetText(), Currency()); }
TDateTime TCellInfo::GetAsDateTime() const { return StrToDateTime(GetText()); }

bool TCellInfo::GetAsBoolean() const {
    const WideString text = GetText();
    if (SameText(text, u"True")) return true;
    if (SameText(text, u"False")) return false;
    return StrToIntDef(text, 0) != 0;
}

void TCellInfo::SetAsInteger(int Value) {
    SetText(IntToStr(Value));
    SetNumber(true);
}

void TCellInfo::SetAsFloat(Extended Value) {
    SetText(FloatToStr(Value));
    SetNumber(true);
}

void TCellInfo::SetAsCurrency(Currency Value) {
    SetText(CurrToStr(Value));
    SetNumber(true);
}

void TCellInfo::SetAsDateTime(TDateTime Value) { SetText(DateTimeToStr(Value)); }
void TCellInfo::SetAsBoolean(bool Value) { SetText(Value ? u"1" : u"0"); }

// ---- Input state ----

TValueType TCellInfo::GetValueType() const {
    return FRecord ? static_cast<TValueType>(FRecord->Get(CellRecBits::ValueType))
                   : GetColumn()->GetValueType();
}

void TCellInfo::SetValueType(TValueType Value) {
    if (GetValueType() == Value) return;
    CheckNil();
    FRecord->Set(CellRecBits::ValueType, static_cast<std::uint32_t>(Value));
    const WideString& text = GetStoredText();
    if (text.empty() || FGrid->GetChangeGuard() || IsFormulaText(text)) return;
    // The stored text alone: no events, no formula bookkeeping.
    storeText(normalisedText(text, Value));
    DrawSelf();
}

void TCellInfo::SetDigits(int Value) {
    CheckNil();  // always, even for the current value
    // The record keeps the digits in one byte.
    Value = std::clamp(Value, 0, 255);
    if (GetDigits() == Value) return;
    FRecord->Set(CellRecBits::Digits, static_cast<std::uint32_t>(Value));
    if (const WideString& text = GetStoredText(); isFloatType(GetValueType()) && !IsFormulaText(text))
        storeText(Format(u"%." + IntToStr(Value) + u"f", {StrToFloatDef(text, 0)}));
    DrawSelf();
}

void TCellInfo::SetCellType(TCellType Value) {
    const TCellType old = GetCellType();
    if (old == Value) return;
    CheckNil();
    HideEditor();
    FRecord->Set(CellRecBits::CellType, static_cast<std::uint32_t>(Value));
    // Becoming ctRichEdit builds the RTF from the text, and leaving it sets
    // the RTF's plain text as the text.
    if (!FGrid->GetChangeGuard()) convertRichType(old, Value);
    DrawSelf();
}

WideString TCellInfo::GetMask() const {
    if (FGrid->IsMasterDBCell(FRow, FCol) || FGrid->GetDBNo(FRow, FCol) != -1)
        return FGrid->GetCellFieldEditMask(FRow, FCol);
    return FRecord ? FRecord->Mask : GetColumn()->GetMask();
}

void TCellInfo::SetMask(const WideString& Value) {
    if (GetMask() == Value) return;
    // A bound or body cell's mask is its field's; no record is made for it.
    if (FGrid->IsMasterDBCell(FRow, FCol) || FGrid->GetDBNo(FRow, FCol) != -1) {
        FGrid->SetCellFieldEditMask(FRow, FCol, Value);
        return;
    }
    CheckNil();
    FRecord->Mask = Value;
    if (FGrid->EditorOnCell(ectEdit, FRow, FCol)) FGrid->SetEditorEditMask(Value);
}

void TCellInfo::SetMaxLength(int Value) {
    if (Value < 0 || GetMaxLength() == Value) return;
    CheckNil();
    FRecord->MaxLength = Value;
    for (TEditControlType kind : {ectEdit, ectMemo, ectRichEdit}) {
        if (FGrid->EditorOnCell(kind, FRow, FCol)) {
            FGrid->SetEditorMaxLength(kind, Value);
            break;
        }
    }
}

void TCellInfo::SetPasswordChar(char Value) {
    if (GetPasswordChar() == Value) return;
    CheckNil();
    FRecord->Set(CellRecBits::PasswordChar, static_cast<unsigned char>(Value));
    // An open text editor shows the change itself.
    if (FGrid->EditorOnCell(ectEdit, FRow, FCol))
        FGrid->SetEditorPasswordChar(Value);
    else
        DrawSelf();
}

bool TCellInfo::GetChecked() const {
    const bool master = FGrid->IsMasterDBCell(FRow, FCol);
    const int record = master ? -1 : FGrid->GetDBNo(FRow, FCol);
    if (master || record != -1) {
        bool known = false;
        bool checked = false;
        if (master) {
            checked = fieldChecked(*this, known);
        } else {
            LinkRecordMove move(FGrid, record);
            checked = fieldChecked(*this, known);
            move.Restore();
        }
        if (known) return checked;
    }
    return FRecord && FRecord->Get(CellRecBits::Checked);
}

void TCellInfo::SetChecked(bool Value) {
    if (GetChecked() == Value) return;
    // The field first, so that a refused write leaves the flag as it was.
    withCellField(FGrid, FRow, FCol, false, false, [&] {
        const WideString checked = GetValueChecked(), unchecked = GetValueUnChecked();
        if (FGrid->CellFieldIsBoolean(FRow, FCol) || checked == unchecked)
            FGrid->SetCellFieldBoolean(FRow, FCol, Value);
        else
            FGrid->SetCellFieldText(FRow, FCol, Value ? checked : unchecked);
    });
    CheckNil();
    FRecord->Set(CellRecBits::Checked, Value);
    if (GetCellType() != ctCheckBox) return;
    DrawSelf();
    if (!FGrid->GetChangeGuard()) FGrid->NotifyCellChanged(FRow, FCol);
}

int TCellInfo::GetItemIndex() const {
    if (FItems && GetCellType() == ctCombo) return exactIndexOf(*FItems, GetText());
    return FRecord ? FRecord->ItemIndex : -1;
}

void TCellInfo::SetItemIndex(int Value) {
    TKivStrings* items = GetItems();
    if (items->GetCount() == 0 || GetItemIndex() == Value) return;
    CheckNil();
    const int index = Value < 0 ? -1 : std::min(Value, items->GetCount() - 1);
    FRecord->ItemIndex = index;
    const TCellType type = GetCellType();
    if (type == ctCombo && !FGrid->GetChangeGuard()) {
        WideString text = index >= 0 ? items->Get(index) : WideString();
        if (FGrid->OnSetText) FGrid->OnSetText(FGrid, FRow, FCol, text);
        // The field before the store, as in SetText; no post here.
        withCellField(FGrid, FRow, FCol, true, false, [&] { FGrid->SetCellFieldText(FRow, FCol, text); });
        storeText(text);
    }
    DrawSelf();
    if (type == ctCombo) keepTextEditorInStep(FGrid, FRow, FCol, GetStoredText());
    if (type == ctRadioButton && !FGrid->GetChangeGuard()) FGrid->NotifyCellChanged(FRow, FCol);
}

// ---- Name ----

void TCellInfo::SetName(const WideString& Value) {
    const WideString current = GetName();
    if (current == Value) return;
    TNameList* names = FGrid->GetCellNames();
    if (!Value.empty()) {
        const WideString key = nameKey(Value);
        void* holder = nullptr;
        // The cell's own entry does not count: a rename that changes only the
        // case keeps the name.
        if (names->Find(key, holder) && holder != this) {
            if (!FLoading) {
                FGrid->MessageBox(Format(LoadResString(SDuplicateCellName), {Value}),
                                  LoadResString(SErrorCaption), MB_ICONINFORMATION);
                return;
            }
            // While loading, the name read last wins.
            static_cast<TCellInfo*>(holder)->SetName(WideString());
        }
        if (!current.empty()) names->Delete(nameKey(current));
        names->Insert(key, this);
    } else {
        names->Delete(nameKey(current));
    }
    CheckNil();
    FRecord->Name = Value;
}

}  // namespace kiv
