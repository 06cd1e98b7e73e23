#include "widgets/overlay_widget_win32.h"

#include "screen/memory_dc_win32.h"
#include "screen/screen_view_win32.h"
#include "widgets/shadow.h"

namespace zel {

OverlayOwner OwnerOf(const ScreenView& view) {
    return {view.displayDC(), &view.snapshot(), view.screenWidth(), view.screenHeight()};
}

OverlayWidget::~OverlayWidget() {
    shadowBottom_.Release();
    shadowRight_.Release();
}

void OverlayWidget::place(const OverlayOwner& owner) { owner_ = owner; }

bool OverlayWidget::makeShadowStrips(int w, int h) {
    const bool bottom = w > 0 && shadowBottom_.Create(owner_.displayDC, w, kShadowSize);
    const bool right = h > 0 && shadowRight_.Create(owner_.displayDC, kShadowSize, h);
    if (!bottom) shadowBottom_.Release();
    if (!right) shadowRight_.Release();
    if (bottom && right) setShadow(true);
    return bottom && right;
}

namespace {

// Copies the area out of dc into the strip, shades it, copies it back.
template <typename ShadeStrip>
void ShadeThroughStrip(HDC dc, HDC reference, DibSection& strip, const Rect& area, ShadeStrip shade) {
    MemoryDC memory;
    if (!memory.attach(reference ? reference : dc, strip.bitmap())) return;
    const int w = area.width(), h = area.height();
    if (!BitBlt(memory.dc(), 0, 0, w, h, dc, area.left, area.top, SRCCOPY)) return;
    GdiFlush();
    // The strip's top-left w x h pixels hold the copy; the rows are bottom-up in the section.
    PixelRows rows = PixelRows::BottomUp(strip.bits, strip.stride, strip.width, strip.height);
    rows.width = w;
    rows.height = h;
    shade(rows);
    BitBlt(dc, area.left, area.top, w, h, memory.dc(), 0, 0, SRCCOPY);
}

}  // namespace

void OverlayWidget::castShadow(HDC dc, int x, int y, int w, int h) {
    if (!dc || !hasShadowStrips()) return;
    const ShadowPlan plan = PlanShadow(shadowEnabled(), x, y, w, h, shadowBottom_.width, shadowRight_.height);
    if (!plan.draw) return;
    ShadeThroughStrip(dc, owner_.displayDC, shadowBottom_, plan.bottom,
                      [&](const PixelRows& rows) { ShadeBottomStrip(rows, plan.boxWidth); });
    ShadeThroughStrip(dc, owner_.displayDC, shadowRight_, plan.right,
                      [&](const PixelRows& rows) { ShadeRightStrip(rows, plan.boxHeight); });
}

}  // namespace zel
