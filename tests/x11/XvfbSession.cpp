// A private Xvfb server for tests (XvfbSession.h).
#include "XvfbSession.h"

#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

namespace kiv::testx11 {

namespace {

using namespace std::chrono;

// Ends a process: SIGTERM, a short wait, then SIGKILL.
void endProcess(pid_t pid) {
    // -1 marks a server or child already ended, and a pid of 0 would make kill signal the whole
    // process group.
    if (pid <= 0) return;
    int status = 0;
    // Already exited: reaped here without a signal.
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    kill(pid, SIGTERM);
    // Polls every 20 ms for three seconds; the final blocking waitpid reaps the child after
    // SIGKILL, so no zombie is left.
    const auto until = steady_clock::now() + seconds(3);
    while (steady_clock::now() < until) {
        if (waitpid(pid, &status, WNOHANG) == pid) return;
        std::this_thread::sleep_for(milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

// Returning 0 makes Xlib ignore a protocol error, where its default handler would end the test
// process.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

// The condition is tried before the deadline is checked, so it runs at least once even with a zero
// timeout.
bool Eventually(const std::function<bool()>& condition, milliseconds timeout) {
    const auto until = steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(milliseconds(30));
    }
}

// Children are ended first, then the temporary files are removed and this connection is closed;
// the server goes last.
XvfbSession::~XvfbSession() {
    for (pid_t pid : FChildren) endProcess(pid);
    for (const std::string& f : FFiles) unlink(f.c_str());
    if (FDisplay) XCloseDisplay(FDisplay);
    endProcess(FServer);
}

// Resetting FServer to -1 and FDisplay to null makes the destructor skip both afterwards.
void XvfbSession::EndServer() {
    if (FDisplay) XCloseDisplay(FDisplay);
    FDisplay = nullptr;
    endProcess(FServer);
    FServer = -1;
}

// When this fails after the fork, FServer still holds the pid, so the destructor ends the server.
bool XvfbSession::Start(std::string& error, const std::string& screen) {
    // Xvfb picks a free display number and writes it to the pipe.
    int fds[2];
    if (pipe(fds) != 0) {
        error = "pipe failed";
        return false;
    }
    // The child silences its standard streams and execs Xvfb with -displayfd naming the pipe's
    // write end, which stays open across exec; if exec fails it leaves with 127.
    FServer = fork();
    if (FServer < 0) {
        error = "fork failed";
        return false;
    }
    if (FServer == 0) {
        close(fds[0]);
        const int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, STDIN_FILENO);
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        const std::string fd = std::to_string(fds[1]);
        execl(kXvfbPath, "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // Closing the parent's copy of the write end lets read return 0 once Xvfb's copy closes, so a
    // server that dies early ends the wait.
    close(fds[1]);
    std::string number;
    const auto until = steady_clock::now() + kTakesTime;
    // Reads until a newline arrives, the pipe ends or kTakesTime passes, polling 100 ms at a time.
    while (number.find('\n') == std::string::npos && steady_clock::now() < until) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[32];
        const ssize_t n = read(fds[0], buf, sizeof(buf));
        if (n <= 0) break;
        number.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        error = "Xvfb did not report a display number";
        return false;
    }
    // The digits up to the newline become the display name: "12\n" gives ":12".
    FName.assign(1, ':').append(number, 0, number.find('\n'));
    // The handler is process-wide and covers every connection the test makes, the presenter's
    // included.
    XSetErrorHandler(ignoreErrors);
    // A failed XOpenDisplay returns null, so each retry (every 30 ms up to kTakesTime) leaves
    // FDisplay null until one connects.
    Eventually([&] { return (FDisplay = XOpenDisplay(FName.c_str())) != nullptr; });
    if (!FDisplay) {
        error = "cannot connect to Xvfb on " + FName;
        return false;
    }
    return true;
}

// DISPLAY is set before the environment entries, so an entry "DISPLAY=…" or a bare "DISPLAY"
// overrides it; execv takes argv[0] as a path without searching PATH, and argv must not be empty.
pid_t XvfbSession::Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        setenv("DISPLAY", FName.c_str(), 1);
        for (const std::string& e : environment) {
            const size_t eq = e.find('=');
            if (eq == std::string::npos) {
                unsetenv(e.c_str());
            } else {
                setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
            }
        }
        std::vector<char*> args;
        // execv takes non-const pointers; the strings are not written through them.
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    FChildren.push_back(pid);
    return pid;
}

// On success the pid is dropped from FChildren, so the destructor does not try to end it again.
bool XvfbSession::WaitExit(pid_t pid, milliseconds timeout, int& status) {
    const bool ended = Eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeout);
    if (ended) std::erase(FChildren, pid);
    return ended;
}

// Waits in 100 ms slices and calls meanwhile between them; the whole wait can pass the timeout by
// up to one slice plus one meanwhile call.
bool XvfbSession::WaitExit(pid_t pid, milliseconds timeout, int& status,
                           const std::function<void()>& meanwhile) {
    const auto until = steady_clock::now() + timeout;
    for (;;) {
        if (WaitExit(pid, milliseconds(100), status)) return true;
        if (steady_clock::now() >= until) return false;
        meanwhile();
    }
}

// Only standard output is captured; standard error stays the test's own, and execvp searches PATH
// for argv[0].
bool XvfbSession::Capture(const std::vector<std::string>& argv, std::string& output, milliseconds timeout) {
    output.clear();
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        setenv("DISPLAY", FName.c_str(), 1);
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    // Without this close, the read end would never see end-of-file while the parent still holds
    // the write end.
    close(fds[1]);
    const auto until = steady_clock::now() + timeout;
    bool open = true;
    // Reads up to 64 KiB at a time until end-of-file or the timeout.
    while (open && steady_clock::now() < until) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char buf[65536];
        const ssize_t n = read(fds[0], buf, sizeof(buf));
        if (n > 0) {
            output.append(buf, static_cast<size_t>(n));
        } else {
            open = false;
        }
    }
    close(fds[0]);
    int status = 0;
    // A pipe still open at the timeout, or a child not reaped within kTakesTime after end-of-file,
    // is killed and reaped and counts as failure; output keeps what was read.
    if (open || !Eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; })) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// xclip prints the clipboard converted to target; a nonzero exit, as when nothing is offered,
// makes this false.
bool XvfbSession::ReadClipboard(const std::string& target, std::string& bytes, milliseconds timeout) {
    return Capture({kXclipPath, "-selection", "clipboard", "-o", "-t", target}, bytes, timeout);
}

// The bytes go through a mkstemp file that xclip reads; it is listed in FFiles and removed only
// when the session ends.
bool XvfbSession::PutOnClipboard(const std::string& bytes, const std::string& target) {
    char name[] = "/tmp/kivclipXXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return false;
    FFiles.push_back(name);
    const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    if (!written) return false;
    const Atom clipboard = XInternAtom(FDisplay, "CLIPBOARD", False);
    // The previous owner is noted so that a clipboard already held by an earlier xclip does not
    // count as success.
    const Window before = XGetSelectionOwner(FDisplay, clipboard);
    // xclip goes on in the background, serving the clipboard until another
    // program takes it or the server ends (which it would report).
    if (Spawn({"/bin/sh", "-c", "exec \"$0\" -selection clipboard -t \"$1\" -i \"$2\" 2>/dev/null",
               kXclipPath, target, name}) < 0)
        return false;
    return Eventually([&] {
        const Window now = XGetSelectionOwner(FDisplay, clipboard);
        return now != before && now != None;
    });
}

// The window's title: _NET_WM_NAME (UTF-8) when it has one, else WM_NAME.
std::string XvfbSession::Title(Window w) {
    std::string title;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom netName = XInternAtom(FDisplay, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(FDisplay, "UTF8_STRING", False);
    // Length is in 32-bit units, so at most 4096 bytes of title are read; a property of another
    // type leaves the title empty and falls through to WM_NAME.
    if (XGetWindowProperty(FDisplay, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (type == utf8 && format == 8) title.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    if (!title.empty()) return title;
    char* name = nullptr;
    if (XFetchName(FDisplay, w, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// FindWindows keeps XQueryTree's stacking order, so this is the lowest matching window.
Window XvfbSession::FindWindow(const std::string& name) {
    const std::vector<Window> found = FindWindows(name);
    return found.empty() ? 0 : found.front();
}

// Only direct children of the root are examined, so a window nested inside another is never
// matched; unmapped windows and those with an unmapped ancestor are skipped.
std::vector<Window> XvfbSession::FindWindows(const std::string& name) {
    Window root = DefaultRootWindow(FDisplay), parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<Window> found;
    if (!XQueryTree(FDisplay, root, &root, &parent, &children, &count)) return found;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (Title(children[i]) == name && XGetWindowAttributes(FDisplay, children[i], &a) &&
            a.map_state == IsViewable)
            found.push_back(children[i]);
    }
    if (children) XFree(children);
    return found;
}

// The window's origin (0,0) is translated into root coordinates, giving the on-screen position of
// its inside; XWindowAttributes width and height leave out the border.
bool XvfbSession::Geometry(Window w, int& x, int& y, int& width, int& height) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(FDisplay, w, &a)) return false;
    Window child = 0;
    XTranslateCoordinates(FDisplay, w, DefaultRootWindow(FDisplay), 0, 0, &x, &y, &child);
    width = a.width;
    height = a.height;
    return true;
}

// A failed XGetImage leaves the Shot at 0×0; otherwise each pixel is kept in its low 24 bits and
// stored row by row, so (3,2) in a shot 10 wide is index 23.
Shot XvfbSession::Grab(int x, int y, int width, int height) {
    Shot shot;
    XImage* img = XGetImage(FDisplay, DefaultRootWindow(FDisplay), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!img) return shot;
    shot.Width = width;
    shot.Height = height;
    shot.Pixels.resize(static_cast<size_t>(width) * height);
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            shot.Pixels[static_cast<size_t>(j) * width + i] =
                static_cast<std::uint32_t>(XGetPixel(img, i, j)) & 0xFFFFFF;
        }
    }
    XDestroyImage(img);
    return shot;
}

}  // namespace kiv::testx11
