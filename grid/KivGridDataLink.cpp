// TKivGridDataLink: hands the data set's notifications to its grid.
#include "grid/KivGridDataLink.h"

#include <algorithm>

#include "grid/GridFlags.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/Messages.h"

namespace kiv {

TKivGridDataLink::TKivGridDataLink(TCustomKivGrid* Grid) : FGrid(Grid) { SetVisualControl(true); }

// Every notification first checks this, so a missing grid or one being destroyed is never called
// back.
bool TKivGridDataLink::gridGone() const { return !FGrid || FGrid->GetDestroying(); }

void TKivGridDataLink::ActiveChanged() {
    if (gridGone()) return;
    // A unidirectional data set is rejected as it activates, and the exception is raised before
    // the grid hears of the change.
    if (GetActive() && GetDataSet() && GetDataSet()->GetIsUniDirectional())
        throw EDatabaseError(LoadResString(SDataSetUnidirectional));
    FGrid->LinkActive(this, GetActive());
}

void TKivGridDataLink::DataSetChanged() {
    if (!gridGone()) FGrid->DataChanged(this);
}

void TKivGridDataLink::DataSetScrolled(int) {
    if (!gridGone()) FGrid->DataScroll(this);
}

void TKivGridDataLink::LayoutChanged() {
    if (!gridGone()) FGrid->LayoutChanged(this);
}

void TKivGridDataLink::FocusControl(TField*& Field) {
    // Only the grid's main link moves focus. Clearing Field tells the caller the focus request has
    // been handled.
    if (gridGone() || !Field || this != FGrid->GetDataLink()) return;
    FGrid->SetSelectedField(Field);
    Field = nullptr;
    FGrid->ShowEditor();
}

void TKivGridDataLink::EditingChanged() {
    if (gridGone()) return;
    FGrid->linkEditingChanged(this);
}

void TKivGridDataLink::UpdateData() {
    if (gridGone()) return;
    FGrid->linkUpdateData(this);
}

// ---- The grid's side ----

void TCustomKivGrid::linkEditingChanged(TKivGridDataLink* Link) {
    // FEditingChange blocks reentry, because SetRow, ShowCell or Edit below may raise another
    // editing notification.
    if (FEditingChange) return;
    RaisedFlag guard(FEditingChange);
    const int row = FRealRow, col = FRealCol;
    const bool main = Link == FDataLink.get();
    const bool master = IsMasterDBCell(row, col);
    // Acts only on a master cell, or on a body cell when the notification comes from the main
    // link.
    if (!master && !(main && IsBodyDBCell(row, col))) return;
    TDataSet* data = Link->GetDataSet();
    if (data && (data->GetState() == dsEdit || data->GetState() == dsInsert)) {
        if (main) {
            // Rows for a new record come with the change that follows; a
            // record being inserted takes the focus without a record move.
            const int target = GetRowByActiveRecord(Link->GetActiveRecord());
            // The row is moved only when the active record maps to a different row inside the
            // grid. An insert places focus at column FRealCol, or at 0 when FRealCol is negative.
            if (target >= 0 && target < FRows && target != FRealRow) {
                if (data->GetState() == dsInsert)
                    setFocusCell(target, std::max(FRealCol, 0));
                else
                    SetRow(target);
            }
        }
        if (hasFocusCell()) {
            ShowCell(FRealRow, FRealCol);
            Edit();
        }
    } else {
        // Any state other than edit or insert closes the editor.
        HideEditor();
    }
}

void TCustomKivGrid::linkUpdateData(TKivGridDataLink* Link) {
    // Modified is cleared before the write, so a repeated notification does not store the same
    // text twice.
    if (!Link->GetModified()) return;
    Link->SetModified(false);
    const int row = FRealRow, col = FRealCol;
    if (ErrorRowCol(row, col)) return;
    TField* field = MasterDBField(row, col);
    if (!field && Link == FDataLink.get() && IsBodyDBCell(row, col)) field = GetColumns(col)->GetField();
    if (!field || !field->GetDataSet()) return;
    const TDataSetState state = field->GetDataSet()->GetState();
    if (state != dsEdit && state != dsInsert) return;
    // The single-line editor's text wins when it is visible; otherwise the memo editor's text is
    // used.
    const WideString text = EditorVisible(ectEdit) ? GetEditorText(ectEdit) : GetEditorText(ectMemo);
    if (IsMasterDBCell(row, col)) {
        SetFieldText(field, text);
    } else {
        const int saved = GetDataLinkRecord();
        // A body cell's field is written at that cell's record, and the saved record is restored
        // on both paths afterwards.
        SetDataLinkRecord(GetDBNo(row, col));
        try {
            SetFieldText(field, text);
        } catch (...) {
            SetDataLinkRecord(saved);
            throw;
        }
        SetDataLinkRecord(saved);
    }
}

}  // namespace kiv
