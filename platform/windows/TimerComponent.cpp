// TTimer: a window timer on a hidden window that calls the component back.
#include "platform/windows/Timers.h"

namespace kiv {

namespace {
// Registered on the first update that finds it missing, then shared by every TTimer.
const char16_t* const kTimerClass = u"TTimerWindow";
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

TTimer::~TTimer() {
    if (IsWindow(FWindow)) DestroyWindow(FWindow);
}

// GWLP_USERDATA holds the TTimer; WM_TIMER calls Timer only once it is set.
LRESULT TTimer::timerWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER) {
        if (auto* timer = reinterpret_cast<TTimer*>(GetWindowLongPtr(hwnd, GWLP_USERDATA))) timer->Timer();
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The hidden window is made on the first setter call. Timer 1 is always killed and restarted only
// with Enabled, a nonzero interval and a handler, so any change restarts the count from now.
void TTimer::update() {
    if (!IsWindow(FWindow)) {
        WNDCLASS wc;
        if (!GetClassInfo(kTimerClass, wc)) {
            wc = WNDCLASS{};
            wc.lpfnWndProc = timerWndProc;
            wc.lpszClassName = kTimerClass;
            RegisterClass(wc);
        }
        FWindow =
            CreateWindowEx(0, kTimerClass, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        // Stored so timerWndProc can find this component.
        SetWindowLongPtr(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    KillTimer(FWindow, 1);
    if (FEnabled && FInterval > 0 && FOnTimer) SetTimer(FWindow, 1, FInterval, nullptr);
}

void TTimer::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    update();
}

void TTimer::SetInterval(UINT Value) {
    if (FInterval == Value) return;
    FInterval = Value;
    update();
}

void TTimer::SetOnTimer(TNotifyEvent Value) {
    FOnTimer = std::move(Value);
    update();
}

void TTimer::Timer() {
    if (FOnTimer) FOnTimer(this);
}

}  // namespace kiv
