/*
 * Cuts the frame ring into four disjoint bands and appends the panel's area, so the list is empty
 * only when there is neither a ring nor a panel area.
 */
#include "screen/fixed_shape.h"

namespace zel {

std::vector<Rect> FixedShapeRects(const SelectionGeometry& selection, const Rect& panelArea, bool panelShown) {
    std::vector<Rect> rects;
    const Rect inner = selection.bounds();
    if (!inner.empty()) {
        const Rect outer = selection.frameRect();
        // The side bands span only the inner height, leaving the corners to top and bottom.
        const Rect bands[] = {
            {outer.left, outer.top, outer.right, inner.top},
            {outer.left, inner.bottom, outer.right, outer.bottom},
            {outer.left, inner.top, inner.left, inner.bottom},
            {inner.right, inner.top, outer.right, inner.bottom},
        };
        for (const Rect& band : bands)
            if (!band.empty()) rects.push_back(band);
    }
    if (!panelArea.empty() && (panelShown || rects.empty())) rects.push_back(panelArea);
    return rects;
}

}  // namespace zel
