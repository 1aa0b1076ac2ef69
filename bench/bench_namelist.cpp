// Inserts and looks up 1,000,000 names in a TNameList and, on the same keys
// in the same order, in a std::unordered_map; prints the time per lookup of
// both and, last, their ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/Containers.h"

using namespace kiv;

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed time from a steady clock, so a change to the system clock during a run does not skew it.
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
    constexpr int kKeys = 1000000;
    // Key n is the text CELLn (CELL0 to CELL999999). The value stored for each key is that key's
    // own address in this vector, and lookups check that this exact pointer comes back.
    std::vector<WideString> keys;
    keys.reserve(kKeys);
    for (int i = 0; i < kKeys; ++i) {
        const std::string text = "CELL" + std::to_string(i);
        // Each narrow character is widened one by one into the WideString.
        keys.emplace_back(text.begin(), text.end());
    }
    std::vector<int> order(kKeys);
    for (int i = 0; i < kKeys; ++i) order[static_cast<std::size_t>(i)] = i;
    // A fixed seed gives a random lookup order that is the same on every run and for both
    // containers.
    std::shuffle(order.begin(), order.end(), std::mt19937(42));

    TNameList names(100, HashKey, nullptr);
    auto start = Clock::now();
    for (int i = 0; i < kKeys; ++i)
        names.Insert(keys[static_cast<std::size_t>(i)], &keys[static_cast<std::size_t>(i)]);
    const double nameInsert = secondsSince(start);

    std::unordered_map<WideString, void*> map;
    start = Clock::now();
    for (int i = 0; i < kKeys; ++i)
        map.emplace(keys[static_cast<std::size_t>(i)], &keys[static_cast<std::size_t>(i)]);
    const double mapInsert = secondsSince(start);

    // One counter serves both lookup loops, and a hit counts only when the stored value is the
    // address of that very key.
    std::size_t found = 0;
    start = Clock::now();
    for (const int i : order) {
        void* value = nullptr;
        if (names.Find(keys[static_cast<std::size_t>(i)], value) &&
            value == &keys[static_cast<std::size_t>(i)])
            ++found;
    }
    const double nameLookup = secondsSince(start);

    start = Clock::now();
    for (const int i : order) {
        const auto it = map.find(keys[static_cast<std::size_t>(i)]);
        if (it != map.end() && it->second == &keys[static_cast<std::size_t>(i)]) ++found;
    }
    const double mapLookup = secondsSince(start);

    // Both containers must find every key, 2 × 1,000,000 = 2,000,000 hits; otherwise no timing is
    // printed and the exit code is 1.
    if (found != 2u * kKeys) {
        std::printf("lookup failed: %zu of %d found\n", found, 2 * kKeys);
        return 1;
    }
    std::printf("keys: %d, table size: %d\n", names.GetCount(), names.GetTableSize());
    // Seconds become nanoseconds per key, so 0.05 s over 1,000,000 keys prints 50.0 ns/key.
    std::printf("namelist insert: %.1f ns/key, unordered_map insert: %.1f ns/key\n", nameInsert * 1e9 / kKeys,
                mapInsert * 1e9 / kKeys);
    std::printf("namelist lookup: %.1f ns/key, unordered_map lookup: %.1f ns/key\n", nameLookup * 1e9 / kKeys,
                mapLookup * 1e9 / kKeys);
    // A value above 1 means the TNameList lookup is slower than the unordered_map one.
    std::printf("namelist lookup ratio: %.2f\n", nameLookup / mapLookup);
    return 0;
}
