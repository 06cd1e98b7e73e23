// The drop shadow's arithmetic on 24-bit pixels: a strip under the bottom edge and one along the
// right edge, each darkened byte by byte from what was drawn there before. The Win32 castShadow
// copies the two strips out of the frame, shades them here and copies them back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shell/rect.h"
#include "widgets/overlay_geometry.h"

namespace zel {

// 24-bit pixels in blue-green-red order, row 0 at the top; a bottom-up bitmap has a negative stride.
struct PixelRows {
    uint8_t* top = nullptr;
    std::ptrdiff_t stride = 0;  // bytes from one row to the one below it
    int32_t width = 0;
    int32_t height = 0;

    // A device-independent bitmap as GDI keeps it: rows bottom-up, `bits` at the bottom row.
    static PixelRows BottomUp(uint8_t* bits, int32_t rowStride, int32_t w, int32_t h) {
        if (!bits || h <= 0) return {bits, rowStride, w, h};
        return {bits + std::ptrdiff_t(h - 1) * rowStride, -std::ptrdiff_t(rowStride), w, h};
    }
    uint8_t* pixel(int32_t px, int32_t py) const { return top + std::ptrdiff_t(py) * stride + std::ptrdiff_t(px) * 3; }
};

enum class Shade : uint8_t { None, ThreeQuarters, Half };

// b - floor(b / 4) and floor(b / 2), per colour byte.
constexpr uint8_t ThreeQuarters(uint8_t b) { return uint8_t(b - b / 4); }
constexpr uint8_t Half(uint8_t b) { return uint8_t(b / 2); }

// Pixel i of row r (0 touches the box) of the bottom strip of a box boxWidth wide; the strip
// starts kShadowSize right of the box.
Shade BottomShade(int32_t i, int32_t r, int32_t boxWidth);
// Column c (0 touches the box) of row r of the right strip of a box boxHeight high; the strip
// starts kShadowSize below the box's top.
Shade RightShade(int32_t c, int32_t r, int32_t boxHeight);

// Shade a strip copied from the frame in place. The strip may be narrower (shorter) than the box
// when the widget's strips are smaller than the box: its pixels are then the first ones of the
// full strip and keep their places in the rule.
void ShadeBottomStrip(const PixelRows& strip, int32_t boxWidth);
void ShadeRightStrip(const PixelRows& strip, int32_t boxHeight);

// Where the two strips go for the box (x, y, w, h): the areas to copy out, shade and copy back,
// in this order (the right strip reads the shaded bottom strip where they overlap). Nothing to
// do unless `enabled` (the widget's shadow flag set, its own width nonzero, both strips made) and
// the box has a size. The areas are cut to the strips' capacity, so no pixel outside a strip is
// ever touched.
struct ShadowPlan {
    bool draw = false;
    Rect bottom;  // (x + 4, y + h), min(w, bottomCapacity) x 4
    Rect right;   // (x + w, y + 4), 4 x min(h, rightCapacity)
    int32_t boxWidth = 0;
    int32_t boxHeight = 0;
};
ShadowPlan PlanShadow(bool enabled, int32_t x, int32_t y, int32_t w, int32_t h, int32_t bottomCapacity,
                      int32_t rightCapacity);

// The whole shadow done in place on a frame held in memory, pixels outside it left alone. The
// same result as the strip copies.
void ApplyShadow(const PixelRows& frame, const ShadowPlan& plan);

}  // namespace zel
