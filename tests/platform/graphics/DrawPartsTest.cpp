// The drawn standard parts: check boxes, radio buttons, push buttons, 3-D
// edges and the focus frame, probed at the pixels that tell them apart.
#include <gtest/gtest.h>

#include "PixelTestUtil.h"
#include "platform/graphics/DrawParts.h"

namespace kiv {
namespace {

using test::MakeCanvas;
using test::PixelAt;

// The probes compare plain RGB pixels, so each system colour is resolved through the table once.
const TColor kFace = ColorToRGB(clBtnFace);
const TColor kShadow = ColorToRGB(clBtnShadow);
const TColor kDark = ColorToRGB(cl3DDkShadow);
const TColor kLight = ColorToRGB(cl3DLight);

TEST(DrawParts, CheckBoxStates) {
    struct Case {
        const char* name;
        unsigned state;
        TColor face;  // inside, away from the mark
        TColor mark;  // centre of the mark
    };
    const Case cases[] = {
        {"unchecked", DFCS_BUTTONCHECK, clWhite, clWhite},
        {"checked", DFCS_BUTTONCHECK | DFCS_CHECKED, clWhite, clBlack},
        {"inactive checked", DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE, kFace, kShadow},
        {"three-state", DFCS_BUTTON3STATE | DFCS_CHECKED, kFace, kShadow},
        {"pushed", DFCS_BUTTONCHECK | DFCS_PUSHED, kFace, kFace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lime background shows any pixel the control draws outside its rectangle.
        auto canvas = MakeCanvas(20, 20, clLime);
        // The box covers pixels 2..14. Its two-pixel sunken edge takes 2..3 and 13..14, leaving
        // 4..12 inside.
        TRect r = Rect(2, 2, 15, 15);  // 13 x 13
        EXPECT_TRUE(DrawFrameControl(canvas.get(), r, DFC_BUTTON, c.state));
        // Sunken edge: shadow, then dark shadow at the top left; highlight and
        // light at the bottom right.
        EXPECT_EQ(PixelAt(*canvas, 2, 2), kShadow);
        EXPECT_EQ(PixelAt(*canvas, 3, 3), kDark);
        EXPECT_EQ(PixelAt(*canvas, 14, 14), clWhite);
        EXPECT_EQ(PixelAt(*canvas, 13, 13), kLight);
        EXPECT_EQ(PixelAt(*canvas, 5, 5), c.face);
        // The check mark's middle stroke lies at the box centre (row 4 of 7).
        EXPECT_EQ(PixelAt(*canvas, 8, 9), c.mark);
        EXPECT_EQ(PixelAt(*canvas, 15, 8), clLime);  // nothing outside
    }
}

// The 12x12 box is round: the corner keeps the lime background and the rings follow the circle.
// Only DFCS_CHECKED adds the black dot at the centre.
TEST(DrawParts, RadioButtonDotOnlyWhenChecked) {
    auto off = MakeCanvas(16, 16, clLime);
    TRect r = Rect(0, 0, 12, 12);
    DrawFrameControl(off.get(), r, DFC_BUTTON, DFCS_BUTTONRADIO);
    EXPECT_EQ(PixelAt(*off, 6, 6), clWhite);
    EXPECT_EQ(PixelAt(*off, 0, 0), clLime);   // round: the corner stays
    EXPECT_EQ(PixelAt(*off, 0, 6), kShadow);  // outer ring, upper left
    EXPECT_EQ(PixelAt(*off, 1, 6), kDark);    // inner ring, upper left
    EXPECT_EQ(PixelAt(*off, 10, 6), kLight);  // inner ring, lower right
    auto on = MakeCanvas(16, 16, clLime);
    DrawFrameControl(on.get(), r, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED);
    EXPECT_EQ(PixelAt(*on, 6, 6), clBlack);
    EXPECT_EQ(PixelAt(*on, 5, 5), clBlack);
    EXPECT_EQ(PixelAt(*on, 3, 6), clWhite);
}

// A raised button has light then white at the top left and dark then shadow at the bottom right,
// with face inside. Pushed, the outer ring turns black and the inner ring shadow. DFCS_ADJUSTRECT
// then shrinks the rectangle by 2 on each side, from 30x20 to (2,2,28,18).
TEST(DrawParts, PushButtonRaisedAndPushed) {
    auto canvas = MakeCanvas(40, 30, clLime);
    TRect r = Rect(0, 0, 30, 20);
    DrawFrameControl(canvas.get(), r, DFC_BUTTON, DFCS_BUTTONPUSH);
    EXPECT_EQ(PixelAt(*canvas, 0, 0), kLight);
    EXPECT_EQ(PixelAt(*canvas, 1, 1), clWhite);
    EXPECT_EQ(PixelAt(*canvas, 29, 19), kDark);
    EXPECT_EQ(PixelAt(*canvas, 28, 18), kShadow);
    EXPECT_EQ(PixelAt(*canvas, 15, 10), kFace);
    TRect p = Rect(0, 0, 30, 20);
    DrawFrameControl(canvas.get(), p, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED | DFCS_ADJUSTRECT);
    EXPECT_EQ(PixelAt(*canvas, 0, 0), clBlack);
    EXPECT_EQ(PixelAt(*canvas, 1, 1), kShadow);
    EXPECT_EQ(p, Rect(2, 2, 28, 18));
}

TEST(DrawParts, EdgesAndAdjust) {
    struct Case {
        const char* name;
        unsigned edge;
        unsigned flags;
        TColor outerTopLeft, innerTopLeft, outerBottomRight, innerBottomRight;
        TRect adjusted;
    };
    const Case cases[] = {
        {"raised", EDGE_RAISED, BF_RECT | BF_ADJUST, kLight, clWhite, kDark, kShadow, Rect(2, 2, 8, 8)},
        {"sunken", EDGE_SUNKEN, BF_RECT | BF_ADJUST, kShadow, kDark, clWhite, kLight, Rect(2, 2, 8, 8)},
        {"etched", EDGE_ETCHED, BF_RECT | BF_ADJUST, kShadow, clWhite, clWhite, kShadow, Rect(2, 2, 8, 8)},
        {"mono", EDGE_SUNKEN, BF_RECT | BF_ADJUST | BF_MONO, clBlack, clWhite, clBlack, clWhite,
         Rect(2, 2, 8, 8)},
        {"flat", EDGE_SUNKEN, BF_RECT | BF_ADJUST | BF_FLAT, kShadow, kFace, kShadow, kFace,
         Rect(2, 2, 8, 8)},
    };
    // Row 4 is probed at x 0 and 1 on the left and at 9 and 8 on the right. BF_ADJUST takes the
    // two-pixel edge off every side, so (0,0,10,10) becomes (2,2,8,8).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = MakeCanvas(12, 12, clLime);
        TRect r = Rect(0, 0, 10, 10);
        DrawEdge(canvas.get(), r, c.edge, c.flags);
        EXPECT_EQ(PixelAt(*canvas, 0, 4), c.outerTopLeft);
        EXPECT_EQ(PixelAt(*canvas, 1, 4), c.innerTopLeft);
        EXPECT_EQ(PixelAt(*canvas, 9, 4), c.outerBottomRight);
        EXPECT_EQ(PixelAt(*canvas, 8, 4), c.innerBottomRight);
        EXPECT_EQ(PixelAt(*canvas, 5, 5), clLime);  // no BF_MIDDLE
        EXPECT_EQ(r, c.adjusted);
    }
}

TEST(DrawParts, EdgeOnSomeSidesWithMiddle) {
    auto canvas = MakeCanvas(12, 12, clLime);
    TRect r = Rect(0, 0, 10, 10);
    // BDR_RAISEDINNER is a single shadow line on the bottom and right only. BF_MIDDLE fills
    // everything else with face, down to (0,0). BF_ADJUST then shrinks only those two sides by
    // one, giving (0,0,9,9).
    DrawEdge(canvas.get(), r, BDR_RAISEDINNER, BF_BOTTOM | BF_RIGHT | BF_MIDDLE | BF_ADJUST);
    EXPECT_EQ(PixelAt(*canvas, 9, 4), kShadow);
    EXPECT_EQ(PixelAt(*canvas, 4, 9), kShadow);
    EXPECT_EQ(PixelAt(*canvas, 0, 0), kFace);  // the middle, no top-left edge
    EXPECT_EQ(r, Rect(0, 0, 9, 9));
}

// The device-context call inverts like the canvas method: the first call turns (0,0) black and the
// second turns it white again.
TEST(DrawParts, FocusRectThroughTheDeviceContext) {
    auto canvas = MakeCanvas(8, 8, clWhite);
    DrawFocusRect(canvas.get(), Rect(0, 0, 8, 8));
    EXPECT_EQ(PixelAt(*canvas, 0, 0), clBlack);
    EXPECT_EQ(PixelAt(*canvas, 1, 0), clWhite);
    DrawFocusRect(canvas.get(), Rect(0, 0, 8, 8));
    EXPECT_EQ(PixelAt(*canvas, 0, 0), clWhite);
}

}  // namespace
}  // namespace kiv
