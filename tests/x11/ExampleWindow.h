// The fixture of the tests that run an example program in a real window
// under a private Xvfb: starting it and finding its window, screenshots of
// the window, clicks and keys through the XTest extension, and closing the
// window through the window manager's protocol.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

// X headers after the platform's: their macros must not reach it.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "XvfbSession.h"

namespace kiv::testx11 {

class ExampleWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (access(kXvfbPath, X_OK) != 0)
            GTEST_SKIP() << "Xvfb is not installed (" << kXvfbPath
                         << "): the window test needs it; scripts/install-deps installs it";
        std::string error;
        ASSERT_TRUE(FX.Start(error, FScreen)) << error;
        int major = 0, minor = 0, event = 0, xerror = 0;
        ASSERT_TRUE(XTestQueryExtension(dpy(), &event, &xerror, &major, &minor))
            << "Xvfb offers no XTest extension";
    }

    Display* dpy() const { return FX.GetDisplay(); }

    // Starts Program --window and waits for its window titled Title.
    void start(const char* Program, const std::string& Title) {
        FPid = FX.Spawn({Program, "--window"});
        ASSERT_GT(FPid, 0);
        ASSERT_TRUE(Eventually([&] { return (FWin = FX.FindWindow(Title)) != 0; }))
            << "no window named \"" << Title << "\" appeared on " << FX.GetName();
    }

    // Screenshot of the example's window, as far as it lies on the screen.
    Shot grab() {
        int x = 0, y = 0, w = 0, h = 0;
        if (!FX.Geometry(FWin, x, y, w, h)) return Shot{};
        w = std::min(w, DisplayWidth(dpy(), DefaultScreen(dpy())) - x);
        h = std::min(h, DisplayHeight(dpy(), DefaultScreen(dpy())) - y);
        if (x < 0 || y < 0 || w <= 0 || h <= 0) return Shot{};
        FX.Grab(x, y, 1, 1);  // a round trip: earlier requests are done
        return FX.Grab(x, y, w, h);
    }

    // A left click at a point of the window.
    void click(int x, int y) {
        int wx = 0, wy = 0, w = 0, h = 0;
        ASSERT_TRUE(FX.Geometry(FWin, wx, wy, w, h));
        clickScreen(wx + x, wy + y);
    }
    // A left click at a point of the screen.
    void clickScreen(int x, int y) {
        XTestFakeMotionEvent(dpy(), DefaultScreen(dpy()), x, y, 0);
        XTestFakeButtonEvent(dpy(), 1, True, 0);
        XTestFakeButtonEvent(dpy(), 1, False, 0);
        XFlush(dpy());
    }
    void press(KeyCode code) {
        XTestFakeKeyEvent(dpy(), code, True, 0);
        XTestFakeKeyEvent(dpy(), code, False, 0);
        XFlush(dpy());
    }
    void pressSym(KeySym sym) { press(XKeysymToKeycode(dpy(), sym)); }
    // A key pressed while a modifier key is held.
    void heldSym(KeySym modifier, KeySym sym) {
        const KeyCode held = XKeysymToKeycode(dpy(), modifier);
        XTestFakeKeyEvent(dpy(), held, True, 0);
        press(XKeysymToKeycode(dpy(), sym));
        XTestFakeKeyEvent(dpy(), held, False, 0);
        XFlush(dpy());
    }
    void shiftSym(KeySym sym) { heldSym(XK_Shift_L, sym); }
    void ctrlSym(KeySym sym) { heldSym(XK_Control_L, sym); }
    void altSym(KeySym sym) { heldSym(XK_Alt_L, sym); }

    // Asks the window to close, as a window manager's close box does.
    void requestClose() {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = FWin;
        ev.xclient.message_type = XInternAtom(dpy(), "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy(), "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy(), FWin, False, NoEventMask, &ev);
        XFlush(dpy());
    }

    // Closes the window through the window manager's protocol; the example
    // must then end normally.
    void closeAndExpectExit() {
        requestClose();
        int status = 0;
        ASSERT_TRUE(FX.WaitExit(FPid, testx11::kTakesTime, status))
            << "the example still runs after its window was closed";
        ASSERT_TRUE(WIFEXITED(status)) << "the example did not end normally";
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    // The whole screen once it holds still: two looks a moment apart agree.
    bool stillScreen(Shot& shot) {
        const int width = DisplayWidth(dpy(), DefaultScreen(dpy()));
        const int height = DisplayHeight(dpy(), DefaultScreen(dpy()));
        return Eventually([&] {
            const Shot first = FX.Grab(0, 0, width, height);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            shot = FX.Grab(0, 0, width, height);
            return !first.Pixels.empty() && shot.Pixels == first.Pixels;
        });
    }

    // The steps of a person who leaves a formula unfinished in the grid
    // designer on a 1600 x 1000 screen, its inspector at its first place: a
    // click on the Amount cell of the invoice's first item (beyond the cells
    // of a new grid, which picks its last cell), "=(1+2" typed, a
    // click on a row of the inspector, one on an empty part of the
    // designer's tool bar, and one on the inspector again.
    void leaveAFormulaUnfinished() {
        Shot shown;
        ASSERT_TRUE(stillScreen(shown)) << "the designer never held still";
        clickScreen(570, 247);
        pressSym(XK_equal);
        shiftSym(XK_9);
        pressSym(XK_1);
        shiftSym(XK_equal);
        pressSym(XK_2);
        // Keys come on a connection of their own: the clicks wait until the
        // typing is shown, as a person's would.
        Shot typed;
        ASSERT_TRUE(Eventually([&] { return stillScreen(typed) && typed.Pixels != shown.Pixels; }))
            << "the typing never showed";
        clickScreen(739, 362);
        clickScreen(1000, 54);
        clickScreen(784, 344);
    }

    // The screen the server starts with; a fixture may choose another.
    std::string FScreen = "1024x768x24";
    XvfbSession FX;
    pid_t FPid = -1;
    Window FWin = 0;
};

}  // namespace kiv::testx11
