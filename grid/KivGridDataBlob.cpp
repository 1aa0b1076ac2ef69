// TCustomKivGrid: blob fields of a bound grid, in the blob viewer and as
// cell pictures.  The decoding lives with the viewer (dataops/ViewBlob).
#include "dataops/ViewBlob.h"
#include "grid/KivGrid.h"
#include "grid/KivGridDataLink.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/graphics/Bitmap.h"

namespace kiv {

TfrmViewBlob* TCustomKivGrid::GetViewBlob() { return TfrmViewBlob::Instance(); }

std::unique_ptr<TGraphic> TCustomKivGrid::IsGraphiField(TField* Field) { return DecodeBlobField(Field); }

bool TCustomKivGrid::IsParadoxGraphic(TField* Field) { return IsParadoxGraphicField(Field); }

// Does nothing when the value is unchanged. Turning it on shows the focus cell's blob except at
// design time, and turning it off hides any open viewer. Invalidate repaints because
// GetDBCellGraphic returns nothing while the flag is off.
void TCustomKivGrid::SetAutoShowBlobField(bool Value) {
    if (Value == FAutoShowBlobField) return;
    FAutoShowBlobField = Value;
    if (Value) {
        if (!(GetComponentState() & csDesigning)) ShowBlob();
    } else if (TfrmViewBlob* viewer = GetViewBlob()) {
        viewer->Hide();
    }
    Invalidate();
}

void TCustomKivGrid::ShowBlob() {
    TfrmViewBlob* viewer = GetViewBlob();
    // The viewer is reset before any early return, so a focus move onto a non-blob cell does not
    // leave the previous field on show.
    if (viewer) viewer->Reset();
    if (!FAutoShowBlobField || (GetComponentState() & csDesigning) || ErrorRowCol(FRealRow, FRealCol)) return;
    TField* field = MasterDBField(FRealRow, FRealCol);
    TDataSource* source = FMasterDataSource;
    // A master field is read through FMasterDataSource. Otherwise a body cell falls back to its
    // column's field, which is read through the grid's own FDataSource.
    if (!field && IsBodyDBCell(FRealRow, FRealCol)) {
        field = GetColumns(FRealCol)->GetField();
        source = FDataSource;
    }
    if (!field || !field->GetIsBlob()) return;
    if (!viewer) {
        // The viewer is created on first use and placed in the bottom-right corner of the screen
        // work area.
        viewer = new TfrmViewBlob(this);
        const TRect area = Screen->GetWorkAreaRect();
        viewer->SetBounds(area.Right - viewer->GetWidth(), area.Bottom - viewer->GetHeight(), viewer->GetWidth(),
                          viewer->GetHeight());
    }
    if (HandleAllocated()) viewer->SetOwnerWindow(GetHandle());
    // A body field is read at the focus row's record.
    const int record = source == FDataSource ? GetDBNo(FRealRow, FRealCol) : -1;
    const int saved = GetDataLinkRecord();
    if (record >= 0) SetDataLinkRecord(record);
    // The saved data link record is restored on both the normal and the exception path.
    try {
        viewer->ShowField(field, source);
    } catch (...) {
        if (record >= 0) SetDataLinkRecord(saved);
        throw;
    }
    if (record >= 0) SetDataLinkRecord(saved);
}

// Returns null when auto-show is off, when the cell is invalid, or when the field is not a blob.
// Otherwise it returns a decoded picture owned by the caller.
std::unique_ptr<TGraphic> TCustomKivGrid::GetDBCellGraphic(int ARow, int ACol) {
    if (!FAutoShowBlobField || ErrorRowCol(ARow, ACol)) return nullptr;
    const auto picture = [](TField* Field) -> std::unique_ptr<TGraphic> {
        if (!Field || !Field->GetIsBlob()) return nullptr;
        return DecodeBlobField(Field);
    };
    if (TField* master = MasterDBField(ARow, ACol)) return picture(master);
    const int record = GetDBNo(ARow, ACol);
    // A GetDBNo result of -1 means the cell has no record to read.
    if (record == -1) return nullptr;
    TField* field = GetColumns(ACol)->GetField();
    // The blob check runs before the record move, so non-blob columns never shift the data link.
    if (!field->GetIsBlob()) return nullptr;
    const int saved = GetDataLinkRecord();
    SetDataLinkRecord(record);
    std::unique_ptr<TGraphic> result = picture(field);
    SetDataLinkRecord(saved);
    return result;
}

}  // namespace kiv
