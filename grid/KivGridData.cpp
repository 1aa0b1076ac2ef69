// TCustomKivGrid: data-set binding.
//
// The body rows show the records of the data set behind DataSource, one row
// per record between TitleRows and FooterRows; a column shows the field its
// FieldName names.  Cells bound through MasterDataSource show a field of the
// master's current record.  The body link's buffer count equals the body row
// count, so every body record lies in its window and reading another row's
// field only switches the link's active record and back (RecordSwitch): the
// cursor never moves and nothing is notified.
//
//   ---- Guards ----           RecordSwitch, ControlsHeld, UpdateCounter
//   ---- Binding ----          SetDataSource, SetMasterDataSource,
//                              UpdateFields, the data-source notification
//   ---- Queries ----          GetDBNo, InDBBody, IsBodyDBCell, MasterDBField,
//                              DataCellReadOnly, selected field
//   ---- Field texts ----      GetFieldText, SetFieldText, the cell field
//                              members the cells and painters call
//   ---- Cell texts ----       GetCellText, SetCellText, GetCellChecked,
//                              GetCellType
//   ---- Link events ----      LinkActive, InternalDataChanged, DataScroll,
//                              LayoutChanged, DBAfterRefresh
//   ---- Rows ----             UpdateRows and the footer formulas
//   ---- Moving and posting ----  SetActiveRecNo, the keys' and focus moves'
//                              record steps, PostDataSet, bookmarks
//   ---- Lookup lists ----     the grid's list over a lookup field's data set
#include <algorithm>
#include <string_view>

#include "dataops/ViewBlob.h"
#include "grid/GridFlags.h"
#include "grid/KivGrid.h"
#include "grid/KivGridDataLink.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/Messages.h"
#include "platform/core/Streams.h"
#include "platform/data/DB.h"
#include "platform/data/DBCtrls.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Messages.h"

namespace kiv {

namespace {

// ---- Guards ----

bool isEditing(const TDataSet* DataSet) {
    return DataSet && (DataSet->GetState() == dsEdit || DataSet->GetState() == dsInsert);
}

bool isInserting(const TDataSet* DataSet) { return DataSet && DataSet->GetState() == dsInsert; }

// Switches a link's active record for one read or write and back on every
// way out, so that the fields read another record without moving the cursor.
class RecordSwitch {
public:
    RecordSwitch(TDataLink* Link, int Record) : FLink(Link), FSaved(Link->GetActiveRecord()) {
        if (Record != FSaved) {
            FLink->SetActiveRecord(Record);
            FMoved = true;
        }
    }
    ~RecordSwitch() {
        if (FMoved) FLink->SetActiveRecord(FSaved);
    }
    RecordSwitch(const RecordSwitch&) = delete;
    RecordSwitch& operator=(const RecordSwitch&) = delete;

private:
    TDataLink* FLink;
    int FSaved;
    bool FMoved = false;
};

// Raises one of the grid's re-entry flags and disables the data set's
// controls around work that may raise.  End enables them again (what that
// raises propagates); a way out by an exception does the same quietly.  The
// flag is lowered last in every case, so the notifications the data set held
// back are still ignored as they arrive.
class ControlsHeld {
public:
    ControlsHeld(TDataSet* DataSet, bool& Flag) : FDataSet(DataSet), FFlag(Flag) {
        FFlag = true;
        if (FDataSet) FDataSet->DisableControls();
    }
    ~ControlsHeld() {
        if (FDone) return;
        try {
            End();
        } catch (...) {
        }
    }
    ControlsHeld(const ControlsHeld&) = delete;
    ControlsHeld& operator=(const ControlsHeld&) = delete;

    void End() {
        FDone = true;
        const ClearOnExit lower{FFlag};
        if (FDataSet) FDataSet->EnableControls();
    }

private:
    struct ClearOnExit {
        bool& Flag;
        ~ClearOnExit() { Flag = false; }
    };
    TDataSet* FDataSet;
    bool& FFlag;
    bool FDone = false;
};

// The string kinds, whose values travel as wide strings.
bool isTextField(const TField* Field) {
    switch (Field->GetDataType()) {
        case ftString:
        case ftMemo:
        case ftFmtMemo:
        case ftFixedChar:
        case ftWideString:
            return true;
        default:
            return false;
    }
}

// The numeric, boolean, date and time kinds, written through their edit text.
bool isScalarField(const TField* Field) {
    const int kind = Field->GetDataType();
    return kind >= ftSmallint && kind <= ftDateTime;
}

}  // namespace

// The update counter raised around a binding change; back at 0 on a showing
// grid, redraw is switched on and the grid repainted.
class TCustomKivGrid::BindingBatch {
public:
    explicit BindingBatch(TCustomKivGrid& Grid) : FGrid(Grid) { FGrid.IncUpdateCount(); }
    ~BindingBatch() {
        FGrid.LowerUpdateCount();
        if (FGrid.FUpdateCount == 0) FGrid.redrawBound();
    }
    BindingBatch(const BindingBatch&) = delete;
    BindingBatch& operator=(const BindingBatch&) = delete;

private:
    TCustomKivGrid& FGrid;
};

void TCustomKivGrid::redrawBound() {
    if (GetDestroying() || !HandleAllocated() || FUpdateCount != 0) return;
    // A batch inside the change turned redraw off also on a grid whose form
    // is not shown yet; it must be on again before the form shows.
    if (IsGridVisible()) SendMessage(GetHandle(), WM_SETREDRAW, 1, 0);
    Invalidate();
}

TDataSet* TCustomKivGrid::boundDataSet() const { return FDataSource ? FDataSource->GetDataSet() : nullptr; }

TDataSet* TCustomKivGrid::masterDataSet() const {
    return FMasterDataSource ? FMasterDataSource->GetDataSet() : nullptr;
}

// ---- Binding ----

namespace {

void refuseUnidirectional(TDataSource* Value) {
    if (Value && Value->GetDataSet() && Value->GetDataSet()->GetIsUniDirectional())
        throw EDatabaseError(LoadResString(SDataSetUnidirectional));
}

}  // namespace

void TCustomKivGrid::SetDataSource(TDataSource* Value) {
    if (Value == FDataSource) return;
    refuseUnidirectional(Value);
    if (FDataSource && FDataSource != FMasterDataSource) FDataSource->RemoveFreeNotification(this);
    unhookAfterRefresh();
    if (!FDataLink) FDataLink = std::make_unique<TKivGridDataLink>(this);
    {
        BindingBatch batch(*this);
        {
            ControlsHeld held(boundDataSet(), FLinkBusy);
            FDataLink->SetBufferCount(1);
            held.End();
        }
        FDataSource = Value;
        FDataLink->SetDataSource(Value);
        if (Value) Value->FreeNotification(this);
        // Data sets that must be fetched to their end are also fetched again
        // after a refresh; the data set's own handler still runs after ours.
        if (TDataSet* data = boundDataSet(); data && data->GetNeedsFetchAll()) {
            FHookedDataSet = data;
            FSavedAfterRefresh = std::move(data->AfterRefresh);
            data->AfterRefresh = [this](TDataSet* DataSet) { DBAfterRefresh(DataSet); };
        }
        UpdateFields();
    }
}

void TCustomKivGrid::SetMasterDataSource(TDataSource* Value) {
    if (Value == FMasterDataSource) return;
    refuseUnidirectional(Value);
    if (FMasterDataSource && FMasterDataSource != FDataSource) FMasterDataSource->RemoveFreeNotification(this);
    if (!FMasterDataLink) FMasterDataLink = std::make_unique<TKivGridDataLink>(this);
    BindingBatch batch(*this);
    FMasterDataSource = Value;
    FMasterDataLink->SetDataSource(Value);
    if (Value) Value->FreeNotification(this);
}

void TCustomKivGrid::unhookAfterRefresh() {
    if (!FHookedDataSet) return;
    FHookedDataSet->AfterRefresh = std::move(FSavedAfterRefresh);
    FSavedAfterRefresh = nullptr;
    FHookedDataSet = nullptr;
}

void TCustomKivGrid::UpdateFields() {
    TDataSet* data = boundDataSet();
    for (int c = 0; c < FColumnList->GetCount(); ++c) {
        TKivColumn* column = GetColumns(c);
        TField* field = data && !column->GetFieldName().empty() ? data->FindField(column->GetFieldName()) : nullptr;
        column->SetField(field);
    }
}

bool TCustomKivGrid::bindingNotification(TComponent* AComponent) {
    if (AComponent == FDataSource || AComponent == FMasterDataSource) {
        // Only the pointer is compared: the data source is half destroyed.
        if (GetViewBlob()) GetViewBlob()->DataSourceGone(AComponent);
        if (AComponent == FDataSource) {
            FDataSource = nullptr;
            unhookAfterRefresh();
            if (FDataLink) FDataLink->SetDataSource(nullptr);
        }
        if (AComponent == FMasterDataSource) {
            FMasterDataSource = nullptr;
            if (FMasterDataLink) FMasterDataLink->SetDataSource(nullptr);
        }
        return true;
    }
    if (AComponent == FHookedDataSet) {
        FHookedDataSet = nullptr;
        FSavedAfterRefresh = nullptr;
    }
    // A field that goes away leaves every column that shows it unbound (one
    // notification comes for all of them: a second column left holding it
    // would touch the freed field when it is bound again), and the blob
    // viewer's control bound to it.
    bool found = false;
    for (int c = 0; FColumnList && c < FColumnList->GetCount(); ++c) {
        TKivColumn* column = GetColumns(c);
        if (column->GetField() != AComponent) continue;
        column->SetField(nullptr);
        found = true;
    }
    if (found && GetViewBlob()) GetViewBlob()->FieldGone(AComponent);
    return found;
}

// ---- Queries ----

bool TCustomKivGrid::DataLinkActive() const { return FDataLink && FDataSource && FDataLink->GetActive(); }

bool TCustomKivGrid::DataSetHasRecords() const { return DataLinkActive() && DataSetRecordCount(boundDataSet()); }

bool TCustomKivGrid::DataSetRecordCount(TDataSet* DataSet) {
    if (!DataSet || !DataSet->GetActive()) return false;
    return isInserting(DataSet) || DataSet->GetRecordCount() > 0;
}

int TCustomKivGrid::DataSetRecordCount() const {
    TDataSet* const data = boundDataSet();
    return data != nullptr && data->GetActive() ? data->GetRecordCount() : 0;
}

bool TCustomKivGrid::MasterDataSetActive() const {
    return FMasterDataLink && FMasterDataSource && FMasterDataLink->GetActive();
}

int TCustomKivGrid::recordLimit() const {
    TDataSet* data = boundDataSet();
    return data->GetRecordCount() + (isInserting(data) ? 1 : 0);
}

int TCustomKivGrid::bodyRowCount() const {
    TDataSet* data = boundDataSet();
    if (!FDataSource || !data || !data->GetActive() || !HandleAllocated()) return 4;
    return std::max(recordLimit(), 1);
}

int TCustomKivGrid::GetDBNo(int Row, int Col) const {
    if (!DataSetHasRecords()) return -1;
    if (Row < 0 || Row >= FRows || Col < 0 || Col >= FCols) return -1;
    const TKivColumn* column = GetColumns(Col);
    if (!column || !column->GetField() || column->GetFieldName().empty()) return -1;
    if (FRowsNumbered) {
        const int recNo = FRowInfos[static_cast<std::size_t>(Row)].RecNo;
        return recNo > 0 ? recNo - 1 : -1;
    }
    if (Row < FTitleRows || Row > FRows - FFooterRows - 1) return -1;
    const int index = Row - FTitleRows;
    return index < recordLimit() ? index : -1;
}

int TCustomKivGrid::GetActiveRow(int ARow) const {
    if (FRowsNumbered && ARow >= 0 && ARow < FRows) return FRowInfos[static_cast<std::size_t>(ARow)].RecNo;
    return ARow - FTitleRows + 1;
}

int TCustomKivGrid::GetRowByActiveRecord(int ActiveRecord) const {
    if (!FRowsNumbered) return FTitleRows + ActiveRecord;
    for (int r = FTitleRows; r < FRows; ++r)
        if (FRowInfos[static_cast<std::size_t>(r)].RecNo == ActiveRecord + 1) return r;
    return -1;
}

bool TCustomKivGrid::InDBBody(int ARow) const {
    if (!FDataSource || !DataLinkActive() || ARow < 0 || ARow >= FRows) return false;
    if (FRowsNumbered) return FRowInfos[static_cast<std::size_t>(ARow)].RecNo >= 1;
    if (ARow < FTitleRows || ARow > FRows - FFooterRows - 1) return false;
    return ARow - FTitleRows < recordLimit();
}

bool TCustomKivGrid::IsBodyDBCell(int Row, int Col) const { return GetDBNo(Row, Col) != -1; }

TField* TCustomKivGrid::MasterDBField(int Row, int Col) const {
    if (!MasterDataSetActive()) return nullptr;
    const TCellInfo* cell = PeekCell(Row, Col);
    if (!cell) return nullptr;
    const WideString name = cell->GetFieldName();
    if (name.empty()) return nullptr;
    TDataSet* master = masterDataSet();
    return master ? master->FindField(name) : nullptr;
}

bool TCustomKivGrid::IsMasterDBCell(int Row, int Col) const { return MasterDBField(Row, Col) != nullptr; }

bool TCustomKivGrid::IsDBCell(int ARow, int ACol) const {
    return IsMasterDBCell(ARow, ACol) || IsBodyDBCell(ARow, ACol);
}

TField* TCustomKivGrid::FindField(const WideString& Name) const {
    TDataSet* data = boundDataSet();
    return data ? data->FindField(Name) : nullptr;
}

TField* TCustomKivGrid::GetSelectedField() const {
    const TKivColumn* column = GetColumns(FRealCol);
    return column ? column->GetField() : nullptr;
}

void TCustomKivGrid::SetSelectedField(TField* Field) {
    if (!Field) {
        SetCol(-1);
        return;
    }
    for (int c = 0; c < FCols; ++c) {
        if (GetColumns(c)->GetField() == Field) {
            SetCol(c);
            return;
        }
    }
}

bool TCustomKivGrid::DataCellReadOnly(int ARow, int ACol) const {
    if (GetDBNo(ARow, ACol) == -1) return false;
    const TField* field = GetColumns(ACol)->GetField();
    if (field->GetFieldKind() == fkLookup) return false;
    if (!field->GetCanModify()) return true;
    return field->GetIsBlob() && field->GetDataType() != ftMemo && field->GetDataType() != ftFmtMemo;
}

TField* TCustomKivGrid::editedField(int Row, int Col, TKivGridDataLink*& Link) const {
    if (TField* master = MasterDBField(Row, Col)) {
        Link = FMasterDataLink.get();
        return master;
    }
    Link = IsBodyDBCell(Row, Col) ? FDataLink.get() : nullptr;
    return Link ? GetColumns(Col)->GetField() : nullptr;
}

TField* TCustomKivGrid::cellField(int Row, int Col) const {
    if (TField* master = MasterDBField(Row, Col)) return master;
    return GetDBNo(Row, Col) != -1 ? GetColumns(Col)->GetField() : nullptr;
}

TBoundFieldKind TCustomKivGrid::BoundFieldKind(int Row, int Col) const {
    const TField* field = cellField(Row, Col);
    if (!field) return bfNone;
    switch (field->GetDataType()) {
        case ftBoolean:
            return bfBoolean;
        case ftDate:
        case ftTime:
        case ftDateTime:
            return bfDateTime;
        default:
            return bfOther;
    }
}

TValueType TCustomKivGrid::CellFieldValueType(int Row, int Col, TValueType Unbound) const {
    const TField* field = cellField(Row, Col);
    if (!field) return Unbound;
    switch (field->GetDataType()) {
        case ftSmallint:
        case ftInteger:
            return vtInteger;
        case ftWord:
            return vtWord;
        case ftFloat:
            return vtFloat;
        case ftCurrency:
            return vtCurrency;
        default:
            return vtString;
    }
}

// ---- Field texts ----

WideString TCustomKivGrid::GetFieldText(TField* Field) const {
    if (!Field) return WideString();
    if (!isTextField(Field)) return Field->GetDisplayText();
    if (Field->OnGetText) {
        WideString text;
        Field->OnGetText(Field, text, false);
        return text;
    }
    const Variant value = Field->GetValue();
    if (value.IsNull() || value.IsEmpty()) return WideString();
    return VarToWideStr(value);
}

// Texts stay UTF-16 on every path, the OnSetText handler's included.
void TCustomKivGrid::SetFieldText(TField* Field, const WideString& Text) {
    if (!Field) return;
    if (isTextField(Field)) {
        if (Field->OnSetText)
            Field->OnSetText(Field, Text);
        else
            Field->SetValue(Variant(Text));
    } else if (isScalarField(Field)) {
        if (Text != Field->GetEditText()) Field->SetEditText(Text);
    }
}

void TCustomKivGrid::ensureEditing(TDataSet* DataSet) {
    if (!DataSet || isEditing(DataSet)) return;
    RaisedFlag guard(FEditingChange);
    DataSet->Edit();
}

// A body cell's field is read and written at its own record; a caller that
// already switched the link there costs nothing more.
template <class Fn>
auto TCustomKivGrid::atCellRecord(int Row, int Col, Fn&& Access) const {
    const int record = MasterDBField(Row, Col) ? -1 : GetDBNo(Row, Col);
    if (record == -1) return Access();
    RecordSwitch at(FDataLink.get(), record);
    return Access();
}

int TCustomKivGrid::GetDataLinkRecord() const { return FDataLink ? FDataLink->GetActiveRecord() : -1; }

void TCustomKivGrid::SetDataLinkRecord(int Record) {
    if (FDataLink && Record >= 0) FDataLink->SetActiveRecord(Record);
}

void TCustomKivGrid::PostDataLink() { PostDataSet(); }

bool TCustomKivGrid::CellFieldCanModify(int Row, int Col) const {
    if (TField* master = MasterDBField(Row, Col)) return master->GetCanModify();
    return GetDBNo(Row, Col) != -1 && !DataCellReadOnly(Row, Col);
}

WideString TCustomKivGrid::GetCellFieldText(int Row, int Col) {
    TField* field = cellField(Row, Col);
    if (!field) return WideString();
    return atCellRecord(Row, Col, [&] { return GetFieldText(field); });
}

void TCustomKivGrid::SetCellFieldText(int Row, int Col, const WideString& Text) {
    TField* field = cellField(Row, Col);
    if (!field) return;
    atCellRecord(Row, Col, [&] {
        ensureEditing(field->GetDataSet());
        SetFieldText(field, Text);
    });
}

bool TCustomKivGrid::GetCellFieldBoolean(int Row, int Col) {
    TField* field = cellField(Row, Col);
    if (!field) return false;
    return atCellRecord(Row, Col, [&] { return !field->IsNull() && field->GetAsBoolean(); });
}

void TCustomKivGrid::SetCellFieldBoolean(int Row, int Col, bool Value) {
    TField* field = cellField(Row, Col);
    if (!field) return;
    atCellRecord(Row, Col, [&] {
        ensureEditing(field->GetDataSet());
        field->SetAsBoolean(Value);
    });
}

WideString TCustomKivGrid::GetCellFieldEditMask(int Row, int Col) const {
    const TField* field = cellField(Row, Col);
    return field ? field->GetEditMask() : WideString();
}

void TCustomKivGrid::SetCellFieldEditMask(int Row, int Col, const WideString& Value) {
    if (TField* field = cellField(Row, Col)) field->SetEditMask(Value);
}

// ---- Cell texts ----

WideString TCustomKivGrid::GetCellText(int Row, int Col) {
    // A cell object answers for its position: its editor's text while one is
    // open on it, else its field's or its own.
    if (const TCellInfo* cell = PeekCell(Row, Col)) return cell->GetText();
    if (GetDBNo(Row, Col) == -1) return WideString();
    return GetCellFieldText(Row, Col);
}

void TCustomKivGrid::SetCellText(int ARow, int ACol, const WideString& Text) {
    if (TCellInfo* cell = PeekCell(ARow, ACol)) {
        cell->SetText(Text);
        return;
    }
    if (GetDBNo(ARow, ACol) == -1 || !GetColumns(ACol)->GetField()->GetCanModify()) return;
    SetCellFieldText(ARow, ACol, Text);
    if (ARow == FRealRow && ACol == FRealCol && FEditorMode && EditorOnCell(ectEdit, ARow, ACol))
        SetEditorText(ectEdit, Text);
    RefreshCell(ARow, ACol);
}

bool TCustomKivGrid::GetCellChecked(int Row, int Col) const {
    if (const TCellInfo* cell = PeekCell(Row, Col)) return cell->GetChecked();
    TField* field = cellField(Row, Col);
    if (!field) return false;
    return atCellRecord(Row, Col, [&] {
        if (field->GetDataType() == ftBoolean) return !field->IsNull() && field->GetAsBoolean();
        const TKivColumn* column = GetColumns(Col);
        if (column->GetValueChecked() == column->GetValueUnChecked()) return false;
        return GetFieldText(field) == column->GetValueChecked();
    });
}

TCellType TCustomKivGrid::GetCellType(int Row, int Col) const {
    if (const TCellInfo* cell = PeekCell(Row, Col)) return cell->GetCellType();
    return GetDefaultCellType(Row, Col);
}

// ---- Link events ----

void TCustomKivGrid::LinkActive(TKivGridDataLink* Link, bool Value) {
    if (Link == FMasterDataLink.get()) {
        redrawBound();
        return;
    }
    TDataSet* data = boundDataSet();
    {
        BindingBatch batch(*this);
        if (Value) {
            if (FTitleRows >= 1 || FFooterRows >= 1 || FDataLayoutSet) {
                UpdateFields();
            } else if (data) {
                layOutFieldColumns(*data);
            }
        }
        if (GetViewBlob()) GetViewBlob()->UnbindControls();
        if (Value && data && data->GetNeedsFetchAll()) fetchToEnd(data);
        UpdateRows(FRows, FTitleRows, FFooterRows);
        if (Value) {
            const int body = FRows - FTitleRows - FFooterRows;
            if (body != Link->GetBufferCount()) {
                ControlsHeld held(data, FLinkBusy);
                Link->SetBufferCount(body);
                held.End();
            }
            // The focus goes to the cursor's record, when there is one.
            if (data && data->GetActive() && !isEditing(data) && !hasFocusCell()) {
                const int recNo = data->GetRecNo();
                if (recNo >= 1 && FCols > 0) setFocusCell(std::min(recNo + FTitleRows - 1, FRows - 1), 0);
                FRecordMove = false;
            }
        } else {
            ControlsHeld held(data, FLinkBusy);
            Link->SetBufferCount(1);
            if (data) data->UpdateBufferCount();
            held.End();
        }
    }
    UpdateFormula(false);
}

// One column per visible field, captioned with the field's label; the layout
// flag keeps what it was, since the grid and not the user laid them out.
void TCustomKivGrid::layOutFieldColumns(TDataSet& Data) {
    std::vector<TField*> visible;
    for (int i = 0; i < Data.GetFieldCount(); ++i)
        if (Data.GetFields(i)->GetVisible()) visible.push_back(Data.GetFields(i));
    const bool layoutSet = FDataLayoutSet;
    if (FCols != static_cast<int>(visible.size())) SetCols(static_cast<int>(visible.size()));
    for (int c = 0; c < FCols; ++c) {
        TKivColumn* column = GetColumns(c);
        column->SetFieldName(visible[static_cast<std::size_t>(c)]->GetFieldName());
        column->GetTitle()->SetCaption(visible[static_cast<std::size_t>(c)]->GetDisplayLabel());
    }
    FDataLayoutSet = layoutSet;
}

void TCustomKivGrid::fetchToEnd(TDataSet* Data) {
    ControlsHeld held(Data, FFetching);
    const TBookmark mark = Data->GetBookmark();
    Data->Last();
    if (mark.Valid) Data->GotoBookmark(mark);
    held.End();
}

void TCustomKivGrid::DataChanged(TKivGridDataLink* Link) { InternalDataChanged(Link, FTitleRows, FFooterRows); }

void TCustomKivGrid::InternalDataChanged(TKivGridDataLink* DataLink, int TitleRows, int FooterRows) {
    if (!DataLink || !HandleAllocated() || FLinkBusy) return;
    if (DataLink == FMasterDataLink.get()) {
        redrawBound();
        return;
    }
    if (FFetching) return;
    if (FRecordMove) {
        FRecordMove = false;
        redrawBound();
        return;
    }
    // A grouped grid's group rows are no record rows: the count to compare
    // with is the title rows, one per record row and the footer rows, so that
    // an edit leaves the outline alone while a new or deleted record rebuilds.
    UpdateRows(FGrouped ? FTitleRows + RealRows() + FFooterRows : RealRows(), TitleRows, FooterRows);
    const int body = FRows - FTitleRows - FFooterRows;
    if (body != DataLink->GetBufferCount()) {
        ControlsHeld held(boundDataSet(), FLinkBusy);
        DataLink->SetBufferCount(body);
        held.End();
    }
    DataScroll(DataLink);
    if (FUpdateCount == 0) {
        UpdateFormula(false);
        redrawBound();
    }
}

void TCustomKivGrid::DataScroll(TKivGridDataLink* Link) {
    if (Link == FMasterDataLink.get()) {
        redrawBound();
        return;
    }
    if (FRecordMove) {
        FRecordMove = false;
        return;
    }
    TDataSet* data = boundDataSet();
    if (!data || !data->GetActive() || FCols <= 0) return;
    // A record that no row carries leaves the focus where it is.
    const int row = GetRowByActiveRecord(Link->GetActiveRecord());
    if (row >= 0 && row < FRows) {
        if (isInserting(data)) {
            if (FEditorMode) HideEditor();
            setFocusCell(row, std::max(FRealCol, 0));
        } else {
            SetRow(row);
        }
    }
    if (hasFocusCell()) ShowCell(FRealRow, FRealCol);
    if (isEditing(data) && hasFocusCell()) {
        if (isInserting(data) && FOptions.Contains(kgoRowSelect)) SelectRow();
        Edit();
    }
}

void TCustomKivGrid::LayoutChanged(TKivGridDataLink* Link) {
    if (!Link->GetDataSet() || FDataLayoutSet) return;
    for (int c = 0; c < FCols; ++c) {
        TKivColumn* column = GetColumns(c);
        if (!column->GetFieldName().empty() && column->GetField())
            column->GetTitle()->SetCaption(column->GetField()->GetDisplayLabel());
    }
}

void TCustomKivGrid::DBAfterRefresh(TDataSet* DataSet) {
    if (DataSet && DataSet->GetActive()) fetchToEnd(DataSet);
    if (FSavedAfterRefresh) FSavedAfterRefresh(DataSet);
}

// ---- Rows ----

bool TCustomKivGrid::UpdateRows(int OldRowCount, int KeepTitleRows, int KeepFooterRows) {
    const int body = bodyRowCount();
    const int total = FTitleRows + body + FFooterRows;
    if (total == OldRowCount) return false;
    KeepTitleRows = std::clamp(KeepTitleRows, 0, FRows);
    KeepFooterRows = std::clamp(KeepFooterRows, 0, FRows - KeepTitleRows);
    TMemoryStream title, footer;
    if (KeepTitleRows >= 1 && FCols > 0) SaveCellsToStream(0, 0, KeepTitleRows, FCols, &title);
    if (KeepFooterRows >= 1 && FCols > 0) SaveCellsToStream(FRows - KeepFooterRows, 0, KeepFooterRows, FCols, &footer);
    const int oldFooterTop = FRows - KeepFooterRows;

    const int focusRow = FRealRow, focusCol = FRealCol;
    const int vertPos = Position(sbVertical), horzPos = Position(sbHorizontal);
    BeginUpdate();
    try {
        InterSetRows(total);
        FRowsNumbered = false;
        if (title.GetSize() > 0) {
            title.SetPosition(0);
            LoadCellsFromStream(&title, 0, 0, true, false);
        }
        if (FTitleRows > 0 && FOptions.Contains(kgoAutoMerge)) spreadTitleMerges();
        if (footer.GetSize() > 0) {
            footer.SetPosition(0);
            LoadCellsFromStream(&footer, FRows - KeepFooterRows, 0, false, false);
        }
        const int row = std::min(focusRow, FRows - 1);
        if (row >= 0 && focusCol >= 0 && focusCol < FCols) setFocusCell(row, focusCol);
        restoreScroll(horzPos, vertPos);
        ClampRefillFormulas(KeepFooterRows >= 1 ? oldFooterTop : -1);
    } catch (...) {
        InternalEndUpdate();
        throw;
    }
    InternalEndUpdate();
    return true;
}

// Under kgoAutoMerge a title cell spanning several columns gives every body
// cell of its column the same span.
void TCustomKivGrid::spreadTitleMerges() {
    const int titleRow = FTitleRows - 1;
    const int last = FRows - FFooterRows - 1;
    for (int c = 0; c < FCols; ++c) {
        const TCellInfo* title = PeekCell(titleRow, c);
        if (!title || !title->GetNeedDraw() || title->GetCols() <= 1) continue;
        const int span = title->GetCols();
        for (int r = FTitleRows; r <= last; ++r) Cells(r, c)->SetCols(span);
    }
}

// Refilling the rows clamps references at or below the footer band to the
// last body row; a reference into the old footer band follows its footer
// cell to the band's new place instead (a tax row reading the total row).
void TCustomKivGrid::ClampRefillFormulas(int OldFooterTop) {
    FRefillOldFooterTop = OldFooterTop;
    try {
        ResetFormula(FTitleRows, 1, 1, true, false);
    } catch (...) {
        FRefillOldFooterTop = -1;
        throw;
    }
    FRefillOldFooterTop = -1;
}

// ---- Moving and posting ----

void TCustomKivGrid::SetActiveRecNo(int RecNo) {
    if (FEditorMode) HideEditor();
    TDataSet* data = boundDataSet();
    if (!DataLinkActive() || !data || RecNo < 1) return;
    if (isInserting(data)) {
        if (data->GetModified() || FDataLink->GetModified())
            PostDataSet();
        else
            data->Cancel();
    }
    const RaisedFlag moving(FRecordMove);
    const int current = FDataLink->GetActiveRecord() + 1;
    ControlsHeld held(data, FLinkBusy);
    PostDataSet();
    data->MoveBy(RecNo - current);
    if (FDataLink->GetActiveRecord() + 1 != RecNo) data->MoveBy(RecNo - (FDataLink->GetActiveRecord() + 1));
    held.End();
}

// An editor opening on a bound cell: the link's modified mark is cleared,
// and a field that takes typed text puts its data set into edit state at the
// cell's record.
void TCustomKivGrid::prepareBoundEdit(int Row, int Col) {
    TKivGridDataLink* link = nullptr;
    TField* field = editedField(Row, Col, link);
    if (!field || !link) return;
    link->SetModified(false);
    const bool typed = !field->GetIsBlob() || field->GetDataType() == ftMemo || field->GetDataType() == ftFmtMemo;
    if (field->GetCanModify() && typed) atCellRecord(Row, Col, [&] { ensureEditing(field->GetDataSet()); });
}

bool TCustomKivGrid::boundFieldDiffers(int Row, int Col, std::u16string_view Text, bool MarkOnly) {
    TKivGridDataLink* link = nullptr;
    if (!editedField(Row, Col, link) || !link) return false;
    // The mark stays until the final commit: a long text is compared with
    // its field's for the keys up to the first that makes it differ, not for
    // every key.
    if (MarkOnly && link->GetModified()) return false;
    return GetCellFieldText(Row, Col) != Text;
}

// A commit of a bound cell's text: a text other than the field's (Differs)
// marks the cell's link modified; a final commit writes it (Written) into
// the field, at the cell's record, while the field's data set is editing or
// inserting, and clears the mark.  The post that follows stores it.
void TCustomKivGrid::commitBoundField(int Row, int Col, bool Differs, const WideString* Written) {
    TKivGridDataLink* link = nullptr;
    TField* field = editedField(Row, Col, link);
    if (!field || !link) return;
    if (Differs) link->SetModified(true);
    if (!Written || !link->GetModified() || !isEditing(field->GetDataSet())) return;
    // A text typed back to the field's own (or restored by Esc) leaves the
    // record unmodified.
    if (Differs) atCellRecord(Row, Col, [&] { SetFieldText(field, *Written); });
    link->SetModified(false);
}

// Esc: the master data set of the focus cell, else its column field's data
// set, else (without an editor) the bound data set in edit state, cancels.
void TCustomKivGrid::cancelBoundEdit(bool HadEditor) {
    TDataSet* data = nullptr;
    if (TField* master = MasterDBField(FRealRow, FRealCol))
        data = master->GetDataSet();
    else if (IsBodyDBCell(FRealRow, FRealCol))
        data = GetColumns(FRealCol)->GetField()->GetDataSet();
    else if (!HadEditor && isEditing(boundDataSet()))
        data = boundDataSet();
    if (data && isEditing(data)) data->Cancel();
}

void TCustomKivGrid::followRowRecord(int OldRow, int Row, int Col, Word Key) {
    if (Row == OldRow || Row < 0 || Col < 0 || IsMasterDBCell(Row, Col) || !InDBBody(Row)) return;
    TDataSet* data = boundDataSet();
    if (isInserting(data) && !data->GetModified()) {
        const bool drop =
            Key == VK_DOWN || (Key == VK_UP && !FDataLink->GetModified() && FDataLink->GetEOF());
        if (drop) {
            data->Cancel();
            if (!InDBBody(Row)) return;
        }
    }
    SetActiveRecNo(GetActiveRow(Row));
}

bool TCustomKivGrid::downOnLastRecord() {
    if (!hasFocusCell() || FRealRow != FRows - FFooterRows - 1) return false;
    if (IsMasterDBCell(FRealRow, FRealCol) || !IsBodyDBCell(FRealRow, FRealCol) || !InDBBody(FRealRow))
        return false;
    TDataSet* data = boundDataSet();
    if (isInserting(data) && !data->GetModified() && !FDataLink->GetModified()) {
        // A new record that holds nothing is dropped, as Esc drops it; one
        // that stands at the end stays for typing.  The focus stays.
        if (!FDataLink->GetEOF()) {
            const bool hadEditor = FEditorMode;
            Cancel();
            cancelBoundEdit(hadEditor);
        }
        return true;
    }
    if (FOptions.Contains(kgoCanAppend) && FOptions.Contains(kgoEditing) && data->GetCanModify()) {
        HideEditor();
        PostDataSet();
        data->Append();
    }
    return true;
}

void TCustomKivGrid::PostDataSet() {
    TDataSet* data = boundDataSet();
    if (!isEditing(data)) return;
    data->UpdateRecord();
    // Posts a modified record and cancels an unmodified one.
    if (isEditing(data)) data->CheckBrowseMode();
}

void TCustomKivGrid::SaveBookmark() {
    FBookmarkHorz = Position(sbHorizontal);
    FBookmarkVert = Position(sbVertical);
}

void TCustomKivGrid::RestoreBookmark() { restoreScroll(FBookmarkHorz, FBookmarkVert); }

void TCustomKivGrid::restoreScroll(int HorzPos, int VertPos) {
    if (!HandleAllocated()) return;
    if (Position(sbVertical) != VertPos) {
        SetPosition(VertPos, sbVertical);
        TWMScroll msg(WM_VSCROLL, SB_THUMBPOSITION, VertPos);
        Dispatch(msg);
    }
    if (Position(sbHorizontal) != HorzPos) {
        SetPosition(HorzPos, sbHorizontal);
        TWMScroll msg(WM_HSCROLL, SB_THUMBPOSITION, HorzPos);
        Dispatch(msg);
    }
}

// ---- Lookup lists ----

namespace {

// A lookup field's key fields in its own data set, in the order its key
// field names give them (separated by ";"); empty when one is missing.
std::vector<TField*> keyFieldsOf(const TField* Lookup) {
    std::vector<TField*> keys;
    TDataSet* data = Lookup->GetDataSet();
    if (!data) return keys;
    for (const WideString& name : SplitFieldNames(Lookup->GetKeyFields())) {
        TField* key = data->FindField(name);
        if (!key) return {};
        keys.push_back(key);
    }
    return keys;
}

}  // namespace

TField* TCustomKivGrid::editableLookupField(int Row, int Col) const {
    if (ErrorRowCol(Row, Col)) return nullptr;
    TKivGridDataLink* link = nullptr;
    TField* field = editedField(Row, Col, link);
    if (!field || field->GetFieldKind() != fkLookup || field->GetReadOnly() || !link) return nullptr;
    if (!link->GetActive() || link->GetReadOnly()) return nullptr;
    const std::vector<TField*> keys = keyFieldsOf(field);
    if (keys.empty()) return nullptr;
    for (const TField* key : keys)
        if (!key->GetCanModify()) return nullptr;
    return field;
}

void TCustomKivGrid::dropDownLookup() {
    if (FListShown) return;
    TField* field = editableLookupField(FLookupRow, FLookupCol);
    if (!field || !field->GetLookupDataSet()) return;
    if (!FLookupSource) FLookupSource = std::make_unique<TDataSource>(nullptr);
    TPopupDataList* list = FLookupList;
    TCellInfo* cell = PeekCell(FLookupRow, FLookupCol);
    list->GetFont()->Assign(cell && cell->PeekFont() ? *cell->GetFont() : *GetFont());
    const int rows = cell ? cell->GetDropDownCount() : 0;
    list->SetRowCount(rows < 1 ? 7 : rows);
    fillLookupList(list, FLookupSource.get(), field, FLookupRow, FLookupCol);
    const TRect cellRect = GetCellRect(FLookupRow, FLookupCol);
    list->SetWidth(std::max(cellRect.Width(), 60));
    const TPoint topLeft = ClientToScreen(Point(cellRect.Left, cellRect.Top));
    int y = topLeft.Y + cellRect.Height();
    if (y + list->GetHeight() > Screen->GetHeight()) y = topLeft.Y - list->GetHeight();
    SetWindowPos(list->GetHandle(), HWND_TOP, topLeft.X, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    FListShown = true;
    if (CanFocus()) kiv::SetFocus(GetHandle());
}

void TCustomKivGrid::fillLookupList(TPopupDataList* List, TDataSource* Source, TField* Field, int Row,
                                    int Col) {
    Source->SetDataSet(Field->GetLookupDataSet());
    List->SetListSource(Source);
    List->SetKeyField(Field->GetLookupKeyFields());
    List->SetListField(Field->GetLookupResultField());
    // The record's key: one value per key field, in the lookup key's order.
    atCellRecord(Row, Col, [&] {
        std::vector<Variant> values;
        for (const TField* key : keyFieldsOf(Field)) values.push_back(key->GetValue());
        List->SetKeyValues(values);
    });
}

void TCustomKivGrid::closeLookup(bool Accept) {
    if (HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE, 0, 0);
    const std::vector<Variant> values = FLookupList->GetKeyValues();
    SetWindowPos(FLookupList->GetHandle(), nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    FListShown = false;
    FLookupList->SetListSource(nullptr);
    if (FLookupSource) FLookupSource->SetDataSet(nullptr);
    Invalidate();
    if (Accept) UpdateDataList(values);
}

void TCustomKivGrid::UpdateDataList(const Variant& Value) { UpdateDataList(std::vector<Variant>{Value}); }

// The key fields must take the values: each can be modified and the link is
// not read-only; otherwise the data set is not put into edit state at all.
// No value (nothing chosen) clears every key field; a value count that does
// not match the key fields writes nothing.
void TCustomKivGrid::UpdateDataList(const std::vector<Variant>& Values) {
    writeLookupKeys(FLookupRow, FLookupCol, Values);
}

void TCustomKivGrid::writeLookupKeys(int Row, int Col, const std::vector<Variant>& Values) {
    TField* field = editableLookupField(Row, Col);
    if (!field) return;
    const std::vector<TField*> keys = keyFieldsOf(field);
    const bool none = Values.empty() || (Values.size() == 1 && VarToWideStr(Values.front()).empty());
    if (!none && Values.size() != keys.size()) return;
    const bool master = MasterDBField(Row, Col) != nullptr;
    TKivGridDataLink* link = master ? FMasterDataLink.get() : FDataLink.get();
    atCellRecord(Row, Col, [&] {
        if (!link->Edit()) return;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const Variant value = none ? Null() : Values[i];
            keys[i]->SetValue(VarToWideStr(value).empty() ? Null() : value);
        }
    });
    RefreshCell(Row, Col);
}

}  // namespace kiv
