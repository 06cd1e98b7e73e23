// The Win32 half every overlay widget shares: the owner's facts (display DC, snapshot, screen
// size), the two shadow strips and the shadow drawn through them. A widget's geometry (position,
// size, visibility, edge rule) is a core class; GeometryWidget ties one to this base.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "screen/overlay_win32.h"
#include "shell/dib_section_win32.h"
#include "shell/gdi_owner_win32.h"
#include "shell/rect.h"

namespace zel {

class ScreenView;

// What a widget takes from the screen view. The pointers are not owned and outlive the widget's use.
struct OverlayOwner {
    HDC displayDC = nullptr;            // strips and memory DCs are made compatible with it
    const DibSection* snapshot = nullptr;  // the frozen picture
    int screenWidth = 0;
    int screenHeight = 0;
};
OverlayOwner OwnerOf(const ScreenView& view);

class OverlayWidget : public Overlay {
public:
    OverlayWidget() = default;
    ~OverlayWidget() override;

    // Attaches to the owner and resets the geometry (whole screen dirty for the first repaint).
    virtual void place(const OverlayOwner& owner);
    const OverlayOwner& owner() const { return owner_; }
    void setScreenSize(int w, int h) {
        owner_.screenWidth = w;
        owner_.screenHeight = h;
    }

    // The geometry's shadow flag; the outer size follows it.
    virtual void setShadow(bool on) = 0;
    // The flag set and the content width nonzero.
    virtual bool shadowEnabled() const = 0;

    // Recreates the strips as w x 4 and 4 x h on the owner's display DC; the shadow flag is set
    // only when both were made, else left as it was. True when both exist.
    bool makeShadowStrips(int w, int h);
    bool hasShadowStrips() const { return shadowBottom_.bitmap() && shadowRight_.bitmap(); }
    // Darkens, from what dc holds, the 4-pixel shadow right of and below the box (x, y, w, h).
    // Nothing without both strips or while shadowEnabled is false; only pixels inside the
    // strips' capacity are touched.
    void castShadow(HDC dc, int x, int y, int w, int h);
    // Whether any of the area lies inside the DC's clip: a paint of other parts skips the widget.
    static bool AreaVisible(HDC dc, const Rect& area);

protected:
    OverlayOwner owner_;
    DibSection shadowBottom_;
    DibSection shadowRight_;

private:
    // Each strip stays selected into a DC of its own while it exists: a shadow per button and
    // frame must not make and delete DCs. Declared after the strips, so they go first.
    bool attachStrip(SelectedDC& holder, const DibSection& strip);
    void releaseStripDCs();
    SelectedDC bottomDC_;
    SelectedDC rightDC_;
};

// A widget whose position, size and visibility are a core geometry class (OverlayGeometry or one
// with its interface).
template <typename Geometry>
class GeometryWidget : public OverlayWidget {
public:
    Geometry geometry;

    template <typename... Args>
    explicit GeometryWidget(Args&&... args) : geometry(static_cast<Args&&>(args)...) {}

    bool visible() const override { return geometry.visible != 0; }
    Rect dirtyRect() override { return geometry.dirtyRect(); }
    void place(const OverlayOwner& owner) override {
        OverlayWidget::place(owner);
        geometry.placeOnScreen(owner.screenWidth, owner.screenHeight);
    }
    void setShadow(bool on) override { geometry.setShadow(on); }
    bool shadowEnabled() const override { return geometry.shadow != 0 && geometry.width != 0; }

    bool setVisible(bool v) { return geometry.setVisible(v); }
    bool contains(int px, int py) const { return geometry.contains(px, py); }
    Rect area() const { return geometry.area(); }
};

}  // namespace zel
