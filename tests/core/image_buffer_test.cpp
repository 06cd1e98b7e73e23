/*
 * Takes an ImageBuffer through its life: it adopts an image, converts it in place, writes it to
 * disk and lets it go. A write may convert the held image first, so the tests read the depth back
 * from the handle to learn what a format code or file name chose. JPEG quality is checked by
 * comparing file sizes with a reference written directly at a known quality. The fixture gives
 * each test its own empty temporary folder, so file checks see one test's output.
 */
#include "output/image_buffer.h"

#include <png.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "output/image_writer.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// Byte i is i * 13 + i / 7 cut to 8 bits, so i = 20 gives 262, stored as 6. The vector dies on
// return, so the image must hold its own copy of the rows.
ImageHandle Gradient(int w, int h) {
    std::vector<std::uint8_t> bgr(std::size_t(w) * h * 3);
    for (std::size_t i = 0; i < bgr.size(); ++i) bgr[i] = std::uint8_t(i * 13 + i / 7);
    return ImageFromRows24(w, h, bgr.data(), std::ptrdiff_t(w) * 3);
}

class ImageBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zel-buffer-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what a run that stopped before TearDown may have left; an old file would upset
        // the checks that none exists.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

TEST_F(ImageBufferTest, EmptyBufferDoesNothing) {
    ImageBuffer b;
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(b.descriptor(), nullptr);
    EXPECT_EQ(b.packedSize(), 0u);
    EXPECT_FALSE(b.convert(kDepth8Index));
    EXPECT_FALSE(b.write(path("a.bmp").c_str(), kFormatBmp));
    EXPECT_FALSE(fs::exists(path("a.bmp")));
    // Unlinked, the JPEG qualities are the first-run ones.
    EXPECT_EQ((std::array<int, 4>{b.quality(0), b.quality(1), b.quality(2), b.quality(3)}),
              (std::array<int, 4>{80, 60, 40, 20}));
    b.adopt(nullptr);
    EXPECT_TRUE(b.empty());
}

TEST_F(ImageBufferTest, ConvertByDepthBits) {
    // The masks are compared for 16-bit rows alone. The rows share one buffer, so each conversion
    // starts from the depth the row before left.
    struct Row { FormatCode bits; int bitCount; BitMasks masks; };
    const Row rows[] = {
        {kDepth16R5G6B5, 16, kMasksR5G6B5}, {kDepth16R5G5B5, 16, kMasksR5G5B5}, {kDepth8Index, 8, {}},
        {kDepth24, 24, {}}, {kFormatPng | kDepth16R5G6B5, 16, kMasksR5G6B5}, {0x33, 24, {}},
    };
    ImageBuffer b;
    b.adopt(Gradient(9, 4));
    const ImageDescriptor* d = b.descriptor();
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.bits));
        ASSERT_TRUE(b.convert(r.bits));
        EXPECT_EQ(b.handle()->bitCount(), r.bitCount);
        if (r.bitCount == 16) {
            EXPECT_EQ(b.handle()->masks(), r.masks);
        }
        // The pointer taken before the loop must stay good through each conversion; only what it
        // points to changes.
        EXPECT_EQ(b.descriptor(), d);
        EXPECT_EQ(b.packedSize(), d->headerSize + d->pixelSize);
    }
}

TEST_F(ImageBufferTest, WriteByCodeConvertsThenWrites) {
    ImageBuffer b;
    b.adopt(Gradient(20, 10));
    // JPEG from an 8-bit image: converted to 24 bit first.
    ASSERT_TRUE(b.convert(kDepth8Index));
    ASSERT_TRUE(b.write(path("a.jpg").c_str(), 0x32));
    EXPECT_EQ(b.handle()->bitCount(), 24);
    // Slot 2 of the linked record is the quality used.
    Settings settings = Settings::FirstRunValues();
    settings.jpegQuality[2] = 95;
    b.linkSettings(&settings);
    ASSERT_TRUE(b.write(path("q95.jpg").c_str(), 0x32));
    // The write above left the image at 24 bit, so the reference is made from the same pixels and
    // the sizes differ only if the quality does.
    ASSERT_TRUE(WriteJpeg(*b.handle(), path("ref95.jpg").c_str(), 95));
    EXPECT_EQ(fs::file_size(path("q95.jpg")), fs::file_size(path("ref95.jpg")));

    ASSERT_TRUE(b.write(path("a.bmp").c_str(), 0x14));
    EXPECT_EQ(b.handle()->bitCount(), 16);
    // A BMP file is a 14-byte file header followed by the packed block.
    EXPECT_EQ(fs::file_size(path("a.bmp")), 14 + b.packedSize());
}

TEST_F(ImageBufferTest, TypeFromTheFileNameWhenTheCodeHasNone) {
    struct Row { const char* name; bool ok; int bitCount; };
    const Row rows[] = {
        {"shot.png", true, 8},  // 8-bit PNG
        {"shot.BMP", true, 24},  // 24-bit BMP
        {"shot.jpeg", true, 24},  // JPEG, slot 1
        {"shot.gif", false, -1},
        {"shot", false, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ImageBuffer b;
        b.adopt(Gradient(12, 6));
        EXPECT_EQ(b.write(path(r.name).c_str(), kFormatTypeFromName), r.ok);
        EXPECT_EQ(fs::exists(path(r.name)), r.ok);
        if (r.ok) {
            EXPECT_EQ(b.handle()->bitCount(), r.bitCount);
        }
    }
    // The JPEG by name used slot 1's quality.
    ImageBuffer b;
    // The same gradient as in the loop, in a buffer with no linked settings, so quality(1) is the
    // first-run 60.
    b.adopt(Gradient(12, 6));
    ASSERT_TRUE(WriteJpeg(*b.handle(), path("slot1.jpg").c_str(), b.quality(1)));
    EXPECT_EQ(fs::file_size(path("shot.jpeg")), fs::file_size(path("slot1.jpg")));
    // And the PNG by name is indexed.
    png_image img;
    // libpng's simplified API wants the structure zeroed and its version set before the read
    // begins.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, path("shot.png").c_str()));
    EXPECT_TRUE(img.format & PNG_FORMAT_FLAG_COLORMAP);
    // No finishing read follows, so what the header read allocated is released here.
    png_image_free(&img);
}

TEST_F(ImageBufferTest, AFailedWriteIsNotASave) {
    ImageBuffer b;
    b.adopt(Gradient(4, 4));
    // The parent folder does not exist, so the file cannot be created, and the write must not
    // create the folder either.
    const std::string p = (dir_ / "missing" / "img0000.png").string();
    EXPECT_FALSE(b.write(p.c_str(), 0x2C));
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
    EXPECT_FALSE(b.empty()) << "the image stays for the next try";
}

TEST_F(ImageBufferTest, AdoptFreesThePreviousImage) {
    ImageBuffer b;
    b.adopt(Gradient(4, 4));
    b.adopt(Gradient(6, 2));  // the sanitizer build reports a leak if the first is kept
    EXPECT_EQ(b.handle()->width(), 6);
    EXPECT_EQ(b.descriptor(), ImageDescribe(b.handle()));
    b.free();
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(b.descriptor(), nullptr);
}

}  // namespace
}  // namespace zel
