// The tool panel's decisions: its twenty buttons and their names, which of them are shown (the
// settings' choice, or fixed mode's reduced set), its size, where it sits at the selection, which
// button the pointer is over and which completed a click, and where each icon is drawn. The Win32
// ToolPanel loads the icon strip, makes the shadow strips and blits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/selection.h"
#include "settings/settings.h"
#include "shell/rect.h"
#include "widgets/overlay_geometry.h"

namespace zel {

inline constexpr int kToolButtonCount = 20;
inline constexpr int32_t kToolIconSize = 24;     // pixels, square
inline constexpr int32_t kToolButtonPitch = 28;  // icon plus the 4 pixels to the next one
inline constexpr int kToolButtonMinimize = 18;   // always there in fixed mode
// The icon strip: normal icons in the top row, highlighted ones below, button i in column i.
inline constexpr int32_t kToolStripWidth = 720;
inline constexpr int32_t kToolStripHeight = 48;
inline constexpr int kNoToolButton = -1;

// The name shown for button i (UTF-8; index 16 is empty), or empty for an index out of range.
std::u8string_view ToolButtonName(int i);
// Whether a button may stay in fixed mode: all but fix window, settings and exit.
bool ToolButtonAllowedWhenFixed(int i);

// Which icon goes where for one shown button.
struct ToolButtonDraw {
    int index = kNoToolButton;
    Rect shadowBox;       // the box castShadow darkens under: (xk, y + 2, 24, 24)
    int32_t iconX = 0;    // destination of the 24 x 24 icon
    int32_t iconY = 0;
    int32_t sourceX = 0;  // cell in the icon strip
    int32_t sourceY = 0;
    bool highlighted = false;
    friend bool operator==(const ToolButtonDraw&, const ToolButtonDraw&) = default;
};

class ToolPanelLayout : public OverlayGeometry {
public:
    // Turns a UTF-8 name into the text the labels keep (the program's code page). Without one the
    // labels hold the UTF-8 bytes.
    using LabelConverter = std::string (*)(std::u8string_view);
    explicit ToolPanelLayout(LabelConverter convert = nullptr);

    int32_t shownCount = 0;
    int hovered = kNoToolButton;
    int pressed = kNoToolButton;
    int32_t fixed = 0;
    std::string labels[kToolButtonCount];
    int32_t fixedMask[kToolButtonCount] = {};

    // The record whose panelButtons (20 flags) and panelCorner are read at every use; null: no
    // buttons, no corner.
    void linkSettings(const Settings* settings) { settings_ = settings; }
    int32_t corner() const { return settings_ ? settings_->panelCorner : 0; }

    bool buttonShown(int i) const;
    // Counts the shown buttons and sizes the panel for them (the caller makes the 24 x 24 strips
    // first, so the outer size knows the shadow).
    void layout();
    // The index of the k-th shown button, or -1.
    int shownButton(int32_t k) const;
    // Placement at the start of every draw: the corner of the selection, then the edge rule. An
    // unknown corner leaves the position as it is. In fixed mode a panel that would then cover
    // part of the selection goes to the first place around it that is on the screen and clear of it.
    void placeBySelection(const SelectionGeometry& selection);
    // Whether the panel's area covers any selected pixel.
    bool coversSelection(const SelectionGeometry& selection) const { return Overlaps(area(), selection.bounds()); }
    // The button under the pointer into hovered (-1 for none); returns it.
    int hoverAt(int32_t px, int32_t py);
    // A press on the panel takes the hovered button.
    void press() { pressed = hovered; }
    // The button a release completes (pressed and released on the same one) or -1; the press ends.
    int takeClick();

    // Fixed mode's grey box behind the buttons: (x, y + 2, outer width, outer height - 2).
    Rect fixedBackground() const { return RectFromSize(x, y + 2, outerWidth, outerHeight - 2); }
    // The shown buttons in order: a hovered one lifted, a pressed one sunk, the rest resting.
    std::vector<ToolButtonDraw> buttonDraws() const;

private:
    void keepOffSelection(const SelectionGeometry& selection);
    const Settings* settings_ = nullptr;
};

}  // namespace zel
