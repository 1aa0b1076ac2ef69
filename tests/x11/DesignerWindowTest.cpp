// The grid designer in a real window (kivdemo --design under a private
// Xvfb): a formula typed into a cell that reads itself raises an error
// while the designer's modal loop handles the key; the error box tells of
// it, the designer stays open and is still worked by keys afterwards, and
// closing it ends the program normally.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <string>

#include "platform/core/Clipboard.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Monitors.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Presenter.h"
#include "platform/windows/Timers.h"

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
    // A key pressed with Shift held.
    void shiftSym(KeySym sym) {
        const KeyCode shift = XKeysymToKeycode(dpy(), XK_Shift_L);
        XTestFakeKeyEvent(dpy(), shift, True, 0);
        press(XKeysymToKeycode(dpy(), sym));
        XTestFakeKeyEvent(dpy(), shift, False, 0);
        XFlush(dpy());
    }
    bool stillRunning(std::chrono::milliseconds For) {
        int status = 0;
        return !FX.WaitExit(FPid, For, status);
    }
};

TEST_F(DesignerWindow, AnErrorInTheDesignerIsReportedAndTheDesignerGoesOn) {
    FPid = FX.Spawn({KIV_KIVDEMO, "--design"});
    ASSERT_GT(FPid, 0);
    ASSERT_TRUE(testx11::Eventually([&] {
        return (FWin = FX.FindWindow(kDesignerTitle)) != 0 && FX.FindWindow(kInspectorTitle) != 0;
    })) << "the designer and its inspector did not come up";

    // The invoice's title is the design's first cell (A1): its maroon frame
    // is the first band of that colour from the top.
    Shot shot;
    int frameTop = -1, frameLeft = -1, frameRight = -1;
    ASSERT_TRUE(testx11::Eventually([&] {
        shot = grab();
        for (int y = 0; y < shot.Height && frameTop < 0; ++y) {
            int n = 0, first = -1, last = -1;
            for (int x = 0; x < shot.Width; ++x)
                if (shot.At(x, y) == kTitleFrame) {
                    ++n;
                    if (first < 0) first = x;
                    last = x;
                }
            if (n >= 200) {
                frameTop = y;
                frameLeft = first;
                frameRight = last;
            }
        }
        return frameTop >= 0;
    })) << "the designer does not show the invoice";

    // In the title, "=A1" and Enter: the formula reads its own cell.
    click((frameLeft + frameRight) / 2 - 200, frameTop + 12);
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
    requestClose();
    // A design that changed is asked about first.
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

}  // namespace
}  // namespace kiv
