#include "screen/selection.h"

#include <algorithm>
#include <limits>

#include "resources/frame_patterns.h"

namespace zel {

namespace {

// Settings and pointer positions are plain ints; the sums are done in 64 bits and brought back
// into range, so a wild setting or a far pointer cannot overflow.
int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

// One axis of a resize: the anchor stays, the pointer end moves (snapped to the grid from the anchor).
void ResizeAxis(int32_t anchor, int32_t pointer, int32_t step, int32_t& start, int32_t& size) {
    const int64_t a = anchor;
    int64_t p = pointer;
    if (step != 1) p = a + step * ((p - a) / step);  // C++ division truncates toward zero
    start = Saturate(std::min(a, p));
    if (step == 1) {
        size = Saturate(Abs64(a - p) + 1);
    } else {
        size = p == a ? 1 : Saturate(Abs64(a - p));
    }
}

}  // namespace

int framePatternBit(int32_t phase, int32_t px, int32_t py) {
    // & 7 is the non-negative remainder for negative coordinates too (pointer captured off-window).
    const uint8_t row = kFramePatternRows[phase & 3][py & 7];
    return (row >> (7 - (px & 7))) & 1;
}

void SelectionGeometry::setMaxSize(int32_t screenWidth, int32_t screenHeight) {
    maxWidth = std::max(screenWidth, 0);
    maxHeight = std::max(screenHeight, 0);
}

void SelectionGeometry::clear() {
    width = height = left = top = 0;
    anchorX = anchorY = 0;
}

bool SelectionGeometry::inGrabArea(int32_t x, int32_t y) const {
    const int64_t m = grabOutside();
    return x >= left - m && x < int64_t{left} + width + m && y >= top - m && y < int64_t{top} + height + m;
}

int32_t SelectionGeometry::hitTest(int32_t x, int32_t y) const {
    if (!inGrabArea(x, y)) return HitOutside;

    // The centre square comes first so that even a tiny selection can be moved from its middle.
    const int64_t cx = int64_t{left} + width / 2;
    const int64_t cy = int64_t{top} + height / 2;
    if (x >= cx - kMoveSquareHalf && x < cx + kMoveSquareHalf && y >= cy - kMoveSquareHalf &&
        y < cy + kMoveSquareHalf)
        return HitInside;

    // The point is inside the grab area, so each band needs only its inner edge tested.
    const int64_t m = grabOutside();
    const int64_t e = m + grabInside();
    const bool inLeft = x < left - m + e;
    const bool inTop = y < top - m + e;
    const bool inRight = x >= int64_t{left} + width + m - e;
    const bool inBottom = y >= int64_t{top} + height + m - e;

    // Indexed by left | top << 1 | right << 2 | bottom << 3; opposite bands cancel out.
    // Columns: no near band, left, top, left and top.
    static constexpr int32_t kCodes[16] = {
        HitInside,      HitLeft,       HitTop,      HitTopLeft,      // no far band
        HitRight,       HitInside,     HitTopRight, HitTop,          // right
        HitBottom,      HitBottomLeft, HitInside,   HitLeft,         // bottom
        HitBottomRight, HitBottom,     HitRight,    HitBottomRight,  // right and bottom
    };
    return kCodes[int{inLeft} | int{inTop} << 1 | int{inRight} << 2 | int{inBottom} << 3];
}

void SelectionGeometry::beginResize(int32_t x, int32_t y) {
    // A right or bottom anchor is one past the last column or row.
    const int32_t right = Saturate(int64_t{left} + width);
    const int32_t bottom = Saturate(int64_t{top} + height);
    switch (hitCode) {
    case HitBottomLeft: anchorX = right; anchorY = top; break;
    case HitBottom:
    case HitBottomRight:
    case HitRight: anchorX = left; anchorY = top; break;
    case HitLeft: anchorX = right; anchorY = top; break;
    case HitTopLeft: anchorX = right; anchorY = bottom; break;
    case HitTop:
    case HitTopRight: anchorX = left; anchorY = bottom; break;
    default: anchorX = x; anchorY = y; break;
    }
    clamp();
}

void SelectionGeometry::beginMove(int32_t x, int32_t y) {
    anchorX = Saturate(int64_t{x} - left);
    anchorY = Saturate(int64_t{y} - top);
    clamp();
}

void SelectionGeometry::dragResize(int32_t x, int32_t y, int32_t step) {
    // A grid of 0 (or less) from a damaged settings file would divide by zero; treat it as no grid.
    if (step < 1) step = 1;
    if (hitCode != HitBottom && hitCode != HitTop) ResizeAxis(anchorX, x, step, left, width);
    if (hitCode != HitLeft && hitCode != HitRight) ResizeAxis(anchorY, y, step, top, height);
    clamp();
}

void SelectionGeometry::dragMove(int32_t x, int32_t y) {
    left = Saturate(int64_t{x} - anchorX);
    top = Saturate(int64_t{y} - anchorY);
    clamp();
}

void SelectionGeometry::finishDrag(int32_t x, int32_t y, int32_t step) {
    if (hitCode == HitOutside) return;
    if (hitCode == HitInside) {
        dragMove(x, y);
    } else {
        dragResize(x, y, step);
    }
}

void SelectionGeometry::nudge(int32_t dx, int32_t dy) {
    left = Saturate(int64_t{left} + dx);
    top = Saturate(int64_t{top} + dy);
    clamp();
}

void SelectionGeometry::clamp() {
    // Negative sizes cannot come from the operations; keeping them out keeps the subtraction below safe.
    width = std::clamp(width, 0, std::max(maxWidth, 0));
    height = std::clamp(height, 0, std::max(maxHeight, 0));
    left = std::max(left, 0);
    top = std::max(top, 0);
    left = std::min(left, maxWidth - width);
    top = std::min(top, maxHeight - height);
}

SelectionGeometry::FrameLook SelectionGeometry::frameLook() const {
    return {frameRect(), bounds(), phase, {frameColor(false), frameBackColor(false), frameColor(true), frameBackColor(true)}};
}

std::vector<Rect> SelectionGeometry::frameDirtyStrips() {
    std::vector<Rect> strips;
    const FrameLook now = frameLook();
    if (now == lastLook_) return strips;
    auto ring = [&](const Rect& outer, const Rect& inner) {
        if (outer.empty()) return;
        // An empty selection has no inside to leave out.
        const Rect in = inner.empty() ? Rect{outer.left, outer.top, outer.left, outer.top} : inner;
        for (const Rect& r : {Rect{outer.left, outer.top, outer.right, in.top}, Rect{outer.left, in.bottom, outer.right, outer.bottom},
                              Rect{outer.left, in.top, in.left, in.bottom}, Rect{in.right, in.top, outer.right, in.bottom}})
            if (!r.empty()) strips.push_back(r);
    };
    if (!(lastLook_.outer == now.outer && lastLook_.inner == now.inner)) ring(lastLook_.outer, lastLook_.inner);
    ring(now.outer, now.inner);
    lastLook_ = now;
    return strips;
}

Rect SelectionGeometry::frameRect() const {
    const int64_t w = frameWidth();
    return {Saturate(left - w), Saturate(top - w), Saturate(int64_t{left} + width + w),
            Saturate(int64_t{top} + height + w)};
}

}  // namespace zel
