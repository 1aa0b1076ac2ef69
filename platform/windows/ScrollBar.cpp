// The standard scroll bars of a window: their state and rules, their parts on
// screen, and the tracking that turns presses on them into WM_HSCROLL and
// WM_VSCROLL.
#include "platform/windows/ScrollBar.h"

#include <algorithm>

#include "platform/windows/FunctionSlots.h"
#include "platform/windows/WindowsInternal.h"

namespace kiv {

using namespace detail;

namespace {

// Smallest thumb length in pixels once a page sets the thumb's size, so a bar over a large range
// keeps a thumb that can be grabbed; when even this does not fit in the track, layoutBar draws no
// thumb.
constexpr int kMinThumb = 8;
// The window whose bar is being pressed or dragged, at most one at a time; TrackScrollInput reads
// it and clears it when the tracking ends or the window is gone.
HWND gTracking = nullptr;

// Any bar value other than SB_HORZ and SB_VERT (SB_BOTH among them) gives nullptr, and callers
// treat that as failure, as they do a missing record.
ScrollBarState* barOf(WindowRecord* rec, int bar) {
    if (!rec) return nullptr;
    if (bar == SB_HORZ) return &rec->HBar;
    if (bar == SB_VERT) return &rec->VBar;
    return nullptr;
}

DWORD styleBit(int bar) { return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }

// span counts the positions, Max - Min + 1, and is at least 1; the page is cut to it, then the
// position is clamped into Min..MaxPos(); e.g. a page of 200 on the range 0..99 becomes 100.
void clampState(ScrollBarState& s) {
    const int span = std::max(0, s.Max - s.Min) + 1;
    if (s.Page > static_cast<UINT>(span)) s.Page = static_cast<UINT>(span);
    s.Pos = std::clamp(s.Pos, s.Min, s.MaxPos());
}

// A call that asks for the state the bar is already in returns before ClientChanged, so it causes
// no client change.
void setBarShown(HWND hwnd, int bar, bool show) {
    auto* rec = Find(hwnd);
    if (!rec) return;
    // Read before the style bit flips, so ClientChanged is given the client size from before the
    // bar took or gave back its room.
    const TRect c = ClientInWindow(*rec);
    const DWORD bit = styleBit(bar);
    const bool shown = (rec->Style & bit) != 0;
    if (shown == show) return;
    if (show) {
        rec->Style |= bit;
    } else {
        rec->Style &= ~bit;
    }
    ClientChanged(hwnd, TSize{c.Width(), c.Height()});
}

// Geometry of one bar along its length: where the arrows, the track and the thumb are.
struct BarLayout {
    // In window coordinates.
    TRect Bar;
    int Arrow = 0;       // length of each arrow button
    int TrackStart = 0;  // along the bar, from the bar's start
    int TrackLen = 0;
    int ThumbStart = 0;  // from the bar's start
    int ThumbLen = 0;    // 0: no thumb
};

// False when the bar is not shown, the frame gives it no thickness or it has no length; true with
// ThumbLen 0 when it is disabled or the thumb does not fit. Each bar stops short of the other's
// thickness, so the corner belongs to neither.
bool layoutBar(const WindowRecord& rec, int bar, BarLayout& out) {
    if (!(rec.Style & styleBit(bar))) return false;
    const FrameMetrics f = Frame(rec);
    const int w = rec.Rect.Width(), h = rec.Rect.Height();
    if (bar == SB_VERT) {
        if (!f.VBarWidth) return false;
        out.Bar = Rect(w - f.Right - f.VBarWidth, f.Top, w - f.Right, h - f.Bottom - f.HBarHeight);
    } else {
        if (!f.HBarHeight) return false;
        out.Bar = Rect(f.Left, h - f.Bottom - f.HBarHeight, w - f.Right - f.VBarWidth, h - f.Bottom);
    }
    const int length = bar == SB_VERT ? out.Bar.Height() : out.Bar.Width();
    const int thickness = bar == SB_VERT ? out.Bar.Width() : out.Bar.Height();
    if (length <= 0) return false;
    // Arrows are square unless the bar is shorter than two thicknesses; e.g. thickness 17 and
    // length 30 give arrows of 15 and a track of 0.
    out.Arrow = std::min(thickness, length / 2);
    out.TrackStart = out.Arrow;
    out.TrackLen = std::max(0, length - 2 * out.Arrow);
    const ScrollBarState& s = bar == SB_VERT ? rec.VBar : rec.HBar;
    const int maxPos = s.MaxPos();
    // A bar with a single position, or with both arrows disabled, is laid out with arrows and a
    // track but no thumb.
    const bool enabled = maxPos > s.Min && s.DisabledArrows != ESB_DISABLE_BOTH;
    if (!enabled) return true;
    // Without a page the thumb is square; with one it is the page's share of the track, done in
    // Int64 so TrackLen * Page cannot overflow: a track of 200, page 10 and span 100 give 20
    // pixels.
    int thumb = thickness;
    if (s.Page > 0) {
        const Int64 span = static_cast<Int64>(s.Max) - s.Min + 1;
        thumb = static_cast<int>(static_cast<Int64>(out.TrackLen) * s.Page / span);
        thumb = std::max(thumb, kMinThumb);
    }
    if (thumb > out.TrackLen) return true;  // no room for a thumb
    out.ThumbLen = thumb;
    // Pixels the thumb can move along the track.
    const Int64 travel = out.TrackLen - thumb;
    // While its thumb is dragged the bar shows where the mouse has taken it,
    // whatever the window made of the position so far.
    const bool dragged = rec.Tracking.Active && rec.Tracking.Bar == bar && rec.Tracking.Code == SB_THUMBTRACK;
    const int pos = std::clamp(dragged ? s.TrackPos : s.Pos, s.Min, maxPos);
    // enabled guarantees maxPos > Min, so the division is never by zero; e.g. travel 180, range
    // 0..90 and pos 45 put the thumb 90 pixels past the track start.
    out.ThumbStart = out.TrackStart + static_cast<int>(travel * (pos - s.Min) / (maxPos - s.Min));
    return true;
}

// A rectangle across the whole thickness of the bar, from `from` to `to` along it.
TRect along(const BarLayout& l, int bar, int from, int to) {
    if (bar == SB_VERT) return Rect(l.Bar.Left, l.Bar.Top + from, l.Bar.Right, l.Bar.Top + to);
    return Rect(l.Bar.Left + from, l.Bar.Top, l.Bar.Left + to, l.Bar.Bottom);
}

UINT scrollMessage(int bar) { return bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL; }

}  // namespace

// ---- The rules ----

int PlainSetScrollInfo(HWND hwnd, int bar, const SCROLLINFO& info, bool) {
    // The trailing redraw flag is ignored; an unknown window or bar answers 0, otherwise the
    // position after clamping.
    auto* s = barOf(Find(hwnd), bar);
    if (!s) return 0;
    if (info.fMask & SIF_RANGE) {
        s->Min = info.nMin;
        // A max below min is raised to it, so the span is never negative.
        s->Max = std::max(info.nMin, info.nMax);
    }
    if (info.fMask & SIF_PAGE) s->Page = info.nPage;
    if (info.fMask & SIF_POS) s->Pos = info.nPos;
    clampState(*s);
    const int pos = s->Pos;
    // Only range and page changes show or hide the bar; a position-only call leaves it as it is.
    if (info.fMask & (SIF_RANGE | SIF_PAGE)) {
        const bool scrollable = s->MaxPos() > s->Min;
        const bool keep = (info.fMask & SIF_DISABLENOSCROLL) != 0;
        if (keep) s->DisabledArrows = scrollable ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
        setBarShown(hwnd, bar, scrollable || keep);
    }
    return pos;
}

bool PlainGetScrollInfo(HWND hwnd, int bar, SCROLLINFO& info) {
    auto* rec = Find(hwnd);
    auto* s = barOf(rec, bar);
    if (!s) return false;
    if (info.fMask & SIF_RANGE) {
        info.nMin = s->Min;
        info.nMax = s->Max;
    }
    if (info.fMask & SIF_PAGE) info.nPage = s->Page;
    if (info.fMask & SIF_POS) info.nPos = s->Pos;
    if (info.fMask & SIF_TRACKPOS)
        info.nTrackPos = (rec->Tracking.Active && rec->Tracking.Bar == bar) ? s->TrackPos : s->Pos;
    return true;
}

// Changes only the position: the bar is neither shown nor hidden, and the redraw flag is ignored.
int PlainSetScrollPos(HWND hwnd, int bar, int pos, bool) {
    auto* s = barOf(Find(hwnd), bar);
    if (!s) return 0;
    const int old = s->Pos;
    s->Pos = pos;
    clampState(*s);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    auto* s = barOf(Find(hwnd), bar);
    return s ? s->Pos : 0;
}

bool SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, bool redraw) {
    if (!barOf(Find(hwnd), bar)) return false;
    SCROLLINFO si;
    si.fMask = SIF_RANGE;
    si.nMin = minPos;
    si.nMax = maxPos;
    // Goes through SetScrollInfo with SIF_RANGE alone, so page and position stay (then clamped)
    // and the show-or-hide rule applies as for any range change.
    SetScrollInfo(hwnd, bar, si, redraw);
    return true;
}

bool GetScrollRange(HWND hwnd, int bar, int& minPos, int& maxPos) {
    auto* s = barOf(Find(hwnd), bar);
    if (!s) {
        // Both outputs are zeroed on failure, so callers never read leftovers.
        minPos = maxPos = 0;
        return false;
    }
    minPos = s->Min;
    maxPos = s->Max;
    return true;
}

bool ShowScrollBar(HWND hwnd, int bar, bool show) {
    if (!IsWindow(hwnd)) return false;
    // SB_BOTH acts on each bar in turn; only the style bits change, the bars' state is kept.
    if (bar == SB_BOTH) {
        setBarShown(hwnd, SB_HORZ, show);
        setBarShown(hwnd, SB_VERT, show);
        return true;
    }
    if (bar != SB_HORZ && bar != SB_VERT) return false;
    setBarShown(hwnd, bar, show);
    return true;
}

bool EnableScrollBar(HWND hwnd, int bar, UINT arrows) {
    auto* rec = Find(hwnd);
    if (!rec) return false;
    if (bar == SB_BOTH) {
        // The arrow flags are stored as given, for both bars at once with SB_BOTH.
        rec->HBar.DisabledArrows = rec->VBar.DisabledArrows = arrows;
        return true;
    }
    auto* s = barOf(rec, bar);
    if (!s) return false;
    s->DisabledArrows = arrows;
    return true;
}

bool IsScrollBarVisible(HWND hwnd, int bar) {
    auto* rec = Find(hwnd);
    return rec && (rec->Style & styleBit(bar));
}

bool GetScrollBarParts(HWND hwnd, int bar, TScrollBarParts& parts) {
    auto* rec = Find(hwnd);
    BarLayout l;
    if (!rec || (bar != SB_HORZ && bar != SB_VERT) || !layoutBar(*rec, bar, l)) return false;
    const int length = bar == SB_VERT ? l.Bar.Height() : l.Bar.Width();
    // Reset first, so the parts a bar lacks stay empty.
    parts = TScrollBarParts{};
    parts.Bar = l.Bar;
    parts.LineUp = along(l, bar, 0, l.Arrow);
    parts.LineDown = along(l, bar, length - l.Arrow, length);
    if (l.ThumbLen) {
        parts.PageUp = along(l, bar, l.TrackStart, l.ThumbStart);
        parts.Thumb = along(l, bar, l.ThumbStart, l.ThumbStart + l.ThumbLen);
        parts.PageDown = along(l, bar, l.ThumbStart + l.ThumbLen, l.TrackStart + l.TrackLen);
    } else {
        // Without a thumb the whole track counts as PageUp, and Thumb and PageDown stay empty.
        parts.PageUp = along(l, bar, l.TrackStart, l.TrackStart + l.TrackLen);
    }
    return true;
}

// ---- Pressing the bars ----

namespace detail {

LRESULT ScrollBarHitTest(WindowRecord& rec, TPoint windowPt, int& bar, int& code) {
    // The vertical bar is tried first; bar and code are left untouched when the point is on
    // neither bar.
    for (int b : {SB_VERT, SB_HORZ}) {
        TScrollBarParts p;
        if (!GetScrollBarParts(rec.Handle, b, p) || !p.Bar.Contains(windowPt)) continue;
        bar = b;
        if (p.LineUp.Contains(windowPt)) {
            code = SB_LINEUP;
        } else if (p.LineDown.Contains(windowPt)) {
            code = SB_LINEDOWN;
        } else if (p.Thumb.Contains(windowPt)) {
            code = SB_THUMBTRACK;
        } else if (p.PageUp.Contains(windowPt)) {
            code = SB_PAGEUP;
        } else if (p.PageDown.Contains(windowPt)) {
            code = SB_PAGEDOWN;
        } else {
            code = SB_ENDSCROLL;  // the empty track of a disabled bar
        }
        return b == SB_VERT ? HTVSCROLL : HTHSCROLL;
    }
    return HTNOWHERE;
}

void BeginScrollTracking(HWND hwnd, int bar, TPoint screenPt) {
    auto* rec = Find(hwnd);
    if (!rec) return;
    const TPoint o = WindowOriginOnScreen(*rec);
    const TPoint p{screenPt.X - o.X, screenPt.Y - o.Y};
    int hitBar = bar, code = SB_ENDSCROLL;
    // Presses on another bar than the one asked for, or off any part, start nothing.
    if (ScrollBarHitTest(*rec, p, hitBar, code) == HTNOWHERE || hitBar != bar || code == SB_ENDSCROLL) return;
    ScrollBarState& s = bar == SB_VERT ? rec->VBar : rec->HBar;
    if (s.DisabledArrows == ESB_DISABLE_BOTH) return;
    // A press on an arrow that is disabled on its own is ignored; presses on the track or thumb
    // are not.
    if ((code == SB_LINEUP && (s.DisabledArrows & ESB_DISABLE_LTUP)) ||
        (code == SB_LINEDOWN && (s.DisabledArrows & ESB_DISABLE_RTDN))) {
        return;
    }
    rec->Tracking.Active = true;
    rec->Tracking.Bar = bar;
    rec->Tracking.Code = code;
    gTracking = hwnd;
    // A thumb press only starts the drag and sends nothing yet; a press on an arrow or the track
    // sends one step at once, and the release sends SB_ENDSCROLL.
    if (code == SB_THUMBTRACK) {
        // The thumb is drawn at the track position from here on.
        s.TrackPos = s.Pos;
        TScrollBarParts parts;
        GetScrollBarParts(hwnd, bar, parts);
        // Distance from the thumb's start to the press, so the thumb keeps the same spot under the
        // mouse while it moves.
        rec->Tracking.GrabOffset = bar == SB_VERT ? p.Y - parts.Thumb.Top : p.X - parts.Thumb.Left;
        return;
    }
    SendMessage(hwnd, scrollMessage(bar), MAKEWPARAM(code, 0), 0);
}

bool TrackScrollInput(const RawInput& in) {
    auto* rec = Find(gTracking);
    // The window died or its tracking ended by other means: answers false so the input goes its
    // usual way.
    if (!rec || !rec->Tracking.Active) {
        gTracking = nullptr;
        return false;
    }
    const HWND hwnd = gTracking;
    const int bar = rec->Tracking.Bar;
    ScrollBarState& s = bar == SB_VERT ? rec->VBar : rec->HBar;
    const bool thumb = rec->Tracking.Code == SB_THUMBTRACK;
    if (in.What == RawInput::MouseMove && thumb) {
        BarLayout l;
        if (!layoutBar(*rec, bar, l) || !l.ThumbLen) return true;
        const TPoint o = WindowOriginOnScreen(*rec);
        // Mouse position along the bar, measured from the bar's start in window coordinates.
        const int alongPt = bar == SB_VERT ? in.Pt.Y - o.Y - l.Bar.Top : in.Pt.X - o.X - l.Bar.Left;
        const int travel = l.TrackLen - l.ThumbLen;
        // Where the thumb's start would be in the track, held within 0..travel.
        const int offset = std::clamp(alongPt - rec->Tracking.GrabOffset - l.TrackStart, 0, travel);
        const int span = s.MaxPos() - s.Min;
        const int pos =
            travel > 0 ? s.Min + static_cast<int>((static_cast<Int64>(offset) * span + travel / 2) / travel)
                       : s.Min;
        // Moves that stay on the same position send nothing.
        if (pos != s.TrackPos) {
            s.TrackPos = pos;
            // Repaints the frame so the thumb is drawn at the new track position.
            InvalidateFrame(*rec);
            // Tracking sends on its own: a handler's error is held for the loop.
            RunHoldingErrors(
                [&] { SendMessage(hwnd, scrollMessage(bar), MAKEWPARAM(SB_THUMBTRACK, pos), 0); });
        }
        return true;
    }
    if (in.What == RawInput::ButtonUp && in.Button == mbLeft) {
        // The tracking ends whatever the window's handlers raise.
        if (thumb) {
            // The final dragged position, sent with SB_THUMBPOSITION before SB_ENDSCROLL.
            const int trackPos = s.TrackPos;
            RunHoldingErrors(
                [&] { SendMessage(hwnd, scrollMessage(bar), MAKEWPARAM(SB_THUMBPOSITION, trackPos), 0); });
        }
        // The thumb goes back to the bar's position, wherever the window left it.
        if (auto* r = Find(hwnd)) {
            r->Tracking.Active = false;
            InvalidateFrame(*r);
        }
        gTracking = nullptr;
        RunHoldingErrors([&] { SendMessage(hwnd, scrollMessage(bar), MAKEWPARAM(SB_ENDSCROLL, 0), 0); });
        return true;
    }
    // While a bar is tracked every other input is taken and dropped, except the wheel, which
    // answers false and goes through.
    return in.What != RawInput::Wheel;
}

}  // namespace detail

}  // namespace kiv
