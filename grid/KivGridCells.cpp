// TCustomKivGrid: the cell and column accessors and the defaults a cell
// without a record answers with.  A position under a merged area has no cell
// object until something asks for it; it is then made covered by the area's
// master (see model/CellMerge.cpp).
#include <memory>

#include "grid/KivGrid.h"
#include "grid/MergeIndex.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"

namespace kiv {

// ---- Cells and columns ----

TCellInfo* TCustomKivGrid::Cells(int Row, int Col) {
    if (Row < 0 || Row >= FRows || Col < 0 || Col >= FCols) return nullptr;
    if (TCellInfo* cell = FCellList->Get(Row * FCols + Col)) return cell;
    return makeCell(Row, Col);
}

TCellInfo* TCustomKivGrid::PeekCell(int Row, int Col) const {
    if (Row < 0 || Row >= FRows || Col < 0 || Col >= FCols) return nullptr;
    if (TCellInfo* cell = FCellList->Get(Row * FCols + Col)) return cell;
    // A covered position's cell is part of its merged area: it is made now,
    // the first time anyone asks for it.
    if (!coveringMaster(Row, Col)) return nullptr;
    return const_cast<TCustomKivGrid*>(this)->makeCell(Row, Col);
}

// The cell goes into its slot before it takes its cover, so that whatever
// filling its record asks of the grid finds it there.
TCellInfo* TCustomKivGrid::makeCell(int Row, int Col) {
    const int index = Row * FCols + Col;
    auto cell = std::make_unique<TCellInfo>(this, Row, Col);
    FCellList->Put(index, cell.get());
    try {
        if (const TCellInfo* master = coveringMaster(Row, Col))
            cell->Cover(master->GetRow(), master->GetCol());
    } catch (...) {
        FCellList->Put(index, nullptr);
        throw;
    }
    return cell.release();
}

bool TCustomKivGrid::coverOf(int Row, int Col, int& MasterRow, int& MasterCol) const {
    if (Row < 0 || Row >= FRows || Col < 0 || Col >= FCols) return false;
    if (const TCellInfo* cell = FCellList->Get(Row * FCols + Col)) {
        MasterRow = cell->GetMergeRow();
        MasterCol = cell->GetMergeCol();
        return !cell->GetNeedDraw() && MasterRow >= 0 && MasterCol >= 0;
    }
    const TCellInfo* master = coveringMaster(Row, Col);
    if (!master) return false;
    MasterRow = master->GetRow();
    MasterCol = master->GetCol();
    return true;
}

const TCellInfo* TCustomKivGrid::coveringMaster(int Row, int Col) const {
    if (!FMergeIndex) return nullptr;
    const auto* master = static_cast<const TCellInfo*>(FMergeIndex->Covering(Row, Col));
    return master && (master->GetRow() != Row || master->GetCol() != Col) ? master : nullptr;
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
