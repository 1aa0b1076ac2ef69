// The window manager and the message loop: window classes, window records
// named by handles, styles, geometry, properties, window procedures with
// subclassing, sent and posted messages, and the loop that delivers them.
//
// Single GUI thread.  PostMessage and PostThreadMessage may be called from
// any thread; everything else belongs to the thread that created the windows.
// The loop delivers, in this order: posted messages, then input (from the test
// input queue or a presenter), then WM_TIMER for timers whose time has come on
// the platform clock, then WM_PAINT for windows with an invalid region.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Regions.h"
#include "platform/windows/Messages.h"

namespace kiv {

// ---- Styles ----
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_RIGHT = 0x00001000;
constexpr DWORD WS_EX_RTLREADING = 0x00002000;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_EX_LEFTSCROLLBAR = 0x00004000;

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_SAVEBITS = 0x0800;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// ---- ShowWindow and SetWindowPos ----
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;

struct WINDOWPOS {
    HWND hwnd = nullptr;
    HWND hwndInsertAfter = nullptr;
    int x = 0, y = 0, cx = 0, cy = 0;
    UINT flags = 0;
};

// WM_NCCALCSIZE: WParam true, LParam points to this.  rgrc[0] arrives as the
// window's rectangle (in its parent's client coordinates, the screen's for a
// top-level window) and goes back as its client rectangle.  The default
// answer takes off the frame, caption and scroll bars the styles give; a
// window that shrinks the answer further keeps the difference as a frame of
// its own, which it paints on WM_NCPAINT through GetWindowDC.  An answer
// larger than the default is taken as the default: the system frame stays.
struct NCCALCSIZE_PARAMS {
    TRect rgrc[3];
    WINDOWPOS* lppos = nullptr;
};

// ---- GetWindowLong indexes and GetWindow relations ----
constexpr int GWL_WNDPROC = -4;
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWL_ID = -12;
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;
constexpr int GWLP_USERDATA = -21;

constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
constexpr UINT GA_ROOTOWNER = 3;

// ---- Window classes ----

// No background brush: WM_ERASEBKGND leaves the pixels alone.
constexpr Int64 kNoBackground = -1;

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    HCURSOR hCursor = nullptr;
    // Colour (a TColor, system colours allowed) that the default WM_ERASEBKGND
    // fills with, or kNoBackground.
    Int64 hbrBackground = kNoBackground;
    WideString lpszClassName;
};

// Registers a class; 0 when the name is taken or the class has no procedure.
ATOM RegisterClass(const WNDCLASS& wc);
bool UnregisterClass(std::u16string_view className);
bool GetClassInfo(std::u16string_view className, WNDCLASS& wc);

// ---- Creating and destroying windows ----

// Sends WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE (a -1 answer to WM_CREATE, or 0
// to WM_NCCREATE, destroys the window and gives nullptr), then WM_SIZE and
// WM_MOVE; WS_VISIBLE shows it.  `param` arrives in the LParam of WM_CREATE
// and WM_NCCREATE (as the CREATESTRUCT's lpCreateParams).
HWND CreateWindowEx(DWORD exStyle, std::u16string_view className, std::u16string_view windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    void* param);
inline HWND CreateWindow(std::u16string_view className, std::u16string_view windowName, DWORD style, int x,
                         int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                         void* param) {
    return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu, instance,
                          param);
}

struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0, cx = 0, y = 0, x = 0;
    DWORD style = 0;
    DWORD dwExStyle = 0;
    WideString lpszName;
    WideString lpszClass;
};

// Hides the window, destroys its owned windows and its children (children
// first receive WM_DESTROY after their parent, WM_NCDESTROY before it, as the
// system does), takes focus and capture away, kills its timers and drops its
// queued messages.  Afterwards the handle is dead: IsWindow is false.
bool DestroyWindow(HWND hwnd);

bool IsWindow(HWND hwnd);
bool IsWindowVisible(HWND hwnd);  // the window and every ancestor have WS_VISIBLE
bool IsWindowEnabled(HWND hwnd);
// Returns whether the window was disabled before; sends WM_ENABLE on a change.
bool EnableWindow(HWND hwnd, bool enable);
bool IsChild(HWND parent, HWND hwnd);
bool IsIconic(HWND hwnd);
bool IsZoomed(HWND hwnd);

// The desktop: a window the size of the screen that every top-level window
// lies on, and the screen's work area: 1920 x 1080 with a work area of
// 1920 x 1040, or a display's (WindowSystem::SetScreen).
HWND GetDesktopWindow();
TRect GetWorkArea();
TRect GetScreenRect();

HWND GetParent(HWND hwnd);  // the parent of a child, the owner of a popup
// Moves a window under another parent (nullptr or the desktop: none).  A
// child made parentless keeps its WS_CHILD style and its place on the
// screen, as the drop-down lists want: it lies on the desktop among the
// top-level windows (above them all with WS_EX_TOPMOST), takes the mouse,
// and is never activated, by a click or by being shown.
HWND SetParent(HWND hwnd, HWND newParent);
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetTopWindow(HWND hwnd);  // first child in z-order (top-level windows for nullptr)
// Children of `parent` (top-level windows for nullptr) in z-order, top first.
std::vector<HWND> GetChildWindows(HWND parent);

LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
// GWLP_WNDPROC installs a new window procedure and returns the old one, which
// the new one hands unhandled messages to with CallWindowProc (subclassing).
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);

WideString GetClassName(HWND hwnd);
WideString GetWindowText(HWND hwnd);
bool SetWindowText(HWND hwnd, std::u16string_view text);
int GetWindowTextLength(HWND hwnd);

// ---- Properties ----
bool SetProp(HWND hwnd, std::u16string_view name, HANDLE data);
HANDLE GetProp(HWND hwnd, std::u16string_view name);
HANDLE RemoveProp(HWND hwnd, std::u16string_view name);

// ---- Geometry ----
// Window rectangle in screen coordinates.
bool GetWindowRect(HWND hwnd, TRect& rect);
// Client rectangle: (0, 0, client width, client height); the client area is the
// window less its borders, caption and visible scroll bars.
bool GetClientRect(HWND hwnd, TRect& rect);
bool ClientToScreen(HWND hwnd, TPoint& point);
bool ScreenToClient(HWND hwnd, TPoint& point);
// Converts points from the client coordinates of `from` to those of `to`
// (nullptr means the screen).  Returns the offset packed as MAKELONG(dx, dy).
int MapWindowPoints(HWND from, HWND to, TPoint* points, int count);
int MapWindowPoints(HWND from, HWND to, TRect& rect);
// The deepest visible, enabled-or-not window under a screen point; children
// win over their parent; a window whose region leaves the point out is passed
// over; nullptr when the point is on no window.
HWND WindowFromPoint(TPoint screenPoint);
HWND ChildWindowFromPoint(HWND parent, TPoint clientPoint);

// ---- Window regions ----
// A window's region is the part of it that exists: only its pixels show, and
// only there does the window take the mouse (a point outside goes to what is
// beneath).  Regions are in window coordinates (relative to the window's
// top-left, frame included).

// Gives the window the region (nullptr: none, the whole rectangle again).  On
// success the window system owns the region object and frees it (the caller
// must not use it again); on failure (0: dead handle, bad region) the caller
// keeps it.  `redraw` repaints the window.
int SetWindowRgn(HWND hwnd, HRGN region, bool redraw);
// Copies the window's region into `region` and answers its kind (NULLREGION,
// SIMPLEREGION, COMPLEXREGION); RGN_ERROR when the window has none, the
// handle is dead or `region` is not a region object.
int GetWindowRgn(HWND hwnd, HRGN region);

bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint);
// Returns whether the window was visible before.
bool ShowWindow(HWND hwnd, int cmdShow);
bool BringWindowToTop(HWND hwnd);

// ---- Window procedures ----
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- Sending and posting ----
// Calls the window procedure at once; 0 for a dead handle.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Queues a message (thread-safe).  hwnd nullptr posts a thread message.
// False for a dead handle.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
bool PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
DWORD GetCurrentThreadId();
void PostQuitMessage(int exitCode);
// Message numbers 0xC000..0xFFFF, the same number for the same name
// (case-insensitive); 0 for an empty name.
UINT RegisterWindowMessage(std::u16string_view name);

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// Looks for a message for `hwnd` (and its children; nullptr: any) in the
// range min..max (0, 0: all) and, with PM_REMOVE, takes it.  WM_PAINT and
// WM_TIMER are made when nothing else is there.
bool PeekMessage(MSG& msg, HWND hwnd, UINT msgMin, UINT msgMax, UINT removeFlags);
// Waits for a message; false for WM_QUIT.  With the manual test clock and
// nothing to deliver, the clock jumps to the next timer; when there is no
// timer either, EInvalidOperation is raised instead of waiting forever.
bool GetMessage(MSG& msg, HWND hwnd, UINT msgMin, UINT msgMax);
// Posts WM_CHAR (WM_SYSCHAR) for a WM_KEYDOWN (WM_SYSKEYDOWN) of a key that
// types a character, by the US keyboard layout and the shift state.
bool TranslateMessage(const MSG& msg);
LRESULT DispatchMessage(const MSG& msg);
void WaitMessage();
DWORD GetMessageTime();
TPoint GetMessagePos();

// ---- Errors that no caller can take ----
// A handler's error goes to whoever sent the message, and a message loop
// reports the error of a message it dispatched.  Where the window system
// sends on its own (turning input into messages, the display's events, a
// change of the focus or the activation, a window destroyed or disabled,
// tracking a scroll bar or a move, a message filter, a modal form waiting
// on the others), nobody asked: what it does completes, and the error is
// held until the loop reports it (TApplication does, through
// HandleException, before it dispatches the next message).
//
// Holds an error for the loop; any thread (a thread holding one wakes the loop).
void HoldHandlerError(std::exception_ptr Error) noexcept;
// The oldest error held (taken away), nullptr when none.
std::exception_ptr TakeHandlerError();
bool HandlerErrorHeld();
// Runs a step the system takes on its own; an error raised on the way is
// held for the loop, and false tells that the step did not complete.
template <class Step>
bool RunHoldingErrors(Step&& step) noexcept {
    try {
        step();
        return true;
    } catch (...) {
        HoldHandlerError(std::current_exception());
        return false;
    }
}

// ---- State of the window system as a whole ----
namespace WindowSystem {
// Number of live windows (tests check that nothing leaks).
int WindowCount();
// Destroys every window, drops every queued message, timer, class (except the
// built-in ones) and hook, and resets focus, capture, key state and the
// cursor.  For tests, between cases.
void Reset();
// Gives the screen a display's bounds and work area (a presenter does, for
// the display it shows the windows on); empty bounds go back to the fixed
// screen.  The desktop window, the primary monitor and the screen's system
// metrics follow.
void SetScreen(const TRect& Bounds, const TRect& WorkArea);
}  // namespace WindowSystem

}  // namespace kiv
