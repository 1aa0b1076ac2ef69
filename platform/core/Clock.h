// The platform clock.  Programs read real time; a test switches the clock to
// manual mode and advances it by hand, so timers and double-click rules are
// deterministic.
#pragma once

#include <functional>

#include "platform/core/Types.h"

namespace kiv {

// Milliseconds since an arbitrary start, wrapping like the system tick count.
LongWord GetTickCount();
// The same clock, 64 bits wide.
Int64 GetTickCount64();

namespace Clock {
// Manual mode: time stands still at `startMs` until Advance is called.
void SetManual(Int64 startMs = 0);
// Back to real time.
void SetReal();
bool IsManual();
// Moves manual time forward (no effect in real mode) and wakes every thread
// that waits on the clock, so a wait whose deadline has passed ends.
void Advance(Int64 ms);

// ---- Waiting on the clock ----
// Every wait of the platform's threads goes through one monitor, so a manual
// clock ends them exactly when a test advances it past their deadline.
// Runs `change` under the monitor's lock, then asks each blocked wait's
// `ready` and wakes the waits that answer true or whose deadline the clock
// has reached; the others sleep on.  `change` must not wait on the clock
// itself.
void Notify(const std::function<void()>& change);
// The same for a change of the thing `key` names (a thread, an event, ...):
// only the waits for `key` and the waits that named nothing are asked.  A
// null key asks every wait.
void Notify(const void* key, const std::function<void()>& change);
// Blocks until `ready` answers true or the clock reaches `deadlineMs`
// (GetTickCount64 time; below 0: no deadline).  Answers what `ready`
// answered last.  `ready` is evaluated under the monitor's lock, also by the
// thread whose change it is asked after: it reads state that changes
// through Notify, and a true answer is final (it may take what it waited
// for, as an auto-reset event does).  Every change asks it.
bool WaitUntil(Int64 deadlineMs, const std::function<bool()>& ready);
// The same, asked only by the changes of `key` or of `also` (null: none)
// and by those without a key; `ready` must read nothing else that changes.
// A null `key` waits as above.
bool WaitUntil(const void* key, const void* also, Int64 deadlineMs, const std::function<bool()>& ready);
// How many threads block now in a wait with a deadline on the manual clock:
// a test advances the clock once the thread it drives has begun its wait,
// however slowly that thread was scheduled.
int TimedWaiters();
}  // namespace Clock

}  // namespace kiv
