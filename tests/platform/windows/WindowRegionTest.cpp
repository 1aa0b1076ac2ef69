// Window regions: SetWindowRgn / GetWindowRgn round trips and kinds, who owns
// the region object, soft failures, hit testing that passes over the parts a
// region leaves out, and rendering that shows only the pixels inside.
#include <cairo.h>

#include "WindowsTestUtil.h"
#include "platform/windows/TestInput.h"

namespace kiv::test {
namespace {

class WindowRegionTest : public WindowsTest {
protected:
    // Makes a window paint its whole client area in a colour.
    void PaintsIn(HWND h, TColor color) {
        Reactions()[h] = [h, color](UINT msg, WPARAM, LPARAM, LRESULT& r) {
            if (msg != WM_PAINT) return false;
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, ps);
            dc->GetBrush()->SetColor(color);
            dc->FillRect(Rect(0, 0, 1000, 1000));
            EndPaint(h, ps);
            r = 0;
            return true;
        };
    }
    // The window's region as a fresh object (nullptr when it has none).
    static HRGN RegionOf(HWND h) {
        HRGN out = CreateRectRgn(0, 0, 0, 0);
        if (GetWindowRgn(h, out) == RGN_ERROR) {
            DeleteObject(out);
            return nullptr;
        }
        return out;
    }
    static HRGN TwoSquares() {
        HRGN a = CreateRectRgn(0, 0, 10, 10);
        HRGN b = CreateRectRgn(20, 20, 30, 30);
        CombineRgn(a, a, b, RGN_OR);
        DeleteObject(b);
        return a;
    }
    static std::uint32_t Px(TColor c) { return ColorToPixel(c); }
    std::vector<HWND> PressedWindows() {
        std::vector<HWND> out;
        for (const Logged& l : Filtered({WM_LBUTTONDOWN})) out.push_back(l.Window);
        return out;
    }
};

// ---- Setting and reading ----

TEST_F(WindowRegionTest, RoundTripAnswersTheKind) {
    struct Case {
        const char* name;
        std::function<HRGN()> make;
        int kind;
    };
    const Case cases[] = {
        {"one rectangle", [] { return CreateRectRgn(2, 3, 20, 30); }, SIMPLEREGION},
        {"two squares", [] { return TwoSquares(); }, COMPLEXREGION},
        {"an ellipse", [] { return CreateEllipticRgn(0, 0, 40, 30); }, COMPLEXREGION},
        {"empty", [] { return CreateRectRgn(0, 0, 0, 0); }, NULLREGION},
        {"reaching past the window", [] { return CreateRectRgn(-10, -10, 500, 500); }, SIMPLEREGION},
    };
    HWND h = TopLevel(50, 60, 100, 80);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HRGN expected = c.make();
        ASSERT_EQ(SetWindowRgn(h, c.make(), false), 1);
        HRGN got = CreateRectRgn(0, 0, 1, 1);
        EXPECT_EQ(GetWindowRgn(h, got), c.kind);
        EXPECT_TRUE(EqualRgn(got, expected)) << "the region comes back as it was given";
        // The answer is a copy: changing it leaves the window's region alone.
        OffsetRgn(got, 5, 5);
        HRGN again = RegionOf(h);
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(EqualRgn(again, expected));
        DeleteObject(again);
        DeleteObject(got);
        DeleteObject(expected);
    }
}

TEST_F(WindowRegionTest, NullRegionRemovesItAndAWindowWithoutOneAnswersError) {
    HWND h = TopLevel(0, 0, 100, 80);
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(h, probe), RGN_ERROR) << "a fresh window has no region";
    ASSERT_EQ(SetWindowRgn(h, CreateRectRgn(0, 0, 10, 10), false), 1);
    EXPECT_EQ(GetWindowRgn(h, probe), SIMPLEREGION);
    EXPECT_EQ(SetWindowRgn(h, nullptr, false), 1);
    EXPECT_EQ(GetWindowRgn(h, probe), RGN_ERROR);
    EXPECT_EQ(WindowFromPoint(TPoint{50, 50}), h) << "the whole rectangle counts again";
    DeleteObject(probe);
}

TEST_F(WindowRegionTest, TheWindowTakesTheRegionObjectOnlyWhenItSucceeds) {
    HWND h = TopLevel(0, 0, 100, 80);
    HRGN first = CreateRectRgn(0, 0, 10, 10);
    ASSERT_EQ(SetWindowRgn(h, first, false), 1);
    EXPECT_FALSE(IsGdiObject(first)) << "the system owns (and has freed) the object";
    EXPECT_FALSE(DeleteObject(first)) << "a caller's late delete is refused, not a double free";
    // A second region replaces the first; destroying the window leaves
    // nothing behind (the sanitizer build checks for leaks).
    ASSERT_EQ(SetWindowRgn(h, TwoSquares(), false), 1);
    ASSERT_EQ(SetWindowRgn(h, CreateEllipticRgn(0, 0, 50, 50), false), 1);
    EXPECT_TRUE(DestroyWindow(h));

    // Failures leave the object with the caller.
    HWND dead = TopLevel(0, 0, 10, 10);
    DestroyWindow(dead);
    HRGN kept = CreateRectRgn(0, 0, 5, 5);
    EXPECT_EQ(SetWindowRgn(dead, kept, true), 0);
    EXPECT_EQ(SetWindowRgn(nullptr, kept, true), 0);
    EXPECT_EQ(SetWindowRgn(GetDesktopWindow(), kept, true), 0);
    EXPECT_TRUE(IsGdiObject(kept));
    EXPECT_EQ(GetWindowRgn(dead, kept), RGN_ERROR);
    EXPECT_EQ(GetWindowRgn(nullptr, kept), RGN_ERROR);
    EXPECT_TRUE(DeleteObject(kept));

    // A freed region object is refused.
    HWND live = TopLevel(0, 0, 10, 10);
    HRGN gone = CreateRectRgn(0, 0, 5, 5);
    DeleteObject(gone);
    EXPECT_EQ(SetWindowRgn(live, gone, false), 0);
    EXPECT_EQ(GetWindowRgn(live, nullptr), RGN_ERROR);
}

TEST_F(WindowRegionTest, RedrawRepaintsOnlyWhenAsked) {
    HWND h = TopLevel(0, 0, 100, 80);
    Pump();
    TRect u;
    ASSERT_FALSE(GetUpdateRect(h, u));
    SetWindowRgn(h, CreateRectRgn(0, 0, 50, 50), false);
    EXPECT_FALSE(GetUpdateRect(h, u));
    SetWindowRgn(h, CreateRectRgn(0, 0, 60, 60), true);
    ASSERT_TRUE(GetUpdateRect(h, u));
    EXPECT_EQ(u, Rect(0, 0, 100, 80));
}

// ---- Hit testing ----

TEST_F(WindowRegionTest, PointsOutsideTheRegionGoToTheWindowBeneath) {
    HWND below = TopLevel(0, 0, 200, 200);
    HWND above = TopLevel(50, 50, 40, 40);
    // Only a 20 x 20 square in the middle of the upper window is there.
    ASSERT_EQ(SetWindowRgn(above, CreateRectRgn(10, 10, 30, 30), false), 1);
    EXPECT_EQ(WindowFromPoint(TPoint{60, 60}), above) << "(10, 10) is inside";
    EXPECT_EQ(WindowFromPoint(TPoint{79, 79}), above) << "(29, 29) is inside";
    EXPECT_EQ(WindowFromPoint(TPoint{59, 59}), below) << "(9, 9) is outside";
    EXPECT_EQ(WindowFromPoint(TPoint{80, 60}), below) << "(30, 10) is outside";

    // A press goes where hit testing says.
    TestInput::Click(above, TPoint{2, 2});
    TestInput::AdvanceTime(600);
    TestInput::Click(above, TPoint{15, 15});
    EXPECT_EQ(PressedWindows(), (std::vector<HWND>{below, above}));

    // An empty region leaves nothing to hit.
    SetWindowRgn(above, CreateRectRgn(0, 0, 0, 0), false);
    EXPECT_EQ(WindowFromPoint(TPoint{70, 70}), below);
}

TEST_F(WindowRegionTest, AChildsRegionIsInWindowCoordinatesFrameIncluded) {
    HWND parent = TopLevel(0, 0, 200, 200);
    HWND child = Child(parent, 20, 20, 60, 60, WS_CHILD | WS_VISIBLE | WS_BORDER);
    // The 5 x 5 top-left corner of the window: the border and 4 x 4 client pixels.
    ASSERT_EQ(SetWindowRgn(child, CreateRectRgn(0, 0, 5, 5), false), 1);
    EXPECT_EQ(WindowFromPoint(TPoint{20, 20}), child) << "the border's corner";
    EXPECT_EQ(WindowFromPoint(TPoint{24, 24}), child);
    EXPECT_EQ(WindowFromPoint(TPoint{25, 25}), parent);
    EXPECT_EQ(ChildWindowFromPoint(parent, TPoint{22, 22}), child);
    EXPECT_EQ(ChildWindowFromPoint(parent, TPoint{40, 40}), parent);
}

// ---- Rendering ----

TEST_F(WindowRegionTest, OnlyThePixelsInsideTheRegionShow) {
    HWND top = TopLevel(0, 0, 100, 100);
    HWND child = Child(top, 20, 20, 40, 40);
    PaintsIn(top, clRed);
    PaintsIn(child, clBlue);
    // The child keeps two squares: (0,0)-(10,10) and (20,20)-(30,30).
    ASSERT_EQ(SetWindowRgn(child, TwoSquares(), true), 1);
    Pump();
    EXPECT_EQ(RenderedPixel(top, 25, 25), Px(clBlue));
    EXPECT_EQ(RenderedPixel(top, 45, 45), Px(clBlue));
    EXPECT_EQ(RenderedPixel(top, 35, 25), Px(clRed)) << "outside the child's region the parent shows";
    EXPECT_EQ(RenderedPixel(top, 55, 55), Px(clRed));

    // The rendered window's own region: outside it nothing of the window.
    ASSERT_EQ(SetWindowRgn(top, CreateRectRgn(0, 0, 50, 100), true), 1);
    Pump();
    EXPECT_EQ(RenderedPixel(top, 10, 10), Px(clRed));
    EXPECT_EQ(RenderedPixel(top, 25, 25), Px(clBlue));
    EXPECT_EQ(RenderedPixel(top, 70, 10), Px(clWhite));
    EXPECT_EQ(RenderedPixel(top, 50, 50), Px(clWhite)) << "the child's square past the parent's region";

    // Without regions everything shows again.
    SetWindowRgn(top, nullptr, true);
    SetWindowRgn(child, nullptr, true);
    Pump();
    EXPECT_EQ(RenderedPixel(top, 70, 10), Px(clRed));
    EXPECT_EQ(RenderedPixel(top, 35, 25), Px(clBlue));
}

TEST_F(WindowRegionTest, TheCaptionTextStaysInsideTheRegion) {
    HWND top = TopLevel(0, 0, 300, 120);
    PaintsIn(top, clRed);
    HWND child = CreateWindowEx(0, u"Recorder", u"WWWWWWWWWWWWWWWWWWWW", WS_CHILD | WS_CAPTION | WS_VISIBLE,
                                0, 0, 300, 100, top, nullptr, nullptr, nullptr);
    // Only the left 30 pixels of the child are there: right of them the
    // parent shows, caption text included.
    ASSERT_EQ(SetWindowRgn(child, CreateRectRgn(0, 0, 30, 100), true), 1);
    Pump();
    const SurfacePtr image = RenderWindow(top);
    ASSERT_NE(image, nullptr);
    const unsigned char* data = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    int notParent = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 30; x < 300; ++x)
            if ((reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xFFFFFFu) != Px(clRed))
                ++notParent;
    EXPECT_EQ(notParent, 0);
    EXPECT_NE(RenderedPixel(top, 10, 10), Px(clRed)) << "the caption shows inside";
}

}  // namespace
}  // namespace kiv::test
