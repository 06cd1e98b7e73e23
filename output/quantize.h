// Colour reduction of 24-bit BGR rows to at most 256 palette colours. With 256 colours or fewer the
// palette is exactly the image's colours. Otherwise a greedy merge (up to about a thousand colours)
// or a variance-splitting median cut seeds a weighted k-means on the colour histogram; small
// histograms are then polished on the error of whole palette colours, and colours that serve a few
// pixels are merged while the image stays near exact. No dithering, which would speckle flat UI
// areas. The palette lists the most used colour first: a PNG's background then shares index 0 with
// the zeros of rows filtered Up, and its Huffman code with them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "output/image.h"

namespace zel {

struct BgrRows {
    const std::uint8_t* top;  // first byte of the top row
    std::ptrdiff_t stride;  // from a row to the one below it; negative for bottom-up storage
    int width;
    int height;
};

struct Palette {
    int count = 0;
    std::array<Rgb, 256> colors{};
};

// Open-addressing table from a 24-bit colour key (B | G << 8 | R << 16) to a 32-bit value.
class ColorTable {
public:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;  // never a 24-bit key

    explicit ColorTable(int log2Capacity = 10);

    // Adds n to the key's value, inserting it with 0 first.
    void add(std::uint32_t key, std::uint32_t n) {
        std::uint32_t i = slot(key);
        while (slots_[i].key != key) {
            if (slots_[i].key == kEmpty) {
                insertAt(i, key, n);
                return;
            }
            i = (i + 1) & mask_;
        }
        slots_[i].value += n;
    }
    // The key's value; the key must be present.
    std::uint32_t at(std::uint32_t key) const {
        std::uint32_t i = slot(key);
        while (slots_[i].key != key) i = (i + 1) & mask_;
        return slots_[i].value;
    }
    // Asks for the key's slot ahead of its use: lookups of a grainy photo's colours miss the cache.
    void prefetch(std::uint32_t key) const { __builtin_prefetch(&slots_[slot(key)]); }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return slots_.size(); }
    std::uint32_t keyAt(std::size_t slotIndex) const { return slots_[slotIndex].key; }
    std::uint32_t& valueAt(std::size_t slotIndex) { return slots_[slotIndex].value; }

private:
    std::uint32_t slot(std::uint32_t key) const { return (key * 0x9E3779B1u) >> shift_; }
    void insertAt(std::uint32_t i, std::uint32_t key, std::uint32_t n);
    void grow();

    // Key and value side by side: a grainy photo's lookups miss the cache, once per slot this way.
    struct Slot {
        std::uint32_t key, value;
    };
    std::vector<Slot> slots_;
    std::uint32_t mask_ = 0;
    int shift_ = 0;
    std::size_t size_ = 0;
};

class ColorReducer {
public:
    // Reads the rows once to count colours and chooses the palette.
    explicit ColorReducer(const BgrRows& source);

    // Only colours that some pixel maps to, the most used first.
    const Palette& palette() const { return palette_; }
    // The palette holds every colour of the source, so the reduction loses nothing.
    bool exact() const { return exact_; }
    std::size_t sourceColors() const { return colorCount_; }

    // One palette index per pixel, into rows of width bytes.
    void mapRows(std::uint8_t* top, std::ptrdiff_t stride) const;

private:
    void choosePalette();

    BgrRows source_;
    ColorTable table_;  // colour -> count, then colour -> palette index
    bool prefetch_;  // see kAhead
    Palette palette_;
    std::size_t colorCount_ = 0;
    bool exact_ = false;
};

}  // namespace zel
