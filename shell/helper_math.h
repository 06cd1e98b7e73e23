// The arithmetic of the drawing helpers, shared by the Win32 helpers and the core.
#pragma once

#include <climits>
#include <cstdint>

#include "shell/rect.h"

namespace zel {

// Bytes per row of a device-independent bitmap: the row's bits rounded up to whole 32-bit words
// (24 bits: width 3 → 12, 4 → 12, 5 → 16). The partial byte of a 1- or 4-bit row counts, as GDI
// counts it. 0 for a negative width or a row that does not fit an int, so a bad size never becomes
// a small buffer.
constexpr int RowStride(int width, int bitCount) {
    if (width < 0 || bitCount <= 0) return 0;
    const int64_t stride = (int64_t(width) * bitCount + 31) / 32 * 4;
    return stride > INT_MAX ? 0 : int(stride);
}

// Bytes of the pixel rows of a width × height bitmap (a negative height is a top-down bitmap of the
// same size); 0 when it does not fit 32 bits.
constexpr uint32_t ImageSize(int width, int height, int bitCount) {
    const int64_t rows = height < 0 ? -int64_t(height) : int64_t(height);
    const int64_t size = int64_t(RowStride(width, bitCount)) * rows;
    return size > int64_t(UINT32_MAX) ? 0 : uint32_t(size);
}

// All four coordinates 0; (5, 5, 5, 5) is empty but not zero.
constexpr bool IsRectZero(const Rect& r) { return r.zero(); }

// All four coordinates times the factor, held at the int range instead of overflowing.
constexpr Rect ScaledRect(const Rect& r, int factor) {
    auto scale = [factor](int v) {
        const int64_t s = int64_t(v) * factor;
        return s > INT_MAX ? INT_MAX : s < INT_MIN ? INT_MIN : int(s);
    };
    return {scale(r.left), scale(r.top), scale(r.right), scale(r.bottom)};
}

}  // namespace zel
