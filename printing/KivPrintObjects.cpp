// TKivPrint: the objects anchored to cells on paper, the last step of
// DrawPrn.  User controls, charts and OLE objects come in the order the grid
// paints them (content/ObjectPrint.h); each records itself into a metafile
// that is stretched onto the region at the print scale.
//
// An object's place on paper: at print zoom 100 the sheet and its printed
// copy coincide, so the object keeps its offset from the sheet's corner.  At
// another zoom the printed cells have zoomed sizes: an object over a cell
// keeps its (zoomed) offset from that cell, so it stays on the cell it sits
// on; an object beside the cells has its whole position zoomed.
#include <algorithm>

#include "content/ObjectPrint.h"
#include "grid/KivGrid.h"
#include "platform/print/PrintUnits.h"
#include "printing/KivMetafile.h"
#include "printing/KivPrint.h"

namespace kiv {

void TKivPrint::drawCellObjects(TCanvas* Canvas, int PageWidth, double ScaleX, double ScaleY, int OriginX,
                                int OriginY, int OffsetX, int OffsetY, int PageHeight) {
    if (!FKivGrid) return;
    TCustomKivGrid& grid = *FKivGrid;
    const std::vector<TCellObject> objects = CellObjects(grid);
    if (objects.empty()) return;
    // Where the sheet's corner lies in the grid's client area: print
    // coordinates start there.
    const TRect corner = grid.GetObjectAnchorRect(0, 0);
    const TRect printedCorner = grid.GetCellPrintRect(0, 0);
    const bool zoomed = grid.GetZoom() != 100;
    const TRect region{0, 0, PageWidth, PageHeight};
    for (const TCellObject& object : objects) {
        TWinControl& control = *object.Control;
        if (!object.Ole && OnPrintUserControl) {
            bool needPrint = true;
            OnPrintUserControl(this, &control, needPrint);
            if (!needPrint) continue;
        }
        const TRect b = control.GetBoundsRect();
        TRect placed;  // in print coordinates
        if (!zoomed) {
            placed = TRect{b.Left - corner.Left + printedCorner.Left, b.Top - corner.Top + printedCorner.Top,
                           0, 0};
            placed.Right = placed.Left + b.Width();
            placed.Bottom = placed.Top + b.Height();
        } else {
            int row = -1, col = -1;
            grid.HintCellFromPoint(TPoint{b.Left, b.Top}, row, col);
            if (row >= 0 && col >= 0) {
                const TRect screenCell = grid.GetObjectAnchorRect(row, col);
                const TRect printedCell = grid.GetCellPrintRect(row, col);
                placed.Left = printedCell.Left + ZoomValue(b.Left - screenCell.Left);
                placed.Top = printedCell.Top + ZoomValue(b.Top - screenCell.Top);
            } else {
                placed.Left = ZoomValue(b.Left - corner.Left);
                placed.Top = ZoomValue(b.Top - corner.Top);
            }
            placed.Right = placed.Left + ZoomValue(b.Width());
            placed.Bottom = placed.Top + ZoomValue(b.Height());
        }
        // Relative to the region being printed; one that misses it would
        // only be clipped away.
        const TRect rel{placed.Left - OffsetX, placed.Top - OffsetY, placed.Right - OffsetX,
                        placed.Bottom - OffsetY};
        if (std::max(rel.Left, region.Left) >= std::min(rel.Right, region.Right) ||
            std::max(rel.Top, region.Top) >= std::min(rel.Bottom, region.Bottom))
            continue;
        const std::unique_ptr<TMetafileEn> metafile = RecordCellObject(control);
        auto x = [&](int Value) {
            return static_cast<int>(RoundHalfAway(static_cast<Extended>(Value) * ScaleX)) + OriginX;
        };
        auto y = [&](int Value) {
            return static_cast<int>(RoundHalfAway(static_cast<Extended>(Value) * ScaleY)) + OriginY;
        };
        Canvas->StretchDraw(TRect{x(rel.Left), y(rel.Top), x(rel.Right), y(rel.Bottom)}, metafile.get());
    }
}

}  // namespace kiv
