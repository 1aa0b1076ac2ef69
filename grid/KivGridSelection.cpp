// TCustomKivGrid: the incremental painters of selection and focus.  While
// the user drags out a selection, moves the focus or drags a border, only
// the cells whose look changes are repainted, straight on the grid's
// canvas; the dragged border shows as a dotted XOR line that a second draw
// removes.  Also the clip that keeps one repainted cell out of the frozen
// bands, the re-application of a cell's borders and a few small settings.
#include "grid/KivGridSelection.h"

#include <algorithm>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/windows/Cursors.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"

namespace kiv {

namespace {

// The overlap of two blocks; FirstRow -1 when they do not meet.
TGridRegion overlap(const TGridRegion& A, const TGridRegion& B) {
    TGridRegion r{std::max(A.FirstRow, B.FirstRow), std::max(A.FirstCol, B.FirstCol),
                  std::min(A.LastRow, B.LastRow), std::min(A.LastCol, B.LastCol)};
    if (r.FirstRow > r.LastRow || r.FirstCol > r.LastCol || r.FirstRow < 0 || r.FirstCol < 0) return {};
    return r;
}

bool holds(const TGridRegion& R, int Row, int Col) {
    // A region whose FirstRow is below 0 holds no cell.
    return R.FirstRow >= 0 && Row >= R.FirstRow && Row <= R.LastRow && Col >= R.FirstCol && Col <= R.LastCol;
}

}  // namespace

// ---- Clipping one cell out of the frozen bands ----

bool NarrowClip(TCanvas* Canvas, HRGN Region, int& Saved, const TRect& Clip) {
    // GetClipRgn copies the current clip into Region and returns 1 if a clip existed, 0 if none
    // existed, or -1 on failure. With no canvas or region, Saved is -1 and nothing is narrowed.
    Saved = Canvas && Region ? GetClipRgn(Canvas, Region) : -1;
    if (Saved < 0) return false;
    IntersectClipRect(Canvas, Clip.Left, Clip.Top, Clip.Right, Clip.Bottom);
    return true;
}

void RestoreClip(TCanvas* Canvas, HRGN Region, int Saved) {
    // 0 means there was no clip, so it is removed; a positive value puts the saved region back.
    // Region is deleted in every case, because GDI selects a copy of it.
    if (Canvas && Saved == 0)
        SelectClipRgn(Canvas, nullptr);
    else if (Canvas && Saved > 0)
        SelectClipRgn(Canvas, Region);
    if (Region) DeleteObject(Region);
}

// A true result means the canvas clip was narrowed, and the caller must then call
// RestoreUpdateRegion with the same Region and Saved.
bool TCustomKivGrid::SaveUpdateRegion(int Row, int Col, HRGN& Region, int& Saved) {
    Region = nullptr;
    Saved = -1;
    const bool frozenRows = CheckFixRowCount(), frozenCols = CheckFixColCount();
    if ((!frozenRows && !frozenCols) || ErrorRowCol(Row, Col)) return false;
    // A covered slot is placed by its merged master's position.
    if (const TCellInfo* cell = PeekCell(Row, Col); cell && !cell->GetNeedDraw()) {
        Row = cell->GetMergeRow();
        Col = cell->GetMergeCol();
    }
    const bool inRows = frozenRows && Row < FFixRowCount, inCols = frozenCols && Col < FFixColCount;
    // A cell in the frozen corner, or in the only frozen band there is, has nothing drawn over it,
    // so it stays unclipped.
    if ((inCols && !frozenRows) || (inRows && inCols) || (inRows && !frozenCols)) return false;

    // The rectangle of cell 0,0 gives where the drawn page starts, for directions that have no
    // frozen band.
    const TRect origin = GetCellRect(0, 0);
    const int frozenRight = frozenCols ? GetCellRect(0, FFixColCount - 1).Right : origin.Left;
    const int frozenBottom = frozenRows ? GetCellRect(FFixRowCount - 1, 0).Bottom : origin.Top;
    TRect clip{0, 0, GetClientWidth(), GetClientHeight()};
    // A frozen-row cell is clipped to the right of the frozen columns, a frozen-column cell below
    // the frozen rows, and a body cell on both sides.
    if (inRows) {
        clip.Left = frozenRight;
        clip.Top = origin.Top;
    } else if (inCols) {
        clip.Left = origin.Left;
        clip.Top = frozenBottom;
    } else {
        clip.Left = frozenCols ? frozenRight : origin.Left;
        clip.Top = frozenRows ? frozenBottom : origin.Top;
    }

    // A clip that could not be saved could not be put back either: it is
    // then left whole rather than narrowed for good.
    Region = CreateRectRgn(0, 0, 0, 0);
    if (!NarrowClip(GetCanvas(), Region, Saved, clip)) {
        if (Region) DeleteObject(Region);
        Region = nullptr;
        return false;
    }
    return true;
}

void TCustomKivGrid::RestoreUpdateRegion(HRGN Region, int Saved) { RestoreClip(GetCanvas(), Region, Saved); }

// ---- Focus mark ----

void TCustomKivGrid::DrawFocusRect(TCanvas* Canvas) {
    // The previous focus cell is repainted plain first, then the new one is drawn with its mark.
    if (!HandleAllocated() || !Canvas) return;
    const int total = FRows * FCols;
    const bool hasFocus = FRealRow >= 0 && FRealCol >= 0 && !ErrorRowCol(FRealRow, FRealCol);
    // Example: with FCols 10, row 3 and column 4 give 34, and below 34 / 10 = 3 and 34 % 10 = 4
    // recover the cell.
    const int focusIndex = hasFocus ? FRealRow * FCols + FRealCol : -1;
    // The bound against the cell count skips an index that is no longer in the grid.
    if (FPrevFocusIndex != -1 && FPrevFocusIndex != focusIndex && FPrevFocusIndex < total && FCols > 0) {
        const int row = FPrevFocusIndex / FCols, col = FPrevFocusIndex % FCols;
        if (TCellInfo* cell = PeekCell(row, col))
            UpdateCell(Canvas, cell, 0, 0, false, false);
        else
            UpdateEmptyCell(Canvas, row, col, 0, 0, Selected(row, col), false);
    }
    // This is cleared before the early returns, so a skipped draw leaves no stale index to erase
    // later.
    FPrevFocusIndex = -1;

    if (!hasFocus || FOptions.Contains(kgoRowSelect) || FUpdateCount > 0 || FSizingLayout || FEditorMode ||
        !CellCanSetFocus(focusIndex, false))
        return;

    TCellInfo* cell = PeekCell(FRealRow, FRealCol);
    TGridRegion area{FRealRow, FRealCol, FRealRow, FRealCol};
    // For a merged cell the focus area is the master's whole block.
    if (cell) {
        const TCellInfo* master =
            cell->GetNeedDraw() ? cell : PeekCell(cell->GetMergeRow(), cell->GetMergeCol());
        if (master)
            area = {master->GetRow(), master->GetCol(), master->GetRow() + master->GetRows() - 1,
                    master->GetCol() + master->GetCols() - 1};
    }
    // A focus scrolled away behind frozen rows is not drawn; for columns, FForceFocus draws it
    // anyway.
    if (CheckFixRowCount() && area.FirstRow >= FFixRowCount && area.LastRow < FTopRow) return;
    if (CheckFixColCount() && area.FirstCol >= FFixColCount && area.LastCol < FLeftCol && !FForceFocus)
        return;
    // An in-place editor or a control placed on a cell holds the focus.
    if (const TCustomForm* form = GetParentForm(this)) {
        const TWinControl* active = form->GetActiveControl();
        if (active && active->GetParent() == this) return;
    }

    // The look of the focus comes from the cell painters; this routine only picks what to repaint.
    if (cell)
        UpdateCell(Canvas, cell, 0, 0, false, false);
    else
        UpdateEmptyCell(Canvas, FRealRow, FRealCol, 0, 0, Selected(FRealRow, FRealCol), false);
    // The index is kept so that the next call can erase this mark.
    FPrevFocusIndex = focusIndex;
    DrawPagesLine(Canvas);
}

// ---- Rubber-band selection ----

bool TCustomKivGrid::repaintSelectionRegion(TCanvas* Canvas, const TGridRegion& Region,
                                            const TGridRegion& Area, const TGridRegion* Keep, bool IsSelected,
                                            bool All) {
    // Cells in Region ∩ Area are repainted, skipping those in Keep. A true result from any draw
    // stops all further painting and is passed up.
    const TGridRegion part = overlap(Region, Area);
    if (part.FirstRow < 0) return false;
    for (int r = part.FirstRow; r <= part.LastRow; ++r) {
        for (int c = part.FirstCol; c <= part.LastCol; ++c) {
            const bool focus = r == FRealRow && c == FRealCol;
            // When selecting, cells already in the old drag are skipped, unless they are the focus
            // cell or All is set. When deselecting, cells still in the new selection are skipped.
            if (IsSelected ? (!focus && !All && Keep && holds(*Keep, r, c)) : holds(*Keep, r, c)) continue;
            TCellInfo* cell = PeekCell(r, c);
            if (cell && !cell->GetNeedDraw()) {
                // A covered slot paints its whole merged area: once is enough
                // when its left or upper neighbour in the part paints it.
                const int masterRow = cell->GetMergeRow(), masterCol = cell->GetMergeCol();
                // A covered slot is skipped when the neighbour to its left or above is in this
                // part and not kept, because that neighbour paints the same merged area.
                if (!focus &&
                    ((c > masterCol && c - 1 >= part.FirstCol && !(Keep && holds(*Keep, r, c - 1))) ||
                     (r > masterRow && r - 1 >= part.FirstRow && !(Keep && holds(*Keep, r - 1, c)))))
                    continue;
            }
            // A group header shows selected only when its own cell is: a
            // selection passing through the row takes in covered cells alone.
            const bool selected = cell && !cell->GetNeedDraw() && !selectionSpan(cell)
                                      ? Selected(cell->GetMergeRow(), cell->GetMergeCol())
                                      : IsSelected;
            HRGN region = nullptr;
            int saved = -1;
            // The clip is narrowed per cell and restored on both the normal and the exception
            // path, so a failing draw leaves the canvas clip as it was.
            const bool clipped = SaveUpdateRegion(r, c, region, saved);
            bool stop;
            try {
                stop = cell ? DrawFocusSelectCell(Canvas, cell, selected, 0, 0)
                            : DrawEmptyCell(Canvas, r, c, 0, 0, IsSelected, false);
            } catch (...) {
                if (clipped) RestoreUpdateRegion(region, saved);
                throw;
            }
            if (clipped) RestoreUpdateRegion(region, saved);
            if (stop) return true;
        }
    }
    return false;
}

// The new selection runs from the anchor to Row, Col and is widened over merged blocks at both
// ends. Only its difference from the old drag block is repainted: first the deselected cells, then
// the newly selected ones.
void TCustomKivGrid::DrawSelection(TCellInfo* Cell, int Row, int Col) {
    if (ErrorRowCol(Row, Col) || ErrorRowCol(FAnchorRow, FAnchorCol)) return;
    // A negative key state means Ctrl is down; the body band then repaints every selected cell.
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    FFarRow = Row;
    FFarCol = Col;
    const auto lastOf = [this](const TCellInfo* C, int& LastRow, int& LastCol) {
        if (!C || !selectionSpan(C)) return;
        if (!C->GetNeedDraw()) C = PeekCell(C->GetMergeRow(), C->GetMergeCol());
        if (!C) return;
        LastRow = std::max(LastRow, C->GetRow() + C->GetRows() - 1);
        LastCol = std::max(LastCol, C->GetCol() + C->GetCols() - 1);
    };
    int targetRow = Row, targetCol = Col;
    lastOf(Cell, targetRow, targetCol);
    // Example: anchor 2,3 and target 5,1 give rows 2..5 and columns 1..3 before merged blocks
    // widen them.
    int lastRow = std::max(FAnchorRow, targetRow), lastCol = std::max(FAnchorCol, targetCol);
    lastOf(PeekCell(FAnchorRow, FAnchorCol), lastRow, lastCol);
    const TGridRegion sel =
        InternalGetSelection(std::min(FAnchorRow, targetRow), std::min(FAnchorCol, targetCol),
                             std::min(lastRow, FRows - 1), std::min(lastCol, FCols - 1));
    FSelTop = sel.FirstRow;
    FSelLeft = sel.FirstCol;
    FSelBottom = sel.LastRow;
    FSelRight = sel.LastCol;
    const TGridRegion drag{FDragTop, FDragLeft, FDragBottom, FDragRight};
    // An unchanged selection repaints nothing.
    if (sel == drag) return;

    TCanvas* canvas = GetCanvas();
    if (HandleAllocated() && canvas && canvas->HandleAllocated()) {
        // The screen regions in paint order: frozen corner, frozen rows,
        // frozen columns, body.
        const bool frozenRows = CheckFixRowCount(), frozenCols = CheckFixColCount();
        struct Band {
            TGridRegion Region;
            bool Body;
        };
        std::vector<Band> bands;
        if (frozenRows && frozenCols) bands.push_back({{0, 0, FFixBottomRow, FFixRightCol}, false});
        if (frozenRows) bands.push_back({{0, FLeftCol, FFixBottomRow, FRightCol}, false});
        if (frozenCols) bands.push_back({{FTopRow, 0, FBottomRow, FFixRightCol}, false});
        bands.push_back({{FTopRow, FLeftCol, FBottomRow, FRightCol}, true});
        bool stop = false;
        // A FirstRow below 0 means there was no earlier drag, so the deselect pass is skipped and
        // the select pass keeps nothing back.
        if (drag.FirstRow >= 0)
            for (const Band& b : bands)
                if (!stop) stop = repaintSelectionRegion(canvas, b.Region, drag, &sel, false, false);
        for (const Band& b : bands)
            if (!stop)
                stop = repaintSelectionRegion(canvas, b.Region, sel, drag.FirstRow >= 0 ? &drag : nullptr,
                                              true, b.Body && ctrl);
    }
    // These are stored even when nothing could be painted, so the next call compares against this
    // selection.
    FDragTop = sel.FirstRow;
    FDragLeft = sel.FirstCol;
    FDragBottom = sel.LastRow;
    FDragRight = sel.LastCol;
}

TRect TCustomKivGrid::GetSelRect() {
    int top = FSelTop, left = FSelLeft, bottom = FSelBottom, right = FSelRight;
    // With no selection the focus cell stands in.
    if (top == -1) top = bottom = FRealRow, left = right = FRealCol;
    if (top < 0 || left < 0) return TRect();
    // A selection that starts in rows scrolled away behind the frozen rows is cut at the first
    // visible row.
    if (CheckFixRowCount() && top >= FFixRowCount && top < FTopRow) top = FTopRow;
    if (CheckFixColCount() && left >= FFixColCount && left < FLeftCol) left = FLeftCol;
    return RegionRect(top, left, bottom, right);
}

// ---- Moving line ----

void TCustomKivGrid::DrawMovingLine(TPoint P1, TPoint P2) {
    TCanvas* canvas = GetCanvas();
    if (!canvas || !canvas->HandleAllocated()) return;
    TPen* pen = canvas->GetPen();
    // The pen is saved and restored, so the dotted XOR settings do not carry into later painting.
    TPen saved;
    saved.Assign(*pen);
    pen->SetStyle(psDot);
    pen->SetWidth(1);
    pen->SetColor(clBlack);
    // With XOR, drawing the same line twice restores the pixels; that is how the line is removed.
    pen->SetMode(pmXor);
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->MoveTo(P1.X, P1.Y);
    canvas->LineTo(P2.X, P2.Y);
    pen->Assign(saved);
}

void TCustomKivGrid::CancelMode() {
    if (FState != gsRowSizing && FState != gsColSizing) {
        FState = gsNormal;
        return;
    }
    // The line is drawn again at the last point, from the top margin to the page's end less the
    // shadow and the bottom margin, shifted by the origin; with XOR this removes it.
    if (FMovingLinePoint != TPoint{-1, -1}) {
        const int shadow = ShadowWidth();
        if (FState == gsColSizing)
            DrawMovingLine({FMovingLinePoint.X, FTopMargin + FOriginY},
                           {FMovingLinePoint.X, FTotalHeight - shadow - FBottomMargin + FOriginY});
        else
            DrawMovingLine({FLeftMargin + FOriginX, FMovingLinePoint.Y},
                           {FTotalWidth - shadow - FRightMargin + FOriginX, FMovingLinePoint.Y});
    }
    FSizingRow = FSizingCol = -1;
    // The drag block collapses onto the anchor cell.
    FDragTop = FDragBottom = FAnchorRow;
    FDragLeft = FDragRight = FAnchorCol;
    FTrackingPoint = FMovingLinePoint = TPoint{-1, -1};
    FState = gsNormal;
    // The cross cursor comes from Screen when it exists, otherwise from FCrossCursor.
    kiv::SetCursor(Screen ? Screen->GetCursors(crCross) : FCrossCursor);
}

void TCustomKivGrid::WMCancelMode(TMessage& Message) {
    // The base handler runs first; during destruction nothing more is done.
    TCustomControl::Dispatch(Message);
    if (FDestroying) return;
    stopDragTimer();  // a cancelled press ends its drag selection's ticks too
    CancelMode();
}

// ---- Settings ----

void TCustomKivGrid::SetShadowColor(TColor Value) {
    if (Value == FShadowColor) return;
    FShadowColor = Value;
    Invalidate();
}

// Negative values are stored as 0.
void TCustomKivGrid::SetMovingOnRow(int Value) { FResizeColOnRow = std::max(0, Value); }

void TCustomKivGrid::SetMovingOnCol(int Value) { FResizeRowOnCol = std::max(0, Value); }

// ---- Borders ----

void TCustomKivGrid::ResetCellFrame(TCellInfo* Cell) {
    // Each line flag that is off, and each frame flag that is on, is set to the opposite value and
    // then back. It keeps its stored value, but its setter runs again, inside one update batch.
    if (!Cell) return;
    IncUpdateCount();
    try {
        // The stored flags, not the grouped look: a line hidden by grouping
        // must come back as it was.
        if (!Cell->InternalTopLine()) Cell->SetTopLine(true), Cell->SetTopLine(false);
        if (!Cell->GetLeftLine()) Cell->SetLeftLine(true), Cell->SetLeftLine(false);
        if (!Cell->InternalBottomLine()) Cell->SetBottomLine(true), Cell->SetBottomLine(false);
        if (!Cell->GetRightLine()) Cell->SetRightLine(true), Cell->SetRightLine(false);
        if (Cell->GetTopFrame()) Cell->SetTopFrame(false), Cell->SetTopFrame(true);
        if (Cell->GetLeftFrame()) Cell->SetLeftFrame(false), Cell->SetLeftFrame(true);
        if (Cell->GetRightFrame()) Cell->SetRightFrame(false), Cell->SetRightFrame(true);
    } catch (...) {
        // The exception path lowers the count too, so the batch stays balanced before the
        // exception is rethrown.
        LowerUpdateCount();
        throw;
    }
    LowerUpdateCount();
    // Outside the batch, so that this last change repaints.
    if (Cell->GetBottomFrame()) Cell->SetBottomFrame(false), Cell->SetBottomFrame(true);
}

// ---- In-place rich editor ----

TInplaceRichEdit* TCustomKivGrid::GetRichEdit() const {
    // The rich editor is returned only while editing with it and while it is visible; otherwise
    // the result is null.
    if (!FEditorMode || FEditControlType != ectRichEdit || !FRichEditor || !EditorVisible(ectRichEdit))
        return nullptr;
    return FRichEditor;
}

void TCustomKivGrid::RichEditSelectionChange(TObject*) {
    // The event fires only while GetRichEdit gives an editor.
    if (GetRichEdit() && OnRichEditSelectionChange) OnRichEditSelectionChange(this);
}

}  // namespace kiv
