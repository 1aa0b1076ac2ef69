// Window records: creation and destruction messages, stale handles,
// geometry with frames and scroll bars, properties, z-order, subclassing.
#include "WindowsTestUtil.h"

namespace kiv::test {
namespace {

class WindowManagerTest : public WindowsTest {};

// The last check finds one window: the destroyed one is no longer counted, and a new one never
// reuses the old handle.
TEST_F(WindowManagerTest, DestroyedHandleIsDeadAndIgnored) {
    HWND h = TopLevel(0, 0, 100, 100);
    ASSERT_TRUE(IsWindow(h));
    EXPECT_TRUE(DestroyWindow(h));
    EXPECT_FALSE(IsWindow(h));
    // Every call with the stale handle fails softly.
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
    EXPECT_FALSE(InvalidateRect(h, nullptr, true));
    EXPECT_FALSE(SetWindowPos(h, nullptr, 1, 1, 1, 1, 0));
    TRect r;
    EXPECT_FALSE(GetWindowRect(h, r));
    EXPECT_EQ(SetFocus(h), nullptr);
    EXPECT_FALSE(DestroyWindow(h));
    // A new window never gets the old handle back.
    HWND again = TopLevel(0, 0, 100, 100);
    EXPECT_NE(again, h);
    EXPECT_EQ(WindowSystem::WindowCount(), 1);
}

// `WM_DESTROY` goes parent, child, grandchild. `WM_NCDESTROY` then goes the other way, grandchild,
// child, parent, for six messages in all.
TEST_F(WindowManagerTest, DestroyOrderParentFirstThenChildrenFirst) {
    HWND parent = TopLevel(0, 0, 200, 200);
    HWND child = Child(parent, 10, 10, 50, 50);
    HWND grandchild = Child(child, 1, 1, 10, 10);
    Log().clear();
    DestroyWindow(parent);
    auto seq = Filtered({WM_DESTROY, WM_NCDESTROY});
    ASSERT_EQ(seq.size(), 6u);
    EXPECT_EQ(seq[0].Window, parent);
    EXPECT_EQ(seq[0].Msg, static_cast<UINT>(WM_DESTROY));
    EXPECT_EQ(seq[1].Window, child);
    EXPECT_EQ(seq[2].Window, grandchild);
    EXPECT_EQ(seq[3].Window, grandchild);
    EXPECT_EQ(seq[3].Msg, static_cast<UINT>(WM_NCDESTROY));
    EXPECT_EQ(seq[4].Window, child);
    EXPECT_EQ(seq[5].Window, parent);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(grandchild));
}

// Destroying the child drops its focus, its capture and its queued message. The message posted to
// `top` is still delivered.
TEST_F(WindowManagerTest, DestroyClearsFocusCaptureAndQueuedMessages) {
    HWND top = TopLevel(0, 0, 200, 200);
    HWND child = Child(top, 0, 0, 50, 50);
    SetFocus(child);
    SetCapture(child);
    PostMessage(child, WM_USER + 1, 0, 0);
    PostMessage(top, WM_USER + 2, 0, 0);
    DestroyWindow(child);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    Log().clear();
    Pump();
    auto seen = Filtered({WM_USER + 1, WM_USER + 2});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Window, top);
}

// Each child is destroyed before the next is made. The cases show the sizes: a border takes 1
// pixel per side, a client edge 2, and each scroll bar 17 (200 - 17 = 183). With both bars and an
// edge, 200 - 4 - 17 = 179 and 100 - 4 - 17 = 79.
TEST_F(WindowManagerTest, ClientAreaLosesBordersAndScrollBars) {
    struct Case {
        const char* name;
        DWORD style;
        DWORD exStyle;
        TRect client;  // expected client rectangle of a 200 x 100 window
    };
    const Case cases[] = {
        {"plain", WS_CHILD, 0, Rect(0, 0, 200, 100)},
        {"border", WS_CHILD | WS_BORDER, 0, Rect(0, 0, 198, 98)},
        {"client edge", WS_CHILD, WS_EX_CLIENTEDGE, Rect(0, 0, 196, 96)},
        {"vertical bar", WS_CHILD | WS_VSCROLL, 0, Rect(0, 0, 183, 100)},
        {"both bars and edge", WS_CHILD | WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE, Rect(0, 0, 179, 79)},
    };
    HWND top = TopLevel(0, 0, 400, 400);
    for (const Case& c : cases) {
        HWND h = Child(top, 5, 5, 200, 100, c.style, c.exStyle);
        TRect r;
        ASSERT_TRUE(GetClientRect(h, r)) << c.name;
        EXPECT_EQ(r, c.client) << c.name;
        DestroyWindow(h);
    }
}

TEST_F(WindowManagerTest, CoordinatesMapThroughParents) {
    HWND top = TopLevel(100, 50, 400, 300, WS_POPUP | WS_VISIBLE | WS_BORDER);
    HWND child = Child(top, 10, 20, 100, 100, WS_CHILD | WS_VISIBLE, WS_EX_CLIENTEDGE);
    TPoint p{0, 0};
    ClientToScreen(child, p);
    // 100 + 1 (border) + 10 + 2 (edge), 50 + 1 + 20 + 2
    EXPECT_EQ(p, (TPoint{113, 73}));
    ScreenToClient(child, p);
    EXPECT_EQ(p, (TPoint{0, 0}));
    TPoint q{5, 5};
    // The mapping goes into the top window's client coordinates, which exclude its border: 5 + 10
    // + 2 = 17 and 5 + 20 + 2 = 27.
    MapWindowPoints(child, top, &q, 1);
    EXPECT_EQ(q, (TPoint{17, 27}));
    TRect w;
    // The window rectangle includes the client edge: it starts at 100 + 1 + 10 = 111 and 50 + 1 +
    // 20 = 71, and spans 100 x 100.
    GetWindowRect(child, w);
    EXPECT_EQ(w, Rect(111, 71, 211, 171));
    EXPECT_EQ(WindowFromPoint(TPoint{150, 100}), child);
    EXPECT_EQ(WindowFromPoint(TPoint{400, 300}), top);
    // A point outside every window maps to the desktop. A hidden child is skipped, so its point
    // falls to its parent.
    EXPECT_EQ(WindowFromPoint(TPoint{1000, 1000}), GetDesktopWindow());
    ShowWindow(child, SW_HIDE);
    EXPECT_EQ(WindowFromPoint(TPoint{150, 100}), top);
}

// The work area is the 1920 x 1080 desktop less 40 pixels at the bottom.
TEST_F(WindowManagerTest, DesktopAndWorkArea) {
    TRect r;
    GetWindowRect(GetDesktopWindow(), r);
    EXPECT_EQ(r, Rect(0, 0, 1920, 1080));
    EXPECT_EQ(GetWorkArea(), Rect(0, 0, 1920, 1040));
}

// Names compare without case, so setting "owner" replaces the value stored under "Owner".
// `RemoveProp` returns the value it removes.
TEST_F(WindowManagerTest, PropertiesByNameIgnoringCase) {
    HWND h = TopLevel(0, 0, 10, 10);
    int a = 1, b = 2;
    EXPECT_TRUE(SetProp(h, u"Owner", &a));
    EXPECT_EQ(GetProp(h, u"OWNER"), &a);
    SetProp(h, u"owner", &b);
    EXPECT_EQ(GetProp(h, u"Owner"), &b);
    EXPECT_EQ(RemoveProp(h, u"Owner"), &b);
    EXPECT_EQ(GetProp(h, u"Owner"), nullptr);
}

// Child lists run top first, and a newly made child starts on top. `HWND_TOP` and `HWND_BOTTOM`
// reorder the list, which changes both `WindowFromPoint` in the overlap and `GW_HWNDNEXT`.
TEST_F(WindowManagerTest, ZOrderFollowsSetWindowPos) {
    HWND top = TopLevel(0, 0, 300, 300);
    HWND a = Child(top, 0, 0, 100, 100);
    HWND b = Child(top, 50, 50, 100, 100);
    EXPECT_EQ(GetChildWindows(top), (std::vector<HWND>{b, a}));  // newest on top
    EXPECT_EQ(WindowFromPoint(TPoint{60, 60}), b);
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetChildWindows(top), (std::vector<HWND>{a, b}));
    EXPECT_EQ(WindowFromPoint(TPoint{60, 60}), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetTopWindow(top), b);
}

// A real move sends the position-changing, position-changed, move and size messages in that order.
// The size message packs width 150 low and height 60 high. Repeating the same rectangle sends no
// move or size message.
TEST_F(WindowManagerTest, MoveSendsPositionAndSizeMessages) {
    HWND h = TopLevel(0, 0, 100, 100);
    Log().clear();
    MoveWindow(h, 10, 20, 150, 60, true);
    auto seq = Filtered({WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE});
    ASSERT_EQ(seq.size(), 4u);
    EXPECT_EQ(seq[0].Msg, static_cast<UINT>(WM_WINDOWPOSCHANGING));
    EXPECT_EQ(seq[1].Msg, static_cast<UINT>(WM_WINDOWPOSCHANGED));
    EXPECT_EQ(seq[2].Msg, static_cast<UINT>(WM_MOVE));
    EXPECT_EQ(seq[3].Msg, static_cast<UINT>(WM_SIZE));
    EXPECT_EQ(seq[3].LParam, MAKELPARAM(150, 60));
    Log().clear();
    MoveWindow(h, 10, 20, 150, 60, true);  // no change, no messages
    EXPECT_TRUE(Filtered({WM_MOVE, WM_SIZE}).empty());
}

// A subclass procedure that counts WM_USER and hands everything on.
WNDPROC gOldProc = nullptr;
int gSubclassSeen = 0;
// `WM_USER` adds 7 to what the previous procedure returns. Every other message passes through
// unchanged.
LRESULT SubclassProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_USER) {
        ++gSubclassSeen;
        return 7 + CallWindowProc(gOldProc, hwnd, msg, w, l);
    }
    return CallWindowProc(gOldProc, hwnd, msg, w, l);
}

// The reaction makes the recording procedure answer `WM_USER` with 100, so the subclassed window
// returns 107. `SetWindowLongPtr` returns the procedure it replaces, here `RecorderProc`, and
// putting that back restores the plain 100.
TEST_F(WindowManagerTest, SubclassingChainsToThePreviousProcedure) {
    HWND h = TopLevel(0, 0, 10, 10);
    Reactions()[h] = [](UINT msg, WPARAM, LPARAM, LRESULT& r) {
        if (msg != WM_USER) return false;
        r = 100;
        return true;
    };
    gSubclassSeen = 0;
    gOldProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
    EXPECT_EQ(gOldProc, RecorderProc);
    Log().clear();
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 107);
    EXPECT_EQ(gSubclassSeen, 1);
    EXPECT_EQ(Filtered({WM_USER}).size(), 1u);  // the old procedure still ran
    SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gOldProc));
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 100);
}

// A class whose `WM_CREATE` returns -1 yields a null handle and leaves no window counted. An
// unregistered class name also yields null.
TEST_F(WindowManagerTest, CreateRefusedByWmCreateGivesNoWindow) {
    WNDCLASS wc;
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_CREATE) return -1;
        return DefWindowProc(h, m, w, l);
    };
    wc.lpszClassName = u"Refuser";
    RegisterClass(wc);
    EXPECT_EQ(CreateWindowEx(0, u"Refuser", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(WindowSystem::WindowCount(), 0);
    EXPECT_EQ(
        CreateWindowEx(0, u"NoSuchClass", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
        nullptr);
}

}  // namespace
}  // namespace kiv::test
