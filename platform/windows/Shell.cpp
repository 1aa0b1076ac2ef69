// ShellExecute on xdg-open, and the test handler that stands in for it.
#include "platform/windows/Shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <thread>

#include "platform/core/Strings.h"

extern char** environ;

namespace kiv {

namespace {

ShellService::THandler& handler() {
    static ShellService::THandler h;
    return h;
}

constexpr std::intptr_t kSuccess = 42;

bool isOpen(const WideString& operation) { return operation.empty() || SameText(operation, u"open"); }

// Starts xdg-open with the text as its one argument; false when it cannot start.
bool spawnOpener(const WideString& file) {
    std::string program = "xdg-open";
    std::string argument = Utf16ToUtf8(file);
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    // The opener may live as long as the program it hands the file to.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace

std::intptr_t ShellExecute(HWND, const WideString& Operation, const WideString& File, const WideString&,
                           const WideString&, int) {
    if (handler()) return handler()(Operation, File) ? kSuccess : SE_ERR_NOASSOC;
    if (!isOpen(Operation)) return SE_ERR_NOASSOC;
    if (File.empty()) return SE_ERR_FNF;
    return spawnOpener(File) ? kSuccess : SE_ERR_FNF;
}

namespace ShellService {

void SetHandler(THandler Handler) { handler() = std::move(Handler); }
void Reset() { handler() = nullptr; }

}  // namespace ShellService

}  // namespace kiv
