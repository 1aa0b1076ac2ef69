// The colour button: its states' frames and colour bar, the main-part click,
// and the palette round trip (a colour, the default button, Escape, a second
// press on the button).
#include <gtest/gtest.h>

#include "controls/ColorForm.h"
#include "controls/DropDownButton.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ColorTables.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Paint.h"
#include "platform/windows/TestInput.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv {
namespace {

class ColorButtonTest : public test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(100, 100, 300, 200);
        Form->SetColor(clWhite);
        Button = new TColorButton(Form.get());
        Button->SetParent(Form.get());
        Button->SetBounds(10, 10, 34, 23);
        Button->OnSetColor = [this](TObject*) { ++SetColorCount; };
        Form->Show();
        TestInput::Pump();
    }
    void TearDown() override {
        Form.reset();
        WindowsTest::TearDown();
    }
    std::unique_ptr<TBitmap> Snapshot() {
        auto bmp = std::make_unique<TBitmap>();
        bmp->SetSize(Button->GetWidth(), Button->GetHeight());
        Button->PaintTo(bmp->Canvas(), 0, 0);
        return bmp;
    }
    HWND Wnd() { return Button->GetHandle(); }
    std::unique_ptr<TForm> Form;
    TColorButton* Button = nullptr;
    int SetColorCount = 0;
};

// Each case sets the state directly and checks four frame pixels. (0, 0) is the main part's
// top-left corner and (5, 22) its bottom edge. (24, 0) and (27, 22) are the top and bottom edges
// of the drop-down part. Raised means light above and shadow below; sunken swaps them.
TEST_F(ColorButtonTest, EachStateDrawsItsFramesAndTheColourBar) {
    Button->SetSelected(clRed);
    // The system colours are resolved to RGB first, because the snapshot's pixels hold RGB values
    // and not the clBtn constants.
    const TColor face = ColorToRGB(clBtnFace), light = ColorToRGB(clBtnHighlight),
                 shadow = ColorToRGB(clBtnShadow);
    struct Case {
        const char* Name;
        TBtnState State;
        TColor MainTopLeft, MainBottom, DropTopLeft, DropBottom;
    };
    const Case cases[] = {
        {"normal: no frames", TBtnState::bsNormal, face, face, face, face},
        {"focus: both raised", TBtnState::bsFocus, light, shadow, light, shadow},
        {"down: main sunken", TBtnState::bsDown, shadow, light, light, shadow},
        {"drop-down: drop part sunken", TBtnState::bsDropDown, light, shadow, shadow, light},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Button->SetState(c.State);
        // A fresh snapshot is taken per state, so no case reads pixels painted for the one before.
        auto snapshot = Snapshot();
        TCanvas& bmp = *snapshot->Canvas();
        const int w = 34, h = 23;
        EXPECT_EQ(bmp.GetPixel(0, 0), c.MainTopLeft);
        EXPECT_EQ(bmp.GetPixel(5, h - 1), c.MainBottom);
        EXPECT_EQ(bmp.GetPixel(w - 10, 0), c.DropTopLeft);
        EXPECT_EQ(bmp.GetPixel(w - 7, h - 1), c.DropBottom);
        // The bar (3, h - 6) .. (w - 14, h - 3) in the selected colour.
        EXPECT_EQ(bmp.GetPixel(3, h - 6), clRed);
        // With w = 34 and h = 23 the bar covers x 3..19 and y 17..19. (19, 19) is its last pixel,
        // (20, 19) lies just right of it and (3, 16) just above it, so both end coordinates are
        // exclusive.
        EXPECT_EQ(bmp.GetPixel(w - 15, h - 4), clRed);
        EXPECT_NE(bmp.GetPixel(w - 14, h - 4), clRed);
        EXPECT_NE(bmp.GetPixel(3, h - 7), clRed);
    }
}

// (5, 5) lies in the main part. A click there fires OnInitData and OnSetColor once each with the
// colour already selected (still 0, since nothing set one) and leaves the palette closed.
TEST_F(ColorButtonTest, MainClickReappliesTheColourWithoutThePalette) {
    int initData = 0;
    Button->OnInitData = [&](TObject*) { ++initData; };
    TestInput::Click(Wnd(), TPoint{5, 5});
    EXPECT_EQ(SetColorCount, 1);
    EXPECT_EQ(initData, 1);
    EXPECT_EQ(Button->GetSelected(), 0);
    EXPECT_FALSE(Button->GetDroppedDown());
    // SetSelected with the current colour does nothing.
    Button->SetSelected(0);
    EXPECT_EQ(SetColorCount, 1);
    Button->SetSelected(clBlue);
    EXPECT_EQ(SetColorCount, 2);
}

// (30, 5) lies in the drop-down part, so each round opens the palette again; this also shows that
// it reopens after a choice. A swatch click must select the palette colour, notify exactly once,
// close the palette and return the button to bsNormal.
TEST_F(ColorButtonTest, PaletteSwatchesSendTheirColours) {
    struct Case {
        int Index;
        TColor Expected;
    };
    const Case cases[] = {{18, 0x00CC99}, {39, 0xFFFFFF}, {0, 0x000000}, {13, 0xFF0000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Index);
        TestInput::Click(Wnd(), TPoint{30, 5});  // the drop-down part
        ASSERT_TRUE(Button->GetDroppedDown());
        TfrmColor* palette = Button->GetColorForm();
        EXPECT_TRUE(palette->GetVisible());
        // Right edges aligned, two pixels below the button.
        const TPoint below = Button->ClientToScreen(TPoint{34, 25});
        EXPECT_EQ(palette->GetLeft() + palette->GetWidth(), below.X);
        EXPECT_EQ(palette->GetTop(), below.Y);
        const int before = SetColorCount;
        TSpeedButton* swatch = palette->SpeedButtons[static_cast<size_t>(c.Index)];
        // The swatch's left and top plus 9 are taken as a point inside the square, sent to the
        // palette's window.
        TestInput::Click(palette->GetHandle(), TPoint{swatch->GetLeft() + 9, swatch->GetTop() + 9});
        EXPECT_EQ(Button->GetSelected(), c.Expected);
        // Checking the table as well pins both kColorPalette and what the button sends for each
        // index.
        EXPECT_EQ(kColorPalette[static_cast<size_t>(c.Index)], c.Expected);
        EXPECT_EQ(SetColorCount, before + 1);
        EXPECT_FALSE(Button->GetDroppedDown());
        EXPECT_FALSE(palette->GetVisible());
        EXPECT_EQ(Button->GetState(), TBtnState::bsNormal);
    }
}

// Every square of the palette shows its colour where it is clicked, the
// grey one (the colour of the squares' frames) included.
TEST_F(ColorButtonTest, EverySquareOfThePaletteShowsItsColour) {
    // The pump lets the opened palette paint before its pixels are read.
    TestInput::Click(Wnd(), TPoint{30, 5});  // the drop-down part
    ASSERT_TRUE(Button->GetDroppedDown());
    TfrmColor* palette = Button->GetColorForm();
    TestInput::Pump();
    for (std::size_t i = 0; i < palette->SpeedButtons.size(); ++i) {
        TSpeedButton* swatch = palette->SpeedButtons[i];
        const TColor colour = kColorPalette[i];
        // The centre goes to screen coordinates through the swatch's parent, and the window
        // rectangle is then subtracted. RenderedPixel is given a point relative to the palette
        // window's top-left corner.
        const TPoint centre =
            swatch->GetParent()->ClientToScreen(TPoint{swatch->GetLeft() + 9, swatch->GetTop() + 9});
        TRect window;
        GetWindowRect(palette->GetHandle(), window);
        const std::uint32_t shown =
            RenderedPixel(palette->GetHandle(), centre.X - window.Left, centre.Y - window.Top);
        // The low and third bytes swap places to turn the TColor into the rendered pixel's order.
        // For example, 0x00CC99 becomes 0x99CC00.
        const std::uint32_t expected = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
        EXPECT_EQ(shown, expected) << "square " << i << " (row " << i / 8 + 1 << ", column " << i % 8 + 1
                                   << ")";
    }
    // Escape closes the palette without choosing, so the test does not end with it open.
    TestInput::KeyPress(VK_ESCAPE);
}

// clBtnFace is a system colour. The default button must send its RGB value, not the constant, and
// notify once.
TEST_F(ColorButtonTest, DefaultButtonSendsTheDefaultColoursRgb) {
    Button->SetDefaultColor(clBtnFace);
    TestInput::Click(Wnd(), TPoint{30, 5});
    TfrmColor* palette = Button->GetColorForm();
    palette->btnDefaultClick(palette->btnDefault);
    EXPECT_EQ(Button->GetSelected(), ColorToRGB(clBtnFace));
    EXPECT_EQ(SetColorCount, 1);
}

TEST_F(ColorButtonTest, EscapeAndASecondPressCloseWithoutChoosing) {
    // SetSelected(clLime) itself fires OnSetColor, so the count is reset before the checks that no
    // choice was made.
    Button->SetSelected(clLime);
    SetColorCount = 0;
    TestInput::Click(Wnd(), TPoint{30, 5});
    ASSERT_TRUE(Button->GetDroppedDown());
    Word key = VK_ESCAPE;
    // Escape, sent straight to the form's key handler, closes the palette but leaves the button in
    // bsFocus rather than bsNormal, unlike a swatch choice.
    Button->GetColorForm()->FormKeyDown(nullptr, key, 0);
    EXPECT_FALSE(Button->GetDroppedDown());
    EXPECT_EQ(Button->GetState(), TBtnState::bsFocus);
    EXPECT_EQ(Button->GetSelected(), clLime);
    EXPECT_EQ(SetColorCount, 0);

    TestInput::Click(Wnd(), TPoint{30, 5});
    ASSERT_TRUE(Button->GetDroppedDown());
    // A second press on the drop-down part closes the palette on the mouse-up, not the mouse-down.
    // The selection stays lime and no notification is sent.
    TestInput::MouseDown(Wnd(), TPoint{30, 5});
    EXPECT_TRUE(Button->GetDroppedDown());
    TestInput::MouseUp(Wnd(), TPoint{30, 5});
    EXPECT_FALSE(Button->GetDroppedDown());
    EXPECT_FALSE(Button->GetColorForm()->GetVisible());
    EXPECT_EQ(Button->GetSelected(), clLime);
    EXPECT_EQ(SetColorCount, 0);
}

}  // namespace
}  // namespace kiv
