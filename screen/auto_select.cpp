#include "screen/auto_select.h"

namespace zel {

namespace {

// An edge line covers 4 pixels before the scan line and 3 after it, across the scan.
constexpr int kEdgeBefore = 4;
constexpr int kEdgeAfter = 3;

// A pixel's three colour bytes as one number. Equal bytes mean equal colour values, so the scans
// compare these and skip building 0x00BBGGRR; the X byte of 32-bit pixels is left out likewise.
std::uint32_t ColorBytes(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16;
}

// Walks the view's bytes by pointer steps: a scan reads a whole row or column, and a per-pixel
// bounds check and row lookup cost more than the comparisons.
class Scanner {
public:
    explicit Scanner(const PixelView& view)
        : view_(view), nextRow_(view.bottomUp ? -view.stride : view.stride) {}

    const std::uint8_t* at(int x, int y) const {
        const int memoryRow = view_.bottomUp ? view_.height - 1 - y : y;
        return view_.pixels + static_cast<std::ptrdiff_t>(memoryRow) * view_.stride +
               static_cast<std::ptrdiff_t>(x) * view_.bytesPerPixel;
    }

    // How many steps of (stepX, stepY) from (x, y) the first edge is, or 0 when there is none before
    // the picture's border. Only a pixel that differs from the seed and from the pixel examined
    // just before it is tested; every examined pixel becomes the one before.
    int stepsToEdge(int x, int y, int stepX, int stepY) const {
        // The line across is tested at a fixed position along it: y for a scan along the row.
        const bool alongRow = stepY == 0;
        const int across = alongRow ? y : x;
        const int acrossSize = alongRow ? view_.height : view_.width;
        // A line that would reach past the picture reads a colour that matches nothing, so when it
        // cannot fit no pixel of the scan is an edge.
        if (across - kEdgeBefore < 0 || across + kEdgeAfter >= acrossSize) return 0;

        const int count = stepX < 0 ? x : stepX > 0 ? view_.width - 1 - x : stepY < 0 ? y : view_.height - 1 - y;
        const std::ptrdiff_t step = bytesFor(stepX, stepY);
        const std::ptrdiff_t acrossStep = alongRow ? bytesFor(0, 1) : bytesFor(1, 0);
        const std::uint8_t* p = at(x, y);
        const std::uint32_t seed = ColorBytes(p);
        std::uint32_t before = seed;
        for (int n = 1; n <= count; ++n) {
            p += step;
            const std::uint32_t here = ColorBytes(p);
            if (here != before && here != seed && isCrossedBy(p, acrossStep, here)) return n;
            before = here;
        }
        return 0;
    }

private:
    std::ptrdiff_t bytesFor(int dx, int dy) const {
        return static_cast<std::ptrdiff_t>(dx) * view_.bytesPerPixel + dy * nextRow_;
    }

    // Whether the eight pixels from 4 before to 3 after p across the scan all have `color`.
    static bool isCrossedBy(const std::uint8_t* p, std::ptrdiff_t acrossStep, std::uint32_t color) {
        for (int k = -kEdgeBefore; k <= kEdgeAfter; ++k) {
            if (k != 0 && ColorBytes(p + k * acrossStep) != color) return false;
        }
        return true;
    }

    const PixelView& view_;
    std::ptrdiff_t nextRow_;  // bytes from a picture row to the one below it
};

}  // namespace

bool PixelView::valid() const {
    if (pixels == nullptr || width <= 0 || height <= 0) return false;
    if (bytesPerPixel != 3 && bytesPerPixel != 4) return false;
    // A row must hold its pixels; checked in 64 bits so a huge width cannot wrap.
    return static_cast<std::int64_t>(width) * bytesPerPixel <= static_cast<std::int64_t>(stride);
}

std::optional<Rect> AutoSelectRect(const PixelView& view, int x, int y) {
    if (!view.valid() || x < 0 || y < 0 || x >= view.width || y >= view.height) return std::nullopt;
    const Scanner scan(view);

    // The edge pixels stay outside: left and top start just past them, right and bottom at them.
    Rect r{0, 0, view.width, view.height};
    if (int n = scan.stepsToEdge(x, y, -1, 0)) r.left = x - n + 1;
    if (int n = scan.stepsToEdge(x, y, +1, 0)) r.right = x + n;
    if (int n = scan.stepsToEdge(x, y, 0, -1)) r.top = y - n + 1;
    if (int n = scan.stepsToEdge(x, y, 0, +1)) r.bottom = y + n;
    return r;
}

}  // namespace zel
