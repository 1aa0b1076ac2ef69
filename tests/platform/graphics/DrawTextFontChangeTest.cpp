// One text drawn with DrawText in one font after another: each time it is
// drawn in the font of that moment (size, face, style), also when it was
// drawn before in another.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "PixelTestUtil.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Text.h"

namespace kiv {
namespace {

// The dark pixels of a canvas, and the rows they span.
struct DrawnInk {
    std::vector<bool> Mask;
    int Rows = 0;
};

DrawnInk drawOnce(const WideString& Face, int Size, TFontStyles Style) {
    auto canvas = test::MakeCanvas(300, 60);
    canvas->GetFont()->SetName(Face);
    canvas->GetFont()->SetSize(Size);
    canvas->GetFont()->SetStyle(Style);
    canvas->GetBrush()->SetStyle(bsClear);
    TRect r{0, 0, 300, 60};
    DrawText(canvas.get(), WideString(u"AaBbYyZz"), r, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    DrawnInk ink;
    int top = 60, bottom = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 300; ++x) {
            const bool dark = test::PixelAt(*canvas, x, y) != clWhite;
            ink.Mask.push_back(dark);
            if (dark) top = std::min(top, y), bottom = std::max(bottom, y);
        }
    ink.Rows = bottom < top ? 0 : bottom - top + 1;
    return ink;
}

TEST(DrawTextFontChange, TheSameTextFollowsEachNewFont) {
    const DrawnInk small = drawOnce(u"Liberation Sans", 12, TFontStyles());
    ASSERT_GT(small.Rows, 0);
    struct Case {
        const char* name;
        const char16_t* face;
        int size;
        TFontStyles style;
    };
    const Case cases[] = {
        {"larger", u"Liberation Sans", 26, TFontStyles()},
        {"bold", u"Liberation Sans", 12, TFontStyles(fsBold)},
        {"italic", u"Liberation Sans", 12, TFontStyles(fsItalic)},
        {"serif", u"Liberation Serif", 12, TFontStyles()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DrawnInk drawn = drawOnce(c.face, c.size, c.style);
        EXPECT_TRUE(drawn.Mask != small.Mask);
        if (c.size > 12) {
            EXPECT_GT(drawn.Rows, small.Rows * 3 / 2);
        }
        // And back: the first font draws as it did.
        EXPECT_TRUE(drawOnce(u"Liberation Sans", 12, TFontStyles()).Mask == small.Mask);
    }
}

}  // namespace
}  // namespace kiv
