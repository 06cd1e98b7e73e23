#include "screen/screen_view_win32.h"

#include <algorithm>
#include <cstring>

#include "resources/resource_ids.h"
#include "screen/auto_select.h"
#include "screen/fixed_shape.h"
#include "resources/frame_patterns.h"
#include "shell/gdi_owner_win32.h"
#include "screen/monitor_win32.h"
#include "shell/core_app_win32.h"
#include "shell/draw_helpers_win32.h"
#include "shell/rect_win32.h"

namespace zel {

namespace {

void InvalidateDirty(const Rect& dirty) {
    if (dirty.empty() || !AppWindow()) return;
    RECT r = ToRECT(dirty);
    InvalidateRect(AppWindow(), &r, FALSE);
}

}  // namespace

std::vector<Rect> ClipRectangles(HDC dc, int width, int height) {
    const Rect whole{0, 0, width, height};
    OwnedRegion clip(CreateRectRgn(0, 0, 0, 0));
    if (!clip || GetClipRgn(dc, clip.get()) != 1) return {whole};
    std::vector<Rect> out;
    for (const RECT& rect : RegionRectangles(clip.get())) {
        const Rect r{std::max<int>(rect.left, 0), std::max<int>(rect.top, 0), std::min<int>(rect.right, width),
                     std::min<int>(rect.bottom, height)};
        if (!r.empty()) out.push_back(r);
    }
    return out;
}

bool ScreenView::Init(const Settings& s) {
    monitor_ = PointerMonitor();
    screenWidth_ = monitor_.width();
    screenHeight_ = monitor_.height();
    // The display DC spans every monitor, in screen coordinates.
    displayDC_.reset(CreateDCA("DISPLAY", nullptr, nullptr, nullptr));
    if (!displayDC_) return false;
    createSnapshot();

    OwnedBitmap loaded[kFramePhaseCount];
    for (int phase = 0; phase < kFramePhaseCount; ++phase) {
        loaded[phase].reset(LoadBitmapA(AppInstance(), MAKEINTRESOURCEA(kFramePatternResourceIds[phase])));
        if (!loaded[phase]) return false;
    }
    // The selection owns the four from here on.
    HBITMAP patterns[kFramePhaseCount];
    for (int phase = 0; phase < kFramePhaseCount; ++phase) patterns[phase] = loaded[phase].release();
    if (!selection.setPatterns(patterns)) return false;
    selection.linkSettings(&s);
    selection.hitCode = HitOutside;
    selection.setMaxSize(screenWidth_, screenHeight_);

    fixed = false;

    return true;
}

// The display's own format: a grab is a plain copy, and so is the paint from it into the window.
void ScreenView::createSnapshot() { snapshot_.Create(displayDC_.get(), screenWidth_, screenHeight_, 32); }

bool ScreenView::takeMonitor(const MonitorArea& monitor) {
    monitor_ = monitor;
    if (monitor.width() == screenWidth_ && monitor.height() == screenHeight_) return false;
    screenWidth_ = monitor.width();
    screenHeight_ = monitor.height();
    createSnapshot();
    selection.setMaxSize(screenWidth_, screenHeight_);
    selection.clamp();
    return true;
}

void ScreenView::grabScreen() {
    SelectedDC memory;
    if (memory.attach(displayDC_.get(), snapshot_.bitmap()))
        BitBlt(memory.dc(), 0, 0, screenWidth_, screenHeight_, displayDC_.get(), monitor_.bounds.left,
               monitor_.bounds.top, SRCCOPY);
    // The pixels are read from memory next; GDI may still hold the copy in its batch.
    GdiFlush();
}

void ScreenView::grabScreenKeeping(const std::vector<Rect>& kept) {
    struct Piece {
        Rect area;
        std::vector<uint8_t> bytes;
    };
    std::vector<Piece> pieces;
    const Rect whole{0, 0, snapshot_.width, snapshot_.height};
    const int pixel = snapshot_.bytesPerPixel;
    // The snapshot's memory, bottom-up: the row of picture line y.
    auto row = [&](int y) { return snapshot_.bits + std::ptrdiff_t(snapshot_.stride) * (snapshot_.height - 1 - y); };
    GdiFlush();
    for (const Rect& r : kept) {
        const Rect a = Intersection(r, whole);
        if (a.empty() || !snapshot_.bits) continue;
        Piece piece{a, std::vector<uint8_t>(std::size_t(a.width()) * a.height() * pixel)};
        for (int y = a.top; y < a.bottom; ++y)
            std::memcpy(&piece.bytes[std::size_t(y - a.top) * a.width() * pixel], row(y) + a.left * pixel,
                        std::size_t(a.width()) * pixel);
        pieces.push_back(std::move(piece));
    }
    grabScreen();
    for (const Piece& piece : pieces) {
        const Rect& a = piece.area;
        for (int y = a.top; y < a.bottom; ++y)
            std::memcpy(row(y) + a.left * pixel, &piece.bytes[std::size_t(y - a.top) * a.width() * pixel],
                        std::size_t(a.width()) * pixel);
    }
}

void ScreenView::drawSnapshot(HDC target) {
    SelectedDC memory;
    if (!memory.attach(displayDC_.get(), snapshot_.bitmap())) return;
    // A copy between two pixel formats converts the whole source rectangle before the clip
    // applies: with a clip, copy each of its rectangles alone so a paint costs its own area.
    for (const Rect& r : ClipRectangles(target, screenWidth_, screenHeight_))
        BitBlt(target, r.left, r.top, r.width(), r.height(), memory.dc(), r.left, r.top, SRCCOPY);
}

void ScreenView::compose(HDC target, bool fixedColors) {
    drawSnapshot(target);
    selection.drawFrame(target, fixedColors);
    overlays_.draw(target);
}

void ScreenView::invalidateFrame() {
    // The ring alone: the selection's inside is the same snapshot whatever the frame does, and at
    // 4K it would be most of every tick's repaint.
    for (const Rect& strip : selection.frameDirtyStrips()) InvalidateDirty(strip);
}

void ScreenView::invalidateOverlays() {
    invalidateFrame();
    overlays_.forEachDirty(InvalidateDirty);
}

void ScreenView::setFixed(bool on, const Rect& panelArea, bool panelShown) {
    const bool changed = fixed != on;
    fixed = on;
    HWND window = AppWindow();
    if (!window) return;
    // The frame's colours, the widgets fixed mode leaves out and the panel's box all change at
    // once; a repaint asks only for what changed since the last one, so this one takes it all.
    if (changed) InvalidateRect(window, nullptr, FALSE);
    if (!on) {
        // No shape gives the window its full rectangle back; the system frees the old one.
        SetWindowRgn(window, nullptr, TRUE);
        return;
    }
    OwnedRegion shape(CreateRectRgn(0, 0, 0, 0));
    if (!shape) return;
    for (const Rect& r : FixedShapeRects(selection, panelArea, panelShown)) {
        OwnedRegion piece(CreateRectRgn(r.left, r.top, r.right, r.bottom));
        if (piece) CombineRgn(shape.get(), shape.get(), piece.get(), RGN_OR);
    }
    // From a successful SetWindowRgn on, the region is the window's, and so is freeing the one
    // it replaces: never delete either here.
    if (SetWindowRgn(window, shape.get(), TRUE)) (void)shape.release();
}


PixelView ScreenView::snapshotPixels() const {
    PixelView pixels;
    pixels.width = snapshot_.width;
    pixels.height = snapshot_.height;
    pixels.stride = snapshot_.stride;
    pixels.bytesPerPixel = snapshot_.bytesPerPixel;
    pixels.pixels = snapshot_.bits;
    pixels.bottomUp = true;
    return pixels;
}

void ScreenView::autoSelect(int x, int y) {
    if (!snapshot_.bits || x < 0 || y < 0 || x >= snapshot_.width || y >= snapshot_.height) return;
    GdiFlush();
    const auto found = AutoSelectRect(snapshotPixels(), x, y);
    if (!found) return;
    selection.left = found->left;
    selection.top = found->top;
    selection.width = found->width();
    selection.height = found->height();
    selection.anchorX = found->left;
    selection.anchorY = found->top;
}

void ScreenView::release() {
    snapshot_.Release();
    displayDC_.reset();
}

}  // namespace zel
