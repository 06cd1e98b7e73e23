// The stream of parts deflated side by side must read back as one zlib stream, whatever each
// part's last block and its last bit happen to be.
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "output/deflate_parts.h"

namespace zel {
namespace {

std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>& stream, std::size_t expected) {
    std::vector<std::uint8_t> out(expected + 1);
    uLongf n = uLongf(out.size());
    if (uncompress(out.data(), &n, stream.data(), uLong(stream.size())) != Z_OK) return {};
    out.resize(n);
    return out;
}

// Rows of a few kinds: text-like repeats, long runs, noise (which libdeflate stores as it is), and
// short rows, so that the parts end on every bit of a byte and in every kind of block.
std::vector<std::uint8_t> Rows(int kind, std::size_t stride, std::size_t rows, unsigned seed) {
    std::vector<std::uint8_t> d(stride * rows);
    for (std::size_t i = 0; i < d.size(); ++i) {
        seed = seed * 1103515245 + 12345;
        const std::size_t x = i % stride, y = i / stride;
        switch (kind) {
            case 0: d[i] = std::uint8_t((x * 7 + y / 3) % 11 == 0 ? 30 : 250); break;
            case 1: d[i] = std::uint8_t(y / 5); break;
            case 2: d[i] = std::uint8_t(seed >> 16); break;
            default: d[i] = std::uint8_t((seed >> 16) % 3 == 0 ? seed >> 20 : x); break;
        }
    }
    return d;
}

TEST(DeflatePartsTest, EveryJoinReadsBackAsTheWholeData) {
    int cases = 0;
    for (int kind = 0; kind < 4; ++kind)
        for (std::size_t stride : {1, 3, 97, 1921})
            for (std::size_t rows : {1, 2, 5, 64})
                for (int level : {0, 1, 6, 10})
                    for (int parts : {1, 2, 3, 4, 7}) {
                        const PartCost cost = (kind + parts) % 2 ? PartCost::kChanges : PartCost::kRuns;
                        SCOPED_TRACE("kind " + std::to_string(kind) + " stride " + std::to_string(stride) + " rows " +
                                     std::to_string(rows) + " level " + std::to_string(level) + " parts " +
                                     std::to_string(parts));
                        const std::vector<std::uint8_t> data = Rows(kind, stride, rows, unsigned(stride * 31 + rows));
                        const std::vector<std::uint8_t> stream =
                            DeflateInParts(data.data(), data.size(), stride, level, parts, cost);
                        ASSERT_FALSE(stream.empty());
                        ASSERT_EQ(Inflate(stream, data.size()), data);
                        ++cases;
                    }
    EXPECT_EQ(cases, 4 * 4 * 4 * 4 * 5);
}

// A window: a band of text rows over rows that are plain but for a border at each end, so that no
// row is a run. Counted by runs, every row weighs the same and the text falls to one part; counted by
// changes, the text is shared out and the plain rows go to the last part.
TEST(DeflatePartsTest, PartsShareTheTextOutWhenCountedByChanges) {
    constexpr std::size_t kStride = 401, kRows = 100, kTextRows = 20;
    std::vector<std::uint8_t> data(kStride * kRows, 200);
    for (std::size_t y = 0; y < kRows; ++y) {
        std::uint8_t* row = data.data() + y * kStride;
        row[0] = 0;  // the filter's byte
        row[1] = row[kStride - 1] = 7;
        if (y < kTextRows)
            for (std::size_t x = 2; x + 1 < kStride; ++x) row[x] = std::uint8_t(x % 3 ? 200 : 30);
    }
    EXPECT_EQ(PartRows(data.data(), kRows, kStride, 4, PartCost::kRuns), (std::vector<std::size_t>{0, 25, 50, 75, 100}));
    const std::vector<std::size_t> at = PartRows(data.data(), kRows, kStride, 4, PartCost::kChanges);
    ASSERT_EQ(at.size(), 5u);
    EXPECT_EQ(at.front(), 0u);
    EXPECT_EQ(at.back(), kRows);
    // A text row (267 changes) weighs as much as 14.6 plain ones (2 changes each).
    EXPECT_LT(at[1], kTextRows / 2);
    EXPECT_LT(at[2], kTextRows);
    for (std::size_t k = 1; k < at.size(); ++k) EXPECT_LT(at[k - 1], at[k]);
}

// Fewer rows than parts asked, or a row of one byte: every part still gets a row.
TEST(DeflatePartsTest, EveryPartHasARow) {
    for (PartCost cost : {PartCost::kRuns, PartCost::kChanges})
        for (std::size_t stride : {1, 2, 9})
            for (std::size_t rows : {1, 3, 4, 10}) {
                const std::vector<std::uint8_t> data = Rows(0, stride, rows, 5);
                const int parts = int(std::min<std::size_t>(rows, 4));
                const std::vector<std::size_t> at = PartRows(data.data(), rows, stride, parts, cost);
                ASSERT_EQ(at.size(), std::size_t(parts) + 1);
                EXPECT_EQ(at.back(), rows);
                for (std::size_t k = 1; k < at.size(); ++k) EXPECT_LT(at[k - 1], at[k]) << "stride " << stride << " rows " << rows;
            }
}

// Threads take the parts in any order; the bytes must not change with it.
TEST(DeflatePartsTest, TheSameDataGivesTheSameBytes) {
    const std::vector<std::uint8_t> data = Rows(3, 1921, 400, 9);
    const std::vector<std::uint8_t> first = DeflateInParts(data.data(), data.size(), 1921, 6, 4);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(DeflateInParts(data.data(), data.size(), 1921, 6, 4), first);
}

// Each thread keeps its last compressor up to level 9 for the next deflate of that level: a kept
// one, one that replaced another level's and one above the kept levels must give the bytes of a
// fresh one.
TEST(DeflatePartsTest, AKeptCompressorGivesTheBytesOfAFreshOne) {
    const std::vector<std::uint8_t> data = Rows(0, 1921, 300, 3);
    std::vector<std::vector<std::uint8_t>> first(13);
    for (int level : {8, 6, 8, 10, 8, 4, 6, 10, 9, 9}) {
        SCOPED_TRACE("level " + std::to_string(level));
        const std::vector<std::uint8_t> stream = DeflateInParts(data.data(), data.size(), 1921, level, 4);
        ASSERT_EQ(Inflate(stream, data.size()), data);
        if (first[std::size_t(level)].empty()) first[std::size_t(level)] = stream;
        else EXPECT_EQ(stream, first[std::size_t(level)]);
    }
}

}  // namespace
}  // namespace zel
