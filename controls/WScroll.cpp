// The scroll-bar skin.  Sections in call order: ---- Layout ---- (bar
// rectangles, parts, hit test), ---- Hooks ---- (the slot replacements that
// keep the bars in step with their window), ---- TWScroll ---- (records,
// skinning and un-skinning, placement), ---- TDrawScroll ---- (painting
// from the strip, hot tracking, and the press / drag handling that turns
// input on a bar into the window's scroll messages).
//
// Pressing and dragging run on the bar control's own mouse capture: each
// move, the repeat timer and the release arrive as ordinary messages, so no
// nested loop holds the caller.
#include "controls/WScroll.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "controls/KivControlResources.h"
#include "platform/core/Strings.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/graphics/RasterOps.h"
#include "platform/windows/FunctionSlots.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Timers.h"
#include "platform/windows/Window.h"

namespace kiv {

namespace {

// Name of the window property under which each skinned window carries the pointer to its
// TScrollRec: skin sets it, FindScrollRec reads it back, and UnInitWnd removes it before the
// record is freed.
constexpr char16_t SkinProperty[] = u"{B26E4360-0FB8-4DD0-B756-2B6895FD823F}";
// The only timer a bar runs on its own handle; Dispatch handles a WM_TIMER with this id itself and
// passes every other timer on to the panel.
constexpr std::uintptr_t RepeatTimerId = 1;

// All four edges count as inside, so a point on Right or Bottom belongs to the rectangle; where
// two part rectangles share an edge, whichever ScrollHitTest tests first wins that pixel.
bool inside(const TRect& r, TPoint p) {
    return p.X >= r.Left && p.X <= r.Right && p.Y >= r.Top && p.Y <= r.Bottom;
}

// Any bar kind other than sbSkinVert, sbSkinCorner included, reads the horizontal bar.
SCROLLINFO allInfo(HWND wnd, int bar) {
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(wnd, bar == sbSkinVert ? SB_VERT : SB_HORZ, si);
    return si;
}

// a * b / c rounded half away from zero, in 64 bits; -1 for c = 0.
int mulDiv(int a, int b, int c) {
    // A zero divisor gives -1 instead of dividing; the callers here only divide by a positive
    // range or by track minus thumb after checking it is positive.
    if (c == 0) return -1;
    const long long p = static_cast<long long>(a) * b;
    const long long half = (c > 0 ? c : -c) / 2;
    // Example: mulDiv(7, 3, 2) has p = 21 and half = 1, so q = (21 + 1) / 2 = 11, meaning 10.5
    // rounds up; mulDiv(-7, 3, 2) gives -11 by the mirrored branch.
    const long long q = ((p >= 0) == (c > 0)) ? (std::llabs(p) + half) / std::llabs(c)
                                              : -((std::llabs(p) + half) / std::llabs(c));
    return static_cast<int>(q);
}

// The largest position of a bar.
int maxPosition(const SCROLLINFO& si) {
    // Example: nMin 0, nMax 99, nPage 10 gives 99 - 10 + 1 = 90, the last position at which a full
    // page still fits; with nPage 0 it is nMax itself, and it is never below nMin.
    return std::max(si.nMin, si.nMax - static_cast<int>(si.nPage) + (si.nPage > 0 ? 1 : 0));
}

}  // namespace

// ---- Layout ----

TScrollRec* FindScrollRec(HWND Wnd) {
    // A null or destroyed handle gives nullptr before the property is asked for, so callers may
    // pass a window that has just gone.
    if (!Wnd || !IsWindow(Wnd)) return nullptr;
    return static_cast<TScrollRec*>(GetProp(Wnd, SkinProperty));
}

// The result is in window coordinates, with the origin at the outer top-left corner of the window.
// A bar or corner the window's style does not show gives an empty rectangle, and so does a failing
// GetWindowRect.
TRect GetScrollBarRect(HWND Wnd, int Bar) {
    const LONG style = GetWindowLong(Wnd, GWL_STYLE);
    const LONG exStyle = GetWindowLong(Wnd, GWL_EXSTYLE);
    const bool h = style & WS_HSCROLL, v = style & WS_VSCROLL;
    if ((Bar == sbSkinHorz && !h) || (Bar == sbSkinVert && !v) || (Bar == sbSkinCorner && !(h && v)))
        return {};
    TRect w;
    if (!GetWindowRect(Wnd, w)) return {};
    TRect r = Rect(0, 0, w.Width(), w.Height());
    // Only these two extended styles inset the rectangle, by one edge metric on every side.
    if (exStyle & (WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME)) {
        const int cx = GetSystemMetrics(SM_CXEDGE), cy = GetSystemMetrics(SM_CYEDGE);
        r = Rect(r.Left + cx, r.Top + cy, r.Right - cx, r.Bottom - cy);
    }
    const bool leftBar = exStyle & WS_EX_LEFTSCROLLBAR;
    // barH gives the horizontal bar its height and is what that bar loses at the corner; barW
    // gives the vertical bar its width and is what it loses at the bottom when a horizontal bar is
    // present.
    const int barH = GetSystemMetrics(SM_CYVSCROLL), barW = GetSystemMetrics(SM_CXHSCROLL);
    if (Bar == sbSkinHorz) {
        r.Top = r.Bottom - barH;
        // With both bars shown, the horizontal bar stops short of the corner square, on whichever
        // side WS_EX_LEFTSCROLLBAR puts the vertical bar.
        if (v) (leftBar ? r.Left += barH : r.Right -= barH);
    } else if (Bar == sbSkinVert) {
        if (leftBar)
            r.Right = r.Left + barW;
        else
            r.Left = r.Right - barW;
        if (h) r.Bottom -= barW;
    } else {
        // The corner is the bottom strip, barH high, in the column of the vertical bar.
        r.Top = r.Bottom - barH;
        if (leftBar)
            r.Right = r.Left + barW;
        else
            r.Left = r.Right - barW;
    }
    return r;
}

// Example: nMin 0, nMax 99, nPage 100 gives 99 - 0 - 100 + 1 = 0, which is less than 1, so the bar
// counts as having nothing to scroll and paintBar draws its arrows disabled.
bool NothingToScroll(HWND Wnd, int Bar) {
    const SCROLLINFO si = allInfo(Wnd, Bar);
    return si.nMax - si.nMin - static_cast<int>(si.nPage) + 1 < 1;
}

// Every part starts as the whole bar rectangle, so each part keeps the bar's cross size and only
// its extent along the bar is set. HitTest ends each arrow one pixel sooner and lets the track
// reach one pixel further into it.
TScrollParts CalcScrollParts(HWND Wnd, int Bar, bool HitTest) {
    const TRect b = GetScrollBarRect(Wnd, Bar);
    TScrollParts p{b, b, b, b};
    const bool horz = Bar == sbSkinHorz;
    const int start = horz ? b.Left : b.Top, end = horz ? b.Right : b.Bottom;
    const int length = end - start;
    int a = GetSystemMetrics(horz ? SM_CXHSCROLL : SM_CYVSCROLL);
    // The thumb size is taken from the system only when the bar holds both arrows plus 8 pixels; a
    // shorter bar gets a zero-length thumb.
    const bool room = length >= 2 * a + 8;
    // Arrows shrink to half the bar when it is short: a length of 20 with a metric of 17 gives
    // arrows of 10 each and an empty track.
    if (a > length / 2) a = length / 2;
    const int shorter = HitTest ? 1 : 0;
    int t0 = start + a - shorter, t1 = end - a + shorter;
    auto span = [&](TRect& r, int from, int to) {
        if (horz) {
            r.Left = from;
            r.Right = to;
        } else {
            r.Top = from;
            r.Bottom = to;
        }
    };
    span(p.A1, start, start + a - shorter);
    span(p.A2, end - a + shorter, end);
    span(p.T, t0, t1);
    const SCROLLINFO si = allInfo(Wnd, Bar);
    // The count of scroll positions: nMin 0, nMax 99, nPage 10 gives 90. Zero or less means
    // nothing to scroll.
    const int range = si.nMax - static_cast<int>(si.nPage) - si.nMin + 1;
    if (range > 0) {
        int thumb = 0;
        TScrollBarParts sys;
        if (room && GetScrollBarParts(Wnd, horz ? SB_HORZ : SB_VERT, sys))
            thumb = horz ? sys.Thumb.Width() : sys.Thumb.Height();
        const TScrollRec* rec = FindScrollRec(Wnd);
        // While a drag or step on this bar is being reported, the thumb is placed at the record's
        // TrackPos instead of the window's committed nPos.
        const int pos = rec && rec->Tracking && rec->TrackBar == Bar ? rec->TrackPos : si.nPos;
        // Example: t0 17, t1 183, thumb 30, range 90, pos 45 gives 17 + mulDiv(45, 136, 90) = 17 +
        // 68 = 85. At pos 90 it gives 153, so the thumb ends exactly at t1.
        const int at = t0 + mulDiv(pos - si.nMin, (t1 - t0) - thumb, range);
        span(p.H, at, at + thumb);
    } else {
        // A zero-length thumb at the track start; ScrollHitTest's size test then never reports a
        // thumb on this bar.
        span(p.H, t0, t0);
    }
    return p;
}

// P is in window coordinates, as cursorInWindow gives it. The horizontal bar is tested before the
// vertical one. On the horizontal bar an arrow wins a pixel it shares with the thumb; on the
// vertical bar the thumb wins it.
int ScrollHitTest(HWND Wnd, TPoint P) {
    const TRect hb = GetScrollBarRect(Wnd, sbSkinHorz);
    if (!hb.IsEmpty() && inside(hb, P)) {
        const TScrollParts p = CalcScrollParts(Wnd, sbSkinHorz, true);
        if (inside(p.A1, P)) return spLeftArrow;
        if (inside(p.H, P) && p.H.Width() > 0) return spHThumb;
        if (inside(p.A2, P)) return spRightArrow;
        // Whatever is left in the bar is track, and the side of the thumb it lies on picks page
        // left or right.
        return P.X < p.H.Left ? spPageLeft : spPageRight;
    }
    const TRect vb = GetScrollBarRect(Wnd, sbSkinVert);
    if (!vb.IsEmpty() && inside(vb, P)) {
        const TScrollParts p = CalcScrollParts(Wnd, sbSkinVert, true);
        if (inside(p.H, P) && p.H.Height() > 0) return spVThumb;
        if (inside(p.A1, P)) return spUpArrow;
        if (inside(p.A2, P)) return spDownArrow;
        return P.Y < p.H.Top ? spPageUp : spPageDown;
    }
    return spNone;
}

// ---- Hooks ----

namespace {

// The square between a skinned window's two bars, painted on that window's
// own frame (its window DC) in the skin's face colour.
void drawCornerPart(HWND wnd) {
    const TRect r = GetScrollBarRect(wnd, sbSkinCorner);
    if (r.IsEmpty()) return;
    // The window DC lets the fill reach the non-client area where the corner lies. It is released
    // at once, and a window without a corner or a DC is left untouched.
    HDC dc = GetWindowDC(wnd);
    if (!dc) return;
    dc->GetBrush()->SetStyle(bsSolid);
    dc->GetBrush()->SetColor(RGB(236, 233, 216));
    dc->FillRect(r);
    ReleaseDC(wnd, dc);
}

// One instance of this struct, made in Hooks, holds every slot replacement and the process-wide
// skin until program exit; each replacement reaches the function it replaced through Original() on
// its member here.
struct SkinHooks {
    std::unique_ptr<THookClass<TGetScrollInfoFn>> GetInfo, FlatGetInfo;
    std::unique_ptr<THookClass<TSetScrollInfoFn>> SetInfo, FlatSetInfo;
    std::unique_ptr<THookClass<TSetScrollPosFn>> SetPos, FlatSetPos;
    std::unique_ptr<THookClass<TGetScrollPosFn>> FlatGetPos;
    std::unique_ptr<THookClass<TSetWindowPosFn>> SetWindowPos;
    std::unique_ptr<THookClass<TShowWindowFn>> ShowWindow;
    std::unique_ptr<TWScroll> ProcessSkin;
    ~SkinHooks() {
        // The process-wide skin first, then the hooks in the package's order.
        ProcessSkin.reset();
        SetInfo.reset();
        SetPos.reset();
        SetWindowPos.reset();
        FlatSetInfo.reset();
        FlatSetPos.reset();
        GetInfo.reset();
        FlatGetInfo.reset();
        FlatGetPos.reset();
        ShowWindow.reset();
    }
};

// A function-local static: it is built on the first call and torn down at exit through ~SkinHooks.
SkinHooks& Hooks() {
    static SkinHooks hooks;
    return hooks;
}

// Runs after the window sets its own position or range, so the skin follows it. While a press is
// in progress (Suspended), nothing is repainted here; the pressed bar invalidates itself.
void invalidateBars(HWND wnd) {
    TScrollRec* rec = FindScrollRec(wnd);
    if (!rec || rec->Suspended) return;
    if (rec->VBar) rec->VBar->Invalidate();
    if (rec->HBar) rec->HBar->Invalidate();
}

// The overlay applies only when the caller asked for SIF_TRACKPOS while the skin is reporting a
// scroll. The window, reading its own bar while it handles the message the skin sent, then sees
// the skin's position in both nPos and nTrackPos. A TrackBar below zero matches either bar.
void reportTrack(HWND wnd, int bar, SCROLLINFO& info) {
    const TScrollRec* rec = FindScrollRec(wnd);
    if (rec && rec->Tracking && (info.fMask & SIF_TRACKPOS) &&
        (rec->TrackBar < 0 || rec->TrackBar == (bar == SB_VERT ? sbSkinVert : sbSkinHorz))) {
        info.nPos = rec->TrackPos;
        info.nTrackPos = rec->TrackPos;
    }
}

// The real function fills the record first; the skin's tracking position is laid over it only when
// that call succeeded.
bool skinGetScrollInfo(HWND wnd, int bar, SCROLLINFO& info) {
    const bool ok = Hooks().GetInfo->Original()(wnd, bar, info);
    if (ok) reportTrack(wnd, bar, info);
    return ok;
}

bool skinFlatGetScrollInfo(HWND wnd, int bar, SCROLLINFO& info) {
    const bool ok = Hooks().FlatGetInfo->Original()(wnd, bar, info);
    if (ok) reportTrack(wnd, bar, info);
    return ok;
}

// This one returns TrackPos during any tracking on the window, without checking the bar or the
// mask.
int skinFlatGetScrollPos(HWND wnd, int bar) {
    const int pos = Hooks().FlatGetPos->Original()(wnd, bar);
    const TScrollRec* rec = FindScrollRec(wnd);
    return rec && rec->Tracking ? rec->TrackPos : pos;
}

// The real set comes first, and then both skin bars repaint to show the new state.
int skinSetScrollInfo(HWND wnd, int bar, const SCROLLINFO& info, bool redraw) {
    const int r = Hooks().SetInfo->Original()(wnd, bar, info, redraw);
    invalidateBars(wnd);
    return r;
}

int skinFlatSetScrollInfo(HWND wnd, int bar, const SCROLLINFO& info, bool redraw) {
    const int r = Hooks().FlatSetInfo->Original()(wnd, bar, info, redraw);
    invalidateBars(wnd);
    return r;
}

int skinSetScrollPos(HWND wnd, int bar, int pos, bool redraw) {
    const int r = Hooks().SetPos->Original()(wnd, bar, pos, redraw);
    invalidateBars(wnd);
    return r;
}

int skinFlatSetScrollPos(HWND wnd, int bar, int pos, bool redraw) {
    const int r = Hooks().FlatSetPos->Original()(wnd, bar, pos, redraw);
    invalidateBars(wnd);
    return r;
}

// The bars are separate top-level or sibling windows, so the same show command is passed to each
// bar that has a handle. Going through Original keeps this from re-entering the hook.
bool skinShowWindow(HWND wnd, int cmdShow) {
    auto* original = Hooks().ShowWindow->Original();
    const bool r = original(wnd, cmdShow);
    if (TScrollRec* rec = FindScrollRec(wnd)) {
        if (rec->VBar && rec->VBar->HandleAllocated()) original(rec->VBar->GetHandle(), cmdShow);
        if (rec->HBar && rec->HBar->HandleAllocated()) original(rec->HBar->GetHandle(), cmdShow);
    }
    return r;
}

// After every real move or resize, both bars are re-placed over the window's bar areas, unless a
// press has suspended the record. A move that hides the window hides the bars too.
bool skinSetWindowPos(HWND wnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    const bool r = Hooks().SetWindowPos->Original()(wnd, after, x, y, cx, cy, flags);
    TScrollRec* rec = FindScrollRec(wnd);
    if (rec && !rec->Suspended) {
        PlaceSkinBar(rec->VBar, wnd);
        PlaceSkinBar(rec->HBar, wnd);
        if (flags & SWP_HIDEWINDOW) {
            auto* original = Hooks().ShowWindow->Original();
            if (rec->VBar->HandleAllocated()) original(rec->VBar->GetHandle(), SW_HIDE);
            if (rec->HBar->HandleAllocated()) original(rec->HBar->GetHandle(), SW_HIDE);
        }
    }
    // A window with no record of its own and of class ComboLBox is the list of a combo box being
    // dropped down.
    if (!rec && IsWindow(wnd) && GetClassName(wnd) == u"ComboLBox") {
        // A drop-down list opened over a skinned window is skinned with it.
        TPoint cursor;
        GetCursorPos(cursor);
        // The window under the cursor, not the list's owner, decides whether the list is skinned.
        if (TScrollRec* under = FindScrollRec(WindowFromPoint(cursor))) {
            // The list opens whatever becomes of its skin: a skin that cannot
            // be made is left off without a word.
            try {
                // A popup skin: the list keeps its window procedure, and its bars are placed
                // topmost.
                TWScroll::ProcessSkin()->InternalInitWnd(wnd, wtNormal);
                // The link makes UnInitWnd on the window under the cursor also un-skin this list
                // through the process skin.
                if (FindScrollRec(wnd)) under->Linked = wnd;
            } catch (const std::exception&) {
            }
        }
    }
    return r;
}

// The window procedure of every non-popup skinned window. The saved procedure runs first. The
// record is looked up again after it, because that procedure may have removed the skin. A window
// without a record falls back to DefWindowProc.
LRESULT scrollWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TScrollRec* rec = FindScrollRec(wnd);
    if (!rec || !rec->SavedProc) return DefWindowProc(wnd, msg, wParam, lParam);
    const WNDPROC saved = rec->SavedProc;
    const LRESULT result = CallWindowProc(saved, wnd, msg, wParam, lParam);
    if (msg == WM_SIZE)
        if (TScrollRec* again = FindScrollRec(wnd)) {
            PlaceSkinBar(again->VBar, wnd);
            PlaceSkinBar(again->HBar, wnd);
        }
    return result;
}

}  // namespace

// GetInfo marks that all the hooks are installed, so later calls return at once. The hooks are
// made together, before any replacement can run and ask Hooks() for its Original.
void InstallScrollSkinHooks() {
    SkinHooks& h = Hooks();
    if (h.GetInfo) return;
    h.GetInfo = std::make_unique<THookClass<TGetScrollInfoFn>>(GetScrollInfoSlot, skinGetScrollInfo);
    h.SetInfo = std::make_unique<THookClass<TSetScrollInfoFn>>(SetScrollInfoSlot, skinSetScrollInfo);
    h.SetPos = std::make_unique<THookClass<TSetScrollPosFn>>(SetScrollPosSlot, skinSetScrollPos);
    h.SetWindowPos = std::make_unique<THookClass<TSetWindowPosFn>>(SetWindowPosSlot, skinSetWindowPos);
    h.FlatGetInfo =
        std::make_unique<THookClass<TGetScrollInfoFn>>(FlatSB_GetScrollInfoSlot, skinFlatGetScrollInfo);
    h.FlatSetInfo =
        std::make_unique<THookClass<TSetScrollInfoFn>>(FlatSB_SetScrollInfoSlot, skinFlatSetScrollInfo);
    h.FlatSetPos =
        std::make_unique<THookClass<TSetScrollPosFn>>(FlatSB_SetScrollPosSlot, skinFlatSetScrollPos);
    h.FlatGetPos =
        std::make_unique<THookClass<TGetScrollPosFn>>(FlatSB_GetScrollPosSlot, skinFlatGetScrollPos);
    h.ShowWindow = std::make_unique<THookClass<TShowWindowFn>>(ShowWindowSlot, skinShowWindow);
}

// ---- TWScroll ----

TWScroll::TWScroll(TComponent* AOwner)
    : TComponent(AOwner),
      FScrollBit16(LoadControlBitmap("scroll16")),
      FScrollBit18(LoadControlBitmap("scroll18")) {
    // The first TWScroll installs the hooks for the whole process; later ones find them already in
    // place.
    InstallScrollSkinHooks();
    // A change to either strip bitmap repaints every bar of this skin. The handlers capture this,
    // so the destructor clears them.
    FScrollBit16->OnChange = [this](TObject*) { UpdateAll(); };
    FScrollBit18->OnChange = [this](TObject*) { UpdateAll(); };
}

TWScroll::~TWScroll() {
    // Windows still skinned lose their skin here, so none is left holding a
    // freed record.
    while (!FRecords.empty()) {
        const HWND wnd = FRecords.back()->Wnd;
        // A record whose window is alive and still points to it goes through UnInitWnd, which
        // erases it; any other record is dropped from the list. Each pass removes the last record,
        // so the loop ends.
        if (IsWindow(wnd) && FindScrollRec(wnd) == FRecords.back().get()) {
            UnInitWnd(wnd);
        } else {
            FRecords.pop_back();
        }
    }
    FScrollBit16->OnChange = nullptr;
    FScrollBit18->OnChange = nullptr;
}

// Made on first use, with no owner, and owned by SkinHooks until exit. It skins the drop-down
// lists opened over skinned windows.
TWScroll* TWScroll::ProcessSkin() {
    SkinHooks& h = Hooks();
    if (!h.ProcessSkin) h.ProcessSkin = std::make_unique<TWScroll>(nullptr);
    return h.ProcessSkin.get();
}

// A vertical-arrow metric of exactly 16 picks the 16 strip; any other value picks the 18 strip.
TBitmap* TWScroll::GetSkinStrip() const {
    return GetSystemMetrics(SM_CYVSCROLL) == 16 ? FScrollBit16.get() : FScrollBit18.get();
}

// Records of destroyed windows are freed together with both of their bars. The index advances only
// past a kept record, because erase shifts the rest down.
void TWScroll::dropDeadRecords() {
    for (size_t i = 0; i < FRecords.size();) {
        TScrollRec& rec = *FRecords[i];
        if (IsWindow(rec.Wnd)) {
            ++i;
            continue;
        }
        delete rec.HBar;
        delete rec.VBar;
        FRecords.erase(FRecords.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Dead windows and windows already skinned, by this or any other TWScroll, are ignored. The record
// is stored and the property set before any bar is placed, because PlaceSkinBar finds the record
// through that property.
void TWScroll::skin(HWND Wnd, TWndType Type, bool Popup) {
    if (!IsWindow(Wnd) || FindScrollRec(Wnd)) return;
    dropDeadRecords();
    auto rec = std::make_unique<TScrollRec>();
    rec->Owner = this;
    rec->Wnd = Wnd;
    rec->WndType = Type;
    rec->Popup = Popup;
    rec->HBar = new TDrawScroll(this, sbSkinHorz, Wnd);
    rec->VBar = new TDrawScroll(this, sbSkinVert, Wnd);
    if (!Popup) {
        // The window's own procedure is kept so scrollWndProc can forward to it and UnInitWnd can
        // put it back.
        rec->SavedProc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(Wnd, GWL_WNDPROC));
        SetWindowLongPtr(Wnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&scrollWndProc));
    }
    TScrollRec* raw = rec.get();
    FRecords.push_back(std::move(rec));
    SetProp(Wnd, SkinProperty, raw);
    // If parenting or placing a bar throws, UnInitWnd removes the property, restores the procedure
    // and deletes both bars, and then the exception goes on to the caller.
    try {
        const HWND parent = GetParent(Wnd);
        raw->HBar->SetParentWindow(parent);
        raw->VBar->SetParentWindow(parent);
        PlaceSkinBar(raw->VBar, Wnd);
        PlaceSkinBar(raw->HBar, Wnd);
    } catch (...) {
        // No half-made skin stays behind: the window goes on unskinned.
        UnInitWnd(Wnd);
        throw;
    }
}

// InitWnd replaces the window procedure and stacks the bars just above the window; InternalInitWnd
// does neither and puts the bars topmost.
void TWScroll::InitWnd(HWND Wnd, TWndType Type) { skin(Wnd, Type, false); }
void TWScroll::InternalInitWnd(HWND Wnd, TWndType Type) { skin(Wnd, Type, true); }

// Only a window whose record is in this skin's list is undone; a window skinned by another
// TWScroll is left as it is. The property goes first, so no hook or scrollWndProc finds the record
// while it is torn down.
void TWScroll::UnInitWnd(HWND Wnd) {
    TScrollRec* rec = FindScrollRec(Wnd);
    auto it = std::find_if(FRecords.begin(), FRecords.end(), [&](const auto& r) { return r.get() == rec; });
    if (!rec || it == FRecords.end()) return;
    RemoveProp(Wnd, SkinProperty);
    std::unique_ptr<TScrollRec> owned = std::move(*it);
    FRecords.erase(it);
    if (owned->SavedProc) SetWindowLongPtr(Wnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(owned->SavedProc));
    delete owned->HBar;
    delete owned->VBar;
    // A linked drop-down list is un-skinned through the process skin, unless this is the process
    // skin or it has not been made.
    if (owned->Linked && this != Hooks().ProcessSkin.get() && Hooks().ProcessSkin)
        Hooks().ProcessSkin->UnInitWnd(owned->Linked);
}

void TWScroll::UpdateAll() {
    dropDeadRecords();
    for (const auto& rec : FRecords) {
        rec->HBar->Invalidate();
        rec->VBar->Invalidate();
    }
}

// A null value is ignored; anything else is assigned into the owned strip, which keeps its own
// bitmap object.
void TWScroll::SetScrollGlyph16(const TBitmap* Value) {
    if (Value) FScrollBit16->Assign(Value);
}

void TWScroll::SetScrollGlyph18(const TBitmap* Value) {
    if (Value) FScrollBit18->Assign(Value);
}

// A snapshot of the windows in order of skinning; windows that have died since the last
// dropDeadRecords are included.
std::vector<std::pair<HWND, TWndType>> TWScroll::GetWindows() const {
    std::vector<std::pair<HWND, TWndType>> out;
    for (const auto& rec : FRecords) out.emplace_back(rec->Wnd, rec->WndType);
    return out;
}

// Bars are separate windows laid over the window's own bar areas rather than children of it. A
// popup's bars go topmost. Any other window's bars go just above it in the z-order, skipping at
// most two windows that are its own bars.
void PlaceSkinBar(TDrawScroll* Bar, HWND Wnd) {
    TScrollRec* rec = FindScrollRec(Wnd);
    if (!rec || !Bar) return;
    HWND after = HWND_TOPMOST;
    if (!rec->Popup) {
        // Just above the window: the window before it, skipping our own bars.
        after = GetWindow(Wnd, GW_HWNDPREV);
        for (int i = 0; i < 2 && after; ++i)
            if ((rec->HBar->HandleAllocated() && after == rec->HBar->GetHandle()) ||
                (rec->VBar->HandleAllocated() && after == rec->VBar->GetHandle()))
                after = GetWindow(after, GW_HWNDPREV);
        // When the window is first in the z-order, the bars go to the top.
        if (!after) after = HWND_TOP;
    }
    TRect w;
    GetWindowRect(Wnd, w);
    TPoint o{w.Left, w.Top};
    // The window's corner is put into its parent's client coordinates when it has a parent, and
    // left in screen coordinates otherwise, which is where a bar without a parent lies.
    if (HWND parent = GetParent(Wnd)) ScreenToClient(parent, o);
    TRect r = GetScrollBarRect(Wnd, Bar->GetKind());
    // Popup bars are pulled in by one pixel. A vertical bar at (100, 0, 117, 200) becomes (99, 1,
    // 116, 199), and a horizontal one at (0, 100, 200, 117) becomes (1, 99, 199, 116).
    if (rec->Popup && !r.IsEmpty()) {
        if (Bar->GetKind() == sbSkinVert)
            r = Rect(r.Left - 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
        else
            r = Rect(r.Left + 1, r.Top - 1, r.Right - 1, r.Bottom - 1);
    }
    // The real SetWindowPos, so placing a bar does not run skinSetWindowPos on the bar. The bar is
    // shown even when the rectangle is empty, at zero size.
    Hooks().SetWindowPos->Original()(Bar->GetHandle(), after, o.X + r.Left, o.Y + r.Top, r.Width(),
                                     r.Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

// ---- TDrawScroll ----

TDrawScroll::TDrawScroll(TComponent* AOwner, int Kind, HWND Wnd)
    : TCustomPanel(AOwner), FWnd(Wnd), FKind(Kind) {
    // With no bevel and csOpaque, Paint alone covers the whole client area.
    SetBevelOuter(bvNone);
    FControlStyle |= csOpaque;
}

bool TDrawScroll::ShowsWithoutParent() const { return IsWindow(FWnd) && !::kiv::GetParent(FWnd); }

void TDrawScroll::CreateParams(TCreateParams& Params) {
    TCustomPanel::CreateParams(Params);
    // ExStyle is replaced, not added to; a tool window stays off the taskbar.
    Params.ExStyle = WS_EX_TOOLWINDOW;
    // A bar of a window without a parent is made on that window and then
    // laid on the desktop (CreateWnd), as the window itself lies: above
    // every window, never activated.
    if (!Params.WndParent && ShowsWithoutParent()) Params.WndParent = FWnd;
}

// Undoes the temporary owner set in CreateParams, but only when no parent control or parent window
// has been given.
void TDrawScroll::CreateWnd() {
    TCustomPanel::CreateWnd();
    if (!GetParent() && !GetParentWindow() && ::kiv::GetParent(FHandle) == FWnd)
        ::kiv::SetParent(FHandle, nullptr);
}

// Cursor position relative to the skinned window's outer top-left corner, the coordinates
// GetScrollBarRect and ScrollHitTest use.
TPoint TDrawScroll::cursorInWindow() const {
    TPoint c;
    GetCursorPos(c);
    TRect w;
    GetWindowRect(FWnd, w);
    return TPoint{c.X - w.Left, c.Y - w.Top};
}

// R comes in window coordinates, and DX and DY are the bar's window-coordinate origin, so
// subtracting them lands the part in the bar's client area. Limit is where the track ends, used
// only for thumbs.
void TDrawScroll::drawPart(TCanvas& Canvas, int Part, TRect R, bool Pressed, int DX, int DY, int Limit,
                           bool Disabled) {
    if (R.IsEmpty() || R.Right > 5000 || R.Bottom > 5000) return;
    auto* owner = static_cast<TWScroll*>(GetOwner());
    const bool isArrowOrThumb = Part == spLeftArrow || Part == spRightArrow || Part == spHThumb ||
                                Part == spUpArrow || Part == spDownArrow || Part == spVThumb;
    // A part is drawn hot only when no press is in progress, it is an arrow or thumb, it is
    // neither pressed nor disabled, and both the live hit test and the remembered FHotPart name
    // it.
    const bool hot = !FLeaving && !Pressed && !Disabled && isArrowOrThumb && FPressedPart == spNone &&
                     ScrollHitTest(FWnd, cursorInWindow()) == Part && FHotPart == Part;
    R = Rect(R.Left - DX, R.Top - DY, R.Right - DX, R.Bottom - DY);
    // A handler set on the owner draws every part itself, and the strip is not used. Parts
    // numbered up to spHThumb get the horizontal bar's rectangle.
    if (owner->OnDrawScroll) {
        owner->OnDrawScroll(owner, GetScrollBarRect(FWnd, Part <= spHThumb ? sbSkinHorz : sbSkinVert),
                            &Canvas, Part, R, Pressed, Disabled, hot);
        return;
    }
    TBitmap* strip = owner->GetSkinStrip();
    // The strip's height is the cell size: cells are s by s squares in one row.
    const int s = strip ? strip->GetHeight() : 0;
    // A strip that is not 24 square cells draws only the cells it holds.
    auto cell = [&](int n) { return Rect(n * s, 0, (n + 1) * s, s); };
    // A cell counts only when it fits whole in the strip: with s 16, a width of 384 holds cells 0
    // to 23.
    auto hasCell = [&](int n) { return s > 0 && (n + 1) * s <= strip->GetWidth(); };
    TCanvas* src = strip ? strip->Canvas() : nullptr;
    auto stretch = [&](const TRect& dest, int n, const TRect& from) {
        if (!hasCell(n) || dest.IsEmpty() || from.IsEmpty()) return;
        const TRect c = cell(n);
        // from.Left is an offset inside cell n, while from.Top is used directly because every cell
        // starts at the top of the strip.
        StretchBlt(&Canvas, dest.Left, dest.Top, dest.Width(), dest.Height(), src, c.Left + from.Left,
                   from.Top, from.Width(), from.Height(), SRCCOPY);
    };
    auto whole = [&](int) { return Rect(0, 0, s, s); };
    switch (Part) {
        case spLeftArrow:
        case spRightArrow:
        case spUpArrow:
        case spDownArrow: {
            const int arrow = Part <= spRightArrow ? Part - 1 : Part - 4;  // 0 left, 1 right, 2 up, 3 down
            // Each arrow kind has its own cell row: disabled 12 to 15, pressed 4 to 7, hot 18 to
            // 21, and normal 0 to 3. A pressed up arrow uses cell 4 + 2 = 6.
            const int n = Disabled ? 12 + arrow : Pressed ? 4 + arrow : hot ? 18 + arrow : arrow;
            stretch(R, n, whole(n));
            return;
        }
        case spPageLeft:
        case spPageRight:
        case spPageUp:
        case spPageDown: {
            // Track halves are tiled with cell 10 (horizontal) or 11 (vertical). A tile cut off at
            // the right or bottom edge copies only the top-left w by h of the cell, so nothing is
            // squeezed.
            const int n = Part <= spPageRight ? 10 : 11;
            if (!hasCell(n)) return;
            for (int y = R.Top; y < R.Bottom; y += s)
                for (int x = R.Left; x < R.Right; x += s) {
                    const int w = std::min(s, R.Right - x), h = std::min(s, R.Bottom - y);
                    stretch(Rect(x, y, x + w, y + h), n, Rect(0, 0, w, h));
                }
            return;
        }
        case spHThumb:
        case spVThumb: {
            const bool horz = Part == spHThumb;
            const int length = horz ? R.Width() : R.Height();
            // A thumb under 3 pixels is drawn as plain track, one cell thick.
            if (length < 3) {
                const int n = horz ? 10 : 11;
                stretch(horz ? Rect(R.Left, R.Top, R.Right, R.Top + s)
                             : Rect(R.Left, R.Top, R.Left + s, R.Bottom),
                        n, whole(n));
                return;
            }
            // A thumb of 3 to 6 pixels is widened to 7 and pulled back so it ends at the track
            // end. Example: trackEnd 183 and a thumb starting at 180 gives 180 to 187, which is
            // moved to 176 to 183.
            if (length < 7) {
                const int trackEnd = Limit - (horz ? DX : DY);
                if (horz) {
                    R.Right = R.Left + 7;
                    if (R.Right > trackEnd) R = Rect(trackEnd - 7, R.Top, trackEnd, R.Bottom);
                } else {
                    R.Bottom = R.Top + 7;
                    if (R.Bottom > trackEnd) R = Rect(R.Left, trackEnd - 7, R.Right, trackEnd);
                }
            }
            // Thumb cells: normal 8 (horizontal) or 9 (vertical), pressed 16 or 17, and hot 22 or
            // 23.
            const int n = horz ? (Pressed ? 16 : hot ? 22 : 8) : (Pressed ? 17 : hot ? 23 : 9);
            if (!hasCell(n)) return;
            // Three slices: 3-pixel ends copied from the cell's ends, and a middle stretched from
            // the cell's one-pixel column or row at 2. A thumb of 14 pixels or more also gets the
            // cell's central 8 pixels as a grip, drawn from 3 before to 5 after its middle.
            if (horz) {
                const int w = R.Width();
                stretch(Rect(R.Left, R.Top, R.Left + 3, R.Bottom), n, Rect(0, 0, 3, s));
                stretch(Rect(R.Left + 3, R.Top, R.Right - 3, R.Bottom), n, Rect(2, 0, 3, s));
                if (w >= 14)
                    stretch(Rect(R.Left + w / 2 - 3, R.Top, R.Left + w / 2 + 5, R.Bottom), n,
                            Rect(s / 2 - 4, 0, s / 2 + 4, s));
                stretch(Rect(R.Right - 3, R.Top, R.Right, R.Bottom), n, Rect(s - 3, 0, s, s));
            } else {
                const int h = R.Height();
                stretch(Rect(R.Left, R.Top, R.Right, R.Top + 3), n, Rect(0, 0, s, 3));
                stretch(Rect(R.Left, R.Top + 3, R.Right, R.Bottom - 3), n, Rect(0, 2, s, 3));
                if (h >= 14)
                    stretch(Rect(R.Left, R.Top + h / 2 - 3, R.Right, R.Top + h / 2 + 5), n,
                            Rect(0, s / 2 - 4, s, s / 2 + 4));
                stretch(Rect(R.Left, R.Bottom - 3, R.Right, R.Bottom), n, Rect(0, s - 3, s, s));
            }
            return;
        }
        default:
            // The corner and any other part get a flat fill in a fixed colour.
            Canvas.GetBrush()->SetStyle(bsSolid);
            Canvas.GetBrush()->SetColor(static_cast<TColor>(0xD8E9EC));
            Canvas.FillRect(R);
            return;
    }
}

void TDrawScroll::paintBar(TCanvas& Canvas, int OnlyPart) {
    const TRect b = GetScrollBarRect(FWnd, FKind);
    if (b.IsEmpty()) return;
    const TScrollParts p = CalcScrollParts(FWnd, FKind);
    const bool disabled = NothingToScroll(FWnd, FKind);
    TRect h = p.H;
    // FThumbAt is set only by MouseMove while a thumb drag stays near the bar. Until then, and
    // after the cursor strays, the thumb is drawn from CalcScrollParts.
    if (FThumbAt >= 0 && (FPressedPart == spHThumb || FPressedPart == spVThumb)) {
        // A dragged thumb is drawn where the cursor holds it, inside the track.
        if (FKind == sbSkinHorz) {
            const int w = h.Width();
            // The dragged thumb is held inside the track. The std::max keeps clamp's bounds in
            // order when the thumb is longer than the track. The vertical bound stops one pixel
            // sooner.
            const int x = std::clamp(FThumbAt, p.T.Left, std::max(p.T.Left, p.T.Right - w));
            h = Rect(x, h.Top, x + w, h.Bottom);
        } else {
            const int ht = h.Height();
            const int y = std::clamp(FThumbAt, p.T.Top, std::max(p.T.Top, p.T.Bottom - 1 - ht));
            h = Rect(h.Left, y, h.Right, y + ht);
        }
    }
    auto want = [&](int part) { return OnlyPart == spNone || OnlyPart == part; };
    const int dx = b.Left, dy = b.Top;
    if (FKind == sbSkinHorz) {
        // The track halves on either side of the thumb are drawn first, so the thumb and arrows
        // are drawn over them.
        if (OnlyPart == spNone) {
            drawPart(Canvas, spPageLeft, Rect(p.T.Left, p.T.Top, h.Left, p.T.Bottom),
                     FPressedPart == spPageLeft, dx, dy, 0, false);
            drawPart(Canvas, spPageRight, Rect(h.Right, p.T.Top, p.T.Right, p.T.Bottom),
                     FPressedPart == spPageRight, dx, dy, 0, false);
        }
        if (want(spHThumb))
            drawPart(Canvas, spHThumb, h, FPressedPart == spHThumb && FNear, dx, dy, p.A2.Left, false);
        if (want(spLeftArrow))
            drawPart(Canvas, spLeftArrow, p.A1, FPressedPart == spLeftArrow, dx, dy, 0, disabled);
        if (want(spRightArrow))
            drawPart(Canvas, spRightArrow, p.A2, FPressedPart == spRightArrow, dx, dy, 0, disabled);
    } else {
        if (OnlyPart == spNone) {
            drawPart(Canvas, spPageUp, Rect(p.T.Left, p.T.Top, p.T.Right, h.Top), FPressedPart == spPageUp,
                     dx, dy, 0, false);
            drawPart(Canvas, spPageDown, Rect(p.T.Left, h.Bottom, p.T.Right, p.T.Bottom),
                     FPressedPart == spPageDown, dx, dy, 0, false);
        }
        if (want(spVThumb))
            drawPart(Canvas, spVThumb, h, FPressedPart == spVThumb && FNear, dx, dy, p.A2.Top, false);
        if (want(spUpArrow))
            drawPart(Canvas, spUpArrow, p.A1, FPressedPart == spUpArrow, dx, dy, 0, disabled);
        if (want(spDownArrow))
            drawPart(Canvas, spDownArrow, p.A2, FPressedPart == spDownArrow, dx, dy, 0, disabled);
    }
}

// Once the window is gone, the panel paints itself plainly. Otherwise every paint also refills the
// corner square, which no bar covers.
void TDrawScroll::Paint() {
    if (!IsWindow(FWnd)) {
        TCustomPanel::Paint();
        return;
    }
    paintBar(*GetCanvas(), spNone);
    drawCornerPart(FWnd);
}

// Only arrows and thumbs have a hot look, so other parts repaint nothing. A hot part repaints the
// whole bar.
void TDrawScroll::RedrawPart(int Part) {
    if (Part != spLeftArrow && Part != spRightArrow && Part != spHThumb && Part != spUpArrow &&
        Part != spDownArrow && Part != spVThumb)
        return;
    Invalidate();
}

void TDrawScroll::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case CM_MOUSEENTER:
            FHotPart = IsWindow(FWnd) ? ScrollHitTest(FWnd, cursorInWindow()) : spNone;
            RedrawPart(FHotPart);
            break;
        // FLeaving blocks the hot look while the old part is asked to repaint, and the hot part is
        // then cleared.
        case CM_MOUSELEAVE:
            FLeaving = true;
            RedrawPart(FHotPart);
            FHotPart = spNone;
            FLeaving = false;
            break;
        // The timer is killed on every tick and set again, at 80 ms, only while a part is pressed
        // and the cursor is still inside its press area. Moving out of the area stops the repeat
        // for good.
        case WM_TIMER:
            if (Message.WParam == RepeatTimerId) {
                KillTimer(GetHandle(), RepeatTimerId);
                FRepeatTimer = 0;
                if (FPressedPart != spNone && inside(FPressArea, cursorInWindow())) {
                    stepButton(false);
                    FRepeatTimer = SetTimer(GetHandle(), RepeatTimerId, 80, nullptr);
                }
                return;
            }
            break;
        default:
            break;
    }
    TCustomPanel::Dispatch(Message);
}

// The part under the cursor is taken from the live hit test, not from X and Y. Suspended stops the
// hooks from repainting or re-placing the bars until endTracking.
void TDrawScroll::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseDown(Button, Shift, X, Y);
    TScrollRec* rec = FindScrollRec(FWnd);
    if (Button != mbLeft || !rec) return;
    const TPoint at = cursorInWindow();
    const int part = ScrollHitTest(FWnd, at);
    // Pressing the corner or outside every part starts nothing.
    if (part == spNone || part == spCorner) return;
    const TScrollParts p = CalcScrollParts(FWnd, FKind);
    FPressedPart = part;
    rec->Suspended = true;
    if (part == spHThumb || part == spVThumb) {
        const SCROLLINFO si = allInfo(FWnd, FKind);
        // FGrab is the cursor's distance from the thumb's leading edge. Example: a press at y 95
        // on a thumb starting at 85 gives 10, so later moves keep the thumb from jumping under the
        // cursor.
        FGrab = FKind == sbSkinHorz ? at.X - p.H.Left : at.Y - p.H.Top;
        FDragStartPos = si.nPos;
        FDragPos = si.nPos;
        FNear = true;
        FThumbAt = -1;
        Invalidate();
        return;
    }
    // The press area is fixed at press time. For a track half, it runs from the track end to the
    // thumb's edge; the default case covers spPageDown.
    switch (part) {
        case spLeftArrow:
        case spUpArrow:
            FPressArea = p.A1;
            break;
        case spRightArrow:
        case spDownArrow:
            FPressArea = p.A2;
            break;
        case spPageLeft:
            FPressArea = Rect(p.T.Left, p.T.Top, p.H.Left, p.T.Bottom);
            break;
        case spPageRight:
            FPressArea = Rect(p.H.Right, p.T.Top, p.T.Right, p.T.Bottom);
            break;
        case spPageUp:
            FPressArea = Rect(p.T.Left, p.T.Top, p.T.Right, p.H.Top);
            break;
        default:
            FPressArea = Rect(p.T.Left, p.H.Bottom, p.T.Right, p.T.Bottom);
            break;
    }
    Invalidate();
    // The first repeat comes after 200 ms; Dispatch then repeats every 80 ms.
    FRepeatTimer = SetTimer(GetHandle(), RepeatTimerId, 200, nullptr);
}

// One step of a pressed arrow or track: a repeat tick (Final false) or the
// release inside the area (Final true).
void TDrawScroll::stepButton(bool Final) {
    // The step depends on the part and the window. A track press moves nPage, or 20 when the page
    // is 0. An arrow on a grid moves 18. Any other arrow moves range / (track - thumb) + 1, with
    // the range doubled on a horizontal bar. Example: range 90, track 166, thumb 30 gives 1
    // vertically and 2 horizontally.
    TScrollRec* rec = FindScrollRec(FWnd);
    if (!rec) return;
    const SCROLLINFO si = allInfo(FWnd, FKind);
    const TScrollParts p = CalcScrollParts(FWnd, FKind);
    const bool up = FPressedPart == spLeftArrow || FPressedPart == spUpArrow || FPressedPart == spPageLeft ||
                    FPressedPart == spPageUp;
    const bool page = FPressedPart == spPageLeft || FPressedPart == spPageRight || FPressedPart == spPageUp ||
                      FPressedPart == spPageDown;
    int step;
    if (page) {
        step = si.nPage ? static_cast<int>(si.nPage) : 20;
    } else if (rec->WndType == wtGrid) {
        step = 18;
    } else {
        const int track = FKind == sbSkinHorz ? p.T.Width() : p.T.Height();
        const int thumb = FKind == sbSkinHorz ? p.H.Width() : p.H.Height();
        const int range = si.nMax - static_cast<int>(si.nPage) - si.nMin + 1;
        step = (thumb == 0 || track <= thumb)
                   ? 1
                   : (FKind == sbSkinHorz ? range * 2 : range) / (track - thumb) + 1;
        step = std::max(1, step);
    }
    const UINT msg = FKind == sbSkinHorz ? WM_HSCROLL : WM_VSCROLL;
    const int bar = FKind == sbSkinHorz ? SB_HORZ : SB_VERT;
    const int top = maxPosition(si);
    // Tracking is set while the message is sent, so the window reading its bar through the hooks
    // sees pos. Only the low 16 bits of pos fit in the message. Tracking is cleared only if the
    // window still holds the same record.
    auto send = [&](int code, int pos) {
        rec->Tracking = true;
        rec->TrackBar = FKind;
        rec->TrackPos = pos;
        SendMessage(FWnd, msg, MAKEWPARAM(code, pos & 0xFFFF), 0);
        if (FindScrollRec(FWnd) == rec) rec->Tracking = false;
    };
    // The target is held between nMin and the last full-page position from maxPosition.
    int target = std::clamp(si.nPos + (up ? -step : step), si.nMin, top);
    if (!Final) {
        // A repeat tick gives grids and scroll boxes SB_THUMBPOSITION and other windows
        // SB_THUMBTRACK, and the bar repaints.
        send(rec->WndType == wtGrid || rec->WndType == wtScollBox ? SB_THUMBPOSITION : SB_THUMBTRACK, target);
        Invalidate();
        return;
    }
    // A list view gets one more SB_THUMBTRACK on release, and nothing is written to its bar.
    if (rec->WndType == wtListView) {
        send(SB_THUMBTRACK, target);
        return;
    }
    // On release, the position is written to the bar without redraw, then SB_THUMBPOSITION and
    // SB_ENDSCROLL are sent. The loop stops if the window is destroyed, and it runs at most 1000
    // times.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        SCROLLINFO write;
        write.fMask = SIF_POS;
        write.nPos = target;
        SetScrollInfo(FWnd, bar, write, false);
        send(SB_THUMBPOSITION, target);
        if (!IsWindow(FWnd)) return;
        SendMessage(FWnd, msg, SB_ENDSCROLL, 0);
        // A grid scrolls by whole rows: a step that moved nothing is taken
        // again, until the bar moves or reaches its end.
        const int now = GetScrollPos(FWnd, bar);
        // The loop goes on only for a grid whose position still equals the one read before the
        // press, while the target is above nMin and below top - 18.
        if (rec->WndType != wtGrid || now != si.nPos || target <= si.nMin || target >= top - 18) break;
        target = std::clamp(target + (up ? -step : step), si.nMin, top);
    }
}

// With no press, moves only track the hot part. With the thumb pressed, each move reports a new
// position to the window. Pressed arrows and track halves ignore moves, since the timer checks the
// cursor itself.
void TDrawScroll::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseMove(Shift, X, Y);
    TScrollRec* rec = FindScrollRec(FWnd);
    if (!rec || (FPressedPart != spHThumb && FPressedPart != spVThumb)) {
        if (FPressedPart == spNone && rec) {
            const int part = ScrollHitTest(FWnd, cursorInWindow());
            if (part != FHotPart) {
                FHotPart = part;
                Invalidate();
            }
        }
        return;
    }
    const TPoint at = cursorInWindow();
    const TRect b = GetScrollBarRect(FWnd, FKind);
    const TScrollParts p = CalcScrollParts(FWnd, FKind);
    const SCROLLINFO si = allInfo(FWnd, FKind);
    const bool horz = FKind == sbSkinHorz;
    const int centre = horz ? (b.Top + b.Bottom) / 2 : (b.Left + b.Right) / 2;
    // Being near means the cursor is within 150 pixels of the bar's centre line across the bar.
    // Farther off, the window is sent the position the drag started from, so the thumb goes back.
    FNear = std::abs((horz ? at.Y : at.X) - centre) < 150;
    const int thumb = horz ? p.H.Width() : p.H.Height();
    // The track here runs between the drawing-geometry arrows, not the hit-test ones.
    const int trackStart = horz ? p.A1.Right : p.A1.Bottom;
    const int trackLength = (horz ? p.A2.Left : p.A2.Top) - trackStart;
    int pos = FDragStartPos;
    if (FNear && trackLength > thumb) {
        const int range = si.nMax - static_cast<int>(si.nPage) - si.nMin + 1;
        // Example: trackStart 17, trackLength 166, thumb 30, range 90, cursor y 100, FGrab 10
        // gives mulDiv(73, 90, 136) = 48, so pos is 48.
        pos = si.nMin + mulDiv((horz ? at.X : at.Y) - FGrab - trackStart, range, trackLength - thumb);
        pos = std::clamp(pos, si.nMin, maxPosition(si));
        FThumbAt = (horz ? at.X : at.Y) - FGrab;
    } else {
        FThumbAt = -1;
    }
    FDragPos = pos;
    rec->Tracking = true;
    rec->TrackBar = FKind;
    rec->TrackPos = pos;
    SendMessage(FWnd, horz ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, pos & 0xFFFF), 0);
    if (FindScrollRec(FWnd) == rec) rec->Tracking = false;
    Invalidate();
}

// A thumb released near the bar commits FDragPos. A list view gets it as SB_THUMBTRACK only; any
// other window has it written to the bar and then receives SB_THUMBPOSITION and SB_ENDSCROLL.
// Released away, the thumb sends nothing more, because the last move already sent the start
// position. An arrow or track half gives one final step only if released inside its press area.
void TDrawScroll::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TScrollRec* rec = FindScrollRec(FWnd);
    if (rec && FPressedPart != spNone) {
        const TPoint at = cursorInWindow();
        if (FPressedPart == spHThumb || FPressedPart == spVThumb) {
            if (FNear) {
                const bool horz = FKind == sbSkinHorz;
                const int bar = horz ? SB_HORZ : SB_VERT;
                const UINT msg = horz ? WM_HSCROLL : WM_VSCROLL;
                const int pos = FDragPos;
                rec->Tracking = true;
                rec->TrackBar = FKind;
                rec->TrackPos = pos;
                if (rec->WndType == wtListView) {
                    SendMessage(FWnd, msg, MAKEWPARAM(SB_THUMBTRACK, pos & 0xFFFF), 0);
                } else {
                    SCROLLINFO write;
                    write.fMask = SIF_POS;
                    write.nPos = pos;
                    SetScrollInfo(FWnd, bar, write, false);
                    SendMessage(FWnd, msg, MAKEWPARAM(SB_THUMBPOSITION, pos & 0xFFFF), 0);
                    if (IsWindow(FWnd)) SendMessage(FWnd, msg, SB_ENDSCROLL, 0);
                }
                if (FindScrollRec(FWnd) == rec) rec->Tracking = false;
            }
        } else if (inside(FPressArea, at)) {
            stepButton(true);
        }
    }
    // Every release ends the press, whatever the button and even without a record.
    endTracking();
    TCustomPanel::MouseUp(Button, Shift, X, Y);
}

// Clears every piece of press state, so the next MouseDown starts fresh. The hooks resume updating
// the bars once Suspended is false. The timer is killed only while the bar still has a handle.
void TDrawScroll::endTracking() {
    if (FRepeatTimer && HandleAllocated()) KillTimer(GetHandle(), RepeatTimerId);
    FRepeatTimer = 0;
    FPressedPart = spNone;
    FThumbAt = -1;
    FNear = true;
    if (TScrollRec* rec = FindScrollRec(FWnd)) {
        rec->Suspended = false;
        rec->Tracking = false;
    }
    Invalidate();
}

}  // namespace kiv
