// The design host of a grid file: what the kivdesign tool runs once a
// display is there.  The host holds a grid and a print component linked to
// it, as a form holding both would, so that a file's print settings load
// with the grid, show in the designer and are saved with the design.
#pragma once

#include "platform/core/Types.h"

namespace kiv {

// Loads FileName (a new grid when it does not exist), opens the grid
// designer on it through the grid's component editor and, when the designer
// ends with OK, saves the grid with its print settings to FileName.  True
// when the file was saved.  A FileName that is a directory raises
// EFOpenError before any window opens; errors of loading propagate.  A save
// that fails is told in a message box with its reason, and the designer
// opens again on the work, until a save succeeds or the designer ends
// without OK.
bool DesignGridFile(const WideString& FileName);

}  // namespace kiv
