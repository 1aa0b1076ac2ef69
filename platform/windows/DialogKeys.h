// The keys a form handles for its controls before the focused control sees
// them, as a dialog does: Tab and Shift+Tab move the focus in tab order;
// the arrow keys move it among the buttons of one parent; Enter, Esc and
// Ctrl+Tab are offered to the form's controls as CM_DIALOGKEY (the default
// and cancel buttons, page controls); Alt with a character is offered as
// CM_DIALOGCHAR (accelerators of captions).  A control keeps a key for
// itself through WM_GETDLGCODE (DLGC_WANTTAB, DLGC_WANTARROWS,
// DLGC_WANTALLKEYS) or by answering CM_WANTSPECIALKEY.
#pragma once

#include "platform/windows/Window.h"

namespace kiv {

// True when the message was taken as a dialog key (it is then neither
// translated nor dispatched).  The application's loop calls it for every
// message it takes from the queue.
bool HandleDialogKey(const MSG& Msg);

}  // namespace kiv
