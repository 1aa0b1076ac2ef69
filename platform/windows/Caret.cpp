// The system caret: one per process, owned by a window, drawn by inverting
// that window's backing pixels and blinking on a window timer of its own.
//
// The state below is the whole of it.  `Hidden` counts HideCaret calls (a new
// caret starts hidden once); `Drawn` says whether the pixels are inverted
// right now; `PaintHold` counts paints and scrolls in progress, during which
// the caret stays off.  The blink timer runs only while the caret is shown.
#include "platform/windows/Timers.h"
#include "platform/windows/WindowsInternal.h"

namespace kiv {

namespace {

constexpr std::uintptr_t kBlinkTimerId = 0xCA7E7;
constexpr UINT kBlinkTime = 530;

struct CaretState {
    HWND Window = nullptr;
    int Width = 1, Height = 1;
    TPoint Pos{0, 0};
    int Hidden = 0;
    int PaintHold = 0;
    bool Drawn = false;
    bool BlinkOn = true;  // the phase of the blink: drawn while shown and on
};

CaretState& caret() {
    static CaretState state;
    return state;
}

// Inverts the caret's rectangle on its window's backing image (cut to it).
void invert(const CaretState& c) {
    cairo_surface_t* s = GetBackingSurface(c.Window);
    if (!s) return;
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    if (!data) return;
    const int x0 = std::max(0, c.Pos.X), x1 = std::min(w, c.Pos.X + c.Width);
    const int y0 = std::max(0, c.Pos.Y), y1 = std::min(h, c.Pos.Y + c.Height);
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = x0; x < x1; ++x) row[x] ^= 0x00FFFFFFu;
    }
    cairo_surface_mark_dirty(s);
}

bool shouldDraw(const CaretState& c) {
    return c.Window && c.Hidden == 0 && c.PaintHold == 0 && c.BlinkOn && IsWindow(c.Window);
}

// Brings the pixels in line with the state.
void sync() {
    CaretState& c = caret();
    const bool want = shouldDraw(c);
    if (want != c.Drawn) {
        invert(c);
        c.Drawn = want;
    }
}

void blink(HWND, UINT, std::uintptr_t, DWORD) {
    CaretState& c = caret();
    c.BlinkOn = !c.BlinkOn;
    sync();
}

// A shown caret starts its blink anew in the on phase (after a move, as the
// system does, so a typing person always sees it).
void restartBlink() {
    CaretState& c = caret();
    if (!c.Window) return;
    c.BlinkOn = true;
    if (c.Hidden == 0)
        SetTimer(c.Window, kBlinkTimerId, kBlinkTime, blink);
    else
        KillTimer(c.Window, kBlinkTimerId);
}

// Takes the pixels off without changing what the caller asked for.
void undraw() {
    CaretState& c = caret();
    if (c.Drawn) {
        invert(c);
        c.Drawn = false;
    }
}

}  // namespace

bool CreateCaret(HWND hwnd, void*, int width, int height) {
    if (!IsWindow(hwnd)) return false;
    DestroyCaret();
    CaretState& c = caret();
    c.Window = hwnd;
    c.Width = width > 0 ? width : 1;
    c.Height = height > 0 ? height : 1;
    c.Pos = TPoint{0, 0};
    c.Hidden = 1;
    c.PaintHold = 0;
    c.Drawn = false;
    c.BlinkOn = true;
    return true;
}

bool DestroyCaret() {
    CaretState& c = caret();
    if (!c.Window) return false;
    undraw();
    if (IsWindow(c.Window)) KillTimer(c.Window, kBlinkTimerId);
    c = CaretState{};
    return true;
}

bool ShowCaret(HWND hwnd) {
    CaretState& c = caret();
    if (!c.Window || (hwnd && hwnd != c.Window)) return false;
    if (c.Hidden > 0) {
        --c.Hidden;
        if (c.Hidden == 0) restartBlink();
    }
    sync();
    return true;
}

bool HideCaret(HWND hwnd) {
    CaretState& c = caret();
    if (!c.Window || (hwnd && hwnd != c.Window)) return false;
    ++c.Hidden;
    if (c.Hidden == 1 && IsWindow(c.Window)) KillTimer(c.Window, kBlinkTimerId);
    sync();
    return true;
}

bool SetCaretPos(int x, int y) {
    CaretState& c = caret();
    if (!c.Window) return false;
    if (c.Pos.X == x && c.Pos.Y == y) return true;
    undraw();
    c.Pos = TPoint{x, y};
    restartBlink();
    sync();
    return true;
}

bool GetCaretPos(TPoint& point) {
    const CaretState& c = caret();
    if (!c.Window) return false;
    point = c.Pos;
    return true;
}

UINT GetCaretBlinkTime() { return kBlinkTime; }
HWND GetCaretWindow() { return caret().Window; }
bool CaretDrawn() { return caret().Drawn; }

namespace detail {

void CaretBeforePaint(HWND hwnd) {
    CaretState& c = caret();
    if (c.Window != hwnd) return;
    ++c.PaintHold;
    sync();
}

void CaretAfterPaint(HWND hwnd) {
    CaretState& c = caret();
    if (c.Window != hwnd || c.PaintHold == 0) return;
    --c.PaintHold;
    sync();
}

void CaretCheckFocus() {
    const CaretState& c = caret();
    if (c.Window && c.Window != State().Focus) DestroyCaret();
}

void CaretWindowGone(HWND hwnd) {
    CaretState& c = caret();
    if (c.Window != hwnd) return;
    // The pixels die with the window; only the state goes.
    KillTimer(hwnd, kBlinkTimerId);
    c = CaretState{};
}

}  // namespace detail

}  // namespace kiv
