// Services of the window system: monitors and the screen's list of them,
// opening a file or link with the desktop's opener, and the reading order
// (BiDiMode) of controls and the application.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "WindowsTestUtil.h"
#include "platform/core/Strings.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Monitors.h"
#include "platform/windows/Shell.h"

namespace kiv::test {
namespace {

// Fixture adding nothing to WindowsTest; the monitors come from WindowSystem.
class MonitorTest : public WindowsTest {};

TEST_F(MonitorTest, OneMonitorFillsTheScreen) {
    // At the start there is one monitor, 1920 x 1080, with a work area 40 pixels shorter.
    ASSERT_EQ(Screen->GetMonitorCount(), 1);
    TMonitor* m = Screen->GetMonitors(0);
    EXPECT_TRUE(m->GetPrimary());
    EXPECT_EQ(m->GetBoundsRect(), Rect(0, 0, 1920, 1080));
    EXPECT_EQ(m->GetWorkareaRect(), Rect(0, 0, 1920, 1040));
    EXPECT_EQ(m->GetMonitorNum(), 0);
    // An index past the last monitor throws EListError instead of answering null.
    EXPECT_THROW(Screen->GetMonitors(1), EListError);
    MONITORINFO info;
    ASSERT_TRUE(GetMonitorInfo(MonitorFromPoint(TPoint{5, 5}, MONITOR_DEFAULTTONULL), info));
    EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
    EXPECT_FALSE(GetMonitorInfo(nullptr, info));
}

TEST_F(MonitorTest, PointsRectanglesAndWindowsFindTheirMonitor) {
    const HMONITOR primary = MonitorFromPoint(TPoint{0, 0}, MONITOR_DEFAULTTONULL);
    // The second monitor lies to the right of the primary, touching it at x 1920.
    const HMONITOR second = WindowSystem::AddMonitor(Rect(1920, 0, 3200, 1024), Rect(1920, 0, 3200, 1000));
    struct Case {
        const char* name;
        TRect where;
        DWORD flags;
        HMONITOR expected;
    };
    // Worked rows. "mostly on the second" has 20 pixels on the primary (1900 to 1920) and 180 on
    // the second. "mostly on the primary" has 120 against 20. For "off both, nearest", x 5000 is
    // 1800 past the second's right edge and further from the primary.
    const Case cases[] = {
        {"inside the primary", Rect(100, 100, 200, 200), MONITOR_DEFAULTTONULL, primary},
        {"inside the second", Rect(2000, 100, 2100, 200), MONITOR_DEFAULTTONULL, second},
        {"mostly on the second", Rect(1900, 0, 2100, 100), MONITOR_DEFAULTTONULL, second},
        {"mostly on the primary", Rect(1800, 0, 1940, 100), MONITOR_DEFAULTTONULL, primary},
        {"off both, none asked", Rect(5000, 0, 5100, 100), MONITOR_DEFAULTTONULL, nullptr},
        {"off both, primary asked", Rect(5000, 0, 5100, 100), MONITOR_DEFAULTTOPRIMARY, primary},
        {"off both, nearest asked", Rect(5000, 0, 5100, 100), MONITOR_DEFAULTTONEAREST, second},
        {"below the primary, nearest", Rect(10, 2000, 20, 2010), MONITOR_DEFAULTTONEAREST, primary},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MonitorFromRect(c.where, c.flags), c.expected) << c.name;
        // A window with the same rectangle must find the same monitor through MonitorFromWindow.
        // It is destroyed afterwards so the windows do not pile up.
        const HWND h = TopLevel(c.where.Left, c.where.Top, c.where.Width(), c.where.Height());
        EXPECT_EQ(MonitorFromWindow(h, c.flags), c.expected) << c.name;
        DestroyWindow(h);
    }
    // The right edge is exclusive: x 1920 belongs to the second monitor and 1919 to the primary.
    EXPECT_EQ(MonitorFromPoint(TPoint{1920, 5}, MONITOR_DEFAULTTONULL), second);
    EXPECT_EQ(MonitorFromPoint(TPoint{1919, 5}, MONITOR_DEFAULTTONULL), primary);
    // A handle that names no window answers null, even when the nearest monitor is asked for.
    EXPECT_EQ(MonitorFromWindow(reinterpret_cast<HWND>(std::intptr_t(12)), MONITOR_DEFAULTTONEAREST),
              nullptr);

    ASSERT_EQ(Screen->GetMonitorCount(), 2);
    TMonitor* m = Screen->GetMonitors(1);
    EXPECT_FALSE(m->GetPrimary());
    EXPECT_EQ(m->GetWorkareaRect(), Rect(1920, 0, 3200, 1000));
    EXPECT_EQ(m->GetLeft(), 1920);
    // The width is 3200 - 1920 = 1280.
    EXPECT_EQ(m->GetWidth(), 1280);
    EXPECT_EQ(Screen->MonitorFromPoint(TPoint{2500, 500}), m);
    // For a rectangle off every monitor, mdPrimary gives the primary and mdNull gives null.
    EXPECT_EQ(Screen->MonitorFromRect(Rect(5000, 0, 5100, 10), mdPrimary), Screen->GetPrimaryMonitor());
    EXPECT_EQ(Screen->MonitorFromRect(Rect(5000, 0, 5100, 10), mdNull), nullptr);
    const HWND h = TopLevel(2000, 10, 50, 50);
    EXPECT_EQ(Screen->MonitorFromWindow(h), m);
}

TEST_F(MonitorTest, AResetGoesBackToOneMonitor) {
    WindowSystem::AddMonitor(Rect(1920, 0, 3840, 1080), Rect(1920, 0, 3840, 1080));
    ASSERT_EQ(Screen->GetMonitorCount(), 2);
    // Reset drops the monitors added by AddMonitor.
    WindowSystem::Reset();
    EXPECT_EQ(Screen->GetMonitorCount(), 1);
}

TEST_F(MonitorTest, CentredFormsLandOnTheScreenOrTheDesktop) {
    struct Case {
        const char* name;
        TPosition position;
        bool secondMonitor;
        TPoint topLeft;  // of a 400 x 300 form
    };
    // Screen centre uses the primary's 1920 x 1040 work area: ((1920 - 400) / 2, (1040 - 300) / 2)
    // = (760, 370). Desktop centre uses the 1080-high bounds, so top = 390. With two monitors the
    // box is 3840 wide, so left = (3840 - 400) / 2 = 1720.
    const Case cases[] = {
        {"screen centre: the work area", poScreenCenter, false, {760, 370}},
        {"desktop centre, one monitor: its bounds", poDesktopCenter, false, {760, 390}},
        {"desktop centre, two monitors: the box around both", poDesktopCenter, true, {1720, 390}},
        {"screen centre stays on the primary", poScreenCenter, true, {760, 370}},
    };
    for (const Case& c : cases) {
        // Resetting in each case keeps a second monitor from an earlier case from carrying over.
        WindowSystem::Reset();
        if (c.secondMonitor) WindowSystem::AddMonitor(Rect(1920, 0, 3840, 1080), Rect(1920, 0, 3840, 1040));
        TForm form(nullptr);
        form.SetBorderStyle(bsNoneForm);
        form.SetBounds(0, 0, 400, 300);
        form.SetPosition(c.position);
        form.Show();
        EXPECT_EQ(form.GetLeft(), c.topLeft.X) << c.name;
        EXPECT_EQ(form.GetTop(), c.topLeft.Y) << c.name;
    }
}

// ---- Shell ----

class ShellTest : public WindowsTest {
protected:
    // Clears the shell handler and saves PATH for TearDown. mkdtemp replaces the XXXXXX in the
    // template and returns the new directory's name.
    void SetUp() override {
        WindowsTest::SetUp();
        ShellService::Reset();
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        char tmpl[] = "/tmp/kivshellXXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override {
        // Restores PATH and clears the handler. The files are removed before the directory because
        // rmdir removes only an empty one.
        setenv("PATH", savedPath.c_str(), 1);
        ShellService::Reset();
        std::remove((dir + "/xdg-open").c_str());
        std::remove((dir + "/opened").c_str());
        rmdir(dir.c_str());
        WindowsTest::TearDown();
    }
    // An opener of our own first on the path: it writes its arguments, one a line.
    void fakeOpener() {
        const std::string script = dir + "/xdg-open";
        // The script writes its arguments to opened.tmp and renames that to opened only once
        // complete, so waitForOpened never reads a half-written file.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << dir
                              << "/opened.tmp\nmv " << dir << "/opened.tmp " << dir << "/opened\n";
        chmod(script.c_str(), 0755);
        // The directory goes before the saved PATH, so this xdg-open is found first.
        setenv("PATH", (dir + ":" + savedPath).c_str(), 1);
    }
    std::string waitForOpened() {
        // The opener runs apart from the test, so this polls up to 500 times at 10 ms, about five
        // seconds. If nothing appears, it returns a marker text so the comparison fails readably.
        for (int i = 0; i < 500; ++i) {
            std::ifstream in(dir + "/opened");
            if (in) {
                std::stringstream s;
                s << in.rdbuf();
                return s.str();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "(never opened)";
    }
    std::string savedPath;
    std::string dir;
};

TEST_F(ShellTest, TheHandlerStandsInForTheShell) {
    std::vector<std::pair<WideString, WideString>> calls;
    bool answer = true;
    // The handler receives the operation and the file, and its bool answer decides what
    // ShellExecute returns.
    ShellService::SetHandler([&](const WideString& op, const WideString& file) {
        calls.emplace_back(op, file);
        return answer;
    });
    // Success is answered as a value above 32, and failure as 32 or less.
    EXPECT_GT(ShellExecute(nullptr, u"open", u"http://example.com/a b", u"", u"", SW_SHOWNORMAL), 32);
    answer = false;
    EXPECT_LE(ShellExecute(nullptr, u"print", u"x.txt", u"", u"", SW_SHOWNORMAL), 32);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, u"open");
    EXPECT_EQ(calls[0].second, u"http://example.com/a b");
    EXPECT_EQ(calls[1].first, u"print");
}

TEST_F(ShellTest, OpenRunsTheOpenerWithTheTextAsItsOnlyArgument) {
    fakeOpener();
    // Nothing here is read by a shell: quotes, spaces and substitutions arrive as written.
    const WideString text = u"http://example.com/?q=$(touch x) 'a'; b\u4E2D";
    // The parameters "--ignored" are not passed on: the opener receives exactly one argument, the
    // text, and writes it as one line.
    EXPECT_GT(ShellExecute(nullptr, u"open", text, u"--ignored", u"", SW_SHOWNORMAL), 32);
    // The expected output is UTF-8 because the script writes the argument's bytes.
    EXPECT_EQ(waitForOpened(), Utf16ToUtf8(text) + "\n");
}

TEST_F(ShellTest, FailuresAreAnsweredNotRaised) {
    // PATH holds only the empty temporary directory.
    setenv("PATH", dir.c_str(), 1);  // no opener to be found
    EXPECT_EQ(ShellExecute(nullptr, u"open", u"http://example.com", u"", u"", SW_SHOWNORMAL), SE_ERR_FNF);
    fakeOpener();
    // An empty file answers SE_ERR_FNF even with an opener present. A verb other than open answers
    // SE_ERR_NOASSOC.
    EXPECT_EQ(ShellExecute(nullptr, u"open", u"", u"", u"", SW_SHOWNORMAL), SE_ERR_FNF);
    EXPECT_EQ(ShellExecute(nullptr, u"edit", u"a.txt", u"", u"", SW_SHOWNORMAL), SE_ERR_NOASSOC);
}

// ---- Reading order ----

class BiDiTest : public WindowsTest {
protected:
    void TearDown() override {
        // Restores the application's mode so later tests do not start right-to-left.
        Application->SetBiDiMode(bdLeftToRight);
        WindowsTest::TearDown();
    }
};

TEST_F(BiDiTest, ModesFollowTheParentAndTheApplicationUntilSet) {
    TForm form(nullptr);
    // Both controls are owned by the form, but inner's parent is the panel. inner's mode therefore
    // reaches the application through the panel and the form.
    auto* panel = new TCustomControl(&form);
    panel->SetParent(&form);
    auto* inner = new TCustomControl(&form);
    inner->SetParent(panel);
    struct Case {
        TBiDiMode mode;
        bool alignment, reading, scrollBar;
    };
    const Case cases[] = {
        {bdLeftToRight, false, false, false},
        {bdRightToLeft, true, true, true},
        {bdRightToLeftNoAlign, false, true, true},
        {bdRightToLeftReadingOnly, false, true, false},
    };
    // Each mode is set only on the application. inner has no mode of its own, so it reports the
    // application's mode and the matching three flags.
    for (const Case& c : cases) {
        Application->SetBiDiMode(c.mode);
        EXPECT_EQ(Application->UseRightToLeftAlignment(), c.alignment) << c.mode;
        EXPECT_EQ(Application->UseRightToLeftReading(), c.reading) << c.mode;
        EXPECT_EQ(inner->GetBiDiMode(), c.mode);
        EXPECT_EQ(inner->UseRightToLeftAlignment(), c.alignment) << c.mode;
        EXPECT_EQ(inner->UseRightToLeftReading(), c.reading) << c.mode;
        EXPECT_EQ(inner->UseRightToLeftScrollBar(), c.scrollBar) << c.mode;
    }
    Application->SetBiDiMode(bdRightToLeft);
    // Setting the panel's own mode stops it following its parent. inner follows the panel, while
    // the form still follows the application.
    panel->SetBiDiMode(bdLeftToRight);
    EXPECT_FALSE(panel->GetParentBiDiMode());
    EXPECT_EQ(inner->GetBiDiMode(), bdLeftToRight);
    EXPECT_EQ(form.GetBiDiMode(), bdRightToLeft);
    // Once the panel follows its parent again, inner gets the application's right-to-left mode.
    panel->SetParentBiDiMode(true);
    EXPECT_EQ(inner->GetBiDiMode(), bdRightToLeft);
}

TEST_F(BiDiTest, AChangeReachesTheControlsThatFollowIt) {
    // Counts CM_BIDIMODECHANGED messages. ExStyle computes the extended style from CreateParams
    // plus AddBiDiModeExStyle, without creating a window.
    struct TWatcher : TCustomControl {
        using TCustomControl::TCustomControl;
        int Changes = 0;
        DWORD ExStyle() {
            TCreateParams p;
            CreateParams(p);
            AddBiDiModeExStyle(p.ExStyle);
            return p.ExStyle;
        }
        void Dispatch(TMessage& m) override {
            if (m.Msg == CM_BIDIMODECHANGED) ++Changes;
            TCustomControl::Dispatch(m);
        }
    };
    TForm form(nullptr);
    auto* follower = new TWatcher(&form);
    follower->SetParent(&form);
    auto* own = new TWatcher(&form);
    own->SetParent(&form);
    own->SetBiDiMode(bdLeftToRight);
    // The count is reset after own's own SetBiDiMode, so only the application's change could
    // count.
    own->Changes = 0;
    Application->SetBiDiMode(bdRightToLeft);
    // The control that follows the application gets one message. The one with its own mode gets
    // none.
    EXPECT_EQ(follower->Changes, 1);
    EXPECT_EQ(own->Changes, 0);
    // The follower, now right-to-left, carries all three flags, and the control with its own
    // left-to-right mode carries none.
    EXPECT_EQ(follower->ExStyle() & (WS_EX_RIGHT | WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR),
              WS_EX_RIGHT | WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR);
    EXPECT_EQ(own->ExStyle() & (WS_EX_RIGHT | WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR), 0u);
}

}  // namespace
}  // namespace kiv::test
