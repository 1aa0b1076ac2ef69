#include "platform/core/Streams.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kiv;

TEST(MemoryStream, ShortReadRaisesAndKeepsPosition) {
    TMemoryStream s;
    const char data[] = "abcdef";
    s.WriteBuffer(data, 6);
    s.SetPosition(4);
    char buf[4];
    EXPECT_THROW(s.ReadBuffer(buf, 4), EReadError);
    EXPECT_EQ(s.GetPosition(), 4);
    s.ReadBuffer(buf, 2);
    EXPECT_EQ(std::memcmp(buf, "ef", 2), 0);
}
