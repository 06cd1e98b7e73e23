/*
 * Paints an information label and reports the area it needs repainted. Setting or showing text
 * runs a GDI measurer over the layout in `geometry`, and drawing then reuses the stored box and
 * line origins. The last look is kept so that an unchanged label asks for no repaint.
 */
#include "widgets/info_label_win32.h"

#include "shell/draw_helpers_win32.h"
#include "shell/gdi_owner_win32.h"

namespace zel {

void InfoLabel::init(int inset, const Settings* settings, HFONT font, bool drawShadow) {
    geometry.inset = inset;
    geometry.linkSettings(settings);
    font_ = font;
    makeShadowStrips(kLabelStripWidth, kLabelStripHeight);
    // Comes after the strips are made, so drawShadow has the last word on the shadow.
    geometry.setShadow(drawShadow);
}

void InfoLabel::setText(std::string_view text) {
    GdiTextMeasurer measuring = measurer();
    geometry.setText(text, measuring);
}

void InfoLabel::show(int px, int py, bool centred, std::string_view text, bool restart) {
    GdiTextMeasurer measuring = measurer();
    geometry.show(px, py, centred, text, restart, measuring);
}

Rect InfoLabel::dirtyRect() {
    const InfoLabelLayout& g = geometry;
    Look now{g.visible, g.x, g.y, g.outerWidth, g.outerHeight, g.text};
    const bool same = now == lastLook_;
    lastLook_ = std::move(now);
    // Asked even when the look is unchanged and the result is dropped, so the geometry takes part
    // in each query.
    const Rect dirty = geometry.dirtyRect();
    return same ? Rect{} : dirty;
}

void InfoLabel::draw(HDC dc) {
    if (!geometry.visible || !dc || !AreaVisible(dc, geometry.area())) return;
    const Rect box = geometry.box();
    SavedDCState saved(dc);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    if (font_) SelectObject(dc, font_);
    castShadow(dc, box.left, box.top, box.width(), box.height());
    FillRectColor(dc, box.left, box.top, box.width(), box.height(), RGB(255, 255, 255));
    FrameRectColor(dc, box.left, box.top, box.width(), box.height(), RGB(0, 0, 0));
    int32_t k = 0;
    for (std::string_view line : geometry.lines()) {
        const PixelPoint at = geometry.lineOrigin(k++);
        // A blank line draws nothing but has already used up its k, so the lines below keep their
        // places.
        if (!line.empty()) TextOutA(dc, at.x, at.y, line.data(), static_cast<int>(line.size()));
    }
}

}  // namespace zel
