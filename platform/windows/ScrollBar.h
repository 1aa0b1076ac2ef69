// The standard scroll bars of a window (WS_HSCROLL, WS_VSCROLL) with the
// system's rules: a range min..max, a page, and a position that stays within
// min..max - max(page - 1, 0) (so with page 0 the largest position is max).
// A bar takes room from the client area while it is shown; pressing its
// arrows, its track and dragging its thumb send WM_HSCROLL / WM_VSCROLL.
#pragma once

#include "platform/windows/Window.h"

namespace kiv {

struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};
using TScrollInfo = SCROLLINFO;

// Returns the new position.  A bar shows when its range becomes nonempty
// (max > min and, with a page, page <= max - min) and hides when it does not,
// unless SIF_DISABLENOSCROLL keeps it shown and disabled.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO& info, bool redraw);
bool GetScrollInfo(HWND hwnd, int bar, SCROLLINFO& info);
// Returns the previous position; the new one is clamped.
int SetScrollPos(HWND hwnd, int bar, int pos, bool redraw);
int GetScrollPos(HWND hwnd, int bar);
bool SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, bool redraw);
bool GetScrollRange(HWND hwnd, int bar, int& minPos, int& maxPos);
bool ShowScrollBar(HWND hwnd, int bar, bool show);
bool EnableScrollBar(HWND hwnd, int bar, UINT arrows);

// Whether the bar is shown (its style bit is set).
bool IsScrollBarVisible(HWND hwnd, int bar);

// Parts of a shown bar in window coordinates (relative to the window's
// top-left corner), for tests and the presenter.
struct TScrollBarParts {
    TRect Bar;     // the whole bar
    TRect LineUp;  // up (left) arrow
    TRect PageUp;  // track above (left of) the thumb
    TRect Thumb;
    TRect PageDown;  // track below (right of) the thumb
    TRect LineDown;  // down (right) arrow
};
bool GetScrollBarParts(HWND hwnd, int bar, TScrollBarParts& parts);

}  // namespace kiv
