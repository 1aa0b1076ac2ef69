// TCustomKivGrid: the focus cell, its moves and the search of the next cell
// that may take the focus.
//
//   ---- Reading the focus ----   GetRow, GetCol, GetSelCell, EqualCellRect, CellFixed
//   ---- Moving the focus ----    SetRow, SetCol, SetFocusCell, SelectNext; each
//                                 runs OnLeaveCell, OnBeforeEnterCell (a veto stops
//                                 it), clears the selection, then enterFollowUp
//   ---- Searches ----            Find{Left,Right,Top,Bottom}EnterCell share
//                                 findEnterCell; IsLastTabCell
//   ---- Selection and mark ----  RestoreFocus, ClearSelection, Init
#include <algorithm>

#include "editing/InplaceEditor.h"
#include "editing/InplaceMemo.h"
#include "grid/GridFlags.h"
#include "grid/KivGrid.h"
#include "grid/KivRichEdit.h"
#include "grid/KivTitlePanel.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Paint.h"

namespace kiv {

// ---- Reading the focus ----

int TCustomKivGrid::GetRow() {
    // Derives the row from the focus index: with 5 columns, index 12 gives row 2. An index past
    // the last row, a negative index or zero columns yields -1, and then also clears FRealRow as a
    // side effect.
    if (FFocusIndex >= 0 && FCols != 0) {
        const int row = FFocusIndex / FCols;
        if (row >= 0 && row < FRows) return row;
    }
    FRealRow = -1;
    return -1;
}

// Column of the focus index, for example 12 % 5 = 2 with 5 columns; -1 when there is no focus or
// no column.
int TCustomKivGrid::GetCol() const { return FFocusIndex < 0 || FCols == 0 ? -1 : FFocusIndex % FCols; }

int TCustomKivGrid::GetRowByIndex(int Index) const { return Index < 0 || FCols == 0 ? -1 : Index / FCols; }

int TCustomKivGrid::GetColByIndex(int Index) const { return Index < 0 || FCols == 0 ? -1 : Index % FCols; }

// Replaces the position with its merge master only for a covered cell (not drawn, merge row set).
// A cell without info or a drawn cell leaves ARow and ACol unchanged.
void TCustomKivGrid::GetRealRowCol(int& ARow, int& ACol) const {
    const TCellInfo* cell = PeekCell(ARow, ACol);
    if (!cell || cell->GetNeedDraw() || cell->GetMergeRow() < 0) return;
    ARow = cell->GetMergeRow();
    ACol = cell->GetMergeCol();
}

// Resolves the focus position to its merge master, so a focus inside a merged area returns the
// master's cell.
TCellInfo* TCustomKivGrid::GetSelCell() {
    if (ErrorRowCol(FRealRow, FRealCol)) return nullptr;
    int row = FRealRow, col = FRealCol;
    GetRealRowCol(row, col);
    return Cells(row, col);
}

// Two indexes compare by screen rectangle. A cell with info is first mapped to its master and
// measured as a whole object, so any two cells of one merge compare equal.
bool TCustomKivGrid::EqualCellRect(int Index1, int Index2) {
    auto rectOf = [this](int Index) {
        int row = Index / FCols, col = Index % FCols;
        if (!PeekCell(row, col)) return GetCellRect(row, col);
        GetRealRowCol(row, col);
        return cellObjectRect(row, col);
    };
    // Checked before rectOf runs, since rectOf divides by FCols.
    if (FCols <= 0 || Index1 < 0 || Index2 < 0) return false;
    return rectOf(Index1) == rectOf(Index2);
}

// A covered cell takes its master's fix flag; when the master has no info, the cell's own flag
// decides.
bool TCustomKivGrid::CellFixed(const TCellInfo* Cell) const {
    if (!Cell) return false;
    if (!Cell->GetNeedDraw() && Cell->GetMergeRow() >= 0)
        if (const TCellInfo* master = PeekCell(Cell->GetMergeRow(), Cell->GetMergeCol()))
            return master->GetFixCell();
    return Cell->GetFixCell();
}

// With a parent form, only the form's active control counts. Without one, the code walks up the
// window parents from the focused window looking for the grid's handle.
bool TCustomKivGrid::IsActiveControl() const {
    if (const TCustomForm* form = GetParentForm(const_cast<TCustomKivGrid*>(this)))
        return form->GetActiveControl() == this;
    if (!HandleAllocated()) return false;
    for (HWND wnd = GetFocus(); wnd && IsWindow(wnd); wnd = kiv::GetParent(wnd))
        if (wnd == const_cast<TCustomKivGrid*>(this)->GetHandle()) return true;
    return false;
}

// True when keyboard focus is on the grid's window or on the window of any of its three in-place
// editors.
bool TCustomKivGrid::IsSelectionActive() const {
    if (!HandleAllocated()) return false;
    const HWND focus = GetFocus();
    return focus == const_cast<TCustomKivGrid*>(this)->GetHandle() ||
           (FEditor && FEditor->HandleAllocated() && focus == FEditor->GetHandle()) ||
           (FMemoEditor && FMemoEditor->HandleAllocated() && focus == FMemoEditor->GetHandle()) ||
           (FRichEditor && FRichEditor->HandleAllocated() && focus == FRichEditor->GetHandle());
}

// ---- Moving the focus ----

void TCustomKivGrid::enterFollowUp() {
    // Runs only while a focus cell exists. It fires the after-enter event, and under
    // kgoAlwaysShowEditor on a writable cell it repaints the old mark before opening the editor.
    // ShowBlob runs in either case.
    if (!hasFocusCell()) return;
    if (OnAfterEnterCell) OnAfterEnterCell(this, FRealRow, FRealCol);
    if (FOptions.Contains(kgoAlwaysShowEditor) && !GetCellReadOnly(FRealRow, FRealCol)) {
        RestoreFocus();
        ShowEditor();
    }
    ShowBlob();
}

// With an always-shown editor on a writable cell, only checkbox and radio cells get a mark. Every
// other cell returns before the mark is drawn.
void TCustomKivGrid::drawMovedFocus() {
    if (FOptions.Contains(kgoAlwaysShowEditor) && !GetCellReadOnly(FRealRow, FRealCol)) {
        // The editor covers the cell; only the buttons it never covers keep their mark.
        const TCellInfo* cell = PeekCell(FRealRow, FRealCol);
        if (!cell || (cell->GetCellType() != ctCheckBox && cell->GetCellType() != ctRadioButton)) return;
    }
    FPrevFocusIndex = -1;
    DrawFocusRect(GetCanvas());
}

void TCustomKivGrid::SetRow(int Row) {
    // Ignored on an empty grid or a row past the last one; a row of -1 or below means removing the
    // focus.
    if (FRows <= 0 || FCols <= 0 || Row > FRows - 1) return;
    // Any negative row removes the focus; none is ever stored below -1.
    Row = std::max(Row, -1);
    if (Row == FRealRow) return;
    // FFocusMoving stays raised until the method returns, including the return after a veto.
    RaisedFlag moving(FFocusMoving);
    // The editor closes before any event fires, so it is already closed even when the move is then
    // vetoed.
    HideEditor();
    // The focus column, or the first column when there is none yet.
    const int col = Row < 0 ? -1 : std::max(FRealCol, 0);
    // The leave event fires before the veto, so a vetoed move has still reported leaving the old
    // cell.
    if (hasFocusCell() && OnLeaveCell) OnLeaveCell(this, FRealRow, FRealCol);
    if (Row >= 0 && OnBeforeEnterCell) {
        bool canSelect = true;
        OnBeforeEnterCell(this, Row, col, canSelect);
        if (!canSelect) return;
    }
    // A bound body row brings the data set to its record.
    if (Row >= 0 && !IsMasterDBCell(Row, col) && InDBBody(Row)) SetActiveRecNo(GetActiveRow(Row));
    ClearSelection();
    RestoreFocus();
    // GetNearSelectCell may move the new focus; if it leaves no row, the focus is cleared
    // entirely.
    setFocusCell(Row, col);
    GetNearSelectCell(false);
    if (FRealRow < 0) setFocusCell(-1, -1);
    SelectRow();
    // Recomputes FFocusIndex from FRealRow and FRealCol and repaints the mark.
    InternalSetRow(true);
    enterFollowUp();
}

void TCustomKivGrid::SetCol(int Col) {
    if (FRows <= 0 || FCols <= 0 || Col > FCols - 1) return;
    Col = std::max(Col, -1);
    if (Col == FRealCol) return;
    RaisedFlag moving(FFocusMoving);
    HideEditor();
    if (hasFocusCell() && OnLeaveCell) OnLeaveCell(this, FRealRow, FRealCol);
    // The veto is asked only when a row holds the focus and the column is real; removing the focus
    // cannot be vetoed.
    if (FRealRow >= 0 && Col >= 0 && OnBeforeEnterCell) {
        bool canSelect = true;
        OnBeforeEnterCell(this, FRealRow, Col, canSelect);
        if (!canSelect) return;
    }
    ClearSelection();
    // The old focus cell paints plain once it is no longer the focus.
    const bool hadFocus = FFocusIndex >= 0;
    // Removing the focus ends here: no mark is drawn and no follow-up runs.
    if (Col < 0 || FRealRow < 0) {
        setFocusCell(-1, -1);
        if (hadFocus) RestoreFocus();
        return;
    }
    setFocusCell(FRealRow, Col);
    GetNearSelectCell(true);
    if (hadFocus) RestoreFocus();
    SelectRow();
    // Unlike drawMovedFocus, this paints the mark even when an editor is always shown.
    FPrevFocusIndex = -1;
    DrawFocusRect(GetCanvas());
    enterFollowUp();
}

void TCustomKivGrid::SetFocusCell(int ARow, int ACol) {
    // Needs a valid target. followRowRecord may rebuild the rows, so the target is checked again
    // after it.
    if (FRows <= 0 || ErrorRowCol(ARow, ACol)) return;
    RaisedFlag moving(FFocusMoving);
    const int oldIndex = FFocusIndex;
    if (hasFocusCell() && OnLeaveCell) OnLeaveCell(this, FRealRow, FRealCol);
    if (OnBeforeEnterCell) {
        bool canSelect = true;
        OnBeforeEnterCell(this, ARow, ACol, canSelect);
        if (!canSelect) return;
    }
    ClearSelection();
    if (FFocusIndex >= 0) RestoreFocus();
    followRowRecord(FRealRow, ARow, ACol);
    if (ErrorRowCol(ARow, ACol)) return;  // the rows were rebuilt without it
    // Re-entering the same index keeps an open editor; only a real move closes it.
    if (ARow * FCols + ACol != oldIndex) HideEditor();
    setFocusCell(ARow, ACol);
    SelectRow();
    RestoreFocus();
    GetNearSelectCell(true);
    ShowCell(FRealRow, FRealCol);
    drawMovedFocus();
    // When the focus cell's right edge reaches the client width, the grid scrolls one line right,
    // once.
    if (HandleAllocated() && GetCellRect(FRealRow, FRealCol).Right >= GetClientWidth()) {
        TWMScroll msg(WM_HSCROLL, SB_LINERIGHT);
        WMHScroll(msg);
    }
    // The follow-up runs only when the index actually changed.
    if (FFocusIndex != oldIndex) enterFollowUp();
}

void TCustomKivGrid::SelectNext() { InternalSelectNext(false); }

// The flag parameter is ignored; the next cell is searched rightwards and, with kgoAutoNextRowCol,
// on the following rows.
void TCustomKivGrid::InternalSelectNext(bool) {
    if (FRows <= 0 || ErrorRowCol(FRealRow, FRealCol)) return;
    RaisedFlag moving(FFocusMoving);
    const int oldIndex = FFocusIndex;
    int row = FRealRow, col = FRealCol;
    // No search from the last index. When no cell is found, the current focus is still repainted
    // and scrolled into view below.
    if (FFocusIndex < FRows * FCols - 1 && FindRightEnterCell(row, col)) {
        if (OnLeaveCell) OnLeaveCell(this, FRealRow, FRealCol);
        if (OnBeforeEnterCell) {
            bool canSelect = true;
            OnBeforeEnterCell(this, row, col, canSelect);
            if (!canSelect) return;
        }
        followRowRecord(FRealRow, row, col);
        if (ErrorRowCol(row, col)) return;
        ClearSelection();
        RestoreFocus();
        if (row * FCols + col != FFocusIndex) HideEditor();
        setFocusCell(row, col);
        SelectRow();
    }
    RestoreFocus();
    GetNearSelectCell(true);
    ShowCell(FRealRow, FRealCol);
    drawMovedFocus();
    if (HandleAllocated()) {
        UpdateWindow(GetHandle());
        // Repaints the grid and both title panels at once, so the moved mark shows before the
        // scroll check.
        for (TInnerPanel* panel : {FRowTitlePanel, FColTitlePanel})
            if (panel && panel->HandleAllocated()) UpdateWindow(panel->GetHandle());
        if (GetCellRect(FRealRow, FRealCol).Right >= GetClientWidth()) {
            TWMScroll msg(WM_HSCROLL, SB_LINERIGHT);
            WMHScroll(msg);
        }
    }
    if (FFocusIndex != oldIndex) enterFollowUp();
}

void TCustomKivGrid::InternalSetRow(bool Redraw) {
    // Recomputes the index, then reads the row and column back through GetRow and GetCol to
    // normalise them. Example: FRealRow -1, col 2, 5 columns gives index -3, so both become -1.
    if (FRealCol == -1) return;
    RestoreFocus();
    FFocusIndex = FRealRow * FCols + FRealCol;
    FRealCol = GetCol();
    FRealRow = GetRow();
    if (FEditorMode) HideEditor();
    if (Redraw && FRealRow >= 0) drawMovedFocus();
}

// ---- Searches ----

bool TCustomKivGrid::acceptCandidate(int Row, int Col, int StartIndex) {
    // Rejects fixed cells and cells with the start's rectangle (the start's own merge), then asks
    // CellCanSetFocus.
    const int index = Row * FCols + Col;
    if (const TCellInfo* cell = PeekCell(Row, Col); cell && CellFixed(cell)) return false;
    if (EqualCellRect(index, StartIndex)) return false;
    return CellCanSetFocus(index, true);
}

// Horizontal searches walk the start row, then (kgoAutoNextRowCol) the rows
// after (Step 1) or before it; vertical ones the same with columns.  The
// wrapped lines skip the cells of merges that start on the starting cell's
// master line, so a tall (wide) area is never entered twice.
bool TCustomKivGrid::findEnterCell(int& ARow, int& ACol, bool Horizontal, int Step) {
    // Example: rightward (Step 1) from (2,3) with 5 columns tries (2,4), then with
    // kgoAutoNextRowCol rows 3, 4 … from column 0.
    if (ErrorRowCol(ARow, ACol)) return false;
    const int startIndex = ARow * FCols + ACol;
    int masterRow = ARow, masterCol = ACol;
    GetRealRowCol(masterRow, masterCol);
    // These are swapped for vertical searches, so one loop serves both directions.
    const int lines = Horizontal ? FRows : FCols;  // the lines wrapped over
    const int along = Horizontal ? FCols : FRows;  // cells in a line
    auto at = [&](int Line, int Pos, int& Row, int& Col) {
        Row = Horizontal ? Line : Pos;
        Col = Horizontal ? Pos : Line;
    };
    // The start line, from the cell after the start.
    const int line0 = Horizontal ? ARow : ACol;
    for (int pos = (Horizontal ? ACol : ARow) + Step; pos >= 0 && pos < along; pos += Step) {
        int row, col;
        at(line0, pos, row, col);
        if (acceptCandidate(row, col, startIndex)) {
            ARow = row;
            ACol = col;
            return true;
        }
    }
    if (!FOptions.Contains(kgoAutoNextRowCol)) return false;
    for (int line = line0 + Step; line >= 0 && line < lines; line += Step) {
        for (int i = 0; i < along; ++i) {
            // A backward search walks each wrapped line from its far end.
            const int pos = Step > 0 ? i : along - 1 - i;
            int row, col;
            at(line, pos, row, col);
            // Skips covered cells whose master lies on the start's master line, so a tall or wide
            // merge is not entered again from its lower or right part.
            if (const TCellInfo* cell = PeekCell(row, col);
                cell && !cell->GetNeedDraw() && cell->GetMergeRow() >= 0 &&
                (Horizontal ? cell->GetMergeRow() == masterRow : cell->GetMergeCol() == masterCol))
                continue;
            if (acceptCandidate(row, col, startIndex)) {
                ARow = row;
                ACol = col;
                return true;
            }
        }
    }
    return false;
}

bool TCustomKivGrid::FindLeftEnterCell(int& ARow, int& ACol) { return findEnterCell(ARow, ACol, true, -1); }
bool TCustomKivGrid::FindRightEnterCell(int& ARow, int& ACol) { return findEnterCell(ARow, ACol, true, 1); }
bool TCustomKivGrid::FindTopEnterCell(int& ARow, int& ACol) { return findEnterCell(ARow, ACol, false, -1); }
bool TCustomKivGrid::FindBottomEnterCell(int& ARow, int& ACol) { return findEnterCell(ARow, ACol, false, 1); }

// An explicit tab target (both row and column set) on the master means the cell is never the last
// one.
bool TCustomKivGrid::IsLastTabCell(int ARow, int ACol) {
    if (ErrorRowCol(ARow, ACol)) return false;
    int r0 = ARow, c0 = ACol;
    GetRealRowCol(r0, c0);
    const TCellInfo* master = PeekCell(r0, c0);
    if (master && master->GetTabNextRow() != -1 && master->GetTabNextCol() != -1) return false;
    // The merge's width in columns; 1 without cell info.
    const int width = master ? master->GetCols() : 1;
    // Example: on the bottom row, master at column 3 spanning 2 of 5 columns: 3 + 2 = 5, so the
    // cell is last.
    if (ARow == FRows - 1 && c0 + width == FCols) return true;
    // Otherwise the cell is last only when no later row has height and no column right of the
    // merge has width.
    for (int r = ARow + 1; r < FRows; ++r)
        if (GetRowHeight(r) > 0) return false;
    for (int c = c0 + width; c < FCols; ++c)
        if (GetColWidth(c) > 0) return false;
    return true;
}

// ---- Selection and mark ----

void TCustomKivGrid::RestoreFocus() {
    // Repaints the previously marked cell without its mark. It is skipped under row select, and
    // the guard stops re-entry while the paint runs.
    if (FOptions.Contains(kgoRowSelect) || FRestoringFocus) return;
    RaisedFlag guard(FRestoringFocus);
    const int index = FPrevFocusIndex;
    // The focus cell is (Row, Col): a move may have set them before the index.
    const int focus = FRealRow >= 0 && FRealCol >= 0 ? FRealRow * FCols + FRealCol : -1;
    // Nothing to do without a previous index, when it lies outside the sheet, or when it is still
    // the focus cell.
    if (index == -1 || FCols <= 0 || index < 0 || index >= FRows * FCols || index == focus) return;
    // Cleared before painting, so a second call finds nothing to restore.
    FPrevFocusIndex = -1;
    if (!HandleAllocated()) return;
    TCanvas* canvas = GetCanvas();
    const int row = index / FCols, col = index % FCols;
    if (TCellInfo* cell = PeekCell(row, col)) {
        // The cell paints without its mark while no row holds the focus.
        const int focusRow = FRealRow;
        FRealRow = -1;
        try {
            UpdateCell(canvas, cell, 0, 0, false, false);
        } catch (...) {
            // FRealRow is put back even when painting throws.
            FRealRow = focusRow;
            throw;
        }
        FRealRow = focusRow;
    } else {
        // A cell without info is painted empty, keeping its selection state.
        UpdateEmptyCell(canvas, row, col, 0, 0, Selected(row, col), false);
    }
    // The pages line is drawn again over the repainted cell.
    DrawPagesLine(canvas);
}

void TCustomKivGrid::ClearSelection() {
    // Already cleared: nothing is reset and nothing is invalidated.
    if (FSelTop == -1 && FSelLeft == -1 && FSelBottom == -1 && FSelRight == -1) return;
    // The old rectangle is read before the bounds are reset, since it comes from them.
    const TRect old = GetSelRect();
    FDragTop = FDragLeft = FDragBottom = FDragRight = -1;
    FSelTop = FSelLeft = FSelBottom = FSelRight = -1;
    FState = gsNormal;
    // The anchor and far corner stay: they count only while a selection is set.
    // A plain invalidation: the focus mark is left to the move that follows.
    if (HandleAllocated()) kiv::InvalidateRect(GetHandle(), &old, false);
}

// Resets focus, previous mark, drag bounds, tracking points, mouse and state to their empty
// values, then closes any editor.
void TCustomKivGrid::Init() {
    FRealRow = FRealCol = -1;
    FFocusIndex = -1;
    FPrevFocusIndex = -1;
    FDragTop = FDragLeft = FDragBottom = FDragRight = -1;
    FMovingLinePoint = FTrackingPoint = TPoint{-1, -1};
    FMouseIsDown = false;
    FState = gsNormal;
    HideEditor();
}

}  // namespace kiv
