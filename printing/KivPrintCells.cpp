// TKivPrint: the attributes of a cell on paper.  Every query takes the
// override record only while the grid's OnGetCellData is assigned, then the
// cell object (looked up without creating one), then the column or a fixed
// value.  The grid-line queries first apply the merged-area rule.
//
//   ---- Override record ----  overrideFor
//   ---- Queries ----          the two query tables, grid lines, draw colour
//   ---- Zoom ----             ZoomValue, Delta, PrintToDevice (the coordinate rule)
#include <cmath>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/print/PrintUnits.h"
#include "printing/KivPrint.h"

namespace kiv {

namespace {

enum Side { sideLeft, sideTop, sideRight, sideBottom };

}  // namespace

TCustomKivGrid& TKivPrint::linkedGrid() const {
    if (!FKivGrid) throw Exception("The print component has no grid");
    return *FKivGrid;
}

// ---- Override record ----

TCellData* TKivPrint::overrideFor(int Row, int Col, TCellData* CellData, TCellData& Scratch) {
    if (!FKivGrid || !FKivGrid->OnGetCellData) return nullptr;
    if (CellData) return CellData;
    Scratch.Init();
    FKivGrid->OnGetCellData(FKivGrid, Row, Col, &Scratch);
    return &Scratch;
}

// ---- Queries ----

#define KIV_PRINT_COLUMN_QUERY(Type, Query, Member)                                              \
    Type TKivPrint::Query(int Row, int Col, TCellData* CellData) {                               \
        TCellInfo* cell = linkedGrid().PeekCell(Row, Col);                                       \
        TCellData* record = overrideFor(Row, Col, CellData, FQueryRecord);                       \
        if (record && record->IsAssigned(TCellDataMember::Member)) return record->Get##Member(); \
        if (cell) return cell->Get##Member();                                                    \
        return FKivGrid->GetColumns(Col)->Get##Member();                                         \
    }
KIV_PRINT_COLUMN_QUERIES(KIV_PRINT_COLUMN_QUERY)
#undef KIV_PRINT_COLUMN_QUERY

#define KIV_PRINT_FIXED_QUERY(Type, Query, Member, Fixed)                                        \
    Type TKivPrint::Query(int Row, int Col, TCellData* CellData) {                               \
        TCellInfo* cell = linkedGrid().PeekCell(Row, Col);                                       \
        TCellData* record = overrideFor(Row, Col, CellData, FQueryRecord);                       \
        if (record && record->IsAssigned(TCellDataMember::Member)) return record->Get##Member(); \
        if (cell) return cell->Get##Member();                                                    \
        return Fixed;                                                                            \
    }
KIV_PRINT_FIXED_QUERIES(KIV_PRINT_FIXED_QUERY)
#undef KIV_PRINT_FIXED_QUERY

// A cell inside a merged area has a grid line on a side only where the
// area's own edge runs; a covered cell is measured against its master.
bool TKivPrint::onMergeEdge(int Row, int Col, int Side) const {
    TCellInfo* cell = linkedGrid().PeekCell(Row, Col);
    if (!cell) return true;
    TCellInfo* master = cell;
    if (!cell->GetNeedDraw() && cell->GetMergeRow() >= 0 && cell->GetMergeCol() >= 0)
        master = FKivGrid->PeekCell(cell->GetMergeRow(), cell->GetMergeCol());
    if (!master) return true;
    switch (Side) {
        case sideLeft:
            return Col == master->GetCol();
        case sideTop:
            return Row == master->GetRow();
        case sideRight:
            return Col == master->GetCol() + master->GetCols() - 1;
        default:
            return Row == master->GetRow() + master->GetRows() - 1;
    }
}

#define KIV_PRINT_LINE_QUERY(Name, SideValue)                                                            \
    bool TKivPrint::Cell##Name##Line(int Row, int Col, TCellData* CellData) {                            \
        if (!onMergeEdge(Row, Col, SideValue)) return false;                                             \
        TCellInfo* cell = FKivGrid->PeekCell(Row, Col);                                                  \
        TCellData* record = overrideFor(Row, Col, CellData, FQueryRecord);                               \
        if (record && record->IsAssigned(TCellDataMember::Name##Line)) return record->Get##Name##Line(); \
        if (cell) return cell->Get##Name##Line();                                                        \
        return true;                                                                                     \
    }
KIV_PRINT_LINE_QUERY(Left, sideLeft)
KIV_PRINT_LINE_QUERY(Top, sideTop)
KIV_PRINT_LINE_QUERY(Right, sideRight)
KIV_PRINT_LINE_QUERY(Bottom, sideBottom)
#undef KIV_PRINT_LINE_QUERY

// The record passed in is used even without the event; the colour record
// is filled only when the event is assigned.
TColor TKivPrint::GetCellDrawColor(int Row, int Col, TCellData* CellData) {
    linkedGrid();
    TCellData* record = CellData;
    if (!record) {
        FColorRecord.Init();
        if (FKivGrid->OnGetCellData) FKivGrid->OnGetCellData(FKivGrid, Row, Col, &FColorRecord);
        record = &FColorRecord;
    }
    if (record->IsAssigned(TCellDataMember::BackColor)) return record->GetBackColor();
    TCellInfo* cell = FKivGrid->PeekCell(Row, Col);
    if (!cell) return FKivGrid->GetCellBackColor(Row, Col);
    TColor color = cell->GetBackColor();
    const auto& rows = FKivGrid->GetRowInfos();
    const bool dataRow = Row < 0 || Row >= static_cast<int>(rows.size()) || rows[Row].RowType == 0;
    if (FKivGrid->OnDrawCellColor && dataRow) FKivGrid->OnDrawCellColor(FKivGrid, Row, Col, color);
    return color;
}

// ---- Zoom ----

int TKivPrint::ZoomValue(int Value) const {
    const int zoom = FKivGrid ? FKivGrid->GetZoom() : FPrintZoom;
    if (zoom == 100) return Value;
    return static_cast<int>(std::trunc(static_cast<double>(zoom) * Value / 100.0));
}

int TKivPrint::PrintToDevice(int Value, int Offset, double Scale, int Origin) {
    return static_cast<int>(RoundHalfAway(static_cast<Extended>(Value - Offset) * Scale)) + Origin;
}

TRect TKivPrint::PrintToDevice(const TRect& R, int OffsetX, int OffsetY, int OriginX, int OriginY,
                               double ScaleX, double ScaleY) {
    return TRect{
        PrintToDevice(R.Left, OffsetX, ScaleX, OriginX), PrintToDevice(R.Top, OffsetY, ScaleY, OriginY),
        PrintToDevice(R.Right, OffsetX, ScaleX, OriginX), PrintToDevice(R.Bottom, OffsetY, ScaleY, OriginY)};
}

int TKivPrint::Delta(double Value) { return Value <= 1.0 ? 1 : static_cast<int>(RoundHalfAway(Value)); }

}  // namespace kiv
