// Hidden windows that hand every message to a method: a non-visual
// component (a print component, a timer owner) gets a handle that messages
// can be posted to, without being a control.
#pragma once

#include "platform/windows/Controls.h"
#include "platform/windows/Window.h"

namespace kiv {

// Creates a hidden top-level window whose procedure hands each message to
// Method as a TMessage and answers its Result.  Nothing reaches the default
// window procedure unless Method calls it.  The window keeps its own copy of
// Method until it is destroyed (by DeallocateHWnd, or by the window system
// itself); Method may destroy the window while it runs.
HWND AllocateHWnd(TWndMethod Method);
// Destroys a window made by AllocateHWnd; a dead handle or nullptr is ignored.
void DeallocateHWnd(HWND Wnd);

}  // namespace kiv
