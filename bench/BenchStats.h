// Timing helpers of the benchmarks.
#pragma once

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// This process's processor time in seconds: benchmarks run on shared
// machines, and wall time would measure the neighbours too.
inline double processTime() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The processor time one run of Work takes.
inline double secondsOf(const std::function<void()>& Work) {
    const double start = processTime();
    Work();
    return processTime() - start;
}

// The middle of a benchmark's timed rounds: one slow round (another process
// taking the processor) does not move it.
inline double median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

// A field of this process's /proc status (VmRSS, VmHWM, ...) in bytes.
inline long long statusBytes(const char* Field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(Field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0) return std::atoll(line.c_str() + key.size()) * 1024;
    return 0;
}

// Sets the high-water mark (VmHWM) back to the present resident size.
inline void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
