// TCellInfo's side of merged areas, its rectangles, its neighbours and its own
// repaint.
//
// A merged area is held by its top-left cell (the master), which stores the
// span; every other cell of the area that exists is marked covered (NeedDraw
// off) and names its master.  A covered position needs no cell object: the
// grid makes one, covered, when something first asks for it (Cells,
// PeekCell), so a merge of a million positions costs its master, not a
// million cells.  The span setters keep that true:
//   SetCols / SetRows -> setSpan: clamp to the sheet -> widen over touched
//   merged areas (or unmark the old area and hand the combined one to its
//   top-left cell) -> store (the grid's merge index told) inside a short
//   batch -> unmark what the old area held and the new one does not ->
//   CalNeedDraw -> repaint strip -> merge list and cross flags.
//
//   ---- Place and span setters ----
//   ---- Covered-cell marks ----
//   ---- Rectangles ----      GetRect (screen, frozen bands cut a master),
//                             GetFR, GetPrintRect
//   ---- Neighbours ----      list indexes and objects of the four neighbours
//   ---- Self-drawing ----    DrawSelf -> UpdateCell, DrawOutCell
#include <algorithm>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/Containers.h"

namespace kiv {

namespace {

bool rectsMeet(const TRect& a, const TRect& b) {
    return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) &&
           std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

// Calls Visit for every cell object made so far in the Rows x Cols from
// Master's place, the master included, as far as they lie inside the sheet;
// makes none.
template <class Visit>
void eachMadeCell(const TCellInfo& Master, int Rows, int Cols, Visit visit) {
    const TCustomKivGrid& grid = *Master.GetGrid();
    const TCellList& list = *grid.GetCellList();
    // In 64 bits: a span not yet cut at the sheet's edge may be any size.
    const auto lastRow =
        static_cast<int>(std::min<long long>(Master.GetRow() + static_cast<long long>(Rows), grid.GetRows()));
    const auto lastCol =
        static_cast<int>(std::min<long long>(Master.GetCol() + static_cast<long long>(Cols), grid.GetCols()));
    for (int row = Master.GetRow(); row < lastRow; ++row)
        list.EachIn(row * grid.GetCols() + Master.GetCol(), lastCol - Master.GetCol(),
                    [&visit](int, TCellInfo& cell) { visit(cell); });
}

}  // namespace

// ---- Place and span setters ----

// A master that changes place moves its area; the grid's merge index takes
// the areas again before it next answers.
void TCellInfo::SetRow(int Value) {
    FRow = Value;
    FGrid->CellPlacesChanged();
}

void TCellInfo::SetCol(int Value) {
    FCol = Value;
    FGrid->CellPlacesChanged();
}

void TCellInfo::SetCols(int Value) { setSpan(Value, true); }
void TCellInfo::SetRows(int Value) { setSpan(Value, false); }

void TCellInfo::setSpan(int Value, bool Horizontal) {
    if (Value <= 0) return;
    TCustomKivGrid& grid = *FGrid;
    CheckNil();
    // The old area is unmarked just before the new one is marked, but for the
    // cells the new one marks again: a span set again to what it was walks
    // its area once.
    const int oldRows = FRecord->Rows, oldCols = FRecord->Cols;

    // Cut the new span and the stored other one at the sheet's edge.
    const int rowCount = grid.GetRows(), colCount = grid.GetCols();
    int n = Value;
    if (Horizontal) {
        if (FCol + Value > colCount) n = colCount - FCol;
        if (FRow + FRecord->Rows > rowCount) FRecord->Rows = rowCount - FRow;
    } else {
        if (FRow + Value > rowCount) n = rowCount - FRow;
        if (FCol + FRecord->Cols > colCount) FRecord->Cols = colCount - FCol;
    }
    n = std::max(n, 1);
    FRecord->Rows = std::max(FRecord->Rows, 1);
    FRecord->Cols = std::max(FRecord->Cols, 1);
    if (n > 1) grid.AddMergeCell(this);

    std::int32_t& span = Horizontal ? FRecord->Cols : FRecord->Rows;
    if (n > span) {
        // Growing over a merged area swallows it whole: the span becomes the
        // smallest rectangle holding the new span and every area it touches.
        const TGridRegion area = Horizontal
                                     ? grid.MergedRegion(FRow, FCol, FRow + FRecord->Rows - 1, FCol + n - 1)
                                     : grid.MergedRegion(FRow, FCol, FRow + n - 1, FCol + FRecord->Cols - 1);
        n = Horizontal ? area.LastCol - area.FirstCol + 1 : area.LastRow - area.FirstRow + 1;
        if (area.FirstRow != FRow || area.FirstCol != FCol) {
            // The combined area starts at another cell, which becomes its
            // master; this cell ends up covered, so it leaves the list now.
            uncover(oldRows, oldCols, 0, 0);
            grid.DeleteMergeCell(this);
            TCellInfo* master = grid.Cells(area.FirstRow, area.FirstCol);
            master->SetRows(area.LastRow - area.FirstRow + 1);
            master->SetCols(area.LastCol - area.FirstCol + 1);
            return;
        }
        if (Horizontal)
            FRecord->Rows = std::max(FRecord->Rows, area.LastRow - area.FirstRow + 1);
        else
            FRecord->Cols = std::max(FRecord->Cols, area.LastCol - area.FirstCol + 1);
    }

    uncover(oldRows, oldCols, Horizontal ? FRecord->Rows : n, Horizontal ? n : FRecord->Cols);
    // Store and mark inside a short batch, so that nothing the marking
    // touches repaints one cell at a time; the strip below repaints once.
    if (!Horizontal) grid.RestoreFocus();
    span = n;
    grid.MergeAreaChanged(this);
    // Inside an outer batch the batch's end repaints: no strip is worked out.
    const bool repaint = grid.GetUpdateCount() == 0;
    TRect strip;
    grid.IncUpdateCount();
    try {
        CalNeedDraw();
        if (Horizontal) grid.RestoreFocus();
        grid.UpdateTitlePanelSize();
        if (repaint && Horizontal)
            strip = Rect(grid.GetMinColsW(FCol - 1) + grid.GetLeftMargin() + grid.GetOriginX(), 0,
                         grid.GetWidth(), grid.GetHeight());
        else if (repaint)
            strip = Rect(0, grid.GetMinRowsH(FRow - 1) + grid.GetTopMargin() + grid.GetOriginY(),
                         grid.GetWidth(), grid.GetHeight());
    } catch (...) {
        grid.LowerUpdateCount();
        throw;
    }
    grid.LowerUpdateCount();
    if (repaint && grid.GetUpdateCount() == 0) grid.InvalidateRect(strip, false);

    if (FRecord->Rows == 1 && FRecord->Cols == 1) grid.DeleteMergeCell(this);
    if (grid.GetUpdateCount() == 0) grid.UpdateCrossFlag();
    // An open in-place editor follows its cell's new rectangle once in-place
    // editing exists; until then no editor can be open.
}

// ---- Covered-cell marks ----

void TCellInfo::CalNeedDraw() {
    if (GetRows() == 1 && GetCols() == 1) return;
    eachMadeCell(*this, GetRows(), GetCols(), [this](TCellInfo& cell) {
        if (&cell != this) cell.Cover(FRow, FCol);
    });
}

void TCellInfo::Cover(int MasterRow, int MasterCol) {
    CheckNil();
    TCellRec& rec = *FRecord;
    rec.Set(CellRecBits::NeedDraw, 0);
    rec.MergeRow = MasterRow;
    rec.MergeCol = MasterCol;
    if (rec.Rows != 1 || rec.Cols != 1) {
        // A master swallowed by this area gives up its span and its place in
        // the merge list together.
        rec.Rows = 1;
        rec.Cols = 1;
        FGrid->DeleteMergeCell(this);
    }
}

void TCellInfo::RestoreNeedDraw() { uncover(GetRows(), GetCols(), 0, 0); }

void TCellInfo::uncover(int Rows, int Cols, int KeepRows, int KeepCols) {
    if (Rows == 1 && Cols == 1) return;
    const auto unmark = [](TCellInfo& cell) {
        cell.CheckNil();
        cell.FRecord->Set(CellRecBits::NeedDraw, 1);
        cell.FRecord->MergeRow = -1;
        cell.FRecord->MergeCol = -1;
    };
    // An area inside the one kept leaves only its master to unmark.
    if (Rows <= KeepRows && Cols <= KeepCols) {
        unmark(*this);
        return;
    }
    eachMadeCell(*this, Rows, Cols, [&](TCellInfo& cell) {
        if (&cell == this || cell.FRow - FRow >= KeepRows || cell.FCol - FCol >= KeepCols) unmark(cell);
    });
}

bool TCellInfo::HoldsOnlyItsCover() const {
    if (GetNeedDraw() || !FText.empty() || FFont || FRichText || (FItems && FItems->GetCount() > 0) ||
        pictureNotEmpty() || FAdapter || !FFormulaValue.IsZero())
        return false;
    TCellRec fresh;
    SetDefault(fresh);
    fresh.Set(CellRecBits::NeedDraw, 0);
    fresh.MergeRow = FRecord->MergeRow;
    fresh.MergeCol = FRecord->MergeCol;
    return *FRecord == fresh;
}

// ---- Rectangles ----

TCellInfo* TCellInfo::coveringMaster() const {
    if (GetNeedDraw()) return nullptr;
    TCellInfo* master = FGrid->PeekCell(FRecord->MergeRow, FRecord->MergeCol);
    return master == this ? nullptr : master;
}

TRect TCellInfo::GetRect() const {
    if (GetNeedDraw()) return areaRect();
    // A covered cell answers its master's area; a cover mark that names no
    // master leaves the cell its own rectangle.
    const TCellInfo* master = coveringMaster();
    return master ? master->areaRect() : FGrid->GetCellRect(FRow, FCol);
}

TRect TCellInfo::areaRect() const {
    const TCustomKivGrid& grid = *FGrid;
    TRect rect = grid.GetCellRect(FRow, FCol);
    const int rows = GetRows(), cols = GetCols();
    if (rows == 1 && cols == 1) return rect;

    // A master in a frozen band whose area runs on under scrolled-away rows
    // (columns) ends at the band's edge rather than being drawn under it.
    int lastRow = FRow + rows - 1, lastCol = FCol + cols - 1;
    const bool fixRows = grid.CheckFixRowCount(), fixCols = grid.CheckFixColCount();
    const int fixRow = grid.GetFixRowCount() - 1, fixCol = grid.GetFixColCount() - 1;
    if (fixRows && FRow <= fixRow && lastRow > fixRow && lastRow < grid.GetTopRow()) lastRow = fixRow;
    if (fixCols && FCol <= fixCol && lastCol > fixCol && lastCol < grid.GetLeftCol()) lastCol = fixCol;
    const TRect corner = grid.GetCellRect(lastRow, lastCol);
    rect.Right = corner.Right;
    rect.Bottom = corner.Bottom;

    // An area that starts above (left of) the view but reaches into it is
    // drawn from the first body row (column) on screen.
    int firstRow = FRow, firstCol = FCol;
    if (fixRows && FRow > fixRow && FRow < grid.GetTopRow() && FRow + rows - 1 >= grid.GetTopRow())
        firstRow = grid.GetTopRow();
    if (fixCols && FCol > fixCol && FCol < grid.GetLeftCol() && FCol + cols - 1 >= grid.GetLeftCol())
        firstCol = grid.GetLeftCol();
    if (firstRow != FRow || firstCol != FCol) {
        const TRect start = grid.GetCellRect(firstRow, firstCol);
        rect.Left = start.Left;
        rect.Top = start.Top;
    }
    return rect;
}

TRect TCellInfo::GetFR() const { return FGrid->GetCellRect(FRow, FCol); }

TRect TCellInfo::GetPrintRect() const {
    const TCellInfo* cell = this;
    if (!GetNeedDraw()) {
        cell = coveringMaster();
        if (!cell) return FGrid->GetCellPrintRect(FRow, FCol);
    }
    TRect rect = FGrid->GetCellPrintRect(cell->FRow, cell->FCol);
    const TRect corner =
        FGrid->GetCellPrintRect(cell->FRow + cell->GetRows() - 1, cell->FCol + cell->GetCols() - 1);
    rect.Right = corner.Right;
    rect.Bottom = corner.Bottom;
    return rect;
}

// ---- Neighbours ----

int TCellInfo::indexAt(int Row, int Col) const {
    return FGrid->ErrorRowCol(Row, Col) ? -1 : Row * FGrid->GetCols() + Col;
}

int TCellInfo::LeftCell() const { return indexAt(FRow, FCol - 1); }
int TCellInfo::TopCell() const { return indexAt(FRow - 1, FCol); }
int TCellInfo::RightCell() const { return indexAt(FRow, FCol + GetCols()); }
int TCellInfo::BottomCell() const { return indexAt(FRow + GetRows(), FCol); }

int TCellInfo::neighbourByIndex(int Index, int DRow, int DCol) const {
    const int cols = FGrid->GetCols();
    if (Index < 0 || cols <= 0 || Index >= FGrid->GetRows() * cols) return -1;
    return indexAt(Index / cols + DRow, Index % cols + DCol);
}

int TCellInfo::LeftCellByIndex(int Index) const { return neighbourByIndex(Index, 0, -1); }
int TCellInfo::TopCellByIndex(int Index) const { return neighbourByIndex(Index, -1, 0); }
int TCellInfo::RightCellByIndex(int Index) const { return neighbourByIndex(Index, 0, 1); }
int TCellInfo::BottomCellByIndex(int Index) const { return neighbourByIndex(Index, 1, 0); }

// A covered neighbour is answered as PeekCell answers it.
TCellInfo* TCellInfo::cellAtIndex(int Index) const {
    const int cols = FGrid->GetCols();
    return Index < 0 || cols <= 0 ? nullptr : FGrid->PeekCell(Index / cols, Index % cols);
}

TCellInfo* TCellInfo::GetLeftCell() const { return cellAtIndex(LeftCell()); }
TCellInfo* TCellInfo::GetTopCell() const { return cellAtIndex(TopCell()); }
TCellInfo* TCellInfo::GetRightCell() const { return cellAtIndex(RightCell()); }
TCellInfo* TCellInfo::GetBottomCell() const { return cellAtIndex(BottomCell()); }

// ---- Self-drawing ----

void TCellInfo::DrawSelf() {
    TCustomKivGrid& grid = *FGrid;
    // A grid being freed draws nothing: its bitmaps may be gone while its
    // cells, freed one by one, still hear of changes (another cell's
    // animation frame runs while the wait for one cell's painter serves it).
    if (grid.GetUpdateCount() != 0 || grid.GetDestroying()) return;
    // A cell outside the window with no removed edge to make good draws
    // nothing, so the focus mark is left standing rather than taken off and
    // put back: setting many cells one by one costs no repaint of the focus
    // cell per cell.
    namespace B = CellRecBits;
    // The client area lies inside the control's bounds, which are known
    // without asking the window: a cell outside them is outside the client.
    const TRect rect = GetRect();
    const bool onScreen = rectsMeet(rect, TRect{0, 0, grid.GetWidth(), grid.GetHeight()}) &&
                          rectsMeet(rect, grid.GetClientRect());
    if (!onScreen && (!FRecord || !(FRecord->Get(B::LeftLineR) || FRecord->Get(B::TopLineR) ||
                                    FRecord->Get(B::RightLineR) || FRecord->Get(B::BottomLineR))))
        return;
    // Whether the focus mark stands on the focus cell now and nothing drawn
    // here can reach it: a cell whose rows lie clear of the focus cell's
    // rows draws no pixel of it (edges made good elsewhere aside).
    const int focusRow = grid.GetRealRow(), focusCol = grid.GetRealCol();
    bool markKept = onScreen && focusRow >= 0 && focusCol >= 0 &&
                    grid.GetPrevFocusIndex() == focusRow * grid.GetCols() + focusCol &&
                    !(FRecord && (FRecord->Get(B::LeftLineR) || FRecord->Get(B::TopLineR) ||
                                  FRecord->Get(B::RightLineR) || FRecord->Get(B::BottomLineR)));
    if (markKept) {
        const TCellInfo* focus = grid.PeekCell(focusRow, focusCol);
        const TRect mark = focus ? focus->GetRect() : grid.GetCellRect(focusRow, focusCol);
        // The mark and the frames around a cell reach a few pixels past it.
        constexpr int reach = 3;
        markKept = rect.Bottom + reach <= mark.Top - reach || mark.Bottom + reach <= rect.Top - reach;
    }
    grid.RestoreFocus();
    TCanvas* canvas = grid.GetCanvas();
    if (onScreen) grid.UpdateCell(canvas, this, 0, 0, false, true);
    DrawOutCell();
    // No operation of the cell model sets a one-shot flag that would skip
    // the focus mark, so the mark is put back unless it stood clear.
    if (!markKept) grid.DrawFocusRect(canvas);
}

void TCellInfo::DrawOutCell() {
    if (!FRecord) return;
    namespace B = CellRecBits;
    TCustomKivGrid& grid = *FGrid;
    TCanvas* canvas = grid.GetCanvas();
    const int rowCount = grid.GetRows(), colCount = grid.GetCols();
    const int cols = std::max(colCount, 1);

    auto repaint = [&](int Row, int Col) {
        if (TCellInfo* cell = grid.PeekCell(Row, Col))
            grid.UpdateCell(canvas, cell, 0, 0, false, false);
        else
            grid.UpdateEmptyCell(canvas, Row, Col, 0, 0, grid.Selected(Row, Col), false);
    };
    auto repaintIndex = [&](int Index) {
        if (Index >= 0) repaint(Index / cols, Index % cols);
    };
    auto rectOf = [&](int Row, int Col) {
        const TCellInfo* cell = grid.PeekCell(Row, Col);
        return cell ? cell->GetRect() : grid.GetCellRect(Row, Col);
    };
    // A frame removed from the sheet's outer edge leaves pixels outside the
    // sheet: a 3-pixel line in the page colour covers them.
    auto edgeLine = [&](TPoint A, TPoint Bp, int Kind) {
        canvas->GetPen()->SetWidth(3);
        canvas->GetPen()->SetColor(grid.GetColor());
        grid.LineTo(canvas, A, Bp, Kind);
    };

    // Outside the sheet.
    if (rowCount > 0 && colCount > 0) {
        const TRect first = rectOf(0, 0);
        const TRect lastRowFirst = rectOf(rowCount - 1, 0);
        const TRect firstRowLast = rectOf(0, colCount - 1);
        const TRect last = rectOf(rowCount - 1, colCount - 1);
        if (FRecord->Get(B::LeftLineR) && FCol == 0) {
            edgeLine(Point(first.Left - 2, first.Top - 2),
                     Point(lastRowFirst.Left - 2, lastRowFirst.Bottom + 2), 1);
            for (int r = grid.GetTopRow(); r <= grid.GetBottomRow(); ++r) repaint(r, 0);
        }
        if (FRecord->Get(B::TopLineR) && FRow == 0) {
            edgeLine(Point(first.Left - 2, first.Top - 2),
                     Point(firstRowLast.Right + 2, firstRowLast.Top - 2), 2);
            for (int c = grid.GetLeftCol(); c <= grid.GetRightCol(); ++c) repaint(0, c);
        }
        if (FRecord->Get(B::RightLineR) && FCol == colCount - 1) {
            edgeLine(Point(firstRowLast.Right + 2, firstRowLast.Top - 2),
                     Point(last.Right + 2, last.Bottom + 2), 3);
            for (int r = grid.GetTopRow(); r <= grid.GetBottomRow(); ++r) repaint(r, FCol);
        }
        if (FRecord->Get(B::BottomLineR) && FRow == rowCount - 1) {
            edgeLine(Point(lastRowFirst.Left - 2, lastRowFirst.Bottom + 2),
                     Point(last.Right + 2, last.Bottom + 2), 4);
            for (int c = grid.GetLeftCol(); c <= grid.GetRightCol(); ++c) repaint(FRow, c);
        }
    }

    if (!FRecord->Get(B::LeftLineR) && !FRecord->Get(B::TopLineR) && !FRecord->Get(B::RightLineR) &&
        !FRecord->Get(B::BottomLineR))
        return;

    // One step from a neighbour: through its object (and so its span) when
    // the slot has one, else through the plain list index.
    enum Side { left, top, right, bottom };
    auto step = [&](int Index, Side To) {
        if (Index < 0) return -1;
        if (const TCellInfo* cell = grid.GetCellList()->Get(Index)) {
            switch (To) {
                case left:
                    return cell->LeftCell();
                case top:
                    return cell->TopCell();
                case right:
                    return cell->RightCell();
                case bottom:
                    return cell->BottomCell();
            }
        }
        switch (To) {
            case left:
                return LeftCellByIndex(Index);
            case top:
                return TopCellByIndex(Index);
            case right:
                return RightCellByIndex(Index);
            case bottom:
                return BottomCellByIndex(Index);
        }
        return -1;
    };

    // The four diagonal neighbours, whose corners a thick frame reached.
    repaintIndex(step(LeftCell(), top));
    repaintIndex(step(TopCell(), right));
    repaintIndex(step(RightCell(), bottom));
    repaintIndex(step(BottomCell(), left));

    // The cells across each side whose frame was removed, along the whole
    // edge of the merged area.
    const int rows = GetRows(), spanCols = GetCols();
    if (FRecord->Get(B::LeftLineR)) {
        for (int i = 0; i < rows; ++i) repaintIndex(step(indexAt(FRow + i, FCol), left));
        FRecord->Set(B::LeftLineR, 0);
    }
    if (FRecord->Get(B::TopLineR)) {
        for (int i = 0; i < spanCols; ++i) repaintIndex(step(indexAt(FRow, FCol + i), top));
        FRecord->Set(B::TopLineR, 0);
    }
    if (FRecord->Get(B::RightLineR)) {
        for (int i = 0; i < rows; ++i) repaintIndex(step(indexAt(FRow + i, FCol + spanCols - 1), right));
        FRecord->Set(B::RightLineR, 0);
    }
    if (FRecord->Get(B::BottomLineR)) {
        for (int i = 0; i < spanCols; ++i) repaintIndex(step(indexAt(FRow + rows - 1, FCol + i), bottom));
        FRecord->Set(B::BottomLineR, 0);
    }
}

}  // namespace kiv
