// Synchronize through the message loop: a call handed to the GUI thread runs
// when the loop looks for messages, and wakes a loop asleep in GetMessage.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "WindowsTestUtil.h"
#include "platform/core/Threads.h"

namespace kiv::test {
namespace {

class SynchronizeTest : public WindowsTest {};

TEST_F(SynchronizeTest, ProcessMessagesRunsPendingSynchronizeCalls) {
    std::atomic<bool> queued{false};
    bool ranOnMain = false;
    std::thread worker([&] {
        queued = true;
        TThread::Synchronize(nullptr, [&] { ranOnMain = IsMainThread(); });
    });
    while (!queued || !SynchronizePending()) std::this_thread::yield();
    EXPECT_FALSE(ranOnMain);
    Pump();
    worker.join();
    EXPECT_TRUE(ranOnMain);
}

TEST_F(SynchronizeTest, SynchronizeWakesALoopWaitingInRealTime) {
    Clock::SetReal();
    // The time from a worker's Synchronize to the call running on this
    // thread, best of five: without the wake the loop sleeps out its 50 ms
    // before it looks again, and the best of five keeps a busy machine's
    // scheduling delays out of the check.
    using std::chrono::steady_clock;
    auto best = steady_clock::duration::max();
    for (int round = 0; round < 5; ++round) {
        int calls = 0;
        steady_clock::time_point asked, ran;
        std::thread worker([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            asked = steady_clock::now();
            TThread::Synchronize(nullptr, [&] {
                ran = steady_clock::now();
                ++calls;
            });
            PostQuitMessage(0);
        });
        MSG msg;
        while (GetMessage(msg, nullptr, 0, 0)) DispatchMessage(msg);
        worker.join();
        EXPECT_EQ(calls, 1);
        best = std::min(best, ran - asked);
    }
    EXPECT_LT(best, std::chrono::milliseconds(45));
}

}  // namespace
}  // namespace kiv::test
