// The fixture of the tests that run an example program in a real window
// under a private Xvfb: starting it and finding its window, screenshots of
// the window, clicks and keys through the XTest extension, and closing the
// window through the window manager's protocol.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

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
        ASSERT_TRUE(FX.Start(error)) << error;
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
        XTestFakeMotionEvent(dpy(), DefaultScreen(dpy()), wx + x, wy + y, 0);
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
    // A key pressed while Ctrl is held.
    void ctrlSym(KeySym sym) {
        const KeyCode control = XKeysymToKeycode(dpy(), XK_Control_L);
        XTestFakeKeyEvent(dpy(), control, True, 0);
        press(XKeysymToKeycode(dpy(), sym));
        XTestFakeKeyEvent(dpy(), control, False, 0);
        XFlush(dpy());
    }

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

    XvfbSession FX;
    pid_t FPid = -1;
    Window FWin = 0;
};

}  // namespace kiv::testx11
