// The middle of a benchmark's timed rounds: one slow round (another process
// taking the processor) does not move it.
#pragma once

#include <algorithm>
#include <vector>

inline double median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}
