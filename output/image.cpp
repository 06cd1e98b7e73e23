/*
 * Builds packed DIB blocks and fills them from pixel rows, either in memory an image owns or in
 * memory the caller holds. Blank24 runs Allocate, adopt and writeHeader in that order: Allocate
 * checks the size and yields the block, adopt makes it the image's own, and writeHeader reads the
 * members adopt has set. FromRows24 and PackRows24 share the header, padding and row helpers, so
 * equal pixels give equal bytes on both paths. Refused sizes come back as null, 0 or false.
 */
#include "output/image.h"

#include <bit>
#include <cstring>
#include <new>

namespace zel {
namespace {

constexpr std::uint32_t kHeaderBytes = sizeof(DibHeader);

// The padding at the end of each row is part of what goes to files and the clipboard: kept zero
// so the same pixels always give the same bytes.
void ZeroRowPadding(std::uint8_t* pixels, int width, int height, int bitCount, std::size_t stride) {
    // Rounds the row's bits up to whole bytes: 5 pixels at 24 bits use 15 bytes of a 16-byte row,
    // leaving one to clear.
    const std::size_t used = (static_cast<std::size_t>(width) * bitCount + 7) / 8;
    if (used < stride)
        for (int y = 0; y < height; ++y, pixels += stride) std::memset(pixels + used, 0, stride - used);
}

}  // namespace

std::unique_ptr<std::uint8_t[]> Image::Allocate(int width, int height, int bitCount, std::uint32_t tableBytes,
                                                std::uint32_t& headerSize, std::uint32_t& pixelSize,
                                                std::size_t& stride) {
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return nullptr;
    const std::uint64_t rowBytes = DibStride(width, bitCount);
    const std::uint64_t rows = rowBytes * static_cast<std::uint64_t>(height);
    // Compared in 64 bits before the narrowing below: 32767 x 32767 at 24 bits takes about 3.2
    // billion bytes and is refused here, though both sides pass.
    if (kHeaderBytes + tableBytes + rows > kMaxPackedSize) return nullptr;
    headerSize = kHeaderBytes + tableBytes;
    pixelSize = static_cast<std::uint32_t>(rows);
    stride = static_cast<std::size_t>(rowBytes);
    // The rows stay uninitialised, so the caller has to write every pixel before anything reads
    // them.
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[headerSize + pixelSize]);
    if (!block) return nullptr;
    // Covers the colour table or masks as well as the header; the caller fills those in.
    std::memset(block.get(), 0, headerSize);
    ZeroRowPadding(block.get() + headerSize, width, height, bitCount, stride);
    return block;
}

// Assigning block_ frees the block held before, so a conversion must finish reading its old rows
// before it calls this. Width and height are left alone, and the header inside the block is not
// written here.
void Image::adopt(std::unique_ptr<std::uint8_t[]> block, int bitCount, std::uint32_t headerSize,
                  std::uint32_t pixelSize, std::size_t stride) {
    block_ = std::move(block);
    bitCount_ = bitCount;
    stride_ = stride;
    descriptor_.headerSize = headerSize;
    descriptor_.pixelSize = pixelSize;
    descriptor_.packedDib = block_.get();
}

namespace {

// Fields not set below stay zero through the braces. The header is built locally and copied, so
// target needs no alignment.
void PutHeader(std::uint8_t* target, int width, int height, int bitCount, std::uint32_t compression,
               std::uint32_t pixelSize, std::uint32_t clrUsed) {
    DibHeader h{};
    h.size = kHeaderBytes;
    h.width = width;
    h.height = height;
    h.planes = 1;
    h.bitCount = static_cast<std::uint16_t>(bitCount);
    h.compression = compression;
    h.sizeImage = pixelSize;
    h.clrUsed = clrUsed;
    std::memcpy(target, &h, sizeof h);
}

}  // namespace

// Takes depth and row size from the members, so it must follow adopt; run earlier, it would
// describe the previous block.
void Image::writeHeader(std::uint32_t compression, std::uint32_t clrUsed) {
    PutHeader(block_.get(), width_, height_, bitCount_, compression, descriptor_.pixelSize, clrUsed);
}

std::unique_ptr<Image> Image::Blank24(int width, int height) {
    std::uint32_t headerSize = 0, pixelSize = 0;
    std::size_t stride = 0;
    auto block = Allocate(width, height, 24, 0, headerSize, pixelSize, stride);
    if (!block) return nullptr;
    std::unique_ptr<Image> image(new (std::nothrow) Image);
    if (!image) return nullptr;
    image->width_ = width;
    image->height_ = height;
    image->adopt(std::move(block), 24, headerSize, pixelSize, stride);
    image->writeHeader(kBiRgb, 0);
    return image;
}

std::unique_ptr<Image> Image::Create24(int width, int height) {
    auto image = Blank24(width, height);
    if (image) std::memset(image->pixels(), 0, image->descriptor_.pixelSize);
    return image;
}

namespace {

// Rows from the top row down into a 24-bit bottom-up block whose row padding is already zero.
void PackRows(int width, int height, const std::uint8_t* top, std::ptrdiff_t stride, int sourceBytesPerPixel,
              std::uint8_t* bottomRow, std::size_t targetStride) {
    const std::size_t used = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = top + y * stride;
        // Flips the order: with height 3, source rows 0, 1, 2 land in stored rows 2, 1, 0.
        std::uint8_t* to = bottomRow + static_cast<std::size_t>(height - 1 - y) * targetStride;
        if (sourceBytesPerPixel == 3) {
            std::memcpy(to, from, used);
            continue;
        }
        // Four pixels as three words: a byte at a time costs the cut twice a plain copy.
        static_assert(std::endian::native == std::endian::little);
        int x = 0;
        // Each pass reads 16 bytes and writes 12, so it runs only while four whole pixels remain;
        // a width of 7 gives one pass and leaves three pixels.
        for (; x + 4 <= width; x += 4, from += 16, to += 12) {
            std::uint32_t p[4];
            std::memcpy(p, from, sizeof p);
            // Each source word has blue in its low byte and the unused byte on top. The output
            // bytes are B0 G0 R0 B1, G1 R1 B2 G2, R2 B3 G3 R3; the masks and shifts discard the
            // unused bytes.
            const std::uint32_t q[3] = {(p[0] & 0xFFFFFFu) | (p[1] << 24), ((p[1] >> 8) & 0xFFFFu) | (p[2] << 16),
                                        ((p[2] >> 16) & 0xFFu) | (p[3] << 8)};
            std::memcpy(to, q, sizeof q);
        }
        // The last 0 to 3 pixels go byte by byte, since a full group would run past the row.
        for (; x < width; ++x, from += 4, to += 3) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
}

}  // namespace

std::unique_ptr<Image> Image::FromRows24(int width, int height, const std::uint8_t* top, std::ptrdiff_t stride,
                                         int sourceBytesPerPixel) {
    if (top == nullptr || (sourceBytesPerPixel != 3 && sourceBytesPerPixel != 4)) return nullptr;
    auto image = Blank24(width, height);
    // Allocate has zeroed the row padding.
    if (image) PackRows(width, height, top, stride, sourceBytesPerPixel, image->pixels(), image->stride_);
    return image;
}

// Applies the limits of Allocate with no table, so both accept the same sizes. A 2 x 2 image needs
// 40 + 2 * 8 = 56 bytes.
std::uint32_t Image::PackedSize24(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return 0;
    const std::uint64_t size = kHeaderBytes + DibStride(width, 24) * static_cast<std::uint64_t>(height);
    return size > kMaxPackedSize ? 0 : static_cast<std::uint32_t>(size);
}

bool Image::PackRows24(int width, int height, const std::uint8_t* top, std::ptrdiff_t stride,
                       int sourceBytesPerPixel, std::uint8_t* target, std::size_t size) {
    const std::uint32_t needed = PackedSize24(width, height);
    // Everything is checked before the first write, so a false result leaves target untouched.
    if (!top || !target || needed == 0 || size < needed || (sourceBytesPerPixel != 3 && sourceBytesPerPixel != 4))
        return false;
    const std::size_t rowBytes = DibStride(width, 24);
    PutHeader(target, width, height, 24, kBiRgb, needed - kHeaderBytes, 0);
    std::uint8_t* pixels = target + kHeaderBytes;
    // The caller's block may hold old data, and PackRows writes only the 3 * width used bytes of a
    // row.
    ZeroRowPadding(pixels, width, height, 24, rowBytes);
    PackRows(width, height, top, stride, sourceBytesPerPixel, pixels, rowBytes);
    return true;
}

DibHeader Image::header() const {
    DibHeader h;
    std::memcpy(&h, descriptor_.packedDib, sizeof h);
    return h;
}

int Image::paletteSize() const { return bitCount_ == 8 ? static_cast<int>(header().clrUsed) : 0; }

// The index is not checked here; callers compare it with paletteSize first. Entry 2 starts at byte
// 40 + 8 = 48.
Rgb Image::paletteEntry(int index) const {
    const std::uint8_t* q = descriptor_.packedDib + kHeaderBytes + 4 * index;  // RGBQUAD: B, G, R, 0
    return {q[2], q[1], q[0]};
}

BitMasks Image::masks() const {
    BitMasks m{};
    // Other depths give three zero masks, which the conversions refuse as empty.
    if (bitCount_ != 16) return m;
    std::memcpy(&m, descriptor_.packedDib + kHeaderBytes, sizeof m);
    return m;
}

}  // namespace zel
