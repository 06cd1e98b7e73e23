// The selection with its GDI side: the four stripe patterns and their brushes, the animated
// frame, and the frame ring as a region for fixed-window mode. The geometry is SelectionGeometry.
#pragma once

#include <windows.h>

#include "screen/frame_patterns.h"
#include "screen/selection.h"

namespace zel {

class Selection : public SelectionGeometry {
public:
    Selection() = default;
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    ~Selection() { release(); }

    // Takes ownership of the four bitmaps (phase 0 to 3) and makes a pattern brush from each;
    // also gives the selection an empty frame region when it has none. Patterns held before are
    // released first. False when a bitmap is missing, is not 8 x 8 monochrome (its colours would not
    // follow the frame colours), or a brush cannot be made; the bitmaps are owned all the same.
    bool setPatterns(const HBITMAP (&bitmaps)[kFramePhaseCount]);

    HBITMAP patternBitmap(int32_t forPhase) const { return bitmaps_[forPhase & 3]; }
    HBRUSH patternBrush(int32_t forPhase) const { return brushes_[forPhase & 3]; }
    HBRUSH currentBrush() const { return patternBrush(phase); }

    // The frame ring just outside the selected pixels, in the normal or the fixed-mode colours.
    void drawFrame(HDC dc, bool fixed) const;

    // Rebuilds the frame region (frameRect minus bounds) and returns it; the selection keeps it.
    HRGN makeFrameRegion();
    HRGN frameRegion() const { return frameRegion_; }

    // Deletes the brushes, the bitmaps and the frame region; safe to call twice.
    void release();

private:
    void releasePatterns();

    HBITMAP bitmaps_[kFramePhaseCount] = {};
    HBRUSH brushes_[kFramePhaseCount] = {};
    HRGN frameRegion_ = nullptr;
};

}  // namespace zel
