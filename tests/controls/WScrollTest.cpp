// The scroll-bar skin: bar rectangles per style, parts and hit tests, the
// bar controls over a skinned window, pressing and dragging, the track
// position reported while dragging, taking the skin off again, and a combo
// box's list skinned when it opens over a skinned window.
#include <gtest/gtest.h>

#include "controls/WScroll.h"
#include "platform/controls/ComboBox.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/windows/Forms.h"
#include "platform/windows/FunctionSlots.h"
#include "platform/windows/TestInput.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv {
namespace {

class WScrollTest : public test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        Parent = CreateWindowEx(0, u"Recorder", u"", WS_OVERLAPPED | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                                nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        ClearSystemMetricOverrides();
        WindowsTest::TearDown();
    }
    HWND Child(DWORD style, DWORD exStyle = 0) {
        HWND h = CreateWindowEx(exStyle, u"Recorder", u"", WS_CHILD | WS_VISIBLE | style, 10, 10, 200, 100,
                                Parent, nullptr, nullptr, nullptr);
        if (style & WS_VSCROLL) SetRange(h, SB_VERT, 0, 999, 100, 0);
        if (style & WS_HSCROLL) SetRange(h, SB_HORZ, 0, 499, 100, 0);
        return h;
    }
    static void SetRange(HWND h, int bar, int min, int max, UINT page, int pos) {
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        si.nMin = min;
        si.nMax = max;
        si.nPage = page;
        si.nPos = pos;
        SetScrollInfo(h, bar, si, false);
    }
    static int Pos(HWND h, int bar) { return GetScrollPos(h, bar); }
    HWND Parent = nullptr;
};

TEST_F(WScrollTest, BarRectanglesPerStyle) {
    struct Case {
        const char* Name;
        DWORD Style, ExStyle;
        TRect H, V, Corner;
    };
    const Case cases[] = {
        {"both bars", WS_HSCROLL | WS_VSCROLL, 0, Rect(0, 83, 183, 100), Rect(183, 0, 200, 83),
         Rect(183, 83, 200, 100)},
        {"vertical only", WS_VSCROLL, 0, TRect{}, Rect(183, 0, 200, 100), TRect{}},
        {"horizontal only", WS_HSCROLL, 0, Rect(0, 83, 200, 100), TRect{}, TRect{}},
        {"client edge", WS_HSCROLL | WS_VSCROLL, WS_EX_CLIENTEDGE, Rect(2, 81, 181, 98),
         Rect(181, 2, 198, 81), Rect(181, 81, 198, 98)},
        {"bar on the left", WS_HSCROLL | WS_VSCROLL, WS_EX_LEFTSCROLLBAR, Rect(17, 83, 200, 100),
         Rect(0, 0, 17, 83), Rect(0, 83, 17, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        HWND h = Child(c.Style, c.ExStyle);
        EXPECT_EQ(GetScrollBarRect(h, sbSkinHorz), c.H);
        EXPECT_EQ(GetScrollBarRect(h, sbSkinVert), c.V);
        EXPECT_EQ(GetScrollBarRect(h, sbSkinCorner), c.Corner);
        DestroyWindow(h);
    }
}

TEST_F(WScrollTest, PartsThumbAndHitTest) {
    HWND h = Child(WS_HSCROLL | WS_VSCROLL);
    SetRange(h, SB_VERT, 0, 999, 100, 450);
    const TScrollParts p = CalcScrollParts(h, sbSkinVert);
    EXPECT_EQ(p.A1, Rect(183, 0, 200, 17));
    EXPECT_EQ(p.A2, Rect(183, 66, 200, 83));
    EXPECT_EQ(p.T, Rect(183, 17, 200, 66));
    // The thumb's start: track start + position share of (track - thumb).
    const int thumb = p.H.Height();
    EXPECT_GT(thumb, 0);
    EXPECT_EQ(p.H.Top, 17 + (450 * (49 - thumb) + 450) / 900);
    struct Case {
        TPoint P;
        int Part;
    };
    const Case cases[] = {
        {{190, 5}, spUpArrow},          {{190, 75}, spDownArrow},
        {{190, 18}, spPageUp},          {{190, 64}, spPageDown},
        {{190, p.H.Top + 1}, spVThumb}, {{5, 90}, spLeftArrow},
        {{178, 90}, spRightArrow},      {{100, 50}, spNone},
    };
    for (const Case& c : cases) EXPECT_EQ(ScrollHitTest(h, c.P), c.Part) << c.P.X << "," << c.P.Y;
    // Nothing to scroll: disabled arrows and no thumb.
    SetRange(h, SB_VERT, 0, 50, 100, 0);
    SCROLLINFO keep;
    keep.fMask = SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL;
    keep.nMax = 50;
    keep.nPage = 100;
    SetScrollInfo(h, SB_VERT, keep, false);
    EXPECT_TRUE(NothingToScroll(h, sbSkinVert));
    EXPECT_EQ(CalcScrollParts(h, sbSkinVert).H.Height(), 0);
}

TEST_F(WScrollTest, SkinPlacesBarsFollowsTheWindowAndComesOff) {
    HWND h = Child(WS_HSCROLL | WS_VSCROLL);
    const WNDPROC own = reinterpret_cast<WNDPROC>(GetWindowLongPtr(h, GWL_WNDPROC));
    auto skin = std::make_unique<TWScroll>(nullptr);
    skin->InitWnd(h, wtNormal);
    skin->InitWnd(h, wtGrid);  // a second call changes nothing
    ASSERT_EQ(skin->GetWindows().size(), 1u);
    TScrollRec* rec = FindScrollRec(h);
    ASSERT_NE(rec, nullptr);
    TRect v;
    GetWindowRect(rec->VBar->GetHandle(), v);
    TRect w;
    GetWindowRect(h, w);
    EXPECT_EQ(v, Rect(w.Left + 183, w.Top, w.Left + 200, w.Top + 83));
    // Moving the window moves its bars (the window-position replacement).
    SetWindowPos(h, nullptr, 30, 40, 200, 100, SWP_NOZORDER);
    GetWindowRect(h, w);
    GetWindowRect(rec->VBar->GetHandle(), v);
    EXPECT_EQ(v.Left, w.Left + 183);
    EXPECT_EQ(v.Top, w.Top);
    // Messages still reach the window's own procedure through the subclass.
    test::Log().clear();
    SendMessage(h, WM_USER + 5, 0, 0);
    EXPECT_EQ(test::Filtered({WM_USER + 5}).size(), 1u);
    skin->UnInitWnd(h);
    EXPECT_EQ(FindScrollRec(h), nullptr);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(h, GWL_WNDPROC)), own);
    // The destructor takes the skin off what it still skins.
    skin->InitWnd(h, wtNormal);
    skin.reset();
    EXPECT_EQ(FindScrollRec(h), nullptr);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(h, GWL_WNDPROC)), own);
}

TEST_F(WScrollTest, TheCornerBetweenTheBarsTakesTheSkinColour) {
    HWND h = Child(WS_HSCROLL | WS_VSCROLL);
    Pump();
    EXPECT_EQ(RenderedPixel(h, 190, 90), ColorToPixel(clBtnFace));
    TWScroll skin(nullptr);
    skin.InitWnd(h, wtNormal);
    Pump();
    EXPECT_EQ(RenderedPixel(h, 183, 83), ColorToPixel(RGB(236, 233, 216)));
    EXPECT_EQ(RenderedPixel(h, 199, 99), ColorToPixel(RGB(236, 233, 216)));
    skin.UnInitWnd(h);
}

TEST_F(WScrollTest, ArrowsAndTrackStepTheWindow) {
    HWND h = Child(WS_VSCROLL);
    // The window follows its scroll messages by setting the position.
    test::Reactions()[h] = [h](UINT msg, WPARAM wParam, LPARAM, LRESULT&) {
        if (msg != WM_VSCROLL) return false;
        const int code = LOWORD(wParam);
        if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) {
            SCROLLINFO si;
            si.fMask = SIF_TRACKPOS;
            GetScrollInfo(h, SB_VERT, si);
            SetScrollPos(h, SB_VERT, si.nTrackPos, true);
        }
        return true;
    };
    TWScroll skin(nullptr);
    skin.InitWnd(h, wtNormal);
    HWND bar = FindScrollRec(h)->VBar->GetHandle();
    const int step = Pos(h, SB_VERT);
    EXPECT_EQ(step, 0);
    // The down arrow: one line at the release inside it.
    TestInput::Click(bar, TPoint{8, 90});
    const int line = Pos(h, SB_VERT);
    EXPECT_GT(line, 0);
    // Released outside the arrow: no step.
    TestInput::MouseDown(bar, TPoint{8, 90});
    TestInput::MouseMove(bar, TPoint{8, 40});
    TestInput::MouseUp(bar, TPoint{8, 40});
    EXPECT_EQ(Pos(h, SB_VERT), line);
    // Held: repeats after 200 ms, then every 80 ms.
    TestInput::MouseDown(bar, TPoint{8, 90});
    TestInput::AdvanceTime(199);
    EXPECT_EQ(Pos(h, SB_VERT), line);
    TestInput::AdvanceTime(1);
    EXPECT_EQ(Pos(h, SB_VERT), 2 * line);
    TestInput::AdvanceTime(160);
    EXPECT_EQ(Pos(h, SB_VERT), 4 * line);
    TestInput::MouseUp(bar, TPoint{8, 90});
    EXPECT_EQ(Pos(h, SB_VERT), 5 * line);
    // The track below the thumb: one page.
    const int before = Pos(h, SB_VERT);
    TestInput::Click(bar, TPoint{8, 75});
    EXPECT_EQ(Pos(h, SB_VERT), before + 100);
}

TEST_F(WScrollTest, DraggingTheThumbReportsTheTrackPositionAndFarAwayReturns) {
    HWND h = Child(WS_VSCROLL);
    std::vector<int> tracked;
    test::Reactions()[h] = [h, &tracked](UINT msg, WPARAM wParam, LPARAM, LRESULT&) {
        if (msg != WM_VSCROLL) return false;
        SCROLLINFO si;
        si.fMask = SIF_TRACKPOS;
        GetScrollInfo(h, SB_VERT, si);
        if (LOWORD(wParam) == SB_THUMBTRACK) tracked.push_back(si.nTrackPos);
        return true;
    };
    TWScroll skin(nullptr);
    skin.InitWnd(h, wtNormal);
    TDrawScroll* vbar = FindScrollRec(h)->VBar;
    HWND bar = vbar->GetHandle();
    const TScrollParts p = CalcScrollParts(h, sbSkinVert);
    const TPoint grab{8, p.H.Top + 2};
    TestInput::MouseDown(bar, grab);
    TestInput::MouseMove(bar, TPoint{8, grab.Y + 20});
    ASSERT_FALSE(tracked.empty());
    const int dragged = tracked.back();
    EXPECT_GT(dragged, 0);
    // More than 150 pixels away from the bar: back to the start.
    TestInput::MouseMove(bar, TPoint{8 - 200, grab.Y + 20});
    EXPECT_EQ(tracked.back(), 0);
    TestInput::MouseMove(bar, TPoint{8, grab.Y + 20});
    EXPECT_EQ(tracked.back(), dragged);
    TestInput::MouseUp(bar, TPoint{8, grab.Y + 20});
    EXPECT_EQ(Pos(h, SB_VERT), dragged);  // written at the release
    // Outside a drag the plain answer comes back.
    SCROLLINFO si;
    si.fMask = SIF_TRACKPOS;
    GetScrollInfo(h, SB_VERT, si);
    EXPECT_EQ(si.nTrackPos, dragged);
}

TEST_F(WScrollTest, StripChoiceAndAShortStripNeverReadOutside) {
    TWScroll skin(nullptr);
    EXPECT_EQ(skin.GetScrollBit16()->GetWidth(), 384);
    EXPECT_EQ(skin.GetScrollBit18()->GetWidth(), 432);
    EXPECT_EQ(skin.GetSkinStrip(), skin.GetScrollBit18());
    SetSystemMetricOverride(SM_CYVSCROLL, 16);
    EXPECT_EQ(skin.GetSkinStrip(), skin.GetScrollBit16());
    ClearSystemMetricOverrides();
    // A strip of three cells: the bars paint what it holds.
    TBitmap small;
    small.SetSize(54, 18);
    skin.SetScrollGlyph18(&small);
    HWND h = Child(WS_HSCROLL | WS_VSCROLL);
    skin.InitWnd(h, wtNormal);
    TestInput::Pump();
    TBitmap shot;
    shot.SetSize(17, 83);
    FindScrollRec(h)->VBar->PaintTo(shot.Canvas(), 0, 0);
    skin.UnInitWnd(h);
}

// A combo box's list lies on the desktop, without a parent.  Opened with
// the pointer over a skinned window (F4 beside one, or a click on the button
// of a skinned combo box, as the grid skins its editors) it opens and takes
// the skin: its bars lie on the desktop over its own, and go with it.
TEST_F(WScrollTest, AComboListOpenedOverASkinnedWindowOpensSkinned) {
    struct Case {
        const char* name;
        bool skinTheCombo;  // else a window beside it, the pointer resting there
    };
    const Case cases[] = {
        {"F4 with the pointer over a skinned window", false},
        {"a click on the button of a skinned combo box", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TForm form(nullptr);
        form.SetBorderStyle(bsNoneForm);
        form.SetBounds(100, 100, 400, 300);
        auto* combo = new TComboBox(&form);
        combo->SetParent(&form);
        combo->SetBounds(10, 10, 150, combo->GetHeight());
        for (int i = 0; i < 40; ++i) combo->GetItems()->Add(u"item");
        form.Show();
        HWND beside = CreateWindowEx(0, u"Recorder", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 200, 10, 150,
                                     200, form.GetHandle(), nullptr, nullptr, nullptr);
        SetRange(beside, SB_VERT, 0, 999, 100, 0);
        const HWND skinned = c.skinTheCombo ? combo->GetHandle() : beside;
        TWScroll skin(nullptr);
        skin.InitWnd(skinned, wtNormal);
        if (c.skinTheCombo) {
            const TRect button = combo->ButtonRect();
            TestInput::Click(combo->GetHandle(),
                             TPoint{(button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2});
        } else {
            TestInput::MouseMove(beside, TPoint{20, 20});
            combo->SetFocus();
            TestInput::KeyPress(VK_F4);
        }
        ASSERT_TRUE(combo->GetDroppedDown());
        const HWND list = combo->GetListControl()->GetHandle();
        ASSERT_TRUE(IsWindowVisible(list));
        ASSERT_TRUE(GetWindowLong(list, GWL_STYLE) & WS_VSCROLL) << "forty items scroll";
        const TScrollRec* rec = FindScrollRec(list);
        ASSERT_NE(rec, nullptr);
        EXPECT_TRUE(rec->Popup);
        EXPECT_EQ(FindScrollRec(skinned)->Linked, list);
        // The vertical bar lies over the list's own, one pixel in.
        TRect onList, bar;
        GetWindowRect(list, onList);
        const HWND vbar = rec->VBar->GetHandle();
        GetWindowRect(vbar, bar);
        const TRect own = GetScrollBarRect(list, sbSkinVert);
        EXPECT_EQ(bar, Rect(onList.Left + own.Left - 1, onList.Top + own.Top + 1, onList.Left + own.Right - 1,
                            onList.Top + own.Bottom - 1));
        EXPECT_TRUE(IsWindowVisible(vbar));
        EXPECT_EQ(WindowFromPoint(TPoint{(bar.Left + bar.Right) / 2, (bar.Top + bar.Bottom) / 2}), vbar);
        // Closed, the list hides its bars; the skin comes off with the window's.
        TestInput::KeyPress(VK_ESCAPE);
        EXPECT_FALSE(combo->GetDroppedDown());
        EXPECT_FALSE(IsWindowVisible(vbar));
        skin.UnInitWnd(skinned);
        EXPECT_EQ(FindScrollRec(list), nullptr);
    }
}

}  // namespace
}  // namespace kiv
