// Focus, activation, capture, key state, the pointer, and raw input turned
// into messages (hit testing, WM_SETCURSOR, double clicks, key messages and
// their translation into characters).
#include <algorithm>
#include <cstdlib>

#include "platform/core/Clock.h"
#include "platform/windows/Cursors.h"
#include "platform/windows/WindowsInternal.h"

namespace kiv {

using namespace detail;

namespace {

// Bit 0x80 of a key's byte means held. The mask keeps any int inside the 256-byte table.
bool down(const Byte* keys, int vk) { return (keys[vk & 0xFF] & 0x80) != 0; }

// Bit 0x01 is the toggle, flipped only on an up-to-down transition, so repeated presses while held
// do not toggle. For a zero byte, a press gives 0x81, a repeat press leaves 0x81, a release gives
// 0x01 and the next press gives 0x80.
void setKey(Byte* keys, Word vk, bool isDown) {
    Byte& k = keys[vk & 0xFF];
    if (isDown) {
        if (!(k & 0x80)) k ^= 0x01;  // toggles on each press
        k |= 0x80;
    } else {
        k &= static_cast<Byte>(~0x80);
    }
}

// Left/right keys also move their generic key.
void setKeyWithGeneric(Byte* keys, Word vk, bool isDown) {
    // The generic key stays down while either side is held: releasing left Shift with right Shift
    // still down leaves VK_SHIFT down, and its toggle does not flip because it was already down.
    setKey(keys, vk, isDown);
    switch (vk) {
        case VK_LSHIFT:
        case VK_RSHIFT:
            setKey(keys, VK_SHIFT, isDown || down(keys, VK_LSHIFT) || down(keys, VK_RSHIFT));
            break;
        case VK_LCONTROL:
        case VK_RCONTROL:
            setKey(keys, VK_CONTROL, isDown || down(keys, VK_LCONTROL) || down(keys, VK_RCONTROL));
            break;
        case VK_LMENU:
        case VK_RMENU:
            setKey(keys, VK_MENU, isDown || down(keys, VK_LMENU) || down(keys, VK_RMENU));
            break;
        default:
            break;
    }
}

// Any button other than left and right maps to the middle button.
Word buttonVk(TMouseButton b) {
    switch (b) {
        case mbLeft:
            return VK_LBUTTON;
        case mbRight:
            return VK_RBUTTON;
        default:
            return VK_MBUTTON;
    }
}

// Alt has no MK_ flag; KeysToShiftState reads it separately.
WPARAM mouseKeys(const Byte* keys) {
    WPARAM k = 0;
    if (down(keys, VK_LBUTTON)) k |= MK_LBUTTON;
    if (down(keys, VK_RBUTTON)) k |= MK_RBUTTON;
    if (down(keys, VK_MBUTTON)) k |= MK_MBUTTON;
    if (down(keys, VK_SHIFT)) k |= MK_SHIFT;
    if (down(keys, VK_CONTROL)) k |= MK_CONTROL;
    return k;
}

// The time is stamped when the input is queued, so double-click timing measures queuing times.
// Waiters on QueueSignal are woken after the append.
void enqueue(RawInput in) {
    in.Time = GetTickCount();
    State().Input.push_back(in);
    State().QueueSignal.notify_all();
}

// Relies on each button's down, up and double-click messages being consecutive: a left double
// click gives WM_LBUTTONDOWN + 2, which is WM_LBUTTONDBLCLK.
UINT buttonMessage(TMouseButton b, bool isDown, bool dbl) {
    const UINT base = b == mbLeft ? WM_LBUTTONDOWN : b == mbRight ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    return isDown ? (dbl ? base + 2 : base) : base + 1;
}

// Answers false when the input yields no message: eaten by scroll or move/size tracking, no window
// under the point, a failed hit test, or the target destroyed by a handler. The button state is
// updated first, so even eaten presses keep KeyState in step.
bool convertMouse(const RawInput& in, MSG& out) {
    auto& st = State();
    if (in.What == RawInput::ButtonDown || in.What == RawInput::ButtonUp) {
        setKey(st.KeyState, buttonVk(in.Button), in.What == RawInput::ButtonDown);
    }
    if (TrackScrollInput(in)) return false;
    if (TrackMoveSizeInput(in)) return false;

    // A capturing window takes everything as client-area input, with no hit test and no
    // WM_SETCURSOR.
    HWND target = st.Capture;
    LRESULT hit = HTCLIENT;
    if (!target) {
        target = WindowFromPoint(in.Pt);
        if (!target) return false;
        // The messages sent here stand for no message of anyone's: a
        // handler's error is held for the loop.  Input whose window cannot
        // tell where it was pressed goes nowhere.
        const auto hitTest = [&] {
            return RunHoldingErrors(
                [&] { hit = SendMessage(target, WM_NCHITTEST, 0, PointToLParam(in.Pt)); });
        };
        if (!hitTest()) return false;
        // A transparent spot hands the input to the window below: the parent here.
        while (hit == HTTRANSPARENT && target) {
            target = GetAncestor(target, GA_PARENT);
            if (!target || target == GetDesktopWindow()) return false;
            if (!hitTest()) return false;
        }
        // A hit-test handler may have destroyed the target.
        if (!IsWindow(target)) return false;
    }
    UINT message = WM_MOUSEMOVE;
    if (in.What == RawInput::ButtonDown || in.What == RawInput::ButtonUp) {
        bool dbl = false;
        if (in.What == RawInput::ButtonDown) {
            auto& lp = st.LastPress;
            // Non-client presses may always double-click; client presses only when the window's
            // class has CS_DBLCLKS.
            const bool classDbl =
                hit != HTCLIENT || (Find(target) && (Find(target)->ClassStyle & CS_DBLCLKS));
            // For example, with DoubleClickTime 500, a left press at (100,50) at time 1000 and
            // another at (102,49) at time 1300 on the same window make a double click; a second
            // press at (103,50) instead starts a new pair.
            if (lp.Valid && lp.Button == in.Button && lp.Window == target &&
                in.Time - lp.Time <= st.DoubleClickTime && std::abs(in.Pt.X - lp.Pt.X) <= 2 &&
                std::abs(in.Pt.Y - lp.Pt.Y) <= 2 && classDbl) {
                dbl = true;
                lp.Valid = false;  // a third press starts over
            } else {
                // A press that is not a double click becomes the first of a possible pair.
                lp.Valid = true;
                lp.Button = in.Button;
                lp.Window = target;
                lp.Pt = in.Pt;
                lp.Time = in.Time;
            }
            // A press activates the window's top-level window; the press is
            // turned into its message all the same when a handler raises.
            HWND root = GetAncestor(target, GA_ROOT);
            // Nothing is sent when the top-level window is already active, or when it is a
            // parentless child, which is never activated.
            if (root && root != st.Active && root != GetDesktopWindow() && !Find(root)->IsDesktopChild()) {
                // If the handler raises, activate keeps MA_ACTIVATE and the window is activated
                // anyway. Only MA_NOACTIVATE skips activation; the press is delivered in every
                // case. The lParam carries the hit code and the plain down message, never the
                // double-click one.
                LRESULT activate = MA_ACTIVATE;
                RunHoldingErrors([&] {
                    activate =
                        SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root),
                                    MAKELPARAM(static_cast<int>(hit), buttonMessage(in.Button, true, false)));
                });
                if (activate != MA_NOACTIVATE) SetActiveWindow(root);
            }
            // Activation handlers may destroy the target.
            if (!IsWindow(target)) return false;
        }
        message = buttonMessage(in.Button, in.What == RawInput::ButtonDown, dbl);
    }
    if (!st.Capture) {
        RunHoldingErrors([&] {
            SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                        MAKELPARAM(static_cast<int>(hit), message));
        });
        if (!IsWindow(target)) return false;
    }
    // Client hits get client coordinates and MK_ flags. Other hits map to the non-client message:
    // subtracting WM_MOUSEMOVE - WM_NCMOUSEMOVE (0x160) turns WM_LBUTTONDOWN 0x201 into
    // WM_NCLBUTTONDOWN 0xA1. In that case wParam is the hit code and lParam keeps screen
    // coordinates.
    out = MSG{};
    out.hwnd = target;
    out.time = in.Time;
    out.pt = in.Pt;
    if (hit == HTCLIENT) {
        TPoint p = in.Pt;
        ScreenToClient(target, p);
        out.message = message;
        out.wParam = mouseKeys(st.KeyState);
        out.lParam = PointToLParam(p);
    } else {
        out.message = message - (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
        out.wParam = static_cast<WPARAM>(hit);
        out.lParam = PointToLParam(in.Pt);
    }
    return true;
}

// The window a wheel step goes to: the focus window, as keys do, unless the
// pointer is over another window of its own (one with a caption, enabled)
// while nothing holds the mouse; that window is scrolled where it lies, as
// a person scrolls a tool window beside the one they type in without
// clicking it first.  Pop-ups (lists, menus) belong to the window that
// opened them and leave the wheel to the focus.
HWND wheelTarget(TPoint pt) {
    // With no focus window, the window under the pointer gets the step; if there is none, the step
    // is dropped.
    auto& st = State();
    HWND under = WindowFromPoint(pt);
    if (!st.Focus) return under;
    if (!under || st.Capture) return st.Focus;
    const HWND root = GetAncestor(under, GA_ROOT);
    // A pointer over the focus window's own top-level window, or over the desktop, leaves the step
    // with the focus.
    if (!root || root == GetAncestor(st.Focus, GA_ROOT) || root == GetDesktopWindow()) return st.Focus;
    const WindowRecord* r = Find(root);
    // Both caption bits must be set, and the window must be enabled.
    if (!r || r->IsDesktopChild() || (r->Style & WS_CAPTION) != WS_CAPTION || !IsWindowEnabled(root))
        return st.Focus;
    return under;
}

}  // namespace

namespace detail {

// Pops raw input until one item yields a message, stores it in ConvertedInput and answers true;
// false once the queue is empty. Items that yield nothing are consumed on the way: eaten mouse
// input, focus changes, and input with no target.
bool ConvertNextInput() {
    auto& st = State();
    while (!st.Input.empty()) {
        const RawInput in = st.Input.front();
        st.Input.pop_front();
        MSG out;
        switch (in.What) {
            case RawInput::MouseMove:
            case RawInput::ButtonDown:
            case RawInput::ButtonUp:
                if (convertMouse(in, out)) {
                    st.ConvertedInput = out;
                    return true;
                }
                break;
            case RawInput::Wheel: {
                HWND target = wheelTarget(in.Pt);
                if (!target) break;
                out = MSG{};
                out.hwnd = target;
                out.message = WM_MOUSEWHEEL;
                out.wParam = MAKEWPARAM(static_cast<int>(mouseKeys(st.KeyState)), in.WheelDelta);
                out.lParam = PointToLParam(in.Pt);
                out.time = in.Time;
                out.pt = in.Pt;
                st.ConvertedInput = out;
                return true;
            }
            case RawInput::KeyDown:
            case RawInput::KeyUp: {
                const bool isDown = in.What == RawInput::KeyDown;
                // Read before the state changes, so it tells whether this is a repeat.
                const bool wasDown = down(st.KeyState, in.Vk);
                setKeyWithGeneric(st.KeyState, in.Vk, isDown);
                // With no focus window, keys go to the active window, and the sys condition below
                // makes them system keys.
                HWND target = st.Focus ? st.Focus : st.Active;
                if (!target) break;
                const bool alt = down(st.KeyState, VK_MENU);
                // Alt with Ctrl held gives plain key messages; F10, the Alt key itself and a
                // missing focus give system ones.
                const bool sys = (alt && !down(st.KeyState, VK_CONTROL)) || in.Vk == VK_F10 ||
                                 in.Vk == VK_MENU || !st.Focus;
                out = MSG{};
                out.hwnd = target;
                out.message = sys ? (isDown ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (isDown ? WM_KEYDOWN : WM_KEYUP);
                out.wParam = in.Vk;
                // Bits 0-15 hold the repeat count, bit 29 Alt, bit 30 the previous state and bit
                // 31 the transition. A release of 'A' without Alt gives 0xC0000001.
                std::uint32_t data = 1;  // repeat count
                if (alt) data |= 1u << 29;
                if (wasDown) data |= 1u << 30;
                if (!isDown) data |= (1u << 30) | (1u << 31);
                // Going through int32 sign-extends, so a release gives a negative lParam.
                out.lParam = static_cast<LPARAM>(static_cast<std::int32_t>(data));
                out.time = in.Time;
                // Key input carries no point, so the last pointer position is used.
                out.pt = st.CursorPos;
                st.ConvertedInput = out;
                return true;
            }
            case RawInput::Char: {
                // Characters go only to the focus window and are dropped when there is none.
                HWND target = st.Focus;
                if (!target) break;
                out = MSG{};
                out.hwnd = target;
                out.message = WM_CHAR;
                out.wParam = in.Ch;
                out.lParam = 1;
                out.time = in.Time;
                out.pt = st.CursorPos;
                st.ConvertedInput = out;
                return true;
            }
            // The display's focus activates the window only when it exists, is enabled and
            // visible, and is not already active.
            case RawInput::FocusIn:
                if (st.Active != in.Window && IsWindow(in.Window) && IsWindowEnabled(in.Window) &&
                    IsWindowVisible(in.Window))
                    SetActiveWindow(in.Window);
                break;
            case RawInput::FocusOut:
                // A focus-out for a window other than the active one is ignored.
                if (st.Active && st.Active == in.Window) SetActiveWindow(nullptr);
                break;
        }
    }
    return false;
}

}  // namespace detail

// ---- Raw input ----

namespace SystemInput {

void MouseMove(TPoint screen) {
    // CursorPos and AsyncKeyState change as soon as input is queued, while KeyState changes only
    // at conversion, so GetAsyncKeyState and GetCursorPos can run ahead of GetKeyState.
    State().CursorPos = screen;
    RawInput in;
    in.What = RawInput::MouseMove;
    in.Pt = screen;
    enqueue(in);
}

void MouseButton(TMouseButton button, bool isDown, TPoint screen) {
    auto& st = State();
    st.CursorPos = screen;
    setKey(st.AsyncKeyState, buttonVk(button), isDown);
    RawInput in;
    in.What = isDown ? RawInput::ButtonDown : RawInput::ButtonUp;
    in.Button = button;
    in.Pt = screen;
    enqueue(in);
}

void MouseWheel(int delta, TPoint screen) {
    State().CursorPos = screen;
    RawInput in;
    in.What = RawInput::Wheel;
    in.WheelDelta = delta;
    in.Pt = screen;
    enqueue(in);
}

void Key(Word vk, bool isDown) {
    setKeyWithGeneric(State().AsyncKeyState, vk, isDown);
    RawInput in;
    in.What = isDown ? RawInput::KeyDown : RawInput::KeyUp;
    in.Vk = vk;
    enqueue(in);
}

void Char(WideChar ch) {
    RawInput in;
    in.What = RawInput::Char;
    in.Ch = ch;
    enqueue(in);
}

void DisplayFocus(HWND hwnd, bool focused) {
    RawInput in;
    in.What = focused ? RawInput::FocusIn : RawInput::FocusOut;
    in.Window = hwnd;
    enqueue(in);
}

// Also true when a converted message is waiting to be taken.
bool Pending() { return !State().Input.empty() || State().ConvertedInput.has_value(); }

}  // namespace SystemInput

// ---- Translation of keys into characters (US layout) ----

namespace {

WideChar charOfKey(Word vk, bool shift, bool ctrl, bool caps) {
    // With Ctrl, letters give codes 1 to 26 (Ctrl+A is 1) whatever the Shift and Caps state.
    // Otherwise Shift and Caps Lock cancel each other, and lowercase adds 32: 'A' (65) becomes 'a'
    // (97).
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl) return static_cast<WideChar>(vk - 'A' + 1);
        const bool upper = shift != caps;
        return static_cast<WideChar>(upper ? vk : vk + 32);
    }
    // With Ctrl, only these keys give a character; Ctrl with digits or punctuation gives 0.
    if (ctrl) {
        switch (vk) {
            case VK_RETURN:
                return 10;
            case VK_BACK:
                return 127;
            case VK_OEM_4:
                return 27;
            case VK_OEM_6:
                return 29;
            case VK_OEM_5:
                return 28;
            default:
                return 0;
        }
    }
    if (vk >= '0' && vk <= '9') {
        // Indexed by the digit: '0' gives ')', '1' gives '!'.
        static const char16_t shifted[] = u")!@#$%^&*(";
        return shift ? shifted[vk - '0'] : static_cast<WideChar>(vk);
    }
    // Numpad digits ignore Shift.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<WideChar>(u'0' + (vk - VK_NUMPAD0));
    switch (vk) {
        case VK_SPACE:
            return u' ';
        case VK_RETURN:
            return 13;
        case VK_TAB:
            return 9;
        case VK_BACK:
            return 8;
        case VK_ESCAPE:
            return 27;
        case VK_MULTIPLY:
            return u'*';
        case VK_ADD:
            return u'+';
        case VK_SUBTRACT:
            return u'-';
        case VK_DECIMAL:
            return u'.';
        case VK_DIVIDE:
            return u'/';
        case VK_OEM_1:
            return shift ? u':' : u';';
        case VK_OEM_PLUS:
            return shift ? u'+' : u'=';
        case VK_OEM_COMMA:
            return shift ? u'<' : u',';
        case VK_OEM_MINUS:
            return shift ? u'_' : u'-';
        case VK_OEM_PERIOD:
            return shift ? u'>' : u'.';
        case VK_OEM_2:
            return shift ? u'?' : u'/';
        case VK_OEM_3:
            return shift ? u'~' : u'`';
        case VK_OEM_4:
            return shift ? u'{' : u'[';
        case VK_OEM_5:
            return shift ? u'|' : u'\\';
        case VK_OEM_6:
            return shift ? u'}' : u']';
        case VK_OEM_7:
            return shift ? u'"' : u'\'';
        // 0 means no character, and TranslateMessage then posts nothing.
        default:
            return 0;
    }
}

}  // namespace

WideChar SystemInput::TypedChar(Word vk, bool shift, bool ctrl, bool capsLock) {
    return charOfKey(vk, shift, ctrl, capsLock);
}

bool TranslateMessage(const MSG& msg) {
    // Reads KeyState at translation time, not at the time the key message was made. Ctrl is
    // ignored while Alt is down, so Ctrl+Alt gives plain characters; Caps Lock is the toggle bit
    // of VK_CAPITAL.
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    const auto& keys = State().KeyState;
    const Word vk = static_cast<Word>(msg.wParam);
    const bool alt = down(keys, VK_MENU);
    const bool ctrl = down(keys, VK_CONTROL) && !alt;
    const WideChar ch = charOfKey(vk, down(keys, VK_SHIFT), ctrl, (keys[VK_CAPITAL] & 1) != 0);
    if (!ch) return false;
    // Posted rather than sent, so the character arrives after the key message has been handled. A
    // system key gives WM_SYSCHAR, and the key data is passed on unchanged.
    PostMessage(msg.hwnd, msg.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, ch, msg.lParam);
    return true;
}

// ---- Shift state ----

TShiftState KeysToShiftState(WPARAM keys) {
    // The MK_ flags carry no Alt bit, so Alt comes from the key state.
    TShiftState s = 0;
    if (keys & MK_SHIFT) s |= ssShift;
    if (keys & MK_CONTROL) s |= ssCtrl;
    if (keys & MK_LBUTTON) s |= ssLeft;
    if (keys & MK_RBUTTON) s |= ssRight;
    if (keys & MK_MBUTTON) s |= ssMiddle;
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    return s;
}

TShiftState KeyDataToShiftState(LONG keyData) {
    TShiftState s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
    // Alt comes from bit 29 of the key data, as set when key messages are made.
    if (static_cast<std::uint32_t>(keyData) & (1u << 29)) s |= ssAlt;
    return s;
}

TShiftState GetShiftState() {
    TShiftState s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    if (GetKeyState(VK_LBUTTON) < 0) s |= ssLeft;
    if (GetKeyState(VK_RBUTTON) < 0) s |= ssRight;
    if (GetKeyState(VK_MBUTTON) < 0) s |= ssMiddle;
    return s;
}

// ---- Focus and activation ----

HWND SetFocus(HWND hwnd) {
    // Answers the previous focus window, or nullptr when hwnd is not a window or is destroyed
    // during activation. A nullptr hwnd removes the focus.
    auto& st = State();
    const HWND old = st.Focus;
    if (hwnd && !IsWindow(hwnd)) return nullptr;
    if (hwnd == old) return old;
    if (hwnd) {
        HWND root = GetAncestor(hwnd, GA_ROOT);
        // A parentless child (a drop-down) takes the focus without being activated.
        if (root != st.Active && !Find(root)->IsDesktopChild()) {
            SetActiveWindow(root);
            if (!IsWindow(hwnd)) return nullptr;
            if (st.Focus == hwnd) return old;  // activation already focused it
        }
    }
    // Activation may already have moved or cleared the focus, so the kill-focus message goes to
    // whichever window holds it now, not necessarily old.
    const HWND before = st.Focus;
    st.Focus = hwnd;
    // The change completes even when the losing window's handler raises: the
    // new window still hears of it, and the error waits for the loop.
    if (before && IsWindow(before))
        RunHoldingErrors([&] { SendMessage(before, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0); });
    CaretCheckFocus();
    // A handler may have moved the focus on; only the window still focused hears of it.
    if (hwnd && st.Focus == hwnd && IsWindow(hwnd))
        RunHoldingErrors([&] { SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(before), 0); });
    return old;
}

HWND GetFocus() { return State().Focus; }

HWND SetActiveWindow(HWND hwnd) {
    auto& st = State();
    const HWND old = st.Active;
    // The window is reduced to its top-level window, and the desktop counts as no window.
    // Parentless children answer nullptr and change nothing.
    if (hwnd && !IsWindow(hwnd)) return nullptr;
    if (hwnd) hwnd = GetAncestor(hwnd, GA_ROOT);
    if (hwnd == GetDesktopWindow()) hwnd = nullptr;
    if (hwnd == old) return old;
    if (hwnd && Find(hwnd)->IsDesktopChild()) return nullptr;  // a child is never the active window
    st.Active = hwnd;
    // Records which window was active before this one.
    if (hwnd) Find(hwnd)->ActivatedFrom = old;
    // As with the focus, the change completes whatever a handler raises.
    if (old && IsWindow(old)) {
        RunHoldingErrors([&] {
            SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hwnd));
        });
    }
    // A handler of the old window may have activated another one; the new window then hears
    // nothing.
    if (hwnd && st.Active == hwnd && IsWindow(hwnd)) {
        RunHoldingErrors(
            [&] { SendMessage(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old)); });
    }
    // The focus does not stay in a window that is no longer active.
    if (st.Focus && GetAncestor(st.Focus, GA_ROOT) != st.Active) {
        const HWND lost = st.Focus;
        st.Focus = nullptr;
        // wParam 0 here: the losing window is told of no successor.
        if (IsWindow(lost)) RunHoldingErrors([lost] { SendMessage(lost, WM_KILLFOCUS, 0, 0); });
        CaretCheckFocus();
    }
    return old;
}

HWND GetActiveWindow() { return State().Active; }
// The foreground window is the active window.
HWND GetForegroundWindow() { return State().Active; }
bool SetForegroundWindow(HWND hwnd) {
    if (!IsWindow(hwnd)) return false;
    SetActiveWindow(hwnd);
    return true;
}

// ---- Capture ----

HWND SetCapture(HWND hwnd) {
    auto& st = State();
    const HWND old = st.Capture;
    // An invalid window leaves the capture as it is. Only the losing window hears of a change,
    // with the new holder in lParam.
    if (hwnd && !IsWindow(hwnd)) return old;
    if (hwnd == old) return old;
    st.Capture = hwnd;
    if (old && IsWindow(old))
        RunHoldingErrors([&] { SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd)); });
    return old;
}

bool ReleaseCapture() {
    auto& st = State();
    const HWND old = st.Capture;
    // Always answers true, with or without a capture.
    if (!old) return true;
    st.Capture = nullptr;
    if (IsWindow(old)) RunHoldingErrors([old] { SendMessage(old, WM_CAPTURECHANGED, 0, 0); });
    return true;
}

HWND GetCapture() { return State().Capture; }

// ---- Key state and pointer ----

SmallInt GetKeyState(int vk) {
    const Byte k = State().KeyState[vk & 0xFF];
    // 0x8000 makes the result negative while held, which the < 0 tests in this file rely on; bit 0
    // is the toggle. Caps Lock toggled and up gives 1.
    return static_cast<SmallInt>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

SmallInt GetAsyncKeyState(int vk) {
    const Byte k = State().AsyncKeyState[vk & 0xFF];
    // No toggle bit is reported.
    return static_cast<SmallInt>((k & 0x80) ? 0x8000 : 0);
}

bool GetKeyboardState(Byte state[256]) {
    // The caller's array must hold 256 bytes.
    std::copy_n(State().KeyState, 256, state);
    return true;
}

bool SetKeyboardState(const Byte state[256]) {
    std::copy_n(state, 256, State().KeyState);
    return true;
}

bool GetCursorPos(TPoint& point) {
    point = State().CursorPos;
    return true;
}

bool SetCursorPos(int x, int y) {
    const TRect s = GetScreenRect();
    // Right and Bottom are exclusive: with Right 1920, x 5000 becomes 1919.
    State().CursorPos = TPoint{std::clamp(x, s.Left, s.Right - 1), std::clamp(y, s.Top, s.Bottom - 1)};
    return true;
}

UINT GetDoubleClickTime() { return State().DoubleClickTime; }

bool SetDoubleClickTime(UINT ms) {
    // Zero restores the 500 ms default.
    State().DoubleClickTime = ms ? ms : 500;
    return true;
}

}  // namespace kiv
