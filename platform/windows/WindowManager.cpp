// The window manager: window classes, window records and their handles,
// styles, text, properties, geometry and z-order, showing, enabling and
// destroying windows, and the desktop.
//
// Records live in a table keyed by handle; a handle is a number that is never
// reused, so a stale handle finds no record and every call that takes one
// fails softly (IsWindow false, 0 answers).
#include <algorithm>

#include "platform/core/Clock.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/windows/Cursors.h"
#include "platform/windows/FunctionSlots.h"
#include "platform/windows/Presenter.h"
#include "platform/windows/Timers.h"
#include "platform/windows/WindowsInternal.h"

namespace kiv {

namespace detail {

namespace {

// Name of the class the desktop record carries; registerBuiltInClasses registers it so that
// lookups by name find it like any other class.
const char16_t* const kDesktopClass = u"#32769";

// Created on first use by State() and dropped by WindowSystem::Reset. The classes, window records,
// z-order lists, timers and posted messages all live in it.
std::unique_ptr<WindowSystemState> gState;

// Registered under the upper-cased name, the same key RegisterClass and GetClassInfo use, so this
// class answers lookups in any letter case and blocks a second class of that name.
void registerBuiltInClasses(WindowSystemState& st) {
    WNDCLASS desk;
    desk.lpfnWndProc = DefWindowProc;
    desk.hbrBackground = RGB(58, 110, 165);
    desk.lpszClassName = kDesktopClass;
    st.Classes[UpperName(desk.lpszClassName)] = desk;
}

// Handle of the desktop record. makeDesktop sets it, and Reset clears it before State() builds a
// new one.
HWND gDesktop = nullptr;

// Handles come from a counter that only grows, so the handle of a destroyed window never names a
// later one. The number is cast to a handle and never dereferenced.
HWND newHandle(WindowSystemState& st) {
    auto h = reinterpret_cast<HWND>(st.NextHandle);
    st.NextHandle += 4;
    return h;
}

// The desktop gets a record like any window, but it has no parent and no place in TopLevels. Its
// rectangle is the screen, which SetScreen keeps current.
void makeDesktop(WindowSystemState& st) {
    auto rec = std::make_unique<WindowRecord>();
    rec->Handle = newHandle(st);
    rec->ClassName = kDesktopClass;
    rec->Style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    rec->Rect = ScreenArea();
    rec->Proc = DefWindowProc;
    rec->Background = RGB(58, 110, 165);
    gDesktop = rec->Handle;
    {
        // Live is changed only under QueueMutex, here and in CreateWindowEx and DropQueuedFor,
        // because PostMessage may run on other threads.
        std::lock_guard lock(st.QueueMutex);
        st.Live.insert(rec->Handle);
    }
    st.Windows.emplace(rec->Handle, std::move(rec));
}

// The list of siblings a window sits in (its parent's children or the top-level windows).
std::vector<HWND>& siblingsOf(WindowSystemState& st, WindowRecord& rec) {
    // A child whose parent record is gone falls back to the top-level list.
    if (rec.IsChildWindow()) {
        if (auto* p = Find(rec.Parent)) return p->Children;
    }
    return st.TopLevels;
}

void removeFrom(std::vector<HWND>& list, HWND h) {
    list.erase(std::remove(list.begin(), list.end(), h), list.end());
}

// Set while the whole window system is torn down.
bool gResetting = false;

// A candidate must be alive and must not be `gone` or a window being destroyed. It must be
// top-level, not IsDesktopChild, visible and enabled. nullptr never qualifies.
bool canTakeActivation(HWND h, HWND gone) {
    const WindowRecord* r = h && h != gone ? Find(h) : nullptr;
    return r && !r->Destroying && !r->IsChildWindow() && !r->IsDesktopChild() && IsWindowVisible(h) &&
           IsWindowEnabled(h);
}

// Who is active once the active window `gone` is hidden or destroyed: its
// owner, else the window that was active before it (a modeless dialog gives
// the activation back to the window it was opened from), else the frontmost
// visible, enabled top-level window.
HWND nextActive(HWND gone, HWND owner, HWND activatedFrom) {
    // The owner may be a child handle; what is tried is its root top-level window.
    if (owner) owner = GetAncestor(owner, GA_ROOT);
    if (canTakeActivation(owner, gone)) return owner;
    if (canTakeActivation(activatedFrom, gone)) return activatedFrom;
    // TopLevels is in z-order with the top first, so the frontmost window that qualifies wins.
    for (HWND t : State().TopLevels)
        if (canTakeActivation(t, gone)) return t;
    return nullptr;
}

bool isTopmost(HWND h) {
    auto* r = Find(h);
    return r && (r->ExStyle & WS_EX_TOPMOST);
}

// Places h in its sibling list: at the top (of its band: topmost windows stay
// above the others), at the bottom, or below `after`.
void placeInZOrder(WindowSystemState& st, WindowRecord& rec, HWND after) {
    st.PaintQueueSorted = false;  // the paint order follows the z-order
    auto& list = siblingsOf(st, rec);
    removeFrom(list, rec.Handle);
    // Only top-level windows have a topmost band. For a child, HWND_TOPMOST and HWND_NOTOPMOST
    // only mean the top, and its ExStyle is left alone.
    const bool topLevel = !rec.IsChildWindow();
    if (after == HWND_TOPMOST && topLevel) {
        rec.ExStyle |= WS_EX_TOPMOST;
        after = HWND_TOP;
    } else if (after == HWND_NOTOPMOST && topLevel) {
        rec.ExStyle &= ~WS_EX_TOPMOST;
        after = HWND_TOP;
    }
    // The bottom is the end of the list, whatever band the window belongs to.
    if (after == HWND_BOTTOM) {
        list.push_back(rec.Handle);
        return;
    }
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        auto pos = list.begin();
        // A non-topmost top-level window goes below the topmost ones. With [T1, T2, A, B], where
        // T1 and T2 are topmost, inserting C gives [T1, T2, C, A, B]. A topmost window, or a
        // child, goes at the very front.
        if (topLevel && !(rec.ExStyle & WS_EX_TOPMOST)) {
            while (pos != list.end() && isTopmost(*pos)) ++pos;
        }
        list.insert(pos, rec.Handle);
        return;
    }
    auto it = std::find(list.begin(), list.end(), after);
    // An `after` that is not in this list, such as a dead handle or a window elsewhere, puts the
    // window at the front of the whole list.
    if (it == list.end()) {
        list.insert(list.begin(), rec.Handle);
    } else {
        list.insert(it + 1, rec.Handle);
    }
}

// Preorder. A parent P with child A (which has child A1) and child B gives [P, A, A1, B].
void collectSubtree(HWND h, std::vector<HWND>& out) {
    out.push_back(h);
    if (auto* r = Find(h)) {
        auto children = r->Children;
        for (HWND c : children) collectSubtree(c, out);
    }
}

// Walks up through GA_PARENT. A top-level window's parent is the desktop, and the desktop's parent
// is nullptr, which ends the walk. A window counts as being in its own subtree.
bool isInSubtree(HWND root, HWND h) {
    for (HWND cur = h; cur; cur = GetAncestor(cur, GA_PARENT)) {
        if (cur == root) return true;
    }
    return false;
}

}  // namespace

// The last position at which a full page still fits. With Min 0, Max 100 and Page 10, pageLess is
// 9 and the answer is 91. With Page 0 the answer is Max. A page larger than the range gives Min.
int ScrollBarState::MaxPos() const {
    const int pageLess = Page > 0 ? static_cast<int>(Page) - 1 : 0;
    return std::max(Min, Max - pageLess);
}

WindowRecord::WindowRecord() = default;
WindowRecord::~WindowRecord() = default;

// Built lazily, so any call may come first. The built-in classes and the desktop exist before the
// state is handed out.
WindowSystemState& State() {
    if (!gState) {
        gState = std::make_unique<WindowSystemState>();
        registerBuiltInClasses(*gState);
        makeDesktop(*gState);
    }
    return *gState;
}

// nullptr is answered before State() is called, so it never builds the state. A handle with no
// record also gives nullptr, and every caller relies on that soft failure.
WindowRecord* Find(HWND hwnd) {
    if (!hwnd) return nullptr;
    auto& st = State();
    auto it = st.Windows.find(hwnd);
    return it == st.Windows.end() ? nullptr : it->second.get();
}

// Only ASCII a to z are folded, so class and property names match regardless of case for those
// letters only.
WideString UpperName(std::u16string_view s) {
    WideString r(s);
    for (auto& c : r) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    }
    return r;
}

Int64 NowMs() { return GetTickCount64(); }

// The border comes from the first that applies of thick frame, dialog frame (from the style or
// WS_EX_DLGMODALFRAME) and plain border. The edge extended styles add to it on every side.
// WS_CAPTION is WS_BORDER|WS_DLGFRAME, so the caption test needs both bits. WS_BORDER alone gives
// a thin border and no caption, and a captioned window without WS_THICKFRAME gets the dialog-frame
// width.
FrameMetrics Frame(const WindowRecord& rec) {
    FrameMetrics f;
    int border = 0;
    if (rec.Style & WS_THICKFRAME) {
        border = GetSystemMetrics(SM_CXFRAME);
    } else if ((rec.Style & WS_DLGFRAME) || (rec.ExStyle & WS_EX_DLGMODALFRAME)) {
        border = GetSystemMetrics(SM_CXDLGFRAME);
    } else if (rec.Style & WS_BORDER) {
        border = GetSystemMetrics(SM_CXBORDER);
    }
    if (rec.ExStyle & WS_EX_CLIENTEDGE) border += GetSystemMetrics(SM_CXEDGE);
    if (rec.ExStyle & WS_EX_STATICEDGE) border += 1;
    f.Left = f.Top = f.Right = f.Bottom = border;
    if ((rec.Style & WS_CAPTION) == WS_CAPTION) {
        f.Caption = GetSystemMetrics((rec.ExStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
        f.Top += f.Caption;
    }
    const int width = rec.Rect.Width();
    const int height = rec.Rect.Height();
    // A bar never takes more than is left between the side borders. A window 10 wide with borders
    // of 4 gets a bar of at most 2, so the client rectangle never turns inside out.
    if (rec.Style & WS_VSCROLL)
        f.VBarWidth = std::min(GetSystemMetrics(SM_CXVSCROLL), std::max(0, width - f.Left - f.Right));
    if (rec.Style & WS_HSCROLL)
        f.HBarHeight = std::min(GetSystemMetrics(SM_CYHSCROLL), std::max(0, height - f.Top - f.Bottom));
    return f;
}

// In window coordinates, frame included. The clamps keep width and height at 0 or more. A window 5
// wide with borders of 4 gives Left 4 and Right 1, and Right is raised to 4, leaving an empty
// client area.
TRect StandardClientInWindow(const WindowRecord& rec) {
    const FrameMetrics f = Frame(rec);
    TRect r{f.Left, f.Top, rec.Rect.Width() - f.Right - f.VBarWidth,
            rec.Rect.Height() - f.Bottom - f.HBarHeight};
    r.Right = std::max(r.Right, r.Left);
    r.Bottom = std::max(r.Bottom, r.Top);
    return r;
}

// OwnFrame is set by RecalcFrame; it is the extra frame the window's WM_NCCALCSIZE answer took. It
// counts when any side is nonzero.
TRect ClientInWindow(const WindowRecord& rec) {
    TRect r = StandardClientInWindow(rec);
    const TRect& own = rec.OwnFrame;
    if (own.Left | own.Top | own.Right | own.Bottom) {
        r = Rect(r.Left + own.Left, r.Top + own.Top, r.Right - own.Right, r.Bottom - own.Bottom);
        r.Right = std::max(r.Right, r.Left);
        r.Bottom = std::max(r.Bottom, r.Top);
    }
    return r;
}

// True when the client area falls short of the window on any side, so there is something for
// WM_NCPAINT to draw.
bool HasNonClientArea(const WindowRecord& rec) {
    const TRect c = ClientInWindow(rec);
    return c.Left > 0 || c.Top > 0 || c.Right < rec.Rect.Width() || c.Bottom < rec.Rect.Height();
}

// A window with no frame is never queued for a frame paint.
void InvalidateFrame(WindowRecord& rec) {
    if (!HasNonClientArea(rec)) return;
    rec.FrameInvalid = true;
    QueuePaint(rec);
}

void RecalcFrame(HWND hwnd) {
    auto* r = Find(hwnd);
    if (!r) return;
    // All three rectangles start as the window's rectangle in its parent's client coordinates,
    // which is the form the handler expects.
    NCCALCSIZE_PARAMS params;
    params.rgrc[0] = params.rgrc[1] = params.rgrc[2] = r->Rect;
    SendMessage(hwnd, WM_NCCALCSIZE, 1, PtrToLParam(&params));
    // Looked up again because the handler may have destroyed the window.
    r = Find(hwnd);
    if (!r) return;
    // Only what the window takes beyond the standard answer counts: the
    // system's frame, caption and bars stay where the styles put them.
    const TRect standard = StandardClientInWindow(*r);
    // Converts the answer to window coordinates. Take Rect (100,50,300,250), a standard client of
    // (4,30,196,196) and an answer of (110,85,290,240). The answer becomes (10,35,190,190) and
    // OwnFrame becomes (6,5,6,6). A procedure that leaves rgrc[0] as it came answers
    // (0,0,200,200), and every side clamps to 0.
    const TRect answer = Rect(params.rgrc[0].Left - r->Rect.Left, params.rgrc[0].Top - r->Rect.Top,
                              params.rgrc[0].Right - r->Rect.Left, params.rgrc[0].Bottom - r->Rect.Top);
    r->OwnFrame =
        Rect(std::max(0, answer.Left - standard.Left), std::max(0, answer.Top - standard.Top),
             std::max(0, standard.Right - answer.Right), std::max(0, standard.Bottom - answer.Bottom));
    InvalidateFrame(*r);
}

// A top-level rectangle is already in screen coordinates. A child's rectangle counts from its
// parent's client origin, which is found by the same route up the parents. A child at (5,5) in a
// parent whose client origin is (104,80) lies at (109,85).
TPoint WindowOriginOnScreen(const WindowRecord& rec) {
    TPoint p{rec.Rect.Left, rec.Rect.Top};
    if (rec.IsChildWindow()) {
        if (auto* parent = Find(rec.Parent)) {
            const TPoint po = ClientOriginOnScreen(*parent);
            p.X += po.X;
            p.Y += po.Y;
        }
    }
    return p;
}

TPoint ClientOriginOnScreen(const WindowRecord& rec) {
    TPoint p = WindowOriginOnScreen(rec);
    const TRect c = ClientInWindow(rec);
    return TPoint{p.X + c.Left, p.Y + c.Top};
}

// With no region, the whole rectangle counts.
bool InsideShape(const WindowRecord& rec, TPoint windowPt) {
    return !rec.Region || rec.Region->Contains(windowPt);
}

// oldClient is the size the caller measured before its change; if the size is unchanged, nothing
// happens. The backing follows the new size and is repainted whole when the class has CS_HREDRAW
// or CS_VREDRAW. WM_SIZE always says SIZE_RESTORED.
void ClientChanged(HWND hwnd, TSize oldClient) {
    auto* rec = Find(hwnd);
    if (!rec) return;
    const TRect c = ClientInWindow(*rec);
    const TSize now{c.Width(), c.Height()};
    if (now == oldClient) return;
    SyncBacking(*rec, (rec->ClassStyle & (CS_HREDRAW | CS_VREDRAW)) != 0);
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(now.cx, now.cy));
}

void DropTimersOf(HWND hwnd) {
    auto& timers = State().Timers;
    timers.erase(
        std::remove_if(timers.begin(), timers.end(), [hwnd](const Timer& t) { return t.Window == hwnd; }),
        timers.end());
}

// Runs under QueueMutex because the posted queue is shared with posting threads. The handle leaves
// Live under the same lock that clears its messages, so no moment exists when it is live with its
// queue already emptied.
void DropQueuedFor(HWND hwnd) {
    auto& st = State();
    std::lock_guard lock(st.QueueMutex);
    st.Posted.erase(
        std::remove_if(st.Posted.begin(), st.Posted.end(), [hwnd](const MSG& m) { return m.hwnd == hwnd; }),
        st.Posted.end());
    st.NoteQueued();
    st.Live.erase(hwnd);
}

}  // namespace detail

using namespace detail;

// ---- Window classes ----

ATOM RegisterClass(const WNDCLASS& wc) {
    auto& st = State();
    if (wc.lpszClassName.empty() || !wc.lpfnWndProc) return 0;
    const WideString key = UpperName(wc.lpszClassName);
    // Names compare upper-cased, so registering "Foo" after "FOO" answers 0. An empty name or a
    // missing procedure also answers 0.
    if (st.Classes.count(key)) return 0;
    st.Classes[key] = wc;
    // The atom is 0xC000 plus the number of classes now held, built-in ones included. With only
    // the desktop class held, the first registration answers 0xC002.
    return static_cast<ATOM>(0xC000 + st.Classes.size());
}

bool UnregisterClass(std::u16string_view className) {
    auto& st = State();
    const WideString key = UpperName(className);
    // A class stays while any window still uses it, and that includes the desktop. The desktop's
    // class is therefore never removed while the desktop exists.
    for (auto& [h, rec] : st.Windows) {
        if (UpperName(rec->ClassName) == key) return false;  // still in use
    }
    return st.Classes.erase(key) > 0;
}

bool GetClassInfo(std::u16string_view className, WNDCLASS& wc) {
    auto& st = State();
    auto it = st.Classes.find(UpperName(className));
    if (it == st.Classes.end()) return false;
    // A copy goes out; changing it does not change the registered class.
    wc = it->second;
    return true;
}

// ---- Creating and destroying ----

HWND CreateWindowEx(DWORD exStyle, std::u16string_view className, std::u16string_view windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, HMENU menu, HINSTANCE, void* param) {
    auto& st = State();
    auto cls = st.Classes.find(UpperName(className));
    if (cls == st.Classes.end()) return nullptr;
    // A child needs a live parent. A popup's parent, if one is given, must also be alive; it
    // becomes the owner below.
    if ((style & WS_CHILD) && !Find(parent)) return nullptr;
    if (parent && !Find(parent)) return nullptr;

    // CW_USEDEFAULT in x puts the window at (0,0), whatever y was. CW_USEDEFAULT in width gives
    // 640 by 480, whatever height was.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
        width = 640;
        height = 480;
    }

    auto owned = std::make_unique<WindowRecord>();
    WindowRecord& rec = *owned;
    rec.Handle = newHandle(st);
    rec.ClassName = cls->second.lpszClassName;
    rec.Text = WideString(windowName);
    // WS_VISIBLE is held back and applied at the end by PlainShowWindow, so every creation message
    // reaches a hidden window.
    rec.Style = style & ~WS_VISIBLE;
    rec.ExStyle = exStyle;
    rec.ClassStyle = cls->second.style;
    rec.ClassCursor = cls->second.hCursor;
    rec.Background = cls->second.hbrBackground;
    rec.Proc = cls->second.lpfnWndProc;
    rec.Rect = Bounds(x, y, std::max(0, width), std::max(0, height));
    if (style & WS_CHILD) {
        rec.Parent = parent;
        // A child's identifier travels in the menu argument.
        rec.Id = static_cast<LONG>(reinterpret_cast<std::intptr_t>(menu));
    } else if (parent) {
        // An owner is always a root window. A parent whose root is the desktop leaves the window
        // unowned.
        rec.Owner = GetAncestor(parent, GA_ROOT);
        if (rec.Owner == gDesktop) rec.Owner = nullptr;
    }
    const HWND h = rec.Handle;
    {
        std::lock_guard lock(st.QueueMutex);
        st.Live.insert(h);
    }
    st.Windows.emplace(h, std::move(owned));
    placeInZOrder(st, rec, HWND_TOP);
    {
        // The whole client area starts invalid with an erase pending, so the first WM_PAINT erases
        // and paints all of it.
        const TRect c = ClientInWindow(rec);
        rec.Invalid = TRegionData(Rect(0, 0, c.Width(), c.Height()));
        rec.ClientSize = TSize{c.Width(), c.Height()};
        rec.ErasePending = true;
        QueuePaint(rec);
    }

    // cs carries the coordinates after the CW_USEDEFAULT substitution. It carries `style` as
    // given, WS_VISIBLE included.
    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hwndParent = parent;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.style = style;
    cs.dwExStyle = exStyle;
    cs.lpszName = WideString(windowName);
    cs.lpszClass = WideString(className);
    if (!SendMessage(h, WM_NCCREATE, 0, PtrToLParam(&cs))) {
        DestroyWindow(h);
        return nullptr;
    }
    // A handler may destroy the window at any message, so each step from here checks the handle
    // before going on.
    if (!IsWindow(h)) return nullptr;
    // The frame is computed once WM_NCCREATE has accepted the window. The backing is then sized to
    // the client area that is left, before WM_CREATE.
    RecalcFrame(h);
    if (auto* calc = Find(h)) {
        SyncBacking(*calc, false);  // a frame of its own leaves a smaller client area
    } else {
        return nullptr;
    }
    if (SendMessage(h, WM_CREATE, 0, PtrToLParam(&cs)) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    auto* r = Find(h);
    if (!r) return nullptr;
    const TRect c = ClientInWindow(*r);
    SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.Width(), c.Height()));
    if (!IsWindow(h)) return nullptr;
    r = Find(h);
    // Gives the client origin in the parent's client coordinates, or the screen's for a top-level
    // window. A Rect starting at (10,20) with the client at (4,30) inside the window sends
    // (14,50).
    SendMessage(h, WM_MOVE, 0, MAKELPARAM(r->Rect.Left + c.Left, r->Rect.Top + c.Top));
    if (!IsWindow(h)) return nullptr;
    // A child is shown with SW_SHOWNA, which never activates. A top-level window gets SW_SHOW,
    // which raises it to the top and activates it.
    if (style & WS_VISIBLE) PlainShowWindow(h, (style & WS_CHILD) ? SW_SHOWNA : SW_SHOW);
    return IsWindow(h) ? h : nullptr;
}

bool DestroyWindow(HWND hwnd) {
    auto* rec = Find(hwnd);
    // The desktop is never destroyed, and a dead handle answers false.
    if (!rec || hwnd == gDesktop) return false;
    // A second call that comes while the first is still running only reports success; an example
    // is a handler destroying its own window.
    if (rec->Destroying) return true;
    auto& st = State();
    // Marked at once: an owned window going first must not hand the
    // activation back to this one.
    rec->Destroying = true;
    // Kept before anything changes, because the steps below clear Active.
    const bool wasActive = st.Active == hwnd;
    const HWND owner = rec->Owner, activatedFrom = rec->ActivatedFrom;

    // Owned top-level windows go first.
    if (!rec->IsChildWindow()) {
        std::vector<HWND> owned;
        for (HWND t : st.TopLevels) {
            if (auto* o = Find(t); o && o->Owner == hwnd) owned.push_back(t);
        }
        // Each owned window goes through this whole routine, its own owned windows first, and may
        // take other windows with it. That is why the record is looked up again afterwards.
        for (HWND o : owned) DestroyWindow(o);
        rec = Find(hwnd);
        if (!rec) return true;
    }

    // A window always goes, mostly from a destructor, where nothing may
    // raise: every error its teardown meets in a handler (its own, or that
    // of a window the focus or the activation leaves) is held for the loop.
    if (auto* presenter = GetPresenter(); presenter && !rec->IsChildWindow()) {
        RunHoldingErrors([presenter, hwnd] { presenter->WindowDestroyed(hwnd); });
        rec = Find(hwnd);
        if (!rec) return true;
    }

    // The marks set on the whole subtree keep these windows out of canTakeActivation while their
    // handlers run.
    std::vector<HWND> subtree;
    collectSubtree(hwnd, subtree);
    for (HWND h : subtree) {
        if (auto* r = Find(h)) r->Destroying = true;
    }
    // Only the root loses WS_VISIBLE. IsWindowVisible turns false for every descendant with it.
    rec->Style &= ~WS_VISIBLE;

    // The focus is cleared before WM_KILLFOCUS goes out, so the handler already sees no focus.
    if (st.Focus && isInSubtree(hwnd, st.Focus)) {
        const HWND lost = st.Focus;
        st.Focus = nullptr;
        RunHoldingErrors([lost] { SendMessage(lost, WM_KILLFOCUS, 0, 0); });
        CaretCheckFocus();
    }
    if (st.Capture && isInSubtree(hwnd, st.Capture)) {
        const HWND lost = st.Capture;
        st.Capture = nullptr;
        RunHoldingErrors([lost] { SendMessage(lost, WM_CAPTURECHANGED, 0, 0); });
    }
    if (st.Active == hwnd) st.Active = nullptr;

    // WM_DESTROY parent first, WM_NCDESTROY children first.
    for (HWND h : subtree) {
        if (Find(h)) RunHoldingErrors([h] { SendMessage(h, WM_DESTROY, 0, 0); });
    }
    // Reverse preorder. For P with child A (which has child A1) and child B, WM_NCDESTROY goes to
    // B, A1, A and then P.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        const HWND h = *it;
        auto* r = Find(h);
        if (!r) continue;
        RunHoldingErrors([h] { SendMessage(h, WM_NCDESTROY, 0, 0); });
        r = Find(h);
        if (!r) continue;
        // A window's caret, timers, queued messages and its place in focus, capture, activation
        // and the last press all go before its record. Afterwards nothing refers to the dead
        // handle.
        CaretWindowGone(h);
        DropTimersOf(h);
        DropQueuedFor(h);
        if (st.Focus == h) st.Focus = nullptr;
        if (st.Capture == h) st.Capture = nullptr;
        if (st.Active == h) st.Active = nullptr;
        if (st.LastPress.Window == h) st.LastPress.Valid = false;
        removeFrom(siblingsOf(st, *r), h);
        auto node = st.Windows.extract(h);
        // The record (and its canvases) goes here, after it left every list.
    }
    // Runs only when this window was active at the start and no handler activated another window
    // meanwhile.
    if (wasActive && !st.Active && !gResetting) SetActiveWindow(nextActive(hwnd, owner, activatedFrom));
    return true;
}

bool IsWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

bool IsWindowVisible(HWND hwnd) {
    // Climbs only through child windows, so the state of an owner or parent of a top-level window
    // does not matter.
    for (auto* r = Find(hwnd); r; r = r->IsChildWindow() ? Find(r->Parent) : nullptr) {
        if (!(r->Style & WS_VISIBLE)) return false;
    }
    // Covers a dead handle. The loop never runs for one, and without this check the answer would
    // be true.
    return Find(hwnd) != nullptr;
}

bool IsWindowEnabled(HWND hwnd) {
    auto* r = Find(hwnd);
    return r && !(r->Style & WS_DISABLED);
}

bool EnableWindow(HWND hwnd, bool enable) {
    auto* r = Find(hwnd);
    if (!r) return false;
    const bool wasDisabled = (r->Style & WS_DISABLED) != 0;
    // Already in the requested state: nothing changes and no WM_ENABLE goes out. For example,
    // enable true on an enabled window answers false.
    if (wasDisabled == !enable) return wasDisabled;
    auto& st = State();
    if (enable) {
        r->Style &= ~WS_DISABLED;
    } else {
        r->Style |= WS_DISABLED;
        // The focus and the mouse leave a disabled window on the system's
        // initiative: their handlers' errors are held for the loop.
        if (st.Focus && isInSubtree(hwnd, st.Focus)) SetFocus(nullptr);
        if (st.Capture && isInSubtree(hwnd, st.Capture)) {
            const HWND capture = st.Capture;
            RunHoldingErrors([capture] { SendMessage(capture, WM_CANCELMODE, 0, 0); });
        }
    }
    // Goes out after the style changed, and only if the handlers above left the window alive.
    if (IsWindow(hwnd)) SendMessage(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled;
}

bool IsChild(HWND parent, HWND hwnd) {
    if (!Find(parent)) return false;
    // Only the parent chain counts. An owned popup is not a child of its owner, and a window is
    // not its own child.
    for (auto* r = Find(hwnd); r && r->IsChildWindow(); r = Find(r->Parent)) {
        if (r->Parent == parent) return true;
    }
    return false;
}

bool IsIconic(HWND hwnd) {
    auto* r = Find(hwnd);
    return r && (r->Style & WS_MINIMIZE);
}

bool IsZoomed(HWND hwnd) {
    auto* r = Find(hwnd);
    return r && (r->Style & WS_MAXIMIZE);
}

HWND GetDesktopWindow() {
    // Builds the state, and with it the desktop, on first use.
    State();
    return gDesktop;
}

TRect GetWorkArea() { return ScreenWorkArea(); }
TRect GetScreenRect() { return ScreenArea(); }

HWND GetParent(HWND hwnd) {
    auto* r = Find(hwnd);
    if (!r) return nullptr;
    if (r->IsChildWindow()) return r->Parent;
    // An overlapped top-level window answers nullptr even when it has an owner; only WS_POPUP
    // answers the owner.
    return (r->Style & WS_POPUP) ? r->Owner : nullptr;
}

HWND SetParent(HWND hwnd, HWND newParent) {
    auto* r = Find(hwnd);
    if (!r || hwnd == gDesktop) return nullptr;
    if (newParent == gDesktop) newParent = nullptr;
    // Refuses a dead new parent, the window itself, or one of its own descendants; each of these
    // would put a loop in the parent chain.
    if (newParent && (!Find(newParent) || newParent == hwnd || IsChild(hwnd, newParent))) return nullptr;
    auto& st = State();
    // Answers the old parent, or the desktop for a top-level window.
    const HWND old = r->IsChildWindow() ? r->Parent : gDesktop;
    const TPoint onScreen = WindowOriginOnScreen(*r);
    removeFrom(siblingsOf(st, *r), hwnd);
    if (newParent) {
        // The rectangle keeps its numbers, which now count from the new parent's client origin.
        r->Parent = newParent;
        r->Style |= WS_CHILD;
        r->Style &= ~WS_POPUP;
    } else {
        // Top-level rectangles are in screen coordinates: it stays where it lay.
        r->Parent = nullptr;
        r->Rect = Bounds(onScreen.X, onScreen.Y, r->Rect.Width(), r->Rect.Height());
    }
    // Goes to the top of its new sibling list.
    placeInZOrder(st, *r, HWND_TOP);
    if (auto* presenter = GetPresenter()) presenter->WindowChanged(hwnd);
    return old;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    auto* r = Find(hwnd);
    if (!r || hwnd == gDesktop) return nullptr;
    switch (flags) {
        case GA_PARENT:
            // Unlike GetParent, a top-level window answers the desktop here.
            return r->IsChildWindow() ? r->Parent : gDesktop;
        case GA_ROOT: {
            HWND cur = hwnd;
            while (auto* c = Find(cur)) {
                if (!c->IsChildWindow()) break;
                cur = c->Parent;
            }
            return cur;
        }
        case GA_ROOTOWNER: {
            HWND cur = GetAncestor(hwnd, GA_ROOT);
            while (auto* c = Find(cur)) {
                if (!c->Owner) break;
                // The walk relies on the owner chain having no loop, and
                // SetWindowLongPtr(GWLP_HWNDPARENT) keeps it that way.
                cur = GetAncestor(c->Owner, GA_ROOT);
            }
            return cur;
        }
        default:
            return nullptr;
    }
}

std::vector<HWND> GetChildWindows(HWND parent) {
    auto& st = State();
    // A copy of the list, top first. The desktop or nullptr gives the top-level windows, and a
    // dead handle gives an empty list.
    if (!parent || parent == gDesktop) return st.TopLevels;
    auto* r = Find(parent);
    return r ? r->Children : std::vector<HWND>{};
}

HWND GetTopWindow(HWND hwnd) {
    auto list = GetChildWindows(hwnd);
    return list.empty() ? nullptr : list.front();
}

HWND GetWindow(HWND hwnd, UINT relation) {
    auto* r = Find(hwnd);
    if (!r) return nullptr;
    auto& st = State();
    switch (relation) {
        // Child and owner are answered for the desktop too; sibling relations are not.
        case GW_CHILD:
            return r->Children.empty() ? nullptr : r->Children.front();
        case GW_OWNER:
            return r->Owner;
        default:
            break;
    }
    if (hwnd == gDesktop) return nullptr;
    const auto& list = siblingsOf(st, *r);
    auto it = std::find(list.begin(), list.end(), hwnd);
    if (it == list.end()) return nullptr;
    switch (relation) {
        case GW_HWNDFIRST:
            return list.front();
        case GW_HWNDLAST:
            return list.back();
        case GW_HWNDNEXT:
            return (it + 1) == list.end() ? nullptr : *(it + 1);
        case GW_HWNDPREV:
            return it == list.begin() ? nullptr : *(it - 1);
        default:
            return nullptr;
    }
}

// ---- Window longs ----

LONG GetWindowLong(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtr(hwnd, index)); }

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value));
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
    auto* r = Find(hwnd);
    if (!r) return 0;
    switch (index) {
        case GWL_STYLE:
            // The style goes through LONG, so WS_POPUP's top bit makes the answer negative.
            // SetWindowLongPtr's cast to DWORD gives the same bits back.
            return static_cast<LONG>(r->Style);
        case GWL_EXSTYLE:
            return static_cast<LONG>(r->ExStyle);
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(r->Proc);
        case GWLP_USERDATA:
            return r->UserData;
        case GWL_ID:
            return r->Id;
        case GWLP_HWNDPARENT:
            return reinterpret_cast<LONG_PTR>(r->IsChildWindow() ? r->Parent : r->Owner);
        default:
            return 0;
    }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
    auto* r = Find(hwnd);
    if (!r) return 0;
    // The old value is read through the same index before the change. An unknown index leaves the
    // window alone and answers 0.
    LONG_PTR old = GetWindowLongPtr(hwnd, index);
    switch (index) {
        case GWL_STYLE:
        case GWL_EXSTYLE: {
            // The client size before the change lets ClientChanged send WM_SIZE when the new
            // styles add or remove a frame or bars.
            const TRect c = ClientInWindow(*r);
            const bool wasVisible = r->Style & WS_VISIBLE;
            if (index == GWL_STYLE) {
                r->Style = static_cast<DWORD>(value);
            } else {
                r->ExStyle = static_cast<DWORD>(value);
            }
            // Showing through the style bit needs a paint like ShowWindow does.
            if (!wasVisible && (r->Style & WS_VISIBLE)) InvalidateRect(hwnd, nullptr, true);
            InvalidateFrame(*r);
            ClientChanged(hwnd, TSize{c.Width(), c.Height()});
            if (auto* presenter = GetPresenter(); presenter && Find(hwnd) && !Find(hwnd)->IsChildWindow())
                presenter->WindowChanged(hwnd);
            break;
        }
        case GWLP_WNDPROC:
            // A null procedure is ignored, but the old one is still answered.
            if (value) r->Proc = reinterpret_cast<WNDPROC>(value);
            break;
        case GWLP_USERDATA:
            r->UserData = value;
            break;
        case GWL_ID:
            r->Id = static_cast<LONG>(value);
            break;
        case GWLP_HWNDPARENT:
            if (!r->IsChildWindow()) {
                // An owner the window already owns, directly or further down,
                // would make a loop that destroying, z-order and
                // GetAncestor(GA_ROOTOWNER) would go round forever: refused.
                const HWND owner = reinterpret_cast<HWND>(value);
                bool loop = false;
                // Follows the proposed owner's roots upward. If A owns B, then setting B as A's
                // owner starts at B, goes up to A, finds the loop, and leaves A's owner as it was.
                // A child's parent is never changed here.
                for (HWND cur = owner ? GetAncestor(owner, GA_ROOT) : nullptr; cur && !loop;) {
                    loop = cur == hwnd;
                    const WindowRecord* c = Find(cur);
                    cur = c && c->Owner ? GetAncestor(c->Owner, GA_ROOT) : nullptr;
                }
                if (!loop) r->Owner = owner;
            }
            break;
        default:
            return 0;
    }
    return old;
}

WideString GetClassName(HWND hwnd) {
    auto* r = Find(hwnd);
    return r ? r->ClassName : WideString();
}

// Both ask the window (WM_GETTEXTLENGTH, WM_GETTEXT), as the system does for
// its own process's windows: a control that keeps its text itself (an edit)
// answers from there; the default procedure answers from the record.
WideString GetWindowText(HWND hwnd) {
    if (!Find(hwnd)) return WideString();
    const LRESULT length = SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0) return WideString();
    // One extra character for the terminator. A length of 5 gives a buffer of 6, and an answer of
    // 5 keeps 5 characters; answers outside 0 to 5 are clamped.
    WideString text(static_cast<size_t>(length) + 1, u'\0');
    const LRESULT got = SendMessage(hwnd, WM_GETTEXT, text.size(), PtrToLParam(text.data()));
    text.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, length)));
    return text;
}

bool SetWindowText(HWND hwnd, std::u16string_view text) {
    // Copied so the procedure receives a zero-terminated string, since a view need not end in one.
    // The result is whether the procedure answered WM_SETTEXT with something nonzero.
    WideString copy(text);
    return IsWindow(hwnd) && SendMessage(hwnd, WM_SETTEXT, 0, PtrToLParam(copy.c_str())) != 0;
}

int GetWindowTextLength(HWND hwnd) {
    if (!Find(hwnd)) return 0;
    // A negative answer counts as 0.
    return static_cast<int>(std::max<LRESULT>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0), 0));
}

// ---- Properties ----

bool SetProp(HWND hwnd, std::u16string_view name, HANDLE data) {
    auto* r = Find(hwnd);
    // Names compare upper-cased. A name already present gets its value replaced, and an empty name
    // is refused.
    if (!r || name.empty()) return false;
    const WideString key = UpperName(name);
    for (auto& p : r->Props) {
        if (p.first == key) {
            p.second = data;
            return true;
        }
    }
    r->Props.emplace_back(key, data);
    return true;
}

HANDLE GetProp(HWND hwnd, std::u16string_view name) {
    auto* r = Find(hwnd);
    if (!r) return nullptr;
    const WideString key = UpperName(name);
    for (auto& p : r->Props) {
        // A missing name and a stored nullptr both answer nullptr.
        if (p.first == key) return p.second;
    }
    return nullptr;
}

HANDLE RemoveProp(HWND hwnd, std::u16string_view name) {
    auto* r = Find(hwnd);
    if (!r) return nullptr;
    const WideString key = UpperName(name);
    for (auto it = r->Props.begin(); it != r->Props.end(); ++it) {
        if (it->first == key) {
            HANDLE data = it->second;
            r->Props.erase(it);
            return data;
        }
    }
    return nullptr;
}

// ---- Geometry ----

bool GetWindowRect(HWND hwnd, TRect& rect) {
    auto* r = Find(hwnd);
    if (!r) return false;
    // In screen coordinates for children too, by way of WindowOriginOnScreen.
    const TPoint o = WindowOriginOnScreen(*r);
    rect = Bounds(o.X, o.Y, r->Rect.Width(), r->Rect.Height());
    return true;
}

bool GetClientRect(HWND hwnd, TRect& rect) {
    auto* r = Find(hwnd);
    if (!r) return false;
    const TRect c = ClientInWindow(*r);
    // Only the size of the client area; its origin is always (0,0).
    rect = Rect(0, 0, c.Width(), c.Height());
    return true;
}

bool ClientToScreen(HWND hwnd, TPoint& point) {
    auto* r = Find(hwnd);
    if (!r) return false;
    const TPoint o = ClientOriginOnScreen(*r);
    point.X += o.X;
    point.Y += o.Y;
    return true;
}

bool ScreenToClient(HWND hwnd, TPoint& point) {
    auto* r = Find(hwnd);
    if (!r) return false;
    const TPoint o = ClientOriginOnScreen(*r);
    point.X -= o.X;
    point.Y -= o.Y;
    return true;
}

int MapWindowPoints(HWND from, HWND to, TPoint* points, int count) {
    TPoint a{0, 0}, b{0, 0};
    // nullptr and the desktop both mean the screen. From a window whose client origin is (110,90)
    // to the screen, dx is 110 and dy is 90, and the answer is MAKELONG(110,90). A dead handle
    // answers 0 and leaves the points alone.
    if (from && from != gDesktop) {
        auto* r = Find(from);
        if (!r) return 0;
        a = ClientOriginOnScreen(*r);
    }
    if (to && to != gDesktop) {
        auto* r = Find(to);
        if (!r) return 0;
        b = ClientOriginOnScreen(*r);
    }
    const int dx = a.X - b.X;
    const int dy = a.Y - b.Y;
    for (int i = 0; i < count; ++i) {
        points[i].X += dx;
        points[i].Y += dy;
    }
    return MAKELONG(dx, dy);
}

int MapWindowPoints(HWND from, HWND to, TRect& rect) {
    // Both corners move by the same offset, so width and height are kept.
    TPoint pts[2] = {{rect.Left, rect.Top}, {rect.Right, rect.Bottom}};
    const int res = MapWindowPoints(from, to, pts, 2);
    rect = Rect(pts[0].X, pts[0].Y, pts[1].X, pts[1].Y);
    return res;
}

namespace {

// The deepest visible, enabled window at a screen point among `list` and
// their descendants.
HWND windowAt(const std::vector<HWND>& list, TPoint pt) {
    // The list is in z-order, so the first hit wins, and hidden or disabled windows are passed
    // over along with their children. Children are searched only when the point lies in the client
    // area. A point on the frame gives the window itself.
    for (HWND h : list) {
        auto* r = Find(h);
        if (!r || !(r->Style & WS_VISIBLE) || (r->Style & WS_DISABLED)) continue;
        const TPoint o = WindowOriginOnScreen(*r);
        if (!Bounds(o.X, o.Y, r->Rect.Width(), r->Rect.Height()).Contains(pt)) continue;
        if (!InsideShape(*r, TPoint{pt.X - o.X, pt.Y - o.Y})) continue;
        const TPoint co = ClientOriginOnScreen(*r);
        const TRect c = ClientInWindow(*r);
        if (Bounds(co.X, co.Y, c.Width(), c.Height()).Contains(pt)) {
            if (HWND child = windowAt(r->Children, pt)) return child;
        }
        return h;
    }
    return nullptr;
}

}  // namespace

HWND WindowFromPoint(TPoint screenPoint) {
    auto& st = State();
    if (HWND h = windowAt(st.TopLevels, screenPoint)) return h;
    // A point on no top-level window gives the desktop when it lies on the screen, and nullptr
    // otherwise.
    return GetScreenRect().Contains(screenPoint) ? gDesktop : nullptr;
}

HWND ChildWindowFromPoint(HWND parent, TPoint clientPoint) {
    auto* r = Find(parent);
    if (!r) return nullptr;
    const TRect c = ClientInWindow(*r);
    if (!Rect(0, 0, c.Width(), c.Height()).Contains(clientPoint)) return nullptr;
    // Looks only at direct children, first hit in z-order, without testing visibility or enabled
    // state. A client point on no child gives the parent itself.
    for (HWND h : r->Children) {
        auto* cr = Find(h);
        if (cr && cr->Rect.Contains(clientPoint) &&
            InsideShape(*cr, TPoint{clientPoint.X - cr->Rect.Left, clientPoint.Y - cr->Rect.Top}))
            return h;
    }
    return parent;
}

// ---- Window regions ----

int SetWindowRgn(HWND hwnd, HRGN region, bool redraw) {
    auto* r = Find(hwnd);
    if (!r || hwnd == gDesktop) return 0;
    if (region) {
        // A handle that is not a GDI object answers 0, and the caller keeps it.
        if (!IsGdiObject(region)) return 0;
        // The window keeps the pixel set; the object is the system's now and
        // goes at once, so nothing is left to free when the window goes.
        r->Region = region->Data;
        DeleteObject(region);
    } else {
        // nullptr takes the region away, and the whole rectangle counts again.
        r->Region.reset();
    }
    if (redraw && IsWindowVisible(hwnd)) InvalidateRect(hwnd, nullptr, true);
    if (auto* presenter = GetPresenter(); presenter && !r->IsChildWindow()) presenter->WindowChanged(hwnd);
    return 1;
}

int GetWindowRgn(HWND hwnd, HRGN region) {
    auto* r = Find(hwnd);
    if (!r || !r->Region || !region || !IsGdiObject(region)) return RGN_ERROR;
    // The caller's object receives a copy of the pixel set, so later changes to it leave the
    // window's region alone.
    region->Data = *r->Region;
    return RegionKind(region->Data);
}

bool PlainSetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    auto* r = Find(hwnd);
    if (!r || hwnd == gDesktop) return false;
    auto& st = State();

    WINDOWPOS wp;
    wp.hwnd = hwnd;
    wp.hwndInsertAfter = insertAfter;
    // SWP_NOMOVE and SWP_NOSIZE keep the current values, and sizes are clamped at 0.
    wp.x = (flags & SWP_NOMOVE) ? r->Rect.Left : x;
    wp.y = (flags & SWP_NOMOVE) ? r->Rect.Top : y;
    wp.cx = (flags & SWP_NOSIZE) ? r->Rect.Width() : std::max(0, cx);
    wp.cy = (flags & SWP_NOSIZE) ? r->Rect.Height() : std::max(0, cy);
    wp.flags = flags;
    // Values equal to the current ones are marked as unchanged. A move to where the window already
    // is adds SWP_NOMOVE, so the handlers hear only of real changes.
    if (!(flags & SWP_NOMOVE) && wp.x == r->Rect.Left && wp.y == r->Rect.Top) wp.flags |= SWP_NOMOVE;
    if (!(flags & SWP_NOSIZE) && wp.cx == r->Rect.Width() && wp.cy == r->Rect.Height())
        wp.flags |= SWP_NOSIZE;
    const bool changesGeometry = !(wp.flags & SWP_NOMOVE) || !(wp.flags & SWP_NOSIZE);
    // With nothing to move, resize or reorder, no WM_WINDOWPOSCHANGING goes out.
    if (changesGeometry || !(flags & SWP_NOZORDER)) {
        SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, PtrToLParam(&wp));
        r = Find(hwnd);
        if (!r) return false;
    }

    const TRect oldClient = ClientInWindow(*r);
    const int oldWidth = r->Rect.Width(), oldHeight = r->Rect.Height();
    const bool wasVisible = (r->Style & WS_VISIBLE) != 0;
    // Taken from wp as the handler left it, since WM_WINDOWPOSCHANGING may change position, size,
    // insertAfter or flags through the pointer.
    r->Rect = Bounds(wp.x, wp.y, std::max(0, wp.cx), std::max(0, wp.cy));
    if (!(wp.flags & SWP_NOZORDER)) placeInZOrder(st, *r, wp.hwndInsertAfter);
    if (wp.flags & SWP_SHOWWINDOW) r->Style |= WS_VISIBLE;
    if (wp.flags & SWP_HIDEWINDOW) r->Style &= ~WS_VISIBLE;
    const bool nowVisible = (r->Style & WS_VISIBLE) != 0;

    const bool resized = r->Rect.Width() != oldWidth || r->Rect.Height() != oldHeight;
    // A new size, or SWP_FRAMECHANGED, asks the window for its frame again.
    if (resized || (flags & SWP_FRAMECHANGED)) {
        RecalcFrame(hwnd);
        r = Find(hwnd);
        if (!r) return false;
        // The frame image follows the window's size at the next WM_NCPAINT.
    }
    if (!wasVisible && (r->Style & WS_VISIBLE)) InvalidateFrame(*r);

    const TRect newClient = ClientInWindow(*r);
    const bool clientResized =
        newClient.Width() != oldClient.Width() || newClient.Height() != oldClient.Height();
    // The backing follows only a change of client size, which a frame change alone can also cause.
    if (clientResized) SyncBacking(*r, (r->ClassStyle & (CS_HREDRAW | CS_VREDRAW)) != 0);
    // A window that becomes visible is invalidated whole unless SWP_NOREDRAW was given.
    if (!wasVisible && nowVisible && !(flags & SWP_NOREDRAW)) InvalidateRect(hwnd, nullptr, true);

    // The window is placed: the rest of the change (its activation, the
    // display) happens even when its own handlers raise, whose first error
    // then goes on to the caller.
    ChangeErrors errors;
    const bool isChild = (r->Style & WS_CHILD) != 0;
    if (changesGeometry || !(flags & SWP_NOZORDER) || wasVisible != nowVisible ||
        (flags & SWP_FRAMECHANGED)) {
        // The window's size may be unchanged while the client's is not, as after a frame change;
        // then WM_WINDOWPOSCHANGED still reports a size change.
        if (clientResized) wp.flags &= ~SWP_NOSIZE;
        errors.Run([&] { SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, PtrToLParam(&wp)); });
    }
    // A top-level window that becomes visible is activated unless SWP_NOACTIVATE was given.
    if (IsWindow(hwnd) && nowVisible && !wasVisible && !(flags & SWP_NOACTIVATE) && !isChild)
        SetActiveWindow(hwnd);
    // The active window being hidden hands the activation on, as it does when destroyed.
    if (IsWindow(hwnd) && wasVisible && !nowVisible && st.Active == hwnd)
        SetActiveWindow(nextActive(hwnd, Find(hwnd)->Owner, Find(hwnd)->ActivatedFrom));
    if (auto* presenter = GetPresenter(); presenter && Find(hwnd) && !Find(hwnd)->IsChildWindow())
        errors.Run([presenter, hwnd] { presenter->WindowChanged(hwnd); });
    errors.Finish();
    return IsWindow(hwnd);
}

bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

bool PlainShowWindow(HWND hwnd, int cmdShow) {
    auto* r = Find(hwnd);
    if (!r) return false;
    const bool wasVisible = (r->Style & WS_VISIBLE) != 0;
    const bool show = cmdShow != SW_HIDE;
    // WM_SHOWWINDOW goes out only on a real change of visibility.
    if (show != wasVisible) {
        SendMessage(hwnd, WM_SHOWWINDOW, show ? 1 : 0, 0);
        if (!IsWindow(hwnd)) return wasVisible;
    }
    UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
    // Every cmdShow other than SW_HIDE shows the window, and the minimize and maximize styles are
    // not touched here. Only SW_SHOW, SW_SHOWNORMAL and SW_SHOWMAXIMIZED raise it to the top.
    if (cmdShow == SW_SHOWNA || cmdShow == SW_SHOWNOACTIVATE || cmdShow == SW_SHOWMINNOACTIVE ||
        cmdShow == SW_HIDE) {
        flags |= SWP_NOACTIVATE;
    }
    if (show) {
        if (cmdShow == SW_SHOW || cmdShow == SW_SHOWNORMAL || cmdShow == SW_SHOWMAXIMIZED)
            flags &= ~SWP_NOZORDER;
        flags |= SWP_SHOWWINDOW;
    } else {
        flags |= SWP_HIDEWINDOW;
    }
    // Nothing to do. SW_SHOWNA on a visible window keeps SWP_NOZORDER and returns true without
    // sending any message.
    if (show == wasVisible && (flags & SWP_NOZORDER)) return wasVisible;
    PlainSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, flags);
    return wasVisible;
}

bool BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// ---- Whole-system state ----

namespace WindowSystem {

int WindowCount() {
    auto& st = State();
    // The desktop record is always in the table, so it is taken off the count.
    return static_cast<int>(st.Windows.size()) - 1;  // the desktop does not count
}

void SetScreen(const TRect& Bounds, const TRect& WorkArea) {
    SetScreenArea(Bounds, WorkArea);
    auto& st = State();
    // The desktop's rectangle follows the new screen at once.
    if (auto* desktop = Find(gDesktop)) desktop->Rect = GetScreenRect();
    // The primary monitor is the screen; monitors a test added stay.
    if (!st.Monitors.empty()) {
        st.Monitors.front().Bounds = GetScreenRect();
        st.Monitors.front().WorkArea = GetWorkArea();
    }
}

void Reset() {
    auto& st = State();
    // Everything goes: no window is activated on the way.
    gResetting = true;
    // The bottom-most top-level window each time. DestroyWindow takes it, and the windows it owns,
    // out of TopLevels, so the loop ends.
    for (;;) {
        if (st.TopLevels.empty()) break;
        DestroyWindow(st.TopLevels.back());
    }
    gResetting = false;
    // The whole state goes, including classes that callers registered. State() then builds a fresh
    // one with the built-in class and a new desktop.
    gState.reset();
    gDesktop = nullptr;
    State();
}

}  // namespace WindowSystem

}  // namespace kiv
