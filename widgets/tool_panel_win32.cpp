/*
 * Puts the tool panel on screen by joining the layout's decisions to GDI drawing. Both dirtyRect
 * and draw first place the panel at the linked selection, so the repaint area and the picture
 * agree. init links the selection and settings before the first layout, and a change of fixed mode
 * lays the panel out again because the set of shown buttons changes.
 */
#include "widgets/tool_panel_win32.h"

#include <string>

#include "resources/resource_ids.h"
#include "shell/gdi_owner_win32.h"
#include "settings/settings.h"
#include "shell/ansi_text_win32.h"
#include "shell/draw_helpers_win32.h"

namespace zel {
namespace {

std::string ToCp932(std::u8string_view name) {
    char out[100];
    // The copy supplies the terminating zero that c_str() needs and a string_view does not
    // promise.
    const std::u8string copy(name);
    return Cp932FromUtf8(copy.c_str(), out, sizeof out);
}

void DrawFixedBox(HDC dc, const Rect& box) {
    FillRectColor(dc, box.left, box.top, box.width(), box.height(), kFixedPanelFill);
    FrameRectColor(dc, box.left, box.top, box.width(), box.height(), kFixedPanelFrame);
}

}  // namespace

ToolPanel::ToolPanel() : GeometryWidget(&ToCp932) {}

void ToolPanel::init(const SelectionGeometry* selection, const Settings& settings) {
    selection_ = selection;
    geometry.hovered = geometry.pressed = kNoToolButton;
    geometry.linkSettings(&settings);
    geometry.fixed = 0;
    geometry.gap = 0;
    // Runs while shadowDecided_ is still false on the first init, so layout() leaves the shadow
    // flag alone; the setting is applied just below.
    layout();
    geometry.setVisible(settings.toolPanelShown != 0);
    geometry.setShadow(settings.drawShadow != 0);
    shadowDecided_ = true;
}

bool ToolPanel::setIconStrip(HBITMAP strip) {
    // The DC lets go of the old strip before that bitmap is released, since it holds it selected.
    icons_.reset();
    iconStrip_.reset(strip);
    if (!strip) return false;
    // Selected once, not at every frame.
    if (!icons_.attach(owner_.displayDC, strip)) iconStrip_.reset();
    return static_cast<bool>(iconStrip_);
}

bool ToolPanel::loadIconStrip(HINSTANCE instance) {
    return setIconStrip(LoadBitmapA(instance, MAKEINTRESOURCEA(IDB_TOOL_STRIP)));
}

void ToolPanel::layout() {
    // The strips first, so the size below counts the shadow they allow. Once drawShadow has
    // decided (init), remaking the strips for fixed mode must not switch a shadow back on.
    const bool wanted = geometry.shadow != 0;
    makeShadowStrips(kToolIconSize, kToolIconSize);
    if (shadowDecided_) geometry.setShadow(wanted);
    geometry.layout();
}

void ToolPanel::setFixed(bool on) {
    geometry.fixed = on ? 1 : 0;
    // With all twenty flags set, fixed mode leaves 17 buttons, so the width goes from 558 to 28 *
    // 17 - 2 = 474.
    layout();
}

std::string_view ToolPanel::label(int i) const {
    return i >= 0 && i < kToolButtonCount ? std::string_view(geometry.labels[i]) : std::string_view{};
}

ToolPanel::Look ToolPanel::look() const {
    uint32_t mask = 0;
    // One bit per button; twenty fit in 32 bits. The mask catches a swap of buttons that leaves
    // the size unchanged.
    for (int i = 0; i < kToolButtonCount; ++i) mask |= geometry.buttonShown(i) ? 1u << i : 0u;
    const ToolPanelLayout& g = geometry;
    return {g.visible, g.x, g.y, g.width, g.height, g.outerWidth, g.outerHeight, g.hovered, g.pressed, g.fixed, mask};
}

Rect ToolPanel::dirtyRect() {
    if (selection_) geometry.placeBySelection(*selection_);
    const Look now = look();
    const bool same = looked_ && now == lastLook_;
    lastLook_ = now;
    looked_ = true;
    // Called even when nothing changed, so the geometry's remembered area stays current for the
    // next union.
    const Rect dirty = geometry.dirtyRect();
    return same ? Rect{} : dirty;
}

void ToolPanel::draw(HDC dc) {
    if (!geometry.visible) return;
    if (selection_) geometry.placeBySelection(*selection_);
    if (geometry.shownCount <= 0) return;
    if (geometry.fixed) {
        // Into the composed frame only: the snapshot stays the desktop, which every later cut of
        // a moved selection takes from.
        DrawFixedBox(dc, geometry.fixedBackground());
    }
    if (!AreaVisible(dc, geometry.area())) return;
    // Without a strip the shadows are still cast and just the icons are left out.
    const bool haveIcons = iconStrip_ && icons_.dc();
    for (const ToolButtonDraw& button : geometry.buttonDraws()) {
        castShadow(dc, button.shadowBox.left, button.shadowBox.top, button.shadowBox.width(),
                   button.shadowBox.height());
        if (haveIcons)
            BitBlt(dc, button.iconX, button.iconY, kToolIconSize, kToolIconSize, icons_.dc(), button.sourceX,
                   button.sourceY, SRCCOPY);
    }
}

}  // namespace zel
