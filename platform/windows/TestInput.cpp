// Test input: raw device input queued through SystemInput and pumped.
#include "platform/windows/TestInput.h"

#include <algorithm>

#include "platform/core/Clock.h"
#include "platform/windows/Forms.h"
#include "platform/windows/ScrollBar.h"
#include "platform/windows/Timers.h"

namespace kiv::TestInput {

namespace {

TPoint toScreen(HWND hwnd, TPoint client) {
    // ClientToScreen turns the copy in place, which is then returned.
    ClientToScreen(hwnd, client);
    return client;
}

// A US-layout key for a character: the key and whether Shift is needed.
bool keyFor(char16_t ch, Word& vk, bool& shift) {
    shift = false;
    if (ch >= u'a' && ch <= u'z') {
        // A lowercase letter's key code is its uppercase letter: 'a' minus 32 is 'A'.
        vk = static_cast<Word>(ch - 32);
        return true;
    }
    if (ch >= u'A' && ch <= u'Z') {
        vk = ch;
        shift = true;
        return true;
    }
    if (ch >= u'0' && ch <= u'9') {
        vk = ch;
        return true;
    }
    static const std::u16string_view shiftedDigits = u")!@#$%^&*(";
    // The index of the shifted character is its digit: '!' at index 1 gives the '1' key with
    // Shift.
    if (auto p = shiftedDigits.find(ch); p != std::u16string_view::npos) {
        vk = static_cast<Word>(u'0' + p);
        shift = true;
        return true;
    }
    struct K {
        char16_t plain, shifted;
        Word vk;
    };
    // Each punctuation key with the character it types plain and with Shift.
    static const K keys[] = {
        {u';', u':', VK_OEM_1},     {u'=', u'+', VK_OEM_PLUS},   {u',', u'<', VK_OEM_COMMA},
        {u'-', u'_', VK_OEM_MINUS}, {u'.', u'>', VK_OEM_PERIOD}, {u'/', u'?', VK_OEM_2},
        {u'`', u'~', VK_OEM_3},     {u'[', u'{', VK_OEM_4},      {u'\\', u'|', VK_OEM_5},
        {u']', u'}', VK_OEM_6},     {u'\'', u'"', VK_OEM_7}};
    for (const K& k : keys) {
        if (ch == k.plain || ch == k.shifted) {
            vk = k.vk;
            shift = ch == k.shifted;
            return true;
        }
    }
    // Both '\r' and '\n' press Return; a character with no key here answers false and TypeText
    // sends it as WM_CHAR.
    switch (ch) {
        case u' ':
            vk = VK_SPACE;
            return true;
        case u'\r':
        case u'\n':
            vk = VK_RETURN;
            return true;
        case u'\t':
            vk = VK_TAB;
            return true;
        case u'\b':
            vk = VK_BACK;
            return true;
        default:
            return false;
    }
}

// Ctrl, Alt, then Shift, in that order for going down and for going up.
void modifiers(TShiftState shift, bool down) {
    if (shift & ssCtrl) SystemInput::Key(VK_CONTROL, down);
    if (shift & ssAlt) SystemInput::Key(VK_MENU, down);
    if (shift & ssShift) SystemInput::Key(VK_SHIFT, down);
}

}  // namespace

void Pump() { Application->ProcessMessages(); }

void AdvanceTime(Int64 ms) {
    Int64 left = ms;
    // Pumps first so messages already waiting run at the current time.
    Pump();
    while (left > 0) {
        const Int64 next = NextTimerDelay();
        // Steps to the next due timer but never past what is left, and at least 1 ms so a timer
        // due now cannot stall the loop; 250 ms with a timer due in 100 and none after make steps
        // of 100 and 150.
        const Int64 step = (next < 0 || next > left) ? left : std::max<Int64>(next, 1);
        Clock::Advance(step);
        left -= step;
        Pump();
    }
}

void KeyDown(Word vk) {
    SystemInput::Key(vk, true);
    Pump();
}

void KeyUp(Word vk) {
    SystemInput::Key(vk, false);
    Pump();
}

// The whole key sequence is queued before one pump.
void KeyPress(Word vk, TShiftState shift) {
    modifiers(shift, true);
    SystemInput::Key(vk, true);
    SystemInput::Key(vk, false);
    modifiers(shift, false);
    Pump();
}

void TypeText(std::u16string_view text) {
    for (char16_t ch : text) {
        Word vk = 0;
        bool shift = false;
        if (keyFor(ch, vk, shift)) {
            if (shift) SystemInput::Key(VK_SHIFT, true);
            SystemInput::Key(vk, true);
            SystemInput::Key(vk, false);
            if (shift) SystemInput::Key(VK_SHIFT, false);
        } else {
            SystemInput::Char(ch);
        }
        // Pumps after each character, so each is handled before the next is queued.
        Pump();
    }
}

void MouseMove(HWND hwnd, TPoint client) {
    SystemInput::MouseMove(toScreen(hwnd, client));
    Pump();
}

void MouseDown(HWND hwnd, TPoint client, TMouseButton button) {
    const TPoint p = toScreen(hwnd, client);
    // The move comes first so the press lands on the point with the hover messages a real mouse
    // would give.
    SystemInput::MouseMove(p);
    SystemInput::MouseButton(button, true, p);
    Pump();
}

void MouseUp(HWND hwnd, TPoint client, TMouseButton button) {
    SystemInput::MouseButton(button, false, toScreen(hwnd, client));
    Pump();
}

void Click(HWND hwnd, TPoint client, TMouseButton button, TShiftState shift) {
    const TPoint p = toScreen(hwnd, client);
    modifiers(shift, true);
    SystemInput::MouseMove(p);
    SystemInput::MouseButton(button, true, p);
    SystemInput::MouseButton(button, false, p);
    modifiers(shift, false);
    Pump();
}

void DoubleClick(HWND hwnd, TPoint client) {
    const TPoint p = toScreen(hwnd, client);
    SystemInput::MouseMove(p);
    // Two press and release pairs at one point with no clock movement in between, so the second
    // press becomes the double click.
    for (int i = 0; i < 2; ++i) {
        SystemInput::MouseButton(mbLeft, true, p);
        SystemInput::MouseButton(mbLeft, false, p);
    }
    Pump();
}

void Drag(HWND hwnd, TPoint from, TPoint to, int steps, TMouseButton button) {
    const TPoint a = toScreen(hwnd, from);
    const TPoint b = toScreen(hwnd, to);
    // At least one move; points are interpolated with integer division, so (0,0) to (10,0) in 4
    // steps passes 2, 5, 7 and 10.
    steps = std::max(1, steps);
    SystemInput::MouseMove(a);
    SystemInput::MouseButton(button, true, a);
    // Pumped after the press and after each move so handlers see every step of the drag.
    Pump();
    for (int i = 1; i <= steps; ++i) {
        SystemInput::MouseMove(TPoint{a.X + (b.X - a.X) * i / steps, a.Y + (b.Y - a.Y) * i / steps});
        Pump();
    }
    SystemInput::MouseButton(button, false, b);
    Pump();
}

void Wheel(HWND hwnd, TPoint client, int delta) {
    const TPoint p = toScreen(hwnd, client);
    // The move comes first so the wheel goes where the pointer is.
    SystemInput::MouseMove(p);
    SystemInput::MouseWheel(delta, p);
    Pump();
}

namespace {

// The centre of a bar part in screen coordinates; fails for an unknown part code or an empty part,
// such as PageDown on a bar without a thumb.
bool barPart(HWND hwnd, int bar, int part, TPoint& screen) {
    TScrollBarParts parts;
    if (!GetScrollBarParts(hwnd, bar, parts)) return false;
    TRect r;
    switch (part) {
        case SB_LINEUP:
            r = parts.LineUp;
            break;
        case SB_LINEDOWN:
            r = parts.LineDown;
            break;
        case SB_PAGEUP:
            r = parts.PageUp;
            break;
        case SB_PAGEDOWN:
            r = parts.PageDown;
            break;
        case SB_THUMBTRACK:
            r = parts.Thumb;
            break;
        default:
            return false;
    }
    if (r.IsEmpty()) return false;
    TRect w;
    GetWindowRect(hwnd, w);
    // Parts are in window coordinates, so the window rectangle's corner is added: a part at
    // (100,20)-(117,40) in a window at (50,50) gives (158,80).
    screen = TPoint{w.Left + r.Left + r.Width() / 2, w.Top + r.Top + r.Height() / 2};
    return true;
}

}  // namespace

bool ClickScrollBar(HWND hwnd, int bar, int part) {
    TPoint p;
    if (!barPart(hwnd, bar, part, p)) return false;
    SystemInput::MouseMove(p);
    SystemInput::MouseButton(mbLeft, true, p);
    SystemInput::MouseButton(mbLeft, false, p);
    Pump();
    return true;
}

bool DragScrollThumb(HWND hwnd, int bar, int pixels) {
    TPoint p;
    if (!barPart(hwnd, bar, SB_THUMBTRACK, p)) return false;
    SystemInput::MouseMove(p);
    SystemInput::MouseButton(mbLeft, true, p);
    // Pumped so the thumb tracking starts before the move; one move carries the whole distance.
    Pump();
    const TPoint q = bar == SB_VERT ? TPoint{p.X, p.Y + pixels} : TPoint{p.X + pixels, p.Y};
    SystemInput::MouseMove(q);
    Pump();
    SystemInput::MouseButton(mbLeft, false, q);
    Pump();
    return true;
}

bool SaveWindowPng(HWND hwnd, const std::string& path) {
    // Pumps first so waiting painting is done before the image is saved.
    Pump();
    return SaveWindowToPng(hwnd, path);
}

}  // namespace kiv::TestInput
