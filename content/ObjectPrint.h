// The objects on a grid's cells on paper (or any canvas): the grid's DrawPrn
// paints them after the cells, and printed pages of a grid share it.
#pragma once

#include "platform/graphics/Canvas.h"

namespace kiv {

class TCustomKivGrid;

// Paints every object of the grid whose bounds, moved by -Shift, meet the
// Width x Height window: user controls, then charts, then OLE containers,
// each in list order.  Each is recorded into a metafile of its own size
// (PaintTo through a metafile canvas) and the metafile drawn on Canvas at
// the moved top-left corner.  Shift is what DrawPrn moves cell rectangles
// by: the window's origin plus the grid's scroll origin and margins.  A grid
// without a window has nothing painted.
void PaintCellObjects(TCustomKivGrid& Grid, TCanvas& Canvas, int Width, int Height, TPoint Shift);

}  // namespace kiv
