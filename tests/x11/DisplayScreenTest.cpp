// The screen of a program on a display is the display's: on a private Xvfb
// of 1600 x 1000 the screen, the work area the window manager announces
// (the whole screen when none does), the monitor, the system metrics, and a
// maximised or screen-sized form all fit the display; without the presenter
// the fixed test screen is back.
#include <gtest/gtest.h>

#include <optional>

#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Monitors.h"
#include "platform/windows/Presenter.h"
#include "platform/windows/Timers.h"
#include "platform/windows/Window.h"
#include "platform/x11/X11Presenter.h"

// X headers after the platform's: their macros must not reach it.
#include <X11/Xatom.h>

#include "InProcessPresenter.h"

namespace kiv {
namespace {

class DisplayScreen : public testx11::InProcessPresenterTest {
protected:
    DisplayScreen() : InProcessPresenterTest("1600x1000x24") {}

    // Announces a work area as a window manager does.
    void announceWorkArea(const TRect& r) {
        const long values[4] = {r.Left, r.Top, r.Width(), r.Height()};
        XChangeProperty(dpy(), DefaultRootWindow(dpy()), XInternAtom(dpy(), "_NET_WORKAREA", False),
                        XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(values), 4);
        XSync(dpy(), False);
    }

    // Whether the form's X window comes to have the form's bounds.
    bool shownAsItsBounds(TForm& form) {
        return pumpUntil([&] {
            const ::Window w = FX.FindWindow(Utf16ToUtf8(form.GetCaption()));
            int x = 0, y = 0, width = 0, height = 0;
            return w && FX.Geometry(w, x, y, width, height) &&
                   Bounds(x, y, width, height) == form.GetBoundsRect();
        });
    }
};

TEST_F(DisplayScreen, ScreenWorkAreaAndFormsFitTheDisplay) {
    struct Case {
        const char* name;
        std::optional<TRect> announced;
        TRect work;
    };
    const Case cases[] = {
        {"NoWindowManager", std::nullopt, Rect(0, 0, 1600, 1000)},
        {"AnnouncedWorkArea", Rect(0, 24, 1600, 1000), Rect(0, 24, 1600, 1000)},
    };
    const TRect screen = Rect(0, 0, 1600, 1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.announced) announceWorkArea(*c.announced);
        ASSERT_TRUE(x11::InstallPresenterIfDisplay());
        EXPECT_EQ(GetScreenRect(), screen);
        EXPECT_EQ(GetWorkArea(), c.work);
        EXPECT_EQ(Screen->GetWidth(), 1600);
        EXPECT_EQ(Screen->GetHeight(), 1000);
        EXPECT_EQ(Screen->GetWorkAreaRect(), c.work);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1600);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1000);
        EXPECT_EQ(GetSystemMetrics(SM_CXFULLSCREEN), c.work.Width());
        TRect desktop;
        ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), desktop));
        EXPECT_EQ(desktop, screen);
        ASSERT_EQ(Screen->GetMonitorCount(), 1);
        EXPECT_EQ(Screen->GetPrimaryMonitor()->GetBoundsRect(), screen);
        EXPECT_EQ(Screen->GetPrimaryMonitor()->GetWorkareaRect(), c.work);

        // A maximised form takes the work area; a form sized from the
        // screen takes the screen; both lie on the display whole.
        TForm maximised(nullptr);
        maximised.SetBorderStyle(bsSizeable);
        maximised.SetCaption(u"Maximised");
        maximised.SetBounds(50, 50, 400, 300);
        maximised.SetWindowState(wsMaximized);
        maximised.Show();
        EXPECT_EQ(maximised.GetBoundsRect(), c.work);
        EXPECT_TRUE(shownAsItsBounds(maximised));
        maximised.Hide();

        TForm full(nullptr);
        full.SetBorderStyle(bsNoneForm);
        full.SetCaption(u"Full");
        full.SetBounds(0, 0, Screen->GetWidth(), Screen->GetHeight());
        full.Show();
        EXPECT_EQ(full.GetBoundsRect(), screen);
        EXPECT_TRUE(shownAsItsBounds(full));
        full.Hide();

        // Without the presenter the fixed screen of the tests is back.
        InstallPresenter(nullptr);
        EXPECT_EQ(GetScreenRect(), Rect(0, 0, ScreenWidth, ScreenHeight));
        EXPECT_EQ(GetWorkArea(), Rect(0, 0, 1920, 1040));
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
        EXPECT_EQ(Screen->GetPrimaryMonitor()->GetBoundsRect(), Rect(0, 0, 1920, 1080));
    }
}

}  // namespace
}  // namespace kiv
