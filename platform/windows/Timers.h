// Window timers.  A timer is due when the platform clock passes its time; the
// loop then delivers one WM_TIMER (or calls the timer procedure) and the timer
// waits another interval from that moment.  Several due timers come in the
// order of their due times.  Tests switch the clock to manual, advance it and
// pump the loop.
#pragma once

#include "platform/core/Classes.h"
#include "platform/windows/Window.h"

namespace kiv {

constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

// With a window: (re)starts timer `id` of that window and returns id (nonzero),
// 0 for a dead handle.  Without a window: a new thread timer, its id returned.
// Intervals below 10 ms count as 10 ms.
std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, UINT elapse, TIMERPROC proc);
bool KillTimer(HWND hwnd, std::uintptr_t id);

// Milliseconds from now until the next timer is due (0 when one is due now),
// or -1 when no timer runs.  For loops that wait and for tests.
Int64 NextTimerDelay();

// ---- TTimer ----

// A component that fires OnTimer every Interval milliseconds while Enabled
// (and while it has an OnTimer and a nonzero interval), through a window
// timer on a hidden window of its own.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    UINT GetInterval() const { return FInterval; }
    void SetInterval(UINT Value);
    // Assign OnTimer through SetOnTimer so the timer starts or stops with it.
    const TNotifyEvent& GetOnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent Value);

protected:
    virtual void Timer();

private:
    static LRESULT timerWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void update();
    bool FEnabled = true;
    UINT FInterval = 1000;
    TNotifyEvent FOnTimer;
    HWND FWindow = nullptr;
};

}  // namespace kiv
