// TCustomKivGrid: the format dialog on a cell or a column.
#include "controls/EntityStyleForm.h"
#include "grid/KivGrid.h"

namespace kiv {

void TCustomKivGrid::CellSetting(int ARow, int ACol) {
    // -1 opens the dialog unloaded; another position outside the sheet has
    // nothing to show.
    const bool rowOk = ARow == -1 || (ARow >= 0 && ARow < GetRows());
    const bool colOk = ACol == -1 || (ACol >= 0 && ACol < GetCols());
    if (!rowOk || !colOk) return;
    TfrmEntityStyle dialog(nullptr);
    dialog.SetCell(ARow, ACol, this);
    dialog.ShowModal();
}

void TCustomKivGrid::ColumnSetting(int ACol) {
    TKivColumn* column = GetColumns(ACol);
    if (!column) return;
    TfrmEntityStyle dialog(nullptr);
    dialog.SetColumn(column, this);
    dialog.ShowModal();
}

}  // namespace kiv
