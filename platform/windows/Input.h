// Keyboard and mouse state: virtual-key codes, the shift state, keyboard focus,
// mouse capture, key states kept from the delivered messages, the cursor
// position, and the double-click rule.
#pragma once

#include <cstdint>

#include "platform/windows/Window.h"

namespace kiv {

// ---- Virtual-key codes ----
constexpr Word VK_LBUTTON = 0x01;
constexpr Word VK_RBUTTON = 0x02;
constexpr Word VK_CANCEL = 0x03;
constexpr Word VK_MBUTTON = 0x04;
constexpr Word VK_BACK = 0x08;
constexpr Word VK_TAB = 0x09;
constexpr Word VK_CLEAR = 0x0C;
constexpr Word VK_RETURN = 0x0D;
constexpr Word VK_SHIFT = 0x10;
constexpr Word VK_CONTROL = 0x11;
constexpr Word VK_MENU = 0x12;
constexpr Word VK_PAUSE = 0x13;
constexpr Word VK_CAPITAL = 0x14;
constexpr Word VK_ESCAPE = 0x1B;
constexpr Word VK_SPACE = 0x20;
constexpr Word VK_PRIOR = 0x21;
constexpr Word VK_NEXT = 0x22;
constexpr Word VK_END = 0x23;
constexpr Word VK_HOME = 0x24;
constexpr Word VK_LEFT = 0x25;
constexpr Word VK_UP = 0x26;
constexpr Word VK_RIGHT = 0x27;
constexpr Word VK_DOWN = 0x28;
constexpr Word VK_SELECT = 0x29;
constexpr Word VK_PRINT = 0x2A;
constexpr Word VK_SNAPSHOT = 0x2C;
constexpr Word VK_INSERT = 0x2D;
constexpr Word VK_DELETE = 0x2E;
constexpr Word VK_HELP = 0x2F;
// '0'..'9' and 'A'..'Z' are their ASCII codes.
constexpr Word VK_LWIN = 0x5B;
constexpr Word VK_RWIN = 0x5C;
constexpr Word VK_APPS = 0x5D;
constexpr Word VK_NUMPAD0 = 0x60;
constexpr Word VK_NUMPAD9 = 0x69;
constexpr Word VK_MULTIPLY = 0x6A;
constexpr Word VK_ADD = 0x6B;
constexpr Word VK_SEPARATOR = 0x6C;
constexpr Word VK_SUBTRACT = 0x6D;
constexpr Word VK_DECIMAL = 0x6E;
constexpr Word VK_DIVIDE = 0x6F;
constexpr Word VK_F1 = 0x70;
constexpr Word VK_F2 = 0x71;
constexpr Word VK_F3 = 0x72;
constexpr Word VK_F4 = 0x73;
constexpr Word VK_F5 = 0x74;
constexpr Word VK_F6 = 0x75;
constexpr Word VK_F7 = 0x76;
constexpr Word VK_F8 = 0x77;
constexpr Word VK_F9 = 0x78;
constexpr Word VK_F10 = 0x79;
constexpr Word VK_F11 = 0x7A;
constexpr Word VK_F12 = 0x7B;
constexpr Word VK_NUMLOCK = 0x90;
constexpr Word VK_SCROLL = 0x91;
constexpr Word VK_LSHIFT = 0xA0;
constexpr Word VK_RSHIFT = 0xA1;
constexpr Word VK_LCONTROL = 0xA2;
constexpr Word VK_RCONTROL = 0xA3;
constexpr Word VK_LMENU = 0xA4;
constexpr Word VK_RMENU = 0xA5;
constexpr Word VK_OEM_1 = 0xBA;       // ;:
constexpr Word VK_OEM_PLUS = 0xBB;    // =+
constexpr Word VK_OEM_COMMA = 0xBC;   // ,<
constexpr Word VK_OEM_MINUS = 0xBD;   // -_
constexpr Word VK_OEM_PERIOD = 0xBE;  // .>
constexpr Word VK_OEM_2 = 0xBF;       // /?
constexpr Word VK_OEM_3 = 0xC0;       // `~
constexpr Word VK_OEM_4 = 0xDB;       // [{
constexpr Word VK_OEM_5 = 0xDC;       // \|
constexpr Word VK_OEM_6 = 0xDD;       // ]}
constexpr Word VK_OEM_7 = 0xDE;       // '"
constexpr Word VK_PROCESSKEY = 0xE5;

// ---- Shift state ----
enum TShiftStateFlag : unsigned {
    ssShift = 1u << 0,
    ssAlt = 1u << 1,
    ssCtrl = 1u << 2,
    ssLeft = 1u << 3,
    ssRight = 1u << 4,
    ssMiddle = 1u << 5,
    ssDouble = 1u << 6,
};
// A set of TShiftStateFlag; compare whole sets with ==.
using TShiftState = unsigned;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
using enum TMouseButton;

// Shift state from the key flags of a mouse message (MK_ flags) plus Alt from
// the key state.
TShiftState KeysToShiftState(WPARAM keys);
// Shift state of a key message: Shift, Ctrl from the key state, Alt from the
// key data's context bit.
TShiftState KeyDataToShiftState(LONG keyData);
// Shift state from the current key state (keys and buttons).
TShiftState GetShiftState();

// ---- Focus and activation ----
// Sends WM_KILLFOCUS to the window losing the focus and WM_SETFOCUS to the
// new one (each names the other); activates the new window's top-level window.
// Returns the window that had the focus; nullptr (and no change) for a dead
// handle.  SetFocus(nullptr) removes the focus.
// A change of the focus, the activation or the capture (below) always
// completes: an error a handler raises on the way (an editor that cannot
// commit as the focus leaves it) does not stop it, nor does it go to the
// caller, who only asked for the change; it is held for the message loop,
// which reports it (Window.h, HoldHandlerError).
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND GetForegroundWindow();
bool SetForegroundWindow(HWND hwnd);

// ---- Capture ----
// Mouse input goes to the capture window wherever the pointer is.  Taking or
// releasing capture sends WM_CAPTURECHANGED to the window that loses it.
HWND SetCapture(HWND hwnd);
bool ReleaseCapture();
HWND GetCapture();

// ---- Key and button state ----
// High bit (0x8000, read as a negative SmallInt) = down, low bit = toggled;
// as of the input message last retrieved from the queue.
SmallInt GetKeyState(int vk);
// As of the input last delivered to the system (the test's injected input).
SmallInt GetAsyncKeyState(int vk);
bool GetKeyboardState(Byte state[256]);
bool SetKeyboardState(const Byte state[256]);

// ---- Pointer ----
bool GetCursorPos(TPoint& point);
bool SetCursorPos(int x, int y);

// Double clicks: the second press of a button within this time (ms) and
// within a 4 x 4 pixel box of the first, on a window whose class has
// CS_DBLCLKS, arrives as a double-click message.
UINT GetDoubleClickTime();
bool SetDoubleClickTime(UINT ms);

// ---- Input as devices produce it ----
// What the mouse and keyboard do, queued as raw input; the loop turns each
// into its message when it reaches it (so focus and capture taken by earlier
// messages apply), keeping GetKeyState and the double-click rule.  The async
// key state and the cursor position change at once.  Used by TestInput and by
// a presenter that shows windows on a real display; GUI thread only.
namespace SystemInput {
void MouseMove(TPoint screen);
void MouseButton(TMouseButton button, bool down, TPoint screen);
void MouseWheel(int delta, TPoint screen);
void Key(Word vk, bool down);
// A character that no key types (what an input method delivers): WM_CHAR to
// the focus window.
void Char(WideChar ch);
// The display gave the keyboard focus to the top-level window `hwnd`
// (`focused`) or took it away.  Queued behind the keys before it, so that
// they reach the window they were typed into however late the loop takes
// them: when reached, the window is activated (when it is enabled and
// visible), or deactivated when it is still the active one.
void DisplayFocus(HWND hwnd, bool focused);
// Whether raw input is waiting to be turned into messages.
bool Pending();
// The character TranslateMessage makes of a press of `vk` (US layout) with
// Shift, Ctrl (without Alt) and Caps Lock as given; 0 when it types none.  A
// presenter compares it with what the display's keyboard typed.
WideChar TypedChar(Word vk, bool shift, bool ctrl, bool capsLock);
}  // namespace SystemInput

}  // namespace kiv
