// The size tip: its size follows its text, its pixels, and a shown tip keeps
// its place and never takes the activation.
#include <gtest/gtest.h>

#include "editing/HintPanel.h"
#include "model/TextOut.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/windows/Forms.h"
#include "platform/windows/TestInput.h"
#include "platform/windows/Window.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv {
namespace {

// Measures the expected tip size on a separate 1×1 image canvas with the tip's own font, so the
// expected size does not come from the tip's own measuring.
class HintPanelTest : public test::WindowsTest {
protected:
    // The text's size in the tip's font, measured on a canvas of our own.
    TSize measured(THintPanel& Tip, const WideString& Text) {
        TImageCanvas canvas(1, 1);
        canvas.SetFont(Tip.GetFont());
        return TSize{CanvasTextWidth(&canvas, Text), CanvasTextHeight(&canvas, Text)};
    }
};

TEST_F(HintPanelTest, SizedToItsTextInTahoma) {
    THintPanel tip(nullptr);
    EXPECT_EQ(tip.GetFont()->GetName(), u"Tahoma");
    EXPECT_FALSE(tip.GetVisible());
    // The empty text is included so that the padding is checked on its own: an empty tip is still
    // 20 wider and 4 taller than the font's size for an empty string.
    for (const WideString& text :
         {WideString(u"Width: 64"), WideString(u"Height: 18 (4.76mm)"), WideString()}) {
        tip.SetTipText(text);
        const TSize size = measured(tip, text);
        // The tip adds 20 pixels of width and 4 of height to the measured text; a text measuring
        // 50×13 gives a 70×17 tip.
        EXPECT_EQ(tip.GetWidth(), size.cx + 20);
        EXPECT_EQ(tip.GetHeight(), size.cy + 4);
        EXPECT_EQ(tip.GetText(), text);
    }
}

TEST_F(HintPanelTest, PaintsTheTipColoursEdgesAndText) {
    THintPanel tip(nullptr);
    tip.SetTipText(u"Width: 64");
    const int w = tip.GetWidth(), h = tip.GetHeight();
    TBitmap bmp;
    bmp.SetSize(w, h);
    // PaintTo draws the tip into the bitmap without it ever being shown, so the pixels can be read
    // back.
    tip.PaintTo(bmp.Canvas(), 0, 0);
    TCanvas* c = bmp.Canvas();
    // The top and left edges are expected in this light colour; it is written as an RGB value so
    // it compares directly with GetPixel results.
    const TColor light = static_cast<TColor>(0xC8D0D4);
    EXPECT_EQ(c->GetPixel(0, h / 2), light) << "left edge";
    EXPECT_EQ(c->GetPixel(w / 2, 0), light) << "top edge";
    EXPECT_EQ(c->GetPixel(w - 1, h / 2), clBlack) << "right edge";
    EXPECT_EQ(c->GetPixel(w / 2, h - 1), clBlack) << "bottom edge";
    // x = 5 lies in the padding before the text, so it must be plain background; clInfoBk is a
    // system colour and needs ColorToRGB before a pixel comparison.
    EXPECT_EQ(c->GetPixel(5, h / 2), ColorToRGB(clInfoBk)) << "left of the text";
    int dark = 0, leftOfText = 0;
    // Scans inside the one-pixel frame; any pixel that is neither background nor the light colour
    // counts as text ink.
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            const TColor p = c->GetPixel(x, y);
            if (p == ColorToRGB(clInfoBk) || p == light) continue;
            ++dark;
            if (x < 10) ++leftOfText;
        }
    EXPECT_GT(dark, 0) << "the text is drawn";
    EXPECT_EQ(leftOfText, 0) << "the text starts 10 pixels in";
}

TEST_F(HintPanelTest, ShownAtAPointWithoutActivationAndKeptThere) {
    TForm form(nullptr);
    form.SetBounds(50, 50, 300, 200);
    form.Show();
    // Pumps so the form's activation settles before the active window is recorded.
    TestInput::Pump();
    const HWND active = GetActiveWindow();
    THintPanel tip(nullptr);
    tip.ShowAt(Point(100, 120), u"Width: 64");
    TestInput::Pump();
    EXPECT_TRUE(tip.GetVisible());
    EXPECT_TRUE(IsWindowVisible(tip.GetHandle()));
    EXPECT_EQ(GetActiveWindow(), active) << "the tip takes no activation";
    TRect r;
    GetWindowRect(tip.GetHandle(), r);
    EXPECT_EQ(r.Left, 100);
    EXPECT_EQ(r.Top, 120);
    const int width = tip.GetWidth();

    // While the tip is shown, ShowAt only replaces the text and resizes; the point (400, 400) is
    // ignored.
    tip.ShowAt(Point(400, 400), u"Width: 1234567");
    GetWindowRect(tip.GetHandle(), r);
    EXPECT_EQ(r.Left, 100) << "a shown tip is not moved";
    EXPECT_EQ(r.Top, 120);
    EXPECT_GT(tip.GetWidth(), width) << "it grows with a longer text";
    EXPECT_EQ(tip.GetText(), u"Width: 1234567");

    tip.Hide();
    // On a hidden tip, ShowAt moves the tip to the new point, but an empty text leaves the
    // previous text in place.
    tip.ShowAt(Point(400, 400), WideString());
    GetWindowRect(tip.GetHandle(), r);
    EXPECT_EQ(r.Left, 400) << "a hidden tip goes to the new point";
    EXPECT_EQ(tip.GetText(), u"Width: 1234567") << "an empty text keeps the old one";
}

}  // namespace
}  // namespace kiv
