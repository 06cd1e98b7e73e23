// Position, size and visibility of an overlay widget: the edge rule that keeps it on the screen by
// mirroring it to the other side of its anchor point, the hit test and the repaint area. The
// Win32 OverlayWidget adds the owner, the shadow strips, place and draw.
#pragma once

#include <cstdint>

#include "shell/rect.h"

namespace zel {

// The drop shadow lies this far right of and below the box, and is this wide.
inline constexpr int32_t kShadowSize = 4;  // pixels

class OverlayGeometry {
public:
    int32_t visible = 1;
    // Top-left corner and size of the content box.
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    // The content box plus the shadow when there is one: what the widget covers on screen.
    int32_t outerWidth = 0;
    int32_t outerHeight = 0;
    // Distance kept from the screen edges and from the anchor point; negative: no edge rule.
    int32_t gap = 0;
    Rect lastRect;  // what the previous dirtyRect reported
    int32_t shadow = 0;
    // From the owner at placeOnScreen.
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;

    // The geometry half of place(owner): position and size reset, and the whole screen marked so
    // that the first repaint covers it.
    void placeOnScreen(int32_t screenW, int32_t screenH);
    // The capture froze a monitor of another size: the edge rule keeps to it from the next move on.
    void setScreenSize(int32_t screenW, int32_t screenH) {
        screenWidth = screenW;
        screenHeight = screenH;
    }
    // True when the value changed.
    bool setVisible(bool v);
    void moveTo(int32_t newX, int32_t newY);
    void setSize(int32_t w, int32_t h);
    // The shadow flag as the settings decide it; the outer size follows so the repaint area and the
    // edge rule cover the shadow exactly when it is drawn. The position is left as it is.
    void setShadow(bool on);
    void keepOnScreen();
    // Content box only, both bounds inclusive; false while hidden.
    bool contains(int32_t px, int32_t py) const;
    // The current area (x, y, outer size).
    Rect area() const { return RectFromSize(x, y, outerWidth, outerHeight); }
    // The current area united with the one reported last time (alone when none is), remembered
    // for the next call. Asked for hidden widgets too, so a widget just hidden gets repainted.
    Rect dirtyRect();

private:
    void updateOuterSize();
};

}  // namespace zel
