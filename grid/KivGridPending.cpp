// TCustomKivGrid: members that the grid's construction, options and cells
// call but whose real work belongs to later parts of the grid (update
// batches, painting, sizes, scrolling, in-place editing, data binding).  Each does the least that keeps its callers correct:
// counters and lists stay consistent, repaints are requested (and counted),
// nothing is drawn.
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/data/DB.h"
#include "platform/graphics/DrawParts.h"
#include "platform/windows/Paint.h"

namespace kiv {

// ---- Painting ----

void TCustomKivGrid::Scroll16BitmapChange(TObject*) {}
void TCustomKivGrid::Scroll18BitmapChange(TObject*) {}
void TCustomKivGrid::ColumnTitleFontChange(TObject*) {}

// ---- Interaction ----

// ---- Data operations ----

// ---- Formulas ----

// Data binding completes it with the bound field's text.
WideString TCustomKivGrid::GetCellText(int Row, int Col) {
    const TCellInfo* cell = PeekCell(Row, Col);
    return cell ? cell->GetText() : WideString();
}

// ---- Fields behind cells ----

bool TCustomKivGrid::IsMasterDBCell(int, int) const { return false; }
int TCustomKivGrid::GetDBNo(int, int) const { return -1; }
int TCustomKivGrid::GetDataLinkRecord() const { return -1; }
void TCustomKivGrid::SetDataLinkRecord(int) {}
void TCustomKivGrid::PostDataLink() {}
bool TCustomKivGrid::CellFieldCanModify(int, int) const { return false; }
WideString TCustomKivGrid::GetCellFieldText(int, int) { return WideString(); }
void TCustomKivGrid::SetCellFieldText(int, int, const WideString&) {}
bool TCustomKivGrid::GetCellFieldBoolean(int, int) { return false; }
void TCustomKivGrid::SetCellFieldBoolean(int, int, bool) {}
WideString TCustomKivGrid::GetCellFieldEditMask(int, int) const { return WideString(); }
void TCustomKivGrid::SetCellFieldEditMask(int, int, const WideString&) {}

// ---- Called by the rows, columns and batching work ----

void TCustomKivGrid::ShowBlob() {}

// Data binding comes later: no data set is ever bound.
bool TCustomKivGrid::DataLinkActive() const { return false; }
bool TCustomKivGrid::DataSetHasRecords() const { return false; }
void TCustomKivGrid::InternalDataChanged(TKivGridDataLink*, int, int) {}

// ---- Data-binding queries ----
// Unbound answers; the data binding completes them.
TCellType TCustomKivGrid::GetCellType(int Row, int Col) const { return GetDefaultCellType(Row, Col); }
bool TCustomKivGrid::GetCellChecked(int, int) const { return false; }
TField* TCustomKivGrid::MasterDBField(int, int) const { return nullptr; }
bool TCustomKivGrid::IsBodyDBCell(int, int) const { return false; }
int TCustomKivGrid::DataSetRecordCount() const {
    TDataSet* const data = FDataSource ? FDataSource->GetDataSet() : nullptr;
    return data != nullptr && data->GetActive() ? data->GetRecordCount() : 0;
}

// The data sources are kept, and heard of when freed, so that the grid
// stream, the form property and the designer can ask about the bound data
// set; the binding itself (data links, fields, rows) comes later.
void TCustomKivGrid::SetDataSource(TDataSource* Value) {
    if (Value == FDataSource) return;
    if (FDataSource && FDataSource != FMasterDataSource) FDataSource->RemoveFreeNotification(this);
    FDataSource = Value;
    if (Value) Value->FreeNotification(this);
}

void TCustomKivGrid::SetMasterDataSource(TDataSource* Value) {
    if (Value == FMasterDataSource) return;
    if (FMasterDataSource && FMasterDataSource != FDataSource)
        FMasterDataSource->RemoveFreeNotification(this);
    FMasterDataSource = Value;
    if (Value) Value->FreeNotification(this);
}

}  // namespace kiv
