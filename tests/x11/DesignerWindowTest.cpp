// The grid designer in a real window (kivdemo --design under a private
// Xvfb): a formula typed into a cell that reads itself raises an error
// while the designer's modal loop handles the key; the error box tells of
// it, the designer stays open and is still worked by keys afterwards, and
// closing it ends the program normally.  The same when the error is raised
// as a click on the inspector takes the focus from an unfinished formula.
// The wheel over the inspector scrolls the page in front while the
// designer's window is the active one.  A press on a cell released while a
// menu holds the mouse leaves the program idle.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Clipboard.h"
#include "platform/core/Types.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/richtext/RichEdit.h"
#include "platform/richtext/RichEditTypes.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Monitors.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Presenter.h"
#include "platform/windows/Timers.h"
#include "tests/platform/core/TempDir.h"

// X headers after the platform's: their macros must not reach it (the
// folder's tests compile together, so the platform headers the others use
// come first here too).
#include <X11/keysym.h>

#include "ExampleWindow.h"

namespace kiv {
namespace {

using testx11::Shot;

const char* const kDesignerTitle = "表格设计器";
const char* const kInspectorTitle = "属性编辑器";
const std::uint32_t kTitleFrame = ColorToPixel(clMaroon);

class DesignerWindow : public testx11::ExampleWindowTest {
protected:
    bool stillRunning(std::chrono::milliseconds For) {
        int status = 0;
        return !FX.WaitExit(FPid, For, status);
    }

    // Starts the designer on the invoice and finds the invoice's title, the
    // design's first cell (A1). Until the grid has the focus the title shows
    // its maroon frame; once it has, the title is the selected cell and is
    // filled with the highlight colour, which is also the colour of the
    // active window's caption. So the title is the first band of either
    // colour, whichever the designer shows by then, that does not run the
    // window's width as the caption does, outside the inspector.
    void startDesigner(const std::vector<std::string>& environment = {}) {
        FPid = FX.Spawn({KIV_KIVDEMO, "--design"}, environment);
        ASSERT_GT(FPid, 0);
        ASSERT_TRUE(testx11::Eventually([&] {
            return (FWin = FX.FindWindow(kDesignerTitle)) != 0 && FX.FindWindow(kInspectorTitle) != 0;
        })) << "the designer and its inspector did not come up";
        const std::uint32_t highlight = ColorToPixel(clHighlight);
        // The inspector stands over the designer, with a caption of its own.
        int dx = 0, dy = 0, ix = 0, iy = 0, iw = 0, ih = 0, w = 0, h = 0;
        ASSERT_TRUE(FX.Geometry(FWin, dx, dy, w, h));
        ASSERT_TRUE(FX.Geometry(FX.FindWindow(kInspectorTitle), ix, iy, iw, ih));
        const TRect inspector{ix - dx, iy - dy, ix - dx + iw, iy - dy + ih};
        ASSERT_TRUE(testx11::Eventually([&] {
            const Shot shot = grab();
            const auto band = [&](int y, int& first, int& last) {
                int n = 0;
                first = last = -1;
                for (int x = 0; x < shot.Width; ++x)
                    if (!inspector.Contains(TPoint{x, y}) &&
                        (shot.At(x, y) == kTitleFrame || shot.At(x, y) == highlight)) {
                        ++n;
                        if (first < 0) first = x;
                        last = x;
                    }
                return n >= 200 && last - first < shot.Width - 40;
            };
            int first = -1, last = -1;
            for (int y = 0; y < shot.Height; ++y)
                if (band(y, first, last)) {
                    FFrameTop = y;
                    FFrameLeft = first;
                    FFrameRight = last;
                    return true;
                }
            return false;
        })) << "the designer does not show the invoice";
    }

    // Pixels of two shots of one size that differ.
    static int differing(const Shot& a, const Shot& b) {
        int n = 0;
        for (int y = 0; y < a.Height; ++y)
            for (int x = 0; x < a.Width; ++x) n += a.At(x, y) != b.At(x, y);
        return n;
    }

    // Closes the designer through its close box (否, the next button, when it
    // asks whether to apply the changes); the program must end normally.
    void closeDesigner() {
        const std::size_t untitled = FX.FindWindows("").size();
        requestClose();
        int status = 0;
        bool ended = false;
        for (int i = 0; i < 80 && !ended; ++i) {
            ended = FX.WaitExit(FPid, std::chrono::milliseconds(100), status);
            if (!ended && FX.FindWindows("").size() > untitled) {
                pressSym(XK_Right);
                pressSym(XK_Return);
            }
        }
        ASSERT_TRUE(ended) << "the designer did not close";
        ASSERT_TRUE(WIFEXITED(status)) << "the program did not end normally";
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    int FFrameTop = -1, FFrameLeft = -1, FFrameRight = -1;
};

TEST_F(DesignerWindow, AnErrorInTheDesignerIsReportedAndTheDesignerGoesOn) {
    ASSERT_NO_FATAL_FAILURE(startDesigner());

    // In the title, "=A1" and Enter: the formula reads its own cell.
    click((FFrameLeft + FFrameRight) / 2 - 200, FFrameTop + 12);
    const std::size_t untitled = FX.FindWindows("").size();
    pressSym(XK_equal);
    shiftSym(XK_a);
    pressSym(XK_1);
    pressSym(XK_Return);
    EXPECT_TRUE(testx11::Eventually([&] { return FX.FindWindows("").size() > untitled; }))
        << "no error box came up";
    ASSERT_TRUE(stillRunning(std::chrono::milliseconds(1500))) << "the error ended the designer";
    EXPECT_NE(FX.FindWindow(kDesignerTitle), 0u);

    // Enter closes the box; the designer's close box ends it (否, the next
    // button, when it asks whether to apply the changes).
    pressSym(XK_Return);
    EXPECT_TRUE(testx11::Eventually([&] { return FX.FindWindows("").size() == untitled; }))
        << "the error box stayed";
    closeDesigner();
}

// A grid cell clicked (the designer's window active, the grid with the
// keys), the pointer over the inspector's page: the wheel scrolls the page,
// as it would with the inspector active.
TEST_F(DesignerWindow, TheWheelOverTheInspectorScrollsItsPageWhileTheDesignerIsActive) {
    ASSERT_NO_FATAL_FAILURE(startDesigner());
    click((FFrameLeft + FFrameRight) / 2 - 200, FFrameTop + 12);
    const Window inspector = FX.FindWindow(kInspectorTitle);
    int ix = 0, iy = 0, iw = 0, ih = 0;
    ASSERT_TRUE(FX.Geometry(inspector, ix, iy, iw, ih));
    // The page's rows: below the object box and the tabs.
    const int top = 80, height = ih - top - 10;
    ASSERT_GT(height, 100);
    XTestFakeMotionEvent(dpy(), DefaultScreen(dpy()), ix + iw / 2, iy + top + height / 2, 0);
    XFlush(dpy());
    // The inspector shows the clicked cell once it has settled: two shots a
    // while apart agree.
    Shot settled;
    ASSERT_TRUE(testx11::Eventually([&] {
        const Shot first = FX.Grab(ix, iy + top, iw, height);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        settled = FX.Grab(ix, iy + top, iw, height);
        return settled.Width > 0 && differing(first, settled) == 0;
    })) << "the inspector never settled";
    for (int step = 0; step < 8; ++step) {
        XTestFakeButtonEvent(dpy(), 5, True, 0);
        XTestFakeButtonEvent(dpy(), 5, False, 0);
    }
    XFlush(dpy());
    EXPECT_TRUE(testx11::Eventually([&] {
        return differing(settled, FX.Grab(ix, iy + top, iw, height)) > 200;
    })) << "the page did not scroll";
    closeDesigner();
}

// Processor time a process has used so far, in clock ticks (user and
// system, from /proc); -1 once it is gone.
long cpuTicks(pid_t Pid) {
    std::ifstream in("/proc/" + std::to_string(Pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return -1;
    // The fields after the command's name, which ends at the last ')'.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
}

// The left button pressed on a cell, Alt+F while it is held, the release
// (on the menu, which has the mouse now) and Esc: the grid never sees its
// release.  Its drag timer used to tick every 60 ms for good, each tick
// repainting; the program goes idle instead.
TEST_F(DesignerWindow, APressReleasedWhileAMenuHasTheMouseLeavesTheProgramIdle) {
    ASSERT_NO_FATAL_FAILURE(startDesigner());
    int wx = 0, wy = 0, w = 0, h = 0;
    ASSERT_TRUE(FX.Geometry(FWin, wx, wy, w, h));
    XTestFakeMotionEvent(dpy(), DefaultScreen(dpy()), wx + (FFrameLeft + FFrameRight) / 2 - 200,
                         wy + FFrameTop + 12, 0);
    XTestFakeButtonEvent(dpy(), 1, True, 0);
    const KeyCode alt = XKeysymToKeycode(dpy(), XK_Alt_L);
    XTestFakeKeyEvent(dpy(), alt, True, 0);
    pressSym(XK_f);
    XTestFakeKeyEvent(dpy(), alt, False, 0);
    XFlush(dpy());
    // The menu is down once a new window shows.
    const std::size_t untitled = FX.FindWindows("").size();
    EXPECT_TRUE(testx11::Eventually([&] { return FX.FindWindows("").size() > untitled; }))
        << "Alt+F dropped no menu";
    XTestFakeButtonEvent(dpy(), 1, False, 0);
    XFlush(dpy());
    pressSym(XK_Escape);
    // Idle: two seconds in which the program uses a tick at most (a repaint
    // of what the menu covered may come first).
    long used = 0;
    EXPECT_TRUE(testx11::Eventually([&] {
        const long before = cpuTicks(FPid);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        used = cpuTicks(FPid) - before;
        return before >= 0 && used <= 1;
    })) << "the program kept working: "
        << used << " ticks in the last two seconds";
    ASSERT_TRUE(stillRunning(std::chrono::milliseconds(100)));
    closeDesigner();
}

// On a 1600 x 1000 screen with no saved settings, a formula left
// unfinished ("=(1+2") is committed when a click on the inspector takes the
// focus from the grid, while the loop turns the click into messages: the
// compile error comes up in a box, as Enter in the cell shows it, once; the
// designer goes on, and closing it ends the program normally.
class DesignerOnALargeScreen : public DesignerWindow {
protected:
    DesignerOnALargeScreen() { FScreen = "1600x1000x24"; }
};

TEST_F(DesignerOnALargeScreen, AFormulaLeftUnfinishedIsToldInABoxAndTheDesignerGoesOn) {
    test::TempDir home;
    ASSERT_NO_FATAL_FAILURE(startDesigner({"HOME=" + home.Path(), "XDG_CONFIG_HOME"}));
    const std::size_t untitled = FX.FindWindows("").size();
    ASSERT_NO_FATAL_FAILURE(leaveAFormulaUnfinished());
    ASSERT_TRUE(testx11::Eventually([&] { return FX.FindWindows("").size() > untitled; }))
        << "no box told of the formula";
    ASSERT_TRUE(stillRunning(std::chrono::milliseconds(1500))) << "the error ended the designer";
    EXPECT_EQ(FX.FindWindows("").size(), untitled + 1) << "the error was told more than once";
    pressSym(XK_Return);
    EXPECT_TRUE(testx11::Eventually([&] { return FX.FindWindows("").size() == untitled; }))
        << "the error box stayed";
    ASSERT_TRUE(stillRunning(std::chrono::milliseconds(500))) << "the designer ended with the box";
    EXPECT_EQ(FX.FindWindows("").size(), untitled) << "another box came";
    EXPECT_NE(FX.FindWindow(kDesignerTitle), 0u);
    closeDesigner();
}

}  // namespace
}  // namespace kiv
