// The frozen picture of the primary screen and everything drawn over it. The window covers the
// screen at (0, 0), so window, screen and snapshot coordinates are the same numbers.
#pragma once

#include <windows.h>

#include "output/region_grabber_win32.h"
#include "screen/selection_win32.h"
#include "settings/settings.h"
#include "shell/rect.h"

namespace zel {

class ScreenView {
public:
    ScreenView() = default;
    ScreenView(const ScreenView&) = delete;
    ScreenView& operator=(const ScreenView&) = delete;
    ~ScreenView() { release(); }

    // Once at start, after the settings were read; false when the program cannot run.
    bool Init(Settings& settings);
    void createSnapshot();
    void grabScreen();
    void drawSnapshot(HDC target);
    // Marks dirty, without erasing, every area where the frame or an overlay was or now is.
    void invalidateOverlays();
    // The frame alone, by the same rule.
    void invalidateFrame();
    void setFixed(bool on);
    void release();

    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    HDC displayDC() const { return displayDC_; }
    HBITMAP snapshot() const { return snapshot_; }
    HMENU menu() const { return menu_; }
    HFONT labelFont() const { return labelFont_; }
    void releaseMenuAndFont();

    Selection selection;
    RegionGrabber regionGrabber;

    // Links into the settings record.
    Settings* settings = nullptr;
    int32_t* gridSize = nullptr;
    int32_t* magnifierShown = nullptr;
    int32_t* toolPanelShown = nullptr;
    int32_t* drawShadow = nullptr;
    int32_t* trayMode = nullptr;

    int pointerTarget = 0;        // 0 nothing, 1 the selection's grab area, 2 the tool panel
    int releasedToolButton = -1;  // tool button completed by the last release, -1 none
    int pendingCommand = 0;       // chosen in the menu panel, dispatched after the release
    BOOL fixed = FALSE;

private:
    HDC displayDC_ = nullptr;
    HBITMAP snapshot_ = nullptr;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    HMENU menu_ = nullptr;
    LOGFONTA labelFontDesc_{};
    HFONT labelFont_ = nullptr;
    HRGN windowRegion_ = nullptr;
};

}  // namespace zel
