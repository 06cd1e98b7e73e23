/*
 * Asks the system for the monitor layout on every call, keeping nothing between calls, and lets
 * MonitorAt match the pointer to one of the rectangles.
 */
#include "screen/monitor_win32.h"

#include <windows.h>

namespace zel {

namespace {

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(monitor, &info)) {
        const RECT& r = info.rcMonitor;
        reinterpret_cast<std::vector<Rect>*>(list)->push_back({r.left, r.top, r.right, r.bottom});
    }
    // FALSE would stop the enumeration, so a monitor that cannot be read is only skipped.
    return TRUE;
}

}  // namespace

std::vector<Rect> DisplayMonitors() {
    std::vector<Rect> monitors;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

MonitorArea PointerMonitor() {
    // Without a pointer position (a secure desktop has the input), the primary: it holds (0, 0).
    POINT p{0, 0};
    if (!GetCursorPos(&p)) p = POINT{0, 0};
    const std::vector<Rect> monitors = DisplayMonitors();
    if (const auto at = MonitorAt(monitors, p.x, p.y)) return {monitors[*at]};
    // Reached when the enumeration yields no non-empty rectangle.
    return {{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}};
}

Rect ParkingPlace() {
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN) - 16, y = GetSystemMetrics(SM_YVIRTUALSCREEN) - 16;
    // A virtual screen starting at (-1920, 0) gives x = -1936 and y = -16, so the 8-pixel square
    // ends 8 pixels short of the corner.
    return RectFromSize(x, y, 8, 8);
}

}  // namespace zel
