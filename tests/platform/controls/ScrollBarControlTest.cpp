// The scroll-bar control: its range rules, arrows, track and thumb by
// mouse, the keys, OnScroll changing a move, the disabled look, a few
// pixels; and a form's WindowState filling the work area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/ScrollBarControl.h"
#include "platform/core/Exceptions.h"
#include "tests/platform/controls/ControlsTestUtil.h"

namespace kiv::test {
namespace {

using namespace TestInput;

// The fixture builds a 200 by 17 horizontal bar with range 0..100 and position 0. The events list
// logs OnScroll, with its code and proposed position, and OnChange, with the new position, in the
// order they fire.
class ScrollBarControlTest : public DialogFormTest {
protected:
    void SetUp() override {
        DialogFormTest::SetUp();
        bar = Add<TScrollBar>(10, 20, 200, 17);
        bar->SetParams(0, 0, 100);
        bar->SetSmallChange(5);
        bar->SetLargeChange(20);
        bar->OnChange = [this](TObject*) {
            events.push_back("change " + std::to_string(bar->GetPosition()));
        };
        bar->OnScroll = [this](TObject*, TScrollCode Code, int& Pos) {
            events.push_back("scroll " + std::to_string(Code) + " " + std::to_string(Pos));
        };
        Pump();
    }
    HWND h() { return bar->GetHandle(); }

    TScrollBar* bar = nullptr;
    std::vector<std::string> events;
};

TEST_F(ScrollBarControlTest, TheRangeRulesHoldThePosition) {
    bar->SetPosition(150);
    EXPECT_EQ(bar->GetPosition(), 100);
    // A page size of 11 lowers the highest position to 90 and pulls the position from 100 down to
    // it.
    bar->SetPageSize(11);
    EXPECT_EQ(bar->MaxPosition(), 90);
    EXPECT_EQ(bar->GetPosition(), 90);
    // Min 10 above Max 5 is refused and leaves the range as it was.
    EXPECT_THROW(bar->SetParams(0, 10, 5), EInvalidOperation);
    EXPECT_EQ(bar->GetMin(), 0);
    EXPECT_EQ(bar->GetMax(), 100);
    // A page size of 102 exceeds the 0..100 range and is refused.
    EXPECT_THROW(bar->SetPageSize(102), EInvalidOperation);
    events.clear();
    bar->SetPosition(90);
    // Setting the position it already has fires neither event.
    EXPECT_TRUE(events.empty());  // no move, no change
}

TEST_F(ScrollBarControlTest, ArrowsTrackAndThumbMoveIt) {
    const TRect up = bar->LineUpRect(), down = bar->LineDownRect();
    // Each arrow is a 17-pixel square at one end of the 200-pixel bar.
    EXPECT_EQ(up, (TRect{0, 0, 17, 17}));
    EXPECT_EQ(down, (TRect{183, 0, 200, 17}));
    Click(h(), TPoint{190, 8});
    EXPECT_EQ(bar->GetPosition(), 5);
    // The scroll event comes before the change, and a second scroll event with another code
    // follows it.
    EXPECT_EQ(events, (std::vector<std::string>{"scroll 1 5", "change 5", "scroll 8 5"}));
    AdvanceTime(600);
    Click(h(), TPoint{150, 8});  // the track right of the thumb
    // A click on the track moves by LargeChange, 5 + 20 = 25, and the up arrow then takes off
    // SmallChange, 25 - 5 = 20.
    EXPECT_EQ(bar->GetPosition(), 25);
    AdvanceTime(600);
    Click(h(), TPoint{5, 8});
    EXPECT_EQ(bar->GetPosition(), 20);
    AdvanceTime(600);
    // Dragging the thumb to the end of the track reaches Max.
    const TRect thumb = bar->ThumbRect();
    ASSERT_FALSE(thumb.IsEmpty());
    Drag(h(), TPoint{thumb.Left + 2, 8}, TPoint{199, 8});
    EXPECT_EQ(bar->GetPosition(), 100);
    // At Max the thumb's right edge meets the down arrow's left edge at 183.
    EXPECT_EQ(bar->ThumbRect().Right, 183);
}

TEST_F(ScrollBarControlTest, KeysMoveItAndOnScrollMayChangeTheMove) {
    bar->SetFocus();
    const struct {
        Word Key;
        int Expected;
    } keys[] = {{VK_RIGHT, 5}, {VK_DOWN, 10},  {VK_NEXT, 30}, {VK_END, 100},
                {VK_LEFT, 95}, {VK_PRIOR, 75}, {VK_HOME, 0}};
    for (const auto& k : keys) {
        KeyPress(k.Key);
        EXPECT_EQ(bar->GetPosition(), k.Expected) << k.Key;
    }
    // The handler overwrites the proposed position, so Right ends at 42 instead of 5.
    bar->OnScroll = [](TObject*, TScrollCode, int& Pos) { Pos = 42; };
    KeyPress(VK_RIGHT);
    EXPECT_EQ(bar->GetPosition(), 42);
    EXPECT_EQ(SendMessage(h(), WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
}

TEST_F(ScrollBarControlTest, ADisabledBarHasNoThumbAndIgnoresInput) {
    bar->SetEnabled(false);
    // A disabled bar has no thumb, and the click on the down arrow leaves the position at 0.
    EXPECT_TRUE(bar->ThumbRect().IsEmpty());
    Click(h(), TPoint{190, 8});
    EXPECT_EQ(bar->GetPosition(), 0);
    // The track, and an arrow's face; enabled again, the thumb is back.
    const TPoint o{bar->GetLeft(), bar->GetTop()};
    EXPECT_EQ(Pixel(o.X + 100, o.Y + 8), Rgb(RGB(236, 233, 216)));
    bar->SetEnabled(true);
    const TRect thumb = bar->ThumbRect();
    // Enabled at position 0, the thumb lies just after the 17-pixel up arrow and is 17 wide.
    EXPECT_EQ(thumb, (TRect{17, 0, 34, 17}));
    EXPECT_EQ(Pixel(o.X + 25, o.Y + 8), Rgb(clBtnFace));
    // The track keeps the same colour whether the bar is disabled or enabled.
    EXPECT_EQ(Pixel(o.X + 100, o.Y + 8), Rgb(RGB(236, 233, 216)));
}

TEST_F(ScrollBarControlTest, AVerticalBarRunsDownward) {
    // Switching to vertical swaps width and height, and a click at y 190 hits the lower arrow and
    // adds 5.
    bar->SetKind(sbVertical);
    EXPECT_EQ(bar->GetWidth(), 17);
    EXPECT_EQ(bar->GetHeight(), 200);
    Click(h(), TPoint{8, 190});
    EXPECT_EQ(bar->GetPosition(), 5);
    EXPECT_EQ(bar->ThumbRect().Left, 0);
    EXPECT_GT(bar->ThumbRect().Top, 17);
}

TEST_F(ScrollBarControlTest, AMaximisedFormFillsTheWorkAreaAndComesBack) {
    TForm other(nullptr);
    other.SetBounds(50, 60, 300, 200);
    // The state is set before Show and still takes effect once the form is shown.
    other.SetWindowState(wsMaximized);
    other.Show();
    Pump();
    const TRect area = GetWorkArea();
    EXPECT_EQ(other.GetBoundsRect(), area);
    EXPECT_TRUE(IsZoomed(other.GetHandle()));
    other.SetWindowState(wsNormal);
    // Going back to normal restores the earlier bounds: 50 + 300 = 350 and 60 + 200 = 260.
    EXPECT_EQ(other.GetBoundsRect(), (TRect{50, 60, 350, 260}));
    EXPECT_FALSE(IsZoomed(other.GetHandle()));
    // Maximised while shown.
    other.SetWindowState(wsMaximized);
    EXPECT_EQ(other.GetBoundsRect(), area);
}

}  // namespace
}  // namespace kiv::test
