// Focus and capture transitions with their messages, key and button state
// kept from the delivered messages, the double-click rule, typed text and the
// wheel, as the test input helpers deliver them.
#include "WindowsTestUtil.h"
#include "platform/windows/Input.h"
#include "platform/windows/TestInput.h"

namespace kiv::test {
namespace {

class InputTest : public WindowsTest {};

TEST_F(InputTest, FocusMovesWithKillThenSetFocus) {
    HWND top = TopLevel(0, 0, 300, 300);
    HWND a = Child(top, 0, 0, 50, 50);
    HWND b = Child(top, 60, 0, 50, 50);
    SetFocus(a);
    Log().clear();
    EXPECT_EQ(SetFocus(b), a);
    auto seq = Filtered({WM_SETFOCUS, WM_KILLFOCUS});
    ASSERT_EQ(seq.size(), 2u);
    EXPECT_EQ(seq[0].Window, a);
    EXPECT_EQ(seq[0].Msg, static_cast<UINT>(WM_KILLFOCUS));
    EXPECT_EQ(reinterpret_cast<HWND>(seq[0].WParam), b);
    EXPECT_EQ(seq[1].Window, b);
    EXPECT_EQ(seq[1].Msg, static_cast<UINT>(WM_SETFOCUS));
    EXPECT_EQ(reinterpret_cast<HWND>(seq[1].WParam), a);
    EXPECT_EQ(GetFocus(), b);
    Log().clear();
    SetFocus(b);  // already focused: nothing happens
    EXPECT_TRUE(Filtered({WM_SETFOCUS, WM_KILLFOCUS}).empty());
}

TEST_F(InputTest, FocusInAnotherTopLevelWindowActivatesIt) {
    HWND one = TopLevel(0, 0, 100, 100);
    HWND two = TopLevel(200, 0, 100, 100);
    HWND child = Child(two, 0, 0, 10, 10);
    SetActiveWindow(one);
    SetFocus(child);
    EXPECT_EQ(GetActiveWindow(), two);
    EXPECT_EQ(GetFocus(), child);
    auto acts = Filtered({WM_ACTIVATE});
    ASSERT_GE(acts.size(), 2u);
    EXPECT_EQ(acts[acts.size() - 2].Window, one);
    EXPECT_EQ(LOWORD(acts[acts.size() - 2].WParam), WA_INACTIVE);
    EXPECT_EQ(acts.back().Window, two);
}

TEST_F(InputTest, DisablingTheFocusedWindowTakesTheFocusAway) {
    HWND top = TopLevel(0, 0, 100, 100);
    HWND a = Child(top, 0, 0, 50, 50);
    SetFocus(a);
    EnableWindow(a, false);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(InputTest, CaptureGetsMouseInputOutsideItsWindow) {
    HWND top = TopLevel(0, 0, 300, 300);
    HWND a = Child(top, 0, 0, 50, 50);
    HWND b = Child(top, 100, 100, 50, 50);
    SetCapture(a);
    Log().clear();
    TestInput::MouseMove(top, TPoint{120, 120});  // over b
    auto moves = Filtered({WM_MOUSEMOVE});
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].Window, a);
    EXPECT_EQ(LParamToPoint(moves[0].LParam), (TPoint{120, 120}));  // a's client coordinates
    // Taking the capture away tells the old holder.
    Log().clear();
    SetCapture(b);
    auto changed = Filtered({WM_CAPTURECHANGED});
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].Window, a);
    Log().clear();
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    ASSERT_EQ(Filtered({WM_CAPTURECHANGED}).size(), 1u);
    EXPECT_EQ(Filtered({WM_CAPTURECHANGED})[0].Window, b);
}

TEST_F(InputTest, MessageBoxCancelsTheCaptureHoldersMode) {
    HWND top = TopLevel(0, 0, 100, 100);
    SetCapture(top);
    Log().clear();
    MessageBox(top, u"text", u"caption", MB_OK);
    EXPECT_EQ(Filtered({WM_CANCELMODE}).size(), 1u);
    EXPECT_EQ(GetCapture(), nullptr);  // the default handling releases it
}

TEST_F(InputTest, KeyStateFollowsDeliveredMessages) {
    HWND top = TopLevel(0, 0, 100, 100);
    SetFocus(top);
    SystemInput::Key(VK_SHIFT, true);
    // The async state changes at once; the message state when the key arrives.
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    Pump();
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    TestInput::KeyUp(VK_SHIFT);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    // Caps lock toggles on each press.
    TestInput::KeyPress(VK_CAPITAL);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    TestInput::KeyPress(VK_CAPITAL);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
}

// A display's focus change waits behind the keys queued before it: they
// reach the window they were typed into, however late the loop takes them;
// a key typed after the loss reaches no window, and once the display gives
// the focus back, the keys after that arrive again (at the window itself: a
// bare window keeps no focused child).
TEST_F(InputTest, DisplayFocusChangesWaitBehindTheKeysBeforeThem) {
    HWND top = TopLevel(0, 0, 100, 100);
    HWND edit = Child(top, 0, 0, 50, 50);
    SetFocus(edit);
    Log().clear();
    for (Word vk : {Word('7'), Word('8')}) {
        SystemInput::Key(vk, true);
        SystemInput::Key(vk, false);
    }
    SystemInput::DisplayFocus(top, false);
    SystemInput::Key('9', true);
    SystemInput::Key('9', false);
    SystemInput::DisplayFocus(top, true);
    SystemInput::Key('0', true);
    SystemInput::Key('0', false);
    EXPECT_EQ(GetActiveWindow(), top);  // the loss waits for the loop
    Pump();
    std::vector<std::string> seen;
    for (const Logged& l : Filtered({WM_KEYDOWN, WM_ACTIVATE})) {
        if (l.Msg == WM_KEYDOWN)
            seen.push_back(std::string(1, static_cast<char>(l.WParam)) +
                           (l.Window == edit ? " in edit" : " in top"));
        else
            seen.push_back(LOWORD(l.WParam) == WA_INACTIVE ? "inactive" : "active");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"7 in edit", "8 in edit", "inactive", "active", "0 in top"}));
    EXPECT_EQ(GetActiveWindow(), top);
}

TEST_F(InputTest, KeyPressIsKeyDownCharKeyUp) {
    HWND top = TopLevel(0, 0, 100, 100);
    SetFocus(top);
    Log().clear();
    TestInput::KeyPress('A', ssShift);
    auto seq = Filtered({WM_KEYDOWN, WM_CHAR, WM_KEYUP});
    ASSERT_EQ(seq.size(), 5u);  // Shift down, A down, 'A', A up, Shift up
    EXPECT_EQ(seq[0].WParam, VK_SHIFT);
    EXPECT_EQ(seq[1].Msg, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(seq[1].WParam, static_cast<WPARAM>('A'));
    EXPECT_EQ(seq[2].Msg, static_cast<UINT>(WM_CHAR));
    EXPECT_EQ(seq[2].WParam, static_cast<WPARAM>(u'A'));
    EXPECT_EQ(seq[3].Msg, static_cast<UINT>(WM_KEYUP));
    // Ctrl+C types the control character 3.
    Log().clear();
    TestInput::KeyPress('C', ssCtrl);
    auto chars = Filtered({WM_CHAR});
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].WParam, 3u);
}

TEST_F(InputTest, TypedTextArrivesAsCharacters) {
    HWND top = TopLevel(0, 0, 100, 100);
    SetFocus(top);
    Log().clear();
    TestInput::TypeText(u"a1:发票");
    std::u16string typed;
    for (const Logged& l : Filtered({WM_CHAR})) typed += static_cast<char16_t>(l.WParam);
    EXPECT_EQ(typed, u"a1:发票");
    EXPECT_EQ(Filtered({WM_KEYDOWN}).size(), 4u);  // a, 1, Shift and ; for ':'; none for the CJK characters
}

TEST_F(InputTest, DoubleClickRule) {
    struct Case {
        const char* name;
        Int64 gapMs;
        int dx;
        bool classDblClks;
        bool expectDouble;
    };
    const Case cases[] = {
        {"quick second press", 100, 0, true, true},  {"at the time limit", 500, 0, true, true},
        {"too slow", 501, 0, true, false},           {"moved two pixels", 100, 2, true, true},
        {"moved three pixels", 100, 3, true, false}, {"class without CS_DBLCLKS", 100, 0, false, false},
    };
    WNDCLASS plain;
    plain.lpfnWndProc = RecorderProc;
    plain.lpszClassName = u"NoDblClks";
    RegisterClass(plain);
    for (const Case& c : cases) {
        HWND h = c.classDblClks ? TopLevel(0, 0, 100, 100)
                                : CreateWindowEx(0, u"NoDblClks", u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                                                 nullptr, nullptr, nullptr, nullptr);
        Log().clear();
        TestInput::Click(h, TPoint{10, 10});
        Clock::Advance(c.gapMs);
        TestInput::Click(h, TPoint{10 + c.dx, 10});
        auto seq = Filtered({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK});
        ASSERT_EQ(seq.size(), 2u) << c.name;
        EXPECT_EQ(seq[1].Msg == WM_LBUTTONDBLCLK, c.expectDouble) << c.name;
        DestroyWindow(h);
        Clock::Advance(10000);
    }
}

TEST_F(InputTest, ThirdPressStartsOver) {
    HWND h = TopLevel(0, 0, 100, 100);
    Log().clear();
    TestInput::DoubleClick(h, TPoint{5, 5});
    TestInput::Click(h, TPoint{5, 5});
    auto seq = Filtered({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONUP});
    std::vector<UINT> msgs;
    for (auto& l : seq) msgs.push_back(l.Msg);
    EXPECT_EQ(msgs, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                                       WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(InputTest, ClickHitTestsAndSetsTheCursorFirst) {
    HWND h = TopLevel(10, 10, 100, 100);
    Log().clear();
    TestInput::Click(h, TPoint{20, 30}, mbLeft, ssCtrl);
    std::vector<UINT> msgs;
    for (auto& l : Filtered({WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONDOWN, WM_LBUTTONUP}))
        msgs.push_back(l.Msg);
    EXPECT_EQ(msgs, (std::vector<UINT>{WM_NCHITTEST, WM_SETCURSOR, WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONDOWN,
                                       WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONUP}));
    auto down = Filtered({WM_LBUTTONDOWN});
    EXPECT_EQ(LParamToPoint(down[0].LParam), (TPoint{20, 30}));
    EXPECT_EQ(down[0].WParam, MK_LBUTTON | MK_CONTROL);
    EXPECT_EQ(KeysToShiftState(down[0].WParam), ssLeft | ssCtrl);
    TPoint p;
    GetCursorPos(p);
    EXPECT_EQ(p, (TPoint{30, 40}));
}

TEST_F(InputTest, WheelGoesToTheFocusAndUpToItsParent) {
    HWND top = TopLevel(0, 0, 200, 200);
    HWND child = Child(top, 0, 0, 100, 100);
    SetFocus(child);
    Log().clear();
    TestInput::Wheel(child, TPoint{5, 5}, -WHEEL_DELTA);
    auto wheels = Filtered({WM_MOUSEWHEEL});
    ASSERT_EQ(wheels.size(), 2u);  // the child does not take it, so its parent gets it
    EXPECT_EQ(wheels[0].Window, child);
    EXPECT_EQ(wheels[1].Window, top);
    EXPECT_EQ(static_cast<SmallInt>(HIWORD(wheels[0].WParam)), -WHEEL_DELTA);
}

// The wheel goes to the focus while the pointer is over the focus's own
// window; over another window of its own (a tool window beside it) it goes to
// the window under the pointer, without a click to activate it first.  Pop-up
// lists, disabled windows and a held mouse leave it to the focus.
TEST_F(InputTest, WheelOverAnotherCaptionedWindowGoesThere) {
    const DWORD captioned = WS_POPUP | WS_VISIBLE | WS_CAPTION;
    HWND main = TopLevel(0, 0, 300, 300, captioned);
    HWND edit = Child(main, 10, 40, 100, 30);
    Child(main, 10, 100, 100, 100);  // another control of the active window
    HWND tool = TopLevel(400, 0, 200, 300, captioned, WS_EX_TOOLWINDOW);
    HWND list = Child(tool, 10, 40, 150, 200);
    TopLevel(700, 0, 100, 100);  // a pop-up without a caption
    HWND off = TopLevel(0, 400, 200, 200, captioned);
    EnableWindow(off, false);
    struct Case {
        const char* Name;
        TPoint Screen;
        bool Captured;
        HWND Expected;
    };
    const Case cases[] = {
        {"over the focus", {30, 60}, false, edit},
        {"over another control of the active window", {50, 150}, false, edit},
        {"over a control of a tool window", {450, 100}, false, list},
        {"over a pop-up", {750, 50}, false, edit},
        {"over a disabled window", {100, 500}, false, edit},
        {"over a tool window while the mouse is held", {450, 100}, true, edit},
        {"over no window", {1500, 900}, false, edit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetActiveWindow(main);
        SetFocus(edit);
        if (c.Captured) SetCapture(edit);
        Pump();
        Log().clear();
        SystemInput::MouseMove(c.Screen);
        SystemInput::MouseWheel(-WHEEL_DELTA, c.Screen);
        Pump();
        auto wheels = Filtered({WM_MOUSEWHEEL});
        ASSERT_FALSE(wheels.empty());
        EXPECT_EQ(wheels[0].Window, c.Expected);
        EXPECT_EQ(LParamToPoint(wheels[0].LParam), c.Screen);
        EXPECT_EQ(GetActiveWindow(), main) << "the wheel activates nothing";
        EXPECT_EQ(GetFocus(), edit);
        ReleaseCapture();
    }
}

}  // namespace
}  // namespace kiv::test
