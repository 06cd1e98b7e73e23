// The frozen picture of one monitor and everything drawn over it. The window covers that monitor
// exactly, so window client and snapshot coordinates are the same numbers, (0, 0) at the monitor's
// corner; monitor() maps them to the screen's.
#pragma once

#include <windows.h>

#include <vector>

#include "screen/auto_select.h"
#include "screen/monitor_area.h"
#include "screen/overlay_win32.h"
#include "screen/selection_win32.h"
#include "settings/settings.h"
#include "shell/dib_section_win32.h"
#include "shell/gdi_owner_win32.h"
#include "shell/rect.h"

namespace zel {

// The rectangles of the DC's clip region cut to (0, 0, width, height), or that whole area when
// the DC has no clip region.
std::vector<Rect> ClipRectangles(HDC dc, int width, int height);

class ScreenView {
public:
    ScreenView() = default;
    ScreenView(const ScreenView&) = delete;
    ScreenView& operator=(const ScreenView&) = delete;
    ~ScreenView() { release(); }

    // Once at start, after the settings were read; false when the program cannot run.
    bool Init(const Settings& settings);
    void createSnapshot();
    // The monitor the next grabs copy and the window covers; a new size makes the snapshot anew
    // and keeps the selection on it. True when the size changed.
    bool takeMonitor(const MonitorArea& monitor);
    void grabScreen();
    // grabScreen, with the pixels under `kept` (where the program's own window shows on the
    // screen) left as the picture had them, so the snapshot never holds the program's pixels.
    void grabScreenKeeping(const std::vector<Rect>& kept);
    void drawSnapshot(HDC target);
    // One frame: the snapshot, the selection's frame, then every visible overlay in order.
    void compose(HDC target, bool fixedColors);
    // Marks dirty, without erasing, every area where the frame or an overlay was or now is.
    void invalidateOverlays();
    // The frame alone, by the same rule.
    void invalidateFrame();
    // On: the window takes the frame ring and the panel's area as its shape (FixedShapeRects),
    // built anew for the current selection. Off: the full rectangle again.
    void setFixed(bool on, const Rect& panelArea = {}, bool panelShown = true);
    void release();

    // Sets the selection to the box found around (x, y) in the snapshot; unchanged when the
    // point is off the screen or no box is found.
    void autoSelect(int x, int y);

    const MonitorArea& monitor() const { return monitor_; }
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    HDC displayDC() const { return displayDC_.get(); }
    const DibSection& snapshot() const { return snapshot_; }
    // The snapshot's memory as the automatic selection's scans read it.
    PixelView snapshotPixels() const;
    OverlayList& overlays() { return overlays_; }

    Selection selection;
    bool fixed = false;

private:
    MonitorArea monitor_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    // The snapshot is a DIB section made on the display DC, which selects nothing of ours: the
    // order of these two does not matter for their destruction.
    OwnedDC displayDC_;
    DibSection snapshot_;
    OverlayList overlays_;
};

}  // namespace zel
