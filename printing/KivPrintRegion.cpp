// TKivPrint: regions of cells on paper.  CopyRect clips the canvas to one
// region of a sheet and runs DrawPrn, which draws the region's cells in two
// passes, contents first and frames second, so that lines lie over every
// cell.  The cell painters here do the least a printed cell needs (back
// colour, one line of display text, plain grid lines); the column titles
// are plain captioned boxes.
//
//   ---- Regions ----   CopyRect, DrawPrn (the merged-cell rule)
//   ---- Painters ----  DrawCell, DrawEmptyCell, the two frame painters
//   ---- Titles ----    DrawColumnTitles
#include <algorithm>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Regions.h"
#include "platform/print/PrintUnits.h"
#include "printing/KivPrint.h"

namespace kiv {

namespace {

int scaledEdge(int Value, int Offset, double Scale, int Origin) {
    return static_cast<int>(RoundHalfAway(static_cast<Extended>(Value - Offset) * Scale)) + Origin;
}

}  // namespace

// ---- Regions ----

void TKivPrint::CopyRect(TCanvas* Canvas, const TRect& Area, bool DrawBottomLine, int /*PageIndex*/,
                         const TRect& Page) {
    FCurrentPageRect = Page;
    const int d = Delta(FScaleX);
    // Put back on every way out, an exception from a painter or an event
    // included.
    TSavedClip saved(Canvas);
    IntersectClipRect(Canvas, Area.Left - d, Area.Top - d, Area.Right + d + 1,
                      DrawBottomLine ? Area.Bottom + d + 1 : Area.Bottom);
    DrawPrn(Canvas, Page.Right - Page.Left, !FColorPrinter, FScaleX, FScaleY, Area.Left, Area.Top, Page.Left,
            Page.Top, Page.Bottom - Page.Top);
}

void TKivPrint::DrawPrn(TCanvas* Canvas, int PageWidth, bool BlackWhite, double ScaleX, double ScaleY,
                        int OriginX, int OriginY, int OffsetX, int OffsetY, int PageHeight) {
    if (!FKivGrid || FKivGrid->GetRows() <= 0 || FKivGrid->GetCols() <= 0) return;
    if (PageWidth <= 0 || PageHeight <= 0) return;
    TCustomKivGrid& grid = *FKivGrid;
    // Every print rectangle starts at row 0, column 0: the page's own
    // corner is the whole offset (no screen origin, no sheet margins).
    Canvas->GetPen()->SetMode(pmCopy);
    const TRect view = CalPrintViewRegion(PageWidth, PageHeight, OffsetX, OffsetY);
    const int firstRow = view.Left, firstCol = view.Top, lastRow = view.Right, lastCol = view.Bottom;
    FPrintCellRange = TRect{firstCol, firstRow, lastCol, lastRow};
    if (OnPrintCell) OnPrintCell(this, FPrintCellRange);

    auto canvasRect = [&](int Row, int Col, int Rows, int Cols) {
        const TRect first = grid.GetCellPrintRect(Row, Col);
        const TRect last = grid.GetCellPrintRect(Row + Rows - 1, Col + Cols - 1);
        return TRect{scaledEdge(first.Left, OffsetX, ScaleX, OriginX),
                     scaledEdge(first.Top, OffsetY, ScaleY, OriginY),
                     scaledEdge(last.Right, OffsetX, ScaleX, OriginX),
                     scaledEdge(last.Bottom, OffsetY, ScaleY, OriginY)};
    };
    const int penWidth = static_cast<int>(RoundHalfAway(ScaleX));
    // A covered cell is drawn only as the first visible cell of an area
    // whose master lies outside the range: then the whole area is drawn from
    // it with the master's contents.
    for (int pass = 0; pass < 2; ++pass) {
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int col = firstCol; col <= lastCol; ++col) {
                TCellInfo* cell = grid.PeekCell(row, col);
                TCellInfo* drawn = cell;
                TRect r;
                if (cell && !cell->GetNeedDraw() && cell->GetMergeRow() >= 0 && cell->GetMergeCol() >= 0) {
                    const int mr = cell->GetMergeRow(), mc = cell->GetMergeCol();
                    if ((col > mc && col - 1 >= firstCol) || (row > mr && row - 1 >= firstRow)) continue;
                    drawn = grid.PeekCell(mr, mc);
                    if (!drawn) continue;
                    r = canvasRect(mr, mc, drawn->GetRows(), drawn->GetCols());
                } else if (cell) {
                    r = canvasRect(row, col, cell->GetRows(), cell->GetCols());
                } else {
                    r = canvasRect(row, col, 1, 1);
                }
                Canvas->GetBrush()->SetStyle(bsSolid);
                Canvas->GetPen()->SetColor(grid.GetLineColor());
                Canvas->GetPen()->SetWidth(penWidth);
                if (pass == 0) {
                    if (drawn)
                        DrawCell(Canvas, drawn, r, BlackWhite);
                    else
                        DrawEmptyCell(Canvas, row, col, r, BlackWhite);
                } else {
                    if (drawn)
                        DrawCellFrame(Canvas, drawn, r, BlackWhite);
                    else
                        DrawEmptyCellFrame(Canvas, row, col, r, BlackWhite);
                }
            }
        }
    }
    // Last, the objects anchored to cells, over everything the passes drew.
    drawCellObjects(Canvas, PageWidth, ScaleX, ScaleY, OriginX, OriginY, OffsetX, OffsetY, PageHeight);
}

// ---- Painters ----

// The font at the canvas's scale: its screen height times ScaleY, whether
// or not the printer is printing.
void TKivPrint::assignPaperFont(TCanvas* Canvas, const TFont* Font) {
    struct Restore {
        bool& Flag;
        bool Old;
        ~Restore() { Flag = Old; }
    } restore{FPrinting, FPrinting};
    FPrinting = false;
    AssignFont(Canvas, Font, nullptr);
}

void TKivPrint::DrawCell(TCanvas* Canvas, TCellInfo* Cell, const TRect& R, bool BlackWhite) {
    if (!BlackWhite) {
        Canvas->GetBrush()->SetColor(GetCellDrawColor(Cell->GetRow(), Cell->GetCol()));
        Canvas->FillRect(R);
    }
    DrawCellText(Canvas, Cell, R, R, R, Canvas->GetBrush()->GetColor());
}

void TKivPrint::DrawEmptyCell(TCanvas* Canvas, int Row, int Col, const TRect& R, bool BlackWhite) {
    if (!BlackWhite) {
        Canvas->GetBrush()->SetColor(GetCellDrawColor(Row, Col));
        Canvas->FillRect(R);
    }
    DrawEmptyCellText(Canvas, Row, Col, R, R, R, Canvas->GetBrush()->GetColor());
}

namespace {

// Grid lines along the right and bottom edges, and along the left and top
// where the cell opens the printed range, so neighbours share one line.
// Each line is a filled band of the pen's width centred on the edge, with
// square ends: one rectangle on paper.
void gridLines(TCanvas* Canvas, const TRect& R, bool Left, bool Top, bool Right, bool Bottom) {
    const int width = std::max(1, Canvas->GetPen()->GetWidth());
    const int before = width / 2;
    TBrush* brush = Canvas->GetBrush();
    brush->SetStyle(bsSolid);
    brush->SetColor(Canvas->GetPen()->GetColor());
    auto vertical = [&](int X) {
        Canvas->FillRect(TRect{X - before, R.Top - before, X - before + width, R.Bottom - before + width});
    };
    auto horizontal = [&](int Y) {
        Canvas->FillRect(TRect{R.Left - before, Y - before, R.Right - before + width, Y - before + width});
    };
    if (Left) vertical(R.Left);
    if (Top) horizontal(R.Top);
    if (Right) vertical(R.Right);
    if (Bottom) horizontal(R.Bottom);
}

}  // namespace

void TKivPrint::DrawCellFrame(TCanvas* Canvas, TCellInfo* Cell, const TRect& R, bool BlackWhite) {
    DrawEmptyCellFrame(Canvas, Cell->GetRow(), Cell->GetCol(), R, BlackWhite);
}

void TKivPrint::DrawEmptyCellFrame(TCanvas* Canvas, int Row, int Col, const TRect& R, bool BlackWhite) {
    if (!FPrintGridLine) return;
    Canvas->GetPen()->SetColor(BlackWhite ? clBlack : FKivGrid->GetLineColor());
    const TRect& range = FPrintCellRange;
    gridLines(Canvas, R, Col == range.Left && CellLeftLine(Row, Col),
              Row == range.Top && CellTopLine(Row, Col), CellRightLine(Row, Col), CellBottomLine(Row, Col));
}

// ---- Titles ----

void TKivPrint::DrawColumnTitles(TCanvas* Canvas, const TRect& R, int PageLeft, int PageRight) {
    if (!FKivGrid || R.Bottom <= R.Top) return;
    TCustomKivGrid& grid = *FKivGrid;
    const TRect view = CalPrintViewRegion(PageRight - PageLeft, 1, PageLeft, 0);
    assignPaperFont(Canvas, grid.GetColumnTitleFont());
    if (!FColorPrinter) Canvas->GetFont()->SetColor(clBlack);
    Canvas->GetPen()->SetColor(FColorPrinter ? grid.GetTitleLineColor() : clBlack);
    Canvas->GetPen()->SetWidth(static_cast<int>(RoundHalfAway(FScaleX)));
    Canvas->GetBrush()->SetStyle(bsClear);
    for (int col = view.Top; col <= view.Bottom; ++col) {
        const TRect cell = grid.GetCellPrintRect(0, col);
        if (cell.Right <= cell.Left) continue;
        const TRect box{scaledEdge(cell.Left, PageLeft, FScaleX, R.Left), R.Top,
                        scaledEdge(cell.Right, PageLeft, FScaleX, R.Left), R.Bottom};
        Canvas->Rectangle(box);
        const TKivColumn* column = grid.GetColumns(col);
        const WideString caption =
            column && column->GetTitle() ? column->GetTitle()->GetCaption() : WideString();
        if (caption.empty()) continue;
        const int w = Canvas->TextWidth(caption), h = Canvas->TextHeight(caption);
        Canvas->TextRect(box, box.Left + std::max(1, (box.Right - box.Left - w) / 2),
                         box.Top + (box.Bottom - box.Top - h) / 2, caption);
    }
    Canvas->GetBrush()->SetStyle(bsSolid);
}

}  // namespace kiv
