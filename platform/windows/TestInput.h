// Input for tests, delivered as the real message sequences and pumped through
// the application's loop: a key press is WM_KEYDOWN, WM_CHAR (by the US
// layout, through TranslateMessage), WM_KEYUP; a click is WM_LBUTTONDOWN and
// WM_LBUTTONUP with WM_NCHITTEST and WM_SETCURSOR before each; a double click
// is down, up, double-click, up.  Points are in the client coordinates of the
// window named.
//
// The clock is not moved: two presses at the same spot within the
// double-click time (500 ms) on a window with CS_DBLCLKS make a double click,
// as they would for a person.  Call AdvanceTime between clicks meant to stay
// single.
#pragma once

#include <string>
#include <string_view>

#include "platform/windows/Input.h"
#include "platform/windows/Paint.h"

namespace kiv::TestInput {

// Handles every waiting message (Application->ProcessMessages()).
void Pump();
// Moves the manual clock forward in steps that stop at every timer due on
// the way, pumping at each stop, so timers fire as often and in the order
// they would in that much real time.
void AdvanceTime(Int64 ms);

void KeyDown(Word vk);
void KeyUp(Word vk);
// Modifier keys of `shift` (ssShift, ssCtrl, ssAlt) go down before the key
// and up after it.
void KeyPress(Word vk, TShiftState shift = 0);
// Each character as a key press when a US key types it, else as a character
// from an input method (WM_CHAR only).
void TypeText(std::u16string_view text);

void MouseMove(HWND hwnd, TPoint client);
void MouseDown(HWND hwnd, TPoint client, TMouseButton button = mbLeft);
void MouseUp(HWND hwnd, TPoint client, TMouseButton button = mbLeft);
// Modifiers of `shift` are held around the click.
void Click(HWND hwnd, TPoint client, TMouseButton button = mbLeft, TShiftState shift = 0);
void DoubleClick(HWND hwnd, TPoint client);
// Press at `from`, `steps` moves ending at `to`, release there.
void Drag(HWND hwnd, TPoint from, TPoint to, int steps = 4, TMouseButton button = mbLeft);
// One wheel notch is WHEEL_DELTA (120); positive turns away from the user.
void Wheel(HWND hwnd, TPoint client, int delta);

// Presses a part of a shown scroll bar (bar SB_VERT or SB_HORZ; part
// SB_LINEUP, SB_LINEDOWN, SB_PAGEUP or SB_PAGEDOWN) and releases it.
// False when the bar is not shown.
bool ClickScrollBar(HWND hwnd, int bar, int part);
// Drags the thumb of a shown bar by `pixels` along the bar.
bool DragScrollThumb(HWND hwnd, int bar, int pixels);

// Pumps, then writes the window as it looks as a PNG file.
bool SaveWindowPng(HWND hwnd, const std::string& path);

}  // namespace kiv::TestInput
