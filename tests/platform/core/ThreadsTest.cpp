// Threads: start, terminate and wait; Synchronize on the GUI thread (served
// by whoever waits there); FreeOnTerminate; the thread list's re-entrant
// lock; the auto-reset event and clock-aware timeouts under the manual clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/core/Clock.h"
#include "platform/core/Threads.h"

namespace kiv {
namespace {

// A thread that runs a function as its Execute.
class TFuncThread : public TThread {
public:
    explicit TFuncThread(std::function<void(TFuncThread&)> body) : TThread(true), FBody(std::move(body)) {}
    ~TFuncThread() override {
        if (!Finished() && !FreeOnTerminate) {
            Terminate();
            Start();
            WaitFor();
        }
    }
    using TThread::ReturnValue;
    bool IsTerminated() const { return Terminated(); }

protected:
    void Execute() override { FBody(*this); }

private:
    std::function<void(TFuncThread&)> FBody;
};

// Gives another thread real time to reach a wait, for tests that show a wait
// has not ended.
void letOthersRun() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

// Waits (in real time, however slowly the machine schedules) until `count`
// threads block in a timed wait on the manual clock, so that advancing the
// clock afterwards counts from their deadlines.
void untilTimedWaiters(int count) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Clock::TimedWaiters() < count) {
        ASSERT_LT(std::chrono::steady_clock::now(), limit) << "no thread began its wait";
        std::this_thread::yield();
    }
}

class ThreadsManualClockTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::SetManual(5000); }
    void TearDown() override { Clock::SetReal(); }
};

TEST(ThreadsTest, CreatedSuspendedRunsOnlyAfterStart) {
    std::atomic<int> runs{0};
    TFuncThread t([&](TFuncThread& self) {
        ++runs;
        self.ReturnValue = 7;
    });
    letOthersRun();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(t.Suspended());
    t.Start();
    EXPECT_EQ(t.WaitFor(), 7);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(t.Finished());
}

TEST(ThreadsTest, NeverStartedThreadIsFreedWithoutRunning) {
    bool ran = false;
    auto t = std::make_unique<TFuncThread>([&](TFuncThread&) { ran = true; });
    EXPECT_THROW(t->WaitFor(), EThread);
    t.reset();
    EXPECT_FALSE(ran);
}

TEST(ThreadsTest, SynchronizeRunsOnTheGuiThreadWhileItWaits) {
    ASSERT_TRUE(IsMainThread());
    std::vector<bool> onMain;
    TFuncThread t([&](TFuncThread& self) {
        for (int i = 0; i < 3; ++i) self.Synchronize([&] { onMain.push_back(IsMainThread()); });
    });
    bool terminatedOnMain = false;
    t.OnTerminate = [&](TObject* sender) {
        EXPECT_EQ(sender, &t);
        terminatedOnMain = IsMainThread();
    };
    t.Start();
    t.WaitFor();  // blocks, serving the three calls and OnTerminate
    EXPECT_EQ(onMain, (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(terminatedOnMain);
}

TEST(ThreadsTest, SynchronizeOnTheGuiThreadRunsAtOnce) {
    int calls = 0;
    TThread::Synchronize(nullptr, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(CheckSynchronize());
}

TEST(ThreadsTest, ExceptionInSynchronizedCallReachesTheThread) {
    bool caught = false;
    TFuncThread t([&](TFuncThread& self) {
        try {
            self.Synchronize([] { throw EInvalidOperation("no"); });
        } catch (const EInvalidOperation&) {
            caught = true;
        }
        throw EConvertError("escaped");
    });
    t.Start();
    t.WaitFor();
    EXPECT_TRUE(caught);
    ASSERT_TRUE(t.FatalException());
    EXPECT_THROW(std::rethrow_exception(t.FatalException()), EConvertError);
}

TEST(ThreadsTest, DestructorTerminatesAndJoinsALoopingThread) {
    std::atomic<int> loops{0};
    auto t = std::make_unique<TFuncThread>([&](TFuncThread& self) {
        TEvent never;
        while (!self.IsTerminated()) {
            ++loops;
            never.WaitFor(1);
        }
    });
    t->Start();
    while (loops == 0) std::this_thread::yield();
    t.reset();  // must return: Terminate, then join
    SUCCEED();
}

TEST(ThreadsTest, FreeOnTerminateThreadFreesItselfAfterOnTerminate) {
    TEvent freed;
    bool notified = false;
    auto* t = new TFuncThread([](TFuncThread&) {});
    t->FreeOnTerminate = true;
    t->OnTerminate = [&](TObject*) { notified = true; };
    EXPECT_THROW(t->WaitFor(), EThread);
    t->Start();
    // OnTerminate runs on this thread while the event wait serves it.
    while (!notified) freed.WaitFor(5);
    // The leak checker of the sanitizer build reports a thread that stayed.
    SUCCEED();
}

TEST(ThreadsTest, SuspendPausesAtTheNextSynchronize) {
    std::atomic<int> step{0};
    TEvent go;
    TFuncThread t([&](TFuncThread& self) {
        go.WaitFor();
        self.Synchronize([&] { step = 1; });
        self.Synchronize([&] { step = 2; });
    });
    t.Start();
    t.Suspend();
    go.SetEvent();
    letOthersRun();
    CheckSynchronize();
    EXPECT_EQ(step, 0);
    t.Start();  // resumes
    t.WaitFor();
    EXPECT_EQ(step, 2);
}

TEST(ThreadsTest, ThreadListLockIsReentrantForItsHolderOnly) {
    TThreadList list;
    int a = 1, b = 2;
    list.Add(&a);
    list.Add(&a);  // dupIgnore
    TList* held = list.LockList();
    TList* again = list.LockList();
    EXPECT_EQ(held, again);
    EXPECT_EQ(held->GetCount(), 1);
    std::atomic<bool> added{false};
    std::thread other([&] {
        list.Add(&b);
        added = true;
    });
    list.UnlockList();
    letOthersRun();
    EXPECT_FALSE(added);  // still held once
    list.UnlockList();
    other.join();
    EXPECT_TRUE(added);
    list.Duplicates = dupError;
    EXPECT_THROW(list.Add(&b), EListError);
    list.Remove(&a);
    EXPECT_EQ(list.LockList()->GetCount(), 1);
    list.UnlockList();
}

TEST(ThreadsTest, AutoResetEventReleasesOneWaiterPerSet) {
    TEvent event;  // auto-reset, not signalled
    std::atomic<int> released{0};
    std::thread w1([&] {
        if (event.WaitFor() == wrSignaled) ++released;
    });
    std::thread w2([&] {
        if (event.WaitFor() == wrSignaled) ++released;
    });
    event.SetEvent();
    while (released < 1) std::this_thread::yield();
    letOthersRun();
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(event.IsSet());
    event.SetEvent();
    w1.join();
    w2.join();
    EXPECT_EQ(released, 2);
}

TEST(ThreadsTest, ManualResetEventStaysSet) {
    TEvent event(true, true);
    EXPECT_EQ(event.WaitFor(0), wrSignaled);
    EXPECT_EQ(event.WaitFor(0), wrSignaled);
    event.ResetEvent();
    EXPECT_EQ(event.WaitFor(0), wrTimeout);
}

TEST_F(ThreadsManualClockTest, TimedWaitEndsWhenTheClockPassesItsDeadline) {
    TEvent event;
    std::atomic<int> result{-1};
    std::thread waiter([&] { result = event.WaitFor(100); });
    untilTimedWaiters(1);
    Clock::Advance(60);
    letOthersRun();
    EXPECT_EQ(result, -1);  // real time passing does not end it
    untilTimedWaiters(1);
    Clock::Advance(40);
    waiter.join();
    EXPECT_EQ(result, wrTimeout);
}

TEST_F(ThreadsManualClockTest, EventEndsATimedWaitBeforeItsDeadline) {
    TEvent event;
    std::atomic<int> result{-1};
    std::thread waiter([&] { result = event.WaitFor(100); });
    letOthersRun();
    event.SetEvent();
    waiter.join();
    EXPECT_EQ(result, wrSignaled);
    EXPECT_EQ(GetTickCount64(), 5000);
}

TEST_F(ThreadsManualClockTest, GuiThreadTimedWaitServesSynchronizeAndTimesOutOnTheClock) {
    TEvent never;
    int served = 0;
    TFuncThread t([&](TFuncThread& self) {
        self.Synchronize([&] { ++served; });
        Clock::Advance(20);  // past the GUI thread's deadline
    });
    t.Start();
    EXPECT_EQ(never.WaitFor(10), wrTimeout);
    EXPECT_EQ(served, 1);
    t.WaitFor();
}

}  // namespace
}  // namespace kiv
