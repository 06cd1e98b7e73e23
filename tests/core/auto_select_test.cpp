#include "screen/auto_select.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace zel {
namespace {

// Named colours lie outside the noise range (0x00100000 onwards), so noise never matches them.
constexpr Color kDesktop = 0x00A06030;
constexpr Color kFrame = 0x00202020;
constexpr Color kInside = 0x00F0F0F0;
constexpr Color kSeed = 0x0080C0E0;
constexpr Color kLine = 0x000000FF;
constexpr Color kOtherLine = 0x0000FF00;

// A picture as plain colours, drawn by coordinates; encoded below into DIB rows.
class Picture {
public:
    Picture(int width, int height, Color fill) : width_(width), height_(height), colors_(width * height, fill) {}

    // Every pixel its own colour: no line anywhere, so only what is drawn on top can be an edge.
    Picture& noise() {
        for (int i = 0; i < width_ * height_; ++i) colors_[i] = 0x00100000 + i;
        return *this;
    }
    // Clipped to the picture.
    Picture& fill(Rect r, Color c) {
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, height_); ++y)
            for (int x = std::max(r.left, 0); x < std::min(r.right, width_); ++x) set(x, y, c);
        return *this;
    }
    // A 1-pixel frame along the inside of r.
    Picture& frame(Rect r, Color c) {
        hline(r.left, r.right, r.top, c);
        hline(r.left, r.right, r.bottom - 1, c);
        vline(r.left, r.top, r.bottom, c);
        vline(r.right - 1, r.top, r.bottom, c);
        return *this;
    }
    Picture& hline(int x0, int x1, int y, Color c) { return fill({x0, y, x1, y + 1}, c); }
    Picture& vline(int x, int y0, int y1, Color c) { return fill({x, y0, x + 1, y1}, c); }

    void set(int x, int y, Color c) { colors_[y * width_ + x] = c; }
    Color at(int x, int y) const { return colors_[y * width_ + x]; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_;
    int height_;
    std::vector<Color> colors_;
};

struct Format {
    const char* name;
    int bytesPerPixel;
    bool bottomUp;
};

constexpr Format kFormats[] = {
    {"24-bit top-down", 3, false},
    {"24-bit bottom-up", 3, true},
    {"32-bit top-down", 4, false},
    {"32-bit bottom-up", 4, true},
};

// DIB rows of a picture: rows padded to 4 bytes plus 4 spare bytes, and X bytes and padding
// filled with junk, so a reader that ignores the stride or the X byte goes wrong.
class Encoded {
public:
    Encoded(const Picture& p, const Format& f) : format_(f), width_(p.width()), height_(p.height()) {
        stride_ = (width_ * f.bytesPerPixel + 3) / 4 * 4 + 4;
        bytes_.assign(static_cast<size_t>(stride_) * height_, 0xA5);
        for (int y = 0; y < height_; ++y) {
            const int memoryRow = f.bottomUp ? height_ - 1 - y : y;
            std::uint8_t* row = bytes_.data() + static_cast<size_t>(memoryRow) * stride_;
            for (int x = 0; x < width_; ++x) {
                const Color c = p.at(x, y);
                std::uint8_t* px = row + x * f.bytesPerPixel;
                px[0] = static_cast<std::uint8_t>(c >> 16);
                px[1] = static_cast<std::uint8_t>(c >> 8);
                px[2] = static_cast<std::uint8_t>(c);
                if (f.bytesPerPixel == 4) px[3] = static_cast<std::uint8_t>(x * 7 + y * 13);
            }
        }
    }
    Encoded(const Encoded&) = delete;
    Encoded& operator=(const Encoded&) = delete;

    PixelView view() const {
        return {width_, height_, stride_, format_.bytesPerPixel, bytes_.data(), format_.bottomUp};
    }

private:
    Format format_;
    int width_;
    int height_;
    std::ptrdiff_t stride_ = 0;
    std::vector<std::uint8_t> bytes_;
};

struct Click {
    const char* name;
    int x;
    int y;
    Rect expected;
};

std::string Describe(const Rect& r) {
    char text[64];
    std::snprintf(text, sizeof text, "{%d, %d, %d, %d}", r.left, r.top, r.right, r.bottom);
    return text;
}

void ExpectClicks(const Picture& picture, const std::vector<Click>& clicks) {
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        const Encoded encoded(picture, format);
        for (const Click& click : clicks) {
            SCOPED_TRACE(click.name);
            const std::optional<Rect> got = AutoSelectRect(encoded.view(), click.x, click.y);
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(*got, click.expected) << "got " << Describe(*got) << ", want " << Describe(click.expected);
        }
    }
}

TEST(PixelView, ColorAtReadsEachLayoutAsWindowsColorValues) {
    Picture p(5, 3, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) p.set(x, y, 0x00102030 + (y << 16) + (x << 8) + x + y);
    p.set(0, 0, 0x00FFFFFF);  // white is a real colour, not the invalid value
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        const Encoded encoded(p, format);
        const PixelView v = encoded.view();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(v.colorAt(x, y), p.at(x, y)) << x << "," << y;
        const std::pair<int, int> outside[] = {{-1, 0}, {5, 0}, {0, -1}, {0, 3}, {-1, -1}, {5, 3}};
        for (auto [x, y] : outside) EXPECT_EQ(v.colorAt(x, y), kInvalidColor) << x << "," << y;
    }
}

// A box framed by 1-pixel lines on a plain desktop, (10, 8) to (30, 22) including the frame.
Picture FramedBox() {
    return Picture(40, 30, kDesktop).fill({10, 8, 30, 22}, kInside).frame({10, 8, 30, 22}, kFrame);
}

TEST(AutoSelect, BoxWithOnePixelFrameSelectsItsInside) {
    ExpectClicks(FramedBox(), {
        {"middle of the box", 20, 15, {11, 9, 29, 21}},
        // Nearest clicks whose test lines still lie on the frame: 4 before and 3 after.
        {"4 right of the left frame, 4 below the top", 14, 12, {11, 9, 29, 21}},
        {"4 left of the right frame, 3 above the bottom", 25, 18, {11, 9, 29, 21}},
        // Here the top and bottom lines lack a pixel across the column; the plain desktop just
        // beyond them is a line of its own, so the frame rows end up inside.
        {"3 right of the left frame", 13, 15, {11, 8, 29, 22}},
        {"3 below the top frame", 20, 11, {10, 9, 30, 21}},
        // The seed is the frame colour: each neighbour across is a uniform area, an edge at once.
        {"on the left frame line", 10, 15, {10, 8, 11, 22}},
    });
}

TEST(AutoSelect, SideWithoutEdgeReachesTheScreenBorder) {
    ExpectClicks(Picture(40, 30, kDesktop), {{"uniform desktop", 17, 11, {0, 0, 40, 30}}});
    // A panel framed only on its top and left runs into the right and bottom screen borders.
    const Picture panel = Picture(40, 30, kDesktop).fill({10, 8, 40, 30}, kInside).hline(10, 40, 8, kFrame).vline(10, 8, 30, kFrame);
    ExpectClicks(panel, {{"panel open to the right and bottom", 20, 15, {11, 9, 40, 30}}});
    ExpectClicks(Picture(1, 1, kDesktop), {{"one-pixel screen", 0, 0, {0, 0, 1, 1}}});
}

// The scan lines through the click (20, 15) are of the seed colour on a background of noise, so
// only the drawn lines can stop the scans. Without them the frame gives (6, 4, 35, 27).
Picture Cross() {
    return Picture(40, 30, 0)
        .noise()
        .hline(0, 40, 15, kSeed)
        .vline(20, 0, 30, kSeed)
        .frame({5, 3, 36, 28}, kFrame);
}

TEST(AutoSelect, LinesAcrossTheScanLine) {
    struct Row {
        const char* name;
        Picture picture;
        Rect expected;
    };
    const Row rows[] = {
        {"nothing drawn: the frame", Cross(), {6, 4, 35, 27}},
        {"seed-coloured line does not stop", Cross().vline(12, 0, 30, kSeed), {6, 4, 35, 27}},
        {"another colour in its place stops", Cross().vline(12, 0, 30, kLine), {13, 4, 35, 27}},
        // Right after another colour it differs from the colour before, and only being the seed
        // keeps it from being tested.
        {"seed-coloured line after a short line does not stop",
         Cross().vline(13, 12, 19, kLine).vline(12, 0, 30, kSeed), {6, 4, 35, 27}},
        {"left: 8 pixels from 4 above to 3 below stop", Cross().vline(12, 11, 19, kLine), {13, 4, 35, 27}},
        {"left: 7 pixels from 4 above to 2 below do not", Cross().vline(12, 11, 18, kLine), {6, 4, 35, 27}},
        {"left: 7 pixels from 3 above to 3 below do not", Cross().vline(12, 12, 19, kLine), {6, 4, 35, 27}},
        {"left: 8 pixels from 3 above to 4 below do not", Cross().vline(12, 12, 20, kLine), {6, 4, 35, 27}},
        {"right: 8 pixels stop at the line", Cross().vline(28, 11, 19, kLine), {6, 4, 28, 27}},
        {"right: 7 pixels do not", Cross().vline(28, 12, 19, kLine), {6, 4, 35, 27}},
        {"up: 8 pixels from 4 left to 3 right stop", Cross().hline(16, 24, 9, kLine), {6, 10, 35, 27}},
        {"up: 7 pixels from 3 left do not", Cross().hline(17, 24, 9, kLine), {6, 4, 35, 27}},
        {"up: 7 pixels to 2 right do not", Cross().hline(16, 23, 9, kLine), {6, 4, 35, 27}},
        {"down: 8 pixels stop at the line", Cross().hline(16, 24, 21, kLine), {6, 4, 35, 21}},
        {"down: 8 pixels from 3 left to 4 right do not", Cross().hline(17, 25, 21, kLine), {6, 4, 35, 27}},
        {"two lines that pass: the nearer one", Cross().vline(13, 0, 30, kOtherLine).vline(12, 0, 30, kLine), {14, 4, 35, 27}},
        {"a short line first, then one of another colour that passes",
         Cross().vline(13, 12, 19, kOtherLine).vline(12, 0, 30, kLine), {13, 4, 35, 27}},
        // The short line's colour became the colour before, so the same colour next is not tested.
        {"a short line first, then one of the same colour", Cross().vline(13, 12, 19, kLine).vline(12, 0, 30, kLine),
         {6, 4, 35, 27}},
        // An untested seed pixel in between becomes the colour before as well.
        {"a short line, a seed pixel, then the same colour",
         Cross().vline(14, 12, 19, kLine).vline(12, 0, 30, kLine), {13, 4, 35, 27}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ExpectClicks(row.picture, {{"click at (20, 15)", 20, 15, row.expected}});
    }
}

// Full-length lines at columns 5 and 34 and rows 5 and 24 on a plain 40 x 30 desktop.
TEST(AutoSelect, ClicksNearTheScreenBorder) {
    const Picture grid = Picture(40, 30, kDesktop)
                             .vline(5, 0, 30, kFrame)
                             .vline(34, 0, 30, kFrame)
                             .hline(0, 40, 5, kFrame)
                             .hline(0, 40, 24, kFrame);
    ExpectClicks(grid, {
        {"inside the grid", 20, 15, {6, 6, 34, 24}},
        // The test column reaches above the picture, so no left or right edge is found.
        {"first row", 20, 0, {0, 0, 40, 5}},
        {"fourth row", 20, 3, {0, 0, 40, 5}},
        {"fifth row", 20, 4, {6, 0, 34, 5}},
        {"last row", 20, 29, {0, 25, 40, 30}},
        {"third row from the bottom", 20, 27, {0, 25, 40, 30}},
        {"fourth row from the bottom", 20, 26, {6, 25, 34, 30}},
        {"first column", 0, 15, {0, 0, 5, 30}},
        {"fourth column", 3, 15, {0, 0, 5, 30}},
        {"fifth column", 4, 15, {0, 6, 5, 24}},
        {"last column", 39, 15, {35, 0, 40, 30}},
        {"third column from the right", 37, 15, {35, 0, 40, 30}},
        {"fourth column from the right", 36, 15, {35, 6, 40, 24}},
        {"top-left corner", 0, 0, {0, 0, 40, 30}},
        {"bottom-right corner", 39, 29, {0, 0, 40, 30}},
    });
    // The scans reach the outermost pixels: a frame drawn on them is found.
    const Picture framedScreen = Picture(40, 30, kDesktop).frame({0, 0, 40, 30}, kFrame);
    ExpectClicks(framedScreen, {
        {"frame on the screen's border", 20, 15, {1, 1, 39, 29}},
        {"next to its top-left", 4, 4, {1, 1, 39, 29}},
        {"next to its bottom-right", 36, 26, {1, 1, 39, 29}},
    });
}

TEST(AutoSelect, ResultHoldsTheClickAndStaysOnScreen) {
    // Random blocks of a few colours: many lines of every length, crossing and touching.
    std::mt19937 random(4);
    Picture p(48, 36, kDesktop);
    const Color colors[] = {kDesktop, kFrame, kInside, kLine};
    for (int i = 0; i < 60; ++i) {
        const int x = random() % 48, y = random() % 36;
        p.fill({x, y, x + 1 + static_cast<int>(random() % 12), y + 1 + static_cast<int>(random() % 12)}, colors[random() % 4]);
    }
    std::vector<Rect> firstFormat;
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        const Encoded encoded(p, format);
        std::vector<Rect> results;
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 48; ++x) {
                const std::optional<Rect> r = AutoSelectRect(encoded.view(), x, y);
                ASSERT_TRUE(r.has_value());
                ASSERT_TRUE(r->contains(x, y)) << x << "," << y << " " << Describe(*r);
                ASSERT_TRUE(r->left >= 0 && r->top >= 0 && r->right <= 48 && r->bottom <= 36) << Describe(*r);
                results.push_back(*r);
            }
        if (firstFormat.empty()) firstFormat = results;
        EXPECT_EQ(results, firstFormat) << "the layout must not change the result";
    }
}

TEST(AutoSelect, UnusableInputSelectsNothing) {
    const Picture p(8, 8, kDesktop);
    const Encoded encoded(p, kFormats[0]);
    const PixelView good = encoded.view();
    struct Row {
        const char* name;
        PixelView view;
        int x;
        int y;
    };
    auto with = [&](auto change) {
        PixelView v = good;
        change(v);
        return v;
    };
    const Row rows[] = {
        {"click left of the picture", good, -1, 3},
        {"click above the picture", good, 3, -1},
        {"click at the width", good, 8, 3},
        {"click at the height", good, 3, 8},
        {"no pixels", with([](PixelView& v) { v.pixels = nullptr; }), 3, 3},
        {"zero width", with([](PixelView& v) { v.width = 0; }), 0, 0},
        {"negative height", with([](PixelView& v) { v.height = -8; }), 0, 0},
        {"16 bits per pixel", with([](PixelView& v) { v.bytesPerPixel = 2; }), 3, 3},
        {"stride shorter than a row", with([](PixelView& v) { v.stride = 8 * 3 - 1; }), 3, 3},
        {"negative stride", with([](PixelView& v) { v.stride = -v.stride; }), 3, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(AutoSelectRect(row.view, row.x, row.y).has_value());
    }
    EXPECT_TRUE(AutoSelectRect(good, 3, 3).has_value());
}

}  // namespace
}  // namespace zel
