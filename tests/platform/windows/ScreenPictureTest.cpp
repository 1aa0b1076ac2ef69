// The screen picture: visible top-level windows composed over the desktop in
// z-order, owned windows over their owner, hidden ones left out, and the
// picture of a part of the screen.
#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "WindowsTestUtil.h"
#include "platform/windows/Input.h"

namespace kiv::test {
namespace {

// Fixture whose Painted helper sets up windows that paint in one colour and whose Pixel helper
// reads single pixels from cairo image surfaces.
class ScreenPictureTest : public WindowsTest {
public:
    // A visible popup filling its whole client area with one colour.
    HWND Painted(int x, int y, int w, int h, TColor color, HWND owner = nullptr, DWORD exStyle = 0,
                 DWORD style = WS_POPUP | WS_VISIBLE) {
        HWND hwnd = CreateWindowEx(exStyle, u"Recorder", u"", style, x, y, w, h, owner, nullptr, nullptr, nullptr);
        // The reaction answers only WM_PAINT and returns false for any other message, so it takes
        // over nothing else.
        Reactions()[hwnd] = [hwnd, color](UINT msg, WPARAM, LPARAM, LRESULT& r) {
            if (msg != WM_PAINT) return false;
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, ps);
            dc->GetBrush()->SetColor(color);
            // The fill reaches far past every window used here. BeginPaint's clipping keeps it
            // inside the client area, so the whole client area takes the colour.
            dc->FillRect(Rect(0, 0, 1000, 1000));
            EndPaint(hwnd, ps);
            r = 0;
            return true;
        };
        return hwnd;
    }
    static std::uint32_t Pixel(cairo_surface_t* s, int x, int y) {
        // A pixel at (x, y) lies y rows of stride bytes plus 4 bytes per pixel into the data. For
        // example, (2, 1) with a stride of 400 reads bytes 408 to 411. The mask drops the top
        // byte, so only the colour is compared.
        const unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) & 0x00FFFFFFu;
    }
    static std::uint32_t Px(TColor c) { return ColorToPixel(c); }
};

// A screen coordinate and the colour the screen picture must show there.
struct ScreenProbe {
    int X, Y;
    TColor Color;
};

// One scene: a name for the trace, a builder that creates and arranges windows, and the probes
// checked after rendering.
struct ScreenScene {
    const char* Name;
    std::function<void(ScreenPictureTest&)> Build;
    std::vector<ScreenProbe> Probes;
};

TEST_F(ScreenPictureTest, WindowsStackInZOrderWithOwnedWindowsOverTheirOwner) {
    // Each scene paints, then probes the whole screen's picture.
    const std::vector<ScreenScene> scenes = {
        {"the later-shown window lies on top",
         [](ScreenPictureTest& t) {
             t.Painted(10, 10, 100, 100, clRed);
             t.Painted(60, 60, 100, 100, clBlue);
         },
         {{30, 30, clRed}, {80, 80, clBlue}, {150, 150, clBlue}, {5, 5, clBackground}, {150, 20, clBackground}}},
        {"a window raised later covers the one shown after it",
         [](ScreenPictureTest& t) {
             HWND first = t.Painted(10, 10, 100, 100, clRed);
             t.Painted(60, 60, 100, 100, clBlue);
             // HWND_TOP raises the first window over the blue one. The overlap at (80, 80) turns
             // red, while the blue window's own part at (150, 150) stays blue.
             SetWindowPos(first, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
         },
         {{80, 80, clRed}, {150, 150, clBlue}}},
        {"an owned tool window stays over its owner when the owner is activated",
         [](ScreenPictureTest& t) {
             HWND owner = t.Painted(100, 100, 300, 200, clRed);
             t.Painted(200, 150, 100, 80, clLime, owner, WS_EX_TOOLWINDOW);
             t.Painted(350, 250, 200, 200, clBlue);  // over the owner's corner
             SetActiveWindow(owner);
             // Raising the owner lifts its owned tool window with it. Lime stays at (250, 190),
             // while the owner now covers the blue window's corner at (380, 280).
             SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
         },
         {{120, 120, clRed}, {250, 190, clLime}, {380, 280, clRed}, {500, 400, clBlue}}},
        {"a tool window of a tool window follows its owner up",
         [](ScreenPictureTest& t) {
             HWND owner = t.Painted(0, 0, 400, 400, clRed);
             HWND tool = t.Painted(50, 50, 200, 200, clLime, owner, WS_EX_TOOLWINDOW);
             // The yellow window is owned by the lime tool window. Raising the top owner brings
             // the whole chain up, each window above its owner, so red now covers the blue window
             // at (350, 350).
             t.Painted(100, 100, 50, 50, clYellow, tool, WS_EX_TOOLWINDOW);
             t.Painted(300, 300, 200, 200, clBlue);
             SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
         },
         {{10, 10, clRed}, {60, 60, clLime}, {120, 120, clYellow}, {350, 350, clRed}, {450, 450, clBlue}}},
        {"hidden windows and windows never shown are not drawn",
         [](ScreenPictureTest& t) {
             HWND below = t.Painted(10, 10, 100, 100, clRed);
             HWND hidden = t.Painted(20, 20, 100, 100, clBlue);
             t.Painted(30, 30, 50, 50, clLime, below, 0, WS_POPUP);  // never shown
             // (115, 115) lies outside the red window (10 to 110) and only inside the hidden blue
             // one, so the desktop shows there. The never-shown lime window leaves (40, 40) red.
             ShowWindow(hidden, SW_HIDE);
         },
         {{40, 40, clRed}, {115, 115, clBackground}}},
        {"an owner that would close an ownership loop is refused",
         [](ScreenPictureTest& t) {
             HWND first = t.Painted(0, 0, 100, 100, clRed);
             HWND second = t.Painted(50, 50, 100, 100, clBlue, first);
             HWND third = t.Painted(60, 60, 10, 10, clBlue, second);
             // third is owned by second, and second by first, so making third the owner of either
             // would close a loop. Both calls must leave the owners as they were, and the next
             // line tries a window owning itself.
             for (HWND h : {first, second}) {
                 SetWindowLongPtr(h, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(third));
             }
             SetWindowLongPtr(first, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(first));
             EXPECT_EQ(GetWindow(first, GW_OWNER), nullptr);
             EXPECT_EQ(GetWindow(second, GW_OWNER), first);
             EXPECT_EQ(GetAncestor(third, GA_ROOTOWNER), first);
         },
         {{25, 25, clRed}, {125, 125, clBlue}}},
        {"a window region lets what lies beneath show",
         [](ScreenPictureTest& t) {
             t.Painted(0, 0, 200, 200, clRed);
             HWND shaped = t.Painted(0, 0, 200, 200, clBlue);
             // The region keeps only the top-left 100 x 100 of the blue window, so (150, 150)
             // shows the red window beneath it.
             SetWindowRgn(shaped, CreateRectRgn(0, 0, 100, 100), false);
         },
         {{50, 50, clBlue}, {150, 150, clRed}}},
    };
    for (const ScreenScene& scene : scenes) {
        SCOPED_TRACE(scene.Name);
        // Destroying every top-level window before each scene keeps windows of earlier scenes out
        // of the picture.
        for (HWND h : GetChildWindows(nullptr)) DestroyWindow(h);
        scene.Build(*this);
        // Pumping delivers the WM_PAINT messages, so every window has painted before the screen is
        // rendered.
        Pump();
        SurfacePtr s = RenderScreen(GetScreenRect());
        ASSERT_TRUE(s);
        // The picture covers the whole screen rectangle, so probe coordinates are screen
        // coordinates.
        ASSERT_EQ(cairo_image_surface_get_width(s.get()), GetScreenRect().Width());
        ASSERT_EQ(cairo_image_surface_get_height(s.get()), GetScreenRect().Height());
        for (const ScreenProbe& p : scene.Probes) {
            EXPECT_EQ(Pixel(s.get(), p.X, p.Y), Px(p.Color)) << "at " << p.X << ", " << p.Y;
        }
    }
}

TEST_F(ScreenPictureTest, PartOfTheScreenOnACanvasAndInAFile) {
    HWND owner = Painted(100, 100, 200, 100, clRed);
    HWND framed = Painted(150, 120, 100, 60, clBlue, owner, WS_EX_TOOLWINDOW, WS_POPUP | WS_VISIBLE | WS_BORDER);
    // Raising the owner also brings its tool window up, so the framed blue window stays over the
    // red one.
    SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Pump();

    // The area's corner lands at the canvas' origin; windows beyond it are cut.
    const TRect area = Rect(140, 110, 260, 190);
    // The canvas is the size of the area, 120 x 80, and starts white.
    TImageCanvas canvas(area.Width(), area.Height(), clWhite);
    PaintScreenTo(canvas, area);
    // Canvas (0, 0) is screen (140, 110), inside the red owner. Canvas (60, 40) is screen (200,
    // 150), inside the blue framed window.
    EXPECT_EQ(Pixel(canvas.Surface(), 0, 0), Px(clRed));
    EXPECT_EQ(Pixel(canvas.Surface(), 60, 40), Px(clBlue));
    // The framed window shows as RenderWindow gives it, frame included.
    for (const auto& [x, y] : {std::pair{150, 120}, std::pair{200, 150}, std::pair{249, 179}}) {
        // Each screen point is read on the canvas less the area's corner and in the window less
        // its corner (150, 120). This covers the top-left frame pixel, the middle and the
        // bottom-right pixel.
        EXPECT_EQ(Pixel(canvas.Surface(), x - area.Left, y - area.Top), RenderedPixel(framed, x - 150, y - 120))
            << x << ", " << y;
    }

    // An area reaching off the screen shows the desktop colour there.
    SurfacePtr edge = RenderScreen(Rect(-20, -20, 110, 110));
    ASSERT_TRUE(edge);
    // Rect takes left, top, right, bottom. Pixel (0, 0) is screen (-20, -20), off the screen.
    // Pixel (125, 125) is screen (105, 105), inside the red owner.
    EXPECT_EQ(Pixel(edge.get(), 0, 0), Px(clBackground));
    EXPECT_EQ(Pixel(edge.get(), 125, 125), Px(clRed));
    // A rectangle with no width gives no surface.
    EXPECT_FALSE(RenderScreen(Rect(10, 10, 10, 50)));

    const std::string path = (std::filesystem::temp_directory_path() / "kiv_screen_picture.png").string();
    // Without an area the whole screen is saved. The file is read back to check its size and the
    // blue window at (200, 150).
    ASSERT_TRUE(SaveScreenToPng(path));
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    EXPECT_EQ(cairo_image_surface_get_width(png), GetScreenRect().Width());
    EXPECT_EQ(cairo_image_surface_get_height(png), GetScreenRect().Height());
    EXPECT_EQ(Pixel(png, 200, 150), Px(clBlue));
    cairo_surface_destroy(png);
    std::remove(path.c_str());
    // An empty area and a path whose directory does not exist both answer false rather than
    // throwing.
    EXPECT_FALSE(SaveScreenToPng(path, Rect(0, 0, 0, 0)));
    EXPECT_FALSE(SaveScreenToPng("/nonexistent-dir/screen.png"));
}

}  // namespace
}  // namespace kiv::test
