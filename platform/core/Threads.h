// Threads, a locked list and events.
//
// The GUI thread is the thread that started the program.  A TThread runs
// Execute on a thread of its own; Synchronize hands a call to the GUI thread,
// which runs it from CheckSynchronize (the message loop calls it, and so does
// every wait below when the GUI thread is the one waiting), and blocks until
// it ran.  Every wait (WaitFor of threads and events) goes through the
// platform clock's monitor: under the manual test clock a timed wait ends when
// the test advances the clock past it, and no wait spins.
//
// Sections: the GUI thread and Synchronize; TThread; TThreadList; TEvent.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/core/Classes.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"

namespace kiv {

constexpr Cardinal INFINITE = 0xFFFFFFFFu;

// ---- The GUI thread and Synchronize ----

bool IsMainThread();
// Runs the Synchronize calls that wait for the GUI thread; answers whether it
// ran any.  Does nothing on another thread.
bool CheckSynchronize();
// Whether a Synchronize call waits for the GUI thread.
bool SynchronizePending();
// Called (on the requesting thread) whenever a Synchronize call is queued, so
// a GUI thread asleep in its message loop wakes up.  The window system sets it.
void SetWakeMainThread(std::function<void()> wake);
// A clock-aware wait that, on the GUI thread, runs pending Synchronize calls
// while it waits.  `ready` is evaluated under the clock's monitor lock.
bool WaitServingSynchronize(Int64 deadlineMs, const std::function<bool()>& ready);
// The same, woken only by the changes keyed `key` (Clock::Notify) and by new
// Synchronize calls.
bool WaitServingSynchronize(const void* key, Int64 deadlineMs, const std::function<bool()>& ready);

// ---- TThread ----

class TThread : public TObject {
public:
    // Created suspended, the thread starts with Start; otherwise at once
    // (which is only safe when the descendant needs no construction after
    // this base: prefer CreateSuspended true and Start).
    explicit TThread(bool CreateSuspended = true);
    // Terminates and waits for a running thread (serving Synchronize calls
    // meanwhile when on the GUI thread).  A descendant whose Execute uses its
    // own members terminates and waits in its own destructor.
    ~TThread() override;

    void Start();
    void Resume() { Start(); }
    // Pauses the thread: before its start it stays unstarted; a running
    // thread pauses at its next Synchronize or CheckSuspended (a thread is
    // never stopped from outside at an arbitrary point).
    void Suspend();
    void Terminate();
    // Waits until Execute ended; answers ReturnValue.  Raises EThread for a
    // thread that frees itself or was never started.
    int WaitFor();

    bool Terminated() const { return FTerminated; }
    bool Finished() const { return FFinished; }
    bool Suspended() const { return FSuspended; }
    std::thread::id ThreadID() const { return FThreadID; }
    // An exception that escaped Execute (null when none).
    std::exception_ptr FatalException() const { return FFatal; }

    // Runs `method` on the GUI thread and waits for it; an exception it
    // raises comes back to the caller.  On the GUI thread it runs at once.
    static void Synchronize(TThread* thread, const std::function<void()>& method);
    void Synchronize(const std::function<void()>& method) { Synchronize(this, method); }

    bool FreeOnTerminate = false;
    // Runs on the GUI thread after Execute ended.
    TNotifyEvent OnTerminate;

protected:
    virtual void Execute() = 0;
    // Calls OnTerminate through Synchronize.
    virtual void DoTerminate();
    // Blocks while the thread is suspended (a pause point for Suspend).
    void CheckSuspended();
    int ReturnValue = 0;

private:
    void run();

    std::thread FThread;
    std::thread::id FThreadID;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    std::atomic<bool> FSuspended{false};
    bool FStarted = false;
    bool FLaunched = false;  // guarded by the clock's monitor
    std::exception_ptr FFatal;
};

// ---- TThreadList ----

// A TList behind a lock that its holder may take again.
class TThreadList : public TObject {
public:
    TList* LockList();
    void UnlockList();
    void Add(void* Item);
    void Remove(void* Item);
    void Clear();
    // dupIgnore (the default here: dupAccept adds twice) decides what Add does
    // with an item already in the list; dupError raises EListError.
    TDuplicates Duplicates = dupIgnore;

private:
    std::recursive_mutex FLock;
    TList FList;
};

// ---- TEvent ----

enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError };

// An event a thread waits for.  Auto-reset (ManualReset false): a successful
// wait resets it, so one SetEvent releases one waiter.
class TEvent : public TObject {
public:
    explicit TEvent(bool ManualReset = false, bool InitialState = false);
    void SetEvent();
    void ResetEvent();
    // Waits up to Timeout milliseconds of the platform clock (INFINITE: no
    // limit).  On the GUI thread pending Synchronize calls run meanwhile.
    TWaitResult WaitFor(Cardinal Timeout = INFINITE);
    bool IsSet() const { return FSignaled; }

private:
    const bool FManualReset;
    std::atomic<bool> FSignaled;
};

}  // namespace kiv
