/*
 * Pins down the arithmetic for bitmap row strides, image sizes and rectangle scaling, mostly at
 * the edges where an int would overflow. Sizes that cannot be represented come back as 0, while
 * scaled coordinates are held at the int limits.
 */
#include "shell/helper_math.h"

#include <gtest/gtest.h>

#include <climits>

namespace zel {
namespace {

TEST(RowStride, WholeBytesRoundedUpToFour) {
    struct Row { const char* name; int width; int bitCount; int stride; };
    // Bits are rounded up to bytes before the bytes are rounded up to four: 33 one-bit pixels need
    // 5 bytes and so a stride of 8. A negative width or a row too long for an int gives 0.
    const Row rows[] = {
        {"24 bits, width 3: 9 bytes", 3, 24, 12},
        {"24 bits, width 4: 12 bytes", 4, 24, 12},
        {"24 bits, width 5: 15 bytes", 5, 24, 16},
        {"24 bits, width 1", 1, 24, 4},
        {"24 bits, width 0", 0, 24, 0},
        {"16 bits, width 3", 3, 16, 8},
        {"8 bits, width 5", 5, 8, 8},
        {"1 bit, width 33: the partial byte counts", 33, 1, 8},
        {"4 bits, width 9: the partial byte counts", 9, 4, 8},
        {"32 bits, width 1280", 1280, 32, 5120},
        {"negative width", -4, 24, 0},
        {"row wider than an int", INT_MAX, 24, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RowStride(row.width, row.bitCount), row.stride);
    }
}

TEST(ImageSize, StrideTimesRows) {
    // 5 pixels are 15 bytes, padded to 16, times 3 rows.
    EXPECT_EQ(ImageSize(5, 3, 24), 48u);
    EXPECT_EQ(ImageSize(5, -3, 24), 48u);  // top-down: same bytes
    EXPECT_EQ(ImageSize(0, 100, 24), 0u);
    EXPECT_EQ(ImageSize(1 << 20, 1 << 20, 24), 0u);  // more than 4 GB
}

TEST(RectUtilities, ZeroIsNotEmptyAndScaleMultipliesAllFour) {
    EXPECT_TRUE(IsRectZero({0, 0, 0, 0}));
    EXPECT_FALSE(IsRectZero({0, 0, 0, 1}));
    // This rectangle has no area, yet it is not the zero rectangle.
    EXPECT_FALSE(IsRectZero({5, 5, 5, 5}));

    struct Row { const char* name; Rect in; int factor; Rect out; };
    // In the last row 1073741824 * 2 is one more than INT_MAX; wrapping would turn it into
    // INT_MIN.
    const Row rows[] = {
        {"by 2", {1, -2, 3, 4}, 2, {2, -4, 6, 8}},
        {"by 0 gives the zero rectangle", {7, 8, 9, 10}, 0, {0, 0, 0, 0}},
        {"by -1", {1, 2, 3, 4}, -1, {-1, -2, -3, -4}},
        {"held at the int range", {INT_MAX / 2 + 1, INT_MIN / 2 - 1, 0, 1}, 2, {INT_MAX, INT_MIN, 0, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ScaledRect(row.in, row.factor), row.out);
    }
    EXPECT_TRUE(IsRectZero(ScaledRect({7, 8, 9, 10}, 0)));
}

}  // namespace
}  // namespace zel
