// Rectangles in window (= screen = snapshot) pixels: left, top, right, bottom, with right and
// bottom exclusive.
#pragma once

#include <algorithm>
#include <cstdint>

namespace zel {

// A point in the same pixels.
struct PixelPoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr bool empty() const { return right <= left || bottom <= top; }
    // All four coordinates 0; (5, 5, 5, 5) is empty but not zero.
    constexpr bool zero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    constexpr bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    constexpr Rect inflated(int d) const { return {left - d, top - d, right + d, bottom + d}; }
    constexpr Rect offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

constexpr Rect RectFromSize(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

// Bounding box of both; an empty rectangle contributes nothing.
constexpr Rect Union(const Rect& a, const Rect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// The pixels both hold; empty when they share none.
constexpr Rect Intersection(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Whether the two share a pixel; an empty rectangle shares none.
constexpr bool Overlaps(const Rect& a, const Rect& b) {
    return !a.empty() && !b.empty() && a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Each drawn item remembers the rectangle it last marked dirty; a refresh marks the union of that
// one and the current one (the current alone while none is remembered) and remembers the current.
class DirtyTracker {
public:
    Rect refresh(const Rect& current) {
        Rect dirty = remembered_.zero() ? current : Union(remembered_, current);
        remembered_ = current;
        return dirty;
    }
    const Rect& remembered() const { return remembered_; }
    void forget() { remembered_ = {}; }

private:
    Rect remembered_;
};

}  // namespace zel
