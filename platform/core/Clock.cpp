#include "platform/core/Clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace kiv {

namespace {
std::atomic<bool> manual{false};
std::atomic<Int64> manualNow{0};

// The monitor behind every clock-aware wait.  Each blocked wait is listed
// with its own condition variable and the keys of what it waits for (a
// thread, an event, a Synchronize call, the Synchronize queue).  A change
// asks only the waits listed under its key, plus the waits that gave none,
// whether they are ready or due, and wakes those; a change without a key
// (the manual clock advancing, the mode switching) asks every wait.  With
// many threads waiting (a painter per animated picture), a frame of one
// painter thus costs a look at the one or two waits it concerns, instead of
// every thread waking, taking the lock in turn and going back to sleep.
struct Waiter {
    const std::function<bool()>* Ready = nullptr;
    const void* Keys[2] = {nullptr, nullptr};  // none: it hears every change
    Int64 Deadline = -1;
    bool Manual = false;    // the clock's mode when it went to sleep
    bool Woken = false;     // taken off the lists by a change
    bool Answer = false;    // what `Ready` answered when it was woken as ready
    std::size_t Index = 0;  // in Monitor::All
    std::condition_variable Wake;
};
struct Monitor {
    std::mutex Mutex;
    std::vector<Waiter*> All;     // every blocked wait, unordered
    std::vector<Waiter*> Anyone;  // those that gave no key
    std::unordered_map<const void*, std::vector<Waiter*>> ByKey;
    int TimedWaiters = 0;  // waits with a deadline blocked on the manual clock

    static void remove(std::vector<Waiter*>& list, Waiter* w) {
        auto it = std::find(list.begin(), list.end(), w);
        if (it == list.end()) return;
        *it = list.back();
        list.pop_back();
    }
    void enlist(Waiter& w) {
        w.Index = All.size();
        All.push_back(&w);
        if (!w.Keys[0]) {
            Anyone.push_back(&w);
        } else {
            for (const void* key : w.Keys)
                if (key) ByKey[key].push_back(&w);
        }
        if (w.Deadline >= 0 && w.Manual) ++TimedWaiters;
    }
    void delist(Waiter& w) {
        All[w.Index] = All.back();
        All[w.Index]->Index = w.Index;
        All.pop_back();
        if (!w.Keys[0]) {
            remove(Anyone, &w);
        } else {
            for (const void* key : w.Keys) {
                if (!key) continue;
                auto bucket = ByKey.find(key);
                if (bucket == ByKey.end()) continue;
                remove(bucket->second, &w);
                if (bucket->second.empty()) ByKey.erase(bucket);
            }
        }
        if (w.Deadline >= 0 && w.Manual) --TimedWaiters;
    }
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

namespace {

// Runs `change` under the lock, then asks the waits it concerns (all of
// them when `everyone`).
void notifyWaits(bool everyone, const void* key, const std::function<void()>& change) {
    Monitor& m = monitor();
    std::lock_guard lock(m.Mutex);
    change();
    if (m.All.empty()) return;
    std::vector<Waiter*> asked;
    if (everyone) {
        asked = m.All;
    } else {
        asked = m.Anyone;
        if (auto bucket = m.ByKey.find(key); bucket != m.ByKey.end())
            asked.insert(asked.end(), bucket->second.begin(), bucket->second.end());
    }
    const bool isManual = manual;
    Int64 now = -1;  // read once, and only when a timed wait asks
    for (Waiter* w : asked) {
        if (w->Woken) continue;  // listed under both keys, and woken already
        bool wake = (*w->Ready)();
        w->Answer = wake;
        if (!wake && w->Deadline >= 0) {
            // Due, or the clock changed mode under it: it looks again itself.
            if (w->Manual != isManual) {
                wake = true;
            } else {
                if (now < 0) now = GetTickCount64();
                wake = now >= w->Deadline;
            }
        }
        if (!wake) continue;
        m.delist(*w);
        w->Woken = true;
        // Under the lock: the waiter cannot leave (and take its condition
        // variable with it) before this returns.
        w->Wake.notify_one();
    }
}

}  // namespace

void Notify(const std::function<void()>& change) { notifyWaits(true, nullptr, change); }

void Notify(const void* key, const std::function<void()>& change) {
    notifyWaits(key == nullptr, key, change);
}

bool WaitUntil(Int64 deadlineMs, const std::function<bool()>& ready) {
    return WaitUntil(nullptr, nullptr, deadlineMs, ready);
}

bool WaitUntil(const void* key, const void* also, Int64 deadlineMs, const std::function<bool()>& ready) {
    Monitor& m = monitor();
    std::unique_lock lock(m.Mutex);
    Waiter w;
    w.Ready = &ready;
    w.Keys[0] = key;
    w.Keys[1] = key && also != key ? also : nullptr;
    w.Deadline = deadlineMs;
    for (;;) {
        if (ready()) return true;
        if (deadlineMs >= 0 && GetTickCount64() >= deadlineMs) return false;
        w.Manual = manual;
        w.Woken = false;
        m.enlist(w);
        if (deadlineMs < 0 || w.Manual) {
            // Manual time moves only through Advance, which is a change.
            while (!w.Woken) w.Wake.wait(lock);
        } else {
            const auto until = std::chrono::steady_clock::now() +
                               std::chrono::milliseconds(std::max<Int64>(deadlineMs - GetTickCount64(), 1));
            while (!w.Woken && w.Wake.wait_until(lock, until) == std::cv_status::no_timeout) {
            }
            if (!w.Woken) m.delist(w);
        }
        // A change found it ready (and `ready` may have taken what it waited
        // for, as an auto-reset event does): that answer stands.
        if (w.Woken && w.Answer) return true;
    }
}

int TimedWaiters() {
    Monitor& m = monitor();
    std::lock_guard lock(m.Mutex);
    return m.TimedWaiters;
}
}  // namespace Clock

}  // namespace kiv
