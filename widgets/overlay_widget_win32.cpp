#include "widgets/overlay_widget_win32.h"

#include "screen/screen_view_win32.h"
#include "widgets/shadow.h"

namespace zel {

OverlayOwner OwnerOf(const ScreenView& view) {
    return {view.displayDC(), &view.snapshot(), view.screenWidth(), view.screenHeight()};
}

OverlayWidget::~OverlayWidget() {
    // A bitmap cannot be deleted while it is selected into a DC, so the DCs go before the
    // sections.
    releaseStripDCs();
    shadowBottom_.Release();
    shadowRight_.Release();
}

void OverlayWidget::place(const OverlayOwner& owner) { owner_ = owner; }

bool OverlayWidget::AreaVisible(HDC dc, const Rect& area) {
    if (area.empty()) return false;
    const RECT r{area.left, area.top, area.right, area.bottom};
    return RectVisible(dc, &r) != FALSE;
}

void OverlayWidget::releaseStripDCs() {
    bottomDC_.reset();
    rightDC_.reset();
}

bool OverlayWidget::attachStrip(SelectedDC& holder, const DibSection& strip) {
    holder.reset();
    if (!strip.bitmap()) return false;
    return holder.attach(owner_.displayDC, strip.bitmap()) && holder.selected();
}

bool OverlayWidget::makeShadowStrips(int w, int h) {
    // The strips are deselected before they are replaced.
    releaseStripDCs();
    const bool bottom = w > 0 && shadowBottom_.Create(owner_.displayDC, w, kShadowSize);
    const bool right = h > 0 && shadowRight_.Create(owner_.displayDC, kShadowSize, h);
    if (!bottom) shadowBottom_.Release();
    if (!right) shadowRight_.Release();
    // Both strips must exist and be selected; if one step fails, both are dropped, so
    // hasShadowStrips does not report half a shadow.
    const bool made = bottom && right && attachStrip(bottomDC_, shadowBottom_) && attachStrip(rightDC_, shadowRight_);
    if (!made) {
        releaseStripDCs();
        shadowBottom_.Release();
        shadowRight_.Release();
        return false;
    }
    setShadow(true);
    return true;
}

namespace {

// Copies the area out of dc into the strip, shades it, copies it back.
template <typename ShadeStrip>
void ShadeThroughStrip(HDC dc, HDC stripDC, const DibSection& strip, const Rect& area, ShadeStrip shade) {
    const int w = area.width(), h = area.height();
    if (!BitBlt(stripDC, 0, 0, w, h, dc, area.left, area.top, SRCCOPY)) return;
    // GDI may still hold the copy in its batch; the flush completes it before the bits are read
    // directly.
    GdiFlush();
    // The strip's top-left w x h pixels hold the copy; the rows are bottom-up in the section.
    PixelRows rows = PixelRows::BottomUp(strip.bits, strip.stride, strip.width, strip.height);
    // BottomUp needs the section's full height to find the top row, so the size is cut only
    // afterwards. With a section 100 high and an area 40 high, row 0 is still the 100th row in
    // memory.
    rows.width = w;
    rows.height = h;
    shade(rows);
    BitBlt(dc, area.left, area.top, w, h, stripDC, 0, 0, SRCCOPY);
}

}  // namespace

void OverlayWidget::castShadow(HDC dc, int x, int y, int w, int h) {
    if (!dc || !hasShadowStrips() || !bottomDC_.dc() || !rightDC_.dc()) return;
    const ShadowPlan plan = PlanShadow(shadowEnabled(), x, y, w, h, shadowBottom_.width, shadowRight_.height);
    if (!plan.draw) return;
    ShadeThroughStrip(dc, bottomDC_.dc(), shadowBottom_, plan.bottom,
                      [&](const PixelRows& rows) { ShadeBottomStrip(rows, plan.boxWidth); });
    ShadeThroughStrip(dc, rightDC_.dc(), shadowRight_, plan.right,
                      [&](const PixelRows& rows) { ShadeRightStrip(rows, plan.boxHeight); });
}

}  // namespace zel
