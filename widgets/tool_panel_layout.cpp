#include "widgets/tool_panel_layout.h"

namespace zel {
namespace {

// The position in this table is the button's index, also used for kAllowedWhenFixed, the settings'
// flags and the icon's column in the strip; they must stay in step.
constexpr std::u8string_view kNames[kToolButtonCount] = {
    u8"Bitmap保存 Ctrl+B",  // 0
    u8"Bitmap保存(Full Color)",  // 1
    u8"Bitmap保存(256色)",  // 2
    u8"PNG保存 Ctrl+P",  // 3
    u8"PNG保存(Full Color)",  // 4
    u8"PNG保存(256色)",  // 5
    u8"JPEG保存 Ctrl+J",  // 6
    u8"JPEG保存(高画質)",  // 7
    u8"JPEG保存(標準)",  // 8
    u8"JPEG保存(中画質)",  // 9
    u8"JPEG保存(低画質)",  // 10
    u8"コピー Ctrl+C",  // 11
    u8"コピー(256色)",  // 12
    u8"保存先フォルダを開く Ctrl+O",  // 13
    u8"最後に保存した画像を開く",  // 14
    u8"ウィンドウを固定する",  // 15
    u8"",  // 16
    u8"設定",  // 17
    u8"最小化",  // 18
    u8"終了 Ctrl+Q",  // 19
};

// Fix window, settings and exit make no sense while the window is fixed.
constexpr bool kAllowedWhenFixed[kToolButtonCount] = {
    true, true, true, true, true, true, true, true, true, true,
    true, true, true, true, true, false, true, false, true, false,
};

}  // namespace

std::u8string_view ToolButtonName(int i) { return i >= 0 && i < kToolButtonCount ? kNames[i] : std::u8string_view{}; }

bool ToolButtonAllowedWhenFixed(int i) { return i >= 0 && i < kToolButtonCount && kAllowedWhenFixed[i]; }

ToolPanelLayout::ToolPanelLayout(LabelConverter convert) {
    for (int i = 0; i < kToolButtonCount; ++i) {
        const std::u8string_view name = kNames[i];
        // Without a converter the UTF-8 bytes are taken unchanged.
        labels[i] = convert ? convert(name) : std::string(name.begin(), name.end());
        fixedMask[i] = kAllowedWhenFixed[i] ? 1 : 0;
    }
}

bool ToolPanelLayout::buttonShown(int i) const {
    if (i < 0 || i >= kToolButtonCount) return false;
    if (fixed && i == kToolButtonMinimize) return true;
    const bool wanted = settings_ && settings_->panelButtons[i] != 0;
    return wanted && (!fixed || fixedMask[i] != 0);
}

void ToolPanelLayout::layout() {
    // Three shown buttons give a width of 28 * 3 - 2 = 82.
    shownCount = 0;
    for (int i = 0; i < kToolButtonCount; ++i) shownCount += buttonShown(i) ? 1 : 0;
    // 28 pixels a button, the last one 2 short. With no button the width is -2: nothing is drawn
    // and contains never holds.
    setSize(kToolButtonPitch * shownCount - 2, kToolButtonPitch);
}

int ToolPanelLayout::shownButton(int32_t k) const {
    if (k < 0) return kNoToolButton;
    for (int i = 0; i < kToolButtonCount; ++i)
        if (buttonShown(i) && k-- == 0) return i;
    return kNoToolButton;
}

void ToolPanelLayout::placeBySelection(const SelectionGeometry& selection) {
    const int32_t left = selection.left, top = selection.top;
    const int32_t right = left + selection.width, bottom = top + selection.height;
    switch (corner()) {
    case 1: x = left + 1, y = top - height - 6; break;
    case 2: x = right - width - 4, y = top - height - 6; break;
    case 3: x = left + 1, y = bottom; break;
    case 4: x = right - width - 4, y = bottom; break;
    default: return;
    }
    keepOnScreen();
    if (fixed) keepOffSelection(selection);
}

void ToolPanelLayout::keepOffSelection(const SelectionGeometry& selection) {
    // In fixed mode the selection shows the live desktop through the window, and a save or copy
    // takes it from the screen: the panel must not lie over it. The corner's place first, then
    // the other side above or below, then left or right of it; where none fits on the screen the
    // panel stays where the edge rule put it.
    const Rect inside = selection.bounds();
    if (inside.empty() || !Overlaps(area(), inside)) return;
    const int32_t left = selection.left, top = selection.top;
    const int32_t right = left + selection.width, bottom = top + selection.height;
    const bool atRight = corner() == 2 || corner() == 4;
    const int32_t alignedX = atRight ? right - width - 4 : left + 1;
    const bool below = corner() == 3 || corner() == 4;
    const PixelPoint candidates[] = {
        {alignedX, below ? bottom : top - height - 6},
        {alignedX, below ? top - height - 6 : bottom},
        {left - outerWidth, top},
        {right, top},
        {left - outerWidth, bottom - outerHeight},
        {right, bottom - outerHeight},
    };
    for (const PixelPoint& at : candidates) {
        const Rect placed = RectFromSize(at.x, at.y, outerWidth, outerHeight);
        const bool onScreen =
            placed.left >= 0 && placed.top >= 0 && placed.right <= screenWidth && placed.bottom <= screenHeight;
        if (onScreen && !Overlaps(placed, inside)) {
            x = at.x;
            y = at.y;
            return;
        }
    }
}

int ToolPanelLayout::hoverAt(int32_t px, int32_t py) {
    hovered = kNoToolButton;
    // The right bound is inclusive, yet stays in the last slot: with three buttons 82 / 28 is 2.
    if (contains(px, py)) hovered = shownButton((px - x) / kToolButtonPitch);
    return hovered;
}

int ToolPanelLayout::takeClick() {
    // A click counts only if the pointer is still over the button that was pressed. The press is
    // cleared either way, so it cannot count twice.
    const int result = pressed == hovered ? pressed : kNoToolButton;
    pressed = kNoToolButton;
    return result;
}

std::vector<ToolButtonDraw> ToolPanelLayout::buttonDraws() const {
    std::vector<ToolButtonDraw> draws;
    if (!visible) return draws;
    int32_t k = 0;
    for (int i = 0; i < kToolButtonCount; ++i) {
        if (!buttonShown(i)) continue;
        // k counts shown buttons only, so hidden ones leave no hole and the slots match those of
        // hoverAt.
        const int32_t left = x + kToolButtonPitch * k++;
        ToolButtonDraw d;
        d.index = i;
        d.shadowBox = RectFromSize(left, y + 2, kToolIconSize, kToolIconSize);
        // Lifted: over the whole shadow; resting: over half of it; sunk: one pixel deeper still.
        if (pressed == kNoToolButton && hovered == i) {
            d.highlighted = true, d.iconX = left, d.iconY = y + 2;
        } else if (pressed != kNoToolButton && pressed == i) {
            // A held button stays sunk when the pointer leaves it, and no other button is
            // highlighted meanwhile.
            d.highlighted = true, d.iconX = left + 3, d.iconY = y + 5;
        } else {
            d.iconX = left + 2, d.iconY = y + 4;
        }
        // The icon strip has one column a button and the highlighted icons in its second row.
        d.sourceX = i * kToolIconSize;
        d.sourceY = d.highlighted ? kToolIconSize : 0;
        draws.push_back(d);
    }
    return draws;
}

}  // namespace zel
