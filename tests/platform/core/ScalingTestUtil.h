// Timing for the tests that check how a cost grows with the size of its
// input (four times the input must cost well under sixteen times as much).
#pragma once

#include <time.h>

#include <algorithm>
#include <functional>

namespace kiv::test {

// This thread's processor time in seconds: a scaling check must not depend on
// how busy the machine is, and time spent waiting for a processor is not the
// code's.
inline double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The best of three timings of a run, so that a cache or page-fault hiccup
// does not decide a scaling check either.
inline double bestSeconds(const std::function<void()>& run) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const double start = threadSeconds();
        run();
        best = std::min(best, threadSeconds() - start);
    }
    return best;
}

}  // namespace kiv::test
