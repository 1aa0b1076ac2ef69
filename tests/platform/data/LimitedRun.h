// Runs a step of a test in a child process under a limit of address space
// and of time, for code that reads what a user or an attacker hands it: a
// step that hangs or allocates without bound ends the child, not the test
// run.  The step's report (a text), how the child ended, its wall time and
// its peak memory come back to the test.
//
// Under AddressSanitizer the address-space limit is left off (the sanitizer
// reserves terabytes of address space up front); the sanitizer's own
// allocation limit and the child's peak memory stand in for it.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <new>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define KIV_LIMITED_RUN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIV_LIMITED_RUN_ASAN 1
#endif
#endif

namespace kiv::test {

struct TLimitedRun {
    bool Finished = false;  // the step returned, or raised (its message is the report)
    bool TimedOut = false;  // stopped at the time limit
    int Signal = 0;         // the signal that ended the child otherwise (a crash), or 0
    double Seconds = 0;     // wall time of the child
    long MaxRssKb = 0;      // the child's peak resident memory
    std::string Report;     // what the step answered, or "raised: " and the exception's text
};

// Whether the address-space limit applies in this build.
inline bool AddressSpaceLimited() {
#ifdef KIV_LIMITED_RUN_ASAN
    return false;
#else
    return true;
#endif
}

inline TLimitedRun RunLimited(const std::function<std::string()>& Step, std::size_t AddressSpace = 1u << 30,
                              double Seconds = 5) {
    TLimitedRun run;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return run;
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (AddressSpaceLimited()) {
            rlimit limit{AddressSpace, AddressSpace};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        std::string report;
        try {
            report = Step();
        } catch (const std::bad_alloc&) {
            report = "raised: out of memory";
        } catch (const std::exception& e) {
            report = std::string("raised: ") + e.what();
        } catch (...) {
            report = "raised: an unknown exception";
        }
        for (std::size_t at = 0; at < report.size();) {
            const ssize_t n = ::write(pipeEnds[1], report.data() + at, report.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        // No exit handlers: they belong to the test run.
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    const auto deadline = start + std::chrono::duration<double>(Seconds);
    int status = 0;
    rusage usage{};
    bool open = true, ended = false;
    while (!ended) {
        if (open) {
            pollfd p{pipeEnds[0], POLLIN, 0};
            if (::poll(&p, 1, 10) > 0) {
                char buffer[4096];
                const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
                if (n > 0)
                    run.Report.append(buffer, static_cast<std::size_t>(n));
                else
                    open = false;
            }
        } else {
            ::usleep(10000);
        }
        if (::wait4(child, &status, WNOHANG, &usage) == child) {
            ended = true;
        } else if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::wait4(child, &status, 0, &usage);
            run.TimedOut = true;
            ended = true;
        }
    }
    // What the child wrote before it ended.
    for (ssize_t n = 1; open && n > 0;) {
        char buffer[4096];
        n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n > 0) run.Report.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeEnds[0]);
    run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.MaxRssKb = usage.ru_maxrss;
    if (!run.TimedOut) {
        run.Finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        run.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    return run;
}

}  // namespace kiv::test
