#include "platform/core/Clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kiv {

namespace {
std::atomic<bool> manual{false};
std::atomic<Int64> manualNow{0};

// The monitor behind every clock-aware wait.  A function-local static, so a
// thread started during static initialisation finds it built.
struct Monitor {
    std::mutex Mutex;
    std::condition_variable Changed;
    int TimedWaiters = 0;  // threads blocked in a wait with a deadline
};
Monitor& monitor() {
    static Monitor m;
    return m;
}

Int64 realMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

Int64 GetTickCount64() { return manual ? manualNow.load() : realMs(); }

LongWord GetTickCount() { return static_cast<LongWord>(GetTickCount64()); }

namespace Clock {
void SetManual(Int64 startMs) {
    manualNow = startMs;
    manual = true;
}
void SetReal() {
    Notify([] { manual = false; });
}
bool IsManual() { return manual; }
void Advance(Int64 ms) {
    if (ms > 0) Notify([ms] { manualNow += ms; });
}

void Notify(const std::function<void()>& change) {
    Monitor& m = monitor();
    {
        std::lock_guard lock(m.Mutex);
        change();
    }
    m.Changed.notify_all();
}

bool WaitUntil(Int64 deadlineMs, const std::function<bool()>& ready) {
    Monitor& m = monitor();
    std::unique_lock lock(m.Mutex);
    for (;;) {
        if (ready()) return true;
        if (deadlineMs >= 0 && GetTickCount64() >= deadlineMs) return false;
        if (deadlineMs < 0) {
            m.Changed.wait(lock);
        } else if (manual) {
            // Manual time moves only through Advance, which wakes us.
            ++m.TimedWaiters;
            m.Changed.wait(lock);
            --m.TimedWaiters;
        } else {
            const Int64 left = deadlineMs - GetTickCount64();
            m.Changed.wait_for(lock, std::chrono::milliseconds(std::max<Int64>(left, 1)));
        }
    }
}

int TimedWaiters() {
    Monitor& m = monitor();
    std::lock_guard lock(m.Mutex);
    return m.TimedWaiters;
}
}  // namespace Clock

}  // namespace kiv
