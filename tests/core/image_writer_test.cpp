// Every writer's file read back by an independent reader: libpng and libjpeg directly, and for BMP
// the bytes themselves.
#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

#include "output/image.h"
#include "output/image_file.h"
#include "output/image_library.h"
#include "output/image_writer.h"
#include "output/png_writer.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

std::uint32_t Get32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }

class ImageWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zel-writer-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

std::vector<std::uint8_t> ReadAll(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A mix of flat areas, text-like edges and a gradient, so the PNG writer meets every kind of row.
std::unique_ptr<Image> Sample(int w, int h) {
    std::vector<std::uint8_t> bgr(std::size_t(w) * h * 3);
    unsigned seed = 99;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &bgr[(std::size_t(y) * w + x) * 3];
            if (y < h / 3) {
                p[0] = p[1] = p[2] = ((x / 3 + y / 5) % 7 == 0) ? 0 : 255;
            } else if (y < 2 * h / 3) {
                seed = seed * 1103515245 + 12345;
                p[0] = std::uint8_t(x * 255 / w), p[1] = std::uint8_t(y * 3), p[2] = std::uint8_t((seed >> 16) & 0xFF);
            } else {
                p[0] = 200, p[1] = 100, p[2] = 50;
            }
        }
    return Image::FromRows24(w, h, bgr.data(), std::ptrdiff_t(w) * 3);
}

struct Decoded {
    int width = 0, height = 0;
    bool indexed = false;
    int paletteEntries = 0;
    std::vector<std::uint8_t> rgb;
    Rgb at(int x, int y) const {
        const std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

bool DecodePng(const std::string& p, Decoded& out) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, p.c_str())) return false;
    out.width = int(img.width);
    out.height = int(img.height);
    out.indexed = (img.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    out.paletteEntries = int(img.colormap_entries);
    img.format = PNG_FORMAT_RGB;
    out.rgb.resize(PNG_IMAGE_SIZE(img));
    const bool ok = png_image_finish_read(&img, nullptr, out.rgb.data(), 0, nullptr) != 0;
    png_image_free(&img);
    return ok;
}

struct JpegErr {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

bool DecodeJpeg(const std::string& p, Decoded& out, bool& progressive) {
    std::FILE* f = std::fopen(p.c_str(), "rb");
    if (!f) return false;
    jpeg_decompress_struct d;
    JpegErr err;
    d.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegErr*>(c->err)->jump, 1); };
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&d);
        std::fclose(f);
        return false;
    }
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, f);
    jpeg_read_header(&d, TRUE);
    progressive = d.progressive_mode != 0;
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    out.width = int(d.output_width);
    out.height = int(d.output_height);
    out.rgb.assign(std::size_t(out.width) * out.height * 3, 0);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = &out.rgb[std::size_t(d.output_scanline) * out.width * 3];
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    std::fclose(f);
    return true;
}

double Psnr(const Image& img, const Decoded& d) {
    double se = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const Rgb a = img.pixel(x, y), b = d.at(x, y);
            se += std::pow(a.r - b.r, 2) + std::pow(a.g - b.g, 2) + std::pow(a.b - b.b, 2);
        }
    return se == 0 ? INFINITY : 10 * std::log10(255.0 * 255 * 3 * img.width() * img.height() / se);
}

void ExpectSamePixels(const Image& img, const Decoded& d) {
    ASSERT_EQ(d.width, img.width());
    ASSERT_EQ(d.height, img.height());
    int wrong = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (!(img.pixel(x, y) == d.at(x, y)) && wrong++ < 3) ADD_FAILURE() << "pixel " << x << "," << y;
    EXPECT_EQ(wrong, 0);
}

// Written by WritePng to p and read back by libpng: every pixel as it was.
void ExpectPngKeepsPixels(const Image& img, const std::string& p) {
    ASSERT_TRUE(WritePng(img, p.c_str()));
    Decoded d;
    ASSERT_TRUE(DecodePng(p, d));
    ExpectSamePixels(img, d);
}

TEST_F(ImageWriterTest, BmpIsAFileHeaderAndThePackedDibAtEveryDepth) {
    struct Row { const char* name; int bits; std::uint32_t offBits; };
    const Row rows[] = {{"24 bit", 24, 54}, {"16 bit 5-6-5", 16, 14 + 52}, {"8 bit", 8, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto img = Sample(7, 5);
        if (r.bits == 16) {
            ASSERT_TRUE(img->to16(kMasksR5G6B5));
        }
        if (r.bits == 8) {
            ASSERT_TRUE(img->to8());
        }
        const std::vector<std::uint8_t> packed(img->descriptor().packedDib, img->descriptor().packedDib + img->packedSize());
        const std::string p = path("a.bmp");
        ASSERT_TRUE(WriteBmp(*img, p.c_str()));
        const std::vector<std::uint8_t> file = ReadAll(p);
        ASSERT_EQ(file.size(), 14 + packed.size());
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(Get32(&file[2]), file.size());
        EXPECT_EQ(Get32(&file[6]), 0u);  // reserved
        const std::uint32_t offBits = r.offBits ? r.offBits : 14 + 40 + 4 * std::uint32_t(img->paletteSize());
        EXPECT_EQ(Get32(&file[10]), offBits);
        EXPECT_EQ(std::memcmp(&file[14], packed.data(), packed.size()), 0);
        // Read the pixels back from the file's own fields.
        const std::uint32_t w = Get32(&file[18]), h = Get32(&file[22]), bits = file[28] | file[29] << 8;
        ASSERT_EQ(int(bits), r.bits);
        const std::size_t stride = (w * bits + 31) / 32 * 4;
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                const std::uint8_t* px = &file[offBits + (h - 1 - y) * stride];
                Rgb c{};
                if (bits == 24) {
                    c = {px[3 * x + 2], px[3 * x + 1], px[3 * x]};
                } else if (bits == 8) {
                    const std::uint8_t* q = &file[54 + 4 * px[x]];
                    c = {q[2], q[1], q[0]};
                } else {
                    const unsigned v = px[2 * x] | px[2 * x + 1] << 8;
                    c = {std::uint8_t(((v >> 11) * 255 + 15) / 31), std::uint8_t((((v >> 5) & 63) * 255 + 31) / 63),
                         std::uint8_t(((v & 31) * 255 + 15) / 31)};
                }
                EXPECT_EQ(c, img->pixel(int(x), int(y))) << x << "," << y;
            }
        // The writer left the image as it was.
        ASSERT_EQ(img->packedSize(), packed.size());
        EXPECT_EQ(std::memcmp(img->descriptor().packedDib, packed.data(), packed.size()), 0);
    }
}

TEST_F(ImageWriterTest, PngKeepsEveryPixelAt24And8Bits) {
    // 300 x 100: several 32-row bands of different content, so the encoder switches strategy.
    auto img = Sample(300, 100);
    const std::string p24 = path("a.png");
    ASSERT_TRUE(WritePng(*img, p24.c_str()));
    Decoded d;
    ASSERT_TRUE(DecodePng(p24, d));
    EXPECT_FALSE(d.indexed);
    ExpectSamePixels(*img, d);

    ASSERT_TRUE(img->to8());
    const std::string p8 = path("b.png");
    ASSERT_TRUE(WritePng(*img, p8.c_str()));
    Decoded d8;
    ASSERT_TRUE(DecodePng(p8, d8));
    EXPECT_TRUE(d8.indexed);
    EXPECT_EQ(d8.paletteEntries, img->paletteSize()) << "PLTE sized to the colours used";
    ExpectSamePixels(*img, d8);

    // A 16-bit image goes out as RGB of its rounded colours.
    auto img16 = Sample(40, 9);
    ASSERT_TRUE(img16->to16(kMasksR5G5B5));
    ExpectPngKeepsPixels(*img16, path("c.png"));
}

TEST_F(ImageWriterTest, PngOfTinyAndSingleColorImages) {
    struct Row { int w, h; };
    for (const Row& r : {Row{1, 1}, Row{1, 70}, Row{70, 1}}) {
        SCOPED_TRACE(std::to_string(r.w) + "x" + std::to_string(r.h));
        auto img = Sample(r.w, r.h);
        for (bool eight : {false, true}) {
            if (eight) {
                ASSERT_TRUE(img->to8());
            }
            ExpectPngKeepsPixels(*img, path("t.png"));
        }
    }
}

// Rows of one colour, rows of one colour but for a pixel that walks along the row (into the last
// pixels, which the writer handles one by one after its groups of four and eight) and rows where every
// pixel differs, at widths around those group sizes: every pixel back in place, channels in order.
TEST_F(ImageWriterTest, PngOfOneColorRowsAtOddWidths) {
    for (int w : {2, 3, 4, 5, 7, 8, 9, 13, 25, 333}) {
        SCOPED_TRACE("width " + std::to_string(w));
        const int h = 40;
        std::vector<std::uint8_t> bgr(std::size_t(w) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = &bgr[(std::size_t(y) * w + x) * 3];
                p[0] = 30, p[1] = std::uint8_t(60 + y / 8), p[2] = 220;  // one colour per 8 rows
                if (y % 8 >= 4 && x == (y * 5) % w) p[0] = 31, p[2] = 7;
                if (y % 16 == 15) p[0] = std::uint8_t(x * 7), p[1] = std::uint8_t(x * 3 + y), p[2] = std::uint8_t(255 - x);
            }
        auto img = Image::FromRows24(w, h, bgr.data(), std::ptrdiff_t(w) * 3);
        ASSERT_TRUE(img);
        ExpectPngKeepsPixels(*img, path("odd.png"));
    }
}

// Palettes of up to 2, 4 and 16 colours go out at 1, 2 and 4 bits per pixel, first pixel in the
// high bits; widths that leave part of the last byte of a row unused, rows that repeat the one above
// (Up) and rows of one colour among them.
TEST_F(ImageWriterTest, PngPacksSmallPalettesIntoFewerBitsPerPixel) {
    struct Row { int colors, bits; };
    for (const Row& r : {Row{1, 1}, Row{2, 1}, Row{3, 2}, Row{4, 2}, Row{5, 4}, Row{16, 4}, Row{17, 8}})
        for (int w : {1, 3, 5, 7, 9, 13, 70}) {
            SCOPED_TRACE(std::to_string(r.colors) + " colours, width " + std::to_string(w));
            const int h = 12;
            std::vector<std::uint8_t> bgr(std::size_t(w) * h * 3);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Rows 4-7 repeat row 3; rows 8-9 are one colour.
                    const int v = y >= 8 && y < 10 ? r.colors - 1 : (x * 5 + std::min(y, 3) * 3 + x / 2) % r.colors;
                    std::uint8_t* p = &bgr[(std::size_t(y) * w + x) * 3];
                    p[0] = std::uint8_t(v * 13), p[1] = std::uint8_t(255 - v * 7), p[2] = std::uint8_t(v * 101);
                }
            auto img = Image::FromRows24(w, h, bgr.data(), std::ptrdiff_t(w) * 3);
            ASSERT_TRUE(img->to8());
            const int n = img->paletteSize();
            if (w >= 13) {
                EXPECT_EQ(n, r.colors) << "every colour appears";
            }
            // Both deflate paths: one libdeflate call, and zlib band by band (images too large for one).
            for (PngDeflate engine : {PngDeflate::kLibdeflate, PngDeflate::kZlib}) {
                PngSettings s = DefaultPngSettings(8);
                s.deflate = engine;
                const std::string p = path("p.png");
                ASSERT_TRUE(WritePngWith(*img, p.c_str(), s));
                const std::vector<std::uint8_t> file = ReadAll(p);
                ASSERT_GT(file.size(), 26u);
                EXPECT_EQ(file[24], w >= 13 ? r.bits : n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8) << "bit depth";
                EXPECT_EQ(file[25], 3) << "palette colour type";
                Decoded d;
                ASSERT_TRUE(DecodePng(p, d));
                EXPECT_TRUE(d.indexed);
                EXPECT_EQ(d.paletteEntries, n);
                ExpectSamePixels(*img, d);
            }
        }
}

// Palette images may go out renumbered in order of first appearance (forced, or where the sampled
// trial finds that order smaller): the PLTE must follow the indices, so every pixel comes back, and
// the trial's file is one of the two orders' files byte for byte. Screens of text in a few colours
// whose top-left pixel is a rare one (so the two orders differ), at heights around the trial's
// bands (two of 64 rows at least), and a quantised picture of 256 colours.
TEST_F(ImageWriterTest, PngPaletteOrderKeepsEveryPixel) {
    struct Row { int w, h; bool text; };
    for (const Row& r : {Row{300, 127, true}, Row{300, 128, true}, Row{257, 700, true}, Row{300, 200, false}}) {
        SCOPED_TRACE(std::to_string(r.w) + "x" + std::to_string(r.h));
        std::unique_ptr<Image> img;
        if (r.text) {
            std::vector<std::uint8_t> bgr(std::size_t(r.w) * r.h * 3, 255);
            for (int y = 0; y < r.h; ++y)
                for (int x = 0; x < r.w; ++x) {
                    std::uint8_t* p = &bgr[(std::size_t(y) * r.w + x) * 3];
                    // A "glyph" per 7 x 12 cell, in one of 20 greys: more than 16 colours, one byte per index.
                    const int glyph = (x / 7 * 31 + y / 12 * 17) % 20;
                    if (y % 12 < 9 && x % 7 < 5 && ((x % 7) * 3 + (y % 12) + glyph) % 4 == 0)
                        p[0] = p[1] = p[2] = std::uint8_t(glyph * 12);
                }
            bgr[0] = 0, bgr[1] = 0, bgr[2] = 250;  // red, once
            img = Image::FromRows24(r.w, r.h, bgr.data(), std::ptrdiff_t(r.w) * 3);
        } else {
            img = Sample(r.w, r.h);
        }
        ASSERT_TRUE(img->to8());
        std::vector<std::uint8_t> files[3];
        const PngOrder orders[3] = {PngOrder::kAsIs, PngOrder::kFirstSeen, PngOrder::kTrial};
        for (int i = 0; i < 3; ++i) {
            PngSettings s = DefaultPngSettings(8);
            s.order = orders[i];
            const std::string p = path("order.png");
            ASSERT_TRUE(WritePngWith(*img, p.c_str(), s));
            Decoded d;
            ASSERT_TRUE(DecodePng(p, d));
            EXPECT_EQ(d.paletteEntries, img->paletteSize());
            ExpectSamePixels(*img, d);
            files[i] = ReadAll(p);
            ASSERT_GT(files[i].size(), 44u);
        }
        // PLTE follows IHDR: its first colour is the image's first in one order, the top-left pixel's in the other.
        const auto firstColor = [](const std::vector<std::uint8_t>& f) { return Rgb{f[41], f[42], f[43]}; };
        EXPECT_EQ(firstColor(files[0]), img->paletteEntry(0));
        EXPECT_EQ(firstColor(files[1]), img->pixel(0, 0));
        if (r.text) {
            EXPECT_FALSE(img->pixel(0, 0) == img->paletteEntry(0)) << "the fixture's two orders differ";
        }
        EXPECT_TRUE(files[2] == files[0] || files[2] == files[1]) << "the trial writes one of the two";
    }
}

// A desktop: window rows (flat, with text-like edges) beside a photo strip on the right, then bands
// of coarse noise, fine grain and a smooth gradient, then flat rows again: every band rule and every
// change of zlib level between them.
std::unique_ptr<Image> Desktop(int w, int h) {
    std::vector<std::uint8_t> bgr(std::size_t(w) * h * 3);
    unsigned seed = 7;
    auto next = [&] { return (seed = seed * 1103515245 + 12345) >> 16; };
    for (int y = 0; y < h; ++y) {
        int walk = 128;
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &bgr[(std::size_t(y) * w + x) * 3];
            const int band = y / 32;
            walk = std::clamp(walk + int(next() % 7) - 3, 0, 255);
            if (band == 0 || band == 4) {
                if (x >= w - w / 10) p[0] = p[1] = p[2] = std::uint8_t(walk);  // photo strip
                else p[0] = p[1] = p[2] = ((x / 4 + y / 6) % 9 == 0) ? 20 : 240;
            } else if (band == 1) {
                p[0] = std::uint8_t(next()), p[1] = std::uint8_t(next()), p[2] = std::uint8_t(next());
            } else if (band == 2) {
                p[0] = std::uint8_t(walk), p[1] = std::uint8_t(walk + next() % 5), p[2] = std::uint8_t(y);
            } else {
                p[0] = std::uint8_t(x / 5 + y / 3), p[1] = std::uint8_t(x / 7), p[2] = std::uint8_t(y / 2);
            }
        }
    }
    return Image::FromRows24(w, h, bgr.data(), std::ptrdiff_t(w) * 3);
}

TEST_F(ImageWriterTest, PngOfWindowsBesideAPhotoStaysExact) {
    auto img = Desktop(400, 160);
    const std::string p = path("desk.png");
    ASSERT_TRUE(WritePng(*img, p.c_str()));
    Decoded d;
    ASSERT_TRUE(DecodePng(p, d));
    EXPECT_EQ(d.width, 400);
    ExpectSamePixels(*img, d);
}

// Both deflate paths (one libdeflate call, zlib band by band by either band rule) with every
// filter, on 24-bit rows and on palette rows: the filter bytes, the IDAT framing and the CRCs as
// libpng checks them.
TEST_F(ImageWriterTest, PngOfEveryFilterAndDeflatePathDecodesExactly) {
    const struct { PngDeflate deflate; bool runs; const char* name; } engines[] = {
        {PngDeflate::kLibdeflate, false, "libdeflate"}, {PngDeflate::kZlib, false, "zlib"},
        {PngDeflate::kZlib, true, "zlib, photo bands as runs"}};
    const PngFilter filters[] = {PngFilter::kAuto,    PngFilter::kNone,  PngFilter::kSub,    PngFilter::kUp,
                                 PngFilter::kAverage, PngFilter::kPaeth, PngFilter::kEntropy};
    auto desk = Desktop(400, 160);
    auto palette = Desktop(123, 70);
    ASSERT_TRUE(palette->to8());
    for (const Image* img : {desk.get(), palette.get()})
        for (const auto& e : engines)
            for (PngFilter f : filters)
                for (int level : {1, 6, 12}) {
                    SCOPED_TRACE(std::string(e.name) + " filter " + std::to_string(int(f)) + " level " +
                                 std::to_string(level) + " bits " + std::to_string(img->bitCount()));
                    PngSettings s = DefaultPngSettings(img->bitCount());
                    s.deflate = e.deflate, s.filter = f, s.level = level, s.runBands = e.runs;
                    s.photoShare = 2;  // the whole-image path even for this photo-heavy picture
                    const std::string p = path("f.png");
                    ASSERT_TRUE(WritePngWith(*img, p.c_str(), s));
                    Decoded d;
                    ASSERT_TRUE(DecodePng(p, d));
                    ExpectSamePixels(*img, d);
                }
}

// Screens large enough to be deflated in parts side by side (a flat palette screen at
// near-optimal parsing, a 24-bit desktop): the default and every forced split keep every pixel,
// and the default is the four-way split.
std::unique_ptr<Image> FlatScreen(int w, int h) {
    std::vector<std::uint8_t> bgr(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &bgr[(std::size_t(y) * w + x) * 3];
            const int band = y / 20, row = y % 20, col = (x + band * 3) % 11;
            const bool ink = row > 4 && row < 15 && (col * 5 + row) % 7 == 0;
            p[0] = ink ? 0 : std::uint8_t(200 + band), p[1] = ink ? 0 : std::uint8_t(230 - band), p[2] = ink ? 0 : 240;
        }
    return Image::FromRows24(w, h, bgr.data(), std::ptrdiff_t(w) * 3);
}

TEST_F(ImageWriterTest, PngDeflatedInPartsKeepsEveryPixel) {
    auto flat = FlatScreen(1100, 500);
    ASSERT_TRUE(flat->to8());
    ASSERT_GT(flat->paletteSize(), 16);
    auto desk = Desktop(1100, 200);
    for (const Image* img : {flat.get(), desk.get()}) {
        std::vector<std::uint8_t> byDefault, fourWays;
        for (int parts : {0, 1, 3, 4, 5}) {
            SCOPED_TRACE("bits " + std::to_string(img->bitCount()) + " parts " + std::to_string(parts));
            PngSettings s = DefaultPngSettings(img->bitCount());
            s.parts = parts;
            const std::string p = path("parts.png");
            ASSERT_TRUE(WritePngWith(*img, p.c_str(), s));
            Decoded d;
            ASSERT_TRUE(DecodePng(p, d));
            ExpectSamePixels(*img, d);
            if (parts == 0) byDefault = ReadAll(p);
            if (parts == 4) fourWays = ReadAll(p);
        }
        EXPECT_EQ(byDefault, fourWays);
    }
}

// zlib's bands deflated in parts side by side: every split keeps every pixel, the default is the
// four-way split, and each part starts with the rows before it as its dictionary. The picture is
// noise repeating every eight rows, 26 KB back: one stream codes each repeat as a match, and a
// part without the rows before it would code eight rows of noise anew (about 26 KB a part).
TEST_F(ImageWriterTest, PngZlibBandsInPartsKeepEveryPixelAndReachBackAcrossParts) {
    const int w = 1100, h = 512;
    std::vector<std::uint8_t> bgr(std::size_t(w) * h * 3);
    unsigned seed = 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x) {
            std::uint8_t& b = bgr[std::size_t(y) * w * 3 + std::size_t(x)];
            b = y < 8 ? std::uint8_t((seed = seed * 1103515245 + 12345) >> 16) : bgr[std::size_t(y - 8) * w * 3 + std::size_t(x)];
        }
    auto noise = Image::FromRows24(w, h, bgr.data(), std::ptrdiff_t(w) * 3);
    // Palette rows the same way, at 8 and at 4 bits an index.
    auto flat = FlatScreen(1100, 500);
    ASSERT_TRUE(flat->to8());
    for (std::uint8_t* b = bgr.data(); b < bgr.data() + bgr.size(); ++b) *b &= 0x80;
    auto fewColours = Image::FromRows24(w, h, bgr.data(), std::ptrdiff_t(w) * 3);
    ASSERT_TRUE(fewColours->to8());
    ASSERT_GT(fewColours->paletteSize(), 4);
    ASSERT_LE(fewColours->paletteSize(), 16);
    const struct { const char* name; const Image* image; bool fourByDefault; } pictures[] = {
        {"noise repeating every eight rows", noise.get(), true},
        {"a flat screen at 8 bits an index", flat.get(), false},
        {"the noise in 8 colours, 4 bits an index", fewColours.get(), false},
    };
    for (const auto& picture : pictures) {
        std::map<int, std::vector<std::uint8_t>> files;
        for (int parts : {0, 1, 3, 4, 5}) {
            SCOPED_TRACE(std::string(picture.name) + ", parts " + std::to_string(parts));
            PngSettings s = DefaultPngSettings(picture.image->bitCount());
            s.deflate = PngDeflate::kZlib, s.strategy = Z_DEFAULT_STRATEGY, s.level = 6, s.parts = parts;
            const std::string p = path("zparts.png");
            ASSERT_TRUE(WritePngWith(*picture.image, p.c_str(), s));
            Decoded d;
            ASSERT_TRUE(DecodePng(p, d));
            ExpectSamePixels(*picture.image, d);
            files[parts] = ReadAll(p);
        }
        SCOPED_TRACE(picture.name);
        if (picture.fourByDefault) {
            EXPECT_EQ(files[0], files[4]);
        }
        for (int parts : {3, 4, 5}) EXPECT_LE(files[parts].size(), files[1].size() + 1000) << parts << " parts";
    }
}

// Pictures on which one way of filtering and deflating is plainly the smallest: text glyphs over a
// plain page (unfiltered rows repeat exactly), window frames over a gradient (the row
// classification), camera-like grain and smooth shapes with a trace of noise (zlib band by band),
// a window over a wallpaper of soft noise (zlib with its photo bands run-length coded), a sparse
// desktop (zlib's level 9).
// The writer's trials on samples must find it, so its file is that way's byte for byte, and every
// file, whatever the trials pick, keeps every pixel.
std::unique_ptr<Image> Picture(int kind, int w, int h) {
    std::vector<std::uint8_t> bgr(std::size_t(w) * h * 3);
    unsigned seed = 5;
    auto next = [&] { return (seed = seed * 1103515245 + 12345) >> 16; };
    // Each channel off by one now and then, as a scaled photograph.
    auto soft = [&] { const unsigned r = next() % 4; return r < 2 ? 0 : r == 2 ? 1 : -1; };
    // One glyph row pattern of 9 columns, repeated along the line with its own shift per line.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &bgr[(std::size_t(y) * w + x) * 3];
            if (kind == 0) {
                const int line = y / 14, row = y % 14, col = (x + line * 5) % 9;
                const bool ink = row > 2 && row < 12 && ((col * 7 + row * 3) % 5 == 0 || (row == 6 && col < 7));
                p[0] = p[1] = p[2] = ink ? 30 : 250;
            } else if (kind == 1) {
                const bool frame = x % 97 < 2 || y % 61 < 2;
                p[0] = frame ? 10 : std::uint8_t(60 + y / 3), p[1] = frame ? 10 : std::uint8_t(90 + y / 4),
                p[2] = frame ? 10 : std::uint8_t(y / 2 + x / 64);
            } else if (kind == 4) {
                // A nearly empty page: a ruled line every 24 rows and a text cursor.
                const bool rule = y % 24 < 2, cursor = y >= 100 && y < 120 && x >= 300 && x < 302;
                p[0] = rule ? 128 : cursor ? 0 : 216, p[1] = rule ? 128 : cursor ? 0 : 233, p[2] = rule ? 128 : cursor ? 0 : 236;
            } else if (kind == 5) {
                // A window over a wallpaper of soft noise, which shows all round it.
                const bool window = x >= w / 16 && x < w * 7 / 8 && y >= h / 8 && y < h * 5 / 8;
                if (window) {
                    // Mostly blank, as windows are: a short line of text in every ninth line.
                    const int line = y / 14, row = y % 14, col = (x + line) % 9;
                    const bool ink = line % 9 == 0 && x < w / 4 && row > 2 && row < 12 && (col * 7 + row * 3) % 5 == 0;
                    p[0] = p[1] = p[2] = ink ? 20 : 240;
                } else {
                    // A gradient, softly noisy.
                    const int v = 60 + x / 12 + y / 20;
                    p[0] = std::uint8_t(v + soft()), p[1] = std::uint8_t(v + 90 + soft()), p[2] = std::uint8_t(v / 2 + 30 + soft());
                }
            } else if (kind == 6) {
                // A sparse desktop: a window with a title bar and a few lines of text on a plain
                // colour, its frame's rows repeating down the screen.
                const bool inside = x >= 100 && x < 420 && y >= 80 && y < 300;
                const bool frame = inside && (x < 102 || x >= 418 || y < 82 || y >= 298 || (y >= 98 && y < 100));
                const bool title = inside && y < 98;
                const int line = (y - 110) / 14, row = (y - 110) % 14, col = (x + line * 5) % 9;
                const bool ink = inside && y >= 110 && line < 6 && x >= 110 && x < 110 + 40 * (line + 2) &&
                                 row > 2 && row < 12 && ((col * 7 + row * 3) % 5 == 0 || (row == 6 && col < 7));
                const std::uint8_t b = frame ? 64 : title ? 160 : ink ? 20 : inside ? 240 : 165;
                const std::uint8_t g = frame ? 64 : title ? 90 : ink ? 20 : inside ? 240 : 110;
                const std::uint8_t r = frame ? 64 : title ? 40 : ink ? 20 : inside ? 240 : 58;
                p[0] = b, p[1] = g, p[2] = r;
            } else if (kind == 7) {
                // A plain desktop with a photo thumbnail near the top: a gradient with soft noise,
                // as in kind 5.
                const bool thumb = x >= 480 && x < 600 && y >= 24 && y < 114;
                const int v = 60 + x / 3 + y / 2;
                p[0] = thumb ? std::uint8_t(v + soft()) : 165, p[1] = thumb ? std::uint8_t(v + 40 + soft()) : 110,
                p[2] = thumb ? std::uint8_t(v / 2 + 30 + soft()) : 58;
            } else if (kind == 3) {
                // Smooth shapes with a trace of noise, as a photograph decoded from JPEG.
                const double v = 128 + 60 * std::sin(x / 37.0) * std::cos(y / 23.0) + 30 * std::sin((x + y) / 71.0);
                p[0] = std::uint8_t(v + int(next() % 3) - 1), p[1] = std::uint8_t(v * 0.8 + 20 + int(next() % 3) - 1),
                p[2] = std::uint8_t(255 - v + int(next() % 3) - 1);
            } else {
                const int base = 90 + (x / 40 + y / 30) % 60;
                p[0] = std::uint8_t(base + int(next() % 9) - 4), p[1] = std::uint8_t(base + 20 + int(next() % 9) - 4),
                p[2] = std::uint8_t(base - 30 + int(next() % 9) - 4);
            }
        }
    return Image::FromRows24(w, h, bgr.data(), std::ptrdiff_t(w) * 3);
}

TEST_F(ImageWriterTest, PngTrialsFindThePlainlySmallestWayAndKeepEveryPixel) {
    struct Case {
        const char* name;
        int kind;
        PngFilter filter;  // the way that wins plainly, or kAuto when the row classification does
        PngDeflate deflate;
        int level;  // of that way, 0 for the default
        int runs = 0;  // zlib's photo bands: 0 by texture, 1 all run-length coded, -1 either (within 0.1 %)
    };
    // On the nearly empty page zlib's level 9 finds the rows above behind the long runs: plainly
    // smaller than libdeflate's unfiltered rows at its level. On the sparse desktop it does the
    // same for the window's rows: 7 % smaller than the row classification through libdeflate.
    // Under the window the wallpaper's residues code smaller as runs than by Z_FILTERED's matches
    // (2.8 %); on grain and on the smooth shapes the two band rules come out the same or nearly.
    const Case cases[] = {{"text on a page", 0, PngFilter::kNone, PngDeflate::kLibdeflate, 0},
                          {"window frames over a gradient", 1, PngFilter::kAuto, PngDeflate::kLibdeflate, 0},
                          {"grain", 2, PngFilter::kAuto, PngDeflate::kZlib, 0, -1},
                          {"smooth shapes with a trace of noise", 3, PngFilter::kAuto, PngDeflate::kZlib, 0, -1},
                          {"a nearly empty page", 4, PngFilter::kNone, PngDeflate::kZlib, 9},
                          {"a window over soft noise", 5, PngFilter::kAuto, PngDeflate::kZlib, 0, 1},
                          {"a sparse desktop", 6, PngFilter::kAuto, PngDeflate::kZlib, 9}};
    auto written = [&](const Image& img, PngFilter f, PngDeflate d, int level = 0, bool runs = false) {
        PngSettings s = DefaultPngSettings(24);
        s.filter = f, s.deflate = d, s.runBands = runs;
        if (level) s.level = level;
        const std::string p = path("forced.png");
        EXPECT_TRUE(WritePngWith(img, p.c_str(), s));
        return ReadAll(p);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto img = Picture(c.kind, 640, 480);
        const std::string p = path("mine.png");
        ASSERT_TRUE(WritePng(*img, p.c_str()));
        const std::vector<std::uint8_t> mine = ReadAll(p);
        if (c.runs < 0) {
            const auto byTexture = written(*img, c.filter, c.deflate, c.level, false);
            const auto asRuns = written(*img, c.filter, c.deflate, c.level, true);
            EXPECT_TRUE(mine == byTexture || mine == asRuns);
            EXPECT_LE(mine.size(), std::min(byTexture.size(), asRuns.size()) * 1001 / 1000);
        } else if (c.filter != PngFilter::kAuto || c.deflate != PngDeflate::kLibdeflate) {
            EXPECT_EQ(mine, written(*img, c.filter, c.deflate, c.level, c.runs == 1));
        }
        // Never the way that loses plainly: the other filters through libdeflate.
        for (PngFilter other : {PngFilter::kNone, PngFilter::kEntropy, PngFilter::kPaeth})
            if (other != c.filter || c.deflate != PngDeflate::kLibdeflate) {
                EXPECT_LE(mine.size(), written(*img, other, PngDeflate::kLibdeflate).size() + 100);
            }
        Decoded d;
        ASSERT_TRUE(DecodePng(p, d));
        ExpectSamePixels(*img, d);
        // Heights around the trials' 16-row samples, and pictures too small for any.
        for (auto [w, h] : {std::pair{33, 17}, std::pair{5, 31}, std::pair{70, 33}, std::pair{3, 1}}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
            ExpectPngKeepsPixels(*Picture(c.kind, w, h), path("small.png"));
        }
    }
}

// zlib's run-length bands match only the byte before. Rows of one colour in them, left
// unfiltered, repeat no byte of the colour's three: beside a photo thumbnail on a plain desktop
// they came out as literals, the file 2.6 times the size of the entropy choice through libdeflate.
// Forced through those bands, in parts (their dictionaries are the bands before them) and in one
// stream, the picture must keep every pixel and stay no larger than that.
TEST_F(ImageWriterTest, PngRunLengthBandsOfRowsOfOneColourStaySmall) {
    auto img = Picture(7, 640, 480);
    PngSettings classified = DefaultPngSettings(24);
    classified.filter = PngFilter::kEntropy;
    const std::string ref = path("entropy.png");
    ASSERT_TRUE(WritePngWith(*img, ref.c_str(), classified));
    for (int parts : {0, 1}) {
        SCOPED_TRACE(std::to_string(parts) + " parts");
        PngSettings s = DefaultPngSettings(24);
        s.deflate = PngDeflate::kZlib, s.runBands = true, s.parts = parts;
        const std::string p = path("runs.png");
        ASSERT_TRUE(WritePngWith(*img, p.c_str(), s));
        EXPECT_LE(ReadAll(p).size(), ReadAll(ref).size());
        Decoded d;
        ASSERT_TRUE(DecodePng(p, d));
        ExpectSamePixels(*img, d);
    }
    // Narrow rows, down to one pixel, and bands of a row or two: every other row noise, the rest
    // of one colour, so that the bands are run-length coded with such rows in them.
    for (auto [w, h] : {std::pair{1, 40}, std::pair{2, 33}, std::pair{3, 2}, std::pair{30, 40}, std::pair{640, 1}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        std::vector<std::uint8_t> bgr(std::size_t(w) * h * 3, 90);
        unsigned seed = 7;
        for (int y = 0; y < h; y += 2)
            for (int i = 0; i < w * 3; ++i) bgr[std::size_t(y) * w * 3 + i] = std::uint8_t((seed = seed * 1103515245 + 12345) >> 16);
        auto small = Image::FromRows24(w, h, bgr.data(), std::ptrdiff_t(w) * 3);
        PngSettings s = DefaultPngSettings(24);
        s.deflate = PngDeflate::kZlib, s.runBands = true;
        const std::string p = path("small.png");
        ASSERT_TRUE(WritePngWith(*small, p.c_str(), s));
        Decoded d;
        ASSERT_TRUE(DecodePng(p, d));
        ExpectSamePixels(*small, d);
    }
}

std::unique_ptr<Image> Smooth(int w, int h) {
    std::vector<std::uint8_t> bgr(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &bgr[(std::size_t(y) * w + x) * 3];
            p[0] = std::uint8_t(40 + 3 * x), p[1] = std::uint8_t(200 - 2 * y), p[2] = std::uint8_t(100 + x + y);
        }
    return Image::FromRows24(w, h, bgr.data(), std::ptrdiff_t(w) * 3);
}

TEST_F(ImageWriterTest, JpegIsProgressiveWithTheQualityAsked) {
    auto img = Smooth(64, 48);
    std::uintmax_t lastSize = 0;
    double lastPsnr = 0;
    for (int q : {20, 40, 60, 80, 100}) {
        SCOPED_TRACE(q);
        const std::string p = path("a.jpg");
        ASSERT_TRUE(WriteJpeg(*img, p.c_str(), q));
        const std::vector<std::uint8_t> file = ReadAll(p);
        ASSERT_GE(file.size(), 4u);
        EXPECT_EQ(file[0], 0xFF);
        EXPECT_EQ(file[1], 0xD8);
        bool sof0 = false, sof2 = false;
        for (std::size_t i = 0; i + 1 < file.size(); ++i) {
            sof0 |= file[i] == 0xFF && file[i + 1] == 0xC0;
            sof2 |= file[i] == 0xFF && file[i + 1] == 0xC2;
        }
        EXPECT_FALSE(sof0) << "baseline frame marker";
        EXPECT_TRUE(sof2) << "progressive frame marker";
        Decoded d;
        bool progressive = false;
        ASSERT_TRUE(DecodeJpeg(p, d, progressive));
        EXPECT_TRUE(progressive);
        EXPECT_EQ(d.width, 64);
        EXPECT_EQ(d.height, 48);
        const double psnr = Psnr(*img, d);
        EXPECT_GT(file.size(), lastSize);
        EXPECT_GT(psnr, lastPsnr);
        lastSize = file.size();
        lastPsnr = psnr;
    }
    EXPECT_GT(lastPsnr, 30.0);
    // Out-of-range qualities are clamped, not refused; other depths are written from their colours.
    ASSERT_TRUE(img->to8());
    EXPECT_TRUE(WriteJpeg(*img, path("b.jpg").c_str(), 250));
    EXPECT_TRUE(WriteJpeg(*img, path("c.jpg").c_str(), -5));
    Decoded d;
    bool progressive = true;
    ASSERT_TRUE(DecodeJpeg(path("b.jpg"), d, progressive));
    EXPECT_GT(Psnr(*img, d), 30.0);
}

// libjpeg's encoder with its standard tables, from the same BGR rows.
bool StandardJpeg(const Image& img, const std::string& p, int quality) {
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) return false;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(img.width());
    c.image_height = JDIMENSION(img.height());
    c.input_components = 3;
    c.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<std::uint8_t> row(std::size_t(img.width()) * 3);
    while (c.next_scanline < c.image_height) {
        img.rowToBgr(int(c.next_scanline), row.data());
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return std::fclose(f) == 0;
}

// Every coefficient goes out once at full precision, so the file decodes to exactly the pixels of
// libjpeg's standard encode. The Huffman tables come from a sample of the block rows: rows the
// sample skipped, with symbols it never saw (noise below flat strips), still encode; a flat
// picture of more than 32767 luma blocks needs more than one run of empty blocks per band; sizes
// that are not whole MCUs have padding blocks in the DC scan only; large pictures are taken in
// stripes side by side (DC differences across their edges; 8-bit pictures through each stripe's
// own row buffer). Small pictures reuse the store of the one before: a larger one than any before,
// and a flat one after noise, must not see what the last left there. Thin lines at odd spacings
// (a small picture) make luma's bands split late the smaller, counted from segments whose first
// runs are made again. Where luma's lowest bit or two go in refinement scans of their own (faint grain,
// whose ones and minus ones that pays for; the noise at some qualities), blocks with nothing new at
// a bit but bits to correct (the bars below the grain) make runs whose pending correction bits
// fill libjpeg's limit many times.
TEST_F(ImageWriterTest, JpegDecodesToTheStandardEncodesPixels) {
    struct Case { int w, h; bool flat; bool to8 = false; bool grainAndBars = false; bool lines = false; };
    for (const Case& c : {Case{64, 300, false}, Case{1, 1, false}, Case{17, 15, false}, Case{300, 17, false},
                          Case{900, 600, false}, Case{600, 400, true}, Case{700, 400, false, false, false, true}, Case{2056, 1032, true}, Case{1000, 1001, false}, Case{1203, 777, false, true},
                          Case{1024, 1030, false, false, true}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        std::vector<std::uint8_t> bgr(std::size_t(c.w) * c.h * 3);
        unsigned seed = 3;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                for (int k = 0; k < 3; ++k) {
                    seed = seed * 1103515245 + 12345;
                    // Every eighth strip of 16 rows flat, the others noise.
                    const bool flat = c.flat || (y / 16) % 8 == 0;
                    std::uint8_t v = flat ? std::uint8_t(100 + 20 * k) : std::uint8_t(seed >> 16);
                    if (c.grainAndBars) v = y < c.h / 2 ? std::uint8_t(120 + (seed >> 16) % 7) : std::uint8_t(x % 8 < 4 ? 70 : 190);
                    // Thin lines at odd spacings, as text and window edges: values far along the
                    // zigzag; every sixteenth strip noise.
                    if (c.lines) v = (y / 16) % 16 == 3 ? std::uint8_t(seed >> 16) : std::uint8_t((x % 7 == 0 || y % 5 == 0 || (x + y) % 11 == 0) ? 30 : 220);
                    bgr[(std::size_t(y) * c.w + x) * 3 + k] = v;
                }
        auto img = Image::FromRows24(c.w, c.h, bgr.data(), std::ptrdiff_t(c.w) * 3);
        if (c.to8) {
            ASSERT_TRUE(img->to8());
        }
        for (int q : {20, 80, 100}) {
            SCOPED_TRACE(q);
            ASSERT_TRUE(WriteJpeg(*img, path("s.jpg").c_str(), q));
            ASSERT_TRUE(StandardJpeg(*img, path("r.jpg"), q));
            Decoded ours, standard;
            bool progressive = false;
            ASSERT_TRUE(DecodeJpeg(path("s.jpg"), ours, progressive));
            EXPECT_TRUE(progressive);
            ASSERT_TRUE(DecodeJpeg(path("r.jpg"), standard, progressive));
            EXPECT_EQ(ours.rgb, standard.rgb);
            if (c.flat) {
                EXPECT_LT(fs::file_size(path("s.jpg")), fs::file_size(path("r.jpg")) / 2);
            }
        }
    }
}

TEST_F(ImageWriterTest, AFailedWriteReportsFalseAndLeavesNoFile) {
    auto img = Sample(8, 8);
    const std::string missing = (dir_ / "no such folder" / "x").string();
    struct Row { const char* name; bool (*write)(const char*, ImageHandle); };
    const Row rows[] = {
        {"bmp", ImageWriteBmp},
        {"png", ImageWritePng},
        {"jpeg", [](const char* p, ImageHandle h) { return ImageWriteJpeg(p, h, 80); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(r.write(missing.c_str(), img.get()));
        EXPECT_FALSE(fs::exists(dir_ / "no such folder"));
        EXPECT_FALSE(r.write(path("none").c_str(), nullptr));
        EXPECT_FALSE(fs::exists(path("none")));
    }
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(ImageWriterTest, AnAbandonedImageFileIsRemoved) {
    const std::string p = path("partial.png");
    {
        ImageFile f(p.c_str());
        ASSERT_TRUE(f.isOpen());
        ASSERT_TRUE(f.write("\x89PNG", 4));
        EXPECT_FALSE(f.commit(false));  // the encoder gave up
    }
    EXPECT_FALSE(fs::exists(p));
    {
        ImageFile f(p.c_str());
        ASSERT_TRUE(f.write("abc", 3));
    }  // never committed
    EXPECT_FALSE(fs::exists(p));
    {
        ImageFile f(p.c_str());
        ASSERT_TRUE(f.write("abc", 3));
        EXPECT_TRUE(f.commit(true));
    }
    EXPECT_EQ(fs::file_size(p), 3u);
}

}  // namespace
}  // namespace zel
