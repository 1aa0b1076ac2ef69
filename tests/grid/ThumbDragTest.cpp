// Dragging the vertical thumb of a tall sheet with the mouse: while the
// button is held the thumb is drawn under the pointer, and the sheet follows
// it when thumb tracking is on; with tracking off (the default) the sheet
// moves once, on the release, to where the thumb was let go.
#include <gtest/gtest.h>

#include <cstdint>

#include "grid/KivGrid.h"
#include "platform/graphics/Colors.h"
#include "platform/windows/Input.h"
#include "platform/windows/Paint.h"
#include "platform/windows/ScrollBar.h"
#include "platform/windows/TestInput.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

class ThumbDragTest : public test::GridTest<> {
protected:
    ThumbDragTest() : GridTest(test::GridHost::Form, 600, 400) {}

    void shapeGrid() override {
        grid->SetBounds(0, 0, 400, 300);
        grid->SetGridType(gtExcel);
        grid->SetDefaultRowHeight(20);
        grid->SetRows(100000);
        grid->SetCols(5);
    }

    HWND wnd() { return grid->GetHandle(); }
    TScrollBarParts parts() {
        TScrollBarParts p;
        EXPECT_TRUE(GetScrollBarParts(wnd(), SB_VERT, p));
        return p;
    }
    // A point of the grid's window on the screen.
    TPoint onScreen(TPoint WindowPt) {
        TRect r;
        GetWindowRect(wnd(), r);
        return TPoint{r.Left + WindowPt.X, r.Top + WindowPt.Y};
    }
    // The colour the form shows at a point of the grid's window.
    std::uint32_t shown(TPoint WindowPt) {
        const HWND top = form->GetHandle();
        TRect formRect, gridRect;
        GetWindowRect(top, formRect);
        GetWindowRect(wnd(), gridRect);
        const SurfacePtr image = RenderWindow(top);
        cairo_surface_flush(image.get());
        const int x = gridRect.Left - formRect.Left + WindowPt.X,
                  y = gridRect.Top - formRect.Top + WindowPt.Y;
        const unsigned char* row = cairo_image_surface_get_data(image.get()) +
                                   static_cast<std::size_t>(y) * cairo_image_surface_get_stride(image.get());
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
    }
};

TEST_F(ThumbDragTest, TheThumbFollowsThePointerAndTheSheetFollowsWhenTracking) {
    struct Case {
        const char* name;
        bool tracking;
    };
    const Case cases[] = {{"tracking off", false}, {"tracking on", true}};
    const TColor face = ColorToRGB(clBtnFace);
    const std::uint32_t faceRgb = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        grid->SetVertScrollTracking(c.tracking);
        Pump();
        const TScrollBarParts before = parts();
        ASSERT_FALSE(before.Thumb.IsEmpty());
        const TPoint grab{before.Thumb.Left + before.Thumb.Width() / 2,
                          before.Thumb.Top + before.Thumb.Height() / 2};
        // Halfway down the track, in steps, with the button held.
        const int travel = before.PageDown.Bottom - before.PageUp.Top - before.Thumb.Height();
        SystemInput::MouseMove(onScreen(grab));
        SystemInput::MouseButton(mbLeft, true, onScreen(grab));
        Pump();
        TPoint at = grab;
        for (int i = 1; i <= 4; ++i) {
            at = TPoint{grab.X, grab.Y + travel * i / 8};
            SystemInput::MouseMove(onScreen(at));
            Pump();
        }
        const TScrollBarParts during = parts();
        EXPECT_NEAR(during.Thumb.Top - before.Thumb.Top, travel / 2, 1);
        EXPECT_EQ(shown(TPoint{grab.X, at.Y}), faceRgb) << "no thumb drawn under the pointer";
        EXPECT_NE(shown(TPoint{grab.X, before.Thumb.Top + 3}), faceRgb)
            << "the thumb is still drawn at the top";
        const int middleRow = grid->GetRows() / 2;
        if (c.tracking) {
            EXPECT_NEAR(grid->GetTopRow(), middleRow, middleRow / 50) << "the sheet did not follow the thumb";
        } else {
            EXPECT_EQ(grid->GetTopRow(), 0);
        }

        SystemInput::MouseButton(mbLeft, false, onScreen(at));
        Pump();
        EXPECT_NEAR(grid->GetTopRow(), middleRow, middleRow / 50);
        // The sheet lands on a whole row: the thumb stays where it was let
        // go, give or take the pixel of that rounding.
        EXPECT_NEAR(parts().Thumb.Top, during.Thumb.Top, 1);
    }
}

}  // namespace
}  // namespace kiv
