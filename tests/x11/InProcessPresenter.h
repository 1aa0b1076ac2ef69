// The fixture of the tests that run the presenter inside the test process:
// a private Xvfb with a screen of the fixture's size, DISPLAY pointed at it
// for the test and given back afterwards, the real clock, and a loop that
// runs until a condition holds.  The derived fixture installs the presenter
// (XTestPresenterTest does, for tests that work it through XTest); TearDown
// removes it and every window.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "XvfbSession.h"
#include "platform/core/Clock.h"
#include "platform/windows/Presenter.h"
#include "platform/windows/Timers.h"
#include "platform/windows/Window.h"
#include "platform/x11/X11Presenter.h"

// X headers last, as in the tests: their macros must not reach the others.
#include <X11/extensions/XTest.h>

namespace kiv::testx11 {

class InProcessPresenterTest : public ::testing::Test {
protected:
    explicit InProcessPresenterTest(std::string Screen = "1024x768x24") : FScreen(std::move(Screen)) {}

    // Derived fixtures go on only when neither skipped nor failed here.
    void SetUp() override {
        if (access(kXvfbPath, X_OK) != 0)
            GTEST_SKIP() << "Xvfb is not installed (" << kXvfbPath
                         << "): the presenter tests need it; scripts/install-deps installs it";
        std::string error;
        ASSERT_TRUE(FX.Start(error, FScreen)) << error;
        if (const char* d = std::getenv("DISPLAY")) FOldDisplay = d;
        FDisplaySet = true;
        setenv("DISPLAY", FX.GetName().c_str(), 1);
        Clock::SetReal();
    }
    void TearDown() override {
        InstallPresenter(nullptr);
        WindowSystem::Reset();
        if (!FDisplaySet) return;
        if (FOldDisplay) {
            setenv("DISPLAY", FOldDisplay->c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
    }

    Display* dpy() const { return FX.GetDisplay(); }

    // Runs the loop until `done` holds or `timeout` passes; a heartbeat timer
    // bounds each wait.
    bool pumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = testx11::kTakesTime) {
        const std::uintptr_t beat = SetTimer(nullptr, 0, 20, nullptr);
        const auto until = std::chrono::steady_clock::now() + timeout;
        bool ok = false;
        for (;;) {
            XSync(dpy(), False);
            MSG msg;
            while (PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(msg);
                DispatchMessage(msg);
            }
            if (done()) {
                ok = true;
                break;
            }
            if (std::chrono::steady_clock::now() >= until) break;
            WaitMessage();
        }
        KillTimer(nullptr, beat);
        return ok;
    }

    XvfbSession FX;

private:
    std::string FScreen;
    std::optional<std::string> FOldDisplay;
    bool FDisplaySet = false;
};

// The fixture of the tests that work the presenter's windows through the
// XTest extension, as a person would: the presenter is installed.
class XTestPresenterTest : public InProcessPresenterTest {
protected:
    void SetUp() override {
        InProcessPresenterTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(dpy(), &event, &error, &major, &minor)) << "no XTest on Xvfb";
        ASSERT_TRUE(x11::InstallPresenterIfDisplay());
    }
};

}  // namespace kiv::testx11
