/*
 * Resolves a screen point to a control: the window control found there, or its child under that
 * point.
 */
#include "platform/windows/DragTarget.h"

#include "platform/windows/Window.h"

namespace kiv {

TControl* FindDragTarget(TPoint Pos, bool AllowDisabled) {
    TWinControl* window = TWinControl::FindControl(WindowFromPoint(Pos));
    if (!window) return nullptr;
    // ControlAtPos takes client coordinates, so the screen point is converted first.
    if (TControl* child = window->ControlAtPos(window->ScreenToClient(Pos), AllowDisabled)) return child;
    return window;
}

}  // namespace kiv
