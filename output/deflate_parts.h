#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zel {

// A zlib stream of data (rows of stride bytes) at libdeflate's level, deflated as parts: runs of
// whole rows, each on its own thread, one after another in the stream. Empty when memory or a
// compressor is short. The bytes depend on data, level and parts only, not on the threads.
std::vector<std::uint8_t> DeflateInParts(const std::uint8_t* data, std::size_t size, std::size_t stride, int level,
                                         int parts);

}  // namespace zel
