// Monitors: the screen (GetScreenRect, GetWorkArea) is the primary monitor;
// tests may add more at any place on the virtual screen.  Windows and points are matched to the monitor they
// lie on, as a message box or a drop-down asks which monitor to appear on.
#pragma once

#include <vector>

#include "platform/windows/Window.h"

namespace kiv {

struct HMONITOR__;
using HMONITOR = HMONITOR__*;

// What MonitorFromWindow, MonitorFromPoint and MonitorFromRect answer when
// the place lies on no monitor.
constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;

constexpr DWORD MONITORINFOF_PRIMARY = 1;

struct MONITORINFO {
    DWORD cbSize = sizeof(MONITORINFO);
    TRect rcMonitor{};
    TRect rcWork{};
    DWORD dwFlags = 0;
};

// The monitor holding the point.
HMONITOR MonitorFromPoint(TPoint point, DWORD flags);
// The monitor that shares the most area with the rectangle.
HMONITOR MonitorFromRect(const TRect& rect, DWORD flags);
// The monitor that shares the most area with the window (screen rectangle);
// nullptr for a dead handle.
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
// False for a handle that names no monitor.
bool GetMonitorInfo(HMONITOR monitor, MONITORINFO& info);

namespace WindowSystem {
// The monitors, the primary first.
std::vector<HMONITOR> Monitors();
// Adds a monitor (for tests; WindowSystem::Reset goes back to the primary alone).
HMONITOR AddMonitor(const TRect& bounds, const TRect& workArea);
}  // namespace WindowSystem

}  // namespace kiv
