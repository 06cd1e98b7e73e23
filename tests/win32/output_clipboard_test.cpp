// The packed DIB on the clipboard: what CF_DIB gives back is byte for byte the image's block, in
// full colour and reduced to 8 bits with its palette; no image leaves the clipboard as it was.
#include "output/clipboard_copy_win32.h"
#include "output/region_grabber_win32.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zel {
namespace {

// Each test copies an image or an area of a snapshot to the real clipboard, then reads the block
// back and compares it with the packed bytes of an image. The system may return a block larger
// than the one stored, so the tests check for a minimum size and trim before comparing. Refused
// copies are tested by putting a known text on the clipboard first and finding it there
// afterwards. The clipboard is shared by the whole session, so it is opened and closed again
// around each access.
std::vector<std::uint8_t> ClipboardBytes(UINT format) {
    std::vector<std::uint8_t> bytes;
    if (!OpenClipboard(nullptr)) return bytes;
    if (HANDLE data = GetClipboardData(format)) {
        if (const void* p = GlobalLock(data)) {
            bytes.assign(static_cast<const std::uint8_t*>(p), static_cast<const std::uint8_t*>(p) + GlobalSize(data));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return bytes;
}

// 7 x 5 BGR rows with 9 colours in a pattern: a region with few colours, as UI content has.
ImageHandle SmallImage() {
    std::vector<std::uint8_t> rows(7 * 5 * 3);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            std::uint8_t* p = &rows[std::size_t(y * 7 + x) * 3];
            // Blue takes 0, 100 or 200 and green 0, 90 or 180 while red is fixed, which gives the
            // 3 x 3 = 9 colours the palette test counts.
            p[0] = std::uint8_t((x % 3) * 100);
            p[1] = std::uint8_t((y % 3) * 90);
            p[2] = 0x40;
        }
    return ImageFromRows24(7, 5, rows.data(), 7 * 3);
}

// Copies header, palette and pixels as one block. The descriptor is read without a check, so the
// buffer must hold an image.
std::vector<std::uint8_t> Packed(const ImageBuffer& b) {
    const ImageDescriptor* d = b.descriptor();
    return {d->packedDib, d->packedDib + b.packedSize()};
}

TEST(ClipboardCopy, FullColorIsThePackedDibByteForByte) {
    ImageBuffer image;
    image.adopt(SmallImage());
    ASSERT_TRUE(CopyImageToClipboard(image, false));
    const auto expected = Packed(image);
    // A 40-byte header without palette, then 5 rows of 7 x 3 = 21 bytes, each padded to 24.
    EXPECT_EQ(expected.size(), 40u + 5u * 24u);
    auto got = ClipboardBytes(CF_DIB);
    ASSERT_GE(got.size(), expected.size());
    got.resize(expected.size());  // the system may round the block up
    EXPECT_EQ(got, expected);
}

TEST(ClipboardCopy, ReducedIsAnEightBitDibWithExactlyItsColors) {
    ImageBuffer image;
    image.adopt(SmallImage());
    // The reduced copy converts the image it is given, so the true colours have to come from a
    // second one.
    ImageBuffer original;
    original.adopt(SmallImage());
    ASSERT_TRUE(CopyImageToClipboard(image, true));
    auto got = ClipboardBytes(CF_DIB);
    ASSERT_GE(got.size(), 40u);
    DibHeader h;
    // Copied out, since a byte vector's data need not be aligned for the header.
    std::memcpy(&h, got.data(), sizeof h);
    EXPECT_EQ(h.bitCount, 8);
    EXPECT_EQ(h.compression, kBiRgb);
    EXPECT_EQ(h.width, 7);
    EXPECT_EQ(h.height, 5);
    EXPECT_EQ(h.clrUsed, 9u) << "the palette holds only the colours used";
    // 40 + 9 x 4 + 5 x 8 = 116 bytes: palette entries take 4 bytes and rows of 7 indices are
    // padded to 8.
    const std::size_t size = 40 + h.clrUsed * 4 + 5 * 8;
    ASSERT_GE(got.size(), size);
    // Every pixel through the palette is the original colour.
    const std::uint8_t* table = got.data() + 40;
    const std::uint8_t* pixels = table + h.clrUsed * 4;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            // Rows are stored bottom-up, so picture row 0 is the last one, at offset 4 x 8 = 32.
            const std::uint8_t index = pixels[std::size_t(4 - y) * 8 + std::size_t(x)];
            // Must stop the test here, because a larger index would read past the palette below.
            ASSERT_LT(index, h.clrUsed);
            const Rgb want = original.handle()->pixel(x, y);
            // Palette entries are stored blue, green, red and a reserved byte, hence the reversed
            // offsets.
            EXPECT_EQ((Rgb{table[index * 4 + 2], table[index * 4 + 1], table[index * 4]}), want)
                << "pixel " << x << ", " << y;
        }
    got.resize(image.packedSize());
    EXPECT_EQ(got, Packed(image));
}

void PutKeptText() {
    const char text[] = "kept";
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
    std::memcpy(GlobalLock(block), text, sizeof text);
    GlobalUnlock(block);
    // On success the system owns the block, so it is not freed here. The size of 5 includes the
    // terminating zero, which the text comparison relies on.
    ASSERT_NE(SetClipboardData(CF_TEXT, block), nullptr);
    CloseClipboard();
}

void ExpectKeptText() {
    const auto got = ClipboardBytes(CF_TEXT);
    ASSERT_GE(got.size(), 5u);
    EXPECT_STREQ(reinterpret_cast<const char*>(got.data()), "kept");
}

TEST(ClipboardCopy, NoImageLeavesTheClipboardAsItWas) {
    PutKeptText();
    ImageBuffer empty;
    EXPECT_FALSE(CopyImageToClipboard(empty, false));
    EXPECT_FALSE(CopyImageToClipboard(empty, true));
    ExpectKeptText();
}

// The full-colour copy skips the image: straight from the snapshot it must give the cut's bytes,
// row padding included, from 32-bit and 24-bit snapshots alike.
TEST(ClipboardCopy, AnAreaOfTheSnapshotIsTheCutsPackedDibByteForByte) {
    for (const int bits : {32, 24}) {
        SCOPED_TRACE(bits);
        HDC screen = GetDC(nullptr);
        DibSection snapshot;
        ASSERT_TRUE(snapshot.Create(screen, 40, 30, bits));
        ReleaseDC(nullptr, screen);
        for (int y = 0; y < snapshot.height; ++y)
            for (int x = 0; x < snapshot.width * snapshot.bytesPerPixel; ++x)
                snapshot.bits[std::size_t(y) * std::size_t(snapshot.stride) + std::size_t(x)] = std::uint8_t(x * 7 + y * 13);
        // Right and bottom are exclusive: a 7 x 5 area inside, the whole snapshot, and the single
        // pixel in the last corner.
        for (const Rect area : {Rect{3, 2, 10, 7}, Rect{0, 0, 40, 30}, Rect{39, 29, 40, 30}}) {
            ImageBuffer cut;
            cut.adopt(ImageCut(snapshot, area));
            ASSERT_FALSE(cut.empty());
            ASSERT_TRUE(CopyAreaToClipboard(snapshot, area));
            auto got = ClipboardBytes(CF_DIB);
            ASSERT_GE(got.size(), cut.packedSize());
            got.resize(cut.packedSize());
            EXPECT_EQ(got, Packed(cut)) << area.left << ", " << area.top;
        }
        // The copies above have replaced the clipboard's content, so the known text has to be put
        // back before the refusals.
        PutKeptText();
        // In turn: no width, a negative left edge, a right edge of 41 on a width of 40, and a
        // bottom edge of 31 on a height of 30. Areas that stick out are refused whole, not
        // clipped.
        for (const Rect area : {Rect{5, 5, 5, 9}, Rect{-1, 0, 4, 4}, Rect{30, 20, 41, 30}, Rect{0, 25, 4, 31}})
            EXPECT_FALSE(CopyAreaToClipboard(snapshot, area));
        ExpectKeptText();
    }
}

}  // namespace
}  // namespace zel
