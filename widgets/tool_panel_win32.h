// The tool panel on screen: the icon strip, one shadow per button and fixed mode's grey box.
// Placement, hit tests and which icon goes where are ToolPanelLayout's; the actions of the
// buttons are the application's.
#pragma once

#include <windows.h>

#include <string_view>

#include "shell/gdi_owner_win32.h"
#include "screen/selection.h"
#include "shell/gdi_owner_win32.h"
#include "widgets/overlay_widget_win32.h"
#include "widgets/tool_panel_layout.h"

namespace zel {

struct Settings;

// Fixed mode's box behind the buttons.
inline constexpr COLORREF kFixedPanelFill = RGB(204, 204, 204);
inline constexpr COLORREF kFixedPanelFrame = RGB(102, 102, 102);

class ToolPanel : public GeometryWidget<ToolPanelLayout> {
public:
    // The names kept in the program's code page.
    ToolPanel();

    // Links the selection it sits at and the settings' button flags and corner (read at every
    // use), resets hover and press, leaves fixed mode, lays the panel out and takes its
    // visibility and shadow from toolPanelShown and drawShadow. Called after place.
    void init(const SelectionGeometry* selection, const Settings& settings);
    // The icon strip (bitmap 127); the panel owns it from here on. False for a null bitmap.
    bool setIconStrip(HBITMAP strip);
    bool loadIconStrip(HINSTANCE instance);
    bool hasIconStrip() const { return static_cast<bool>(iconStrip_); }

    // Recounts the shown buttons, remakes the 24 x 24 strips and sizes the panel (28 n - 2 by 28).
    void layout();
    // Fixed mode's reduced button set (minimize always, never fix window, settings or exit).
    void setFixed(bool on);
    bool fixed() const { return geometry.fixed != 0; }

    int hoverAt(int px, int py) { return geometry.hoverAt(px, py); }
    int hovered() const { return geometry.hovered; }
    void press() { geometry.press(); }
    // The button a release completes, or -1.
    int takeClick() { return geometry.takeClick(); }
    // Button i's name in code page 932 (empty for none).
    std::string_view label(int i) const;

    // Placed at the selection's corner first, so the repaint covers where the next frame draws it;
    // nothing while the panel looks as it did at the last call (what lies under it is repainted
    // by whoever changed it, and the composition draws the panel there again).
    Rect dirtyRect() override;
    // Places the panel at the selection's corner, then draws the buttons (and in fixed mode the
    // grey box behind them).
    void draw(HDC dc) override;

private:
    const SelectionGeometry* selection_ = nullptr;
    OwnedBitmap iconStrip_;
    SelectedDC icons_;  // holds iconStrip_ selected; declared after it, so it goes first
    struct Look {
        int32_t visible, x, y, width, height, outerWidth, outerHeight, hovered, pressed, fixed;
        uint32_t shownMask;
        bool operator==(const Look&) const = default;
    };
    Look look() const;
    Look lastLook_{};
    bool looked_ = false;
    bool shadowDecided_ = false;
};

}  // namespace zel
