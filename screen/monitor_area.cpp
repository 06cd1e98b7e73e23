#include "screen/monitor_area.h"

namespace zel {

namespace {

// Squared distance from the point to the nearest pixel of the rectangle; 0 inside. In floating
// point: across the whole 32-bit plane the square does not fit 64 bits.
double DistanceSquared(const Rect& r, int32_t x, int32_t y) {
    const double dx = x < r.left ? double(r.left) - x : x >= r.right ? double(x) - (double(r.right) - 1) : 0;
    const double dy = y < r.top ? double(r.top) - y : y >= r.bottom ? double(y) - (double(r.bottom) - 1) : 0;
    return dx * dx + dy * dy;
}

}  // namespace

std::optional<std::size_t> MonitorAt(std::span<const Rect> monitors, int32_t x, int32_t y) {
    std::optional<std::size_t> best;
    double bestDistance = 0;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        if (monitors[i].empty()) continue;
        const double d = DistanceSquared(monitors[i], x, y);
        if (!best || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
        if (d == 0) break;
    }
    return best;
}

}  // namespace zel
