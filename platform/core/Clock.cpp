#include "platform/core/Clock.h"

#include <atomic>
#include <chrono>

namespace kiv {

namespace {
std::atomic<bool> manual{false};
std::atomic<Int64> manualNow{0};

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
void SetReal() { manual = false; }
bool IsManual() { return manual; }
void Advance(Int64 ms) {
    if (ms > 0) manualNow += ms;
}
}  // namespace Clock

}  // namespace kiv
