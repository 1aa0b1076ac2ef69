// TCustomKivGrid: the shape of the sheet.  Appending, inserting and deleting
// rows and columns, setting the counts outright, emptying the grid, the frozen
// and the title/footer row counts, and the structure checker.
//
// Every structural change keeps four things in step: the cell list (Rows x
// Cols slots, row-major), the row records (one TRowInfo each, Bottom the
// running sum of the heights), the column objects and the pixel totals.  It
// then brings merges, formulas, the sort and filter ranges, focus and the
// screen up to date through the relayout below:
//   relayoutTotals   TotalWidth / TotalHeight and the scroll range
//   relayoutTail     title panels, view region, pages, repaint, controls
//
// Growth is geometric (a quarter more each time) so that appending rows one
// at a time costs amortised constant time per cell slot, while setting the
// counts outright allocates exactly what the sheet needs.
//
//   ---- Helpers ----
//   ---- Cell list and row table ----
//   ---- Appending ----
//   ---- Inserting ----
//   ---- Deleting ----
//   ---- Counts ----
//   ---- Emptying ----
//   ---- Frozen rows and columns ----
//   ---- Title and footer rows ----
//   ---- Column titles ----
//   ---- Checker ----
#include <algorithm>
#include <string>
#include <vector>

#include "grid/KivGrid.h"
#include "grid/RowRange.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/Messages.h"
#include "platform/windows/Dialogs.h"

namespace kiv {

// ---- Helpers ----

namespace {

// The slot count a sheet of Rows x Cols needs, refused before anything
// changes when the cell list cannot hold it.
int slotCount(long long Rows, long long Cols) {
    const long long n = Rows * Cols;
    if (n > MaxListSize) throw EListError(("List count out of bounds (" + std::to_string(n) + ")").c_str());
    return static_cast<int>(n);
}

// Raises the update count for a scope and lowers it directly (no formula
// recalculation), also when the scope is left by an exception.
class RawBatch {
public:
    explicit RawBatch(TCustomKivGrid& Grid) : FGrid(Grid) { FGrid.IncUpdateCount(); }
    ~RawBatch() { FGrid.LowerUpdateCount(); }
    RawBatch(const RawBatch&) = delete;
    RawBatch& operator=(const RawBatch&) = delete;

private:
    TCustomKivGrid& FGrid;
};

}  // namespace

bool TCustomKivGrid::refuseOnGrouped(const WideString& Text) {
    if (!FGrouped) return false;
    MessageBox(Text, LoadResString(SErrorCaption), MB_OK | MB_ICONINFORMATION);
    return true;
}

bool TCustomKivGrid::hasFocusCell() const { return FRealRow >= 0 && FRealCol >= 0; }

void TCustomKivGrid::setFocusCell(int Row, int Col) {
    FRealRow = Row;
    FRealCol = Col;
    FFocusIndex = Row >= 0 && Col >= 0 ? Row * FCols + Col : -1;
}

void TCustomKivGrid::numberDataRows() {
    if (!DataLinkActive() || FRowsNumbered) return;
    int recNo = 0;
    for (int r = FTitleRows; r < FRows - FFooterRows; ++r)
        FRowInfos[static_cast<std::size_t>(r)].RecNo = ++recNo;
    FRowsNumbered = true;
}

// Ranges given as row numbers name rows of data: they follow their rows
// as formula references do, whatever inserted or deleted them.
void TCustomKivGrid::shiftRowRanges(int Index, int Count) {
    const auto shift = [&](int& Begin, int& End) {
        const TRowRange range = Count > 0 ? RowRangeAfterInsert(TRowRange{Begin, End}, Index, Count)
                                          : RowRangeAfterDelete(TRowRange{Begin, End}, Index);
        Begin = range.Begin;
        End = range.End;
    };
    shift(FSortBeginRow, FSortEndRow);
    shift(FFilterBeginRow, FFilterEndRow);
}

void TCustomKivGrid::relayoutTotals(bool Columns) {
    FSizingLayout = true;
    try {
        const int shadow = ShadowWidth();
        if (Columns)
            FTotalWidth = GetColsW(FCols - 1) + FLeftMargin + FRightMargin + shadow;
        else
            FTotalHeight = GetRowsH(FRows - 1) + FTopMargin + FBottomMargin + shadow;
        UpdateScrollRange();
    } catch (...) {
        FSizingLayout = false;
        throw;
    }
    FSizingLayout = false;
}

void TCustomKivGrid::repaintStrip(TStrip Strip, int First) {
    if (Strip == TStrip::Whole) {
        Invalidate();
        return;
    }
    // The strip starts where the first merged area reaching the first
    // changed row (column) starts, so that the whole area is repainted.
    First = std::max(First, 0);
    TRect strip;
    if (Strip == TStrip::Columns) {
        strip = Rect(GetMinColsW(First) + FLeftMargin + FOriginX, 0, GetClientWidth(), GetClientHeight());
        UpdatePanelRect(2, strip);
    } else {
        strip = Rect(0, GetMinRowsH(First) + FTopMargin + FOriginY, GetClientWidth() - ShadowWidth(),
                     GetClientHeight());
        UpdatePanelRect(1, strip);
    }
    if (FUpdateCount == 0 && IsGridVisible() && HandleAllocated()) {
        SendMessage(GetHandle(), WM_SETREDRAW, 1, 0);
        InvalidateRect(strip, false);
    }
}

void TCustomKivGrid::relayoutTail(TStrip Strip, int First) {
    UpdateTitlePanelSize();
    CalViewRegion();
    if (GetShowPagesLine()) GetPages();
    repaintStrip(Strip, First);
    UpdateControlPos();
}

void TCustomKivGrid::reopenEditorIfAlwaysShown() {
    if (!FOptions.Contains(kgoAlwaysShowEditor) || !hasFocusCell()) return;
    if (GetCellReadOnly(FRealRow, FRealCol)) return;
    RestoreFocus();
    ShowEditor();
}

// ---- Cell list and row table ----

void TCustomKivGrid::growCellList(int Count) {
    const int capacity = FCellList->GetCapacity();
    if (Count > capacity) {
        const long long wanted = std::max<long long>(Count, capacity + capacity / 4 + 16);
        FCellList->SetCapacity(static_cast<int>(std::min<long long>(wanted, MaxListSize)));
    }
    FCellList->SetCount(Count);
}

void TCustomKivGrid::setExactCellList(int Count) {
    FCellList->Clear();
    FCellList->SetCapacity(Count);
    FCellList->SetCount(Count);
}

void TCustomKivGrid::reserveRowRecords(std::size_t Count) {
    const std::size_t capacity = FRowInfos.capacity();
    if (Count > capacity) FRowInfos.reserve(std::max(Count, capacity + capacity / 4 + 16));
}

TRowInfo TCustomKivGrid::defaultRowRecord(int Height) const {
    TRowInfo row;
    row.Height = row.SavedHeight = Height;
    row.Visible = true;
    row.UnitHeight = row.SavedUnitHeight = unitY(Height);
    return row;
}

void TCustomKivGrid::rebuildRowRecords(int Count) {
    // A fresh table of exactly Count records: a table that held a larger
    // sheet gives its memory back.
    std::vector<TRowInfo> rows;
    rows.reserve(static_cast<std::size_t>(Count));
    TRowInfo row = defaultRowRecord(FDefaultRowHeight);
    int bottom = 0;
    for (int i = 0; i < Count; ++i) {
        row.Bottom = bottom += row.Height;
        rows.push_back(row);
    }
    FRowInfos.swap(rows);
}

TKivColumn* TCustomKivGrid::newColumn(int Index, int Width) {
    auto column = std::make_unique<TKivColumn>(this);
    column->SetColIndex(Index);
    column->StoreWidth(Width);
    column->SetSavedWidth(Width);
    column->StorePhyWidth(unitX(Width));
    column->SetSavedPhyWidth(column->GetPhyWidth());
    column->StoreVisible(true);
    return column.release();
}

// The callers copy from the cells made so far: a position without a cell
// object, covered by a merged area or not, has no format of its own to give,
// and making the covered cells of a long area to copy them would cost the
// area.
void TCustomKivGrid::copyFormat(TCellInfo* Source, int Row, int Col, bool Vertical) {
    TCellInfo* cell = Cells(Row, Col);
    // A new cell beside a merged area takes the area's span across the
    // direction of growth, so that the area grows with the sheet.
    if (Vertical)
        cell->SetCols(Source->GetCols());
    else
        cell->SetRows(Source->GetRows());
    cell->InternalAssign(Source);
    cell->SetText(WideString());
    ResetCellFrame(Source);
}

// ---- Appending ----

void TCustomKivGrid::appendToEmptyColumns(int Count) {
    slotCount(FRows, Count);
    FCols = Count;
    ClearItem();
    setExactCellList(FRows * FCols);
    ClearColumnObj();
    for (int i = 0; i < Count; ++i) FColumnList->Add(newColumn(i, FDefaultColWidth));
    CalTotalWH(2, 0);
    relayoutTotals(true);
    relayoutTail(TStrip::Whole, 0);
}

void TCustomKivGrid::appendToEmptyRows(int Count) {
    slotCount(Count, FCols);
    FRows = Count;
    ClearItem();
    rebuildRowRecords(Count);
    setExactCellList(FRows * FCols);
    relayoutTotals(false);
    relayoutTail(TStrip::Whole, 0);
}

void TCustomKivGrid::AppendCol(int Count, bool CopyFormat) {
    if (!HandleAllocated() || Count < 1 || FCols + Count > MaxGridCols) return;
    ClearSelection();
    if (FCols == 0) {
        appendToEmptyColumns(Count);
        return;
    }
    const int oldCols = FCols;
    const int newCols = oldCols + Count;
    const int newCount = slotCount(FRows, newCols);
    if (hasFocusCell()) RestoreFocus();

    // Widen every row in place, last row first, so no slot is overwritten
    // before it has moved.
    growCellList(newCount);
    for (int r = FRows - 1; r >= 0; --r) {
        for (int c = newCols - 1; c >= 0; --c)
            FCellList->Put(r * newCols + c, c < oldCols ? FCellList->Get(r * oldCols + c) : nullptr);
    }
    FCols = newCols;
    if (hasFocusCell()) setFocusCell(FRealRow, FRealCol);

    const TKivColumn* tmpl = GetColumns(oldCols - 1);
    const int width = tmpl->GetWidth() < 2 ? FDefaultColWidth : tmpl->GetWidth();
    for (int k = 0; k < Count; ++k) FColumnList->Add(newColumn(oldCols + k, width));
    CalTotalWH(2, oldCols);

    relayoutTotals(true);
    UpdateTitlePanelSize();
    if (!CopyFormat) {
        for (int r = 0; r < FRows; ++r)
            if (TCellInfo* cell = MadeCell(r, oldCols - 1)) ResetCellFrame(cell);
    } else {
        IncUpdateCount();
        try {
            for (int k = 0; k < Count; ++k) {
                for (int r = 0; r < FRows; ++r)
                    if (TCellInfo* source = MadeCell(r, oldCols - 1))
                        copyFormat(source, r, oldCols + k, false);
                UpdateTitlePanelSize();
            }
        } catch (...) {
            DecUpdateCount();
            throw;
        }
        DecUpdateCount();
    }
    relayoutTail(TStrip::Columns, oldCols - 2);
}

void TCustomKivGrid::AppendRow(int Count, bool CopyFormat) {
    if (!HandleAllocated() || Count < 1) return;
    const int newCount = slotCount(static_cast<long long>(FRows) + Count, FCols);
    numberDataRows();
    ClearSelection();
    if (FRows == 0) {
        appendToEmptyRows(Count);
        return;
    }
    const int oldRows = FRows;
    if (hasFocusCell()) RestoreFocus();

    growCellList(newCount);
    // The new records copy the last one; a collapsed or hidden last row
    // gives rows at the default height, shown, with unit heights to match.
    TRowInfo tmpl = FRowInfos.back();
    if (tmpl.Height < 2) {
        const TRowInfo fresh = defaultRowRecord(FDefaultRowHeight);
        tmpl.Height = tmpl.SavedHeight = fresh.Height;
        tmpl.Visible = true;
        tmpl.UnitHeight = tmpl.SavedUnitHeight = fresh.UnitHeight;
    }
    tmpl.RecNo = tmpl.RowType = tmpl.Level = 0;
    reserveRowRecords(static_cast<std::size_t>(oldRows) + Count);
    int bottom = FRowInfos.back().Bottom;
    for (int k = 0; k < Count; ++k) {
        tmpl.Bottom = bottom += tmpl.Height;
        FRowInfos.push_back(tmpl);
    }
    FRows += Count;

    relayoutTotals(false);
    if (!CopyFormat) {
        for (int c = 0; c < FCols; ++c)
            if (TCellInfo* cell = MadeCell(oldRows - 1, c)) ResetCellFrame(cell);
    } else {
        IncUpdateCount();
        try {
            for (int k = 0; k < Count; ++k)
                for (int c = 0; c < FCols; ++c)
                    if (TCellInfo* source = MadeCell(oldRows - 1, c))
                        copyFormat(source, oldRows + k, c, true);
        } catch (...) {
            DecUpdateCount();
            throw;
        }
        DecUpdateCount();
    }
    UpdateTitlePanelSize();
    relayoutTail(TStrip::Rows, oldRows - 2);
}

// ---- Inserting ----

void TCustomKivGrid::InsertRow(int Index, int Count, bool CopyFormat) {
    if (!HandleAllocated() || Count < 1) return;
    if (refuseOnGrouped(u"Can not insert row on a grouped grid")) return;
    const int newCount = slotCount(static_cast<long long>(FRows) + Count, FCols);
    if (DataLinkActive()) {
        Index = std::clamp(Index, 0, std::max(FRows - 1, 0));
        numberDataRows();
    }
    ClearSelection();
    if (FRows == 0) {
        appendToEmptyRows(Count);
        return;
    }
    HideEditor();
    RestoreDraw();
    Index = std::clamp(Index, 0, FRows - 1);
    if (hasFocusCell()) RestoreFocus();

    // Cells from row Index on move down by Count rows, slots and all.
    const int oldCount = FCellList->GetCount();
    const int first = Index * FCols;
    const int shift = Count * FCols;
    for (int i = first; i < oldCount; ++i)
        if (TCellInfo* cell = FCellList->Get(i)) cell->SetRow(cell->GetRow() + Count);
    growCellList(newCount);
    for (int i = oldCount - 1; i >= first; --i) FCellList->Put(i + shift, FCellList->Get(i));
    for (int i = first; i < first + shift; ++i) FCellList->Put(i, nullptr);

    // The new rows take the height of the row above the block (row 0 for a
    // block at the top).
    const int above = FRowInfos[static_cast<std::size_t>(Index > 0 ? Index - 1 : 0)].Height;
    const int height = above < 2 ? FDefaultRowHeight : above;
    reserveRowRecords(FRowInfos.size() + static_cast<std::size_t>(Count));
    const auto at = FRowInfos.begin() + Index;
    FRowInfos.insert(at, static_cast<std::size_t>(Count), defaultRowRecord(height));
    int bottom = GetRowsH(Index - 1);
    for (int k = 0; k < Count; ++k) FRowInfos[static_cast<std::size_t>(Index + k)].Bottom = bottom += height;
    for (std::size_t i = static_cast<std::size_t>(Index + Count); i < FRowInfos.size(); ++i)
        FRowInfos[i].Bottom += Count * height;
    FRows += Count;
    shiftRowRanges(Index, Count);

    if (FRealRow >= Index && hasFocusCell()) setFocusCell(FRealRow + Count, FRealCol);
    CalMergeCell();
    relayoutTotals(false);
    UpdateTitlePanelSize();

    if (!CopyFormat) {
        // The rows on both sides of the block lost the neighbour they shared
        // their edges with; re-applying their borders makes the new empty
        // rows face them correctly.
        for (int r : {Index - 1, Index + Count})
            if (r >= 0 && r < FRows)
                for (int c = 0; c < FCols; ++c)
                    if (TCellInfo* cell = MadeCell(r, c)) ResetCellFrame(cell);
    } else {
        RawBatch batch(*this);
        const int sourceRow = Index > 0 ? Index - 1 : Count;
        for (int k = 0; k < Count; ++k)
            for (int c = 0; c < FCols; ++c)
                if (TCellInfo* source = MadeCell(sourceRow, c)) copyFormat(source, Index + k, c, true);
    }
    ResetFormula(Index, Count, 1, false, true);
    relayoutTail(TStrip::Rows, Index - 1);
    reopenEditorIfAlwaysShown();
}

void TCustomKivGrid::InsertCol(int Index, int Count) {
    if (!HandleAllocated() || Count < 1 || FCols + Count > MaxGridCols) return;
    if (refuseOnGrouped(u"Can not insert column on a grouped grid")) return;
    ClearSelection();
    if (FCols == 0) {
        appendToEmptyColumns(Count);
        return;
    }
    HideEditor();
    RestoreDraw();
    Index = std::clamp(Index, 0, FCols - 1);
    if (hasFocusCell()) RestoreFocus();

    const int oldCols = FCols;
    const int newCols = oldCols + Count;
    const int newCount = slotCount(FRows, newCols);
    for (int i = 0; i < FCellList->GetCount(); ++i)
        if (TCellInfo* cell = FCellList->Get(i); cell && cell->GetCol() >= Index)
            cell->SetCol(cell->GetCol() + Count);
    growCellList(newCount);
    for (int r = FRows - 1; r >= 0; --r) {
        for (int c = newCols - 1; c >= 0; --c) {
            TCellInfo* cell = nullptr;
            if (c < Index)
                cell = FCellList->Get(r * oldCols + c);
            else if (c >= Index + Count)
                cell = FCellList->Get(r * oldCols + c - Count);
            FCellList->Put(r * newCols + c, cell);
        }
    }

    const TKivColumn* tmpl = GetColumns(Index > 0 ? Index - 1 : 0);
    const int width = tmpl->GetWidth() < 2 ? FDefaultColWidth : tmpl->GetWidth();
    for (int k = 0; k < Count; ++k) FColumnList->Insert(Index + k, newColumn(Index + k, width));
    for (int c = Index + Count; c < newCols; ++c) GetColumns(c)->SetColIndex(c);
    FCols = newCols;
    CalTotalWH(2, Index);

    if (hasFocusCell()) setFocusCell(FRealRow, FRealCol >= Index ? FRealCol + Count : FRealCol);
    {
        // Closed without a recalculation: the formulas still read the old
        // columns until ResetFormula below rewrites them, and values worked
        // out now would be read from the cells that moved in.  The rewrite
        // recalculates.
        RawBatch batch(*this);
        CalMergeCell();
    }
    relayoutTotals(true);
    UpdateTitlePanelSize();
    {
        RawBatch batch(*this);
        const int sourceCol = Index > 0 ? Index - 1 : Count;
        for (int k = 0; k < Count; ++k)
            for (int r = 0; r < FRows; ++r)
                if (TCellInfo* source = MadeCell(r, sourceCol)) copyFormat(source, r, Index + k, false);
    }
    ResetFormula(Index, Count, 2, false, true);
    relayoutTail(TStrip::Columns, Index - 1);
    reopenEditorIfAlwaysShown();
}

// ---- Deleting ----

void TCustomKivGrid::afterFocusMoved(bool FollowUp) {
    if (!FollowUp) return;
    SelectRow();
    if (hasFocusCell()) {
        if (OnAfterEnterCell) OnAfterEnterCell(this, FRealRow, FRealCol);
        ShowBlob();
    }
}

void TCustomKivGrid::finishDelete(bool Columns, int Index) {
    CalMergeCell();
    relayoutTotals(Columns);
    const bool moved = CalPosition(Columns ? sbHorizontal : sbVertical);
    ResetFormula(Index, 1, Columns ? 4 : 3, false, true);
    CalViewRegion();
    if (GetShowPagesLine()) GetPages();
    UpdateTitlePanelSize();
    if (moved && HandleAllocated()) {
        // Re-apply the bars' current positions as the origin.
        SendMessage(GetHandle(), WM_HSCROLL, 255, 0);
        SendMessage(GetHandle(), WM_VSCROLL, 255, 0);
    } else {
        repaintStrip(Columns ? TStrip::Columns : TStrip::Rows, Index - 1);
    }
    UpdateControlPos();
    reopenEditorIfAlwaysShown();
}

namespace {

// Where the focus goes when row (column) Index of Count goes, and whether the
// follow-up (select the row, OnAfterEnterCell, the blob viewer) runs.
bool focusAfterDelete(int Index, int Count, int& Focus) {
    if (Index == 0) {
        if (Focus == 0) {
            Focus = -1;
            return false;
        }
        if (Focus > 0) --Focus;
        return Focus >= 0;
    }
    if (Index == Count - 1) {
        if (Focus != Index) return false;
        Focus = Index - 1;
        return true;
    }
    if (Focus > Index) --Focus;
    return true;
}

}  // namespace

void TCustomKivGrid::DeleteRow(int Index) {
    if (!HandleAllocated()) return;
    if (refuseOnGrouped(u"Can not delete row on a grouped grid")) return;
    if (DataLinkActive() && FRows > 0) {
        Index = std::clamp(Index, 0, FRows - 1);
        if (Index >= FTitleRows && Index < FRows - FFooterRows) {
            // A body row that holds a record stays.
            if (!FRowsNumbered || FRowInfos[static_cast<std::size_t>(Index)].RecNo != 0) return;
        } else if (Index >= FRows - FFooterRows) {
            --FFooterRows;
        } else {
            --FTitleRows;
        }
    }
    if (FEditorMode) HideEditor();
    ClearSelection();
    if (FRows <= 1) {
        ClearRow();
        return;
    }
    Index = std::clamp(Index, 0, FRows - 1);
    if (hasFocusCell()) RestoreFocus();
    DelRowOfMergeCell(Index, 1);

    const int first = Index * FCols;
    for (int c = 0; c < FCols; ++c) DeleteItem2(first + c);
    const int count = FCellList->GetCount();
    for (int i = first + FCols; i < count; ++i) {
        TCellInfo* cell = FCellList->Get(i);
        if (cell) cell->SetRow(cell->GetRow() - 1);
        FCellList->Put(i - FCols, cell);
    }
    FCellList->SetCount(count - FCols);

    const int height = FRowInfos[static_cast<std::size_t>(Index)].Height;
    FRowInfos.erase(FRowInfos.begin() + Index);
    for (std::size_t i = static_cast<std::size_t>(Index); i < FRowInfos.size(); ++i)
        FRowInfos[i].Bottom -= height;
    const int oldRows = FRows--;
    shiftRowRanges(Index, -1);

    int row = FRealRow;
    const bool followUp = focusAfterDelete(Index, oldRows, row);
    if (hasFocusCell()) setFocusCell(row, row < 0 ? -1 : FRealCol);
    afterFocusMoved(followUp);
    finishDelete(false, Index);
}

void TCustomKivGrid::DeleteCol(int Index) {
    if (!HandleAllocated()) return;
    if (refuseOnGrouped(u"Can not delete column on a grouped grid")) return;
    if (FEditorMode) HideEditor();
    ClearSelection();
    if (FCols <= 1) {
        ClearCol();
        return;
    }
    Index = std::clamp(Index, 0, FCols - 1);
    if (hasFocusCell()) RestoreFocus();
    DelColOfMergeCell(Index, 1);

    const int oldCols = FCols;
    const int newCols = oldCols - 1;
    for (int r = 0; r < FRows; ++r) DeleteItem2(r * oldCols + Index);
    for (int r = 0; r < FRows; ++r) {
        for (int c = 0; c < newCols; ++c) {
            TCellInfo* cell = FCellList->Get(r * oldCols + (c < Index ? c : c + 1));
            if (cell && c >= Index) cell->SetCol(c);
            FCellList->Put(r * newCols + c, cell);
        }
    }
    FCellList->SetCount(FRows * newCols);

    std::unique_ptr<TKivColumn> gone(GetColumns(Index));
    FColumnList->Delete(Index);
    gone.reset();
    for (int c = Index; c < newCols; ++c) GetColumns(c)->SetColIndex(c);
    FCols = newCols;
    CalTotalWH(2, Index);

    int col = FRealCol;
    const bool followUp = focusAfterDelete(Index, oldCols, col);
    if (hasFocusCell()) setFocusCell(col < 0 ? -1 : FRealRow, col);
    afterFocusMoved(followUp);
    finishDelete(true, Index);
}

void TCustomKivGrid::DeleteItem(int Index) {
    DeleteItem2(Index);
    FCellList->Delete(Index);
}

void TCustomKivGrid::DeleteItem2(int Index) {
    // The slot is emptied before the cell goes, so nothing the cell's
    // destruction calls back finds it half-gone in the list.
    std::unique_ptr<TCellInfo> cell(FCellList->Get(Index));
    if (cell) FCellList->Put(Index, nullptr);
}

// ---- Counts ----

void TCustomKivGrid::SetCols(int Value) {
    if (Value < 0 || Value > MaxGridCols || Value == FCols) return;
    const int count = slotCount(FRows, Value);
    if (FEditorMode) HideEditor();
    ClearSelection();
    ClearCol();
    FFocusIndex = -1;
    Init();
    FCols = Value;
    FDataLayoutSet = false;
    ClearColumnObj();
    for (int i = 0; i < Value; ++i) FColumnList->Add(newColumn(i, FDefaultColWidth));
    CalTotalWH(2, 0);
    FSizingLayout = true;
    FTotalWidth = FCols * FDefaultColWidth + FLeftMargin + FRightMargin + ShadowWidth();
    UpdateScrollRange();
    FSizingLayout = false;
    ClearItem();
    setExactCellList(count);
    relayoutTail(TStrip::Whole, 0);
}

void TCustomKivGrid::InternalSetCols(int Value) {
    ClearSelection();
    FFocusIndex = -1;
    Init();
    FCols = Value;
    FTotalWidth = FCols * FDefaultColWidth + FLeftMargin + FRightMargin + ShadowWidth();
    for (int i = 0; i < Value; ++i) FColumnList->Add(newColumn(FColumnList->GetCount(), FDefaultColWidth));
    CalTotalWH(2, 0);
}

void TCustomKivGrid::SetRows(int Value) {
    if (Value < 0) return;
    if (DataLinkActive() && DataSetHasRecords()) return;
    InterSetRows(Value);
}

void TCustomKivGrid::InterSetRows(int Value) {
    if (Value < 0 || Value == FRows) return;
    const int count = slotCount(Value, FCols);
    FRowsNumbered = false;
    SetGroupedFalse();
    if (FEditorMode) HideEditor();
    ClearSelection();
    ClearRow();
    FRows = Value;
    rebuildRowRecords(Value);
    FSizingLayout = true;
    FTotalHeight = GetRowsH(FRows - 1) + FTopMargin + FBottomMargin + ShadowWidth();
    UpdateScrollRange();
    FSizingLayout = false;
    ClearItem();
    setExactCellList(count);
    relayoutTail(TStrip::Whole, 0);
}

void TCustomKivGrid::InternalSetRows(int Value) {
    // The loader reads the stored records after this, bottoms included.
    FRows = std::max(Value, 0);
    FTotalHeight = FRows * FDefaultRowHeight + FTopMargin + FBottomMargin + ShadowWidth();
    rebuildRowRecords(FRows);
    UpdateControlPos();
}

bool TCustomKivGrid::ErrorRow(int Row) const { return FRows == 0 || FCols == 0 || Row < 0 || Row >= FRows; }
bool TCustomKivGrid::ErrorCol(int Col) const { return FRows == 0 || FCols == 0 || Col < 0 || Col >= FCols; }
bool TCustomKivGrid::ErrorRowCol(int Row, int Col) const { return ErrorRow(Row) || ErrorCol(Col); }

int TCustomKivGrid::RealRows() const {
    if (!FGrouped) return FRows;
    // Only a bound grid stamps record numbers; without them the data rows count.
    const auto stamped = static_cast<int>(
        std::count_if(FRowInfos.begin(), FRowInfos.end(), [](const TRowInfo& row) { return row.RecNo > 0; }));
    if (stamped > 0) return stamped;
    return static_cast<int>(
        std::count_if(FRowInfos.begin(), FRowInfos.end(), [](const TRowInfo& row) { return row.RowType == 0; }));
}

// ---- Emptying ----

void TCustomKivGrid::Clear() {
    if (FEditorMode) HideEditor();
    FRows = FCols = 0;
    FRealRow = FRealCol = -1;
    FPrevFocusIndex = -1;
    FOriginY = FTopSpace;
    FOriginX = FLeftSpace;
    SetPosition(0, 0);
    FTopRow = FLeftCol = FBottomRow = FRightCol = 0;
    FFixTopRow = FFixLeftCol = FFixBottomRow = FFixRightCol = 0;
    ClearItem();
    std::vector<TRowInfo>().swap(FRowInfos);
    ClearColumnObj();
    CalTotalWH(0, 0);
    FTotalWidth = FTotalHeight = 0;
    FFocusIndex = -1;
    FSelTop = FSelLeft = FSelBottom = FSelRight = -1;
    FAnchorRow = FAnchorCol = FFarRow = FFarCol = -1;
    UpdateTitlePanelSize();
    ClearOleObject();
    ClearChart();
    if (FSortingColIndex != -1) {
        FSortingColIndex = -1;
        UpdatePanel(2);
    }
    if (GetShowPagesLine()) GetPages();
    FDataLayoutSet = false;
    Invalidate();
}

void TCustomKivGrid::ClearItem() {
    FTopRow = FLeftCol = FBottomRow = FRightCol = 0;
    // Every master goes with the cells: the list empties at once instead of
    // one master at a time as each cell goes.
    if (FMergeIndex) FMergeIndex->Clear();
    // The slots that hold a cell, found in one read of the list: a sheet of
    // millions of positions holds few cells.
    std::vector<int> made;
    FCellList->EachIn(0, FCellList->GetCount(),
                      [&made](int index, const TCellInfo&) { made.push_back(index); });
    for (auto it = made.rbegin(); it != made.rend(); ++it) DeleteItem2(*it);
    FCellList->Clear();
    // The destructor empties the embedded lists before it frees the cells.
    if (FOleObjects) ClearOleObject();
    if (FCharts) ClearChart();
}

void TCustomKivGrid::ClearColumnObj() {
    for (int i = FColumnList->GetCount() - 1; i >= 0; --i) {
        std::unique_ptr<TKivColumn> column(static_cast<TKivColumn*>(FColumnList->Get(i)));
        FColumnList->Put(i, nullptr);
    }
    FColumnList->Clear();
}

// ---- Frozen rows and columns ----

void TCustomKivGrid::SetFixColCount(int Value) {
    if (Value < 0 || Value == FFixColCount) return;
    FFixColCount = Value;
    resetFrozenView();
}

void TCustomKivGrid::SetFixRowCount(int Value) {
    if (Value < 0 || Value == FFixRowCount) return;
    FFixRowCount = Value;
    resetFrozenView();
}

void TCustomKivGrid::resetFrozenView() {
    if (FGridType == gtInvoice) return;
    SetPosition(0, 0);
    FOriginX = FLeftSpace;
    FOriginY = FTopSpace;
    CalViewRegion();
    Invalidate();
    UpdateControlPos();
}

bool TCustomKivGrid::CheckFixColCount() const {
    return (FGridType == gtExcel || FGridType == gtGrid) && FFixColCount >= 1;
}

bool TCustomKivGrid::CheckFixRowCount() const {
    return (FGridType == gtExcel || FGridType == gtGrid) && FFixRowCount >= 1;
}

int TCustomKivGrid::GetLSpace() const {
    if (FGridType == gtInvoice) return FLeftSpace;
    return GetColsW(FFixColCount - 1) + FLeftSpace;
}

int TCustomKivGrid::GetTSpace() const {
    if (FGridType == gtInvoice) return FTopSpace;
    return GetRowsH(FFixRowCount - 1) + FTopSpace;
}

void TCustomKivGrid::CalFixViewRegion() {
    const bool rows = CheckFixRowCount(), cols = CheckFixColCount();
    if (!rows && !cols) return;
    FFixTopRow = FFixLeftCol = FFixBottomRow = FFixRightCol = 0;
    // The first frozen index whose far edge lies past 0 (a binary search over
    // the rectangles), then forward to the one that reaches the window's end.
    auto range = [this](int Count, int Limit, bool IsCol, int& First, int& Last) {
        auto nearEdge = [&](int i) { return IsCol ? GetCellRect(0, i).Left : GetCellRect(i, 0).Top; };
        auto farEdge = [&](int i) { return IsCol ? GetCellRect(0, i).Right : GetCellRect(i, 0).Bottom; };
        int lo = 0, hi = Count - 1;
        First = Count - 1;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            if (farEdge(mid) > 0) {
                First = mid;
                hi = mid - 1;
            } else {
                lo = mid + 1;
            }
        }
        First = std::min(First, Count - 1);
        Last = Count - 1;
        for (int i = First; i < Count; ++i) {
            if (nearEdge(i) < Limit && farEdge(i) >= Limit) {
                Last = i;
                break;
            }
        }
    };
    if (rows) range(std::min(FFixRowCount, FRows), GetClientHeight(), false, FFixTopRow, FFixBottomRow);
    if (cols) range(std::min(FFixColCount, FCols), GetClientWidth(), true, FFixLeftCol, FFixRightCol);
}

// ---- Title and footer rows ----

void TCustomKivGrid::SetTitleRows(int Value) {
    const int old = FTitleRows;
    FTitleRows = std::clamp(Value, 0, std::max(FRows - FFooterRows, 0));
    if (DataLinkActive()) InternalDataChanged(FDataLink.get(), old, FFooterRows);
    FDataLayoutSet = FDataLayoutSet || FTitleRows >= 1;
}

void TCustomKivGrid::SetFooterRows(int Value) {
    const int old = FFooterRows;
    FFooterRows = std::clamp(Value, 0, std::max(FRows - FTitleRows, 0));
    if (DataLinkActive()) InternalDataChanged(FDataLink.get(), FTitleRows, old);
    FDataLayoutSet = FDataLayoutSet || FFooterRows >= 1;
}

// ---- Column titles ----

TKivStrings* TCustomKivGrid::GetColumnTitles() {
    // The captions stay UTF-16: a trip through the ANSI code page would lose
    // every character outside it.
    RawBatch batch(*this);
    FColumnTitles->Clear();
    bool any = false;
    for (int c = 0; c < FColumnList->GetCount(); ++c) {
        const WideString& caption = GetColumns(c)->GetTitle()->GetCaption();
        any = any || !caption.empty();
        FColumnTitles->Add(caption);
    }
    if (!any) FColumnTitles->Clear();
    return FColumnTitles.get();
}

void TCustomKivGrid::SetColumnTitles(const TKivStrings* Value) {
    FColumnTitles->Assign(Value);
    UpdatePanel(2);
}

// ---- Checker ----

std::string TCustomKivGrid::CheckStructure() const {
    auto at = [](int Row, int Col) {
        std::string text(1, '(');
        text += std::to_string(Row);
        text += ", ";
        text += std::to_string(Col);
        text += ')';
        return text;
    };
    if (FRows < 0 || FCols < 0 || FCols > MaxGridCols) return "counts out of range";
    if (FCellList->GetCount() != FRows * FCols)
        return "cell list holds " + std::to_string(FCellList->GetCount()) + " slots for " +
               std::to_string(FRows) + " x " + std::to_string(FCols);
    if (FRowInfos.size() != static_cast<std::size_t>(FRows))
        return "row table holds " + std::to_string(FRowInfos.size()) + " records for " +
               std::to_string(FRows) + " rows";
    if (FColumnList->GetCount() != FCols)
        return "column list holds " + std::to_string(FColumnList->GetCount()) + " columns for " +
               std::to_string(FCols);
    for (int r = 0; r < FRows; ++r) {
        for (int c = 0; c < FCols; ++c) {
            const TCellInfo* cell = FCellList->Get(r * FCols + c);
            if (!cell) continue;
            if (cell->GetRow() != r || cell->GetCol() != c)
                return "cell in slot " + at(r, c) + " says " + at(cell->GetRow(), cell->GetCol());
            if (cell->GetGrid() != this) return "cell " + at(r, c) + " belongs to another grid";
        }
    }
    int bottom = 0;
    for (int r = 0; r < FRows; ++r) {
        const TRowInfo& row = FRowInfos[static_cast<std::size_t>(r)];
        bottom += row.Height;
        if (row.Bottom != bottom)
            return "row " + std::to_string(r) + " bottom " + std::to_string(row.Bottom) +
                   ", heights sum to " + std::to_string(bottom);
    }
    for (int c = 0; c < FCols; ++c) {
        const TKivColumn* column = GetColumns(c);
        if (!column) return "column " + std::to_string(c) + " missing";
        if (column->GetColIndex() != c)
            return "column " + std::to_string(c) + " has index " + std::to_string(column->GetColIndex());
    }
    if (FFocusIndex != -1 && (FRealRow < 0 || FRealCol < 0 || FFocusIndex != FRealRow * FCols + FRealCol))
        return "focus index " + std::to_string(FFocusIndex) + " does not match " + at(FRealRow, FRealCol);
    return {};
}

}  // namespace kiv
