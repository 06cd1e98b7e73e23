/*
 * Decides how much each shadow pixel is darkened and applies it. PlanShadow turns a box into two
 * strip areas, and BottomShade and RightShade hold the rule for one pixel of each. The rule is
 * applied either to strips copied out of the frame or, by ApplyShadow, to the frame itself. The
 * strips share a 4 x 4 corner, which the two rules divide so that no pixel is darkened twice when
 * the box is at least 5 wide and 2 high.
 */
#include "widgets/shadow.h"

#include <algorithm>

namespace zel {
namespace {

void ShadePixel(uint8_t* p, Shade shade) {
    switch (shade) {
    case Shade::None: return;
    case Shade::ThreeQuarters:
        // Each colour byte is darkened on its own: 200 becomes 150 here and 100 under Half.
        for (int k = 0; k < 3; ++k) p[k] = ThreeQuarters(p[k]);
        return;
    case Shade::Half:
        for (int k = 0; k < 3; ++k) p[k] = Half(p[k]);
        return;
    }
}

}  // namespace

Shade BottomShade(int32_t i, int32_t r, int32_t boxWidth) {
    if (i < 0 || i >= boxWidth || r < 0 || r >= kShadowSize) return Shade::None;
    if (r < 3) {
        // The strip's left end stays lighter; its last four pixels lie under the right strip,
        // which darkens them itself.
        if (i == 0) return Shade::ThreeQuarters;
        // For a box 20 wide, pixels 1 to 15 get the half shade and 16 to 19 are left to
        // RightShade.
        return i <= boxWidth - 5 ? Shade::Half : Shade::None;
    }
    // The outermost row is lighter and does run into the corner, pixels 1 to 18 of 20, because
    // RightShade leaves its own last row alone.
    return i >= 1 && i <= boxWidth - 2 ? Shade::ThreeQuarters : Shade::None;
}

Shade RightShade(int32_t c, int32_t r, int32_t boxHeight) {
    if (c < 0 || c >= kShadowSize || r < 0 || r >= boxHeight) return Shade::None;
    if (r == 0) return c < 3 ? Shade::ThreeQuarters : Shade::None;
    // For a box 10 high, rows 1 to 8 are shaded, the outer column lighter; row 9 coincides with
    // the bottom strip's last row.
    if (r <= boxHeight - 2) return c < 3 ? Shade::Half : Shade::ThreeQuarters;
    return Shade::None;
}

void ShadeBottomStrip(const PixelRows& strip, int32_t boxWidth) {
    if (!strip.top) return;
    const int32_t w = std::min(strip.width, boxWidth), h = std::min(strip.height, kShadowSize);
    for (int32_t r = 0; r < h; ++r)
        for (int32_t i = 0; i < w; ++i) ShadePixel(strip.pixel(i, r), BottomShade(i, r, boxWidth));
}

void ShadeRightStrip(const PixelRows& strip, int32_t boxHeight) {
    if (!strip.top) return;
    const int32_t w = std::min(strip.width, kShadowSize), h = std::min(strip.height, boxHeight);
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c) ShadePixel(strip.pixel(c, r), RightShade(c, r, boxHeight));
}

ShadowPlan PlanShadow(bool enabled, int32_t x, int32_t y, int32_t w, int32_t h, int32_t bottomCapacity,
                      int32_t rightCapacity) {
    ShadowPlan plan;
    const int32_t bw = std::min(w, bottomCapacity), rh = std::min(h, rightCapacity);
    if (!enabled || w <= 0 || h <= 0 || bw <= 0 || rh <= 0) return plan;
    plan.draw = true;
    // The full box size is kept even when the areas are cut, so the lighter ends stay where the
    // full strip has them.
    plan.boxWidth = w;
    plan.boxHeight = h;
    // A box at (10, 20) of 100 x 50 with enough capacity gets its bottom strip at (14, 70) and its
    // right strip at (110, 24).
    plan.bottom = RectFromSize(x + kShadowSize, y + h, bw, kShadowSize);
    plan.right = RectFromSize(x + w, y + kShadowSize, kShadowSize, rh);
    return plan;
}

void ApplyShadow(const PixelRows& frame, const ShadowPlan& plan) {
    if (!plan.draw || !frame.top) return;
    auto shadeArea = [&](const Rect& area, auto rule) {
        for (int32_t r = 0; r < area.height(); ++r)
            for (int32_t i = 0; i < area.width(); ++i) {
                const int32_t fx = area.left + i, fy = area.top + r;
                // Pixels are skipped one by one, so i and r still count from the strip's corner
                // when the box lies partly off the frame.
                if (fx < 0 || fy < 0 || fx >= frame.width || fy >= frame.height) continue;
                ShadePixel(frame.pixel(fx, fy), rule(i, r));
            }
    };
    shadeArea(plan.bottom, [&](int32_t i, int32_t r) { return BottomShade(i, r, plan.boxWidth); });
    shadeArea(plan.right, [&](int32_t c, int32_t r) { return RightShade(c, r, plan.boxHeight); });
}

}  // namespace zel
