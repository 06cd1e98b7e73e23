// An image held as a packed DIB: a 40-byte BITMAPINFOHEADER, then the colour table (8 bit) or the
// three bit-field masks (16 bit), then bottom-up rows padded to 4 bytes. That block is exactly what
// CF_DIB takes and what follows the file header in a BMP file, so copies and writes need no
// repacking.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "shell/helper_math.h"

namespace zel {

static_assert(std::endian::native == std::endian::little, "the packed DIB is stored little-endian");

// BITMAPINFOHEADER field for field (no padding: every field sits on its natural alignment).
struct DibHeader {
    std::uint32_t size;  // 40
    std::int32_t width;
    std::int32_t height;  // positive: bottom-up rows
    std::uint16_t planes;  // 1
    std::uint16_t bitCount;  // 24, 16 or 8
    std::uint32_t compression;  // kBiRgb, or kBiBitfields for 16 bit
    std::uint32_t sizeImage;  // bytes of the rows
    std::int32_t xPelsPerMeter;
    std::int32_t yPelsPerMeter;
    std::uint32_t clrUsed;  // colour table entries (8 bit); 0 otherwise
    std::uint32_t clrImportant;
};
static_assert(sizeof(DibHeader) == 40);

inline constexpr std::uint32_t kBiRgb = 0;
inline constexpr std::uint32_t kBiBitfields = 3;

// Red, green, blue masks of a 16-bit image.
struct BitMasks {
    std::uint32_t red, green, blue;
    friend constexpr bool operator==(const BitMasks&, const BitMasks&) = default;
};
inline constexpr BitMasks kMasksR5G6B5 = {0xF800, 0x07E0, 0x001F};
inline constexpr BitMasks kMasksR5G5B5 = {0x7C00, 0x03E0, 0x001F};

// The three words that describe the current pixels. Its address stays the same for the life of
// the image; a conversion updates the words.
struct ImageDescriptor {
    std::uint32_t headerSize;  // size A: header plus colour table or masks
    std::uint32_t pixelSize;  // size B: the rows
    std::uint8_t* packedDib;  // headerSize + pixelSize bytes
};

struct Rgb {
    std::uint8_t r, g, b;
    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

// Largest side and block we accept: the block must fit a 32-bit size and a 32-bit process.
inline constexpr int kMaxImageSide = 32767;
inline constexpr std::uint64_t kMaxPackedSize = 0x7FFF0000;

class Image {
public:
    // A 24-bit image with every row zero; null when the size is not accepted or memory runs out.
    static std::unique_ptr<Image> Create24(int width, int height);
    // A 24-bit copy of width x height BGR pixels; top points at the top row, stride is the step
    // from a row to the one below it (negative for a bottom-up source). A source of 4 bytes per
    // pixel (blue, green, red, unused, as the display keeps them) loses the fourth byte.
    static std::unique_ptr<Image> FromRows24(int width, int height, const std::uint8_t* top, std::ptrdiff_t stride,
                                             int sourceBytesPerPixel = 3);
    // The packed DIB that FromRows24 would hold (header, then the rows bottom-up), written into
    // `size` bytes the caller holds: the clipboard's block is filled so, with no image in between.
    // PackedSize24 is the size it needs, 0 when the size is not accepted. False when the block is
    // too small or the source is not accepted.
    static std::uint32_t PackedSize24(int width, int height);
    static bool PackRows24(int width, int height, const std::uint8_t* top, std::ptrdiff_t stride,
                           int sourceBytesPerPixel, std::uint8_t* target, std::size_t size);

    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int bitCount() const { return bitCount_; }
    std::size_t stride() const { return stride_; }  // bytes per stored row, a multiple of 4
    DibHeader header() const;

    // Row y counted from the top.
    std::uint8_t* row(int y) { return pixels() + static_cast<std::size_t>(height_ - 1 - y) * stride_; }
    const std::uint8_t* row(int y) const { return pixels() + static_cast<std::size_t>(height_ - 1 - y) * stride_; }
    std::uint8_t* pixels() { return descriptor_.packedDib + descriptor_.headerSize; }
    const std::uint8_t* pixels() const { return descriptor_.packedDib + descriptor_.headerSize; }

    const ImageDescriptor& descriptor() const { return descriptor_; }
    std::uint32_t packedSize() const { return descriptor_.headerSize + descriptor_.pixelSize; }

    // 8 bit: the colour table.
    int paletteSize() const;
    Rgb paletteEntry(int index) const;
    // 16 bit: the masks.
    BitMasks masks() const;

    // In place; on failure the image is unchanged. Converting to the depth held is a no-op.
    bool to24();
    // Masks must be non-empty, contiguous, disjoint and within 16 bits; each channel is rounded to
    // its nearest level.
    bool to16(const BitMasks& masks);
    // At most 256 colours; exactly the image's colours when it has no more than 256.
    bool to8();

    // Row y (from the top) as width BGR triples, whatever the depth.
    void rowToBgr(int y, std::uint8_t* out) const;
    // Pixel (x, y from the top) as RGB, whatever the depth; for tests and checks, not for loops.
    Rgb pixel(int x, int y) const;

private:
    Image() = default;
    // A 24-bit image with its header; the rows are not initialised except their padding.
    static std::unique_ptr<Image> Blank24(int width, int height);
    // Allocates a block for the depth; the rows are not initialised except their padding.
    static std::unique_ptr<std::uint8_t[]> Allocate(int width, int height, int bitCount, std::uint32_t tableBytes,
                                                    std::uint32_t& headerSize, std::uint32_t& pixelSize,
                                                    std::size_t& stride);
    void adopt(std::unique_ptr<std::uint8_t[]> block, int bitCount, std::uint32_t headerSize, std::uint32_t pixelSize,
               std::size_t stride);
    void writeHeader(std::uint32_t compression, std::uint32_t clrUsed);
    std::unique_ptr<Image> clone() const;
    // Takes the other image's block; both have the same size.
    void takeOver(Image& other);

    std::unique_ptr<std::uint8_t[]> block_;
    ImageDescriptor descriptor_{};
    int width_ = 0;
    int height_ = 0;
    int bitCount_ = 0;
    std::size_t stride_ = 0;
};

// Bytes per stored row for a width and depth: the program's one stride (RowStride).
constexpr std::size_t DibStride(int width, int bitCount) { return static_cast<std::size_t>(RowStride(width, bitCount)); }

}  // namespace zel
