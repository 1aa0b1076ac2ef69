// Dragging the thumb of a window's scroll bar with the real mouse, on a
// private Xvfb with the presenter in this process: while the button is held
// the thumb follows the pointer on the display and the window hears each
// track position (SB_THUMBTRACK, SIF_TRACKPOS), even when it leaves its
// position alone until the release.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/graphics/Colors.h"
#include "platform/windows/Input.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Presenter.h"
#include "platform/windows/ScrollBar.h"
#include "platform/windows/Window.h"
#include "platform/x11/X11Presenter.h"

// X headers after the platform's: their macros must not reach it.
#include <X11/extensions/XTest.h>

#include "InProcessPresenter.h"

namespace kiv {
namespace {

using namespace std::chrono_literals;
using testx11::Shot;

constexpr const char16_t* kDragClass = u"KivThumbDrag";

// What the window heard of the drag, per bar: the track positions, and the
// position it took on the release.
struct HeardScroll {
    std::vector<int> Tracks[2];
    int Released[2] = {-1, -1};
};
HeardScroll gHeard;

// Like a sheet that does not scroll while the thumb moves: the position is
// taken on the release only.
LRESULT dragProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_VSCROLL || msg == WM_HSCROLL) {
        const int bar = msg == WM_VSCROLL ? SB_VERT : SB_HORZ;
        SCROLLINFO info;
        info.fMask = SIF_TRACKPOS;
        GetScrollInfo(hwnd, bar, info);
        if (LOWORD(wParam) == SB_THUMBTRACK) gHeard.Tracks[bar].push_back(info.nTrackPos);
        if (LOWORD(wParam) == SB_THUMBPOSITION) {
            gHeard.Released[bar] = info.nTrackPos;
            SetScrollPos(hwnd, bar, info.nTrackPos, true);
        }
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class ScrollThumbDrag : public testx11::InProcessPresenterTest {
protected:
    void SetUp() override {
        InProcessPresenterTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(x11::InstallPresenterIfDisplay());
        gHeard = HeardScroll{};
        WNDCLASS wc;
        wc.lpfnWndProc = dragProc;
        wc.hbrBackground = clWindow;
        wc.lpszClassName = kDragClass;
        RegisterClass(wc);
        FWnd = CreateWindowEx(0, kDragClass, u"Thumbs", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, 40, 50,
                              400, 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(FWnd, nullptr);
        for (int bar : {SB_VERT, SB_HORZ}) {
            SCROLLINFO info;
            info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            info.nMin = 0;
            info.nMax = 999;
            info.nPage = 100;
            SetScrollInfo(FWnd, bar, info, true);
        }
        ShowWindow(FWnd, SW_SHOW);
        ASSERT_TRUE(pumpUntil([&] { return (FWin = FX.FindWindow("Thumbs")) != 0; }))
            << "the window did not appear on the display";
    }

    void TearDown() override {
        if (IsWindow(FWnd)) DestroyWindow(FWnd);
        InProcessPresenterTest::TearDown();
    }

    void pointerTo(TPoint WindowPt) {
        int x = 0, y = 0, w = 0, h = 0;
        FX.Geometry(FWin, x, y, w, h);
        XTestFakeMotionEvent(dpy(), DefaultScreen(dpy()), x + WindowPt.X, y + WindowPt.Y, 0);
        XSync(dpy(), False);
    }
    // The colour the display shows at a point of the window.
    std::uint32_t shown(TPoint WindowPt) {
        int x = 0, y = 0, w = 0, h = 0;
        FX.Geometry(FWin, x, y, w, h);
        return FX.Grab(x + WindowPt.X, y + WindowPt.Y, 1, 1).At(0, 0);
    }

    HWND FWnd = nullptr;
    Window FWin = 0;
};

std::uint32_t rgbOf(TColor Color) {
    const TColor c = ColorToRGB(Color);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

TEST_F(ScrollThumbDrag, TheThumbFollowsThePointerWhileTheButtonIsHeld) {
    struct Case {
        const char* name;
        int bar;
        TPoint step;  // the pointer's move per step, 6 steps
    };
    const Case cases[] = {
        {"vertical bar", SB_VERT, {0, 12}},
        {"horizontal bar", SB_HORZ, {20, 0}},
    };
    const std::uint32_t face = rgbOf(clBtnFace), track = 0xECE9D8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScrollBarParts before;
        ASSERT_TRUE(GetScrollBarParts(FWnd, c.bar, before));
        const TPoint grab{before.Thumb.Left + before.Thumb.Width() / 2,
                          before.Thumb.Top + before.Thumb.Height() / 2};
        pointerTo(grab);
        XTestFakeButtonEvent(dpy(), 1, True, 0);
        TPoint at = grab;
        for (int i = 0; i < 6; ++i) {
            at = TPoint{at.X + c.step.X, at.Y + c.step.Y};
            pointerTo(at);
            pumpUntil([] { return false; }, 30ms);
        }
        const int moved = c.step.X * 6 + c.step.Y * 6;
        // The thumb's middle is under the pointer again, on the display: its
        // face there, the bare track where it started.
        TScrollBarParts during;
        ASSERT_TRUE(GetScrollBarParts(FWnd, c.bar, during));
        const int shift =
            c.bar == SB_VERT ? during.Thumb.Top - before.Thumb.Top : during.Thumb.Left - before.Thumb.Left;
        EXPECT_NEAR(shift, moved, 2);
        const TPoint thumbMiddle{during.Thumb.Left + during.Thumb.Width() / 2,
                                 during.Thumb.Top + during.Thumb.Height() / 2};
        const TPoint startEdge =
            c.bar == SB_VERT ? TPoint{grab.X, before.Thumb.Top + 3} : TPoint{before.Thumb.Left + 3, grab.Y};
        EXPECT_TRUE(
            pumpUntil([&] { return shown(thumbMiddle) == face && shown(startEdge) == track; }))
            << "the display shows " << std::hex << shown(thumbMiddle) << " under the pointer and "
            << shown(startEdge) << " where the thumb was";
        // The window heard the positions as the pointer went; its own stays put.
        ASSERT_FALSE(gHeard.Tracks[c.bar].empty());
        SCROLLINFO info;
        info.fMask = SIF_POS | SIF_TRACKPOS;
        ASSERT_TRUE(GetScrollInfo(FWnd, c.bar, info));
        EXPECT_EQ(info.nPos, 0);
        EXPECT_EQ(info.nTrackPos, gHeard.Tracks[c.bar].back());
        EXPECT_GT(info.nTrackPos, 0);

        XTestFakeButtonEvent(dpy(), 1, False, 0);
        XSync(dpy(), False);
        ASSERT_TRUE(pumpUntil([&] { return gHeard.Released[c.bar] >= 0; }));
        EXPECT_EQ(gHeard.Released[c.bar], info.nTrackPos);
        EXPECT_EQ(GetScrollPos(FWnd, c.bar), info.nTrackPos);
        TScrollBarParts after;
        ASSERT_TRUE(GetScrollBarParts(FWnd, c.bar, after));
        EXPECT_EQ(after.Thumb, during.Thumb) << "the thumb stays where it was let go";
    }
}

}  // namespace
}  // namespace kiv
