// Painting: update regions, clipping of BeginPaint to the update region and
// of a child to its client area, redraw switched off and on, scrolling the
// contents, and rendering a window with its children to PNG.
#include <cairo.h>

#include <cstdio>
#include <filesystem>

#include "WindowsTestUtil.h"
#include "platform/windows/ScrollBar.h"

namespace kiv::test {
namespace {

class PaintTest : public WindowsTest {
protected:
    // Makes a window paint its whole client area (and more) in a colour.
    void PaintsIn(HWND h, TColor* color, int* count = nullptr) {
        Reactions()[h] = [h, color, count](UINT msg, WPARAM, LPARAM, LRESULT& r) {
            if (msg != WM_PAINT) return false;
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, ps);
            dc->GetBrush()->SetColor(*color);
            dc->FillRect(Rect(-50, -50, 1000, 1000));  // far outside: clipping keeps it in
            EndPaint(h, ps);
            if (count) ++*count;
            r = 0;
            return true;
        };
    }
    static std::uint32_t Px(TColor c) { return ColorToPixel(c); }
};

TEST_F(PaintTest, UpdateRegionIsClippedToTheClientArea) {
    HWND h = TopLevel(0, 0, 100, 50);
    ValidateRect(h, nullptr);
    const TRect r = Rect(80, 40, 200, 200);
    InvalidateRect(h, &r, false);
    TRect u;
    ASSERT_TRUE(GetUpdateRect(h, u));
    EXPECT_EQ(u, Rect(80, 40, 100, 50));
    const TRect part = Rect(80, 40, 90, 50);
    ValidateRect(h, &part);
    EXPECT_EQ(GetUpdateRects(h), (std::vector<TRect>{Rect(90, 40, 100, 50)}));
}

TEST_F(PaintTest, WindowAndChildRenderWithTheRightClipping) {
    HWND top = TopLevel(0, 0, 100, 80);
    HWND child = Child(top, 20, 20, 40, 30, WS_CHILD | WS_VISIBLE | WS_BORDER);
    TColor topColor = clRed, childColor = clBlue;
    PaintsIn(top, &topColor);
    PaintsIn(child, &childColor);
    Pump();
    // Only the invalidated corner of the parent takes the new colour.
    topColor = clLime;
    const TRect corner = Rect(0, 0, 10, 10);
    InvalidateRect(top, &corner, false);
    Pump();

    auto s = RenderWindow(top);
    ASSERT_TRUE(s);
    auto px = [&](int x, int y) {
        const unsigned char* d = cairo_image_surface_get_data(s.get());
        return *reinterpret_cast<const std::uint32_t*>(d + y * cairo_image_surface_get_stride(s.get()) +
                                                       x * 4) &
               0xFFFFFF;
    };
    EXPECT_EQ(px(5, 5), Px(clLime));    // repainted corner
    EXPECT_EQ(px(15, 15), Px(clRed));   // outside the update region: kept
    EXPECT_EQ(px(20, 20), 0x000000u);   // the child's border (window frame colour)
    EXPECT_EQ(px(21, 21), Px(clBlue));  // the child's client area
    EXPECT_EQ(px(58, 48), Px(clBlue));
    EXPECT_EQ(px(59, 49), 0x000000u);
    EXPECT_EQ(px(61, 51), Px(clRed));  // the child's paint stayed inside it
    EXPECT_EQ(px(99, 79), Px(clRed));

    const std::string path = (std::filesystem::temp_directory_path() / "kiv_paint_test.png").string();
    ASSERT_TRUE(SaveWindowToPng(top, path));
    cairo_surface_t* back = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(back), 100);
    const unsigned char* d = cairo_image_surface_get_data(back);
    EXPECT_EQ(
        *reinterpret_cast<const std::uint32_t*>(d + 21 * cairo_image_surface_get_stride(back) + 21 * 4) &
            0xFFFFFF,
        Px(clBlue));
    cairo_surface_destroy(back);
    std::remove(path.c_str());
}

TEST_F(PaintTest, RedrawOffPaintsNothingAndOnPaintsOnce) {
    HWND top = TopLevel(0, 0, 100, 80);
    HWND child = Child(top, 10, 10, 20, 20);
    TColor color = clRed;
    int topPaints = 0, childPaints = 0;
    PaintsIn(top, &color, &topPaints);
    PaintsIn(child, &color, &childPaints);
    Pump();
    topPaints = childPaints = 0;

    SendMessage(top, WM_SETREDRAW, 0, 0);
    for (int i = 0; i < 5; ++i) {
        const TRect r = Rect(i * 10, 0, i * 10 + 5, 5);
        InvalidateRect(top, &r, false);
        InvalidateRect(child, nullptr, false);
        Pump();
    }
    UpdateWindow(top);
    EXPECT_EQ(topPaints, 0);
    EXPECT_EQ(childPaints, 0);  // a child of a window without redraw does not paint either
    EXPECT_FALSE(IsWindowPaintable(child));

    SendMessage(top, WM_SETREDRAW, 1, 0);
    Pump();
    EXPECT_EQ(topPaints, 1);
    EXPECT_EQ(childPaints, 1);
    Pump();
    EXPECT_EQ(topPaints, 1);
}

TEST_F(PaintTest, HiddenWindowsKeepTheirUpdateRegionUntilShown) {
    HWND top = TopLevel(0, 0, 50, 50, WS_POPUP);
    TColor color = clRed;
    int paints = 0;
    PaintsIn(top, &color, &paints);
    Pump();
    EXPECT_EQ(paints, 0);
    ShowWindow(top, SW_SHOW);
    Pump();
    EXPECT_EQ(paints, 1);
}

TEST_F(PaintTest, GrowingExposesOnlyTheNewPartUnlessTheClassRedrawsAll) {
    HWND top = TopLevel(0, 0, 50, 40);
    Pump();
    SetWindowPos(top, nullptr, 0, 0, 70, 40, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(GetUpdateRects(top), (std::vector<TRect>{Rect(50, 0, 70, 40)}));
    Pump();
    SetWindowPos(top, nullptr, 0, 0, 40, 40, SWP_NOMOVE | SWP_NOZORDER);
    TRect u;
    EXPECT_FALSE(GetUpdateRect(top, u));  // shrinking uncovers nothing
}

// The backing image keeps room to spare across resizes: the pixels that
// stay inside keep their places, and whatever a resize exposes is white, even
// where an earlier, larger size had been painted.
TEST_F(PaintTest, ResizingKeepsThePixelsAndWhitensWhatItExposes) {
    HWND h = TopLevel(0, 0, 50, 40, WS_POPUP | WS_VISIBLE);
    Pump();
    HDC dc = GetDC(h);
    const auto size = [h](int w, int ht) {
        SetWindowPos(h, nullptr, 0, 0, w, ht, SWP_NOMOVE | SWP_NOZORDER);
    };
    const auto fillRed = [&dc](int w, int ht) {
        dc->GetBrush()->SetColor(clRed);
        dc->FillRect(Rect(0, 0, w, ht));
    };
    fillRed(50, 40);
    struct Step {
        const char* name;
        int w, h;
        bool repaint;  // fill the whole new size red afterwards
        std::vector<std::pair<TPoint, TColor>> expected;
    };
    const Step steps[] = {
        {"grow", 60, 40, true, {{{5, 5}, clRed}, {{55, 5}, clWhite}}},
        {"shrink", 30, 40, false, {{{5, 5}, clRed}, {{29, 39}, clRed}}},
        {"grow back over painted room",
         70,
         45,
         false,
         {{{5, 5}, clRed}, {{40, 5}, clWhite}, {{5, 42}, clWhite}}},
        {"grow past the room", 120, 90, false, {{{5, 5}, clRed}, {{29, 39}, clRed}, {{100, 80}, clWhite}}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        size(s.w, s.h);
        for (const auto& [p, color] : s.expected) EXPECT_EQ(RenderedPixel(h, p.X, p.Y), Px(color));
        if (s.repaint) fillRed(s.w, s.h);
    }
    // The canvas handed out before the resizes still draws on the window.
    dc->GetBrush()->SetColor(clBlue);
    dc->FillRect(Rect(110, 0, 120, 10));
    EXPECT_EQ(RenderedPixel(h, 115, 5), Px(clBlue));
    ReleaseDC(h, dc);
}

// WM_PAINT comes for the windows in the order of the tree: the top window
// first, a parent before its children, children in z-order; a hidden one
// waits until it shows, a destroyed one is forgotten, and a window brought
// to the top since it became invalid paints in its new place.
TEST_F(PaintTest, PaintsComeInTreeOrderAndWaitForHiddenWindows) {
    HWND back = TopLevel(0, 0, 100, 100);
    HWND backChild = Child(back, 10, 10, 20, 20);
    HWND front = TopLevel(50, 50, 100, 100);
    HWND lower = Child(front, 10, 10, 20, 20);
    HWND upper = Child(front, 40, 10, 20, 20);
    HWND hidden = Child(front, 70, 10, 20, 20, WS_CHILD);
    HWND doomed = Child(back, 50, 10, 20, 20);
    Pump();
    Log().clear();
    for (HWND h : {backChild, hidden, lower, doomed, back, upper, front}) InvalidateRect(h, nullptr, false);
    DestroyWindow(doomed);
    Log().clear();
    Pump();
    std::vector<HWND> order;
    for (const Logged& l : Filtered({WM_PAINT})) order.push_back(l.Window);
    EXPECT_EQ(order, (std::vector<HWND>{front, upper, lower, back, backChild}));
    Log().clear();
    ShowWindow(hidden, SW_SHOW);
    InvalidateRect(front, nullptr, false);
    BringWindowToTop(back);
    InvalidateRect(back, nullptr, false);
    Pump();
    order.clear();
    for (const Logged& l : Filtered({WM_PAINT})) order.push_back(l.Window);
    EXPECT_EQ(order, (std::vector<HWND>{back, front, hidden}));
}

TEST_F(PaintTest, ScrollWindowExMovesPixelsAndInvalidatesTheUncoveredBand) {
    HWND h = TopLevel(0, 0, 40, 40);
    // Rows 0..9 red, the rest white.
    Reactions()[h] = [h](UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (msg != WM_PAINT) return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, ps);
        dc->GetBrush()->SetColor(clWhite);
        dc->FillRect(Rect(0, 0, 40, 40));
        dc->GetBrush()->SetColor(clRed);
        dc->FillRect(Rect(0, 0, 40, 10));
        EndPaint(h, ps);
        return true;
    };
    Pump();
    TRect update;
    const int kind = ScrollWindowEx(h, 0, 15, nullptr, nullptr, &update, SW_INVALIDATE);
    EXPECT_EQ(kind, SIMPLEREGION);
    EXPECT_EQ(update, Rect(0, 0, 40, 15));
    EXPECT_EQ(GetUpdateRects(h), (std::vector<TRect>{Rect(0, 0, 40, 15)}));
    EXPECT_EQ(RenderedPixel(h, 5, 16), ColorToPixel(clRed));  // moved down by 15
    EXPECT_EQ(RenderedPixel(h, 5, 26), ColorToPixel(clWhite));
}

TEST_F(PaintTest, ScrollBarsAreDrawnInTheFrame) {
    HWND h = TopLevel(0, 0, 100, 100, WS_POPUP | WS_VISIBLE | WS_VSCROLL);
    SetScrollRange(h, SB_VERT, 0, 10, true);
    TScrollBarParts parts;
    ASSERT_TRUE(GetScrollBarParts(h, SB_VERT, parts));
    EXPECT_EQ(parts.Bar, Rect(83, 0, 100, 100));
    // The middle of the up arrow is button face, the track a lighter shade.
    EXPECT_EQ(RenderedPixel(h, 87, 3), ColorToPixel(clBtnFace));
    EXPECT_EQ(RenderedPixel(h, 91, 60), ColorToPixel(RGB(236, 233, 216)));
}

}  // namespace
}  // namespace kiv::test
