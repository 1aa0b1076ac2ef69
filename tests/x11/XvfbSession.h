// A private X server for a test: Xvfb on a display number it picks itself,
// a client connection to it, screenshots, and child programs started on it.
// Every wait is bounded; the destructor ends what was started.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kiv::testx11 {

constexpr const char* kXvfbPath = "/usr/bin/Xvfb";
constexpr const char* kXclipPath = "/usr/bin/xclip";

// How long a test waits for what only takes time: a program starting and
// showing, a window mapping, a repaint, a program ending.  A machine busy
// with other work can take many times longer than a quiet one, so this is
// generous; a check of what must never happen keeps a short wait of its own.
constexpr std::chrono::milliseconds kTakesTime = std::chrono::seconds(60);

// Pixels of a part of the screen as 0x00RRGGBB.
struct Shot {
    int Width = 0, Height = 0;
    std::vector<std::uint32_t> Pixels;
    std::uint32_t At(int x, int y) const {
        if (x < 0 || y < 0 || x >= Width || y >= Height) return 0xFFFFFFFF;
        return Pixels[static_cast<size_t>(y) * Width + x];
    }
};

class XvfbSession {
public:
    XvfbSession() = default;
    ~XvfbSession();
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    // Starts Xvfb with one screen of `screen` ("WIDTHxHEIGHTxDEPTH") and
    // connects; false with `error` set when it does not come up in time.
    bool Start(std::string& error, const std::string& screen = "1024x768x24");
    Display* GetDisplay() const { return FDisplay; }
    // Ends the server, as a display that goes away, and waits for it to be
    // gone; this session's own connection is closed first, the programs on
    // the server are left to meet the loss.
    void EndServer();
    const std::string& GetName() const { return FName; }

    // Starts a program with DISPLAY set to this server; its pid, -1 on failure.
    // Each "NAME=value" of `environment` is set for it, each bare "NAME" removed.
    pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});
    // Waits for a spawned program to end; true with its exit status in
    // `status` (as waitpid reports it), false when it still runs after `timeout`.
    bool WaitExit(pid_t pid, std::chrono::milliseconds timeout, int& status);
    // The same, calling `meanwhile` every tenth of a second while the program
    // runs (to answer a question box that comes up on the way out).
    bool WaitExit(pid_t pid, std::chrono::milliseconds timeout, int& status,
                  const std::function<void()>& meanwhile);
    // Runs a program on this server and takes what it writes to its standard
    // output; false when it cannot start, does not end within `timeout`
    // (it is then killed) or ends with another status than 0.
    bool Capture(const std::vector<std::string>& argv, std::string& output,
                 std::chrono::milliseconds timeout = kTakesTime);

    // The CLIPBOARD selection through xclip: what it reads as `target`
    // (false when it reads nothing), and `bytes` given to it as `target`,
    // true once xclip holds the clipboard.
    bool ReadClipboard(const std::string& target, std::string& bytes,
                       std::chrono::milliseconds timeout = kTakesTime);
    bool PutOnClipboard(const std::string& bytes, const std::string& target = "UTF8_STRING");

    // A viewable top-level window with this title (UTF-8); 0 when none.
    Window FindWindow(const std::string& name);
    // Every viewable top-level window with this title, bottom first.
    std::vector<Window> FindWindows(const std::string& name);
    std::string Title(Window w);
    // Place and size of a window on the screen.
    bool Geometry(Window w, int& x, int& y, int& width, int& height);
    // Screenshot of a rectangle of the root window.
    Shot Grab(int x, int y, int width, int height);

private:
    pid_t FServer = -1;
    std::vector<pid_t> FChildren;
    std::vector<std::string> FFiles;  // removed at the end
    Display* FDisplay = nullptr;
    std::string FName;
};

// Calls `condition` until it holds or `timeout` passes (every 30 ms).
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kTakesTime);

}  // namespace kiv::testx11
