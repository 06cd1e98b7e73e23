// Depth conversions of Image. Every loop walks rows by pointer and looks channels up in small
// tables, so a frame converts in a few milliseconds.
#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "output/image.h"
#include "output/quantize.h"

namespace zel {
namespace {

constexpr std::uint32_t kHeaderBytes = sizeof(DibHeader);

struct Channel {
    int shift;
    std::uint32_t max;  // highest level
};

// Splits a mask into its shift and highest level: 0x07E0 gives shift 5 and max 63, and 63 & 64 is
// 0, so it passes; 0x0500 gives max 5, and 5 & 6 is 4, so its gap is refused. Zero is refused
// first because a shift by 32 would be undefined.
bool ChannelOf(std::uint32_t mask, Channel& c) {
    if (mask == 0 || mask > 0xFFFF) return false;
    c.shift = std::countr_zero(mask);
    c.max = mask >> c.shift;
    return (c.max & (c.max + 1)) == 0;  // contiguous
}

// Fills c in the order red, green, blue, which the callers index by. The pairwise tests refuse
// masks that share a bit.
bool ChannelsOf(const BitMasks& m, Channel c[3]) {
    if (!ChannelOf(m.red, c[0]) || !ChannelOf(m.green, c[1]) || !ChannelOf(m.blue, c[2])) return false;
    return (m.red & m.green) == 0 && (m.red & m.blue) == 0 && (m.green & m.blue) == 0;
}

// Level to 8 bits, to the nearest value.
std::vector<std::uint8_t> ExpandTable(const Channel& c) {
    std::vector<std::uint8_t> t(c.max + 1);
    // Adding half of max before the division rounds to nearest: with max 31, level 16 gives (4080
    // + 15) / 31 = 132, and the ends land on exactly 0 and 255.
    for (std::uint32_t l = 0; l <= c.max; ++l) t[l] = std::uint8_t((l * 255 + c.max / 2) / c.max);
    return t;
}

inline std::uint32_t Load16(const std::uint8_t* p) { return p[0] | (std::uint32_t(p[1]) << 8); }

}  // namespace

// A deep copy with a block of its own, on which a two-step conversion can fail without harm. Short
// memory gives null here, not a throw.
std::unique_ptr<Image> Image::clone() const {
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[packedSize()]);
    std::unique_ptr<Image> copy(new (std::nothrow) Image);
    if (!block || !copy) return nullptr;
    std::memcpy(block.get(), descriptor_.packedDib, packedSize());
    copy->width_ = width_;
    copy->height_ = height_;
    copy->adopt(std::move(block), bitCount_, descriptor_.headerSize, descriptor_.pixelSize, stride_);
    return copy;
}

// Width and height are not carried over, so this only suits a copy of the same image. Afterwards
// other has no block, though its descriptor still holds the address; the callers let it go at
// once.
void Image::takeOver(Image& other) {
    adopt(std::move(other.block_), other.bitCount_, other.descriptor_.headerSize, other.descriptor_.pixelSize,
          other.stride_);
}

bool Image::to24() {
    if (bitCount_ == 24) return true;
    std::uint32_t headerSize = 0, pixelSize = 0;
    std::size_t stride = 0;
    // The new block is filled beside the old one and adopted only at the end, so each return of
    // false before that leaves the image untouched.
    auto block = Allocate(width_, height_, 24, 0, headerSize, pixelSize, stride);
    if (!block) return false;
    std::uint8_t* dstPixels = block.get() + headerSize;
    const std::uint8_t* srcPixels = pixels();
    if (bitCount_ == 16) {
        Channel c[3];
        if (!ChannelsOf(masks(), c)) return false;
        const auto tr = ExpandTable(c[0]), tg = ExpandTable(c[1]), tb = ExpandTable(c[2]);
        for (int y = 0; y < height_; ++y) {
            // Source and target are both walked in stored order, bottom row first, so no row is
            // flipped; only the two strides differ.
            const std::uint8_t* s = srcPixels + std::size_t(y) * stride_;
            std::uint8_t* d = dstPixels + std::size_t(y) * stride;
            for (int x = 0; x < width_; ++x, s += 2, d += 3) {
                const std::uint32_t v = Load16(s);
                d[0] = tb[(v >> c[2].shift) & c[2].max];
                d[1] = tg[(v >> c[1].shift) & c[1].max];
                d[2] = tr[(v >> c[0].shift) & c[0].max];
            }
        }
    } else if (bitCount_ == 8) {
        // Indexes past the table read as black rather than past the block.
        std::uint8_t table[256][3] = {};
        const int n = paletteSize();
        // A table entry is four bytes, blue, green, red and a spare one, so its first three are
        // already a 24-bit pixel.
        for (int i = 0; i < n && i < 256; ++i) std::memcpy(table[i], descriptor_.packedDib + kHeaderBytes + 4 * i, 3);
        for (int y = 0; y < height_; ++y) {
            const std::uint8_t* s = srcPixels + std::size_t(y) * stride_;
            std::uint8_t* d = dstPixels + std::size_t(y) * stride;
            for (int x = 0; x < width_; ++x, d += 3) std::memcpy(d, table[s[x]], 3);
        }
    } else {
        return false;
    }
    // The source pointers are into the old block, so adopt must wait until the loops are done. It
    // also comes before writeHeader, which is passed only the compression and the colour count.
    adopt(std::move(block), 24, headerSize, pixelSize, stride);
    writeHeader(kBiRgb, 0);
    return true;
}

bool Image::to16(const BitMasks& m) {
    Channel c[3];
    if (!ChannelsOf(m, c)) return false;
    if (bitCount_ == 16 && masks() == m) return true;
    // An 8-bit image and a 16-bit one with other masks both come here. The copy is 24 bit by the
    // time its own to16 runs, so the recursion goes one level deep.
    if (bitCount_ != 24) {
        // Through full colour, on a copy, so that a failure leaves this image as it was.
        std::unique_ptr<Image> copy = clone();
        if (!copy || !copy->to24() || !copy->to16(m)) return false;
        takeOver(*copy);
        return true;
    }
    // Each table holds levels already shifted into place, so a pixel is three lookups joined by
    // OR; that is exact because the masks are disjoint. With max 31, value 4 gives (124 + 127) /
    // 255 = 0 and 5 gives (155 + 127) / 255 = 1.
    std::uint16_t lr[256], lg[256], lb[256];
    for (std::uint32_t v = 0; v < 256; ++v) {
        // Nearest level, not truncation: 0..255 onto 0..max with halves going up.
        lr[v] = std::uint16_t(((v * c[0].max + 127) / 255) << c[0].shift);
        lg[v] = std::uint16_t(((v * c[1].max + 127) / 255) << c[1].shift);
        lb[v] = std::uint16_t(((v * c[2].max + 127) / 255) << c[2].shift);
    }
    std::uint32_t headerSize = 0, pixelSize = 0;
    std::size_t stride = 0;
    auto block = Allocate(width_, height_, 16, sizeof(BitMasks), headerSize, pixelSize, stride);
    if (!block) return false;
    // The masks take the place of a colour table, directly after the header, and their 12 bytes
    // were counted in the table size given to Allocate.
    std::memcpy(block.get() + kHeaderBytes, &m, sizeof m);
    std::uint8_t* dstPixels = block.get() + headerSize;
    const std::uint8_t* srcPixels = pixels();
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* s = srcPixels + std::size_t(y) * stride_;
        std::uint8_t* d = dstPixels + std::size_t(y) * stride;
        for (int x = 0; x < width_; ++x, s += 3, d += 2) {
            const std::uint32_t v = lb[s[0]] | lg[s[1]] | lr[s[2]];
            // Low byte first, the order Load16 reads back.
            d[0] = std::uint8_t(v);
            d[1] = std::uint8_t(v >> 8);
        }
    }
    adopt(std::move(block), 16, headerSize, pixelSize, stride);
    writeHeader(kBiBitfields, 0);
    return true;
}

bool Image::to8() {
    if (bitCount_ == 8) return true;
    if (bitCount_ != 24) {
        std::unique_ptr<Image> copy = clone();
        if (!copy || !copy->to24() || !copy->to8()) return false;
        takeOver(*copy);
        return true;
    }
    // Rows are stored bottom-up, so row(0) is the last one in memory and the step to the row below
    // it is negative.
    const std::ptrdiff_t srcStep = -static_cast<std::ptrdiff_t>(stride_);
    const ColorReducer reducer(BgrRows{row(0), srcStep, width_, height_});
    const Palette& palette = reducer.palette();
    std::uint32_t headerSize = 0, pixelSize = 0;
    std::size_t stride = 0;
    // The table has just as many entries as the palette, not a fixed 256: two colours take 8
    // bytes, and the rows start right after them.
    auto block = Allocate(width_, height_, 8, 4 * std::uint32_t(palette.count), headerSize, pixelSize, stride);
    if (!block) return false;
    std::uint8_t* table = block.get() + kHeaderBytes;
    for (int i = 0; i < palette.count; ++i) {
        const Rgb& c = palette.colors[std::size_t(i)];
        table[4 * i] = c.b, table[4 * i + 1] = c.g, table[4 * i + 2] = c.r, table[4 * i + 3] = 0;
    }
    // The top row goes last in the block: with 3 rows of stride 8 it starts at byte 16 of the
    // rows, and the negative step leads on to 8 and 0.
    std::uint8_t* top = block.get() + headerSize + std::size_t(height_ - 1) * stride;
    reducer.mapRows(top, -static_cast<std::ptrdiff_t>(stride));
    adopt(std::move(block), 8, headerSize, pixelSize, stride);
    // The count has to be written for a short table, since 0 in this field means a full 256
    // entries at 8 bit.
    writeHeader(kBiRgb, std::uint32_t(palette.count));
    return true;
}

// Writes exactly width * 3 bytes to out, without the padding of a stored row. Unusable masks give
// a black row, as there is no result to report them by.
void Image::rowToBgr(int y, std::uint8_t* out) const {
    const std::uint8_t* s = row(y);
    if (bitCount_ == 24) {
        std::memcpy(out, s, std::size_t(width_) * 3);
    } else if (bitCount_ == 8) {
        const int n = paletteSize();
        for (int x = 0; x < width_; ++x, out += 3) {
            const Rgb c = s[x] < n ? paletteEntry(s[x]) : Rgb{0, 0, 0};
            out[0] = c.b, out[1] = c.g, out[2] = c.r;
        }
    } else if (bitCount_ == 16) {
        Channel c[3];
        if (!ChannelsOf(masks(), c)) {
            std::memset(out, 0, std::size_t(width_) * 3);
            return;
        }
        // These tables are built anew on every call, so for a whole image to24 does less work per
        // row.
        const auto tr = ExpandTable(c[0]), tg = ExpandTable(c[1]), tb = ExpandTable(c[2]);
        for (int x = 0; x < width_; ++x, s += 2, out += 3) {
            const std::uint32_t v = Load16(s);
            out[0] = tb[(v >> c[2].shift) & c[2].max];
            out[1] = tg[(v >> c[1].shift) & c[1].max];
            out[2] = tr[(v >> c[0].shift) & c[0].max];
        }
    }
}

// The coordinates are not checked; the caller keeps them inside the image.
Rgb Image::pixel(int x, int y) const {
    const std::uint8_t* p = row(y);
    switch (bitCount_) {
        case 24: return {p[3 * x + 2], p[3 * x + 1], p[3 * x]};
        case 8: {
            const int i = p[x];
            return i < paletteSize() ? paletteEntry(i) : Rgb{0, 0, 0};
        }
        case 16: {
            Channel c[3];
            if (!ChannelsOf(masks(), c)) return {0, 0, 0};
            const std::uint32_t v = Load16(p + 2 * x);
            // The same rounding as ExpandTable, worked out for one level, so a pixel read here
            // equals the one to24 would store.
            auto level = [&](const Channel& ch) {
                return std::uint8_t((((v >> ch.shift) & ch.max) * 255 + ch.max / 2) / ch.max);
            };
            return {level(c[0]), level(c[1]), level(c[2])};
        }
        default: return {0, 0, 0};
    }
}

}  // namespace zel
