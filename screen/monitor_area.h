// The monitor a capture froze: its rectangle on the virtual screen, which the capture window
// covers exactly. Everything inside the program (snapshot, selection, widgets, hit tests) works in
// the window's client pixels, (0, 0) at the monitor's corner; only the calls that speak screen
// coordinates (the grab, the window's place, the pointer's screen position, system popups) go
// through toScreen and toClient. Monitors left of or above the primary have negative origins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "shell/rect.h"

namespace zel {

struct MonitorArea {
    Rect bounds;  // virtual-screen pixels

    int32_t width() const { return bounds.width(); }
    int32_t height() const { return bounds.height(); }
    // The window's own area: (0, 0, width, height).
    Rect client() const { return {0, 0, bounds.width(), bounds.height()}; }
    PixelPoint toClient(int32_t screenX, int32_t screenY) const {
        return {Saturate(int64_t{screenX} - bounds.left), Saturate(int64_t{screenY} - bounds.top)};
    }
    PixelPoint toScreen(int32_t clientX, int32_t clientY) const {
        return {Saturate(int64_t{clientX} + bounds.left), Saturate(int64_t{clientY} + bounds.top)};
    }
    Rect toScreen(const Rect& client) const {
        const PixelPoint a = toScreen(client.left, client.top), b = toScreen(client.right, client.bottom);
        return {a.x, a.y, b.x, b.y};
    }
    friend bool operator==(const MonitorArea&, const MonitorArea&) = default;

private:
    static int32_t Saturate(int64_t v) {
        return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
    }
};

// Index of the monitor holding the screen point; when none holds it (a gap between monitors of
// different sizes, a pointer parked off every monitor), the one nearest to it, the first of equals.
// Empty rectangles never count; nothing for a list without a monitor.
std::optional<std::size_t> MonitorAt(std::span<const Rect> monitors, int32_t x, int32_t y);

}  // namespace zel
