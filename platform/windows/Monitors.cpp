// The monitor list and the matching of points, rectangles and windows to it.
#include "platform/windows/Monitors.h"

#include <algorithm>
#include <climits>

#include "platform/windows/WindowsInternal.h"

namespace kiv {

using namespace detail;

namespace {

// Fills an empty list with the primary monitor (handle 1, from the screen rectangle and work
// area), so every caller finds at least one record and front() is always the primary.
std::vector<MonitorRecord>& monitors() {
    auto& list = State().Monitors;
    if (list.empty())
        list.push_back(
            MonitorRecord{reinterpret_cast<void*>(std::uintptr_t(1)), GetScreenRect(), GetWorkArea()});
    return list;
}

HMONITOR handleOf(const MonitorRecord& m) { return static_cast<HMONITOR>(m.Handle); }

// Area shared by two rectangles; 0 when they are apart or only touch. Example: {0,0,10,10} and
// {5,5,20,20} give 5 x 5 = 25.
Int64 overlap(const TRect& a, const TRect& b) {
    const Int64 w = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
    const Int64 h = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
    return w > 0 && h > 0 ? w * h : 0;
}

// Squared distance from a rectangle to the nearest point of a monitor.
Int64 distance(const TRect& r, const TRect& m) {
    // A rectangle that ends at the monitor's left edge (Right == Left) gives dx 1, not 0, so only
    // an overlap on an axis counts as zero there.
    const Int64 dx = r.Right <= m.Left ? m.Left - r.Right + 1 : r.Left >= m.Right ? r.Left - m.Right + 1 : 0;
    const Int64 dy = r.Bottom <= m.Top ? m.Top - r.Bottom + 1 : r.Top >= m.Bottom ? r.Top - m.Bottom + 1 : 0;
    return dx * dx + dy * dy;
}

// DEFAULTTONULL and any unknown flag give nullptr; with nearest, the strict < keeps the earlier
// monitor on a tie, so the primary wins ties.
HMONITOR fallback(const TRect& r, DWORD flags) {
    auto& list = monitors();
    if (flags == MONITOR_DEFAULTTOPRIMARY) return handleOf(list.front());
    if (flags != MONITOR_DEFAULTTONEAREST) return nullptr;
    const MonitorRecord* best = &list.front();
    Int64 bestDistance = LLONG_MAX;
    for (const MonitorRecord& m : list) {
        const Int64 d = distance(r, m.Bounds);
        if (d < bestDistance) {
            bestDistance = d;
            best = &m;
        }
    }
    return handleOf(*best);
}

}  // namespace

HMONITOR MonitorFromPoint(TPoint point, DWORD flags) {
    // The first monitor in list order that contains the point wins, even where monitors overlap.
    for (const MonitorRecord& m : monitors()) {
        if (m.Bounds.Contains(point)) return handleOf(m);
    }
    // A lone point is handed to the rectangle fallback as a 1 x 1 rectangle.
    return fallback(Bounds(point.X, point.Y, 1, 1), flags);
}

HMONITOR MonitorFromRect(const TRect& rect, DWORD flags) {
    const MonitorRecord* best = nullptr;
    // Starting at 0 with a strict > means only a positive overlap counts, and ties keep the
    // earlier monitor.
    Int64 bestArea = 0;
    for (const MonitorRecord& m : monitors()) {
        const Int64 area = overlap(rect, m.Bounds);
        if (area > bestArea) {
            bestArea = area;
            best = &m;
        }
    }
    if (best) return handleOf(*best);
    // An empty rectangle still lies at a point.
    if (rect.Width() <= 0 || rect.Height() <= 0) return MonitorFromPoint(TPoint{rect.Left, rect.Top}, flags);
    return fallback(rect, flags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
    TRect r;
    // A failed window lookup answers nullptr whatever the flags ask.
    if (!GetWindowRect(hwnd, r)) return nullptr;
    return MonitorFromRect(r, flags);
}

bool GetMonitorInfo(HMONITOR monitor, MONITORINFO& info) {
    const auto& list = monitors();
    for (size_t i = 0; i < list.size(); ++i) {
        if (handleOf(list[i]) != monitor) continue;
        info.rcMonitor = list[i].Bounds;
        info.rcWork = list[i].WorkArea;
        // Only the record at index 0 is marked primary; cbSize is left as it was.
        info.dwFlags = i == 0 ? MONITORINFOF_PRIMARY : 0;
        return true;
    }
    return false;
}

namespace WindowSystem {

std::vector<HMONITOR> Monitors() {
    std::vector<HMONITOR> out;
    for (const MonitorRecord& m : monitors()) out.push_back(handleOf(m));
    return out;
}

HMONITOR AddMonitor(const TRect& bounds, const TRect& workArea) {
    auto& list = monitors();
    // The handle is the list size plus one, counted before the push: with only the primary (handle
    // 1) present, the first added monitor gets 2.
    list.push_back(MonitorRecord{reinterpret_cast<void*>(std::uintptr_t(list.size() + 1)), bounds, workArea});
    return handleOf(list.back());
}

}  // namespace WindowSystem

}  // namespace kiv
