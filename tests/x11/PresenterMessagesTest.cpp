// The presenter inside this process, on a private Xvfb: a plain window is
// shown as its composition, X input arrives as the exact messages, geometry
// follows both ways, and timers and posted messages run while the loop waits
// for the display.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Clipboard.h"
#include "platform/core/Clock.h"
#include "platform/windows/Input.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Presenter.h"
#include "platform/windows/Timers.h"
#include "platform/windows/Window.h"
#include "platform/x11/X11Presenter.h"

// X headers after the platform's: their macros must not reach it.
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include "InProcessPresenter.h"

namespace kiv {
namespace {

using namespace std::chrono_literals;
using testx11::Eventually;
using testx11::Shot;

constexpr const char16_t* kClass = u"KivX11Probe";
std::vector<MSG> gSeen;

LRESULT probeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
        case WM_SYSKEYDOWN:
        case WM_SYSCHAR:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_MOUSEMOVE:
        case WM_MOUSEWHEEL:
        case WM_SIZE:
        case WM_TIMER:
        case WM_CLOSE:
        case WM_APP: {
            MSG m;
            m.hwnd = hwnd;
            m.message = msg;
            m.wParam = wParam;
            m.lParam = lParam;
            gSeen.push_back(m);
            break;
        }
        default:
            break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class PresenterMessages : public testx11::InProcessPresenterTest {
protected:
    void SetUp() override {
        InProcessPresenterTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(x11::InstallPresenterIfDisplay());
        gSeen.clear();
        WNDCLASS wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = probeProc;
        wc.hbrBackground = clWindow;
        wc.lpszClassName = kClass;
        RegisterClass(wc);
        FWnd = CreateWindowEx(0, kClass, u"Probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 50, 300, 200,
                              nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(FWnd, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return (FWin = FX.FindWindow("Probe")) != 0; }))
            << "the window did not appear on the display";
        // The pointer rests on the window, so that keys go to it.
        XTestFakeMotionEvent(dpy(), DefaultScreen(dpy()), 40 + 150, 50 + 100, 0);
        XSync(dpy(), False);
        pumpUntil([] { return false; }, 100ms);
        gSeen.clear();
    }

    void TearDown() override {
        if (IsWindow(FWnd)) DestroyWindow(FWnd);
        InProcessPresenterTest::TearDown();
    }

    std::vector<MSG> seen(UINT message) const {
        std::vector<MSG> out;
        for (const MSG& m : gSeen)
            if (m.message == message) out.push_back(m);
        return out;
    }
    bool saw(UINT message) const { return !seen(message).empty(); }

    // The platform window's client point for a point of the X window.
    TPoint clientOf(int x, int y) const {
        TRect r;
        GetWindowRect(FWnd, r);
        TPoint p{r.Left + x, r.Top + y};
        ScreenToClient(FWnd, p);
        return p;
    }

    void moveTo(int x, int y) {
        int wx = 0, wy = 0, w = 0, h = 0;
        FX.Geometry(FWin, wx, wy, w, h);
        XTestFakeMotionEvent(dpy(), DefaultScreen(dpy()), wx + x, wy + y, 0);
    }
    void button(unsigned b) {
        XTestFakeButtonEvent(dpy(), b, True, 0);
        XTestFakeButtonEvent(dpy(), b, False, 0);
    }
    void key(KeySym sym, KeySym modifier = 0) {
        if (modifier) XTestFakeKeyEvent(dpy(), XKeysymToKeycode(dpy(), modifier), True, 0);
        XTestFakeKeyEvent(dpy(), XKeysymToKeycode(dpy(), sym), True, 0);
        XTestFakeKeyEvent(dpy(), XKeysymToKeycode(dpy(), sym), False, 0);
        if (modifier) XTestFakeKeyEvent(dpy(), XKeysymToKeycode(dpy(), modifier), False, 0);
    }

    // Whether the X window shows exactly the window's composition.
    bool showsComposition() {
        int x = 0, y = 0, w = 0, h = 0;
        if (!FX.Geometry(FWin, x, y, w, h)) return false;
        const Shot s = FX.Grab(x, y, w, h);
        const SurfacePtr image = RenderWindow(FWnd);
        if (!image || cairo_image_surface_get_width(image.get()) != w ||
            cairo_image_surface_get_height(image.get()) != h)
            return false;
        cairo_surface_flush(image.get());
        const unsigned char* data = cairo_image_surface_get_data(image.get());
        const int stride = cairo_image_surface_get_stride(image.get());
        for (int j = 0; j < h; ++j) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(j) * stride);
            for (int i = 0; i < w; ++i)
                if (s.At(i, j) != (row[i] & 0xFFFFFF)) return false;
        }
        return true;
    }

    HWND FWnd = nullptr;
    Window FWin = 0;
};

TEST_F(PresenterMessages, ShowsTheCompositionAndRestoresItOnExposure) {
    EXPECT_TRUE(pumpUntil([&] { return showsComposition(); }));
    // Covering and uncovering it: the server asks for the pixels again.
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = 0x00FF00;
    const Window cover = XCreateWindow(dpy(), DefaultRootWindow(dpy()), 0, 0, 1024, 768, 0, CopyFromParent,
                                       InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(dpy(), cover);
    XSync(dpy(), False);
    XDestroyWindow(dpy(), cover);
    XSync(dpy(), False);
    EXPECT_TRUE(pumpUntil([&] { return showsComposition(); })) << "exposure did not restore the window";
}

TEST_F(PresenterMessages, KeysArriveWithTheirCodesAndCharacters) {
    key(XK_a);
    key(XK_a, XK_Shift_L);
    key(XK_Right);
    ASSERT_TRUE(pumpUntil([&] { return seen(WM_KEYUP).size() >= 4; }));
    std::vector<WPARAM> downs, chars;
    for (const MSG& m : seen(WM_KEYDOWN)) downs.push_back(m.wParam);
    for (const MSG& m : seen(WM_CHAR)) chars.push_back(m.wParam);
    EXPECT_EQ(downs, (std::vector<WPARAM>{'A', VK_SHIFT, 'A', VK_RIGHT}));
    EXPECT_EQ(chars, (std::vector<WPARAM>{u'a', u'A'}));
    EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "shift stayed down";

    // A key of another layout: a spare key code given the keysym of a CJK
    // character types it as a character from an input method.
    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(dpy(), &minCode, &maxCode);
    KeySym cjk = 0x010053D1;  // U+53D1
    XChangeKeyboardMapping(dpy(), maxCode, 1, &cjk, 1);
    XSync(dpy(), False);
    gSeen.clear();
    XTestFakeKeyEvent(dpy(), static_cast<unsigned>(maxCode), True, 0);
    XTestFakeKeyEvent(dpy(), static_cast<unsigned>(maxCode), False, 0);
    ASSERT_TRUE(pumpUntil([&] { return saw(WM_KEYUP); }));
    ASSERT_EQ(seen(WM_CHAR).size(), 1u);
    EXPECT_EQ(seen(WM_CHAR)[0].wParam, WPARAM{0x53D1});
    EXPECT_EQ(seen(WM_KEYDOWN)[0].wParam, WPARAM{VK_PROCESSKEY});
}

TEST_F(PresenterMessages, ButtonsWheelAndMotionArriveAtTheirPoints) {
    moveTo(120, 90);
    ASSERT_TRUE(pumpUntil([&] { return saw(WM_MOUSEMOVE); }));
    EXPECT_EQ(LParamToPoint(seen(WM_MOUSEMOVE).back().lParam), clientOf(120, 90));

    button(1);
    ASSERT_TRUE(pumpUntil([&] { return saw(WM_LBUTTONUP); }));
    ASSERT_EQ(seen(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(LParamToPoint(seen(WM_LBUTTONDOWN)[0].lParam), clientOf(120, 90));
    // A second press at once is a double click (the class asks for them).
    button(1);
    ASSERT_TRUE(pumpUntil([&] { return saw(WM_LBUTTONDBLCLK); }));

    button(3);
    button(2);
    button(4);
    button(5);
    ASSERT_TRUE(pumpUntil([&] { return seen(WM_MOUSEWHEEL).size() == 2 && saw(WM_MBUTTONDOWN); }));
    EXPECT_TRUE(saw(WM_RBUTTONDOWN));
    EXPECT_EQ(static_cast<SmallInt>(HIWORD(seen(WM_MOUSEWHEEL)[0].wParam)), WHEEL_DELTA);
    EXPECT_EQ(static_cast<SmallInt>(HIWORD(seen(WM_MOUSEWHEEL)[1].wParam)), -WHEEL_DELTA);
}

TEST_F(PresenterMessages, GeometryFollowsBothWays) {
    // The window manager's (here the test's) size and place reach the window.
    XMoveResizeWindow(dpy(), FWin, 200, 150, 360, 240);
    ASSERT_TRUE(pumpUntil([&] {
        TRect r;
        GetWindowRect(FWnd, r);
        return r == Bounds(200, 150, 360, 240);
    })) << "the window did not follow the X window";
    const auto sizes = seen(WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    TRect client;
    GetClientRect(FWnd, client);
    EXPECT_EQ(sizes.back().lParam, MAKELPARAM(client.Width(), client.Height()));
    EXPECT_TRUE(pumpUntil([&] { return showsComposition(); }));

    // The program's size, place, caption and visibility reach the X window.
    SetWindowPos(FWnd, nullptr, 80, 70, 250, 180, SWP_NOZORDER);
    SetWindowText(FWnd, u"Probe \u53d1\u7968");
    int x = 0, y = 0, w = 0, h = 0;
    EXPECT_TRUE(pumpUntil(
        [&] { return FX.Geometry(FWin, x, y, w, h) && x == 80 && y == 70 && w == 250 && h == 180; }));
    char* name = nullptr;
    ASSERT_TRUE(XFetchName(dpy(), FWin, &name));
    EXPECT_STREQ(name, "Probe ??");
    XFree(name);
    EXPECT_TRUE(pumpUntil([&] { return showsComposition(); }));

    ShowWindow(FWnd, SW_HIDE);
    XWindowAttributes a{};
    EXPECT_TRUE(
        pumpUntil([&] { return XGetWindowAttributes(dpy(), FWin, &a) && a.map_state == IsUnmapped; }));
    DestroyWindow(FWnd);
    // The server takes the two connections' requests in its own order.
    const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // BadWindow expected
    EXPECT_TRUE(Eventually([&] { return !XGetWindowAttributes(dpy(), FWin, &a); }))
        << "the X window outlived the window";
    XSync(dpy(), False);
    XSetErrorHandler(previous);
}

TEST_F(PresenterMessages, TimersAndPostedMessagesRunWhileWaitingForTheDisplay) {
    SetTimer(FWnd, 7, 40, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return seen(WM_TIMER).size() >= 3; }));
    KillTimer(FWnd, 7);

    // No timer at all: the wait ends only for the display or for a message
    // posted from another thread.  A watchdog moves the pointer after a few
    // seconds, so a lost wake-up fails the test instead of hanging it.
    std::atomic<bool> done{false};
    const std::string name = FX.GetName();
    std::thread poster([&] {
        std::this_thread::sleep_for(100ms);
        PostMessage(FWnd, WM_APP, 42, 0);
    });
    std::thread watchdog([&] {
        for (int i = 0; i < 100 && !done; ++i) std::this_thread::sleep_for(30ms);
        if (done) return;
        if (Display* d = XOpenDisplay(name.c_str())) {
            XTestFakeMotionEvent(d, DefaultScreen(d), 5, 5, 0);
            XCloseDisplay(d);
        }
    });
    const auto start = std::chrono::steady_clock::now();
    MSG msg;
    while (!saw(WM_APP) && std::chrono::steady_clock::now() - start < 5s) {
        WaitMessage();
        while (PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(msg);
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    done = true;
    poster.join();
    watchdog.join();
    ASSERT_TRUE(saw(WM_APP));
    EXPECT_EQ(seen(WM_APP)[0].wParam, WPARAM{42});
    EXPECT_LT(waited, 2s) << "the posted message did not wake the wait";
}

TEST_F(PresenterMessages, TheCloseButtonSendsWmClose) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = FWin;
    ev.xclient.message_type = XInternAtom(dpy(), "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy(), "WM_DELETE_WINDOW", False));
    XSendEvent(dpy(), FWin, False, NoEventMask, &ev);
    EXPECT_TRUE(pumpUntil([&] { return !IsWindow(FWnd); }));
    EXPECT_TRUE(saw(WM_CLOSE));
}

// The X window's bounding shape follows the window's region: set, changed
// and removed again.
TEST_F(PresenterMessages, WindowRegionBecomesTheXShape) {
    int shapeEvent = 0, shapeError = 0;
    if (!XShapeQueryExtension(dpy(), &shapeEvent, &shapeError))
        GTEST_SKIP() << "the X server offers no Shape extension";
    // The pixels of the X shape, in window coordinates.
    auto xShape = [&] {
        int count = 0, ordering = 0;
        XRectangle* rects = XShapeGetRectangles(dpy(), FWin, ShapeBounding, &count, &ordering);
        std::vector<TRect> out;
        for (int i = 0; i < count; ++i)
            out.push_back(Bounds(rects[i].x, rects[i].y, rects[i].width, rects[i].height));
        if (rects) XFree(rects);
        return TRegionData::FromRects(out);
    };
    const TPoint corners[] = {{0, 0}, {120, 0}, {0, 90}};
    HRGN region = CreatePolygonRgn(corners, 3, ALTERNATE);
    const TRegionData triangle = region->Data;
    ASSERT_EQ(SetWindowRgn(FWnd, region, true), 1);
    EXPECT_TRUE(pumpUntil([&] { return xShape() == triangle; }));

    // A region reaching past the window is cut to it.
    ASSERT_EQ(SetWindowRgn(FWnd, CreateRectRgn(-20, 10, 100, 500), true), 1);
    EXPECT_TRUE(pumpUntil([&] { return xShape() == TRegionData(Rect(0, 10, 100, 200)); }));

    ASSERT_EQ(SetWindowRgn(FWnd, nullptr, true), 1);
    EXPECT_TRUE(pumpUntil([&] { return xShape() == TRegionData(Rect(0, 0, 300, 200)); }));
}

// Drop-downs (children made parentless) and captionless tool windows (tips)
// show exactly in place, take clicks, and never get the X keyboard focus or
// the activation; the window with the focus keeps its keys.
TEST_F(PresenterMessages, PopupsShowInPlaceWithoutTakingTheFocus) {
    SetFocus(FWnd);
    const HWND list = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClass, u"DropDown",
                                     WS_CHILD | WS_BORDER, 10, 10, 120, 80, FWnd, nullptr, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    SetParent(list, nullptr);
    SetWindowPos(list, nullptr, 400, 300, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    const HWND tip = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClass, u"Tip", WS_POPUP | WS_BORDER,
                                    600, 100, 80, 20, nullptr, nullptr, nullptr, nullptr);
    SetWindowPos(tip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Window xList = 0, xTip = 0;
    ASSERT_TRUE(
        pumpUntil([&] { return (xList = FX.FindWindow("DropDown")) && (xTip = FX.FindWindow("Tip")); }));
    for (Window w : {xList, xTip}) {
        XWindowAttributes a;
        ASSERT_TRUE(XGetWindowAttributes(dpy(), w, &a));
        EXPECT_TRUE(a.override_redirect);
        XWMHints* hints = XGetWMHints(dpy(), w);
        ASSERT_NE(hints, nullptr);
        EXPECT_FALSE(hints->input);
        XFree(hints);
    }
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(FX.Geometry(xList, x, y, w, h));
    EXPECT_EQ(Bounds(x, y, w, h), Bounds(400, 300, 120, 80));
    ASSERT_TRUE(FX.Geometry(xTip, x, y, w, h));
    EXPECT_EQ(Bounds(x, y, w, h), Bounds(600, 100, 80, 20));

    XTestFakeMotionEvent(dpy(), DefaultScreen(dpy()), 420, 320, 0);
    button(1);
    ASSERT_TRUE(pumpUntil([&] { return saw(WM_LBUTTONUP); }));
    ASSERT_EQ(seen(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(seen(WM_LBUTTONDOWN)[0].hwnd, list);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy(), &focus, &revert);
    EXPECT_NE(focus, xList);
    EXPECT_NE(focus, xTip);
    EXPECT_EQ(GetActiveWindow(), FWnd);
    EXPECT_EQ(GetFocus(), FWnd);
    DestroyWindow(list);
    DestroyWindow(tip);
}

// While the presenter is installed the process's clipboard is the
// display's; once it is removed the clipboard is in-process again.
TEST_F(PresenterMessages, TheClipboardIsTheDisplaysWhileThePresenterIsInstalled) {
    if (access(testx11::kXclipPath, X_OK) != 0)
        GTEST_SKIP() << "xclip is not installed: scripts/install-deps installs it";
    Clipboard().SetAsText(u"复制 copied");
    std::string out;
    EXPECT_TRUE(FX.ReadClipboard("UTF8_STRING", out));
    EXPECT_EQ(out, "复制 copied");
    ASSERT_TRUE(FX.PutOnClipboard("粘贴 pasted"));
    EXPECT_EQ(Clipboard().GetAsText(), u"粘贴 pasted");

    InstallPresenter(nullptr);
    Clipboard().SetAsText(u"in-process");
    EXPECT_EQ(Clipboard().GetAsText(), u"in-process");
    EXPECT_TRUE(FX.ReadClipboard("UTF8_STRING", out));
    EXPECT_EQ(out, "粘贴 pasted") << "the display's clipboard stays another program's";
    Clipboard().Clear();
}

}  // namespace
}  // namespace kiv
