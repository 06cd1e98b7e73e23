// The monitors as the system reports them at the moment of asking: a monitor plugged in, removed,
// moved or resized while the program waits is seen at the next capture.
#pragma once

#include <vector>

#include "screen/monitor_area.h"
#include "shell/rect.h"

namespace zel {

// Every monitor's rectangle on the virtual screen, in the system's order.
std::vector<Rect> DisplayMonitors();
// The monitor under the pointer, or the nearest one; the primary screen when the pointer or the
// layout cannot be read.
MonitorArea PointerMonitor();
// Where the put-away window waits, 8 x 8: 16 pixels left of and above the virtual screen's corner,
// so that no monitor shows it (not even one up and left of the primary) and no grab sees it.
Rect ParkingPlace();

}  // namespace zel
