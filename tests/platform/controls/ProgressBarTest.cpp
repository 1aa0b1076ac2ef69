// Progress bars: range rules (Min above Max refused, Position kept inside),
// StepIt wrapping, the PBM_ messages and the filled part on screen.
#include <gtest/gtest.h>

#include "platform/controls/ProgressBar.h"
#include "tests/platform/controls/ControlsTestUtil.h"

namespace kiv::test {
namespace {

class ProgressBarTest : public DialogFormTest {};

TEST_F(ProgressBarTest, RangeRulesKeepPositionInsideAndRefuseInvertedRanges) {
    struct Case {
        const char* name;
        int min, max, position;
        int expectedPosition;
    };
    const Case cases[] = {
        {"inside", 0, 100, 40, 40},
        {"below", 10, 20, 5, 10},
        {"above", 10, 20, 50, 20},
        {"negative range", -50, -10, 0, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TProgressBar bar(nullptr);
        // Min is lowered first, to no more than the current Max, so the later SetMax never falls
        // below Min. For the negative range, Min goes to -50, then Max to -10 without throwing;
        // set first against Min 0, Max -10 would throw.
        bar.SetMin(std::min(c.min, bar.GetMax()));
        bar.SetMax(c.max);
        bar.SetMin(c.min);
        bar.SetPosition(c.position);
        // The position is held inside the range: 5 in 10..20 becomes 10, and 50 becomes 20.
        EXPECT_EQ(bar.GetPosition(), c.expectedPosition);
    }
    TProgressBar bar(nullptr);
    bar.SetPosition(30);
    // A refused bound throws and leaves the range and the position unchanged.
    EXPECT_THROW(bar.SetMin(101), EInvalidArgument);
    EXPECT_THROW(bar.SetMax(-1), EInvalidArgument);
    EXPECT_EQ(bar.GetMin(), 0);
    EXPECT_EQ(bar.GetMax(), 100);
    EXPECT_EQ(bar.GetPosition(), 30);
    bar.SetMax(20);  // the position follows a lower Max
    EXPECT_EQ(bar.GetPosition(), 20);
}

TEST_F(ProgressBarTest, StepItAdvancesAndStartsAgainPastMax) {
    TProgressBar bar(nullptr);
    bar.SetStep(30);
    bar.StepIt();
    bar.StepIt();
    bar.StepIt();
    EXPECT_EQ(bar.GetPosition(), 90);
    // 90 + 30 = 120 overshoots Max 100 by 20, and the position ends at 20 with Min 0.
    bar.StepIt();  // 120 is past 100: starts again from Min
    EXPECT_EQ(bar.GetPosition(), 20);
}

TEST_F(ProgressBarTest, AnswersItsMessages) {
    auto* bar = Add<TProgressBar>(10, 10, 100, 16);
    const HWND h = bar->GetHandle();
    SendMessage(h, PBM_SETRANGE32, 0, 10);
    // The bar's range is 0..10. With wParam 0, PBM_GETRANGE returns the upper limit, 10.
    EXPECT_EQ(SendMessage(h, PBM_GETRANGE, 0, 0), 10);
    // PBM_SETPOS and PBM_DELTAPOS return the position before the call: 0, then 4, and 4 + 3 gives
    // 7.
    EXPECT_EQ(SendMessage(h, PBM_SETPOS, 4, 0), 0);
    EXPECT_EQ(SendMessage(h, PBM_DELTAPOS, 3, 0), 4);
    EXPECT_EQ(SendMessage(h, PBM_GETPOS, 0, 0), 7);
    SendMessage(h, PBM_SETSTEP, 2, 0);
    SendMessage(h, PBM_STEPIT, 0, 0);
    // One step of 2 from 7 gives 9.
    EXPECT_EQ(bar->GetPosition(), 9);
    SendMessage(h, PBM_SETRANGE32, 50, 5);  // refused
    EXPECT_EQ(bar->GetMin(), 0);
    EXPECT_EQ(bar->GetMax(), 10);
}

TEST_F(ProgressBarTest, FillsInProportion) {
    auto* bar = Add<TProgressBar>(10, 10, 104, 16);
    bar->SetSmooth(true);
    bar->SetPosition(50);
    // The 104 by 16 bar has a 2-pixel edge, leaving 100 inner columns. Position 50 of 0..100 fills
    // 50 of them, from x 2 to 52 and y 2 to 14.
    EXPECT_EQ(bar->FilledRect(), Rect(2, 2, 52, 14));
    EXPECT_EQ(Pixel(10 + 10, 10 + 8), Rgb(clHighlight));
    EXPECT_EQ(Pixel(10 + 60, 10 + 8), Rgb(clBtnFace));
    EXPECT_EQ(Pixel(10, 10), Rgb(clBtnShadow));  // sunken edge
    bar->SetPosition(0);
    EXPECT_EQ(Pixel(10 + 10, 10 + 8), Rgb(clBtnFace));
}

}  // namespace
}  // namespace kiv::test
