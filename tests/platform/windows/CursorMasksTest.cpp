// Cursor masks as GetIconInfo hands them out: standard shapes with their hot
// spots and masks, made cursors with theirs, the AND mask above the XOR mask
// and stored bottom row first; dead handles refused.
#include "WindowsTestUtil.h"
#include "platform/windows/Cursors.h"

namespace kiv::test {
namespace {

// Whether the AND bit of pixel (x, y) (top-down) marks a pixel of the shape.
bool Opaque(const ICONINFO& icon, int x, int y) {
    const size_t perLine = static_cast<size_t>((icon.MaskWidth + 31) / 32 * 4);
    const size_t stored = static_cast<size_t>(icon.MaskHeight - 1 - y);
    return (icon.MaskBits[stored * perLine + static_cast<size_t>(x / 8)] & (0x80 >> (x % 8))) == 0;
}

// The lowest line of the AND mask with a pixel of the shape, -1 for none.
int LowestLine(const ICONINFO& icon) {
    for (int y = icon.MaskHeight / 2 - 1; y >= 0; --y)
        for (int x = 0; x < icon.MaskWidth; ++x)
            if (Opaque(icon, x, y)) return y;
    return -1;
}

class CursorMasksTest : public WindowsTest {};

TEST_F(CursorMasksTest, StandardCursorsAnswerTheirMasks) {
    struct Case {
        const char* name;
        TStdCursor id;
        TPoint hotSpot;
        int lowest;  // lowest line of the shape
    };
    const Case cases[] = {
        {"arrow", IDC_ARROW, {0, 0}, 20},
        {"I-beam", IDC_IBEAM, {16, 16}, 24},
        {"hourglass", IDC_WAIT, {16, 16}, 27},
        {"cross", IDC_CROSS, {15, 15}, 25},
        {"up arrow", IDC_UPARROW, {16, 0}, 22},
        {"size N-S", IDC_SIZENS, {16, 16}, 26},
        {"size W-E", IDC_SIZEWE, {16, 16}, 20},
        {"size NW-SE", IDC_SIZENWSE, {16, 16}, 24},
        {"size NE-SW", IDC_SIZENESW, {16, 16}, 24},
        {"size all", IDC_SIZEALL, {16, 16}, 28},
        {"no", IDC_NO, {16, 16}, 26},
        {"hand", IDC_HAND, {6, 0}, 22},
        {"app starting", IDC_APPSTARTING, {0, 0}, 24},
        {"help", IDC_HELP, {0, 0}, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ICONINFO icon;
        ASSERT_TRUE(GetIconInfo(LoadCursor(nullptr, c.id), icon));
        EXPECT_FALSE(icon.fIcon);
        EXPECT_EQ(icon.MaskBitsPixel, 1);
        EXPECT_EQ(icon.MaskWidth, 32);
        EXPECT_EQ(icon.MaskHeight, 64);
        EXPECT_EQ(icon.MaskBits.size(), 4u * 64u);
        EXPECT_EQ(Point(static_cast<int>(icon.xHotspot), static_cast<int>(icon.yHotspot)), c.hotSpot);
        EXPECT_EQ(LowestLine(icon), c.lowest);
    }
}

TEST_F(CursorMasksTest, MadeCursorsKeepTheirMasksInPlace) {
    // 16 x 4: the AND mask clears pixel (3, 1); the XOR mask sets pixel (0, 2).
    const Byte andMask[8] = {0xFF, 0xFF, 0xEF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const Byte xorMask[8] = {0, 0, 0, 0, 0x80, 0, 0, 0};
    HCURSOR made = CreateCursor(nullptr, 2, 1, 16, 4, andMask, xorMask);
    ICONINFO icon;
    ASSERT_TRUE(GetIconInfo(made, icon));
    EXPECT_EQ(icon.MaskWidth, 16);
    EXPECT_EQ(icon.MaskHeight, 8);
    ASSERT_EQ(icon.MaskBits.size(), 4u * 8u);
    EXPECT_EQ(Point(static_cast<int>(icon.xHotspot), static_cast<int>(icon.yHotspot)), Point(2, 1));
    EXPECT_TRUE(Opaque(icon, 3, 1));
    EXPECT_FALSE(Opaque(icon, 4, 1));
    // The XOR rows lie below the AND rows: line 4 + 2, stored bottom first.
    EXPECT_EQ(icon.MaskBits[static_cast<size_t>(8 - 1 - 6) * 4], 0x80);
    // An AND row's padding keeps the screen.
    EXPECT_EQ(icon.MaskBits[static_cast<size_t>(8 - 1 - 1) * 4 + 3], 0xFF);
    DestroyCursor(made);
    EXPECT_FALSE(GetIconInfo(made, icon));
    EXPECT_FALSE(GetIconInfo(nullptr, icon));
}

}  // namespace
}  // namespace kiv::test
