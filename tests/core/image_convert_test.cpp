/*
 * Checks how an image is laid out in memory and how it converts between 24, 16 and 8 bits. Small
 * images with known pixels are compared byte by byte with the expected packed DIB, while generated
 * pictures measure the palette reduction by PSNR, palette order and nearest colour. A conversion
 * replaces the image in place, so tests that need the source afterwards build a second image from
 * the same pixels or keep the pixel list. The last tests run conversions in sequence, also through
 * the handle functions, where one descriptor must follow each step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "output/image.h"
#include "output/image_library.h"

namespace zel {
namespace {

// Reads little-endian whatever the host's byte order or the pointer's alignment. The top byte is
// widened to unsigned before the shift, as 0x80 or more shifted by 24 would not fit a signed int.
std::uint32_t Get32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t Get16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

// An image from RGB pixels given row by row from the top.
std::unique_ptr<Image> FromRgb(int w, int h, const std::vector<Rgb>& px) {
    // FromRows24 takes blue first, so the channels are swapped here; the rows are unpadded and run
    // from the top, hence the positive stride of w * 3.
    std::vector<std::uint8_t> bgr;
    for (const Rgb& c : px) bgr.insert(bgr.end(), {c.b, c.g, c.r});
    return Image::FromRows24(w, h, bgr.data(), std::ptrdiff_t(w) * 3);
}

// Peak signal-to-noise ratio in dB over the three channels, read through pixel() so that images of
// different depths compare. Both must have the same size. One channel off by one in a 320 x 200
// image gives 10 * log10(65025 * 192000), about 101 dB.
double Psnr(const Image& a, const Image& b) {
    double se = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const Rgb p = a.pixel(x, y), q = b.pixel(x, y);
            se += std::pow(p.r - q.r, 2) + std::pow(p.g - q.g, 2) + std::pow(p.b - q.b, 2);
        }
    // Identical images would divide by zero; infinity stands for lossless, and the tests ask for
    // it with isinf.
    if (se == 0) return INFINITY;
    // The leading 255.0 keeps the product in double: for 320 x 200 it is about 1.25e10, too large
    // for an int.
    return 10 * std::log10(255.0 * 255.0 * 3 * a.width() * a.height() / se);
}

TEST(Image, PackedDibLayoutOfA24BitImage) {
    // 3 x 2 with distinct pixels; 9 bytes per row padded to 12.
    auto img = FromRgb(3, 2, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}, {16, 17, 18}});
    ASSERT_TRUE(img);
    const ImageDescriptor& d = img->descriptor();
    EXPECT_EQ(d.headerSize, 40u);
    EXPECT_EQ(d.pixelSize, 24u);
    // The block is the 40-byte header followed directly by 2 rows of 12 bytes, so the pixels start
    // at offset 40.
    const std::uint8_t* p = d.packedDib;
    EXPECT_EQ(Get32(p), 40u);  // biSize
    EXPECT_EQ(Get32(p + 4), 3u);  // biWidth
    EXPECT_EQ(Get32(p + 8), 2u);  // biHeight: positive, bottom-up
    EXPECT_EQ(Get16(p + 12), 1);  // biPlanes
    EXPECT_EQ(Get16(p + 14), 24);  // biBitCount
    EXPECT_EQ(Get32(p + 16), 0u);  // BI_RGB
    EXPECT_EQ(Get32(p + 20), 24u);  // biSizeImage
    EXPECT_EQ(Get32(p + 32), 0u);  // biClrUsed
    // Bottom row first, blue first, padding zero.
    const std::uint8_t rows[24] = {12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0, 3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0};
    EXPECT_EQ(std::memcmp(p + 40, rows, sizeof rows), 0);
}

TEST(Image, RowsFromTopDownAndBottomUpSourcesAgree) {
    const int w = 5, h = 3;
    std::vector<std::uint8_t> topDown(w * 3 * h);
    for (std::size_t i = 0; i < topDown.size(); ++i) topDown[i] = std::uint8_t(i * 7);
    std::vector<std::uint8_t> bottomUp(topDown.size());
    for (int y = 0; y < h; ++y) std::memcpy(&bottomUp[(h - 1 - y) * w * 3], &topDown[y * w * 3], w * 3);
    auto a = Image::FromRows24(w, h, topDown.data(), w * 3);
    // The pointer is to the top row, which lies last in memory at byte (3 - 1) * 15 = 30, and the
    // negative stride walks back towards the start.
    auto b = Image::FromRows24(w, h, &bottomUp[(h - 1) * w * 3], -std::ptrdiff_t(w) * 3);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->packedSize(), b->packedSize());
    EXPECT_EQ(std::memcmp(a->descriptor().packedDib, b->descriptor().packedDib, a->packedSize()), 0);
    // Pixel 1 of the top row is bytes 3, 4 and 5 of the source, holding 21, 28 and 35 as blue,
    // green and red.
    EXPECT_EQ(a->pixel(1, 0), (Rgb{std::uint8_t(5 * 7), std::uint8_t(4 * 7), std::uint8_t(3 * 7)}));
}

TEST(Image, RowsOfFourBytesPerPixelGiveTheSameImageAsRowsOfThree) {
    // The snapshot keeps the display's blue-green-red-unused pixels, bottom-up, its rows padded;
    // the cut must be the image a 24-bit source of the same colours gives, whatever the fourth byte.
    const int w = 7, h = 3;
    // 28 bytes of pixels and 8 of padding make 36 per row.
    const std::ptrdiff_t stride32 = w * 4 + 8;
    // The 0xEE filler stays in the fourth bytes and the padding, so any of it leaking into the
    // image breaks the comparison.
    std::vector<std::uint8_t> bgr(w * 3 * h), bgrx(std::size_t(stride32) * h, 0xEE);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                // The largest value is 6 * 31 + 2 * 17 + 2 * 5 + 1 = 231, so nothing wraps.
                const auto v = std::uint8_t(x * 31 + y * 17 + c * 5 + 1);
                bgr[(y * w + x) * 3 + c] = v;
                bgrx[std::size_t((h - 1 - y) * stride32 + x * 4 + c)] = v;
            }
    auto a = Image::FromRows24(w, h, bgr.data(), w * 3);
    auto b = Image::FromRows24(w, h, &bgrx[std::size_t((h - 1) * stride32)], -stride32, 4);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->packedSize(), b->packedSize());
    EXPECT_EQ(std::memcmp(a->descriptor().packedDib, b->descriptor().packedDib, a->packedSize()), 0);
    // Pixels of three and four bytes are accepted above; these other widths must be refused rather
    // than read with a wrong step.
    for (int bad : {0, 1, 2, 5}) EXPECT_FALSE(Image::FromRows24(w, h, bgr.data(), w * 3, bad)) << bad;
}

TEST(Image, RefusesSizesThatCannotBeHeld) {
    struct Row { int w, h; };
    // Zero and negative sides, a side one over the limit, and an area whose 24-bit pixels need
    // 2,700,000,000 bytes, more than a signed 32-bit count can hold.
    for (const Row& r : {Row{0, 5}, Row{5, 0}, Row{-1, 5}, Row{5, -3}, Row{kMaxImageSide + 1, 1}, Row{30000, 30000}}) {
        EXPECT_FALSE(Image::Create24(r.w, r.h)) << r.w << "x" << r.h;
        EXPECT_EQ(ImageCreate24(r.w, r.h), nullptr);
    }
    // A new image starts with its pixels zeroed.
    auto black = Image::Create24(2, 2);
    ASSERT_TRUE(black);
    EXPECT_EQ(black->pixel(1, 1), (Rgb{0, 0, 0}));
}

// Channel values at the rounding boundaries and the levels they must land on (nearest, not
// truncated: truncation gives 0 for 5 and 4 for 127 in 5 bits).
struct LevelRow { std::uint8_t v; int level5, level6; };
// The pairs straddle the points where rounding turns. 127 * 31 / 255 is 15.4 and gives 15, while
// 128 gives 15.6 and so 16; in 6 bits the same two values give 31.4 and 31.6, so 31 and 32.
constexpr LevelRow kLevels[] = {
    {0, 0, 0},     {2, 0, 0},      {3, 0, 1},      {4, 0, 1},      {5, 1, 1},      {6, 1, 1},
    {7, 1, 2},     {12, 1, 3},     {13, 2, 3},     {127, 15, 31},  {128, 16, 32},  {250, 30, 62},
    {251, 31, 62}, {252, 31, 62},  {253, 31, 63},  {255, 31, 63},
};

TEST(ImageTo16, RoundsEachChannelToTheNearestLevel) {
    std::vector<Rgb> px;
    for (const LevelRow& l : kLevels) px.push_back({l.v, l.v, l.v});
    // The grey values above have equal red and blue, so swapped channels would go unseen; these
    // two pixels show them.
    px.push_back({255, 0, 0});
    px.push_back({0, 128, 255});
    const int w = int(px.size());
    for (const BitMasks& m : {kMasksR5G6B5, kMasksR5G5B5}) {
        const bool g6 = m == kMasksR5G6B5;
        SCOPED_TRACE(g6 ? "R5 G6 B5" : "R5 G5 B5");
        auto img = FromRgb(w, 1, px);
        ASSERT_TRUE(img->to16(m));
        EXPECT_EQ(img->bitCount(), 16);
        const std::uint8_t* p = img->descriptor().packedDib;
        EXPECT_EQ(Get16(p + 14), 16);
        EXPECT_EQ(Get32(p + 16), kBiBitfields);
        EXPECT_EQ(Get32(p + 40), m.red);
        EXPECT_EQ(Get32(p + 44), m.green);
        EXPECT_EQ(Get32(p + 48), m.blue);
        // The three 4-byte masks follow the 40-byte header, so the pixels start at 52.
        EXPECT_EQ(img->descriptor().headerSize, 52u);
        const std::uint8_t* row = p + 52;
        for (std::size_t i = 0; i < std::size(kLevels); ++i) {
            const LevelRow& l = kLevels[i];
            const int g = g6 ? l.level6 : l.level5;
            // Value 127 in 5-6-5 is 15 << 11 | 31 << 5 | 15 = 0x7BEF; in 5-5-5 it is 15 << 10 | 15
            // << 5 | 15 = 0x3DEF.
            const unsigned want = g6 ? (l.level5 << 11 | g << 5 | l.level5) : (l.level5 << 10 | g << 5 | l.level5);
            EXPECT_EQ(Get16(row + 2 * i), want) << "value " << int(l.v);
        }
        EXPECT_EQ(Get16(row + 2 * std::size(kLevels)), g6 ? 0xF800 : 0x7C00);
        EXPECT_EQ(Get16(row + 2 * std::size(kLevels) + 2), g6 ? (32 << 5 | 31) : (16 << 5 | 31));
    }
}

TEST(ImageTo16, ReadsBackAtTheNearestEightBitValueAndPadsRows) {
    auto img = FromRgb(3, 1, {{8, 132, 255}, {123, 4, 0}, {255, 255, 255}});
    ASSERT_TRUE(img->to16(kMasksR5G6B5));
    EXPECT_EQ(img->stride(), 8u);  // 6 bytes padded
    EXPECT_EQ(img->pixels()[6], 0);
    EXPECT_EQ(img->pixels()[7], 0);
    // Level l of n reads as (l * 255 + n / 2) / n. 8 -> 5-bit 1 -> 8; 132 -> 6-bit 33 -> 134;
    // 4 -> 6-bit 1 -> 4; 123 -> 5-bit 15 -> 123.
    EXPECT_EQ(img->pixel(0, 0), (Rgb{8, 134, 255}));
    EXPECT_EQ(img->pixel(1, 0), (Rgb{123, 4, 0}));
    EXPECT_EQ(img->pixel(2, 0), (Rgb{255, 255, 255}));
    // Widening stores the values the 16-bit image reads back as. The green that went from 132 to
    // 134 stays 134, since the lost bits are gone.
    ASSERT_TRUE(img->to24());
    EXPECT_EQ(img->pixel(0, 0), (Rgb{8, 134, 255}));
    // Converting again to the same masks is exact.
    ASSERT_TRUE(img->to16(kMasksR5G6B5));
    ASSERT_TRUE(img->to16(kMasksR5G6B5));
    EXPECT_EQ(img->pixel(1, 0), (Rgb{123, 4, 0}));
}

TEST(ImageTo16, RefusesBadMasksAndKeepsTheImage) {
    struct Row { const char* name; BitMasks m; };
    // Each row breaks one rule: a green mask of zero, 0x0FE0 sharing bit 11 with 0xF800, 0x15
    // being binary 10101 with holes, and 0x1F0000 starting at bit 16.
    const Row rows[] = {
        {"zero", {0xF800, 0, 0x1F}},
        {"overlapping", {0xF800, 0x0FE0, 0x1F}},
        {"not contiguous", {0xF800, 0x07E0, 0x15}},
        {"beyond 16 bits", {0x1F0000, 0x07E0, 0x1F}},
    };
    auto img = FromRgb(2, 1, {{10, 20, 30}, {40, 50, 60}});
    // A copy of the whole block, header and pixels, so that a refusal which had already changed
    // part of the image is caught.
    const std::vector<std::uint8_t> before(img->descriptor().packedDib, img->descriptor().packedDib + img->packedSize());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(img->to16(r.m));
        ASSERT_EQ(img->packedSize(), before.size());
        EXPECT_EQ(std::memcmp(img->descriptor().packedDib, before.data(), before.size()), 0);
    }
}

TEST(ImageTo8, UpTo256ColorsIsLosslessAndThePaletteHoldsOnlyThem) {
    // 16 x 16, every pixel a different colour: exactly 256.
    std::vector<Rgb> px;
    // Red alone runs through 0 to 255, so no two pixels are equal and the table is exactly full.
    for (int i = 0; i < 256; ++i) px.push_back({std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 37)});
    auto img = FromRgb(16, 16, px);
    // Built before the conversion, which overwrites the 24-bit pixels of the other image.
    auto original = FromRgb(16, 16, px);
    ASSERT_TRUE(img->to8());
    EXPECT_EQ(img->bitCount(), 8);
    EXPECT_EQ(img->paletteSize(), 256);
    EXPECT_EQ(img->header().clrUsed, 256u);
    EXPECT_EQ(img->descriptor().headerSize, 40u + 4 * 256);
    EXPECT_TRUE(std::isinf(Psnr(*img, *original)));

    // Three colours in a 5 x 2 image: a table of three, rows of 5 indexes padded to 8.
    auto few = FromRgb(5, 2, {{255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255},
                              {200, 0, 10}, {200, 0, 10}, {255, 255, 255}, {0, 0, 0}, {200, 0, 10}});
    auto fewOriginal = FromRgb(5, 2, {{255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255},
                                      {200, 0, 10}, {200, 0, 10}, {255, 255, 255}, {0, 0, 0}, {200, 0, 10}});
    ASSERT_TRUE(few->to8());
    EXPECT_EQ(few->paletteSize(), 3);
    // 40 bytes of header and three 4-byte entries; the table is as long as the colours need, not
    // padded to 256.
    EXPECT_EQ(few->descriptor().headerSize, 52u);
    EXPECT_EQ(few->stride(), 8u);
    EXPECT_EQ(few->descriptor().pixelSize, 16u);
    EXPECT_TRUE(std::isinf(Psnr(*few, *fewOriginal)));
    const std::uint8_t* q = few->descriptor().packedDib + 40;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(q[4 * i + 3], 0) << "RGBQUAD reserved byte";
}

TEST(ImageTo8, With257ColorsEveryPixelFindsAClosePaletteColor) {
    std::vector<Rgb> px;
    // The first 256 pixels differ in red with green 0; the last wraps to red 0 with green 100.
    // That is one colour more than a palette holds, so at least two must share an entry.
    for (int i = 0; i < 257; ++i) px.push_back({std::uint8_t(i % 256), std::uint8_t(i / 256 * 100), 50});
    auto img = FromRgb(257, 1, px);
    ASSERT_TRUE(img->to8());
    EXPECT_LE(img->paletteSize(), 256);
    // The lower bound catches a reduction that gives up many entries when dropping one would do.
    EXPECT_GE(img->paletteSize(), 250);
    std::set<std::uint32_t> used;
    for (int x = 0; x < 257; ++x) {
        const Rgb p = img->pixel(x, 0);
        const int d = std::abs(p.r - px[x].r) + std::abs(p.g - px[x].g) + std::abs(p.b - px[x].b);
        // Neighbouring reds are one level apart, so sharing an entry need not cost more than a
        // level or two.
        EXPECT_LE(d, 2) << x;
        // row() gives the raw palette indexes, where pixel() gives the colours behind them.
        used.insert(img->row(0)[x]);
    }
    EXPECT_EQ(int(used.size()), img->paletteSize()) << "every palette entry is used";
}

// Flat UI with anti-aliased text: a few backgrounds and ink colours and blends between them.
std::vector<Rgb> TextLike(int w, int h) {
    const Rgb backgrounds[] = {{255, 255, 255}, {240, 240, 240}, {30, 30, 30}};
    const Rgb inks[] = {{0, 0, 0}, {0, 0, 238}, {200, 30, 30}, {255, 255, 255}, {0, 128, 0}};
    std::vector<Rgb> px(std::size_t(w) * h);
    unsigned seed = 12345;
    // A linear congruential generator on wrapping unsigned arithmetic. The fixed seed gives the
    // same picture on each run, and the shift drops the low bits, which repeat after short
    // periods.
    auto rnd = [&] { return (seed = seed * 1103515245 + 12345) >> 16; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Backgrounds change in bands 40 rows high and 200 columns wide.
            const Rgb bg = backgrounds[(y / 40 + x / 200) % 3];
            Rgb c = bg;
            const int line = y % 20, glyph = x % 9;
            if (line >= 4 && line < 16 && glyph < 6 && (rnd() % 3) != 0) {
                const Rgb ink = inks[(x / 90 + y / 20) % 5];
                if (ink == bg) continue;
                const int a = int(rnd() % 65) * 4;  // coverage: 65 anti-aliasing levels
                c = {std::uint8_t((ink.r * a + bg.r * (255 - a)) / 255), std::uint8_t((ink.g * a + bg.g * (255 - a)) / 255),
                     std::uint8_t((ink.b * a + bg.b * (255 - a)) / 255)};
            }
            px[std::size_t(y) * w + x] = c;
        }
    return px;
}

// A document page: grey text on white at every coverage level, and a blue link ramp. Nearly all 256
// greys are well used, so the palette must trade whole grey levels against the link colours.
std::vector<Rgb> DocumentLike(int w, int h) {
    std::vector<Rgb> px(std::size_t(w) * h);
    unsigned seed = 4242;
    auto rnd = [&] { return (seed = seed * 1103515245 + 12345) >> 16; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgb c{255, 255, 255};
            const int line = y % 16, glyph = x % 7;
            if (line >= 3 && line < 13 && glyph < 5 && rnd() % 2) {
                const int a = int(rnd() % 256);
                // One text line in four is a link, the first being rows 48 to 63.
                const bool link = (y / 16) % 4 == 3;
                // Full coverage, a = 255, gives black for plain text and {0, 0, 238} for a link,
                // because blue falls by only 255 * 17 / 255 = 17.
                c = {std::uint8_t(255 - a), std::uint8_t(255 - a), std::uint8_t(link ? 255 - a * 17 / 255 : 255 - a)};
            }
            px[std::size_t(y) * w + x] = c;
        }
    return px;
}

// Smooth gradients with fine noise, like a photo.
std::vector<Rgb> PhotoLike(int w, int h) {
    std::vector<Rgb> px(std::size_t(w) * h);
    unsigned seed = 777;
    // The shifted value fits 16 bits, so it is never negative as an int and the noise runs from -3
    // to 3.
    auto rnd = [&] { return int((seed = seed * 1103515245 + 12345) >> 16) % 7 - 3; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double fx = double(x) / w, fy = double(y) / h;
            // The value is limited before the cast, as converting an out-of-range double to an
            // integer type is undefined.
            auto clamp = [](double v) { return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
            px[std::size_t(y) * w + x] = {clamp(40 + 180 * fx + 30 * std::sin(fy * 7) + rnd()),
                                          clamp(90 + 120 * fy * fx + rnd()), clamp(200 - 150 * fy + 40 * std::cos(fx * 5) + rnd())};
        }
    return px;
}

TEST(ImageTo8, QuantiserQualityFloors) {
    struct Row { const char* name; std::vector<Rgb> (*make)(int, int); double floorDb; bool flatBackground; };
    // Floors a little under what the quantiser reaches (52.6, 59.4 and 38.5 dB), so a weaker method
    // shows: a uniform 3-3-2 palette gives about 24 dB; on the document, fractional cluster means
    // rounded at the end give 58.8 dB.
    const Row rows[] = {{"text-like", TextLike, 50.0, true},
                        {"document-like", DocumentLike, 59.1, true},
                        {"photo-like", PhotoLike, 36.0, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<Rgb> px = r.make(320, 200);
        std::set<std::uint32_t> colors;
        for (const Rgb& c : px) colors.insert(c.r << 16 | c.g << 8 | c.b);
        // Up to 256 colours convert without loss, so a picture with fewer would say nothing about
        // the reduction.
        ASSERT_GT(colors.size(), 256u);
        auto img = FromRgb(320, 200, px);
        auto original = FromRgb(320, 200, px);
        ASSERT_TRUE(img->to8());
        EXPECT_LE(img->paletteSize(), 256);
        const double psnr = Psnr(*img, *original);
        RecordProperty("psnr", std::to_string(psnr));
        std::printf("  %s: %zu colours, PSNR %.2f dB\n", r.name, colors.size(), psnr);
        EXPECT_GE(psnr, r.floorDb);
        // The most frequent colour (the background) is kept exactly.
        if (r.flatBackground) {
            // Pixel (0, 0) lies in the margin above the first text line in both flat pictures, so
            // it shows the background.
            EXPECT_EQ(img->pixel(0, 0), original->pixel(0, 0));
        }
    }
}

// Palette entries are listed by use, the most used first, whether the palette is exact or reduced.
TEST(ImageTo8, ThePaletteListsTheMostUsedColorFirst) {
    struct Row { const char* name; std::vector<Rgb> (*make)(int, int); };
    // The order of the fills matters, as the black pixels overwrite some of the yellow ones. Of
    // 64000 pixels 38400 stay light, 19200 are yellow and 6400 black. Black has the smallest value
    // and the lowest count, so a palette sorted by value would fail.
    auto exact = [](int w, int h) {
        // Three colours; the one of the smallest value is the rarest.
        std::vector<Rgb> px(std::size_t(w) * h, Rgb{200, 220, 240});
        for (std::size_t i = 0; i < px.size(); i += 3) px[i] = {255, 255, 0};
        for (std::size_t i = 0; i < px.size(); i += 10) px[i] = {0, 0, 0};
        return px;
    };
    for (const Row& r : {Row{"exact", exact}, Row{"text-like", TextLike}, Row{"photo-like", PhotoLike}}) {
        SCOPED_TRACE(r.name);
        auto img = FromRgb(320, 200, r.make(320, 200));
        ASSERT_TRUE(img->to8());
        std::vector<int> count(256, 0);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) ++count[img->row(y)[x]];
        // Equal counts may stand in either order.
        for (int i = 1; i < img->paletteSize(); ++i) EXPECT_GE(count[i - 1], count[i]) << i;
    }
}

// Runs are counted and mapped several pixels at a time: runs of every length from 1 to 13, in
// rows of every width up to 23, so that runs end at every place against those steps and the rows'
// ends. Lossless, and the palette still in order of use.
TEST(ImageTo8, RunsOfEveryLengthCountAndMapExactly) {
    // The first and third colours differ by one level of blue, so a run comparison that loses a
    // low bit would join them.
    const Rgb colors[5] = {{250, 250, 250}, {0, 0, 0}, {250, 250, 251}, {30, 60, 90}, {250, 0, 250}};
    for (int w = 1; w <= 23; ++w) {
        SCOPED_TRACE("width " + std::to_string(w));
        const int h = 9;
        std::vector<Rgb> px;
        std::vector<int> uses(5, 0);
        for (int k = 0; int(px.size()) < w * h; ++k) {
            // The first runs are 1, 9 and 6 pixels long. They are laid out without regard to the
            // width, so they also cross from one row into the next; the last one is cut at the
            // image's end.
            const int c = k % 5, length = 1 + (k * 7 + c * c) % 13;
            for (int i = 0; i < length && int(px.size()) < w * h; ++i) px.push_back(colors[c]), ++uses[c];
        }
        auto img = FromRgb(w, h, px);
        auto original = FromRgb(w, h, px);
        ASSERT_TRUE(img->to8());
        EXPECT_TRUE(std::isinf(Psnr(*img, *original)));
        for (int i = 1; i < img->paletteSize(); ++i) {
            const Rgb a = img->paletteEntry(i - 1), b = img->paletteEntry(i);
            // Finds the source count of a palette colour. A colour that is not one of the five
            // gives -1, which fails the order check if a used colour follows it.
            const auto use = [&](Rgb c) {
                for (int j = 0; j < 5; ++j)
                    if (colors[j].r == c.r && colors[j].g == c.g && colors[j].b == c.b) return uses[j];
                return -1;
            };
            EXPECT_GE(use(a), use(b)) << i;
        }
    }
}

// A screenshot of about 400 colours, most of them single pixels a level or two off a flat
// colour: those merge into their neighbours while the image stays above 80 dB, and the flat
// colours stay exact.
TEST(ImageTo8, RareColorsMergeWhileTheImageStaysNearExact) {
    const int w = 400, h = 300;
    std::vector<Rgb> px(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int block = (y / 30) * 10 + x / 40;  // 100 flat colours
            px[std::size_t(y) * w + x] = {std::uint8_t(block), std::uint8_t(255 - block), std::uint8_t(block * 7 % 256)};
        }
    unsigned seed = 5;
    auto rnd = [&] { return (seed = seed * 1103515245 + 12345) >> 16; };
    for (int i = 0; i < 300; ++i) {
        Rgb& c = px[rnd() % px.size()];
        // The limits at 255 and 0 keep a shifted channel from wrapping to the far end, which would
        // make a colour far from its neighbours instead of close to them.
        c.r = std::uint8_t(std::min(255, c.r + 1 + int(rnd() % 2)));
        c.b = std::uint8_t(std::max(0, c.b - int(rnd() % 2)));
    }
    std::set<std::uint32_t> colors;
    for (const Rgb& c : px) colors.insert(c.r << 16 | c.g << 8 | c.b);
    ASSERT_GT(colors.size(), 256u);
    auto img = FromRgb(w, h, px);
    auto original = FromRgb(w, h, px);
    ASSERT_TRUE(img->to8());
    EXPECT_LE(img->paletteSize(), 220) << "most of the rare colours merged";
    EXPECT_GE(Psnr(*img, *original), 80.0);
    // One point from each of the 100 blocks, which are 40 x 30 pixels.
    for (int y = 7; y < h; y += 30)
        for (int x = 20; x < w; x += 40) {
            // The block's colour is worked out again instead of read from the image, since the
            // pixel at this point may be one of the shifted ones.
            const Rgb want = {std::uint8_t((y / 30) * 10 + x / 40), std::uint8_t(255 - ((y / 30) * 10 + x / 40)),
                              std::uint8_t(((y / 30) * 10 + x / 40) * 7 % 256)};
            bool present = false;
            for (int i = 0; i < img->paletteSize(); ++i) present |= img->paletteEntry(i) == want;
            EXPECT_TRUE(present) << "flat colour of block " << (y / 30) * 10 + x / 40;
        }
}

// Photos have far more colours than the palette; each must still get its nearest palette colour,
// including colours at the edges of the colour cube and colours the palette does not bracket.
TEST(ImageTo8, EveryPixelGetsItsNearestPaletteColor) {
    std::vector<Rgb> px = PhotoLike(320, 200);
    unsigned seed = 99;
    auto rnd = [&] { return std::uint8_t((seed = seed * 1103515245 + 12345) >> 16); };
    // Scattered random colours fall outside the smooth range of the picture.
    for (std::size_t i = 0; i < px.size(); i += 97) px[i] = {rnd(), rnd(), rnd()};
    // The eight corners of the colour cube, bit 0 for red, bit 1 for green and bit 2 for blue: i =
    // 5 gives {255, 0, 255}. They come after the random colours, which would otherwise overwrite
    // pixel 0.
    for (std::size_t i = 0; i < 8; ++i) px[i] = {std::uint8_t(i & 1 ? 255 : 0), std::uint8_t(i & 2 ? 255 : 0), std::uint8_t(i & 4 ? 255 : 0)};
    auto img = FromRgb(320, 200, px);
    ASSERT_TRUE(img->to8());
    const int n = img->paletteSize();
    auto d2 = [](Rgb a, Rgb b) { return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b); };
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const Rgb want = px[std::size_t(y) * 320 + x];
            // Above any possible distance, the largest being 3 * 255 * 255 = 195075.
            int best = 1 << 30;
            for (int i = 0; i < n; ++i) best = std::min(best, d2(want, img->paletteEntry(i)));
            // Distances are compared, not indexes, so either of two equally near entries is
            // accepted.
            if (d2(want, img->pixel(x, y)) != best) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

TEST(ImageLibrary, OneHandleWhoseDescriptorFollowsEveryConversion) {
    auto px = PhotoLike(33, 7);
    std::vector<std::uint8_t> bgr;
    for (const Rgb& c : px) bgr.insert(bgr.end(), {c.b, c.g, c.r});
    ImageHandle h = ImageFromRows24(33, 7, bgr.data(), 33 * 3);
    ASSERT_NE(h, nullptr);
    const ImageDescriptor* d = ImageDescribe(h);
    ASSERT_NE(d, nullptr);
    // A headerSize of 0 means that it depends on the palette, whose length is then read from the
    // header. The strides are for 33 pixels: 66 bytes padded to 68, 33 to 36 and 99 to 100.
    struct Step { const char* name; bool (*run)(ImageHandle); int bits; std::uint32_t headerSize; std::uint32_t stride; };
    const Step steps[] = {
        {"to 16 (5-6-5)", [](ImageHandle i) { return ImageTo16(i, kMasksR5G6B5); }, 16, 52, 68},
        {"to 8", ImageTo8, 8, 0, 36},
        {"to 24", ImageTo24, 24, 40, 100},
        {"to 16 (5-5-5)", [](ImageHandle i) { return ImageTo16(i, kMasksR5G5B5); }, 16, 52, 68},
        {"to 24 again", ImageTo24, 24, 40, 100},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(s.run(h));
        EXPECT_EQ(ImageDescribe(h), d) << "same descriptor";
        EXPECT_EQ(Get16(d->packedDib + 14), s.bits) << "the descriptor's block is the current one";
        // The table after the 40-byte header is 12 bytes of masks at 16 bit, nothing at 24 bit,
        // and 4 bytes for each used colour at 8 bit.
        const std::uint32_t tableBytes = s.headerSize ? s.headerSize - 40 : 4 * Get32(d->packedDib + 32);
        EXPECT_EQ(d->headerSize, 40u + tableBytes);
        EXPECT_EQ(d->pixelSize, s.stride * 7);
        EXPECT_EQ(Get32(d->packedDib + 20), d->pixelSize);
    }
    ImageFree(h);
    // The handle functions take a null handle: a query gives null, a conversion gives false and a
    // free does nothing.
    EXPECT_EQ(ImageDescribe(nullptr), nullptr);
    EXPECT_FALSE(ImageTo24(nullptr));
    EXPECT_FALSE(ImageTo8(nullptr));
    ImageFree(nullptr);
}

TEST(ImageLibrary, AnEightBitImageConvertsToTheOtherDepthsThroughItsPalette) {
    // Three colours fit the palette without loss, so the differences seen below come from the
    // 16-bit step alone.
    auto img = FromRgb(3, 1, {{255, 0, 0}, {0, 255, 0}, {8, 132, 255}});
    ASSERT_TRUE(img->to8());
    ASSERT_TRUE(img->to16(kMasksR5G6B5));
    EXPECT_EQ(img->pixel(0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(img->pixel(2, 0), (Rgb{8, 134, 255}));
    // The second trip to 8 bit starts from the 16-bit colours; pure green has full or zero
    // channels, so it survives both roundings.
    ASSERT_TRUE(img->to8());
    ASSERT_TRUE(img->to24());
    EXPECT_EQ(img->pixel(1, 0), (Rgb{0, 255, 0}));
}

}  // namespace
}  // namespace zel
