// TCustomKivGrid: the cell and column accessors and the defaults a cell
// without a record answers with.
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"

namespace kiv {

// ---- Cells and columns ----

TCellInfo* TCustomKivGrid::Cells(int Row, int Col) {
    if (Row < 0 || Row >= FRows || Col < 0 || Col >= FCols) return nullptr;
    const int index = Row * FCols + Col;
    if (TCellInfo* cell = FCellList->Get(index)) return cell;
    auto cell = std::make_unique<TCellInfo>(this, Row, Col);
    FCellList->Put(index, cell.get());
    return cell.release();
}

TCellInfo* TCustomKivGrid::PeekCell(int Row, int Col) const {
    if (Row < 0 || Row >= FRows || Col < 0 || Col >= FCols) return nullptr;
    return FCellList->Get(Row * FCols + Col);
}

TKivColumn* TCustomKivGrid::GetColumns(int Index) const {
    if (!FColumnList || Index < 0 || Index >= FColumnList->GetCount()) return nullptr;
    return static_cast<TKivColumn*>(FColumnList->Get(Index));
}

// ---- Cell defaults ----

TAlignment TCustomKivGrid::GetDefaultAlignment(int, int Col) const { return GetColumns(Col)->GetAlignment(); }

TCellType TCustomKivGrid::GetDefaultCellType(int Row, int Col) const {
    const TKivColumn* column = GetColumns(Col);
    const TBoundFieldKind field = BoundFieldKind(Row, Col);
    if (field == bfNone) return column->GetCellType();
    if (field == bfBoolean) return ctCheckBox;
    if (column->GetValueChecked() != column->GetValueUnChecked()) return ctCheckBox;
    if (field == bfDateTime) return ctDate;
    return column->GetCellType();
}


}  // namespace kiv
