// Frames of a window's own: WM_NCCALCSIZE answers that keep a band inside the
// standard frame, WM_NCPAINT on the window DC, RDW_FRAME, the rendering of
// the band, hit testing over it, and WM_PRINT with its PRF_ flags.
#include "WindowsTestUtil.h"
#include "platform/graphics/Bitmap.h"

namespace kiv::test {
namespace {

// Red marks the band painted in WM_NCPAINT and blue the client painted in WM_PAINT or
// WM_PRINTCLIENT, so a rendered or printed pixel tells which handler drew it.
constexpr TColor kFrameColor = clRed;
constexpr TColor kClientColor = clBlue;

// Fills the band between the window's edge and its client area (window coordinates).
void FillBand(HDC dc, const TRect& window, const TRect& client, TColor color) {
    // Four strips cover everything outside the client without overlap: full-width top and bottom
    // strips, then left and right strips only as tall as the client. For a 40 x 30 window with
    // client (3, 3, 37, 27) that is rows 0 to 2 and 27 to 29 across, and columns 0 to 2 and 37 to
    // 39 for rows 3 to 26.
    dc->GetBrush()->SetStyle(bsSolid);
    dc->GetBrush()->SetColor(color);
    dc->FillRect(Rect(window.Left, window.Top, window.Right, client.Top));
    dc->FillRect(Rect(window.Left, client.Bottom, window.Right, window.Bottom));
    dc->FillRect(Rect(window.Left, client.Top, client.Left, client.Bottom));
    dc->FillRect(Rect(client.Right, client.Top, window.Right, client.Bottom));
}

class NonClientTest : public WindowsTest {
protected:
    // A window that keeps `inset` pixels a side beyond the standard frame,
    // paints that band red through its window DC and its client blue.
    HWND FramedWindow(int inset, DWORD style = WS_POPUP | WS_VISIBLE, DWORD exStyle = 0,
                      HWND parent = nullptr, TRect bounds = Bounds(100, 100, 40, 30)) {
        // The inset is stored before creation because the first WM_NCCALCSIZE arrives inside
        // CreateWindowEx, and the static window procedure can only read it from this shared field.
        pendingInset_ = inset;
        WNDCLASS wc;
        wc.lpfnWndProc = FramedProc;
        wc.lpszClassName = u"Framed";
        RegisterClass(wc);
        return CreateWindowEx(exStyle, u"Framed", u"", style, bounds.Left, bounds.Top, bounds.Width(),
                              bounds.Height(), parent, nullptr, nullptr, nullptr);
    }

    // Every message is logged first so Count can tally WM_NCCALCSIZE, WM_NCPAINT, WM_PAINT and
    // WM_ERASEBKGND per window.
    static LRESULT FramedProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
        Log().push_back(Logged{h, msg, wParam, lParam});
        switch (msg) {
            case WM_NCCALCSIZE: {
                // The default handler first writes the standard client rectangle into rgrc[0], and
                // the inset is then taken off each side of it. With WS_BORDER on a 40 x 30 window
                // the default gives (1, 1, 39, 29) and an inset of 3 makes (4, 4, 36, 26).
                DefWindowProc(h, msg, wParam, lParam);
                TRect& r = LParamToPtr<NCCALCSIZE_PARAMS>(lParam)->rgrc[0];
                r = Rect(r.Left + pendingInset_, r.Top + pendingInset_, r.Right - pendingInset_,
                         r.Bottom - pendingInset_);
                return 0;
            }
            case WM_NCPAINT: {
                // The default frame is drawn first, then the band covers the whole non-client
                // area, standard frame included, in the window coordinates given by WindowBox and
                // ClientBox.
                DefWindowProc(h, msg, wParam, lParam);
                HDC dc = GetWindowDC(h);
                FillBand(dc, WindowBox(h), ClientBox(h), kFrameColor);
                ReleaseDC(h, dc);
                return 0;
            }
            case WM_PAINT: {
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(h, ps);
                dc->GetBrush()->SetColor(kClientColor);
                // The oversized fill relies on the paint DC reaching only the client; the red
                // pixels expected at (2, 2) and (39, 29) depend on that.
                dc->FillRect(Rect(0, 0, 1000, 1000));
                EndPaint(h, ps);
                return 0;
            }
            case WM_PRINTCLIENT: {
                // The client rectangle is filled from (0, 0) on the caller's DC, so where it lands
                // depends on the origin WM_PRINT sets; with PRF_CLIENT alone the 34 x 24 client
                // covers the canvas from its corner and (36, 26) stays white.
                auto* dc = reinterpret_cast<HDC>(wParam);
                dc->GetBrush()->SetColor(kClientColor);
                TRect c;
                GetClientRect(h, c);
                dc->FillRect(c);
                return 0;
            }
            default:
                return DefWindowProc(h, msg, wParam, lParam);
        }
    }
    // The window at (0, 0) and its client area, in window coordinates.
    static TRect WindowBox(HWND h) {
        TRect w;
        GetWindowRect(h, w);
        return Rect(0, 0, w.Width(), w.Height());
    }
    static TRect ClientBox(HWND h) {
        TRect w, c;
        GetWindowRect(h, w);
        GetClientRect(h, c);
        // Mapping the client origin to the screen and subtracting the window's screen corner gives
        // the client's offset inside the window: a window at (100, 100) whose client starts at
        // (103, 103) yields Bounds(3, 3, 34, 24).
        TPoint o{0, 0};
        ClientToScreen(h, o);
        return Bounds(o.X - w.Left, o.Y - w.Top, c.Width(), c.Height());
    }
    static int Count(HWND h, UINT msg) {
        int n = 0;
        // A bool adds as 0 or 1, so n counts the matching entries logged since the log was last
        // cleared.
        for (const Logged& l : Log()) n += l.Window == h && l.Msg == msg;
        return n;
    }
    // Converts a colour to the pixel value that RenderedPixel returns, so the two can be compared.
    static std::uint32_t Px(TColor c) { return ColorToPixel(c); }

    // Shared by every Framed window and read at each WM_NCCALCSIZE, so changing it alters the next
    // frame calculation of windows already made, as the frame-change test relies on.
    static inline int pendingInset_ = 0;
};

TEST_F(NonClientTest, AnOwnFrameSitsInsideTheStandardFrame) {
    struct Case {
        const char* name;
        DWORD style;
        DWORD exStyle;
        int inset;
        TRect client;  // window coordinates
    };
    // With WS_POPUP alone the standard frame is empty, so the client is the window less the inset;
    // the client-edge case reads 4 a side with an inset of 2.
    const Case cases[] = {
        {"no standard frame", WS_POPUP, 0, 3, Rect(3, 3, 37, 27)},
        {"thin border", WS_POPUP | WS_BORDER, 0, 3, Rect(4, 4, 36, 26)},
        {"client edge", WS_POPUP, WS_EX_CLIENTEDGE, 2, Rect(4, 4, 36, 26)},
        {"no frame of its own", WS_POPUP | WS_BORDER, 0, 0, Rect(1, 1, 39, 29)},
        // An answer larger than the standard one leaves the standard frame.
        {"asks for more", WS_POPUP | WS_BORDER, 0, -5, Rect(1, 1, 39, 29)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND h = FramedWindow(c.inset, c.style, c.exStyle);
        EXPECT_EQ(ClientBox(h), c.client);
        TPoint p{0, 0};
        ClientToScreen(h, p);
        // The window sits at (100, 100), so the client's screen origin is that corner plus the
        // client offset.
        EXPECT_EQ(p, (TPoint{100 + c.client.Left, 100 + c.client.Top}));
        DestroyWindow(h);
    }
}

TEST_F(NonClientTest, TheFrameFollowsResizesAndFrameChanges) {
    HWND h = FramedWindow(3);
    EXPECT_EQ(Count(h, WM_NCCALCSIZE), 1);  // at creation, before WM_CREATE
    SetWindowPos(h, nullptr, 0, 0, 60, 50, SWP_NOMOVE | SWP_NOZORDER);
    // Resizing to 60 x 50 asks again with the same inset: 60 - 3 = 57 and 50 - 3 = 47.
    EXPECT_EQ(ClientBox(h), Rect(3, 3, 57, 47));
    EXPECT_EQ(Count(h, WM_NCCALCSIZE), 2);
    // A frame change asks again; the window now keeps 5 pixels.
    pendingInset_ = 5;
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    // With 5 a side, 60 x 50 leaves a 50 x 40 client, which GetClientRect reports from (0, 0).
    EXPECT_EQ(ClientBox(h), Rect(5, 5, 55, 45));
    TRect c;
    GetClientRect(h, c);
    EXPECT_EQ(c, Rect(0, 0, 50, 40));
    // A move alone leaves the frame as it is.
    SetWindowPos(h, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The third calculation came from the frame change; the move alone adds none.
    EXPECT_EQ(Count(h, WM_NCCALCSIZE), 3);
}

TEST_F(NonClientTest, TheFramePaintsOnTheWindowDcAndRendersAroundTheClient) {
    HWND h = FramedWindow(3);
    Pump();
    EXPECT_EQ(Count(h, WM_NCPAINT), 1);
    // After one pump both parts are drawn: (0, 0) to (2, 2) fall in the 3-pixel band, (3, 3) and
    // (36, 26) are the client's first and last pixels, and (39, 29) is the band's far corner.
    EXPECT_EQ(RenderedPixel(h, 0, 0), Px(kFrameColor));
    EXPECT_EQ(RenderedPixel(h, 2, 2), Px(kFrameColor));
    EXPECT_EQ(RenderedPixel(h, 39, 29), Px(kFrameColor));
    EXPECT_EQ(RenderedPixel(h, 3, 3), Px(kClientColor));
    EXPECT_EQ(RenderedPixel(h, 36, 26), Px(kClientColor));
}

TEST_F(NonClientTest, RedrawWithFrameRepaintsOnlyTheFrame) {
    HWND h = FramedWindow(3);
    Pump();
    const int paints = Count(h, WM_PAINT);
    RedrawWindow(h, nullptr, RDW_INVALIDATE | RDW_FRAME);
    EXPECT_EQ(Count(h, WM_NCPAINT), 1);  // not before the loop gets there
    Pump();
    EXPECT_EQ(Count(h, WM_NCPAINT), 2);
    EXPECT_EQ(Count(h, WM_PAINT), paints + 1);  // the invalidation also reached the client
    // Only the frame: no WM_PAINT; at once with RDW_UPDATENOW.
    RedrawWindow(h, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_NOCHILDREN);
    // ValidateRect cancels the client's pending paint but not the frame's, so the pump delivers
    // WM_NCPAINT alone.
    ValidateRect(h, nullptr);
    Pump();
    EXPECT_EQ(Count(h, WM_NCPAINT), 3);
    EXPECT_EQ(Count(h, WM_PAINT), paints + 1);
    RedrawWindow(h, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    // RDW_UPDATENOW paints the frame during the call, without a pump.
    EXPECT_EQ(Count(h, WM_NCPAINT), 4);
    // RDW_VALIDATE with RDW_FRAME drops a waiting frame paint.
    RedrawWindow(h, nullptr, RDW_INVALIDATE | RDW_FRAME);
    RedrawWindow(h, nullptr, RDW_VALIDATE | RDW_FRAME);
    Pump();
    EXPECT_EQ(Count(h, WM_NCPAINT), 4);
    // A window without a frame has nothing to paint there.
    HWND plain = FramedWindow(0);
    Pump();
    RedrawWindow(plain, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    // With WS_POPUP and no inset the window has no non-client area, so no frame paint is sent even
    // with RDW_UPDATENOW.
    EXPECT_EQ(Count(plain, WM_NCPAINT), 0);
}

TEST_F(NonClientTest, TheWindowDcReachesTheClientWhenHandedBack) {
    HWND h = FramedWindow(3);
    Pump();
    HDC dc = GetWindowDC(h);
    ASSERT_NE(dc, nullptr);
    // The window DC spans the whole 40 x 30 window, frame included, with its origin at the
    // window's corner.
    EXPECT_EQ(dc->Width(), 40);
    EXPECT_EQ(dc->Height(), 30);
    dc->GetBrush()->SetColor(clLime);
    dc->FillRect(Rect(0, 0, 8, 8));  // across frame and client
    EXPECT_EQ(ReleaseDC(h, dc), 1);
    EXPECT_EQ(ReleaseDC(h, dc), 0);  // handed back once
    // (1, 1) lies in the band and (4, 4) is client (1, 1), so one fill through the window DC
    // reaches both once it is released.
    EXPECT_EQ(RenderedPixel(h, 1, 1), Px(clLime));
    EXPECT_EQ(RenderedPixel(h, 4, 4), Px(clLime));        // client (1, 1)
    EXPECT_EQ(RenderedPixel(h, 9, 9), Px(kClientColor));  // untouched client pixels stay
    EXPECT_EQ(GetWindowDC(nullptr), nullptr);
}

TEST_F(NonClientTest, HitTestingSeesTheBand) {
    // With WS_POPUP the client is the window less 4 a side, screen (104, 104) to (156, 156); the
    // child at client (0, 0) covers screen (104, 104) to (124, 124).
    HWND parent = FramedWindow(4, WS_POPUP | WS_VISIBLE, 0, nullptr, Bounds(100, 100, 60, 60));
    HWND child = Child(parent, 0, 0, 20, 20);
    struct Case {
        const char* name;
        TPoint screen;
        LRESULT hit;
        HWND window;
    };
    const Case cases[] = {
        {"band corner", {100, 100}, HTBORDER, parent},
        {"band right", {158, 130}, HTBORDER, parent},
        {"child at the client's corner", {104, 104}, HTCLIENT, child},
        {"client beyond the child", {140, 140}, HTCLIENT, parent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // FramedProc leaves WM_NCHITTEST to the default handler, which answers HTBORDER over the
        // band; (158, 130) is 58 pixels in, past the client's right edge at 56.
        EXPECT_EQ(SendMessage(parent, WM_NCHITTEST, 0, PointToLParam(c.screen)), c.hit);
        EXPECT_EQ(WindowFromPoint(c.screen), c.window);
    }
}

TEST_F(NonClientTest, PrintHonoursItsFlags) {
    HWND h = FramedWindow(3, WS_POPUP | WS_VISIBLE, 0, nullptr, Bounds(100, 100, 40, 30));
    // In window coordinates the 5 x 5 child covers (13, 13) up to (18, 18), so (17, 17) is its
    // last pixel and (18, 18) belongs to the parent's client.
    HWND child = Child(h, 10, 10, 5, 5);
    Reactions()[child] = [](UINT msg, WPARAM wParam, LPARAM, LRESULT& r) {
        if (msg != WM_PRINTCLIENT) return false;
        auto* dc = reinterpret_cast<HDC>(wParam);
        dc->GetBrush()->SetColor(clYellow);
        dc->FillRect(Rect(0, 0, 5, 5));
        r = 0;
        return true;
    };
    Pump();
    struct Case {
        const char* name;
        LPARAM flags;
        bool hidden;
        std::vector<std::pair<TPoint, TColor>> probes;
        int erases;  // of both windows
    };
    // Probes are canvas coordinates, which equal window coordinates whenever the frame is printed;
    // erases count WM_ERASEBKGND on the parent and child together.
    const Case cases[] = {
        {"frame only", PRF_NONCLIENT, false, {{{0, 0}, kFrameColor}, {{5, 5}, clWhite}}, 0},
        {"client only, at the canvas origin",
         PRF_CLIENT,
         false,
         {{{0, 0}, kClientColor}, {{36, 26}, clWhite}},
         0},
        {"frame and client",
         PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND,
         false,
         {{{0, 0}, kFrameColor}, {{3, 3}, kClientColor}, {{14, 14}, kClientColor}},
         1},
        // Children print with their frames, erased first.
        {"children",
         PRF_NONCLIENT | PRF_CLIENT | PRF_CHILDREN,
         false,
         {{{13, 13}, clYellow}, {{17, 17}, clYellow}, {{18, 18}, kClientColor}},
         1},
        {"invisible, checked", PRF_CHECKVISIBLE | PRF_NONCLIENT | PRF_CLIENT, true, {{{0, 0}, clWhite}}, 0},
        {"invisible, unchecked", PRF_NONCLIENT, true, {{{0, 0}, kFrameColor}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SW_SHOWNA shows the window again without activating it after a hidden case.
        ShowWindow(h, c.hidden ? SW_HIDE : SW_SHOWNA);
        // Clearing the log for each case makes the erase count cover this print only.
        Log().clear();
        TBitmap picture;
        // The canvas is the window's size and starts white, so a white probe means nothing was
        // printed there.
        picture.SetSize(40, 30);
        TCanvas* dc = picture.Canvas();
        dc->GetBrush()->SetColor(clWhite);
        dc->FillRect(Rect(0, 0, 40, 30));
        SendMessage(h, WM_PRINT, reinterpret_cast<WPARAM>(dc), c.flags);
        for (const auto& [at, colour] : c.probes)
            EXPECT_EQ(dc->GetPixel(at.X, at.Y), colour) << at.X << "," << at.Y;
        EXPECT_EQ(dc->GetOrigin(), (TPoint{0, 0}));  // the canvas comes back as it was
        EXPECT_EQ(Count(h, WM_ERASEBKGND) + Count(child, WM_ERASEBKGND), c.erases);
    }
}

}  // namespace
}  // namespace kiv::test
