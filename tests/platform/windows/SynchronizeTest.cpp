// Synchronize through the message loop: a call handed to the GUI thread runs
// when the loop looks for messages, and wakes a loop asleep in GetMessage.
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
    int calls = 0;
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        TThread::Synchronize(nullptr, [&] { ++calls; });
        PostQuitMessage(0);
    });
    const auto start = std::chrono::steady_clock::now();
    MSG msg;
    while (GetMessage(msg, nullptr, 0, 0)) DispatchMessage(msg);
    const auto waited = std::chrono::steady_clock::now() - start;
    worker.join();
    EXPECT_EQ(calls, 1);
    // Without the wake the loop sleeps out its 50 ms before it looks again.
    EXPECT_LT(waited, std::chrono::milliseconds(45));
}

}  // namespace
}  // namespace kiv::test
