// The options of a walk over a "Cells" block, shared by the block readers,
// CopyStructure and the paste (persistence/KivGridCells.cpp,
// persistence/KivGridClipboard.cpp).
#pragma once

#include "grid/KivGrid.h"

namespace kiv {

// What a walk over a block does with the records it places.
struct TCustomKivGrid::TBlockLoad {
    bool ApplySizes = false;   // the records' column widths and row heights size the grid
    bool VisibleOnly = false;  // targets move on to visible rows and columns
    bool OnlyText = false;     // a target takes the texts of its record alone
    bool ClearText = false;    // a target's text is cleared after its record (CopyStructure)
    bool DryRun = false;       // stop at the first record that would be placed, changing nothing
    bool Trusted = false;      // the grid wrote the block itself: its records are not tried first
};

}  // namespace kiv
