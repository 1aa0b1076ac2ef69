// Screen facts as every test sees them.
#include <gtest/gtest.h>

#include "PixelTestUtil.h"
#include "platform/graphics/DeviceCaps.h"

namespace kiv {
namespace {

TEST(DeviceCaps, ScreenFacts) {
    auto canvas = test::MakeCanvas(10, 10);
    // A null context and a canvas report the same fixed screen, and an unknown index returns 0.
    for (HDC dc : {static_cast<HDC>(nullptr), static_cast<HDC>(canvas.get())}) {
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
        EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1920);
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 1080);
        EXPECT_EQ(GetDeviceCaps(dc, 9999), 0);
    }
}

TEST(DeviceCaps, SystemMetrics) {
    struct Case {
        const char* name;
        int index;
        int value;
    };
    const Case cases[] = {
        {"SM_CXVSCROLL", SM_CXVSCROLL, 17}, {"SM_CYHSCROLL", SM_CYHSCROLL, 17},
        {"SM_CXEDGE", SM_CXEDGE, 2},        {"SM_CYEDGE", SM_CYEDGE, 2},
        {"SM_CXSCREEN", SM_CXSCREEN, 1920}, {"SM_CYSCREEN", SM_CYSCREEN, 1080},
        {"SM_CMONITORS", SM_CMONITORS, 1},  {"unknown", 12345, 0},
    };
    // The metrics are fixed values, and an unknown index returns 0.
    for (const Case& c : cases) EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.name;
}

}  // namespace
}  // namespace kiv
