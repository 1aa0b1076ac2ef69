// The windowless controls: labels (fitting, layout, accelerators), bevels,
// shapes, images, paint boxes and speed buttons (held press, groups, the
// flat look under the mouse), by input and a few pixels each.
#include <gtest/gtest.h>

#include "platform/controls/Buttons.h"
#include "platform/controls/Label.h"
#include "platform/controls/Shapes.h"
#include "platform/graphics/Bitmap.h"
#include "tests/platform/controls/ControlsTestUtil.h"

namespace kiv::test {
namespace {

// These controls have no window of their own, so DarkPixels and the pixel checks read the form's
// window.
class GraphicControlsTest : public DialogFormTest {
protected:
    template <class T>
    T* AddGraphic(int x, int y, int w, int h) {
        // Created with the form as owner and placed on it as parent; tests that need a clean slate
        // delete the control themselves.
        auto* c = new T(form.get());
        c->SetParent(form.get());
        c->SetBounds(x, y, w, h);
        return c;
    }
    // Dark pixels of the form inside r.
    int DarkPixels(const TRect& r) {
        // Pumps first so that the paints caused by the latest property changes reach the form
        // before any pixel is read.
        Pump();
        int dark = 0;
        for (int y = r.Top; y < r.Bottom; ++y) {
            for (int x = r.Left; x < r.Right; ++x) {
                const std::uint32_t p = RenderedPixel(form->GetHandle(), x, y);
                // A pixel counts as dark only when all three 8-bit channels are below 0x80: black
                // text counts, but a 0x808080 grey does not.
                if (((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80) ++dark;
            }
        }
        return dark;
    }
};

TEST_F(GraphicControlsTest, LabelFitsItsTextUnlessToldNot) {
    auto* label = AddGraphic<TLabel>(10, 10, 200, 50);
    label->SetCaption(u"Name:");
    // Added 200 wide, the label shrinks to fit "Name:", so its width ends between 10 and 60
    // pixels.
    const int oneLine = label->GetHeight();
    EXPECT_GT(label->GetWidth(), 10);
    EXPECT_LT(label->GetWidth(), 60);
    EXPECT_GT(oneLine, 8);
    EXPECT_LT(oneLine, 25);
    // Word wrap keeps the width and grows the height.
    label->SetWordWrap(true);
    label->SetWidth(60);
    label->SetCaption(u"one two three four five six");
    EXPECT_EQ(label->GetWidth(), 60);
    // A height of more than twice one line means the six words took at least three lines in 60
    // pixels.
    EXPECT_GT(label->GetHeight(), 2 * oneLine);
    // Fixed size: the text is laid out inside as asked.
    auto* fixed = AddGraphic<TLabel>(10, 120, 200, 40);
    fixed->SetAutoSize(false);
    // The bounds are set again now that AutoSize is off, because the SetBounds in AddGraphic ran
    // while AutoSize was still on.
    fixed->SetBounds(10, 120, 200, 40);
    fixed->SetAlignment(taRightJustify);
    fixed->SetLayout(tlBottom);
    fixed->SetCaption(u"WWW");
    EXPECT_EQ(fixed->GetBoundsRect(), Bounds(10, 120, 200, 40));
    // Right-justified and at the bottom: the left half (x 10 to 110) and the top 15 rows of the
    // right half stay blank, while the bottom-right 60×20 holds the dark pixels of "WWW".
    EXPECT_EQ(DarkPixels(Bounds(10, 120, 100, 40)), 0);
    EXPECT_EQ(DarkPixels(Bounds(110, 120, 100, 15)), 0);
    EXPECT_GT(DarkPixels(Bounds(150, 140, 60, 20)), 10);
}

TEST_F(GraphicControlsTest, LabelPaintsItsBackgroundUnlessTransparent) {
    form->SetColor(clWhite);
    auto* label = AddGraphic<TLabel>(10, 10, 100, 20);
    label->SetAutoSize(false);
    // With ParentColor off the label paints its own yellow instead of taking the form's white.
    label->SetParentColor(false);
    label->SetColor(clYellow);
    label->SetCaption(u"x");
    // Pixel (100, 25) lies inside the label (x 10 to 110, y 10 to 30) but to the right of the
    // one-letter caption, so only background shows there.
    EXPECT_EQ(Pixel(100, 25), Rgb(clYellow));
    label->SetTransparent(true);
    EXPECT_EQ(Pixel(100, 25), Rgb(clWhite));
}

TEST_F(GraphicControlsTest, LabelForgetsAFreedFocusControl) {
    auto* label = AddGraphic<TLabel>(10, 10, 100, 20);
    auto* target = new TCustomControl(form.get());
    label->SetFocusControl(target);
    // Deleting the focus control must clear the label's pointer to it; otherwise the label would
    // point to freed memory.
    delete target;
    EXPECT_EQ(label->GetFocusControl(), nullptr);
}

TEST_F(GraphicControlsTest, BevelDrawsItsShapeInItsStyle) {
    struct Case {
        const char* name;
        TBevelShape shape;
        TBevelStyle style;
        TPoint probe;  // inside the bevel's bounds
        TColor expected;
    };
    // The bevel is 40×30 at (50, 50) and each probe is relative to it: (10, 29) is in its last row
    // and (38, 10) in its second-to-last column. A lowered box is dark on top and light at the
    // bottom, and a raised box is the reverse.
    const Case cases[] = {
        {"box lowered top", bsBox, bsLowered, {10, 0}, clBtnShadow},
        {"box lowered bottom", bsBox, bsLowered, {10, 29}, clBtnHighlight},
        {"box raised top", bsBox, bsRaised, {10, 0}, clBtnHighlight},
        {"top line", bsTopLine, bsLowered, {10, 1}, clBtnHighlight},
        {"top line leaves the rest", bsTopLine, bsLowered, {10, 15}, clBtnFace},
        {"frame inner ring", bsFrame, bsLowered, {10, 1}, clBtnHighlight},
        {"right line", bsRightLine, bsRaised, {38, 10}, clBtnHighlight},
        {"spacer", bsSpacer, bsLowered, {0, 0}, clBtnFace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bevel is made and deleted for each case, so no earlier drawing remains under the
        // probe.
        auto* bevel = AddGraphic<TBevel>(50, 50, 40, 30);
        bevel->SetShape(c.shape);
        bevel->SetStyle(c.style);
        EXPECT_EQ(Pixel(50 + c.probe.X, 50 + c.probe.Y), Rgb(c.expected));
        delete bevel;
    }
}

TEST_F(GraphicControlsTest, ShapeUsesItsPenAndBrush) {
    auto* shape = AddGraphic<TShape>(20, 20, 60, 40);
    shape->GetBrush()->SetColor(clRed);
    shape->GetPen()->SetColor(clBlue);
    // The default shape is a rectangle: its corner at (20, 20) is drawn in the pen's blue, and its
    // middle is filled with the brush's red.
    EXPECT_EQ(Pixel(20, 20), Rgb(clBlue));
    EXPECT_EQ(Pixel(50, 40), Rgb(clRed));
    shape->SetShape(stCircle);  // a circle of the smaller side, centred
    EXPECT_EQ(Pixel(20, 20), Rgb(clBtnFace));
    EXPECT_EQ(Pixel(50, 40), Rgb(clRed));
    // The circle's diameter is the 40-pixel height, so it spans x 30 to 70 and (25, 40) falls
    // outside it.
    EXPECT_EQ(Pixel(25, 40), Rgb(clBtnFace));
}

TEST_F(GraphicControlsTest, ImagePlacesItsPicture) {
    struct Case {
        const char* name;
        bool stretch, center;
        TPoint green, face;
    };
    // The picture is 10×10 and the image 40×30. As is, the picture sits at the top-left. Centred,
    // it covers x 15 to 25 and y 10 to 20, so (20, 15) is green and (1, 1) shows the form.
    // Stretched, it fills the image, so the far corner (38, 28) is green. A face point of -1 means
    // there is nothing to probe.
    const Case cases[] = {
        {"as it is", false, false, {1, 1}, {15, 15}},
        {"centred", false, true, {20, 15}, {1, 1}},
        {"stretched", true, false, {38, 28}, {-1, -1}},
    };
    TBitmap bmp(10, 10);
    bmp.Canvas()->GetBrush()->SetColor(clLime);
    bmp.Canvas()->FillRect(Rect(0, 0, 10, 10));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* image = AddGraphic<TImage>(100, 100, 40, 30);
        image->GetPicture()->SetGraphic(&bmp);
        image->SetStretch(c.stretch);
        image->SetCenter(c.center);
        EXPECT_EQ(Pixel(100 + c.green.X, 100 + c.green.Y), Rgb(clLime));
        if (c.face.X >= 0) {
            EXPECT_EQ(Pixel(100 + c.face.X, 100 + c.face.Y), Rgb(clBtnFace));
        }
        delete image;
    }
    auto* sized = AddGraphic<TImage>(0, 0, 5, 5);
    sized->SetAutoSize(true);
    sized->GetPicture()->SetGraphic(&bmp);
    // AutoSize grows the 5×5 image to the picture's 10 pixels.
    EXPECT_EQ(sized->GetWidth(), 10);
}

TEST_F(GraphicControlsTest, TransparentImageLetsTheParentShowThrough) {
    // A green picture whose bottom-left pixel (the transparent colour) is white.
    TBitmap bmp(10, 10);
    bmp.Canvas()->GetBrush()->SetColor(clLime);
    bmp.Canvas()->FillRect(Rect(0, 0, 10, 10));
    bmp.Canvas()->GetBrush()->SetColor(clWhite);
    bmp.Canvas()->FillRect(Rect(0, 5, 10, 10));
    auto* image = AddGraphic<TImage>(100, 100, 10, 10);
    image->GetPicture()->SetGraphic(&bmp);
    // (102, 107) lies in the white bottom half. Opaque, it shows white; transparent, it shows the
    // form, while the green top half still draws.
    EXPECT_EQ(Pixel(102, 107), Rgb(clWhite));
    image->SetTransparent(true);
    EXPECT_EQ(Pixel(102, 107), Rgb(clBtnFace));
    EXPECT_EQ(Pixel(102, 102), Rgb(clLime));
}

TEST_F(GraphicControlsTest, PaintBoxDrawsThroughOnPaintInItsOwnCoordinates) {
    auto* box = AddGraphic<TPaintBox>(30, 40, 50, 50);
    int paints = 0;
    box->OnPaint = [&](TObject*) {
        ++paints;
        TCanvas* c = box->GetCanvas();
        c->GetBrush()->SetColor(clNavy);
        c->FillRect(Rect(0, 0, 500, 500));  // clipped to the box
    };
    EXPECT_EQ(Pixel(30, 40), Rgb(clNavy));
    // The box covers (30, 40) to (79, 89); the fill reaches its last pixel and nothing of the form
    // beyond it.
    EXPECT_EQ(Pixel(79, 89), Rgb(clNavy));
    EXPECT_EQ(Pixel(80, 90), Rgb(clBtnFace));
    EXPECT_GT(paints, 0);
}

TEST_F(GraphicControlsTest, SpeedButtonLooksSunkenWhileHeldAndClicksInside) {
    auto* b = AddGraphic<TSpeedButton>(10, 10, 25, 25);
    int clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    const HWND h = form->GetHandle();
    // Pressing inside sinks the button and moving out while held raises it again. Releasing
    // outside gives no click but must still let go of the capture.
    TestInput::MouseDown(h, TPoint{20, 20});
    EXPECT_EQ(b->GetState(), bsDown);
    EXPECT_EQ(Pixel(10, 10), Rgb(clWindowFrame));  // pressed: dark top-left
    TestInput::MouseMove(h, TPoint{200, 200});
    EXPECT_EQ(b->GetState(), bsUp);
    TestInput::MouseUp(h, TPoint{200, 200});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    // A second's wait keeps the next click from being taken as a double click.
    TestInput::AdvanceTime(1000);
    TestInput::Click(h, TPoint{20, 20});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Pixel(11, 11), Rgb(clBtnHighlight));  // up again: light inner ring
}

TEST_F(GraphicControlsTest, SpeedButtonGroupActsLikeRadioButtons) {
    struct Case {
        const char* name;
        bool allowAllUp;
        bool downAfterSecondClick;
    };
    // With AllowAllUp false, a second click on the down button leaves it down; with true, the
    // click lets it come up.
    const Case cases[] = {{"one always down", false, true}, {"all may be up", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* a = AddGraphic<TSpeedButton>(10, 10, 25, 25);
        auto* b = AddGraphic<TSpeedButton>(40, 10, 25, 25);
        a->SetGroupIndex(1);
        b->SetGroupIndex(1);
        a->SetAllowAllUp(c.allowAllUp);
        // b is down first, so clicking a must push b up, as radio buttons do.
        b->SetDown(true);
        TestInput::Click(form->GetHandle(), TPoint{20, 20});
        EXPECT_TRUE(a->GetDown());
        EXPECT_FALSE(b->GetDown());
        TestInput::AdvanceTime(1000);
        TestInput::Click(form->GetHandle(), TPoint{20, 20});
        EXPECT_EQ(a->GetDown(), c.downAfterSecondClick);
        TestInput::AdvanceTime(1000);
        // Both buttons are deleted in each case so that the next case's buttons at the same spot
        // get the clicks.
        delete a;
        delete b;
    }
    auto* loose = AddGraphic<TSpeedButton>(10, 10, 25, 25);
    loose->SetDown(true);  // no group: never stays down
    EXPECT_FALSE(loose->GetDown());
}

TEST_F(GraphicControlsTest, FlatSpeedButtonRaisesUnderTheMouse) {
    auto* b = AddGraphic<TSpeedButton>(10, 10, 25, 25);
    b->SetFlat(true);
    // Flat and away from the mouse, the edge at (10, 10) is plain face. With the mouse over it,
    // the button shows a light raised edge.
    EXPECT_EQ(Pixel(10, 10), Rgb(clBtnFace));
    TestInput::MouseMove(form->GetHandle(), TPoint{20, 20});
    EXPECT_TRUE(b->GetMouseInControl());
    EXPECT_EQ(Pixel(10, 10), Rgb(clBtnHighlight));
    TestInput::MouseMove(form->GetHandle(), TPoint{200, 200});
    EXPECT_EQ(Pixel(10, 10), Rgb(clBtnFace));
}

TEST_F(GraphicControlsTest, SpeedButtonShowsTheGlyphOfItsState) {
    // Two images: red when up, blue when disabled; the bottom-left pixel
    // (white) is transparent.
    TBitmap strip(20, 10);
    TCanvas* c = strip.Canvas();
    c->GetBrush()->SetColor(clRed);
    c->FillRect(Rect(0, 0, 10, 10));
    c->GetBrush()->SetColor(clBlue);
    c->FillRect(Rect(10, 0, 20, 10));
    strip.SetPixels(0, 9, clWhite);
    auto* b = AddGraphic<TSpeedButton>(10, 10, 30, 30);
    b->SetGlyph(&strip);
    // The 20×10 strip is read as two 10×10 images.
    EXPECT_EQ(b->GetNumGlyphs(), 2);
    // (25, 25) is the middle of the 30×30 button at (10, 10), where the glyph shows.
    EXPECT_EQ(Pixel(25, 25), Rgb(clRed));
    b->SetEnabled(false);
    EXPECT_EQ(Pixel(25, 25), Rgb(clBlue));
}

}  // namespace
}  // namespace kiv::test
