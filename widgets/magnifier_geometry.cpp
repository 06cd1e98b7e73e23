/*
 * Works out which snapshot pixels are enlarged, where the enlargement sits and what is framed in
 * it. A position request picks a mode, turns it into a centre pixel and follows that pixel, which
 * sets the source square, moves the box and clamps the square to the screen. The drawing
 * rectangles derive from that state, so they hold only after setup and a follow.
 */
#include "widgets/magnifier_geometry.h"

#include <algorithm>

#include "shell/helper_math.h"

namespace zel {

MagnifierMode MagnifierModeFor(const MagnifierFacts& facts, const SelectionGeometry& selection, bool dragging,
                               bool keyboard) {
    // The tests run in order of precedence: keyboard use overrides even a shown menu panel or a
    // fixed magnifier.
    if (keyboard) return MagnifierMode::CornerOfOrigin;
    if (facts.menuPanelShown || facts.overToolPanel || facts.fixed || selection.hitCode != HitInside)
        return MagnifierMode::Follow;
    if (facts.snap) {
        const bool small = selection.width < kSnapNearestMinSize || selection.height < kSnapNearestMinSize;
        return small ? MagnifierMode::CornerOfOrigin : MagnifierMode::NearestCorner;
    }
    return dragging ? MagnifierMode::CornerOfOrigin : MagnifierMode::Follow;
}

PixelPoint MagnifierCentre(MagnifierMode mode, const SelectionGeometry& selection, int32_t px, int32_t py) {
    switch (mode) {
    case MagnifierMode::Follow: return {px, py};
    case MagnifierMode::CornerOfOrigin: return {selection.left, selection.top};
    case MagnifierMode::NearestCorner: {
        const int32_t cx = selection.left + (selection.width >> 1), cy = selection.top + (selection.height >> 1);
        // A pointer exactly on the centre counts as right or below. With left 100 and width 200
        // the centre is 200: pointer 150 gives 100, pointer 200 gives 299, the last column inside.
        return {cx > px ? selection.left : selection.left + selection.width - 1,
                cy > py ? selection.top : selection.top + selection.height - 1};
    }
    }
    return {px, py};
}

void MagnifierGeometry::setup(int32_t radius, int32_t zoomFactor) {
    // The settings hold these in range; a broken value must still not give a negative size.
    radius = std::max(radius, 0);
    zoomFactor = std::max(zoomFactor, 1);
    radiusX = radiusY = radius;
    factor = zoomFactor;
    sourceWidth = sourceHeight = 2 * radius + 1;
    // Radius 10 at factor 4 gives a 21 pixel source square and a side of 86.
    const int32_t side = ContentSize(radius, zoomFactor);
    setSize(side, side);
    clampSource();
}

void MagnifierGeometry::follow(int32_t px, int32_t py) {
    sourceX = px - radiusX;
    sourceY = py - radiusY;
    moveTo(px + radiusX - 3, py + radiusY - 3);
    clampSource();
}

// After a follow, source plus cell equals the followed pixel. With radius 10 and pointer 4, the
// source goes from -6 to 0 and the cell from 10 to 4.
void MagnifierGeometry::clampSource() {
    cellX = radiusX;
    cellY = radiusY;
    if (sourceX < 0) {
        cellX += sourceX;
        sourceX = 0;
    }
    if (sourceX > screenWidth - sourceWidth) {
        cellX += sourceX - (screenWidth - sourceWidth);
        sourceX = screenWidth - sourceWidth;
    }
    if (sourceY < 0) {
        cellY += sourceY;
        sourceY = 0;
    }
    if (sourceY > screenHeight - sourceHeight) {
        cellY += sourceY - (screenHeight - sourceHeight);
        sourceY = screenHeight - sourceHeight;
    }
}

void MagnifierGeometry::position(const SelectionGeometry& selection, const MagnifierFacts& facts, int32_t px,
                                 int32_t py, bool dragging, bool keyboard) {
    const PixelPoint centre = MagnifierCentre(MagnifierModeFor(facts, selection, dragging, keyboard), selection, px, py);
    centreOn(centre.x, centre.y);
}

Rect MagnifierGeometry::selectionOutline(const SelectionGeometry& selection) const {
    const Rect scaled = ScaledRect(selection.bounds().offset(-sourceX, -sourceY), factor);
    const Rect zoom{0, 0, width - 2, height - 2};
    const Rect cut = Intersection(scaled, zoom);
    if (scaled.empty() || cut.empty()) return {};
    // The shift by one skips the box's frame; growing by one puts the outline around the selected
    // pixels instead of over them.
    return cut.offset(x + 1, y + 1).inflated(1);
}

Rect MagnifierGeometry::cellFrame() const {
    // The enlarged cell starts at x + 1 + cellX * factor, so the frame starts one pixel before it.
    return RectFromSize(x + cellX * factor, y + cellY * factor, factor + 2, factor + 2);
}

std::array<Rect, 4> MagnifierGeometry::cellFrameWhite() const {
    // At factor 2 the white run from offset 2 to 1 has no pixels; at factor 4 it covers offsets 2
    // and 3 of 6.
    if (factor <= 2) return {};
    const Rect f = cellFrame();
    // Offsets 2 to factor - 1 of the factor + 2 pixels of each side.
    return {Rect{f.left + 2, f.top, f.left + factor, f.top + 1}, Rect{f.left + 2, f.bottom - 1, f.left + factor, f.bottom},
            Rect{f.left, f.top + 2, f.left + 1, f.top + factor}, Rect{f.right - 1, f.top + 2, f.right, f.top + factor}};
}

}  // namespace zel
