// The options of a walk over a "Cells" block, shared by the block readers,
// CopyStructure and the paste (persistence/KivGridCells.cpp,
// persistence/KivGridClipboard.cpp).
#pragma once

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Streams.h"

namespace kiv {

// What a walk over a block does with the records it places.
struct TCustomKivGrid::TBlockLoad {
    bool ApplySizes = false;   // the records' column widths and row heights size the grid
    bool VisibleOnly = false;  // targets move on to visible rows and columns
    bool OnlyText = false;     // a target takes the texts of its record alone
    bool ClearText = false;    // a target's text is cleared after its record (CopyStructure)
    bool DryRun = false;       // stop at the first record that would be placed, changing nothing
    bool Trusted = false;      // the grid wrote the block itself: its records are not tried first
    bool KeepPlain = false;    // placed through LoadPastedCell (the paste)
};

// Reads a cell record onto Cell as TCellInfo::LoadFromStream does, except
// that a record written by a cell without an attribute record ("Cel_"),
// read onto a cell without one, gives the cell a record only for an
// attribute that differs from what the cell has: a sheet pasted back onto
// itself changes its values, not what its cells are made of.
void LoadPastedCell(TCellInfo& Cell, TStream& Stream, bool ApplySizes);

}  // namespace kiv
