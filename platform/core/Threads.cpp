// Threads, the Synchronize queue, TThreadList and TEvent.  All shared state
// of the queue and of the threads' lifecycle flags changes under the clock's
// monitor (Clock::Notify), keyed by what changed (the thread, the event, the
// Synchronize call, the queue), so the waits for it, and only those, wake.
#include "platform/core/Threads.h"

#include <atomic>
#include <deque>
#include <memory>

#include "platform/core/Clock.h"

namespace kiv {

namespace {

// ---- The GUI thread and Synchronize ----

const std::thread::id mainThread = std::this_thread::get_id();

struct SyncRequest {
    std::function<void()> Method;
    bool Done = false;
    std::exception_ptr Error;
};

// Guarded by the clock's monitor lock.
std::deque<std::shared_ptr<SyncRequest>>& syncQueue() {
    static std::deque<std::shared_ptr<SyncRequest>> queue;
    return queue;
}

// The queue's length, changed with it under the lock and read without it:
// the message loop looks on every turn, and finds the queue empty almost
// always.  A request queued just after the look is run on the next turn, as
// it would be had the look taken the lock a moment earlier.
std::atomic<std::size_t> syncQueued{0};

// What the changes of the queue are keyed by (Clock::Notify).
const void* const syncKey = &syncQueued;

// Function-local, so a window system that installs its hook during static
// initialisation finds it built (and does not see it reset afterwards).
struct WakeHook {
    std::mutex Mutex;
    std::function<void()> Wake;
};
WakeHook& wakeHook() {
    static WakeHook hook;
    return hook;
}

void wake() {
    std::function<void()> w;
    {
        std::lock_guard lock(wakeHook().Mutex);
        w = wakeHook().Wake;
    }
    if (w) w();
}

Int64 deadlineAfter(Cardinal timeout) {
    if (timeout == INFINITE) return -1;
    return GetTickCount64() + timeout;
}

}  // namespace

bool IsMainThread() { return std::this_thread::get_id() == mainThread; }

bool CheckSynchronize() {
    if (syncQueued.load(std::memory_order_acquire) == 0 || !IsMainThread()) return false;
    bool ran = false;
    for (;;) {
        std::shared_ptr<SyncRequest> next;
        Clock::Notify(syncKey, [&] {
            if (syncQueue().empty()) return;
            next = syncQueue().front();
            syncQueue().pop_front();
            syncQueued.store(syncQueue().size(), std::memory_order_release);
        });
        if (!next) return ran;
        ran = true;
        std::exception_ptr error;
        try {
            next->Method();
        } catch (...) {
            error = std::current_exception();
        }
        Clock::Notify(next.get(), [&] {
            next->Error = error;
            next->Done = true;
        });
    }
}

bool SynchronizePending() { return syncQueued.load(std::memory_order_acquire) != 0; }

void SetWakeMainThread(std::function<void()> wake) {
    std::lock_guard lock(wakeHook().Mutex);
    wakeHook().Wake = std::move(wake);
}

bool WaitServingSynchronize(Int64 deadlineMs, const std::function<bool()>& ready) {
    return WaitServingSynchronize(nullptr, deadlineMs, ready);
}

bool WaitServingSynchronize(const void* key, Int64 deadlineMs, const std::function<bool()>& ready) {
    if (!IsMainThread()) return Clock::WaitUntil(key, nullptr, deadlineMs, ready);
    for (;;) {
        bool isReady = false;
        Clock::WaitUntil(key, syncKey, deadlineMs, [&] {
            isReady = ready();
            return isReady || !syncQueue().empty();
        });
        if (isReady) return true;
        if (!CheckSynchronize()) return false;  // not ready, nothing to run: the deadline passed
    }
}

// ---- TThread ----

TThread::TThread(bool CreateSuspended) : FSuspended(CreateSuspended) {
    if (!CreateSuspended) Start();
}

TThread::~TThread() {
    if (FStarted && std::this_thread::get_id() == FThreadID) {
        FThread.detach();  // a thread freeing itself at its end
        return;
    }
    if (!FStarted) return;
    Terminate();
    Clock::Notify(this, [this] { FSuspended = false; });
    WaitServingSynchronize(this, -1, [this] { return FFinished.load(); });
    if (FThread.joinable()) FThread.join();
}

void TThread::Start() {
    if (FStarted) {
        Clock::Notify(this, [this] { FSuspended = false; });
        return;
    }
    FStarted = true;
    FSuspended = false;
    FThread = std::thread([this] { run(); });
    // The thread starts Execute only once its handle is stored, so a thread
    // that frees itself at once still finds it.
    Clock::Notify(this, [this] {
        FThreadID = FThread.get_id();
        FLaunched = true;
    });
}

void TThread::Suspend() {
    Clock::Notify(this, [this] { FSuspended = true; });
}

// A change: a thread paused at CheckSuspended goes on to its end.
void TThread::Terminate() {
    Clock::Notify(this, [this] { FTerminated = true; });
}

void TThread::CheckSuspended() {
    Clock::WaitUntil(this, nullptr, -1, [this] { return !FSuspended || FTerminated; });
}

int TThread::WaitFor() {
    if (FreeOnTerminate) throw EThread("Cannot wait for a thread that frees itself");
    if (!FStarted) throw EThread("Cannot wait for a thread that was not started");
    if (std::this_thread::get_id() == FThreadID) throw EThread("A thread cannot wait for itself");
    WaitServingSynchronize(this, -1, [this] { return FFinished.load(); });
    if (FThread.joinable()) FThread.join();
    return ReturnValue;
}

void TThread::Synchronize(TThread* thread, const std::function<void()>& method) {
    if (IsMainThread()) {
        method();
        return;
    }
    if (thread && std::this_thread::get_id() == thread->FThreadID) thread->CheckSuspended();
    auto request = std::make_shared<SyncRequest>();
    request->Method = method;
    Clock::Notify(syncKey, [&] {
        syncQueue().push_back(request);
        syncQueued.store(syncQueue().size(), std::memory_order_release);
    });
    wake();
    Clock::WaitUntil(request.get(), nullptr, -1, [&] { return request->Done; });
    if (request->Error) std::rethrow_exception(request->Error);
}

void TThread::DoTerminate() {
    if (OnTerminate) Synchronize([this] { OnTerminate(this); });
}

void TThread::run() {
    Clock::WaitUntil(this, nullptr, -1, [this] { return FLaunched; });
    try {
        if (!FTerminated) Execute();
    } catch (...) {
        FFatal = std::current_exception();
    }
    try {
        DoTerminate();
    } catch (...) {
        if (!FFatal) FFatal = std::current_exception();
    }
    if (FreeOnTerminate) {
        delete this;  // the destructor detaches this very thread
        return;
    }
    Clock::Notify(this, [this] { FFinished = true; });
}

// ---- TThreadList ----

TList* TThreadList::LockList() {
    FLock.lock();
    return &FList;
}

void TThreadList::UnlockList() { FLock.unlock(); }

void TThreadList::Add(void* Item) {
    std::lock_guard lock(FLock);
    if (Duplicates != dupAccept && FList.IndexOf(Item) >= 0) {
        if (Duplicates == dupError) throw EListError("Duplicate item in a thread list");
        return;
    }
    FList.Add(Item);
}

void TThreadList::Remove(void* Item) {
    std::lock_guard lock(FLock);
    FList.Remove(Item);
}

void TThreadList::Clear() {
    std::lock_guard lock(FLock);
    FList.Clear();
}

// ---- TEvent ----

TEvent::TEvent(bool ManualReset, bool InitialState) : FManualReset(ManualReset), FSignaled(InitialState) {}

void TEvent::SetEvent() {
    Clock::Notify(this, [this] { FSignaled = true; });
}

void TEvent::ResetEvent() {
    Clock::Notify(this, [this] { FSignaled = false; });
}

TWaitResult TEvent::WaitFor(Cardinal Timeout) {
    const bool got = WaitServingSynchronize(this, deadlineAfter(Timeout), [this] {
        if (!FSignaled) return false;
        if (!FManualReset) FSignaled = false;  // taken under the lock: one waiter wins
        return true;
    });
    return got ? wrSignaled : wrTimeout;
}

}  // namespace kiv
