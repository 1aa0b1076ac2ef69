// Inside the window system: the window records, the queues, the timers and
// the input state shared by the platform/windows sources.  Not for use
// outside platform/windows.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Regions.h"
#include "platform/windows/Input.h"
#include "platform/windows/Paint.h"
#include "platform/windows/ScrollBar.h"
#include "platform/windows/Window.h"

namespace kiv::detail {

struct ScrollBarState {
    int Min = 0;
    int Max = 0;
    UINT Page = 0;
    int Pos = 0;
    int TrackPos = 0;
    UINT DisabledArrows = 0;
    // The largest position the rules allow: max - max(page - 1, 0), never below min.
    int MaxPos() const;
};

// What a pressed scroll bar is doing until the button comes up.
struct ScrollTracking {
    bool Active = false;
    int Bar = SB_VERT;
    int Code = SB_LINEDOWN;  // the part pressed: a line, a page or the thumb
    int GrabOffset = 0;      // pointer offset inside the thumb
};

struct WindowRecord {
    WindowRecord();
    ~WindowRecord();

    HWND Handle = nullptr;
    WideString ClassName;
    WideString Text;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    UINT ClassStyle = 0;
    HCURSOR ClassCursor = nullptr;
    Int64 Background = kNoBackground;
    HWND Parent = nullptr;  // child windows
    HWND Owner = nullptr;   // top-level windows
    // The window that was active when this one became active: it takes the
    // activation back when this one goes, unless an owner can.
    HWND ActivatedFrom = nullptr;
    std::vector<HWND> Children;  // z-order, top first
    TRect Rect;                  // in the parent's client coordinates (screen for top-level)
    WNDPROC Proc = nullptr;
    LONG_PTR UserData = 0;
    LONG Id = 0;
    std::vector<std::pair<WideString, HANDLE>> Props;
    ScrollBarState HBar, VBar;
    ScrollTracking Tracking;
    TRegionData Invalid;
    // The window's shape (SetWindowRgn), in window coordinates; none: its rectangle.
    std::optional<TRegionData> Region;
    bool ErasePending = false;
    bool PaintQueued = false;  // listed in the state's PaintQueue
    bool Redraw = true;
    bool Destroying = false;
    // What the window's WM_NCCALCSIZE answer keeps beyond the standard frame,
    // as insets (left, top, right, bottom) inside frame and scroll bars.
    TRect OwnFrame;
    bool FrameInvalid = false;  // WM_NCPAINT is due
    // The frame's pixels, window-sized, once GetWindowDC drew on it; a window
    // without one shows the standard frame, drawn when rendered.
    SurfacePtr FrameImage;
    std::vector<std::unique_ptr<TCanvas>> WindowDCs;  // from GetWindowDC, until ReleaseDC
    SurfacePtr Backing;                               // client-sized, over a pixel buffer of BackingCapacity
    TSize BackingCapacity;  // the buffer's size; growth within it keeps the pixels in place
    TSize ClientSize;       // client size the invalid region and backing image were last fitted to
    std::unique_ptr<TCanvas> PaintCanvas;       // between BeginPaint and EndPaint
    std::vector<std::unique_ptr<TCanvas>> DCs;  // from GetDC, until ReleaseDC

    bool IsChildWindow() const { return (Style & WS_CHILD) != 0 && Parent != nullptr; }
    // A child window made parentless: it lies among the top-level windows
    // but, being a child, is never the active window.
    bool IsDesktopChild() const { return (Style & WS_CHILD) != 0 && Parent == nullptr; }
};

struct Timer {
    HWND Window = nullptr;
    std::uintptr_t Id = 0;
    UINT Interval = 0;
    TIMERPROC Proc = nullptr;
    Int64 Due = 0;
    std::uint64_t Order = 0;  // start order, breaks ties between equal due times
};

// Input as the devices produced it, turned into messages when retrieved.
struct RawInput {
    enum Kind { MouseMove, ButtonDown, ButtonUp, Wheel, KeyDown, KeyUp, Char, FocusIn, FocusOut };
    Kind What = MouseMove;
    HWND Window = nullptr;  // FocusIn, FocusOut: the top-level window
    TPoint Pt;              // screen
    TMouseButton Button = mbLeft;
    int WheelDelta = 0;
    Word Vk = 0;
    WideChar Ch = 0;
    DWORD Time = 0;
};

struct MonitorRecord {
    void* Handle = nullptr;  // an HMONITOR (Monitors.h)
    TRect Bounds;
    TRect WorkArea;
};

struct WindowSystemState {
    // ---- GUI-thread state ----
    // The monitors, the primary one first; made on first use (Monitors.cpp).
    std::vector<MonitorRecord> Monitors;
    std::unordered_map<HWND, std::unique_ptr<WindowRecord>> Windows;
    std::vector<HWND> TopLevels;  // z-order, top first
    // Windows that became invalid, so that finding the next one to paint
    // does not walk every window; kept in the order a walk of the tree
    // would meet them (sorted again after additions or z-order changes).
    // Entries that were painted (or destroyed) meanwhile are dropped as met.
    std::deque<HWND> PaintQueue;
    bool PaintQueueSorted = true;
    std::uintptr_t NextHandle = 0x10000;
    std::map<WideString, WNDCLASS> Classes;  // key: upper-cased class name
    std::map<WideString, UINT> RegisteredMessages;
    HWND Focus = nullptr;
    HWND Capture = nullptr;
    HWND Active = nullptr;
    Byte KeyState[256] = {};
    Byte AsyncKeyState[256] = {};
    TPoint CursorPos{0, 0};
    HCURSOR Cursor = nullptr;
    UINT DoubleClickTime = 500;
    // Last press, for the double-click rule.
    struct {
        bool Valid = false;
        TMouseButton Button = mbLeft;
        HWND Window = nullptr;
        TPoint Pt;
        DWORD Time = 0;
    } LastPress;
    std::vector<Timer> Timers;
    std::uint64_t TimerOrder = 0;
    std::uintptr_t NextThreadTimerId = 0x7FFF0000;
    std::deque<RawInput> Input;
    std::optional<MSG> ConvertedInput;  // taken from Input, not yet retrieved
    DWORD MessageTime = 0;
    TPoint MessagePos;

    // ---- Shared with other threads (under QueueMutex) ----
    std::mutex QueueMutex;
    std::condition_variable QueueSignal;
    std::deque<MSG> Posted;
    std::unordered_set<HWND> Live;
    bool QuitPosted = false;
    int QuitCode = 0;
    // The posted messages and a posted quit, counted after every change
    // (NoteQueued) and read without the lock: an idle look at the queue,
    // which the message loop takes on every turn, finds 0 and takes no lock.
    std::atomic<std::size_t> QueuedCount{0};
    void NoteQueued() { QueuedCount.store(Posted.size() + (QuitPosted ? 1 : 0), std::memory_order_release); }
    // Errors held for the loop (HoldHandlerError), oldest first, and their
    // count, read without the lock as QueuedCount is.
    std::deque<std::exception_ptr> HeldErrors;
    std::atomic<std::size_t> HeldCount{0};
};

WindowSystemState& State();
// The record of a live window, nullptr for a dead or null handle.
WindowRecord* Find(HWND hwnd);
// Frame widths of a window from its styles: left, top (caption included),
// right, bottom, and the scroll bars it shows.
struct FrameMetrics {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Caption = 0;     // part of Top
    int VBarWidth = 0;   // 0 when no vertical bar
    int HBarHeight = 0;  // 0 when no horizontal bar
};
FrameMetrics Frame(const WindowRecord& rec);
// Client rectangle in window coordinates (relative to the window's top-left).
TRect ClientInWindow(const WindowRecord& rec);
// The client rectangle the standard frame alone leaves (the default answer
// to WM_NCCALCSIZE), in window coordinates.
TRect StandardClientInWindow(const WindowRecord& rec);
// Asks the window for its client area (WM_NCCALCSIZE) and keeps what it
// takes beyond the standard frame; the frame then needs painting.
void RecalcFrame(HWND hwnd);
// Whether the window has a frame at all (window and client rectangles differ).
bool HasNonClientArea(const WindowRecord& rec);
// Marks the frame for WM_NCPAINT (windows without a frame have nothing to paint).
void InvalidateFrame(WindowRecord& rec);
// Whether the window waits for WM_PAINT or WM_NCPAINT.
inline bool NeedsPaint(const WindowRecord& rec) { return !rec.Invalid.IsEmpty() || rec.FrameInvalid; }
// Top-left of the client area in screen coordinates.
TPoint ClientOriginOnScreen(const WindowRecord& rec);
// Top-left of the window in screen coordinates.
TPoint WindowOriginOnScreen(const WindowRecord& rec);
// Whether a point in window coordinates lies inside the window's region (the
// whole window when it has none).
bool InsideShape(const WindowRecord& rec, TPoint windowPt);
// The client area changed size or place (a frame or scroll bar change): keeps
// the backing image, invalidates what became visible and sends WM_SIZE.
void ClientChanged(HWND hwnd, TSize oldClient);
// Resizes the backing image to the client area, keeping its pixels.
void SyncBacking(WindowRecord& rec, bool invalidateAll);
// Lists a window whose update region is not empty for painting.
void QueuePaint(WindowRecord& rec);
void DropTimersOf(HWND hwnd);
void DropQueuedFor(HWND hwnd);
// Scroll-bar hit test on a shown bar: HTVSCROLL/HTHSCROLL or HTNOWHERE; the
// pressed part as a scroll code in `code`.
LRESULT ScrollBarHitTest(WindowRecord& rec, TPoint windowPt, int& bar, int& code);
// Pressing a bar (WM_NCLBUTTONDOWN on HTVSCROLL/HTHSCROLL): starts tracking.
void BeginScrollTracking(HWND hwnd, int bar, TPoint screenPt);
// Tracking consumes mouse input until the button comes up; true when it took the input.
bool TrackScrollInput(const RawInput& input);
// A left press on HTCAPTION or a border code (WM_NCLBUTTONDOWN): the window
// follows the mouse until the button comes up (MoveSize.cpp).
void BeginMoveSize(HWND hwnd, LRESULT hit, TPoint screenPt);
// The loop consumes mouse input while it runs; true when it took the input.
bool TrackMoveSizeInput(const RawInput& input);
// Draws the frame, caption and scroll bars of a window at its place on a target.
void PaintNonClient(cairo_t* cr, const WindowRecord& rec, TPoint windowOrigin);
// The frame as rendered: the standard frame, then a frame image the window
// painted, then caption and scroll bars again (the system keeps those live).
void RenderNonClient(cairo_t* cr, const WindowRecord& rec, TPoint windowOrigin);
// The default WM_NCPAINT: the standard frame drawn again on a frame image.
void DefaultNcPaint(WindowRecord& rec);
// The default WM_PRINT: the frame, the client (WM_ERASEBKGND, WM_PRINTCLIENT),
// the children and the owned windows, as the PRF_ flags ask; answers 1 when
// it printed.
LRESULT DefaultPrint(HWND hwnd, HDC dc, LPARAM flags);
// Default painting answer when a window procedure did not validate on WM_PAINT.
void ValidateAll(WindowRecord& rec);
Int64 NowMs();
bool PaintPending(HWND filter, HWND& found);
// Takes the next raw input and turns it into a message; false when none.
bool ConvertNextInput();

// ---- Caret hooks (Caret.cpp) ----
// The caret's pixels come off before a paint or scroll of its window and go
// back after it, so painting never leaves a stale inverted rectangle.
void CaretBeforePaint(HWND hwnd);
void CaretAfterPaint(HWND hwnd);
// The focus changed or a window dies: a caret whose window no longer has the
// focus (or no longer exists) is destroyed.
void CaretCheckFocus();
void CaretWindowGone(HWND hwnd);

// Upper-case ASCII letters, for case-insensitive names.
WideString UpperName(std::u16string_view s);

// The messages of one change (of the focus, the activation, a window's
// place) are all sent even when a handler raises: Finish raises the first
// error once the change is complete, and any later one is held for the loop.
class ChangeErrors {
public:
    ChangeErrors() = default;
    ChangeErrors(const ChangeErrors&) = delete;
    ChangeErrors& operator=(const ChangeErrors&) = delete;
    // Left without Finish (an error of the change's own code): nothing is lost.
    ~ChangeErrors() {
        if (FFirst) HoldHandlerError(FFirst);
    }
    template <class Step>
    void Run(Step&& step) {
        try {
            step();
        } catch (...) {
            if (FFirst) {
                HoldHandlerError(std::current_exception());
            } else {
                FFirst = std::current_exception();
            }
        }
    }
    void Finish() {
        if (FFirst) std::rethrow_exception(std::exchange(FFirst, nullptr));
    }

private:
    std::exception_ptr FFirst;
};

}  // namespace kiv::detail
