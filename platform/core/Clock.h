// The platform clock.  Programs read real time; a test switches the clock to
// manual mode and advances it by hand, so timers and double-click rules are
// deterministic.
#pragma once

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
// Moves manual time forward (no effect in real mode).
void Advance(Int64 ms);
}  // namespace Clock

}  // namespace kiv
