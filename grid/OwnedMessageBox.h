// The modal message box of the grid and of the designer form: it appears on
// the monitor of the window that was active (the application window moves
// there for the call and back), keeps every other top-level window waiting,
// and gives the keyboard focus to a chosen window afterwards.
#pragma once

#include "platform/core/Strings.h"
#include "platform/windows/Window.h"

namespace kiv {

// Which rectangle of the active window's monitor the application window is
// centred on while the box shows.
enum class TBoxMonitorArea { WorkArea, WholeMonitor };

// Shows the box owned by Owner (nullptr: no owner) with Text, Caption and
// Flags (plus MB_RTLREADING when the application reads right to left) and
// answers the button pressed.  Afterwards, also when the box raises, the
// task windows are enabled again and the application window is back where it
// was; on success the remembered active window is activated again and, when
// Focus is a live window, Focus gets the keyboard focus and CM_UIACTIVATE.
int ShowOwnedMessageBox(HWND Owner, HWND Focus, const WideString& Text, const WideString& Caption, UINT Flags,
                        TBoxMonitorArea Area);

}  // namespace kiv
