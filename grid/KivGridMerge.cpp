// TCustomKivGrid: the grid's side of merged areas.
//
// The cells keep the spans and cover marks (model/CellMerge.cpp); the grid
// keeps the list of merge masters, which the cells' span setters maintain
// through AddMergeCell / DeleteMergeCell, and an index over the masters'
// areas (grid/MergeIndex.h) kept in step with the list and the spans.
// Merging a rectangle hands its span to the top-left cell; widening a
// rectangle over touched areas asks the index for the areas meeting it,
// never walking every master or the cells.  The walks that must visit every
// master (re-applying spans, cutting before a deletion) walk a copy of the
// list, skipping masters that left it on the way.
//
//   ---- Short batches ----     LowerUpdateCount
//   ---- Merge list ----        AddMergeCell, DeleteMergeCell, the index's
//                               notices, CalMergeCell, RestoreDraw,
//                               UpdateCrossFlag
//   ---- Widening and merging ---- MergedRegion, InternalGetSelection,
//                               MergeCells, MergeSelection, SelectCells
//   ---- Cutting before deletion and moves ---- DelColOfMergeCell,
//                               DelRowOfMergeCell, splitAtEdge
//   ---- Emptying ----          ClearCol, ClearRow
//   ---- Consistency ----       CheckMergeInvariants
#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Window.h"

namespace kiv {

namespace {

TCellInfo* masterAt(const TObjList& List, int Index) { return static_cast<TCellInfo*>(List.Get(Index)); }

bool areasMeet(const TMergeArea& A, const TGridRegion& R) {
    return A.Top <= R.LastRow && A.Bottom >= R.FirstRow && A.Left <= R.LastCol && A.Right >= R.FirstCol;
}

bool areaInside(const TMergeArea& A, const TGridRegion& R) {
    return A.Top >= R.FirstRow && A.Bottom <= R.LastRow && A.Left >= R.FirstCol && A.Right <= R.LastCol;
}

// Calls Visit(master, its record) for every listed master, the last listed
// first.  Masters listed on the way are not visited; one that leaves the list
// on the way is skipped.
template <class Visit>
void eachMasterFromTheEnd(TMergeIndex& Index, Visit visit) {
    const std::vector<void*> masters = Index.Masters();
    for (auto it = masters.rbegin(); it != masters.rend(); ++it) {
        if (!Index.Contains(*it)) continue;
        auto* master = static_cast<TCellInfo*>(*it);
        master->CheckNil();
        visit(*master, *master->PeekRecord());
    }
}

}  // namespace

// ---- Short batches ----

// The span setters and the structure operations close their own short
// batches with this: no formula recalculation, only a paint held back while
// the batch was open is replayed.
void TCustomKivGrid::LowerUpdateCount() {
    --FUpdateCount;
    if (FUpdateCount == 0) replayDeferredPaint();
}

// ---- Merge list ----

// Listing and unlisting look the master up in the index, and an unlisted
// master leaves a hole rather than shifting the list: neither walks it.
void TCustomKivGrid::AddMergeCell(TCellInfo* Cell) { FMergeIndex->Add(Cell); }

void TCustomKivGrid::DeleteMergeCell(TCellInfo* Cell) { FMergeIndex->Remove(Cell); }

TObjList* TCustomKivGrid::GetMergeList() const {
    FMergeIndex->Pack();
    return FMergeList.get();
}

void TCustomKivGrid::MergeAreaChanged(TCellInfo* Cell) { FMergeIndex->Reindex(Cell); }

void TCustomKivGrid::CellPlacesChanged() { FMergeIndex->MarkMoved(); }

TMergeArea TCustomKivGrid::mergeAreaOf(const TCellInfo* Master) const {
    // In 64 bits: a damaged record may hold any span.
    const long long top = Master->GetRow(), left = Master->GetCol();
    return TMergeArea{static_cast<int>(top), static_cast<int>(left),
                      static_cast<int>(std::min<long long>(top + Master->GetRows() - 1, FRows - 1)),
                      static_cast<int>(std::min<long long>(left + Master->GetCols() - 1, FCols - 1))};
}

void TCustomKivGrid::CalMergeCell() {
    // Re-applying a span may cover (and so drop) other masters; they are
    // skipped when the walk reaches them.
    eachMasterFromTheEnd(*FMergeIndex, [this](TCellInfo& master, TCellRec&) {
        if (master.GetRows() > 1 || master.GetCols() > 1) {
            master.SetCols(master.GetCols());
            master.SetRows(master.GetRows());
        } else {
            FMergeIndex->Remove(&master);
        }
    });
    // Every master stands where it will stay: index the areas now rather than
    // at the next question.
    FMergeIndex->Refresh();
}

void TCustomKivGrid::RestoreDraw() {
    const std::vector<void*> masters = FMergeIndex->Masters();
    for (auto it = masters.rbegin(); it != masters.rend(); ++it)
        static_cast<TCellInfo*>(*it)->RestoreNeedDraw();
}

void TCustomKivGrid::UpdateCrossFlag() {
    FMergeCross = 0;
    if ((FFixRowCount == 0 && FFixColCount == 0) || FGridType == gtInvoice) return;
    // Whether any area reaches past the frozen rows (columns) is whether the
    // farthest one does.
    if (FFixRowCount > 0 && FMergeIndex->LastRow() > FFixRowCount - 1) FMergeCross |= mcRows;
    if (FFixColCount > 0 && FMergeIndex->LastCol() > FFixColCount - 1) FMergeCross |= mcCols;
}

// ---- Widening and merging ----

TGridRegion TCustomKivGrid::MergedRegion(int Row1, int Col1, int Row2, int Col2,
                                         bool OverGroupHeaders) const {
    TGridRegion r{std::min(Row1, Row2), std::min(Col1, Col2), std::max(Row1, Row2), std::max(Col1, Col2)};
    // Grow to the union with every area that meets the rectangle without
    // lying inside it, until a whole round changes nothing.  Growing only
    // ever takes in areas that the final rectangle holds, so the result does
    // not depend on the order the areas come in; a round asks the index for
    // the areas meeting the rectangle as it stands.  An area is taken as far
    // as it lies inside the sheet.
    std::vector<void*> meeting;
    for (bool grown = true; grown;) {
        grown = false;
        FMergeIndex->Meeting(TMergeArea{r.FirstRow, r.FirstCol, r.LastRow, r.LastCol}, meeting);
        for (void* master : meeting) {
            const TMergeArea a = mergeAreaOf(static_cast<const TCellInfo*>(master));
            if (!areasMeet(a, r) || areaInside(a, r)) continue;
            if (!OverGroupHeaders && !selectionSpan(static_cast<const TCellInfo*>(master))) continue;
            r = {std::min(r.FirstRow, a.Top), std::min(r.FirstCol, a.Left), std::max(r.LastRow, a.Bottom),
                 std::max(r.LastCol, a.Right)};
            grown = true;
        }
    }
    return r;
}

// A group header row is one merged area from its level's column to the last
// one; growing over it would turn a few cells, or a clicked column, into
// every column of the sheet.
bool TCustomKivGrid::selectionSpan(const TCellInfo* Cell) const {
    if (!Cell) return false;
    const int row = Cell->GetNeedDraw() ? Cell->GetRow() : Cell->GetMergeRow();
    return !isGroupHeader(row);
}

TGridRegion TCustomKivGrid::InternalGetSelection(int Row1, int Col1, int Row2, int Col2) const {
    TGridRegion r = MergedRegion(Row1, Col1, Row2, Col2, false);
    if (FOptions.Contains(kgoRowSelect)) {
        r.FirstCol = 0;
        r.LastCol = FCols - 1;
    }
    return r;
}

TGridRegion TCustomKivGrid::GetSelection() const { return {FSelTop, FSelLeft, FSelBottom, FSelRight}; }

TGridRegion TCustomKivGrid::GetDragRect() const { return {FDragTop, FDragLeft, FDragBottom, FDragRight}; }

void TCustomKivGrid::takeSelection(const TGridRegion& Region) {
    FSelTop = FDragTop = Region.FirstRow;
    FSelLeft = FDragLeft = Region.FirstCol;
    FSelBottom = FDragBottom = Region.LastRow;
    FSelRight = FDragRight = Region.LastCol;
    FState = gsSelection;
}

void TCustomKivGrid::focusInto(const TGridRegion& Region) {
    if (FRealRow >= Region.FirstRow && FRealRow <= Region.LastRow && FRealCol >= Region.FirstCol &&
        FRealCol <= Region.LastCol)
        return;
    FRealRow = Region.FirstRow;
    FRealCol = Region.FirstCol;
    FFocusIndex = FRealRow * FCols + FRealCol;
}

void TCustomKivGrid::MergeCells(int Row1, int Col1, int Row2, int Col2) {
    if (FRows < 1 || FCols < 1 || Row1 > Row2 || Col1 > Col2) return;
    if (Row1 < 0 || Col1 < 0 || Row2 >= FRows || Col2 >= FCols) return;
    if (Row1 == Row2 && Col1 == Col2) return;
    // An open edit ends first, its text kept, as it does before a move: the
    // cell it edits may end up covered by another.
    if (FEditorMode) HideEditor();
    TCellInfo* master = Cells(Row1, Col1);
    master->SetRows(Row2 - Row1 + 1);
    master->SetCols(Col2 - Col1 + 1);

    if (FSelTop != -1) {
        const TGridRegion widened = InternalGetSelection(FSelTop, FSelLeft, FSelBottom, FSelRight);
        focusInto(widened);
        takeSelection(widened);
    }
    if (FUpdateCount == 0 && IsGridVisible()) {
        if (HandleAllocated()) SendMessage(GetHandle(), WM_SETREDRAW, 1, 0);
        Invalidate();
    }
}

void TCustomKivGrid::MergeSelection() {
    if (FSelTop != -1 && FSelLeft != -1 && FSelBottom != -1 && FSelRight != -1)
        MergeCells(FSelTop, FSelLeft, FSelBottom, FSelRight);
}

void TCustomKivGrid::SelectCells(int Row1, int Col1, int Row2, int Col2) {
    if (ErrorRowCol(Row1, Col1) || ErrorRowCol(Row2, Col2)) return;
    const TGridRegion region = InternalGetSelection(Row1, Col1, Row2, Col2);
    if (region == GetSelection()) return;
    FAnchorRow = Row1;
    FAnchorCol = Col1;
    FFarRow = Row2;
    FFarCol = Col2;
    RestoreFocus();
    ClearSelection();
    // Moving a bound data set to the new focus row comes with data binding.
    focusInto(region);
    takeSelection(region);
    FAnchorRow = region.FirstRow;
    FAnchorCol = region.FirstCol;
    // The selection painter narrows this to the selection's own rectangle.
    Invalidate();
}

// ---- Cutting before deletion and moves ----

// The Length columns (Horizontal) or rows of Master's area from At on become
// a merge of their own, mastered by their first cell.  With MarkCells the
// cells of it made so far take the new master (the others follow the index);
// without, the caller puts the marks right itself.
void TCustomKivGrid::cutOff(TCellInfo& Master, int At, int Length, bool Horizontal, bool MarkCells) {
    const int row = Horizontal ? Master.GetRow() : At, col = Horizontal ? At : Master.GetCol();
    const int rows = Horizontal ? Master.GetRows() : Length, cols = Horizontal ? Length : Master.GetCols();
    TCellInfo* master = Cells(row, col);
    if (!master) return;
    master->CheckNil();
    TCellRec& rec = *master->PeekRecord();
    rec.Rows = rows;
    rec.Cols = cols;
    rec.Set(CellRecBits::NeedDraw, 1);
    rec.MergeRow = rec.MergeCol = -1;
    if (rows > 1 || cols > 1) AddMergeCell(master);
    if (!MarkCells) return;
    const int lastRow = std::min(row + rows, FRows), lastCol = std::min(col + cols, FCols);
    for (int r = row; r < lastRow; ++r)
        FCellList->EachIn(r * FCols + col, lastCol - col, [master, row, col](int, TCellInfo& cell) {
            if (&cell != master) cell.Cover(row, col);
        });
}

// Columns (Horizontal) or rows from First, Count of them, are about to go.
// Every merge that straddles the block's edge is split there, so that the
// part inside the block is a merge of its own that leaves with the block and
// the part outside keeps its content and its place.  A merge that holds the
// whole block and runs on past it keeps its span less the block: until the
// block goes (or, in a move, lands elsewhere) its area names positions as
// they will stand then, and no cell is made for the positions after the
// block, so a step inside a merge of a million rows costs what it costs
// without the merge.
void TCustomKivGrid::cutMerges(int First, int Count, bool Horizontal) {
    const int end = First + Count;  // first index after the block
    const int limit = Horizontal ? FCols : FRows;
    eachMasterFromTheEnd(*FMergeIndex, [&](TCellInfo& m, TCellRec& rec) {
        std::int32_t& stored = Horizontal ? rec.Cols : rec.Rows;
        const int start = Horizontal ? m.GetCol() : m.GetRow();
        const int span = stored;
        if (span < 2) return;
        const int last = start + span - 1;
        const bool contains = start <= First && First <= last;
        const bool startsInside = start >= First && start < end && last >= end - 1;
        if (!contains && !startsInside) return;
        if (start >= First) {
            // Starts inside the block and runs on past it: the first cell
            // after the block takes over the rest.
            if (end >= limit || last < end) return;
            stored = end - start;
            MergeAreaChanged(&m);
            cutOff(m, end, start + span - end, Horizontal, true);
        } else {
            // Starts before the block: it keeps what lies outside it, and
            // the part inside becomes a merge of its own.
            stored = start + span < end ? First - start : span - Count;
            MergeAreaChanged(&m);
            cutOff(m, First, span - stored, Horizontal, true);
        }
        // A master cut back to one cell is no master any more.
        if (rec.Rows == 1 && rec.Cols == 1) DeleteMergeCell(&m);
    });
}

// Splits every merge that holds positions on both sides of Edge, positions
// counted as they stand once the Count columns (rows) of the block at Block
// are out of the way (Count 0: as they stand now); the block's own merges
// are left alone.  The merge keeps the part before the edge, and the part
// from the edge on becomes one merge of its own, mastered by its first cell.
// With a block, the part from the edge may hold the block between its cells
// until the block travels: its cells' marks are left to the move, which puts
// every mark back once the cells stand in their new places.
void TCustomKivGrid::splitAtEdge(int Edge, int Block, int Count, bool Horizontal) {
    eachMasterFromTheEnd(*FMergeIndex, [&](TCellInfo& m, TCellRec& rec) {
        std::int32_t& stored = Horizontal ? rec.Cols : rec.Rows;
        const int start = Horizontal ? m.GetCol() : m.GetRow();
        if (start >= Block && start < Block + Count) return;
        const int from = start < Block ? start : start - Count;
        const int span = stored;
        if (span < 2 || from >= Edge || from + span - 1 < Edge) return;
        stored = Edge - from;
        MergeAreaChanged(&m);
        // The first cell after the edge, where it stands now.
        cutOff(m, Edge < Block ? Edge : Edge + Count, from + span - Edge, Horizontal, Count == 0);
        if (rec.Rows == 1 && rec.Cols == 1) DeleteMergeCell(&m);
    });
}

void TCustomKivGrid::DelColOfMergeCell(int Col, int Count) { cutMerges(Col, Count, true); }
void TCustomKivGrid::DelRowOfMergeCell(int Row, int Count) { cutMerges(Row, Count, false); }

// ---- Emptying ----

void TCustomKivGrid::clearSheet(bool Columns) {
    HideEditor();
    if (Columns)
        FCols = 0;
    else
        FRows = 0;
    FTopRow = FLeftCol = FBottomRow = FRightCol = 0;
    FFixTopRow = FFixLeftCol = FFixBottomRow = FFixRightCol = 0;
    FOriginX = FLeftSpace;
    FOriginY = FTopSpace;
    SetPosition(0, 0);
    FRealRow = FRealCol = -1;
    ClearItem();
    FCellList->SetCount(FRows * FCols);
    if (Columns) {
        ClearColumnObj();
        CalTotalWH(2, 0);
    } else {
        FRowInfos.clear();
        CalTotalWH(1, 0);
    }
    computeTotals();
    FFocusIndex = -1;
    FDragTop = FDragLeft = FDragBottom = FDragRight = -1;
    FAnchorRow = FAnchorCol = FFarRow = FFarCol = -1;
    FState = gsNormal;
    // A selection on a sheet without cells would name cells that are gone.
    FSelTop = FSelLeft = FSelBottom = FSelRight = -1;
    HideEditor();
    UpdateTitlePanelSize();
    ClearOleObject();
    ClearChart();
    const bool sorted = FSortingColIndex != -1;
    FSortingColIndex = -1;
    if (sorted && FColTitlePanel) FColTitlePanel->Invalidate();
    if (GetShowPagesLine()) GetPages();
    Invalidate();
}

void TCustomKivGrid::ClearCol() { clearSheet(true); }
void TCustomKivGrid::ClearRow() { clearSheet(false); }

// ---- Consistency ----

WideString TCustomKivGrid::CheckMergeInvariants() const {
    auto fail = [](const std::string& Text) { return WideString(Text.begin(), Text.end()); };
    auto at = [](int Row, int Col) {
        std::string text(1, '(');
        text += std::to_string(Row);
        text += ", ";
        text += std::to_string(Col);
        text += ')';
        return text;
    };

    // Which master each position belongs to (-1: none), filled from the list.
    // A nil entry is the hole a master left (the index counts the holes).
    std::vector<int> owner(static_cast<std::size_t>(std::max(FRows, 0)) * std::max(FCols, 0), -1);
    std::unordered_set<const TCellInfo*> listed;
    for (int i = 0; i < FMergeList->GetCount(); ++i) {
        const TCellInfo* m = masterAt(*FMergeList, i);
        if (!m) continue;
        const int row = m->GetRow(), col = m->GetCol();
        if (!listed.insert(m).second) return fail("master " + at(row, col) + " is listed twice");
        if (FCellList->Get(row * FCols + col) != m)
            return fail("listed master " + at(row, col) + " is not in its cell slot");
        if (!m->GetNeedDraw()) return fail("listed master " + at(row, col) + " is covered");
        const int rows = m->GetRows(), cols = m->GetCols();
        if (rows < 1 || cols < 1 || (rows == 1 && cols == 1))
            return fail("listed master " + at(row, col) + " spans " + std::to_string(rows) + " x " +
                        std::to_string(cols));
        if (row + rows > FRows || col + cols > FCols)
            return fail("area of " + at(row, col) + " leaves the sheet");
        for (int r = row; r < row + rows; ++r) {
            for (int c = col; c < col + cols; ++c) {
                int& o = owner[static_cast<std::size_t>(r) * FCols + c];
                if (o != -1) {
                    const TCellInfo* other = masterAt(*FMergeList, o);
                    return fail("areas of " + at(row, col) + " and " + at(other->GetRow(), other->GetCol()) +
                                " overlap at " + at(r, c));
                }
                o = i;
            }
        }
    }

    // Only the cells made so far are looked at: a covered position without
    // one is made covered when asked for.
    for (int r = 0; r < FRows; ++r) {
        for (int c = 0; c < FCols; ++c) {
            const int o = owner[static_cast<std::size_t>(r) * FCols + c];
            const TCellInfo* m = o == -1 ? nullptr : masterAt(*FMergeList, o);
            const TCellInfo* cell = FCellList->Get(r * FCols + c);
            if (!cell) continue;
            if (cell->GetRow() != r || cell->GetCol() != c)
                return fail("cell in slot " + at(r, c) + " says it is at " +
                            at(cell->GetRow(), cell->GetCol()));
            if (cell == m) continue;
            if (m) {
                if (cell->GetNeedDraw()) return fail("cell " + at(r, c) + " inside an area is not covered");
                if (cell->GetMergeRow() != m->GetRow() || cell->GetMergeCol() != m->GetCol())
                    return fail("covered cell " + at(r, c) + " names " +
                                at(cell->GetMergeRow(), cell->GetMergeCol()) + " instead of " +
                                at(m->GetRow(), m->GetCol()));
                if (cell->GetRows() != 1 || cell->GetCols() != 1)
                    return fail("covered cell " + at(r, c) + " keeps a span");
            } else {
                if (!cell->GetNeedDraw()) return fail("cell " + at(r, c) + " is covered by no listed master");
                if (cell->GetMergeRow() != -1 || cell->GetMergeCol() != -1)
                    return fail("uncovered cell " + at(r, c) + " names a master");
                if (cell->GetRows() != 1 || cell->GetCols() != 1)
                    return fail("master " + at(r, c) + " is missing from the merge list");
            }
        }
    }
    return fail(FMergeIndex->Check());
}

}  // namespace kiv
