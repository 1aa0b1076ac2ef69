// Scroll boxes and splitters: ranges that follow the children or are set by
// hand, scrolling by the bars and the wheel moving the children, and a
// splitter dragged between aligned panels.
#include <gtest/gtest.h>

#include "platform/controls/Panel.h"
#include "platform/controls/ScrollBox.h"
#include "platform/controls/Splitter.h"
#include "platform/windows/ScrollBar.h"
#include "tests/platform/controls/ControlsTestUtil.h"

namespace kiv::test {
namespace {

// Each test starts from a borderless 200x150 scroll box at 10,10 holding one 100x400 panel at
// 20,30, and Pump lets that layout settle before the test body runs.
class ScrollBoxTest : public DialogFormTest {
protected:
    void SetUp() override {
        DialogFormTest::SetUp();
        box = Add<TScrollBox>(10, 10, 200, 150);
        box->SetBorderStyle(bsNone);
        child = Add<TPanel>(20, 30, 100, 400, box);
        Pump();
    }
    TScrollBox* box = nullptr;
    TPanel* child = nullptr;
};

TEST_F(ScrollBoxTest, RangesFollowTheChildren) {
    // The range is the child's bottom edge, top 30 plus height 400 giving 430, against a client
    // height of 150; across, 20 + 100 = 120 fits in 200, so that bar stays hidden.
    EXPECT_EQ(box->GetVertScrollBar()->GetRange(), 430);
    EXPECT_TRUE(box->GetVertScrollBar()->IsScrollBarVisible());
    EXPECT_FALSE(box->GetHorzScrollBar()->IsScrollBarVisible());
    child->SetWidth(400);
    Pump();
    // Widened to 400, the child's right edge is 20 + 400 = 420.
    EXPECT_EQ(box->GetHorzScrollBar()->GetRange(), 420);
    EXPECT_TRUE(box->GetHorzScrollBar()->IsScrollBarVisible());
    // A 50x50 child at 20,30 ends at 70 across and 80 down, inside the 200x150 client, so both
    // bars go away.
    child->SetBounds(20, 30, 50, 50);
    Pump();
    EXPECT_FALSE(box->GetVertScrollBar()->IsScrollBarVisible());
    EXPECT_FALSE(box->GetHorzScrollBar()->IsScrollBarVisible());
}

TEST_F(ScrollBoxTest, BarsAndWheelScrollTheChildren) {
    // Each case starts from position 0 and must leave the bar, the child's top and the window's
    // own scroll position all at the same number.
    struct Case {
        const char* name;
        std::function<void(TScrollBox*)> act;
        int expectedPosition;
    };
    const Case cases[] = {
        {"line down", [](TScrollBox* b) { TestInput::ClickScrollBar(b->GetHandle(), SB_VERT, SB_LINEDOWN); },
         8},
        {"page down", [](TScrollBox* b) { TestInput::ClickScrollBar(b->GetHandle(), SB_VERT, SB_PAGEDOWN); },
         150},
        {"wheel towards the user",
         [](TScrollBox* b) {
             b->SetFocus();  // the wheel goes to the focused window
             // A negative delta scrolls down; the expected 24 is three line steps of 8.
             TestInput::Wheel(b->GetHandle(), TPoint{160, 10}, -120);
         },
         24},
        {"by hand past the end", [](TScrollBox* b) { b->GetVertScrollBar()->SetPosition(10000); }, 280},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting to 0 must put the child back at its first top of 30, or the case would measure
        // from a leftover offset.
        box->GetVertScrollBar()->SetPosition(0);
        ASSERT_EQ(child->GetTop(), 30);
        c.act(box);
        EXPECT_EQ(box->GetVertScrollBar()->GetPosition(), c.expectedPosition);
        EXPECT_EQ(child->GetTop(), 30 - c.expectedPosition);
        EXPECT_EQ(GetScrollPos(box->GetHandle(), SB_VERT), c.expectedPosition);
        TestInput::AdvanceTime(1000);
    }
}

TEST_F(ScrollBoxTest, RangeSetByHandStays) {
    // A range set by hand stops following the children, so shrinking the child to a height of 10
    // leaves it at 1000.
    box->GetVertScrollBar()->SetRange(1000);
    child->SetHeight(10);
    Pump();
    EXPECT_EQ(box->GetVertScrollBar()->GetRange(), 1000);
    box->GetVertScrollBar()->SetPosition(900);
    // The largest position is the range less the client height, 1000 - 150 = 850, so the asked-for
    // 900 is cut to 850.
    EXPECT_EQ(box->GetVertScrollBar()->GetPosition(), 1000 - box->GetClientHeight());
    auto* far = Add<TPanel>(0, 0, 10, 10, box);
    // At position 850 a top of -700 is content offset -700 + 850 = 150; bringing it into view
    // moves it to the top edge with the position at 150.
    far->SetTop(-700);  // 150 pixels down the content, above the view
    box->ScrollInView(far);
    EXPECT_EQ(far->GetTop(), 0);
    EXPECT_EQ(box->GetVertScrollBar()->GetPosition(), 150);
}

TEST_F(ScrollBoxTest, SplitterResizesItsNeighbour) {
    auto* host = Add<TPanel>(0, 0, 300, 200);
    host->SetBevelOuter(bvNone);
    auto* left = Add<TPanel>(0, 0, 80, 10, host);
    left->SetAlign(alLeft);
    auto* splitter = new TSplitter(form.get());
    splitter->SetParent(host);
    splitter->SetLeft(100);
    auto* rest = Add<TPanel>(0, 0, 10, 10, host);
    rest->SetAlign(alClient);
    // The splitter asked for left 100 is placed right after the alLeft panel, at its right edge of
    // 80.
    EXPECT_EQ(splitter->GetLeft(), 80);
    EXPECT_EQ(splitter->FindControl(), left);
    int moved = 0;
    splitter->OnMoved = [&](TObject*) { ++moved; };
    // Pressing at 81 is on the splitter; 50 pixels right makes the left panel 80 + 50 = 130 wide,
    // and the client panel starts at 133, past the splitter's 3 pixels.
    TestInput::Drag(host->GetHandle(), TPoint{81, 50}, TPoint{131, 50});
    EXPECT_EQ(left->GetWidth(), 130);
    EXPECT_EQ(splitter->GetLeft(), 130);
    EXPECT_EQ(rest->GetLeft(), 133);
    EXPECT_EQ(moved, 1);
    // MinSize holds on both sides.
    TestInput::AdvanceTime(1000);
    // Dragging 126 pixels left would leave a width of 4; the minimum of 30 holds instead.
    TestInput::Drag(host->GetHandle(), TPoint{131, 50}, TPoint{5, 50});
    EXPECT_EQ(left->GetWidth(), 30);
    TestInput::AdvanceTime(1000);
    // From the splitter now at 30 to the host's right edge, the client panel keeps its minimum
    // width of 30 of the host's 300.
    TestInput::Drag(host->GetHandle(), TPoint{31, 50}, TPoint{299, 50});
    EXPECT_EQ(rest->GetWidth(), 30);
    // No drag may leave the mouse captured.
    EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
}  // namespace kiv::test
