// Characters typed the way typing tools send them: for each character a
// spare key code is given its keysym, pressed and released, and mapped back
// to nothing once the press has been read.  The program is busy meanwhile
// (its loop does not run until the whole string is sent), and still every
// character reaches the shown window as WM_CHAR: each press is read with the
// mapping it was sent with, however late the program's loop takes it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Strings.h"
#include "platform/graphics/Colors.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Presenter.h"
#include "platform/windows/Window.h"
#include "platform/x11/X11Presenter.h"

// X headers after the platform's: their macros must not reach it.
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "InProcessPresenter.h"

namespace kiv {
namespace {

using namespace std::chrono_literals;

WideString gTyped;
std::vector<UINT> gOrder;  // mouse buttons and characters as they came

LRESULT typedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CHAR) gTyped.push_back(static_cast<char16_t>(wParam));
    if (msg == WM_CHAR || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP) gOrder.push_back(msg);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class RemappedKeys : public testx11::XTestPresenterTest {
protected:
    void SetUp() override {
        XTestPresenterTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        WNDCLASS wc;
        wc.lpfnWndProc = typedProc;
        wc.hbrBackground = clWindow;
        wc.lpszClassName = u"KivRemappedKeys";
        RegisterClass(wc);
        FWnd = CreateWindowEx(0, u"KivRemappedKeys", u"Remapped keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                              50, 400, 120, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(FWnd, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return FX.FindWindow("Remapped keys") != 0; }))
            << "the form did not appear on the display";
        ::Window w = FX.FindWindow("Remapped keys");
        int x = 0, y = 0, width = 0, height = 0;
        ASSERT_TRUE(FX.Geometry(w, x, y, width, height));
        // The pointer rests on the form, so that keys go to it.
        XTestFakeMotionEvent(dpy(), DefaultScreen(dpy()), x + 200, y + 60, 0);
        XSync(dpy(), False);
        pumpUntil([] { return false; }, 100ms);
    }
    void TearDown() override {
        if (IsWindow(FWnd)) DestroyWindow(FWnd);
        XTestPresenterTest::TearDown();
    }

    // A key code that has no keysym; 0 when the keyboard has none free.
    KeyCode spareKey() {
        int minCode = 0, maxCode = 0, perCode = 0;
        XDisplayKeycodes(dpy(), &minCode, &maxCode);
        KeySym* map =
            XGetKeyboardMapping(dpy(), static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
        if (!map) return 0;
        KeyCode spare = 0;
        for (int code = maxCode; code >= minCode && !spare; --code) {
            bool empty = true;
            for (int k = 0; k < perCode; ++k)
                empty = empty && map[(code - minCode) * perCode + k] == NoSymbol;
            if (empty) spare = static_cast<KeyCode>(code);
        }
        XFree(map);
        return spare;
    }

    // Types text through one spare key code, as careful typing tools do,
    // without running the program's loop: a key event carries only its code,
    // so the code is mapped back (or to the next character) only once the
    // key reader has read the press and the release.
    void typeThroughSpareKey(const std::u16string& text) {
        const KeyCode spare = spareKey();
        ASSERT_NE(spare, 0) << "no free key code";
        for (char16_t c : text) {
            KeySym sym = c < 0x100 ? static_cast<KeySym>(c) : 0x01000000 + static_cast<KeySym>(c);
            XChangeKeyboardMapping(dpy(), spare, 1, &sym, 1);
            XSync(dpy(), False);
            const unsigned long before = x11::KeyEventsRead();
            XTestFakeKeyEvent(dpy(), spare, True, 0);
            XTestFakeKeyEvent(dpy(), spare, False, 0);
            XSync(dpy(), False);
            const auto until = std::chrono::steady_clock::now() + 20s;
            while (x11::KeyEventsRead() - before < 2 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(1ms);
            ASSERT_GE(x11::KeyEventsRead() - before, 2u) << "the key reader did not read the key";
            KeySym none = NoSymbol;
            XChangeKeyboardMapping(dpy(), spare, 1, &none, 1);
            XSync(dpy(), False);
        }
    }

    HWND FWnd = nullptr;
};

TEST_F(RemappedKeys, EveryCharacterArrivesWhileTheProgramIsBusy) {
    struct Case {
        const char* Name;
        std::u16string Text;
    };
    const Case cases[] = {
        {"Accented", u"éüßàçñ€ éüßàçñ€"},
        {"Chinese", u"我们在这里测试一下中文输入法是否能够正确地接收每一个字符。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        pumpUntil([] { return false; }, 50ms);
        gTyped.clear();
        typeThroughSpareKey(c.Text);
        pumpUntil([&] { return gTyped.size() >= c.Text.size(); });
        pumpUntil([] { return false; }, 100ms);  // nothing more comes
        EXPECT_EQ(Utf16ToUtf8(gTyped), Utf16ToUtf8(c.Text));
    }
}

TEST_F(RemappedKeys, AKeyPressedRightAfterAClickComesAfterIt) {
    // Keys are read apart from the mouse; the two keep the order they were sent in.
    KeyCode a = XKeysymToKeycode(dpy(), XK_a);
    for (int round = 0; round < 3; ++round) {
        gOrder.clear();
        XTestFakeButtonEvent(dpy(), 1, True, 0);
        XTestFakeButtonEvent(dpy(), 1, False, 0);
        XTestFakeKeyEvent(dpy(), a, True, 0);
        XTestFakeKeyEvent(dpy(), a, False, 0);
        XSync(dpy(), False);
        std::this_thread::sleep_for(50ms);
        pumpUntil([] { return gOrder.size() >= 3; });
        EXPECT_EQ(gOrder, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_CHAR})) << "round " << round;
    }
}

}  // namespace
}  // namespace kiv
