// Timers fire from the loop when the manual clock passes them, in the order
// of their due times, once per pump however late they are.
#include "WindowsTestUtil.h"
#include "platform/windows/TestInput.h"
#include "platform/windows/Timers.h"

namespace kiv::test {
namespace {

class TimersTest : public WindowsTest {};

// Collects the id (`wParam`) of each logged `WM_TIMER`, in the order the messages arrived.
std::vector<WPARAM> TimerIds() {
    std::vector<WPARAM> ids;
    for (const Logged& l : Filtered({WM_TIMER})) ids.push_back(l.WParam);
    return ids;
}

// The clock is manual: a 100 ms timer stays silent at 99 ms and fires once when the clock reaches
// 100.
TEST_F(TimersTest, NothingFiresBeforeItsTime) {
    HWND h = TopLevel(0, 0, 10, 10);
    SetTimer(h, 1, 100, nullptr);
    Clock::Advance(99);
    Pump();
    EXPECT_TRUE(TimerIds().empty());
    Clock::Advance(1);
    Pump();
    EXPECT_EQ(TimerIds(), std::vector<WPARAM>{1});
}

// The first pump and the log clear leave only timer messages in the log. `AdvanceTime` delivers
// each due time separately, so 300 ms yields nine firings rather than one per timer.
TEST_F(TimersTest, AdvancingTimeFiresTimersInOrder) {
    HWND h = TopLevel(0, 0, 10, 10);
    SetTimer(h, 1, 100, nullptr);
    SetTimer(h, 2, 60, nullptr);
    SetTimer(h, 3, 250, nullptr);
    Pump();
    Log().clear();
    TestInput::AdvanceTime(300);
    // 60:2 100:1 120:2 180:2 200:1 240:2 250:3 300:1 300:2 (started earlier wins a tie)
    EXPECT_EQ(TimerIds(), (std::vector<WPARAM>{2, 1, 2, 2, 1, 2, 3, 1, 2}));
}

// After being 1000 ms late, the timer fires once. Its next due time counts 100 ms from that pump,
// not from its missed schedule, so it waits 99 + 1 more.
TEST_F(TimersTest, LateTimerFiresOnceAndWaitsAFullInterval) {
    HWND h = TopLevel(0, 0, 10, 10);
    SetTimer(h, 1, 100, nullptr);
    Clock::Advance(1000);
    Pump();
    EXPECT_EQ(TimerIds().size(), 1u);
    Clock::Advance(99);
    Pump();
    EXPECT_EQ(TimerIds().size(), 1u);
    Clock::Advance(1);
    Pump();
    EXPECT_EQ(TimerIds().size(), 2u);
}

// Restarting at 50 ms moves the due time to 150, so nothing fires at 110. `KillTimer` succeeds
// only once per timer.
TEST_F(TimersTest, KillTimerStopsAndSetTimerRestarts) {
    HWND h = TopLevel(0, 0, 10, 10);
    SetTimer(h, 1, 100, nullptr);
    Clock::Advance(50);
    SetTimer(h, 1, 100, nullptr);  // restarts from now
    Clock::Advance(60);
    Pump();
    EXPECT_TRUE(TimerIds().empty());
    EXPECT_TRUE(KillTimer(h, 1));
    EXPECT_FALSE(KillTimer(h, 1));
    Clock::Advance(500);
    Pump();
    EXPECT_TRUE(TimerIds().empty());
}

// Destroying the window removes its timers, leaving none pending (-1). `SetTimer` on the dead
// handle returns 0.
TEST_F(TimersTest, TimersDieWithTheirWindow) {
    HWND h = TopLevel(0, 0, 10, 10);
    SetTimer(h, 1, 100, nullptr);
    DestroyWindow(h);
    EXPECT_EQ(NextTimerDelay(), -1);
    EXPECT_EQ(SetTimer(h, 1, 100, nullptr), 0u);
}

int gProcCalls = 0;
void CountingProc(HWND, UINT, std::uintptr_t, DWORD) { ++gProcCalls; }

// With no window, id 0 gets a nonzero id back, and the procedure is called instead of any window.
// A 20 ms interval over 100 ms gives five calls.
TEST_F(TimersTest, TimerProcedureIsCalledInsteadOfTheWindow) {
    gProcCalls = 0;
    const std::uintptr_t id = SetTimer(nullptr, 0, 20, CountingProc);
    EXPECT_NE(id, 0u);
    TestInput::AdvanceTime(100);
    EXPECT_EQ(gProcCalls, 5);
    KillTimer(nullptr, id);
}

// A new `TTimer` fires without `SetEnabled` being called: ticks land at 100, 200 and 300 of 350
// ms. Disabled, it misses 500 ms. Re-enabled at 50 ms, it adds two more ticks over 100 ms, for
// five in all.
TEST_F(TimersTest, TTimerFiresWhileEnabled) {
    TTimer timer(nullptr);
    int ticks = 0;
    timer.SetInterval(100);
    timer.SetOnTimer([&](TObject* sender) {
        EXPECT_EQ(sender, &timer);
        ++ticks;
    });
    TestInput::AdvanceTime(350);
    EXPECT_EQ(ticks, 3);
    timer.SetEnabled(false);
    TestInput::AdvanceTime(500);
    EXPECT_EQ(ticks, 3);
    timer.SetEnabled(true);
    timer.SetInterval(50);
    TestInput::AdvanceTime(100);
    EXPECT_EQ(ticks, 5);
}

}  // namespace
}  // namespace kiv::test
