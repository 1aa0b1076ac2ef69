// The X11 presenter: shows the visible top-level windows on an X display and
// turns the display's events into the window system's input and messages.
//
// Each visible top-level window becomes an X window of the same place and
// size showing the window's composition (RenderWindow: frame, client image,
// children).  Keys arrive with their virtual-key codes and typed characters,
// buttons 1-3 as the left, middle and right buttons (with the double-click
// rule of the window system), buttons 4 and 5 as the mouse wheel, motion as
// mouse moves; focus changes activate and deactivate; exposure re-shows the
// last composition; a size or place given by the window manager moves the
// window (WM_SIZE, repaint); the window manager's close button sends
// WM_CLOSE.  Timers and posted messages keep running while the loop waits
// for the display.  While it is installed the clipboard is the display's
// (X11Clipboard.h).  Tests never install it: headless is the default.
#pragma once

namespace kiv::x11 {

// Opens the display named by DISPLAY and installs a presenter for it; the
// screen and its work area become the display's (the work area that the
// window manager announces), and the common dialogs and message boxes are
// answered by our forms, which the user sees and answers.  False,
// with nothing installed, when DISPLAY is unset or empty, or the display
// cannot be opened or offers no 24-bit true-colour visual (the reason is
// written to stderr in that last case).
bool InstallPresenterIfDisplay();

// How many key events (presses and releases) the presenter's key reader has
// read so far.  A key event carries only a key code, read with the mapping of
// the moment it is translated; a program that types into its windows by
// mapping a spare key code to each character waits until its press has been
// read before it maps that code again.
unsigned long KeyEventsRead();

}  // namespace kiv::x11
