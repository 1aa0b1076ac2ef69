// The grid designer on the invoice in a real window (kivdemo --design under
// a private Xvfb of 1600 x 1000): a cell of the Amount column clicked, the
// format bar's column width box clicked, its text selected and 20 typed with
// Enter.  The merged title over all columns is then drawn centred on its new,
// narrower frame, as the screen shows it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "platform/graphics/Colors.h"

// X headers after the platform's: their macros must not reach it.
#include <X11/keysym.h>

#include "ExampleWindow.h"

namespace kiv {
namespace {

using testx11::Shot;

// The title's frame and its text share this colour.
const std::uint32_t kTitleColour = ColorToPixel(clMaroon);

// The invoice's title on screen: its frame's outer columns and top row, and
// the extent of its text's maroon ink inside the frame.
struct TitleLook {
    int FrameLeft = -1, FrameRight = -1, FrameTop = -1;
    int InkLeft = -1, InkRight = -1;
    bool Found() const { return FrameTop >= 0 && InkLeft >= 0; }
    // Twice the distance of the text's centre from the frame's centre.
    int OffCentre() const { return (InkLeft + InkRight) - (FrameLeft + FrameRight); }
};

TitleLook titleOf(const Shot& S) {
    TitleLook t;
    // The top frame: the first row from the top with a long maroon run.
    for (int y = 0; y < S.Height && t.FrameTop < 0; ++y) {
        int n = 0, first = -1, last = -1;
        for (int x = 0; x < S.Width; ++x)
            if (S.At(x, y) == kTitleColour) {
                ++n;
                if (first < 0) first = x;
                last = x;
            }
        if (n >= 200) {
            t.FrameTop = y;
            t.FrameLeft = first;
            t.FrameRight = last;
        }
    }
    if (t.FrameTop < 0) return t;
    // The text lies between the frame's heavy top and its bottom, clear of
    // the side lines.
    for (int y = t.FrameTop + 5; y < t.FrameTop + 38; ++y)
        for (int x = t.FrameLeft + 3; x <= t.FrameRight - 3; ++x)
            if (S.At(x, y) == kTitleColour) {
                if (t.InkLeft < 0 || x < t.InkLeft) t.InkLeft = x;
                t.InkRight = std::max(t.InkRight, x);
            }
    return t;
}

class DesignerMergedResize : public testx11::ExampleWindowTest {
protected:
    void SetUp() override {
        if (access(testx11::kXvfbPath, X_OK) != 0)
            GTEST_SKIP() << "Xvfb is not installed (" << testx11::kXvfbPath << ")";
        std::string error;
        ASSERT_TRUE(FX.Start(error, "1600x1000x24")) << error;
        int major = 0, minor = 0, event = 0, xerror = 0;
        ASSERT_TRUE(XTestQueryExtension(dpy(), &event, &xerror, &major, &minor))
            << "Xvfb offers no XTest extension";
        // The designer keeps its windows' places in the user's settings; a
        // folder of its own keeps an earlier run's places (an inspector over
        // the title) out, and this run's out of the user's.
        if (const char* xdg = std::getenv("XDG_CONFIG_HOME")) FSavedConfigHome = xdg;
        FHadConfigHome = std::getenv("XDG_CONFIG_HOME") != nullptr;
        FConfigHome = std::filesystem::temp_directory_path() / "kiv-merged-resize-XXXXXX";
        std::string pattern = FConfigHome.string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        FConfigHome = pattern;
        setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
    }
    void TearDown() override {
        if (FConfigHome.empty()) return;
        if (FHadConfigHome)
            setenv("XDG_CONFIG_HOME", FSavedConfigHome.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(FConfigHome, ignored);
    }

    std::filesystem::path FConfigHome;
    std::string FSavedConfigHome;
    bool FHadConfigHome = false;
};

TEST_F(DesignerMergedResize, TheTitleStaysCentredWhenTheWidthBoxNarrowsAColumn) {
    FPid = FX.Spawn({KIV_KIVDEMO, "--design"});
    ASSERT_GT(FPid, 0);
    ASSERT_TRUE(testx11::Eventually([&] {
        return (FWin = FX.FindWindow("表格设计器")) != 0 && FX.FindWindow("属性编辑器") != 0;
    })) << "the designer and its inspector did not come up";
    // The designer settles first (two shots a while apart agree): a click
    // before it has given the title its first focus would be undone by it.
    ASSERT_TRUE(testx11::Eventually([&] {
        const Shot first = grab();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const Shot second = grab();
        return second.Width > 0 && first.Pixels == second.Pixels;
    })) << "the designer never settled";
    // A cell of the Amount column takes the focus from the title, which the
    // designer may open with (its text then white on the focus colour).
    click(640, 248);
    TitleLook before;
    ASSERT_TRUE(testx11::Eventually([&] { return (before = titleOf(grab())).Found(); }))
        << "the designer does not show the invoice's title";
    ASSERT_LE(std::abs(before.OffCentre()), 6) << "the title is off centre from the start";

    // The column width box (列宽) on the format bar; its text selected and
    // replaced by 20.
    click(779, 85);
    pressSym(XK_End);
    shiftSym(XK_Home);
    pressSym(XK_2);
    pressSym(XK_0);
    pressSym(XK_Return);

    TitleLook after;
    ASSERT_TRUE(testx11::Eventually([&] {
        after = titleOf(grab());
        return after.Found() && after.FrameRight < before.FrameRight - 100;
    })) << "the Amount column did not narrow";
    // The text follows its frame: the whole title is laid out anew.
    EXPECT_TRUE(testx11::Eventually([&] {
        after = titleOf(grab());
        return after.Found() && std::abs(after.OffCentre()) <= 6;
    })) << "the title's text is centred "
        << after.OffCentre() / 2 << " pixels off its frame's centre";
    EXPECT_GT(after.InkLeft, after.FrameLeft);
    EXPECT_LT(after.InkRight, after.FrameRight);
    // The session ends the designer with the server.
}

}  // namespace
}  // namespace kiv
