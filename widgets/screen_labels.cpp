/*
 * Ties the pointer label, the notice label and the magnifier together by changing the layouts
 * passed in, with no state kept here. Showing a button name hides the magnifier; hiding the name,
 * or its countdown running out, brings the magnifier back if the caller still wants it.
 */
#include "widgets/screen_labels.h"

namespace zel {

void ShowToolName(InfoLabelLayout& pointerLabel, MagnifierGeometry& magnifier, const ToolPanelLayout& panel, bool show,
                  int32_t px, int32_t py, bool magnifierShown, TextMeasurer& measurer) {
    if (!show) {
        pointerLabel.visible = 0;
        if (magnifierShown) magnifier.visible = 1;
        return;
    }
    // Checked only when showing, so a hide request works with nothing hovered; it also guards the
    // index into labels.
    if (panel.hovered < 0 || panel.hovered >= kToolButtonCount) return;
    pointerLabel.setText(panel.labels[panel.hovered], measurer);
    pointerLabel.moveTo(px + kToolNameOffset, py + kToolNameOffset);
    pointerLabel.countdown = pointerLabel.duration();
    pointerLabel.visible = 1;
    magnifier.visible = 0;
}

PixelPoint NoticeCentre(const SelectionGeometry& selection) {
    const int32_t right = selection.left + selection.width, bottom = selection.top + selection.height;
    // The shift rounds down: left 10 and width 5 give (10 + 15) >> 1 = 12.
    return {(selection.left + right) >> 1, (selection.top + bottom) >> 1};
}

void ShowNotice(InfoLabelLayout& notice, const SelectionGeometry& selection, std::string_view t,
                TextMeasurer& measurer) {
    notice.setText(t, measurer);
    // With no selection ("nothing is selected") there is no area to tell about: the screen's middle,
    // not the corner where an empty selection sits under the panel.
    const bool none = selection.width <= 0 || selection.height <= 0;
    const PixelPoint centre = none ? PixelPoint{notice.screenWidth / 2, notice.screenHeight / 2} : NoticeCentre(selection);
    notice.placeAt(centre.x, centre.y, true);
    notice.showTimed();
}

void TickLabels(InfoLabelLayout& pointerLabel, InfoLabelLayout& notice, MagnifierGeometry& magnifier,
                bool magnifierShown) {
    // tick() stands first so the label counts down even while magnifierShown is off.
    if (pointerLabel.tick() && magnifierShown) magnifier.visible = 1;
    notice.tick();
}

}  // namespace zel
