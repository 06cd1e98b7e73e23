/*
 * Keeps an overlay's box, its outer size with shadow and the area it last reported for repainting.
 * Moving or resizing ends in keepOnScreen, which flips the box at the screen edges.
 */
#include "widgets/overlay_geometry.h"

namespace zel {

void OverlayGeometry::placeOnScreen(int32_t screenW, int32_t screenH) {
    screenWidth = screenW;
    screenHeight = screenH;
    x = y = 0;
    keepOnScreen();
    width = height = 0;
    updateOuterSize();
    keepOnScreen();
    // Makes the first dirtyRect cover the whole screen.
    lastRect = {0, 0, screenW, screenH};
}

bool OverlayGeometry::setVisible(bool v) {
    const int32_t value = v ? 1 : 0;
    const bool changed = (visible != 0) != v;
    visible = value;
    return changed;
}

void OverlayGeometry::moveTo(int32_t newX, int32_t newY) {
    x = newX;
    y = newY;
    keepOnScreen();
}

void OverlayGeometry::setSize(int32_t w, int32_t h) {
    width = w;
    height = h;
    // keepOnScreen reads the outer size, so this comes first.
    updateOuterSize();
    keepOnScreen();
}

void OverlayGeometry::setShadow(bool on) {
    shadow = on ? 1 : 0;
    updateOuterSize();
}

void OverlayGeometry::updateOuterSize() {
    const int32_t extra = shadow ? kShadowSize : 0;
    outerWidth = width + extra;
    outerHeight = height + extra;
}

// With gap 10, x 1900 and outer width 100 on a 1920 screen, x becomes 1900 - 120 = 1780. A
// negative gap turns the flipping off.
void OverlayGeometry::keepOnScreen() {
    const int64_t g = gap;
    if (g < 0) return;
    // 64-bit sums: a label with a huge text or a position far off screen must not overflow.
    int64_t px = x, py = y;
    const int64_t ow = outerWidth, oh = outerHeight;
    if (px < g) px += ow + 2 * g;
    if (py < g) py += oh + 2 * g;
    if (px + ow + g > screenWidth) px -= 2 * g + ow;
    if (py + oh + g > screenHeight) py -= 2 * g + oh;
    x = static_cast<int32_t>(px);
    y = static_cast<int32_t>(py);
}

// Both edges count, the shadow does not: x 100 with width 50 takes 100 to 150.
bool OverlayGeometry::contains(int32_t px, int32_t py) const {
    if (!visible) return false;
    const int64_t right = int64_t(x) + width, bottom = int64_t(y) + height;
    return px >= x && px <= right && py >= y && py <= bottom;
}

// Joins the old and new areas so that a moved box is also erased where it was.
Rect OverlayGeometry::dirtyRect() {
    const Rect current = area();
    const Rect dirty = lastRect.zero() ? current : Union(lastRect, current);
    lastRect = current;
    return dirty;
}

}  // namespace zel
