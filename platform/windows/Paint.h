// Painting: invalid regions, WM_PAINT, BeginPaint/EndPaint on a window's
// backing image, device contexts outside painting, scrolling of window
// contents, and rendering a window with its children into a picture.
//
// Each window owns a backing image (a cairo RGB24 surface the size of its
// client area).  A window paints only into its own image; RenderWindow
// composes a window's frame, its image and its children's, in z-order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Regions.h"
#include "platform/windows/Window.h"

namespace kiv {

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    bool fErase = false;  // true when the background still needs erasing
    TRect rcPaint;        // bounding box of the update region, client coordinates
};

// The canvas handed out is clipped to the update region and lives until
// EndPaint.  BeginPaint sends WM_ERASEBKGND first when an invalidation asked
// for erasing.  Returns nullptr for a dead handle.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT& ps);
bool EndPaint(HWND hwnd, const PAINTSTRUCT& ps);

// rect nullptr means the whole client area.  Parts outside the client area are
// dropped (RedrawWindow with RDW_FRAME reaches the frame).  The window is painted by the loop when nothing
// else is pending.
bool InvalidateRect(HWND hwnd, const TRect* rect, bool erase);
bool ValidateRect(HWND hwnd, const TRect* rect);
// Bounding box of the update region; false when the region is empty.
bool GetUpdateRect(HWND hwnd, TRect& rect, bool erase = false);
// The update region as non-overlapping rectangles.
std::vector<TRect> GetUpdateRects(HWND hwnd);
// Sends WM_PAINT at once when the window has an update region and may paint.
bool UpdateWindow(HWND hwnd);
// Whether the window currently paints: redraw on (WM_SETREDRAW) for it and
// every ancestor, and all of them visible.
bool IsWindowPaintable(HWND hwnd);

constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;
// With RDW_INVALIDATE and RDW_FRAME the frame needs painting too: the loop,
// BeginPaint or UpdateWindow send WM_NCPAINT before the next WM_PAINT;
// RDW_VALIDATE with RDW_FRAME drops that need.
bool RedrawWindow(HWND hwnd, const TRect* rect, UINT flags);

constexpr UINT SW_SCROLLCHILDREN = 0x0001;
constexpr UINT SW_INVALIDATE = 0x0002;
constexpr UINT SW_ERASE = 0x0004;

// Moves the pixels of `scroll` (the client area when nullptr), cut to `clip`,
// by (dx, dy); the update region inside moves with them; the uncovered part is
// reported in `update` and, with SW_INVALIDATE, invalidated.  With
// SW_SCROLLCHILDREN children inside the scrolled rectangle move as well.
// Answers the kind of the uncovered region (NULLREGION, SIMPLEREGION, ...).
int ScrollWindowEx(HWND hwnd, int dx, int dy, const TRect* scroll, const TRect* clip, TRect* update,
                   UINT flags);
// Scrolls and invalidates the uncovered part; with no scroll rectangle the
// children move too.
bool ScrollWindow(HWND hwnd, int dx, int dy, const TRect* scroll, const TRect* clip);

// A canvas on the window's client area outside WM_PAINT (clipped to the
// client area); hand it back with ReleaseDC.
HDC GetDC(HWND hwnd);
// A canvas on the whole window, in window coordinates ((0, 0) is the
// window's top-left corner): what it draws on the frame stays there until
// the frame is painted again (WM_NCPAINT); what it draws on the client area
// reaches the client's pixels when it is handed back with ReleaseDC.
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
// Sends WM_NCPAINT at once when the frame needs painting (after a change of
// size or frame, a show, or RedrawWindow with RDW_FRAME).
bool UpdateFrame(HWND hwnd);

// The window's backing image (client area), made on first use; nullptr for a
// dead handle.  Owned by the window.
cairo_surface_t* GetBackingSurface(HWND hwnd);

// ---- The caret ----
// One caret in the system, owned by a window: a rectangle drawn by inverting
// the window's pixels, blinking every GetCaretBlinkTime() milliseconds on the
// platform clock while shown.  It hides while its window paints or scrolls
// and comes back afterwards; it is destroyed when its window loses the focus
// or dies.  CreateCaret replaces any caret (hidden: ShowCaret shows it);
// HideCaret and ShowCaret nest.  A width or height of 0 means 1 pixel.

// `bitmap` is accepted for the signature's sake; carets are always solid.
bool CreateCaret(HWND hwnd, void* bitmap, int width, int height);
bool DestroyCaret();
// hwnd nullptr or the caret's window; false when the caret belongs to another one.
bool ShowCaret(HWND hwnd);
bool HideCaret(HWND hwnd);
// Client coordinates of the caret's window.
bool SetCaretPos(int x, int y);
bool GetCaretPos(TPoint& point);
UINT GetCaretBlinkTime();
// The window owning the caret (nullptr: none), and whether its pixels are
// inverted right now; for tests.
HWND GetCaretWindow();
bool CaretDrawn();

// ---- Rendering ----
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const;
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// The window as it looks: frame and scroll bars (a window that painted its
// frame through GetWindowDC shows those pixels there, under the caption and
// scroll bars the system keeps drawing), its client image and every
// visible child clipped to its parent's client area, in z-order; a window
// with a region (SetWindowRgn) gives only the pixels inside it (outside the
// rendered window's own region the image stays white).  An RGB24 image of
// the window's size.  Pending paints are not run first: call
// UpdateWindow or pump the loop before.
SurfacePtr RenderWindow(HWND hwnd);
// RenderWindow written as a PNG file (UTF-8 path); false when the file cannot
// be written or the handle is dead.
bool SaveWindowToPng(HWND hwnd, const std::string& path);
// Draws the rendered window onto a canvas at (x, y) of the canvas' own
// coordinates.
void PaintWindowTo(HWND hwnd, TCanvas& canvas, int x, int y);
// Colour of one rendered pixel (window coordinates), as 0x00RRGGBB; for tests.
std::uint32_t RenderedPixel(HWND hwnd, int x, int y);

// The screen as it looks: the desktop colour, then every visible top-level
// window composed as RenderWindow does, from the bottom of the z-order up; a
// window owned by another visible top-level window is drawn right above its
// owner even when it lies lower in the z-order (tool windows over their
// form).  A window region lets what lies beneath show through.  An RGB24
// image of `area`'s size showing that part of the screen (screen
// coordinates); nullptr when the area is empty.  Pending paints are not run
// first.
SurfacePtr RenderScreen(const TRect& area);
// RenderScreen(area) drawn onto a canvas with the area's top-left corner at
// the canvas' (0, 0).
void PaintScreenTo(TCanvas& canvas, const TRect& area);
// RenderScreen written as a PNG file (UTF-8 path); the whole screen unless an
// area is given.  False when the area is empty or the file cannot be written.
bool SaveScreenToPng(const std::string& path);
bool SaveScreenToPng(const std::string& path, const TRect& area);

}  // namespace kiv
