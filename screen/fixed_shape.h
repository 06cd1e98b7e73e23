// The window's shape in fixed-window mode as rectangles: the frame ring just outside the selected
// pixels and the tool panel's area. Only these show; everywhere else the live desktop does.
#pragma once

#include <vector>

#include "screen/selection.h"
#include "shell/rect.h"

namespace zel {

// The ring as its top, bottom, left and right bands (frameRect minus bounds), then the panel's
// area; empty pieces are left out. An empty selection draws no frame, so it adds no ring: a
// filled square of the old picture would cover the live screen there. A hidden panel's area is
// left out for the same reason, unless there is no ring: a window with no shape at all could
// not be reached by the pointer, not even for the popup menu that leaves the mode.
std::vector<Rect> FixedShapeRects(const SelectionGeometry& selection, const Rect& panelArea, bool panelShown = true);

}  // namespace zel
