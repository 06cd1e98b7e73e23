#include "screen/screen_view_win32.h"

#include "resources/resource_ids.h"
#include "screen/frame_patterns.h"
#include "screen/memory_dc_win32.h"
#include "shell/core_app.h"
#include "shell/draw_helpers.h"
#include "shell/rect_win32.h"

namespace zel {

namespace {

void InvalidateDirty(const Rect& dirty) {
    if (dirty.empty() || !AppWindow()) return;
    RECT r = ToRECT(dirty);
    InvalidateRect(AppWindow(), &r, FALSE);
}

}  // namespace

bool ScreenView::Init(Settings& s) {
    screenWidth_ = GetSystemMetrics(SM_CXSCREEN);
    screenHeight_ = GetSystemMetrics(SM_CYSCREEN);
    displayDC_ = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (!displayDC_) return false;
    createSnapshot();

    HBITMAP patterns[4] = {};
    for (int phase = 0; phase < 4; ++phase) {
        patterns[phase] = LoadBitmapA(AppInstance(), MAKEINTRESOURCEA(kFramePatternResourceIds[phase]));
        if (!patterns[phase]) {
            for (HBITMAP b : patterns) if (b) DeleteObject(b);
            return false;
        }
    }
    if (!selection.setPatterns(patterns)) return false;
    selection.linkSettings(&s.grabOutside, &s.grabInside, &s.dragThreshold, &s.frameWidth);
    selection.linkFrameColors(&s.frameColor);
    selection.hitCode = HitOutside;
    selection.setMaxSize(screenWidth_, screenHeight_);
    regionGrabber.link(*this, selection);

    settings = &s;
    gridSize = &s.gridSize;
    magnifierShown = &s.magnifierShown;
    toolPanelShown = &s.toolPanelShown;
    drawShadow = &s.drawShadow;
    trayMode = &s.trayMode;
    pointerTarget = 0;
    releasedToolButton = -1;
    pendingCommand = 0;
    fixed = FALSE;

    InitLogFont(&labelFontDesc_, "MS UI Gothic", 12);
    labelFont_ = CreateFontIndirectA(&labelFontDesc_);
    windowRegion_ = nullptr;
    menu_ = LoadMenuA(AppInstance(), MAKEINTRESOURCEA(IDR_MENU));
    regionGrabber.setQualities(s.jpegQuality);
    return true;
}

void ScreenView::createSnapshot() {
    if (snapshot_) DeleteObject(snapshot_);
    snapshot_ = CreateCompatibleBitmap(displayDC_, screenWidth_, screenHeight_);
}

void ScreenView::grabScreen() {
    MemoryDC memory;
    if (memory.attach(displayDC_, snapshot_))
        BitBlt(memory.dc(), 0, 0, screenWidth_, screenHeight_, displayDC_, 0, 0, SRCCOPY);
}

void ScreenView::drawSnapshot(HDC target) {
    MemoryDC memory;
    if (memory.attach(displayDC_, snapshot_))
        BitBlt(target, 0, 0, screenWidth_, screenHeight_, memory.dc(), 0, 0, SRCCOPY);
}

void ScreenView::invalidateFrame() { InvalidateDirty(selection.frameDirtyRect()); }

void ScreenView::invalidateOverlays() {
    invalidateFrame();
}

void ScreenView::setFixed(bool on) {
    fixed = on ? TRUE : FALSE;
    if (!on && windowRegion_) {
        // The window owns its shape once set; giving it none restores the full rectangle.
        SetWindowRgn(AppWindow(), nullptr, TRUE);
        windowRegion_ = nullptr;
    }
}

void ScreenView::releaseMenuAndFont() {
    if (labelFont_) DeleteObject(labelFont_);
    labelFont_ = nullptr;
    if (menu_) DestroyMenu(menu_);
    menu_ = nullptr;
}

void ScreenView::release() {
    if (snapshot_) DeleteObject(snapshot_);
    snapshot_ = nullptr;
    if (displayDC_) DeleteDC(displayDC_);
    displayDC_ = nullptr;
}

}  // namespace zel
