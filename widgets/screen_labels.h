// The screen view's label operations that tie the two labels to the selection, the tool panel and
// the magnifier: the hovered button's name, the saved-file notice and the idle countdown.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/selection.h"
#include "widgets/info_label_layout.h"
#include "widgets/magnifier_geometry.h"
#include "widgets/tool_panel_layout.h"

namespace zel {

// The pointer label's place for a button name, right of and below the pointer.
inline constexpr int32_t kToolNameOffset = 8;  // pixels

// showToolName: with `show`, the hovered button's name at the pointer and the magnifier hidden
// (nothing happens while no button is hovered); without, the label hidden and the magnifier back
// when magnifierShown is on.
void ShowToolName(InfoLabelLayout& pointerLabel, MagnifierGeometry& magnifier, const ToolPanelLayout& panel, bool show,
                  int32_t px, int32_t py, bool magnifierShown, TextMeasurer& measurer);

// The centre of the selection the notice goes over.
PixelPoint NoticeCentre(const SelectionGeometry& selection);
// showNotice: the text centred on the selection's centre (the screen's without a selection),
// shown for noticeTicks ticks.
void ShowNotice(InfoLabelLayout& notice, const SelectionGeometry& selection, std::string_view t,
                TextMeasurer& measurer);

// The idle tick's countdown of both labels; the magnifier comes back when the pointer label hid
// itself and magnifierShown is on.
void TickLabels(InfoLabelLayout& pointerLabel, InfoLabelLayout& notice, MagnifierGeometry& magnifier,
                bool magnifierShown);

}  // namespace zel
