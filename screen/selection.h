// Geometry of the selection rectangle: hit test, drags, nudges, clamping to the screen, the
// frame's dirty rectangle and its stripe pattern. The Win32 Selection adds the GDI side.
#pragma once

#include <cstdint>
#include <vector>

#include "settings/settings.h"
#include "shell/rect.h"

namespace zel {

// Hit codes, laid out like a numeric keypad shifted by one.
inline constexpr int32_t HitOutside = 1;
inline constexpr int32_t HitBottomLeft = 2;
inline constexpr int32_t HitBottom = 3;
inline constexpr int32_t HitBottomRight = 4;
inline constexpr int32_t HitLeft = 5;
inline constexpr int32_t HitInside = 6;
inline constexpr int32_t HitRight = 7;
inline constexpr int32_t HitTopLeft = 8;
inline constexpr int32_t HitTop = 9;
inline constexpr int32_t HitTopRight = 10;

// Half the side of the square around the centre that always moves the selection.
inline constexpr int32_t kMoveSquareHalf = 6;  // pixels

// Bit of the frame pattern at window pixel (px, py): 0 = text colour, 1 = background colour.
// The pattern is tied to the window's pixel grid, so negative coordinates wrap like positive ones.
int framePatternBit(int32_t phase, int32_t px, int32_t py);

class SelectionGeometry {
public:
    // Columns left <= x < left + width, rows top <= y < top + height; 0 x 0 means no selection.
    int32_t width = 0;
    int32_t height = 0;
    int32_t left = 0;
    int32_t top = 0;
    // Fixed edge of a resize, grab offset of a move, or the press point.
    int32_t anchorX = 0;
    int32_t anchorY = 0;
    int32_t maxWidth = 0;
    int32_t maxHeight = 0;
    int32_t hitCode = HitOutside;  // stored by the caller from hitTest
    int32_t phase = 0;             // 0 to 3: which stripe pattern draws the frame now

    // The record whose grab sizes, drag threshold, frame width and frame colours are read at
    // every use; null goes back to the first-run values.
    void linkSettings(const Settings* settings) { settings_ = settings ? settings : &Settings::FirstRunValues(); }
    void setMaxSize(int32_t screenWidth, int32_t screenHeight);

    int32_t grabOutside() const { return settings_->grabOutside; }
    int32_t grabInside() const { return settings_->grabInside; }
    int32_t dragThreshold() const { return settings_->dragThreshold; }
    // A negative width from a broken setting draws no frame instead of shrinking into the selection.
    int32_t frameWidth() const { return settings_->frameWidth < 0 ? 0 : settings_->frameWidth; }
    uint32_t frameColor(bool fixed) const {
        if (fixed && flashTicks > 0) return kFlashColor;
        const FrameColors& c = settings_->frameColors;
        return static_cast<uint32_t>(fixed ? c.fixedFrameColor : c.frameColor);
    }
    uint32_t frameBackColor(bool fixed) const {
        if (fixed && flashTicks > 0) return kFlashBackColor;
        const FrameColors& c = settings_->frameColors;
        return static_cast<uint32_t>(fixed ? c.fixedFrameBackColor : c.frameBackColor);
    }
    // The fixed-mode ring in green and white for `ticks` ticks: the sign of a save made by the
    // capture key while another program keeps the focus (the notice label is not drawn there).
    void flash(int32_t ticks) { flashTicks = ticks; }
    static constexpr uint32_t kFlashColor = 0x0050B000;      // RGB(0, 176, 80)
    static constexpr uint32_t kFlashBackColor = 0x00FFFFFF;
    int32_t flashTicks = 0;

    void clear();
    Rect bounds() const { return RectFromSize(left, top, width, height); }
    bool inGrabArea(int32_t x, int32_t y) const;
    int32_t hitTest(int32_t x, int32_t y) const;

    void beginResize(int32_t x, int32_t y);
    void beginMove(int32_t x, int32_t y);
    // step: 1, or the grid size while Shift is held.
    void dragResize(int32_t x, int32_t y, int32_t step);
    void dragMove(int32_t x, int32_t y);
    void finishDrag(int32_t x, int32_t y, int32_t step);
    void nudge(int32_t dx, int32_t dy);
    void clamp();

    // The bounds grown by the frame width: everything the frame covers, and the selection.
    Rect frameRect() const;
    // The area to invalidate for the frame: the union with what the previous call returned.
    Rect frameDirtyRect() { return frameDirty_.refresh(frameRect()); }
    // What the frame needs repainted since the previous call, without the selection's inside,
    // which the frame never paints: nothing while the frame looks the same (place, width, phase,
    // colours), else the four strips of the old ring and of the new one (empty strips left out).
    // Remembered apart from frameDirtyRect.
    std::vector<Rect> frameDirtyStrips();
    // The frame moves on; a flash runs down with it.
    void advancePhase() {
        phase = ((phase & 3) + 1) & 3;
        if (flashTicks > 0) --flashTicks;
    }

private:
    const Settings* settings_ = &Settings::FirstRunValues();
    DirtyTracker frameDirty_;
    struct FrameLook {
        Rect outer;
        Rect inner;
        int32_t phase = -1;
        uint32_t colors[4] = {};
        bool operator==(const FrameLook&) const = default;
    };
    FrameLook frameLook() const;
    FrameLook lastLook_;
};

}  // namespace zel
