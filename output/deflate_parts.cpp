#include "output/deflate_parts.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>

#include "output/helpers.h"

namespace zel {
namespace {

// Each thread's kept compressor; the helpers' live as long as they do, the caller's until the end.
struct KeptCompressor {
    libdeflate_compressor* c = nullptr;
    int level = -1;
    ~KeptCompressor() {
        if (c) libdeflate_free_compressor(c);
    }
};
thread_local KeptCompressor kept;

// A raw deflate stream of its own for each part; every part but the last then has its final
// block's flag cleared and ends in an empty stored block, which brings the next part to a byte's
// start. A part's matches reach back only within it, so the joined stream is as valid as each.
// The buffer is left uninitialised: of its bound only the compressed bytes are touched, so the
// pages beyond them are never even mapped.
struct Part {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
};
constexpr std::size_t kEndBytes = 5;  // at most one byte for the stored block's header, then its lengths

// Where the last block of a raw deflate stream starts and where the stream ends, in bits: zlib's
// inflate stops at every block's end when asked (Z_BLOCK) and tells the bits it holds unread.
// Inflating the part is also the check that libdeflate's output reads back.
bool FindLastBlock(const std::uint8_t* s, std::size_t size, std::size_t& lastStart, std::size_t& end) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return false;
    std::vector<std::uint8_t> sink(1 << 16);
    z.next_in = const_cast<Bytef*>(s);
    z.avail_in = uInt(size);
    lastStart = 0;
    bool found = false;
    for (;;) {
        z.next_out = sink.data();
        z.avail_out = uInt(sink.size());
        const int rc = inflate(&z, Z_BLOCK);
        if (rc == Z_STREAM_END) break;
        if (rc != Z_OK) break;
        if (z.data_type & 128) {
            const std::size_t at = (size - z.avail_in) * 8 - std::size_t(z.data_type & 63);
            if (z.data_type & 64) end = at, found = true;  // after the final block
            else lastStart = at;
        }
    }
    const bool whole = found && z.avail_in == 0;
    inflateEnd(&z);
    return whole && (end + 7) / 8 == size;
}

// Room for kEndBytes after the part's size.
bool EndPart(Part& p) {
    std::size_t lastStart = 0, end = 0;
    if (!FindLastBlock(p.bytes.get(), p.size, lastStart, end)) return false;
    p.bytes[lastStart / 8] &= std::uint8_t(~(1u << (lastStart % 8)));
    // The stored block's three header bits (all zero) fit in the last byte's zero padding when at
    // least three bits of it are left; otherwise they take one more byte.
    const std::size_t used = end % 8;
    if (used == 0 || used > 5) p.bytes[p.size++] = 0;
    for (std::uint8_t b : {0, 0, 0xFF, 0xFF}) p.bytes[p.size++] = b;
    return true;
}

// A row that is one byte repeated (a row of one colour, or one filtered to zeros) costs the match
// finder a small share of a row with content.
bool IsRun(const std::uint8_t* row, std::size_t n) {
    return n < 2 || (row[0] == row[n - 1] && std::memcmp(row, row + 1, n - 1) == 0);
}

// Changes of byte along a row.
std::size_t Changes(const std::uint8_t* row, std::size_t n) {
    std::uint32_t changes = 0;  // the narrow sum lets the compiler take many bytes at a time
    for (std::size_t x = 1; x < n; ++x) changes += row[x] != row[x - 1];
    return changes;
}

}  // namespace

Compressor::Compressor(int level) : c_(nullptr), level_(level) {
    if (kept.c && kept.level == level) {
        c_ = kept.c, kept.c = nullptr;
        return;
    }
    c_ = libdeflate_alloc_compressor(level);
}

Compressor::~Compressor() {
    if (!c_) return;
    if (level_ > kKeptCompressorLevel) {
        libdeflate_free_compressor(c_);
        return;
    }
    if (kept.c) libdeflate_free_compressor(kept.c);
    kept.c = c_, kept.level = level_;
}

// Near-optimal parsing spends its time on the matches it weighs, and those start where the bytes
// change: on 16-row bands of eight flat screens at level 10, a cost per byte and 23 times it per
// change came within 17 % of a band's time on average, a sixteenth for runs within 30 % (a window
// with a border on every row has no runs at all). On photos, and on 24-bit rows at the lazy levels,
// the changes' rule balanced some better and others worse, so those keep the runs'.
std::vector<std::size_t> PartRows(const std::uint8_t* data, std::size_t rows, std::size_t stride, int parts,
                                  PartCost cost) {
    constexpr std::size_t kRunWeight = 1, kRowWeight = 16, kChangeWeight = 23;
    std::vector<std::uint64_t> weight(rows + 1, 0);
    for (std::size_t y = 0; y < rows; ++y) {
        const std::uint8_t* row = data + y * stride + 1;  // after the filter's byte
        const std::uint64_t w = cost == PartCost::kChanges ? stride + kChangeWeight * Changes(row, stride - 1)
                              : IsRun(row, stride - 1)   ? kRunWeight
                                                         : kRowWeight;
        weight[y + 1] = weight[y] + w;
    }
    std::vector<std::size_t> at(std::size_t(parts) + 1, rows);
    at[0] = 0;
    for (int k = 1; k < parts; ++k) {
        const std::uint64_t want = weight[rows] * std::uint64_t(k) / std::uint64_t(parts);
        at[std::size_t(k)] = std::size_t(std::lower_bound(weight.begin(), weight.end(), want) - weight.begin());
        at[std::size_t(k)] = std::clamp(at[std::size_t(k)], at[std::size_t(k) - 1] + 1, rows - std::size_t(parts - k));
    }
    return at;
}

std::vector<std::uint8_t> DeflateInParts(const std::uint8_t* data, std::size_t size, std::size_t stride, int level,
                                         int parts, PartCost cost) {
    const std::size_t rows = stride ? size / stride : 0;
    parts = int(std::clamp<std::size_t>(std::size_t(std::max(parts, 1)), 1, std::max<std::size_t>(rows, 1)));
    std::vector<Part> part(static_cast<std::size_t>(parts));
    std::atomic<bool> ok{true};
    try {
        const std::vector<std::size_t> at = parts > 1 ? PartRows(data, rows, stride, parts, cost) : std::vector<std::size_t>{0, rows};
        Helpers::shared().runParts(parts, [&](int k) {
            if (!ok) return;
            const std::size_t from = at[std::size_t(k)] * stride;
            const std::size_t to = k + 1 < parts ? at[std::size_t(k) + 1] * stride : size;
            const Compressor compressor(std::clamp(level, 0, 12));
            libdeflate_compressor* c = compressor.get();
            if (!c) {
                ok = false;
                return;
            }
            Part& p = part[std::size_t(k)];
            bool done = false;
            try {
                const std::size_t bound = libdeflate_deflate_compress_bound(c, to - from);
                p.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(bound + kEndBytes);
                p.size = libdeflate_deflate_compress(c, data + from, to - from, p.bytes.get(), bound);
                done = p.size > 0 && (k + 1 == parts || EndPart(p));
            } catch (const std::bad_alloc&) {
            }
            if (!done) ok = false;
        });
        if (!ok) return {};
        std::size_t total = 6;
        for (const Part& p : part) total += p.size;
        std::vector<std::uint8_t> stream;
        stream.reserve(total);
        stream.push_back(0x78), stream.push_back(0xDA);  // 32 KB window, the densest level
        for (const Part& p : part) stream.insert(stream.end(), p.bytes.get(), p.bytes.get() + p.size);
        const std::uint32_t sum = libdeflate_adler32(1, data, size);
        for (int shift = 24; shift >= 0; shift -= 8) stream.push_back(std::uint8_t(sum >> shift));
        return stream;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace zel
