// Huge pages asked for under a large block that came from the ordinary heap:
// the whole 2 MiB pages inside it carry the advice (the mapping's VmFlags
// show "hg"), a small block is left alone, and the block stays usable.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/ScratchMemory.h"

namespace kiv {
namespace {

// The VmFlags of the mapping that holds Address; empty when /proc says nothing.
std::string vmFlagsAt(std::uintptr_t Address) {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        unsigned long long from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%llx-%llx ", &from, &to) == 2 && line.find('-') < line.find(' ')) {
            inside = Address >= from && Address < to;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line.substr(8) + " ";
        }
    }
    return {};
}

TEST(HugePageAdvice, WholeHugePagesInsideALargeBlockAreAdvised) {
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    std::vector<unsigned char> large(std::size_t{16} << 20, 7);
    const auto start = reinterpret_cast<std::uintptr_t>(large.data());
    const std::uintptr_t firstWhole = (start + kHuge - 1) / kHuge * kHuge;
    if (vmFlagsAt(firstWhole).empty()) GTEST_SKIP() << "/proc/self/smaps shows no VmFlags here";
    EXPECT_EQ(vmFlagsAt(firstWhole).find(" hg "), std::string::npos);
    AdviseHugePages(large.data(), large.size());
    EXPECT_NE(vmFlagsAt(firstWhole).find(" hg "), std::string::npos) << vmFlagsAt(firstWhole);
    large.back() = 9;
    EXPECT_EQ(large.front(), 7);
    EXPECT_EQ(large.back(), 9);

    // Below 4 MiB nothing is asked for (the block may share its pages).
    std::vector<unsigned char> small(std::size_t{3} << 20, 1);
    const auto smallStart = reinterpret_cast<std::uintptr_t>(small.data());
    const std::uintptr_t smallWhole = (smallStart + kHuge - 1) / kHuge * kHuge;
    AdviseHugePages(small.data(), small.size());
    if (smallWhole + kHuge <= smallStart + small.size()) {
        EXPECT_EQ(vmFlagsAt(smallWhole).find(" hg "), std::string::npos);
    }
}

}  // namespace
}  // namespace kiv
