// The window's shape in fixed-window mode as rectangles: the frame ring just outside the selected
// pixels and the tool panel's area. Only these show; everywhere else the live desktop does.
#pragma once

#include <vector>

#include "screen/selection.h"
#include "shell/rect.h"

namespace zel {

// The ring as its top, bottom, left and right bands (frameRect minus bounds), then the panel's
// area; empty pieces are left out. An empty selection draws no frame, so it adds no ring: a
// filled square of the old picture would cover the live screen there. The caller passes an
// empty panel area while the panel is hidden, for the same reason.
std::vector<Rect> FixedShapeRects(const SelectionGeometry& selection, const Rect& panelArea);

}  // namespace zel
