// Runs a piece of a test in a child process under a memory limit and a time
// limit: for untrusted inputs that must be refused, or loaded, without
// taking memory or time out of proportion.  A piece that overruns either is
// stopped and reported instead of taking the test run down with it.
//
//     const test::TLimitedRun run = test::RunLimited([&] {
//         return grid.ImportFromExcel(file, nullptr) ? "loaded" : "refused";
//     });
//     EXPECT_EQ(run.Describe(), "finished: refused");
//
// The piece answers with a text, which the parent gets back; expectations
// checked inside the child are lost with it, so a piece answers what the
// parent is to check.  An exception the piece lets out becomes the answer
// "exception: " and its message.
//
// The limits hold for what the piece takes above what the test process held
// when it forked.  In a normal build memory is the address space
// (RLIMIT_AS); an allocation refused by it ends the child as out of memory
// (through the new handler), and so does coming within reach of the limit
// by any other way (a C library told no by malloc).  AddressSanitizer
// reserves terabytes of address space, so under it the sanitizer's own
// allocator count is checked instead, from its malloc hook.  The time limit
// is the processor time the child used (user and system), so a piece is
// judged by the work it did, not by how busy the machine was while it ran;
// a child that has not ended after ten times the limit in wall-clock time
// (at least a minute) is stopped as timed out.  Sanitizer and unoptimised
// builds run many times slower and get twenty times as long.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <new>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define KIV_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIV_TEST_ASAN 1
#endif
#endif

#if defined(KIV_TEST_ASAN)
// The sanitizer runtime's allocator interface (every sanitizer runtime
// exports it; older compilers ship no header for it).
extern "C" {
std::size_t __sanitizer_get_current_allocated_bytes();
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                              void (*free_hook)(const volatile void*));
}
#endif

namespace kiv::test {

struct TLimits {
    std::size_t MemoryBytes = std::size_t(1) << 30;
    double Seconds = 5;
};

struct TLimitedRun {
    enum class TEnd { Finished, OutOfMemory, TimedOut, Crashed };
    TEnd End = TEnd::Crashed;
    std::string Answer;  // what the piece answered, when it finished
    double Seconds = 0;  // the processor time the child used
    int Signal = 0;      // what ended a crashed child

    // "finished: " and the answer, "out of memory", "timed out" or "crashed
    // by signal N": one text for an expectation to compare.
    std::string Describe() const {
        switch (End) {
            case TEnd::Finished:
                return "finished: " + Answer;
            case TEnd::OutOfMemory:
                return "out of memory";
            case TEnd::TimedOut:
                return "timed out";
            case TEnd::Crashed:
                break;
        }
        return "crashed by signal " + std::to_string(Signal);
    }
};

namespace limited_child {

constexpr int kOutOfMemoryExit = 86;
constexpr int kAnswerExit = 0;

[[noreturn]] inline void outOfMemory() {
    static const char message[] = "limited child: out of memory\n";
    (void)!::write(2, message, sizeof message - 1);
    ::_exit(kOutOfMemoryExit);
}

#if defined(KIV_TEST_ASAN)
inline std::size_t& allowedBytes() {
    static std::size_t bytes = 0;
    return bytes;
}
inline std::atomic<std::size_t>& sinceCheck() {
    static std::atomic<std::size_t> bytes{0};
    return bytes;
}
// Asks the allocator for its count every few megabytes allocated.
inline void mallocHook(const volatile void*, std::size_t size) {
    if (sinceCheck().fetch_add(size) + size < (std::size_t(4) << 20)) return;
    sinceCheck() = 0;
    if (__sanitizer_get_current_allocated_bytes() > allowedBytes()) outOfMemory();
}
#else
// The process's address space in bytes ("VmSize"), or its peak ("VmPeak").
inline std::size_t addressSpace(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == field) {
            std::size_t kb = 0;
            status >> kb;
            return kb * 1024;
        }
    }
    return 0;
}
#endif

inline bool slowBuild() {
#if defined(KIV_TEST_ASAN) || !defined(NDEBUG)
    return true;
#else
    return false;
#endif
}

}  // namespace limited_child

inline TLimitedRun RunLimited(const std::function<std::string()>& piece, TLimits limits = {}) {
    namespace lc = limited_child;
    TLimitedRun run;
    if (lc::slowBuild()) limits.Seconds *= 20;
#if defined(KIV_TEST_ASAN)
    const std::size_t allowed = __sanitizer_get_current_allocated_bytes() + limits.MemoryBytes;
#else
    const std::size_t allowed = lc::addressSpace("VmSize:") + limits.MemoryBytes;
#endif
    int fds[2];
    if (::pipe(fds) != 0) return run;
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return run;
    }
    if (pid == 0) {
        ::close(fds[0]);
        std::set_new_handler(lc::outOfMemory);
#if defined(KIV_TEST_ASAN)
        lc::allowedBytes() = allowed;
        __sanitizer_install_malloc_and_free_hooks(lc::mallocHook, nullptr);
#else
        const rlimit space{allowed, allowed};
        ::setrlimit(RLIMIT_AS, &space);
#endif
        std::string answer;
        try {
            answer = piece();
        } catch (const std::exception& e) {
            answer = std::string("exception: ") + e.what();
        } catch (...) {
            answer = "exception";
        }
#if !defined(KIV_TEST_ASAN)
        // Within 16 MB of the limit, something was told no.
        if (lc::addressSpace("VmPeak:") + (std::size_t(16) << 20) > allowed) lc::outOfMemory();
#endif
        for (std::size_t at = 0; at < answer.size();) {
            const ssize_t n = ::write(fds[1], answer.data() + at, answer.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        ::_exit(lc::kAnswerExit);
    }
    ::close(fds[1]);
    // The wall-clock backstop for a child that loops or waits.
    const auto deadline = start + std::chrono::duration<double>(std::max(60.0, 10 * limits.Seconds));
    bool timedOut = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;  // the child closed its end: it ended
        run.Answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    run.Seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    if (timedOut || run.Seconds > limits.Seconds) {
        run.End = TLimitedRun::TEnd::TimedOut;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == lc::kAnswerExit) {
        run.End = TLimitedRun::TEnd::Finished;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == lc::kOutOfMemoryExit) {
        run.End = TLimitedRun::TEnd::OutOfMemory;
    } else {
        run.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    return run;
}

}  // namespace kiv::test
