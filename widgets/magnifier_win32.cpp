/*
 * Applies the settings to the magnifier and paints it from the frozen snapshot. Settings flow
 * through the gap, the shadow strips and the geometry's setup in that order, and drawing only
 * reads the result. Painting goes from the shadow and the stretched pixels to the frames on top.
 */
#include "widgets/magnifier_win32.h"

#include "shell/gdi_owner_win32.h"
#include "settings/settings.h"
#include "shell/draw_helpers_win32.h"
#include "shell/gdi_owner_win32.h"
#include "shell/rect_win32.h"

namespace zel {

void Magnifier::init(const Selection* selection, const Settings& settings) {
    selection_ = selection;
    applySettings(settings);
    // Follows only after the settings are applied, since the source square is placed by the
    // radius.
    geometry.follow(0, 0);
}

void Magnifier::applySettings(const Settings& settings) {
    // Set before setup, whose edge rule depends on the gap.
    geometry.gap = MagnifierGeometry::GapFor(settings.magnifierRadius);
    setup(settings.magnifierRadius, settings.magnification);
    geometry.setVisible(settings.magnifierShown != 0);
    geometry.setShadow(settings.drawShadow != 0);
    shadowDecided_ = true;
}

void Magnifier::setup(int radius, int factor) {
    // Limits radius and factor as the geometry's setup does, so the strips match the box's side.
    const int side = MagnifierGeometry::ContentSize(radius < 0 ? 0 : radius, factor < 1 ? 1 : factor);
    // Read before the strips are made, because making them can switch the shadow on.
    const bool wanted = geometry.shadow != 0;
    makeShadowStrips(side, side);
    // Once drawShadow has decided, new strips must not switch a shadow back on.
    if (shadowDecided_) geometry.setShadow(wanted);
    geometry.setup(radius, factor);
}

void Magnifier::draw(HDC dc) {
    if (!geometry.visible || !dc || !owner_.snapshot || !owner_.snapshot->bitmap()) return;
    if (!AreaVisible(dc, geometry.area())) return;
    const int side = geometry.width;
    const Rect outline = selection_ ? geometry.selectionOutline(*selection_) : Rect{};
    castShadow(dc, geometry.x, geometry.y, side, side);

    SavedDCState saved(dc);
    SetBkMode(dc, OPAQUE);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    SetStretchBltMode(dc, COLORONCOLOR);
    const Rect zoom = geometry.zoomRect();
    {
        SelectedDC source;
        // If the bitmap cannot be attached, the enlargement is skipped but the frames are still
        // drawn.
        if (source.attach(owner_.displayDC ? owner_.displayDC : dc, owner_.snapshot->bitmap()))
            StretchBlt(dc, zoom.left, zoom.top, zoom.width(), zoom.height(), source.dc(), geometry.sourceX,
                       geometry.sourceY, geometry.sourceWidth, geometry.sourceHeight, SRCCOPY);
    }
    if (!outline.empty() && selection_ && selection_->currentBrush()) {
        // The marching frame keeps to the window's pixel grid, as the selection's own does, and
        // stops at the zoom's border.
        SavedDCState clipped(dc);
        SetBrushOrgEx(dc, 0, 0, nullptr);
        // An outline side cut off at the zoom lies on the box's border after growing by one, so
        // this clip hides it and leaves just the selection's real edges.
        IntersectClipRect(dc, zoom.left, zoom.top, zoom.right, zoom.bottom);
        const RECT r = ToRECT(outline);
        FrameRect(dc, &r, selection_->currentBrush());
    }
    const Rect cell = geometry.cellFrame();
    FrameRectColor(dc, cell.left, cell.top, cell.width(), cell.height(), RGB(0, 0, 0));
    for (const Rect& white : geometry.cellFrameWhite())
        if (!white.empty()) FillRectColor(dc, white.left, white.top, white.width(), white.height(), RGB(255, 255, 255));
    // Drawn last because the frame of a cell in column or row 0 lies on this border and would
    // otherwise leave white pixels in it.
    FrameRectColor(dc, geometry.x, geometry.y, side, side, RGB(0, 0, 0));
}

}  // namespace zel
