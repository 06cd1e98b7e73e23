// The selection with its GDI side: the four stripe patterns and their brushes, the animated
// frame, and the frame ring as a region for fixed-window mode. The geometry is SelectionGeometry.
#pragma once

#include <windows.h>

#include "resources/frame_patterns.h"
#include "screen/selection.h"
#include "shell/gdi_owner_win32.h"

namespace zel {

class Selection : public SelectionGeometry {
public:
    Selection() = default;
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    ~Selection() { release(); }

    // Takes ownership of the four bitmaps (phase 0 to 3) and makes a pattern brush from each;
    // patterns held before are released first. False when a bitmap is missing, is not 8 x 8 monochrome (its colours would not
    // follow the frame colours), or a brush cannot be made; the bitmaps are owned all the same.
    bool setPatterns(const HBITMAP (&bitmaps)[kFramePhaseCount]);

    HBITMAP patternBitmap(int32_t forPhase) const { return bitmaps_[forPhase & 3].get(); }
    HBRUSH patternBrush(int32_t forPhase) const { return brushes_[forPhase & 3].get(); }
    HBRUSH currentBrush() const { return patternBrush(phase); }

    // The frame ring just outside the selected pixels, in the normal or the fixed-mode colours.
    void drawFrame(HDC dc, bool fixed) const;

    // A fresh region of the frame ring (frameRect minus bounds), owned by the caller: a window
    // shape is handed over with release() once SetWindowRgn took it.
    OwnedRegion makeFrameRegion() const;

    // Deletes the brushes, then the bitmaps; safe to call twice.
    void release();

private:
    // Brushes are made from the bitmaps, so they go first.
    OwnedBitmap bitmaps_[kFramePhaseCount];
    OwnedBrush brushes_[kFramePhaseCount];
};

}  // namespace zel
