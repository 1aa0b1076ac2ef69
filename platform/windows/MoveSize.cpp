// The move/size loop: a left press on a window's caption code (HTCAPTION) or
// one of its border codes (HTLEFT .. HTBOTTOMRIGHT) hands the mouse to the
// loop until the button comes up.  Every move of the pointer places the
// window through SetWindowPos, so the window hears WM_WINDOWPOSCHANGED as it
// follows the mouse.  The loop does not block: it consumes the raw mouse
// input of the queue, the way scroll-bar tracking does.
#include <algorithm>

#include "platform/windows/WindowsInternal.h"

namespace kiv {

namespace {

struct MoveSizeState {
    HWND Window = nullptr;
    LRESULT Hit = HTNOWHERE;
    TPoint Start;     // screen point of the press
    TRect StartRect;  // the window's rectangle in its parent at the press
};

MoveSizeState gMoveSize;

bool isMoveSizeCode(LRESULT hit) { return hit == HTCAPTION || (hit >= HTLEFT && hit <= HTBOTTOMRIGHT); }

// The rectangle the window takes with the pointer moved by (dx, dy) from
// the press.  A sized edge stops one pixel short of the opposite edge.
TRect movedRect(const TRect& r, LRESULT hit, int dx, int dy) {
    if (hit == HTCAPTION) return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
    TRect out = r;
    const bool left = hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT;
    const bool right = hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT;
    const bool top = hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
    const bool bottom = hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT;
    if (left) out.Left = std::min(r.Left + dx, r.Right - 1);
    if (right) out.Right = std::max(r.Right + dx, r.Left + 1);
    if (top) out.Top = std::min(r.Top + dy, r.Bottom - 1);
    if (bottom) out.Bottom = std::max(r.Bottom + dy, r.Top + 1);
    return out;
}

}  // namespace

namespace detail {

void BeginMoveSize(HWND hwnd, LRESULT hit, TPoint screenPt) {
    auto* rec = Find(hwnd);
    if (!rec || !isMoveSizeCode(hit)) return;
    gMoveSize = MoveSizeState{hwnd, hit, screenPt, rec->Rect};
}

bool TrackMoveSizeInput(const RawInput& in) {
    if (!gMoveSize.Window) return false;
    if (!Find(gMoveSize.Window)) {
        gMoveSize = MoveSizeState{};
        return false;
    }
    const MoveSizeState s = gMoveSize;
    if (in.What == RawInput::MouseMove || (in.What == RawInput::ButtonUp && in.Button == mbLeft)) {
        const TRect r = movedRect(s.StartRect, s.Hit, in.Pt.X - s.Start.X, in.Pt.Y - s.Start.Y);
        auto* rec = Find(s.Window);
        // The loop moves the window on its own: a handler's error is held
        // for the message loop, and the button coming up still ends it.
        if (rec && r != rec->Rect) {
            RunHoldingErrors([&] {
                SetWindowPos(s.Window, nullptr, r.Left, r.Top, r.Width(), r.Height(),
                             SWP_NOZORDER | SWP_NOACTIVATE | (s.Hit == HTCAPTION ? SWP_NOSIZE : 0));
            });
        }
        if (in.What == RawInput::ButtonUp) gMoveSize = MoveSizeState{};
        return true;
    }
    // Other buttons and the wheel are swallowed while the loop runs; keys
    // are not mouse input and pass.
    return in.What == RawInput::ButtonDown || in.What == RawInput::ButtonUp || in.What == RawInput::Wheel;
}

}  // namespace detail

}  // namespace kiv
