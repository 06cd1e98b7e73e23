#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct libdeflate_compressor;

namespace zel {

// A libdeflate compressor of a level, kept on its thread for the next one of that level there, up
// to kKeptCompressorLevel (about 0.7 MB each; the near-optimal levels above hold 9 MB). Under Wine
// a fresh one's pages cost 0.2-0.3 ms of a small window's save, a third of a 120 x 80 crop's. Null
// (get) when memory is short.
constexpr int kKeptCompressorLevel = 9;
class Compressor {
public:
    explicit Compressor(int level);
    ~Compressor();
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
    libdeflate_compressor* get() const { return c_; }

private:
    libdeflate_compressor* c_;
    int level_;
};

// How a row's share of the compressor's time is guessed, so that each part takes about as long.
enum class PartCost {
    kRuns,  // a row of one byte repeated costs a sixteenth of any other
    kChanges,  // near-optimal parsing of text and flat areas: its bytes, and more for each change of byte
};

// Where the parts start (parts + 1 rows: the first is 0, the last rows), each with about as much of
// the compressor's work by cost. A row is a filter's byte and the filtered bytes; every part has at
// least one row (parts <= rows).
std::vector<std::size_t> PartRows(const std::uint8_t* data, std::size_t rows, std::size_t stride, int parts,
                                  PartCost cost);

// A zlib stream of data (rows of stride bytes) at libdeflate's level, deflated as parts: runs of
// whole rows, each on its own thread, one after another in the stream. Empty when memory or a
// compressor is short. The bytes depend on data, level, parts and cost only, not on the threads.
std::vector<std::uint8_t> DeflateInParts(const std::uint8_t* data, std::size_t size, std::size_t stride, int level,
                                         int parts, PartCost cost = PartCost::kRuns);

}  // namespace zel
