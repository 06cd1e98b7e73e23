// Automatic selection: from a double-clicked pixel, look left, right, up and down for the first
// edge line in the snapshot and select the rectangle between the four edges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "shell/rect.h"

namespace zel {

// Windows colour value, 0x00BBGGRR.
using Color = std::uint32_t;

// What GetPixel answers outside the bitmap (CLR_INVALID); no real colour has a high byte.
inline constexpr Color kInvalidColor = 0xFFFFFFFFu;

// A view on 24- or 32-bit DIB rows already in memory (bytes B, G, R[, X] per pixel). Owns nothing.
struct PixelView {
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;           // bytes from one row in memory to the next
    int bytesPerPixel = 0;               // 3 or 4
    const std::uint8_t* pixels = nullptr;  // the first row in memory
    bool bottomUp = false;               // the first row in memory is the picture's bottom row

    // Dimensions, depth and stride that the reads below can trust.
    bool valid() const;

    // The colour at column x, row y (row 0 at the top), as reading a pixel of a device context
    // gives it: the X byte of 32-bit pixels is ignored. kInvalidColor outside the picture.
    Color colorAt(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return kInvalidColor;
        const std::uint8_t* p = rowAt(y) + static_cast<std::ptrdiff_t>(x) * bytesPerPixel;
        return static_cast<Color>(p[2]) | static_cast<Color>(p[1]) << 8 | static_cast<Color>(p[0]) << 16;
    }

private:
    const std::uint8_t* rowAt(int y) const {
        const int memoryRow = bottomUp ? height - 1 - y : y;
        return pixels + static_cast<std::ptrdiff_t>(memoryRow) * stride;
    }
};

// The rectangle that a double click at (x, y) selects: its left and top are the selection's left,
// top and anchor. None when the view is unusable or (x, y) lies outside it.
std::optional<Rect> AutoSelectRect(const PixelView& view, int x, int y);

}  // namespace zel
