// Message order: sent messages are immediate, posted ones wait; the loop
// delivers posted messages, then input, then timers, then paints; thread
// posting; quit; registered messages.
#include <thread>

#include "WindowsTestUtil.h"
#include "platform/windows/Input.h"
#include "platform/windows/Timers.h"

namespace kiv::test {
namespace {

class MessageLoopTest : public WindowsTest {};

TEST_F(MessageLoopTest, PostedMessageArrivesAfterSentOnes) {
    HWND h = TopLevel(0, 0, 10, 10);
    ValidateRect(h, nullptr);
    Log().clear();
    PostMessage(h, WM_USER + 1, 0, 0);
    SendMessage(h, WM_USER + 2, 0, 0);
    SendMessage(h, WM_USER + 3, 0, 0);
    // Sent messages have arrived; the posted one has not.
    auto before = Filtered({WM_USER + 1, WM_USER + 2, WM_USER + 3});
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[0].Msg, WM_USER + 2);
    Pump();
    auto after = Filtered({WM_USER + 1, WM_USER + 2, WM_USER + 3});
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[2].Msg, WM_USER + 1);
}

TEST_F(MessageLoopTest, LoopOrderPostedInputTimerPaint) {
    HWND h = TopLevel(0, 0, 100, 100);
    SetTimer(h, 5, 10, nullptr);
    Clock::Advance(10);
    InvalidateRect(h, nullptr, false);
    SystemInput::MouseMove(TPoint{50, 50});
    PostMessage(h, WM_USER, 0, 0);
    Log().clear();
    Pump();
    auto seq = Filtered({WM_USER, WM_MOUSEMOVE, WM_TIMER, WM_PAINT});
    ASSERT_EQ(seq.size(), 4u);
    EXPECT_EQ(seq[0].Msg, static_cast<UINT>(WM_USER));
    EXPECT_EQ(seq[1].Msg, static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(seq[2].Msg, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(seq[3].Msg, static_cast<UINT>(WM_PAINT));
}

TEST_F(MessageLoopTest, PaintWaitsUntilTheQueueIsEmpty) {
    HWND h = TopLevel(0, 0, 100, 100);
    Pump();
    int posted = 0;
    // Each posted message posts the next; the paint comes after the last.
    Reactions()[h] = [&](UINT msg, WPARAM w, LPARAM, LRESULT&) {
        if (msg == WM_USER && w < 3) {
            ++posted;
            PostMessage(h, WM_USER, w + 1, 0);
        }
        return false;
    };
    InvalidateRect(h, nullptr, false);
    PostMessage(h, WM_USER, 0, 0);
    Log().clear();
    Pump();
    auto seq = Filtered({WM_USER, WM_PAINT});
    ASSERT_EQ(seq.size(), 5u);
    EXPECT_EQ(seq.back().Msg, static_cast<UINT>(WM_PAINT));
    EXPECT_EQ(posted, 3);
}

TEST_F(MessageLoopTest, WindowThatIgnoresPaintIsNotPaintedForever) {
    HWND h = TopLevel(0, 0, 100, 100);
    Reactions()[h] = [](UINT msg, WPARAM, LPARAM, LRESULT& r) {
        r = 0;
        return msg == WM_PAINT;  // swallowed without BeginPaint
    };
    Log().clear();
    Pump();
    EXPECT_EQ(Filtered({WM_PAINT}).size(), 1u);
}

TEST_F(MessageLoopTest, PostMessageFromAnotherThread) {
    HWND h = TopLevel(0, 0, 10, 10);
    std::thread t([h] {
        for (int i = 0; i < 100; ++i) PostMessage(h, WM_USER, static_cast<WPARAM>(i), 0);
    });
    t.join();
    Log().clear();
    Pump();
    auto seq = Filtered({WM_USER});
    ASSERT_EQ(seq.size(), 100u);
    for (size_t i = 0; i < seq.size(); ++i) EXPECT_EQ(seq[i].WParam, i);
}

TEST_F(MessageLoopTest, QuitEndsGetMessage) {
    HWND h = TopLevel(0, 0, 10, 10);
    PostMessage(h, WM_USER, 0, 0);
    PostQuitMessage(3);
    MSG msg;
    EXPECT_TRUE(GetMessage(msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    // The quit comes once the posted messages are gone, before the window's pending paint.
    EXPECT_FALSE(GetMessage(msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(MessageLoopTest, WaitingWithNothingToComeRaisesUnderTheManualClock) {
    MSG msg;
    EXPECT_THROW(GetMessage(msg, nullptr, 0, 0), EInvalidOperation);
}

TEST_F(MessageLoopTest, GetMessageWaitsForTheNextTimerUnderTheManualClock) {
    HWND h = TopLevel(0, 0, 10, 10);
    ValidateRect(h, nullptr);
    SetTimer(h, 1, 250, nullptr);
    const Int64 start = GetTickCount64();
    MSG msg;
    ASSERT_TRUE(GetMessage(msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(GetTickCount64() - start, 250);
}

TEST_F(MessageLoopTest, RegisteredMessagesShareNumbersByName) {
    const UINT a = RegisterWindowMessage(u"KivGridFormat");
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(RegisterWindowMessage(u"kivgridformat"), a);
    EXPECT_NE(RegisterWindowMessage(u"CSV"), a);
    EXPECT_EQ(RegisterWindowMessage(u""), 0u);
}

TEST_F(MessageLoopTest, MessageTimeIsTheClockAtPosting) {
    HWND h = TopLevel(0, 0, 10, 10);
    Pump();
    PostMessage(h, WM_USER, 0, 0);
    DWORD seen = 0;
    Reactions()[h] = [&](UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (msg == WM_USER) seen = GetMessageTime();
        return false;
    };
    const DWORD posted = GetTickCount();
    Clock::Advance(40);
    Pump();
    EXPECT_EQ(seen, posted);
}

// An idle loop does not look behind the queue's lock; whatever is left in the
// queue, or comes after idle turns, must still be seen.
TEST_F(MessageLoopTest, IdleTurnsMissNothingQueuedLater) {
    HWND h = TopLevel(0, 0, 10, 10);
    HWND doomed = TopLevel(20, 0, 10, 10);
    Pump();
    Pump();
    MSG msg;
    // A look for other messages, and a look that leaves the message, keep it queued.
    PostMessage(h, WM_USER + 1, 0, 0);
    EXPECT_FALSE(PeekMessage(msg, nullptr, WM_USER + 5, WM_USER + 9, PM_REMOVE));
    EXPECT_TRUE(PeekMessage(msg, nullptr, 0, 0, PM_NOREMOVE));
    // A message for a window that dies is dropped; the one behind it is not.
    PostMessage(doomed, WM_USER + 2, 0, 0);
    DestroyWindow(doomed);
    PostMessage(h, WM_USER + 3, 0, 0);
    Log().clear();
    Pump();
    auto seq = Filtered({WM_USER + 1, WM_USER + 2, WM_USER + 3});
    ASSERT_EQ(seq.size(), 2u);
    EXPECT_EQ(seq[0].Msg, static_cast<UINT>(WM_USER + 1));
    EXPECT_EQ(seq[1].Msg, static_cast<UINT>(WM_USER + 3));
    // After idle turns, a posted message and then a quit still arrive.
    Pump();
    PostMessage(h, WM_USER + 4, 0, 0);
    Log().clear();
    Pump();
    EXPECT_EQ(Filtered({WM_USER + 4}).size(), 1u);
    EXPECT_FALSE(PeekMessage(msg, nullptr, 0, 0, PM_REMOVE));
    PostQuitMessage(7);
    ASSERT_TRUE(PeekMessage(msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(PeekMessage(msg, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace
}  // namespace kiv::test
