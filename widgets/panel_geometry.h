// Position, size and visibility of a menu panel with the widgets' edge rule and repaint area.
#pragma once

#include <cstdint>

#include "shell/rect.h"

namespace zel {

class PanelGeometry {
public:
    int32_t visible = 1;
    // Top-left corner and size of the content box.
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    // The content box plus the shadow when there is one: what the panel covers on screen.
    int32_t outerWidth = 0;
    int32_t outerHeight = 0;
    // Distance kept from the screen edges and from the anchor point; negative: no edge rule.
    int32_t gap = 0;
    Rect lastRect;  // what the previous dirtyRect reported
    int32_t shadow = 0;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;

    // Position and size reset, and the whole screen marked so that the first repaint covers it.
    void placeOnScreen(int32_t screenW, int32_t screenH);
    // True when the value changed.
    bool setVisible(bool v);
    void moveTo(int32_t newX, int32_t newY);
    void setSize(int32_t w, int32_t h);
    void setShadow(bool on);
    // Mirrors the box to the other side of its anchor point when it comes closer than gap to an
    // edge; not clamped.
    void keepOnScreen();
    // Content box only, both bounds inclusive; false while hidden.
    bool contains(int32_t px, int32_t py) const;
    Rect area() const { return RectFromSize(x, y, outerWidth, outerHeight); }
    // The current area united with the one reported last time (alone when none is), remembered
    // for the next call. Asked for hidden panels too, so a panel just hidden gets repainted.
    Rect dirtyRect();

private:
    void updateOuterSize();
};

}  // namespace zel
