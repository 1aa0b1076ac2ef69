// The system caret: drawn by inverting its window's pixels, blinking every
// 530 ms on the platform clock, hidden and shown in nesting pairs, kept off
// the pixels while its window paints, and gone when its window loses the
// focus or dies.  Also the edit's caret following the text.
#include "EditTestUtil.h"

namespace kiv::test {
namespace {

class CaretTest : public EditTestBase {
protected:
    // A white window with the focus.
    HWND Focused() {
        const HWND h = TopLevel(500, 500, 50, 40);
        SetFocus(h);
        Pump();
        return h;
    }
};

TEST_F(CaretTest, ShownCaretInvertsAndBlinks) {
    const HWND h = Focused();
    const std::uint32_t white = RenderedPixel(h, 10, 10);
    ASSERT_TRUE(CreateCaret(h, nullptr, 2, 12));
    ASSERT_TRUE(SetCaretPos(10, 5));
    EXPECT_FALSE(CaretDrawn());  // a new caret starts hidden
    ShowCaret(h);
    EXPECT_EQ(RenderedPixel(h, 10, 10), white ^ 0xFFFFFFu);
    EXPECT_EQ(RenderedPixel(h, 11, 16), white ^ 0xFFFFFFu);
    EXPECT_EQ(RenderedPixel(h, 12, 10), white);  // two pixels wide
    EXPECT_EQ(RenderedPixel(h, 10, 17), white);  // twelve high
    TestInput::AdvanceTime(GetCaretBlinkTime() - 1);
    EXPECT_TRUE(CaretDrawn());
    TestInput::AdvanceTime(1);
    EXPECT_FALSE(CaretDrawn());
    EXPECT_EQ(RenderedPixel(h, 10, 10), white);
    TestInput::AdvanceTime(GetCaretBlinkTime());
    EXPECT_TRUE(CaretDrawn());
}

TEST_F(CaretTest, HideAndShowNestAndMovesKeepThePixelsClean) {
    const HWND h = Focused();
    const std::uint32_t white = RenderedPixel(h, 3, 3);
    CreateCaret(h, nullptr, 1, 10);
    ShowCaret(h);
    HideCaret(h);
    HideCaret(h);
    ShowCaret(h);
    EXPECT_FALSE(CaretDrawn());
    ShowCaret(h);
    EXPECT_TRUE(CaretDrawn());
    SetCaretPos(20, 20);
    EXPECT_EQ(RenderedPixel(h, 0, 0), white);  // the old place is restored
    EXPECT_EQ(RenderedPixel(h, 20, 20), white ^ 0xFFFFFFu);
    TPoint p;
    ASSERT_TRUE(GetCaretPos(p));
    EXPECT_EQ(p, (TPoint{20, 20}));
    // A paint over the caret leaves it drawn once, not twice.
    InvalidateRect(h, nullptr, true);
    UpdateWindow(h);
    EXPECT_EQ(RenderedPixel(h, 20, 25), white ^ 0xFFFFFFu);
    EXPECT_FALSE(ShowCaret(TopLevel(0, 0, 5, 5)));  // another window's call fails
}

TEST_F(CaretTest, FocusLossAndDeathDestroyTheCaret) {
    const HWND h = Focused();
    const std::uint32_t white = RenderedPixel(h, 5, 5);
    CreateCaret(h, nullptr, 1, 10);
    SetCaretPos(5, 0);
    ShowCaret(h);
    const HWND other = TopLevel(600, 600, 20, 20);
    SetFocus(other);
    EXPECT_EQ(GetCaretWindow(), nullptr);
    EXPECT_EQ(RenderedPixel(h, 5, 5), white);
    TPoint p;
    EXPECT_FALSE(GetCaretPos(p));
    CreateCaret(other, nullptr, 1, 5);
    ShowCaret(other);
    DestroyWindow(other);
    EXPECT_EQ(GetCaretWindow(), nullptr);
    EXPECT_FALSE(DestroyCaret());
}

TEST_F(CaretTest, EditCaretFollowsTheTextAndLeavesWithTheFocus) {
    TEdit* e = Make<TEdit>(10, 10, 200, 24);
    e->SetBorderStyle(bsNone);
    e->SetFocus();
    const HWND h = e->GetHandle();
    EXPECT_EQ(GetCaretWindow(), h);
    TPoint before, after;
    GetCaretPos(before);
    TestInput::TypeText(u"abc");
    GetCaretPos(after);
    EXPECT_GT(after.X, before.X);
    EXPECT_GT(after.X, GET_X_LPARAM(SendMessage(h, EM_POSFROMCHAR, 2, 0)));  // after the "c"
    // The caret is on screen: a column of inverted (black) pixels over white.
    Pump();
    EXPECT_EQ(RenderedPixel(h, after.X, after.Y + 3), 0x000000u);
    SetFocus(form->GetHandle());
    EXPECT_EQ(GetCaretWindow(), nullptr);
    Pump();
    EXPECT_EQ(RenderedPixel(h, after.X, after.Y + 3), 0xFFFFFFu);
}

}  // namespace
}  // namespace kiv::test
