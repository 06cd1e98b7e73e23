/*
 * Checks the drop shadow down to the exact byte. PlanShadow turns a box and two strip capacities
 * into a bottom and a right area, which are then shaded in a frame by ApplyShadow, or through
 * strips that are copied out, shaded and copied back. Frame holds top-down pixels and Strip
 * bottom-up ones, and both hand out PixelRows views onto their own bytes. ExpectedShade and Apply
 * form a separate per-pixel model to compare with. The two areas share a 4 by 4 corner, which must
 * be darkened once, not twice.
 */
#include "widgets/shadow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/core/rect_print.h"

namespace zel {
namespace {

// A 24-bit frame held top-down with padded rows.
struct Frame {
    int32_t width, height, stride;
    std::vector<uint8_t> bytes;
    // The row is rounded up to four bytes and then given four more, so there is padding at any
    // width: 40 pixels take 120 bytes in a stride of 124. Code that steps by width * 3 instead of
    // the stride therefore lands on wrong pixels. The stride member must stay declared before
    // bytes, whose size is computed from it.
    Frame(int32_t w, int32_t h) : width(w), height(h), stride((w * 3 + 3) / 4 * 4 + 4), bytes(size_t(stride * h), 0) {}
    PixelRows rows() { return {bytes.data(), stride, width, height}; }
    // There is no bounds check, so callers must keep x and y inside the frame.
    uint8_t* at(int32_t x, int32_t y) { return bytes.data() + y * stride + x * 3; }
    template <typename F>
    void fill(F value) {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                for (int k = 0; k < 3; ++k) at(x, y)[k] = value(x, y, k);
    }
};

// The shadow described on the screen: a 4-pixel band right of and below the box (x, y, w, h),
// offset by 4, whose three inner lines are halved and whose outer line loses a quarter; the band's
// two ends are softened (a quarter off), and the far corner and the outer line's ends stay.
Shade ExpectedShade(int32_t px, int32_t py, int32_t x, int32_t y, int32_t w, int32_t h) {
    const int32_t right = x + w, bottom = y + h;  // first column / row of the band
    const bool inBottom = py >= bottom && py < bottom + 4 && px >= x + 4 && px < right + 4;
    const bool inRight = px >= right && px < right + 4 && py >= y + 4 && py < bottom + 4;
    if (!inBottom && !inRight) return Shade::None;
    if (px == right + 3 && py == bottom + 3) return Shade::None;  // far corner
    // The order of these tests matters, since the ends must be settled before the outer line and
    // the inner lines. They also need a box more than 4 pixels wide and high: at width 4, column x
    // + 4 would already be the first column of the right band and be taken for the left end. The
    // smallest box used here is 5 by 5.
    if (px == x + 4) return py < bottom + 3 ? Shade::ThreeQuarters : Shade::None;  // left end
    if (py == y + 4) return px < right + 3 ? Shade::ThreeQuarters : Shade::None;   // top end
    if (px == right + 3 || py == bottom + 3) return Shade::ThreeQuarters;          // outer line
    return Shade::Half;
}

uint8_t Apply(Shade s, uint8_t b) {
    switch (s) {
    case Shade::None: return b;
    // The quarter is rounded down before it is subtracted, so 201 gives 201 - 50 = 151, where 201
    // * 3 / 4 would give 150.
    case Shade::ThreeQuarters: return uint8_t(b - b / 4);
    case Shade::Half: return uint8_t(b / 2);
    }
    return b;
}

TEST(ShadowBytes, QuarterAndHalfRoundDown) {
    struct Case {
        uint8_t b, threeQuarters, half;
    };
    // Values below 4 lose nothing to the quarter, and 199 to 201 step through the rounding around
    // a multiple of four.
    const Case cases[] = {{0, 0, 0},     {1, 1, 0},     {2, 2, 1},     {3, 3, 1},     {4, 3, 2},
                          {5, 4, 2},     {199, 150, 99}, {200, 150, 100}, {201, 151, 100}, {255, 192, 127}};
    for (const Case& c : cases) {
        // The cast makes the trace print a number; a uint8_t would be streamed as a character.
        SCOPED_TRACE(int(c.b));
        EXPECT_EQ(ThreeQuarters(c.b), c.threeQuarters);
        EXPECT_EQ(Half(c.b), c.half);
    }
}

TEST(Shadow, OverUniformGrey) {
    constexpr int32_t x = 5, y = 6, w = 20, h = 10;
    Frame frame(40, 30);
    frame.fill([](int32_t, int32_t, int) { return uint8_t(200); });
    // The capacities equal the box's own size, so neither strip cuts the shadow short.
    ApplyShadow(frame.rows(), PlanShadow(true, x, y, w, h, w, h));
    struct Probe {
        const char* name;
        int32_t px, py;
        uint8_t want;
    };
    // The inner corner at (27, 18) lies in both planned areas. It must read 100; shading it once
    // for each area would leave 50.
    const Probe probes[] = {
        {"inner line under the box", x + 10, y + h, 100},
        {"third inner line", x + 10, y + h + 2, 100},
        {"outer line under the box", x + 10, y + h + 3, 150},
        {"inner line right of the box", x + w, y + 6, 100},
        {"outer line right of the box", x + w + 3, y + 6, 150},
        {"bottom-right inner corner", x + w + 2, y + h + 2, 100},
        {"softened left end", x + 4, y + h, 150},
        {"left end of the outer line", x + 4, y + h + 3, 200},
        {"softened top end", x + w, y + 4, 150},
        {"top end of the outer line", x + w + 3, y + 4, 200},
        {"far corner untouched", x + w + 3, y + h + 3, 200},
        {"last pixel of the outer bottom line", x + w + 2, y + h + 3, 150},
        {"under the box's first columns", x + 3, y + h, 200},
        {"right of the box's first rows", x + w, y + 3, 200},
        {"inside the box", x + 10, y + 5, 200},
        {"past the band", x + w + 4, y + 8, 200},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.name);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(frame.at(p.px, p.py)[k], p.want);
    }
}

TEST(Shadow, OverAGradientEveryPixelByteByByte) {
    struct Box {
        int32_t x, y, w, h;
    };
    // A tool button, a magnifier at its smallest, an empty label, and one wider than tall.
    const Box boxes[] = {{3, 2, 24, 24}, {10, 10, 5, 5}, {0, 0, 6, 6}, {7, 4, 33, 9}};
    for (const Box& b : boxes) {
        SCOPED_TRACE(testing::Message() << b.w << " x " << b.h);
        Frame frame(48, 40);
        // Neighbouring pixels and the three bytes of one pixel get different values, so a result
        // shifted by a pixel or a byte shows up. Pixel (1, 0), for example, holds 37, 122 and 207.
        auto value = [](int32_t px, int32_t py, int k) { return uint8_t((px * 37 + py * 11 + k * 85) & 0xFF); };
        frame.fill(value);
        ApplyShadow(frame.rows(), PlanShadow(true, b.x, b.y, b.w, b.h, 480, 320));
        int wrong = 0;
        for (int32_t py = 0; py < frame.height; ++py)
            for (int32_t px = 0; px < frame.width; ++px)
                for (int k = 0; k < 3; ++k) {
                    const uint8_t want = Apply(ExpectedShade(px, py, b.x, b.y, b.w, b.h), value(px, py, k));
                    // The counter moves on for each mismatch, but only the first five are printed,
                    // which keeps a broken shade from flooding the log.
                    if (frame.at(px, py)[k] != want && ++wrong <= 5)
                        ADD_FAILURE() << "pixel (" << px << ", " << py << ") byte " << k << ": "
                                      << int(frame.at(px, py)[k]) << ", want " << int(want);
                }
        EXPECT_EQ(wrong, 0);
    }
}

// What castShadow does with its two strips: copy out into a bottom-up DIB, shade, copy back.
struct Strip {
    int32_t width, height, stride;
    std::vector<uint8_t> bits;  // bottom row first
    // Rows are padded to four bytes with nothing extra: 47 pixels take 141 bytes in a stride of
    // 144, and 4 pixels exactly 12. The 0xEE fill marks bytes that no copy or shading has reached.
    Strip(int32_t w, int32_t h) : width(w), height(h), stride((w * 3 + 3) / 4 * 4), bits(size_t(stride * h), 0xEE) {}
    PixelRows rows(int32_t w, int32_t h) { return PixelRows::BottomUp(bits.data(), stride, w, h); }
};

// Row r counts from the top on both sides; the bottom-up order is hidden in the strip's view. The
// strip must be at least as large as the area.
void CopyOut(Frame& frame, const Rect& area, PixelRows strip) {
    for (int32_t r = 0; r < area.height(); ++r)
        for (int32_t i = 0; i < area.width(); ++i)
            for (int k = 0; k < 3; ++k) strip.pixel(i, r)[k] = frame.at(area.left + i, area.top + r)[k];
}

void CopyBack(Frame& frame, const Rect& area, PixelRows strip) {
    for (int32_t r = 0; r < area.height(); ++r)
        for (int32_t i = 0; i < area.width(); ++i)
            for (int k = 0; k < 3; ++k) frame.at(area.left + i, area.top + r)[k] = strip.pixel(i, r)[k];
}

TEST(Shadow, StripsCopiedOutAndBackGiveTheSameFrame) {
    auto value = [](int32_t px, int32_t py, int k) { return uint8_t((px * 29 + py * 53 + k * 71) & 0xFF); };
    Frame viaStrips(60, 40), inPlace(60, 40);
    viaStrips.fill(value);
    inPlace.fill(value);
    // Strips larger than the box, as the labels have them; odd widths pad the DIB rows.
    Strip bottom(47, 4), right(4, 31);
    // The capacities 47 and 31 exceed the 27 by 21 box, so the areas take the box's size and part
    // of each strip stays unused.
    const ShadowPlan plan = PlanShadow(true, 5, 3, 27, 21, bottom.width, right.height);
    ASSERT_TRUE(plan.draw);
    const PixelRows b = bottom.rows(bottom.width, bottom.height), r = right.rows(right.width, right.height);
    CopyOut(viaStrips, plan.bottom, b);
    // The view keeps the strip's top pointer and stride but is narrowed to the planned area, 27 of
    // 47 columns, so the shading is not told of the unused rest.
    ShadeBottomStrip({b.top, b.stride, plan.bottom.width(), plan.bottom.height()}, plan.boxWidth);
    CopyBack(viaStrips, plan.bottom, b);
    // The bottom strip has to be back in the frame before this copy. Both areas hold columns 32 to
    // 35 of rows 24 to 27, and a right strip taken earlier would write that corner back as it was
    // before the bottom strip's shading.
    CopyOut(viaStrips, plan.right, r);
    ShadeRightStrip({r.top, r.stride, plan.right.width(), plan.right.height()}, plan.boxHeight);
    CopyBack(viaStrips, plan.right, r);

    ApplyShadow(inPlace.rows(), plan);
    // The whole buffers are compared, row padding included, so a stray write into the padding
    // fails as well.
    EXPECT_EQ(viaStrips.bytes, inPlace.bytes);
    // The strip's pixels past the box were not shaded.
    EXPECT_EQ(bottom.rows(bottom.width, bottom.height).pixel(40, 0)[0], 0xEE);
}

TEST(ShadowPlan, AreasAndWhenNothingIsDrawn) {
    const ShadowPlan plan = PlanShadow(true, 100, 50, 24, 24, 24, 24);
    EXPECT_TRUE(plan.draw);
    // The bottom area starts 4 pixels in from the box's left edge and is as wide as the box, so it
    // ends at 100 + 24 + 4 = 128. The right area ends at the same corner.
    EXPECT_EQ(plan.bottom, (Rect{104, 74, 128, 78}));
    EXPECT_EQ(plan.right, (Rect{124, 54, 128, 78}));

    struct Case {
        const char* name;
        bool enabled;
        int32_t w, h, bottomCapacity, rightCapacity;
    };
    const Case none[] = {
        {"switched off", false, 24, 24, 24, 24},
        {"no width", true, 0, 24, 24, 24},
        {"negative width of an empty tool panel", true, -2, 28, 24, 24},
        {"no height", true, 24, 0, 24, 24},
        {"strips not made", true, 24, 24, 0, 0},
    };
    for (const Case& c : none) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(PlanShadow(c.enabled, 10, 10, c.w, c.h, c.bottomCapacity, c.rightCapacity).draw);
    }
}

TEST(Shadow, ABoxLargerThanTheStripsShadesOnlyWhatTheyHold) {
    // A notice wider than 480 and taller than 320: the strips cover the shadow's first pixels only.
    constexpr int32_t x = 2, y = 1, w = 600, h = 400;
    const ShadowPlan plan = PlanShadow(true, x, y, w, h, 480, 320);
    EXPECT_EQ(plan.bottom, (RectFromSize(x + 4, y + h, 480, 4)));
    EXPECT_EQ(plan.right, (RectFromSize(x + w, y + 4, 4, 320)));
    Frame frame(x + w + 8, y + h + 8);
    frame.fill([](int32_t, int32_t, int) { return uint8_t(200); });
    ApplyShadow(frame.rows(), plan);
    // The cut end is not softened: the last pixel held, at column 485, is halved like its
    // neighbours, and the next one keeps its 200.
    EXPECT_EQ(frame.at(x + 4 + 479, y + h)[0], 100);
    EXPECT_EQ(frame.at(x + 4 + 480, y + h)[0], 200);
    EXPECT_EQ(frame.at(x + w, y + 4 + 319)[0], 100);
    EXPECT_EQ(frame.at(x + w, y + 4 + 320)[0], 200);
}

TEST(Shadow, ABoxAtTheFrameEdgeTouchesNothingOutside) {
    Frame frame(30, 20);
    frame.fill([](int32_t, int32_t, int) { return uint8_t(200); });
    // The band would cover columns 28 to 31 and rows 18 to 21 of a 30 by 20 frame, so the plan has
    // to be clipped to the frame while the part inside is still shaded.
    ApplyShadow(frame.rows(), PlanShadow(true, 20, 12, 8, 6, 480, 320));  // band runs off right and bottom
    EXPECT_EQ(frame.at(28, 17)[0], 100);
    EXPECT_EQ(frame.at(29, 19)[0], 100);
}

}  // namespace
}  // namespace zel
