// TInnerPanel: construction and painting of the title bands.
//
// The grid's DrawTo calls the band painters (DrawLeftTopCorner, DrawTopCell,
// DrawLeftCell, DrawLastCol, DrawLastRow, DrawTop/LeftButtonDown) while it
// paints the sheet, so the bands follow the body as it scrolls; the panel's
// own Paint repaints a band alone.  Both draw on the panel's canvas: inside
// the panel's WM_PAINT it is the paint canvas clipped to the update region,
// outside it draws straight into the panel window's image.  Every title cell
// goes through DrawTitleCell (model/DrawUtils).
//
//   ---- Queries ----           rectangles, selection tests, glyphs, marks
//   ---- Band painters ----     corner, column and row titles, the last
//                               column and row with the band past them
//   ---- Pressed frame ----     the sunken look of a held title
//   ---- Paint ----             Paint, PaintNow
//   ---- Sorting ----           SortCol
#include "grid/KivTitlePanel.h"

#include <algorithm>

#include "grid/KivGrid.h"
#include "grid/KivResources.h"
#include "model/CellInfo.h"
#include "model/DrawUtils.h"
#include "model/KivColumn.h"
#include "model/TextOut.h"
#include "model/Utils.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Regions.h"
#include "platform/windows/Paint.h"

namespace kiv {

namespace {

// Overlap must be strict on both axes, so rectangles that only share an edge do not meet:
// {0,0,10,10} and {10,0,20,10} give max Left 10, min Right 10, and 10 < 10 fails. An empty
// rectangle meets nothing.
bool meets(const TRect& A, const TRect& B) {
    return std::max(A.Left, B.Left) < std::min(A.Right, B.Right) &&
           std::max(A.Top, B.Top) < std::min(A.Bottom, B.Bottom);
}

bool titledGrid(const TCustomKivGrid& Grid) {
    return Grid.GetGridType() == gtExcel || Grid.GetGridType() == gtGrid;
}

// Where the scrolling columns begin on the column-title panel (the right
// edge of the last frozen column); the scrolling rows on the row-title panel.
int scrollingColsLeft(const TCustomKivGrid& Grid) {
    return Grid.GetCellRect(0, Grid.GetFixColCount() - 1).Right;
}
int scrollingRowsTop(const TCustomKivGrid& Grid) {
    // Grid coordinates become row-band coordinates by subtracting TitleHeight, because the row
    // band's top lies at the grid's y = TitleHeight.
    return Grid.GetCellRect(Grid.GetFixRowCount() - 1, 0).Bottom - Grid.GetTitleHeight();
}

}  // namespace

// The four filter-button bitmaps are loaded once per panel and shared by every column title it
// paints.
TInnerPanel::TInnerPanel(TCustomKivGrid* AGrid, int AKind) : TCustomPanel(AGrid), FGrid(AGrid), FKind(AKind) {
    SetBevelOuter(bvNone);
    FFilterUpBmp = LoadResourceBitmap("FilterUp");
    FFilterDownBmp = LoadResourceBitmap("FilterDown");
    FFilteredUpBmp = LoadResourceBitmap("FilteredUp");
    FFilteredDownBmp = LoadResourceBitmap("FilteredDown");
    SetParent(AGrid);
    // The band starts zero-wide, so it covers nothing until it is given a width.
    SetWidth(0);
}

TInnerPanel::~TInnerPanel() = default;

// ---- Queries ----

TRect TInnerPanel::ColTitleRect(int Col) const {
    // Column-band x and grid x agree, so the grid cell's edges are used as they are. Left is moved
    // one pixel right past the divider: a cell spanning 64..128 with TitleHeight 20 gives
    // {65,0,128,20}.
    const TRect c = FGrid->GetCellRect(0, Col);
    return TRect{c.Left + 1, 0, c.Right, FGrid->GetTitleHeight()};
}

TRect TInnerPanel::RowTitleRect(int Row) const {
    // Row 0 supplies only the column's horizontal extent.
    const TRect c = FGrid->GetCellRect(Row, 0);
    const int th = FGrid->GetTitleHeight();
    // The cell is shifted up by TitleHeight into band coordinates and starts one pixel below its
    // divider. With top 40, bottom 60 and TitleHeight 20, the result is {0,21,TitleWidth,40}.
    return TRect{0, c.Top + 1 - th, FGrid->GetTitleWidth(), c.Bottom - th};
}

int TInnerPanel::GetTextTopOff() const { return FGrid->GetOptions().Contains(kgoShowColIndex) ? 4 : 0; }

TBitmap* TInnerPanel::GetSortBmp(int Col) const {
    // Only the sorting column gets an arrow, and only with kgoSorting; the ASC flag picks the up
    // bitmap.
    if (!FGrid->GetOptions().Contains(kgoSorting) || Col != FGrid->GetSortingColIndex()) return nullptr;
    return FGrid->GetSortingColASC() ? FGrid->GetSortUpBitmap() : FGrid->GetSortDownBitmap();
}

bool TInnerPanel::WholeColSelected(int Col) const {
    if (!FGrid->GetOptions().Contains(kgoAutoSelectCol)) return false;
    const TGridRegion sel = FGrid->GetSelection();
    // A FirstCol of -1 means no selection. The selection must run from row 0 to the last row to
    // count as the whole column.
    return sel.FirstCol >= 0 && Col >= sel.FirstCol && Col <= sel.LastCol && sel.FirstRow == 0 &&
           sel.LastRow == FGrid->GetRows() - 1;
}

bool TInnerPanel::WholeRowSelected(int Row) const {
    if (!FGrid->GetOptions().Contains(kgoAutoSelectRow)) return false;
    const TGridRegion sel = FGrid->GetSelection();
    return sel.FirstRow >= 0 && Row >= sel.FirstRow && Row <= sel.LastRow && sel.FirstCol == 0 &&
           sel.LastCol == FGrid->GetCols() - 1;
}

bool TInnerPanel::BoldText(int Row, int Col, int Kind) const {
    // Invoice grids never embolden titles.
    if (FGrid->GetGridType() == gtInvoice) return false;
    // Kind 1 needs the row panel and kind 2 the column panel; any other Kind, or a missing panel,
    // gives false.
    const TInnerPanel* panel = Kind == 1   ? FGrid->GetRowTitlePanel()
                               : Kind == 2 ? FGrid->GetColTitlePanel()
                                           : nullptr;
    if (!panel) return false;
    const int focusRow = FGrid->GetRealRow(), focusCol = FGrid->GetRealCol();
    // Without a valid focus cell nothing is bold, even inside a selection.
    if (focusRow < 0 || focusCol < 0) return false;
    const int index = Kind == 1 ? Row : Col;

    // The focus cell's span: the whole merged area when a merge covers it.
    int first = Kind == 1 ? focusRow : focusCol, last = first;
    // Without a stored cell, the span is the focus row or column alone.
    if (const TCellInfo* cell = FGrid->PeekCell(focusRow, focusCol)) {
        // A covered part of a merge (not drawn itself, MergeRow set) takes its span from the
        // merge's master cell.
        if (!cell->GetNeedDraw() && cell->GetMergeRow() >= 0)
            if (const TCellInfo* master = FGrid->PeekCell(cell->GetMergeRow(), cell->GetMergeCol()))
                cell = master;
        first = Kind == 1 ? cell->GetRow() : cell->GetCol();
        // A master at row 3 spanning 2 rows makes rows 3..4 bold on the row band.
        last = first + (Kind == 1 ? cell->GetRows() : cell->GetCols()) - 1;
    }
    if (index >= first && index <= last) return true;

    const TGridRegion sel = FGrid->GetSelection();
    // Any unset bound means no selection, so only the focus span counts.
    if (sel.FirstRow == -1 || sel.FirstCol == -1 || sel.LastRow == -1 || sel.LastCol == -1) return false;
    return Kind == 1 ? index >= sel.FirstRow && index <= sel.LastRow
                     : index >= sel.FirstCol && index <= sel.LastCol;
}

// ---- Band painters ----

// The title panels paint only for spreadsheet and plain grids, and only on
// a window of their own.
TCanvas* TInnerPanel::bandCanvas() {
    if (!titledGrid(*FGrid) || !HandleAllocated()) return nullptr;
    return GetCanvas();
}

void TInnerPanel::fillBand(TCanvas* Canvas, const TRect& R) {
    // An empty or inverted rectangle paints nothing.
    if (R.Right <= R.Left || R.Bottom <= R.Top) return;
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(FGrid->GetBackColor());
    Canvas->FillRect(R);
    // Without an OnDrawTitle handler the band is plain BackColor.
    if (!FGrid->OnDrawTitle) return;
    // The backdrop is painted in grid coordinates onto the grid-sized spare
    // bitmap and this panel's part of it copied back.
    TBitmap* backdrop = FGrid->GetSpareBackBitmap();
    if (!backdrop) return;
    // The spare bitmap is resized whenever it no longer matches the grid's size.
    if (backdrop->GetWidth() != FGrid->GetWidth() || backdrop->GetHeight() != FGrid->GetHeight())
        backdrop->SetSize(FGrid->GetWidth(), FGrid->GetHeight());
    // Panel coordinates are offset by the panel's position in the grid. A panel at left 30 maps R
    // {10,0,50,20} to {40,0,80,20}.
    const TRect gridRect{R.Left + GetLeft(), R.Top + GetTop(), R.Right + GetLeft(), R.Bottom + GetTop()};
    FGrid->OnDrawTitle(FGrid, backdrop->Canvas(), gridRect);
    Canvas->CopyRect(R, backdrop->Canvas(), gridRect);
}

void TInnerPanel::DrawLeftTopCorner() {
    TCanvas* canvas = bandCanvas();
    // Only the column band (kind 0) owns the corner.
    if (!canvas || FKind != 0) return;
    const int tw = FGrid->GetTitleWidth(), th = FGrid->GetTitleHeight();
    const TGridRegion sel = FGrid->GetSelection();
    // The corner shows selected only when the selection is exactly the whole sheet; an empty sheet
    // never is.
    const bool all = FGrid->GetRows() > 0 && FGrid->GetCols() > 0 &&
                     sel == TGridRegion{0, 0, FGrid->GetRows() - 1, FGrid->GetCols() - 1};
    DrawTitleCell(FGrid, this, canvas, FGrid->GetTitleLineColor(), TRect{0, 0, tw, th}, WideString(), false,
                  false, taCenter, nullptr, nullptr, FGrid->GetTitleColor(), nullptr, all, true, -1);
    if (all) {
        // The white line at y = TitleHeight continues the white top line that DrawLastRow draws on
        // the row band, whose y 0 is that same grid line.
        canvas->GetPen()->SetColor(clWhite);
        canvas->MoveTo(0, th);
        canvas->LineTo(tw, th);
    }
}

void TInnerPanel::DrawLeftCell(int Row) {
    TCanvas* canvas = bandCanvas();
    if (!canvas || FKind != 1 || Row < 0 || Row >= FGrid->GetRows()) return;
    const TRect c = FGrid->GetCellRect(Row, 0);
    const TRect r{0, c.Top, FGrid->GetTitleWidth(), c.Bottom - 1};
    // The test uses the cell's grid-coordinate rectangle against the grid's client area, so rows
    // scrolled out of view are skipped. The title itself is drawn at its band rectangle.
    if (!meets(r, TRect{0, 0, FGrid->GetClientWidth(), FGrid->GetClientHeight()})) return;
    drawRowTitle(canvas, Row, RowTitleRect(Row));
}

void TInnerPanel::DrawTopCell(int Col) {
    TCanvas* canvas = bandCanvas();
    if (!canvas || FKind != 0 || Col < 0 || Col >= FGrid->GetCols()) return;
    const TRect c = FGrid->GetCellRect(0, Col);
    const TRect r{c.Left, 0, c.Right - 1, FGrid->GetTitleHeight()};
    if (!meets(r, TRect{0, 0, FGrid->GetClientWidth(), FGrid->GetClientHeight()})) return;
    // Spreadsheet grids show column letters and plain grids show captions.
    drawColTitle(canvas, Col, FGrid->GetGridType() == gtExcel);
}

void TInnerPanel::drawRowTitle(TCanvas* Canvas, int Row, const TRect& R) {
    // Row titles show 1-based numbers and use the grid's font; they highlight when the whole row
    // is selected.
    DrawTitleCell(FGrid, this, Canvas, FGrid->GetTitleLineColor(), R, IntToStr(Row + 1), false,
                  BoldText(Row, 0, 1), taCenter, FGrid->GetFont(), nullptr, FGrid->GetTitleColor(), nullptr,
                  WholeRowSelected(Row), false, -1);
}

void TInnerPanel::drawColTitle(TCanvas* Canvas, int Col, bool IsExcel) {
    TKivColumn* column = FGrid->GetColumns(Col);
    TKivColumnTitle* title = column ? column->GetTitle() : nullptr;

    // Only the held button shows pressed: the press state belongs to the
    // panel, the column to FilterCol.
    TBitmap* filter = nullptr;
    if (FGrid->GetOptions().Contains(kgoShowFilter)) {
        const bool pressed = FFilterPressed && Col == FFilterCol;
        // Any filter type other than ftAll shows the filtered bitmaps.
        const bool active = column && column->GetFilterType() != TFilterType::ftAll;
        if (active)
            filter = pressed ? FFilteredDownBmp.get() : FFilteredUpBmp.get();
        else
            filter = pressed ? FFilterDownBmp.get() : FFilterUpBmp.get();
    }

    const TRect cell = ColTitleRect(Col);
    // A column's title object overrides the grid's title colour and font.
    const TColor fill = title ? title->GetColor() : FGrid->GetTitleColor();
    TFont* font = title ? title->GetFont() : FGrid->GetFont();
    const bool selected = WholeColSelected(Col);
    const bool bold = BoldText(0, Col, 2);
    if (IsExcel) {
        // A nonzero text offset is passed only as a flag telling DrawTitleCell that column numbers
        // share the cell.
        DrawTitleCell(FGrid, this, Canvas, FGrid->GetTitleLineColor(), cell, ColToColText(Col),
                      GetTextTopOff() != 0, bold, taCenter, font, GetSortBmp(Col), fill, filter, selected,
                      true, -1);
        const TRect c = FGrid->GetCellRect(0, Col);
        // The small number gets the cell's full width, drawn over the title just painted.
        DrawSmallText(TRect{c.Left, 0, c.Right - 1, FGrid->GetTitleHeight()}, Col);
    } else {
        DrawTitleCell(FGrid, this, Canvas, FGrid->GetTitleLineColor(), cell,
                      title ? title->GetCaption() : WideString(), false, bold,
                      title ? title->GetAlignment() : FGrid->GetColumnTitleAlign(), font, GetSortBmp(Col),
                      fill, filter, selected, true, -1);
    }
}

void TInnerPanel::DrawSmallText(const TRect& Rect, int Col) {
    if (!FGrid->GetOptions().Contains(kgoShowColIndex)) return;
    TCanvas* canvas = bandCanvas();
    if (!canvas) return;
    // The canvas font is switched to 6-point Small Fonts for the number and then given its own
    // size and name back. Later title text therefore keeps the grid's font.
    TFont* font = canvas->GetFont();
    const int size = font->GetSize();
    const WideString name = font->GetName();
    font->SetSize(6);
    font->SetName(u"Small Fonts");
    // A clear brush keeps the number from blanking the title behind it.
    canvas->GetBrush()->SetStyle(bsClear);
    CanvasTextRect(canvas, Rect, Rect.Left + 2, Rect.Top, IntToStr(Col + 1));
    font->SetSize(size);
    font->SetName(name);
}

void TInnerPanel::DrawLastCol(bool IsExcel) {
    TCanvas* canvas = bandCanvas();
    const int col = FGrid->GetCols() - 1;
    if (!canvas || FKind != 0 || col < 0) return;
    const TRect c = FGrid->GetCellRect(0, col);
    // If the last column starts past the panel's right edge, nothing remains to draw.
    if (c.Left + 1 > GetWidth()) return;
    drawColTitle(canvas, col, IsExcel);

    canvas->GetPen()->SetWidth(1);
    canvas->GetPen()->SetStyle(psSolid);
    canvas->GetPen()->SetColor(FGrid->GetTitleLineColor());
    // The last column's right divider is drawn explicitly at c.Right, and the band beyond starts
    // one pixel after it.
    canvas->MoveTo(c.Right, 0);
    canvas->LineTo(c.Right, FGrid->GetTitleHeight());
    fillBand(canvas, TRect{c.Right + 1, 0, GetWidth(), GetHeight()});
}

void TInnerPanel::DrawLastRow() {
    TCanvas* canvas = bandCanvas();
    if (!canvas || FKind != 1) return;
    const int rows = FGrid->GetRows(), cols = FGrid->GetCols();
    const TGridRegion sel = FGrid->GetSelection();
    const bool all = rows > 0 && cols > 0 && sel == TGridRegion{0, 0, rows - 1, cols - 1};
    TPen* pen = canvas->GetPen();
    pen->SetWidth(1);
    pen->SetStyle(psSolid);
    pen->SetMode(pmCopy);
    // With the whole sheet selected, the top edge is white, matching the corner's bottom line.
    pen->SetColor(all ? clWhite : FGrid->GetTitleLineColor());
    canvas->MoveTo(0, 0);
    canvas->LineTo(FGrid->GetTitleWidth() + 1, 0);

    const int row = rows - 1;
    if (row < 0) return;
    const int th = FGrid->GetTitleHeight();
    const TRect c = FGrid->GetCellRect(row, 0);
    // If the last row ends below the panel, the band past it is not drawn.
    if (c.Bottom - th > GetHeight()) return;

    fillBand(canvas, TRect{0, c.Bottom - th, GetWidth(), GetHeight()});
    // This rectangle runs one pixel lower than RowTitleRect would.
    drawRowTitle(canvas, row, TRect{0, c.Top + 1 - th, FGrid->GetTitleWidth(), c.Bottom + 1 - th});
    // The cell's own bottom edge went one pixel low; the band covers it and
    // the line above is the last row's single bottom edge.
    pen->SetWidth(1);
    pen->SetStyle(psSolid);
    pen->SetMode(pmCopy);
    pen->SetColor(FGrid->GetTitleLineColor());
    canvas->MoveTo(0, c.Bottom - th);
    canvas->LineTo(FGrid->GetTitleWidth(), c.Bottom - th);
    fillBand(canvas, TRect{0, c.Bottom + 1 - th, GetWidth(), GetHeight()});
}

// ---- Pressed frame ----

void TInnerPanel::drawPressedFrame(const TRect& R, bool Focused, bool AtPress) {
    TCanvas* canvas = bandCanvas();
    if (!canvas) return;
    TPen* pen = canvas->GetPen();
    pen->SetStyle(psSolid);
    pen->SetMode(pmCopy);
    pen->SetWidth(Focused ? 1 : 2);
    // A focused title gets a thin black edge; any other gets a 2-pixel grey one.
    pen->SetColor(Focused ? clBlack : static_cast<TColor>(0x808080));
    canvas->MoveTo(R.Left, R.Bottom);
    canvas->LineTo(R.Left, R.Top);
    canvas->LineTo(R.Right, R.Top);
    pen->SetWidth(1);
    pen->SetColor(AtPress ? clBtnHighlight : clWhite);
    canvas->MoveTo(R.Right, R.Top);
    canvas->LineTo(R.Right, R.Bottom);
    // LineTo stops short of its end point, so ending at Left - 1 closes the bottom edge at the
    // Left pixel.
    canvas->LineTo(R.Left - 1, R.Bottom);
}

void TInnerPanel::DrawTopButtonDown() {
    if (FKind != 0 || !FButtonDown || FDownCol < 0 || FDownCol >= FGrid->GetCols()) return;
    // The press point is mapped again in grid coordinates. After a scroll that puts another column
    // under it, no frame is drawn.
    const TPoint p{FDownPos.X + GetLeft(), FDownPos.Y + GetTop()};
    int row = -1, col = -1;
    FGrid->RealCellFromPoint(p, row, col);
    // Wholly selected columns show their highlight instead of a frame, and a press inside the
    // corner's width frames nothing.
    if (col != FDownCol || WholeColSelected(FDownCol) || p.X <= FGrid->GetTitleWidth()) return;
    drawPressedFrame(ColTitleRect(FDownCol), FDownCol == FGrid->GetRealCol(), false);
}

void TInnerPanel::DrawLeftButtonDown() {
    if (FKind != 1 || !FButtonDown || FDownRow < 0 || FDownRow >= FGrid->GetRows()) return;
    const TPoint p{FDownPos.X + GetLeft(), FDownPos.Y + GetTop()};
    int row = -1, col = -1;
    FGrid->RealCellFromPoint(p, row, col);
    if (row != FDownRow || WholeRowSelected(FDownRow)) return;
    drawPressedFrame(RowTitleRect(FDownRow), FDownRow == FGrid->GetRealRow(), false);
}

// ---- Paint ----

void TInnerPanel::Paint() {
    TCanvas* canvas = bandCanvas();
    if (canvas) {
        const int rows = FGrid->GetRows(), cols = FGrid->GetCols();
        // An empty sheet has no titles; the whole band becomes background.
        if (rows < 1 || cols < 1) {
            fillBand(canvas, TRect{0, 0, GetClientWidth(), GetClientHeight()});
            return;
        }
        const int width = GetWidth(), height = GetHeight();
        if (FKind == 0) {
            DrawLeftTopCorner();
            const bool frozen = FGrid->CheckFixColCount();
            const TSavedClip keep(canvas);
            if (frozen) {
                // The frozen titles under their own clip, then the scrolling
                // ones right of them, so neither paints over the other.
                IntersectClipRect(canvas, 0, 0, scrollingColsLeft(*FGrid) + 1, FGrid->GetTitleHeight() + 1);
                for (int c = 0; c <= FGrid->GetFixRightCol() && c < cols; ++c) DrawTopCell(c);
                keep.Restore();
                IntersectClipRect(canvas, scrollingColsLeft(*FGrid), 0, width, height);
            }
            // One column past RightCol is included so a partly visible column is painted, capped
            // at the last column.
            const int last = std::min(FGrid->GetRightCol() + 1, cols - 1);
            for (int c = std::max(FGrid->GetLeftCol(), FGrid->GetFixColCount()); c <= last; ++c)
                DrawTopCell(c);
            DrawLastCol(FGrid->GetGridType() == gtExcel);
        } else {
            const bool frozen = FGrid->CheckFixRowCount();
            const TSavedClip keep(canvas);
            if (frozen) {
                // Frozen rows are painted without a clip of their own. Only the scrolling rows are
                // clipped below them.
                for (int r = 0; r <= FGrid->GetFixBottomRow() && r < rows; ++r) DrawLeftCell(r);
                IntersectClipRect(canvas, 0, scrollingRowsTop(*FGrid), width, height);
            }
            // The range stops at rows - 2 because DrawLastRow paints the last row. With 10 rows
            // and BottomRow 9, the loop ends at 8.
            const int last = std::min(FGrid->GetBottomRow() + 1, rows - 2);
            for (int r = std::max(FGrid->GetTopRow(), FGrid->GetFixRowCount()); r <= last; ++r)
                DrawLeftCell(r);
            DrawLastRow();
        }
    }
    // The pressed frame is painted last so it stays over the title just repainted.
    if (FButtonDown) {
        if (FKind == 0)
            DrawTopButtonDown();
        else
            DrawLeftButtonDown();
    }
}

void TInnerPanel::PaintNow() {
    if (!HandleAllocated()) return;
    // The window DC is taken outside WM_PAINT, so no update region clips it. It is released on
    // both the normal and the exceptional exit.
    HDC dc = GetDC(GetHandle());
    if (!dc) return;
    try {
        PaintWindow(dc);
    } catch (...) {
        ReleaseDC(GetHandle(), dc);
        throw;
    }
    ReleaseDC(GetHandle(), dc);
}

// ---- Sorting ----

void TInnerPanel::SortCol(int Col, bool Ascending) {
    // Out-of-range columns are ignored.
    if (Col < 0 || Col >= FGrid->GetCols()) return;
    const int old = FGrid->GetSortingColIndex();
    if (Col != old) {
        // The index is cleared before the old title is repainted, so that repaint draws it without
        // an arrow.
        FGrid->SetSortingColIndex(-1);
        if (old >= 0 && old < FGrid->GetCols()) FGrid->UpdatePanelRect(2, FGrid->GetCellRect(0, old));
        FGrid->SetSortingColIndex(Col);
    }
    FGrid->SetSortingColASC(Ascending);
    // The new column's title is always repainted, since the direction may have changed even when
    // the column did not.
    FGrid->UpdatePanelRect(2, FGrid->GetCellRect(0, Col));
}

}  // namespace kiv
