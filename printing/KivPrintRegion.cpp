// TKivPrint: regions of cells on paper.  CopyRect clips the canvas to one
// region of a sheet and runs DrawPrn, which draws the region's cells in two
// passes, contents first and frames second (KivPrintFrames.cpp), so that
// lines lie over every cell.  The cell painters run the non-text steps of a
// printed cell (overrides, background and background picture, OnDrawCell
// through a metafile, 3-D face, picture) and hand over to the text part
// (KivPrintCellText.cpp).
//
//   ---- Regions ----      CopyRect, DrawPrn (the merged-cell rule)
//   ---- Backgrounds ----  the background picture at the device scale,
//                          DrawBackgroundPicture, Draw3DFace
//   ---- Painters ----     DrawCell, DrawEmptyCell
#include <algorithm>
#include <optional>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/DrawUtils.h"
#include "model/KivColumn.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Regions.h"
#include "platform/print/PrintUnits.h"
#include "printing/KivMetafile.h"
#include "printing/KivPrint.h"

namespace kiv {

// ---- Regions ----

void TKivPrint::CopyRect(TCanvas* Canvas, const TRect& Area, bool DrawBottomLine, int /*PageIndex*/,
                         const TRect& Page) {
    FCurrentPageRect = Page;
    // The background picture is prepared afresh for every region: the
    // grid's picture or zoom may have changed since the last page.
    FBackground.reset();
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

    const int penWidth = static_cast<int>(RoundHalfAway(ScaleX));
    // A covered cell is drawn only as the first visible cell of an area
    // whose master lies outside the range: then the whole area is drawn from
    // it with the master's contents.
    for (int pass = 0; pass < 2; ++pass) {
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int col = firstCol; col <= lastCol; ++col) {
                TCellInfo* cell = grid.PeekCell(row, col);
                if (cell && !cell->GetNeedDraw() && cell->GetMergeRow() >= 0 && cell->GetMergeCol() >= 0) {
                    const int mr = cell->GetMergeRow(), mc = cell->GetMergeCol();
                    if ((col > mc && col - 1 >= firstCol) || (row > mr && row - 1 >= firstRow)) continue;
                    if (!grid.PeekCell(mr, mc)) continue;
                }
                Canvas->GetBrush()->SetStyle(bsSolid);
                Canvas->GetPen()->SetColor(grid.GetLineColor());
                Canvas->GetPen()->SetWidth(penWidth);
                if (pass == 0) {
                    if (cell)
                        DrawCell(Canvas, cell, OffsetX, OffsetY, OriginX, OriginY, ScaleX, ScaleY,
                                 BlackWhite);
                    else
                        DrawEmptyCell(Canvas, row, col, OffsetX, OffsetY, OriginX, OriginY, ScaleX, ScaleY,
                                      BlackWhite);
                } else {
                    if (cell)
                        DrawCellFrame(Canvas, cell, OffsetX, OffsetY, OriginX, OriginY, ScaleX, ScaleY,
                                      BlackWhite);
                    else
                        DrawEmptyCellFrame(Canvas, row, col, OffsetX, OffsetY, OriginX, OriginY, ScaleX,
                                           ScaleY, BlackWhite);
                }
            }
        }
    }
    // Last, the objects anchored to cells, over everything the passes drew.
    drawCellObjects(Canvas, PageWidth, ScaleX, ScaleY, OriginX, OriginY, OffsetX, OffsetY, PageHeight);
}

// ---- Backgrounds ----

// The grid's background picture drawn at the print zoom, kept for the
// region being drawn; nullptr when the grid has no picture.
TBitmap* TKivPrint::backgroundAt(int& Width, int& Height) {
    TCustomKivGrid& grid = linkedGrid();
    TPicture* picture = grid.GetBackGround();
    TGraphic* graphic = picture ? picture->GetGraphic() : nullptr;
    if (!graphic || graphic->GetWidth() <= 0 || graphic->GetHeight() <= 0) return nullptr;
    const int zoom = grid.GetZoom();
    if (!FBackground || FBackgroundSource != graphic || FBackgroundZoom != zoom) {
        const int w = std::max(1, ZoomValue(graphic->GetWidth()));
        const int h = std::max(1, ZoomValue(graphic->GetHeight()));
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->SetSize(w, h);
        bitmap->Canvas()->StretchDraw(TRect{0, 0, w, h}, graphic);
        FBackground = std::move(bitmap);
        FBackgroundSource = graphic;
        FBackgroundZoom = zoom;
    }
    Width = FBackground->GetWidth();
    Height = FBackground->GetHeight();
    return FBackground.get();
}

// The picture's plane is the grid's print coordinates; the screen's tiling
// serves both, given the device scale so that the picture lands where the
// cell does on a printer page as on the preview.
void TKivPrint::DrawBackgroundPicture(bool Tile, TCanvas* Canvas, TGraphic* Graphic, int Width, int Height,
                                      const TRect& Source, const TRect& Dest, double ScaleX, double ScaleY) {
    DrawTiledGraphic(Tile, Canvas, Graphic, Dest, Source, Width, Height, ScaleX, ScaleY);
}

void TKivPrint::Draw3DFace(TCanvas* Canvas, const TRect& R, TColor Color) {
    DrawRaisedRect(Canvas, R, Color);
}

// ---- Painters ----

namespace {

// The merge master of a covered cell, the cell itself otherwise; nullptr
// when the master is gone.
TCellInfo* paintedCell(const TCustomKivGrid& Grid, TCellInfo* Cell) {
    if (!Cell || Cell->GetNeedDraw() || Cell->GetMergeRow() < 0 || Cell->GetMergeCol() < 0) return Cell;
    return Grid.PeekCell(Cell->GetMergeRow(), Cell->GetMergeCol());
}

bool isWhite(TColor Color) { return (ColorToRGB(Color) & 0xFFFFFF) == 0xFFFFFF; }

}  // namespace

// Background of one cell on the device rectangle Fill: the background
// picture, nothing on white paper, a fill, or a fill then a hatch in Bias.
void TKivPrint::paintCellBack(TCanvas* Canvas, int Row, int Col, const TRect& PR, const TRect& Fill,
                              double ScaleX, double ScaleY, TColor Bias) {
    TCustomKivGrid& grid = *FKivGrid;
    TBrush* brush = Canvas->GetBrush();
    TBrushStyle style = CellBrushStyle(Row, Col, &FDrawRecord);
    if (style == bsClear) style = bsSolid;
    brush->SetStyle(style);
    int w = 0, h = 0;
    if (TBitmap* picture = backgroundAt(w, h)) {
        if (grid.GetGridType() == gtInvoice || !grid.GetLockBackGround()) {
            DrawBackgroundPicture(grid.GetTileBackGround(), Canvas, picture, w, h, PR, Fill, ScaleX, ScaleY);
        } else {
            Canvas->CopyRect(Fill, picture->Canvas(), PR);
        }
    } else if (style == bsSolid) {
        if (!isWhite(brush->GetColor())) Canvas->FillRect(Fill);
    } else {
        brush->SetStyle(bsSolid);
        Canvas->FillRect(Fill);
        brush->SetStyle(style);
        brush->SetColor(Bias);
        TPen* pen = Canvas->GetPen();
        pen->SetStyle(psClear);
        Canvas->Rectangle(Fill);
        pen->SetStyle(psSolid);
    }
}

// The application's OnDrawCell paints into a metafile of the cell's size in
// grid print units, which is then stretched onto the device rectangle R.
// Answers Handled.
bool TKivPrint::drawCellEvent(TCanvas* Canvas, int Row, int Col, const TRect& PR, const TRect& R,
                              const TFont* Font, bool Monochrome, bool Clip) {
    TCustomKivGrid& grid = *FKivGrid;
    bool handled = false;
    const int w = PR.Right - PR.Left, h = PR.Bottom - PR.Top;
    TMetafileEn metafile;
    metafile.SetWidth(w);
    metafile.SetHeight(h);
    {
        TMetafileCanvasEn canvas(&metafile, nullptr);
        if (!Monochrome && !isWhite(canvas.GetBrush()->GetColor())) canvas.FillRect(TRect{0, 0, w, h});
        AssignFont(&canvas, Font, &FDrawRecord);
        grid.OnDrawCell(&grid, Row, Col, &canvas, TRect{0, 0, w, h}, handled);
    }
    std::optional<TSavedClip> saved;
    if (Clip) {
        saved.emplace(Canvas);
        IntersectClipRect(Canvas, R.Left, R.Top, R.Right, R.Bottom);
    }
    Canvas->StretchDraw(R, &metafile);
    return handled;
}

void TKivPrint::DrawCell(TCanvas* Canvas, TCellInfo* Cell, int OffsetX, int OffsetY, int OriginX, int OriginY,
                         double ScaleX, double ScaleY, bool Monochrome) {
    if (!Cell || !Canvas) return;
    TCustomKivGrid& grid = linkedGrid();
    // 1. A covered cell draws its merge master.
    Cell = paintedCell(grid, Cell);
    if (!Cell) return;
    const int row = Cell->GetRow(), col = Cell->GetCol();
    // 2. The application's overrides for the whole call.
    FDrawRecord.Init();
    if (grid.OnGetCellData) grid.OnGetCellData(&grid, row, col, &FDrawRecord);
    TCellData* data = &FDrawRecord;
    // 3, 4. Canvas state; the override has the last word on the colour.
    TPen* pen = Canvas->GetPen();
    TBrush* brush = Canvas->GetBrush();
    brush->SetStyle(bsSolid);
    pen->SetStyle(psSolid);
    pen->SetMode(pmCopy);
    TColor back = Cell->GetBackColor();
    if (grid.OnDrawCellColor) grid.OnDrawCellColor(&grid, row, col, back);
    if (data->IsAssigned(TCellDataMember::BackColor)) back = data->GetBackColor();
    pen->SetColor(Monochrome ? clBlack : grid.GetLineColor());
    pen->SetWidth(1);
    brush->SetColor(Monochrome ? clWhite : back);
    // 5. Rectangles: PR spans the merge; IR lies inside the frames.
    const TRect pr = Cell->GetPrintRect();
    const TRect r = PrintToDevice(pr, OffsetX, OffsetY, OriginX, OriginY, ScaleX, ScaleY);
    auto inset = [&](bool Line, bool Frame, int Width) { return Line && Frame ? Width : 1; };
    const TRect ir{pr.Left + inset(CellLeftLine(row, col, data), CellLeftFrame(row, col, data),
                                   CellLeftFrameWidth(row, col, data)),
                   pr.Top + inset(CellTopLine(row, col, data), CellTopFrame(row, col, data),
                                  CellTopFrameWidth(row, col, data)),
                   pr.Right - inset(CellRightLine(row, col, data), CellRightFrame(row, col, data),
                                    CellRightFrameWidth(row, col, data)),
                   pr.Bottom - inset(CellBottomLine(row, col, data), CellBottomFrame(row, col, data),
                                     CellBottomFrameWidth(row, col, data))};
    const TColor textBack = brush->GetColor();
    const bool printable = CellPrintable(row, col, data);
    // 6. Background.
    if (!Monochrome && printable)
        paintCellBack(
            Canvas, row, col, pr, r, ScaleX, ScaleY,
            data->IsAssigned(TCellDataMember::BiasColor) ? data->GetBiasColor() : Cell->GetBiasColor());
    // 7. The application's own painting; Handled leaves only the lines.
    if (grid.OnDrawCell && printable) {
        const TFont* font = Cell->PeekFont() ? Cell->GetFont() : grid.GetFont();
        if (drawCellEvent(Canvas, row, col, pr, r, font, Monochrome, false)) {
            Rectangle(Canvas, pr, row, col, OffsetX, OffsetY, OriginX, OriginY, ScaleX, ScaleY, Monochrome);
            return;
        }
    }
    // 8. 3-D face (one scaled pixel in from a 3-D neighbour) and picture.
    bool finished = false;
    if (printable) {
        if (!Monochrome && CellCtl3D(row, col, data)) {
            TRect face = r;
            if (PrecedingRow3D(row, col)) face.Top += static_cast<int>(RoundHalfAway(ScaleY));
            if (PrecedingCol3D(row, col)) face.Left += static_cast<int>(RoundHalfAway(ScaleX));
            Draw3DFace(Canvas, face, CellBackColor(row, col, data));
        }
        finished = DrawGraphic(Canvas, Cell, OffsetX, OffsetY, OriginX, OriginY, ScaleX, ScaleY);
    }
    // 9. The text part.
    if (!printable || finished || Cell->GetCellType() == ctRadioButton) return;
    brush->SetStyle(bsClear);
    drawCellText(Canvas, Cell, pr, r, ir, textBack,
                 TCellMapping{OffsetX, OffsetY, OriginX, OriginY, ScaleX, ScaleY});
}

void TKivPrint::DrawEmptyCell(TCanvas* Canvas, int Row, int Col, int OffsetX, int OffsetY, int OriginX,
                              int OriginY, double ScaleX, double ScaleY, bool Monochrome) {
    if (!Canvas) return;
    TCustomKivGrid& grid = linkedGrid();
    FDrawRecord.Init();
    if (grid.OnGetCellData) grid.OnGetCellData(&grid, Row, Col, &FDrawRecord);
    TCellData* data = &FDrawRecord;
    TPen* pen = Canvas->GetPen();
    TBrush* brush = Canvas->GetBrush();
    brush->SetStyle(bsSolid);
    pen->SetStyle(psSolid);
    pen->SetMode(pmCopy);
    // The override is in the column's colour already; OnDrawCellColor has
    // the last word here.
    TColor back = CellBackColor(Row, Col, data);
    if (grid.OnDrawCellColor) grid.OnDrawCellColor(&grid, Row, Col, back);
    pen->SetColor(Monochrome ? clBlack : grid.GetLineColor());
    pen->SetWidth(1);
    brush->SetColor(Monochrome ? clWhite : back);
    const TRect pr = grid.GetCellPrintRect(Row, Col);
    TRect r = PrintToDevice(pr, OffsetX, OffsetY, OriginX, OriginY, ScaleX, ScaleY);
    const TRect ir{pr.Left + 1, pr.Top + 1, pr.Right - 1, pr.Bottom - 1};
    const bool printable = CellPrintable(Row, Col, data);
    const bool ctl3D = CellCtl3D(Row, Col, data);
    if (!Monochrome && printable) {
        // A 3-D face keeps its white edges clear of the fill.
        TRect fill = r;
        if (ctl3D) {
            fill.Left += static_cast<int>(RoundHalfAway(ScaleX));
            fill.Top += static_cast<int>(RoundHalfAway(ScaleY));
        }
        paintCellBack(Canvas, Row, Col, pr, fill, ScaleX, ScaleY,
                      data->IsAssigned(TCellDataMember::BiasColor) ? data->GetBiasColor() : clBlack);
    }
    if (grid.OnDrawCell && printable) {
        if (drawCellEvent(Canvas, Row, Col, pr, r, grid.GetFont(), Monochrome, true)) {
            if (FPrintGridLine)
                RectangleEmptyCell(Canvas, pr, Row, Col, OffsetX, OffsetY, OriginX, OriginY, ScaleX, ScaleY,
                                   Monochrome, grid.GetCellTopLine(Row, Col),
                                   grid.GetCellBottomLine(Row, Col));
            return;
        }
    }
    bool stop = false;
    TCellType type = ctEdit;
    if (printable) {
        if (!Monochrome && ctl3D && FPrintGridLine) {
            if (PrecedingRow3D(Row, Col)) r.Top += static_cast<int>(RoundHalfAway(ScaleY));
            if (PrecedingCol3D(Row, Col)) r.Left += static_cast<int>(RoundHalfAway(ScaleX));
            Draw3DFace(Canvas, r, CellBackColor(Row, Col, data));
        }
        type =
            DrawEmptyCellGraphic(Canvas, Row, Col, OffsetX, OffsetY, OriginX, OriginY, ScaleX, ScaleY, stop);
    }
    if (!printable || stop || type == ctRadioButton) return;
    brush->SetStyle(bsClear);
    drawEmptyCellText(Canvas, Row, Col, pr, ir,
                      TCellMapping{OffsetX, OffsetY, OriginX, OriginY, ScaleX, ScaleY});
}

}  // namespace kiv
