// The magnifier's arithmetic: the source square on the snapshot, the framed pixel inside it, where
// the zoom goes, what it frames, and which pixel it centres on (the pointer or a corner of the
// selection). The Win32 Magnifier makes the shadow strips, stretches and frames.
#pragma once

#include <array>
#include <cstdint>

#include "screen/selection.h"
#include "shell/rect.h"
#include "widgets/overlay_geometry.h"

namespace zel {

// Below this width or height a snapped magnifier keeps to the selection's top-left corner.
inline constexpr int32_t kSnapNearestMinSize = 160;  // pixels

enum class MagnifierMode { Follow, CornerOfOrigin, NearestCorner };

// What positionMagnifier looks at besides the selection.
struct MagnifierFacts {
    bool menuPanelShown = false;
    bool overToolPanel = false;  // the pointer target is the tool panel
    bool fixed = false;
    bool snap = false;  // magnifierSnap
};

MagnifierMode MagnifierModeFor(const MagnifierFacts& facts, const SelectionGeometry& selection, bool dragging,
                               bool keyboard);
// The pixel the square is centred on in that mode.
PixelPoint MagnifierCentre(MagnifierMode mode, const SelectionGeometry& selection, int32_t px, int32_t py);

class MagnifierGeometry : public OverlayGeometry {
public:
    int32_t factor = 1;
    int32_t radiusX = 0;
    int32_t radiusY = 0;
    // Column and row inside the source square of the pixel to frame.
    int32_t cellX = 0;
    int32_t cellY = 0;
    int32_t sourceX = 0;
    int32_t sourceY = 0;
    int32_t sourceWidth = 1;
    int32_t sourceHeight = 1;

    // The gap for a radius: the edge rule is off for radii of 3 or less.
    static constexpr int32_t GapFor(int32_t radius) { return radius - 4; }
    // Side of the content box: the enlarged square plus one pixel of frame on each side.
    static constexpr int32_t ContentSize(int32_t radius, int32_t factor) { return (2 * radius + 1) * factor + 2; }

    // The geometry half of setup: sizes, edge rule, clampSource. The caller sets gap and, from
    // the strips it made, shadow first.
    void setup(int32_t radius, int32_t zoomFactor);
    // Square centred on the pointer, magnifier just below and right of it.
    void follow(int32_t px, int32_t py);
    // The same with any pixel in place of the pointer.
    void centreOn(int32_t qx, int32_t qy) { follow(qx, qy); }
    // Keeps the square on the snapshot; the framed cell moves so it marks the same screen pixel.
    void clampSource();
    // positionMagnifier: the mode, then follow or centre on the chosen corner.
    void position(const SelectionGeometry& selection, const MagnifierFacts& facts, int32_t px, int32_t py,
                  bool dragging, bool keyboard);

    // Drawing geometry.
    Rect sourceRect() const { return RectFromSize(sourceX, sourceY, sourceWidth, sourceHeight); }
    // Where the source square is stretched to: inside the one-pixel frame.
    Rect zoomRect() const { return RectFromSize(x + 1, y + 1, width - 2, height - 2); }
    Rect contentRect() const { return RectFromSize(x, y, width, height); }
    // The selection's patterned outline in the zoom: the selection scaled into it, cut at the zoom,
    // grown by one pixel; empty when the selection does not reach into the square.
    Rect selectionOutline(const SelectionGeometry& selection) const;
    // The frame around the enlarged marked pixel, factor + 2 square, black.
    Rect cellFrame() const;
    // The parts of that frame painted white (offsets 2 to factor - 1 of each side: top, bottom,
    // left, right); all empty for factors up to 2.
    std::array<Rect, 4> cellFrameWhite() const;
    // The outline of the source square on the frozen image, black inside white.
    Rect sourceOutlineBlack() const { return sourceRect().inflated(1); }
    Rect sourceOutlineWhite() const { return sourceRect().inflated(2); }
    // The outline's area united with the previous call's, remembered for the next.
    Rect sourceDirtyRect() { return sourceDirty_.refresh(sourceOutlineWhite()); }

private:
    DirtyTracker sourceDirty_;
};

}  // namespace zel
