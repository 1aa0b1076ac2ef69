// Runs a piece of a test in a child process under a memory and a time limit,
// for input that must be refused before it costs gigabytes or minutes: a
// fault then ends the child (an allocation failure, a kill at the deadline)
// instead of the test program or the machine.
//
// The address-space limit (setrlimit RLIMIT_AS) applies only without
// AddressSanitizer, whose shadow memory reserves terabytes of address space;
// under the sanitizer its own allocator limits hold, and the child's peak
// resident memory, which the result reports in both builds, can be checked.
#pragma once

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define KIV_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIV_TEST_ASAN 1
#endif
#endif

namespace kiv::test {

struct TChildResult {
    bool Exited = false;     // ended on its own with an exit code
    int ExitCode = -1;       // the body's answer when Exited
    int Signal = 0;          // the signal that ended it otherwise
    bool TimedOut = false;   // killed at the deadline
    double Seconds = 0;      // wall time until it ended
    long MaxResidentKb = 0;  // peak resident memory
};

// Runs body in a forked child whose address space is limited to
// addressSpaceBytes (see above) and which is killed after timeoutSeconds.
// body's answer is the child's exit code; an exception it lets out ends the
// child with 125.  The child leaves through _exit: nothing of the parent's
// test framework runs twice.
inline TChildResult RunInLimitedChild(const std::function<int()>& body, long long addressSpaceBytes,
                                      double timeoutSeconds) {
    TChildResult result;
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return result;
    if (pid == 0) {
#ifndef KIV_TEST_ASAN
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(addressSpaceBytes);
        setrlimit(RLIMIT_AS, &limit);
#else
        (void)addressSpaceBytes;
#endif
        int code = 125;
        try {
            code = body();
        } catch (...) {
        }
        std::fflush(nullptr);
        _exit(code);
    }
    const auto deadline = start + std::chrono::duration<double>(timeoutSeconds);
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        if (done < 0) return result;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            result.TimedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.MaxResidentKb = usage.ru_maxrss;
    if (WIFEXITED(status)) {
        result.Exited = !result.TimedOut;
        result.ExitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.Signal = WTERMSIG(status);
    }
    return result;
}

}  // namespace kiv::test
