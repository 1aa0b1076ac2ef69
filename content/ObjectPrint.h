// The objects on a grid's cells on paper (or any canvas): the grid's DrawPrn
// paints them after the cells, and printed pages of a grid share the same
// list and recording (the print component places them on its own pages).
#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Canvas.h"

namespace kiv {

class TCustomKivGrid;
class TMetafileEn;
class TWinControl;

// One object anchored to a cell, as printing meets it.
struct TCellObject {
    TWinControl* Control = nullptr;
    bool Ole = false;  // an OLE container (not offered to print events)
};

// The grid's objects in print order: user controls, then charts (their
// controls), then OLE containers, each in list order; only those the grid
// parents.  Empty for a grid without a window.
std::vector<TCellObject> CellObjects(TCustomKivGrid& Grid);

// Control painting itself at (0, 0) into a metafile of its own size.
std::unique_ptr<TMetafileEn> RecordCellObject(TWinControl& Control);

// Paints every object of the grid whose bounds, moved by -Shift, meet the
// Width x Height window, in the order of CellObjects, each through its
// recording drawn at the moved top-left corner.  Shift is what DrawPrn
// moves cell rectangles by: the window's origin plus the grid's scroll
// origin and margins.
void PaintCellObjects(TCustomKivGrid& Grid, TCanvas& Canvas, int Width, int Height, TPoint Shift);

}  // namespace kiv
