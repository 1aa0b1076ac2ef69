// Colours: ColorToRGB over every system colour of the fixed table, the
// special values, and the pixel conversions of the canvas.
#include <gtest/gtest.h>

#include "platform/graphics/ColorTables.h"
#include "platform/graphics/Colors.h"

namespace kiv {
namespace {

// The expected RGB values come from the fixed table, not from the host's settings, so they hold on
// every machine.
TEST(Colors, ColorToRGBMapsEverySystemColourThroughTheTable) {
    struct Case {
        const char* name;
        TColor color;
        TColor rgb;
    };
    const Case cases[] = {
        {"clScrollBar", clScrollBar, RGB(212, 208, 200)},
        {"clBackground", clBackground, RGB(58, 110, 165)},
        {"clActiveCaption", clActiveCaption, RGB(10, 36, 106)},
        {"clInactiveCaption", clInactiveCaption, RGB(128, 128, 128)},
        {"clMenu", clMenu, RGB(212, 208, 200)},
        {"clWindow", clWindow, RGB(255, 255, 255)},
        {"clWindowFrame", clWindowFrame, RGB(0, 0, 0)},
        {"clMenuText", clMenuText, RGB(0, 0, 0)},
        {"clWindowText", clWindowText, RGB(0, 0, 0)},
        {"clCaptionText", clCaptionText, RGB(255, 255, 255)},
        {"clActiveBorder", clActiveBorder, RGB(212, 208, 200)},
        {"clInactiveBorder", clInactiveBorder, RGB(212, 208, 200)},
        {"clAppWorkSpace", clAppWorkSpace, RGB(128, 128, 128)},
        {"clHighlight", clHighlight, RGB(10, 36, 106)},
        {"clHighlightText", clHighlightText, RGB(255, 255, 255)},
        {"clBtnFace", clBtnFace, RGB(212, 208, 200)},
        {"clBtnShadow", clBtnShadow, RGB(128, 128, 128)},
        {"clGrayText", clGrayText, RGB(128, 128, 128)},
        {"clBtnText", clBtnText, RGB(0, 0, 0)},
        {"clInactiveCaptionText", clInactiveCaptionText, RGB(212, 208, 200)},
        {"clBtnHighlight", clBtnHighlight, RGB(255, 255, 255)},
        {"cl3DDkShadow", cl3DDkShadow, RGB(64, 64, 64)},
        {"cl3DLight", cl3DLight, RGB(212, 208, 200)},
        {"clInfoText", clInfoText, RGB(0, 0, 0)},
        {"clInfoBk", clInfoBk, RGB(255, 255, 225)},
        {"clHotLight", clHotLight, RGB(0, 0, 128)},
        {"clGradientActiveCaption", clGradientActiveCaption, RGB(166, 202, 240)},
        {"clGradientInactiveCaption", clGradientInactiveCaption, RGB(192, 192, 192)},
        {"clMenuHighlight", clMenuHighlight, RGB(10, 36, 106)},
        {"clMenuBar", clMenuBar, RGB(212, 208, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // System colours have bit 31 set, so they are negative as a signed TColor.
        EXPECT_LT(c.color, 0);  // system colours have the top bit set
        EXPECT_EQ(ColorToRGB(c.color), c.rgb);
    }
}

TEST(Colors, SystemColourValuesAreTheIndexWithTheTopBit) {
    // The low byte is the table index: clAppWorkSpace is 12, clHighlight 13, clBtnFace 15 and
    // clInfoBk 24.
    EXPECT_EQ(static_cast<std::uint32_t>(clAppWorkSpace), 0x8000000Cu);
    EXPECT_EQ(static_cast<std::uint32_t>(clHighlight), 0x8000000Du);
    EXPECT_EQ(static_cast<std::uint32_t>(clBtnFace), 0x8000000Fu);
    EXPECT_EQ(static_cast<std::uint32_t>(clInfoBk), 0x80000018u);
}

TEST(Colors, PlainAndSpecialValuesPassUnchanged) {
    EXPECT_EQ(ColorToRGB(clRed), 0x0000FF);
    EXPECT_EQ(ColorToRGB(0x123456), 0x123456);
    EXPECT_EQ(clNone, 0x1FFFFFFF);
    EXPECT_EQ(clDefault, 0x20000000);
    // clNone and clDefault lack the top bit, so ColorToRGB returns them as they are.
    EXPECT_EQ(ColorToRGB(clNone), clNone);
    EXPECT_EQ(ColorToRGB(clDefault), clDefault);
    EXPECT_EQ(GetSysColor(25), 0);  // unused index
    // Index 200 lies past the table and reads 0, like the unused index 25.
    EXPECT_EQ(GetSysColor(200), 0);
}

TEST(Colors, PixelsAreRGBInNativeOrder) {
    // A TColor keeps red in its low byte, while a pixel keeps red in its high byte.
    // RGB(0x12,0x34,0x56) becomes pixel 0x123456. clBtnFace becomes 212, 208, 200 = 0xD4D0C8.
    EXPECT_EQ(ColorToPixel(RGB(0x12, 0x34, 0x56)), 0x123456u);
    EXPECT_EQ(PixelToColor(0x123456u), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(ColorToPixel(clBtnFace), 0xD4D0C8u);
    // The palette-relative flag byte is ignored.
    EXPECT_EQ(ColorToPixel(0x02000000 | clBlue), 0x0000FFu);
    EXPECT_EQ(GetRValue(RGB(1, 2, 3)), 1);
    EXPECT_EQ(GetGValue(RGB(1, 2, 3)), 2);
    EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
}

TEST(Colors, NamedColoursAndTextsToColours) {
    EXPECT_EQ(kColorNames.front().Name, u"clWhite");
    EXPECT_EQ(kColorNames.back().Name, u"clInfoBk");
    // Entries 0..16 are plain colours ending with clNone. The system colours start at 17 with
    // index 0, so clInfoBk, index 24, sits at 17 + 24 = 41.
    EXPECT_EQ(kColorNames[16].Value, clNone);
    EXPECT_EQ(kColorNames[17].Value, static_cast<TColor>(0x80000000u));
    EXPECT_EQ(kColorNames[41].Value, static_cast<TColor>(0x80000018u));
    EXPECT_EQ(kColorPalette[18], 0x00CC99);
    EXPECT_EQ(kColorPalette[39], 0xFFFFFF);

    struct Case {
        const char16_t* text;
        std::optional<TColor> color;
    };
    // Names match without regard to case. '$' marks hex, and a decimal may be negative. An unknown
    // name, an empty text and trailing characters all give no value.
    const Case cases[] = {
        {u"clred", clRed},          {u"CLBTNFACE", clBtnFace}, {u"$FF", 0xFF},
        {u"255", 255},              {u"-1", -1},               {u"clMoneyGreen", std::nullopt},
        {u"", std::nullopt},        {u"12x", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ColorFromText(c.text), c.color);

    EXPECT_EQ(ColorName(clMaroon), u"clMaroon");
    // A value without a name gives an empty string.
    EXPECT_EQ(ColorName(0x123456), u"");
}

}  // namespace
}  // namespace kiv
