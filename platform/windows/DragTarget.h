// FindDragTarget: the control under a screen point, windowless controls
// included (the innermost one that takes the point).
#pragma once

#include "platform/windows/Controls.h"

namespace kiv {

// The control at a screen point: the window control whose window is there,
// or the windowless child of it under the point; nullptr over a window that
// is no control.  Disabled windowless children count only with AllowDisabled.
TControl* FindDragTarget(TPoint Pos, bool AllowDisabled);

}  // namespace kiv
