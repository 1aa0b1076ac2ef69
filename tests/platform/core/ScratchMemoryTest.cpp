// Scratch blocks: small ones from the heap, large ones mapped apart; every
// size is usable to its last byte, suitably aligned, and given back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <numeric>

#include "platform/core/ScratchMemory.h"

namespace kiv {
namespace {

TEST(ScratchMemoryTest, BlocksOfEverySizeAreWholeAndAligned) {
    struct Case {
        const char* name;
        std::size_t bytes;
    };
    const Case cases[] = {
        {"one byte", 1},
        {"just below the mapped size", (std::size_t{4} << 20) - 1},
        {"the first mapped size", std::size_t{4} << 20},
        {"mapped, not a whole huge page", (std::size_t{9} << 20) + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* block = static_cast<unsigned char*>(ScratchAlloc(c.bytes));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
        block[0] = 1;
        block[c.bytes - 1] = 2;
        std::memset(block, 7, c.bytes);
        EXPECT_EQ(block[c.bytes - 1], 7);
        ScratchFree(block, c.bytes);
    }
    ScratchFree(nullptr, 10);  // nothing to give back
}

TEST(ScratchMemoryTest, VectorsGrowAcrossTheMappedSize) {
    TScratchVector<long double> values;
    for (int i = 0; i < 1000000; ++i) values.push_back(i);  // 16 MB at the end
    EXPECT_EQ(values.size(), 1000000u);
    EXPECT_EQ(std::accumulate(values.begin(), values.end(), 0.0L), 499999500000.0L);
    TScratchVector<long double> copy = values;
    EXPECT_EQ(copy[999999], 999999.0L);
}

}  // namespace
}  // namespace kiv
