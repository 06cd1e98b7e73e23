// PNG encoder settings. libpng writes the signature, IHDR, PLTE and the chunk framing; the rows are
// filtered and deflated here so that the filter and the zlib strategy can follow the content band
// by band: flat UI areas compress best unfiltered with full LZ77 matching, photo areas with a
// per-row filter and Z_FILTERED or Z_RLE. The defaults were chosen by measuring screenshots and
// photos (bench/image_bench --png-sweep); WritePngWith lets the benchmark force other settings.
#pragma once

#include "output/image.h"

namespace zel {

enum class PngFilter {
    kAuto,  // None for flat rows, otherwise the filter whose bytes have the smallest entropy
    kNone,
    kSub,
    kUp,
    kAverage,
    kPaeth,
    kEntropy,  // the entropy choice on every row
};

inline constexpr int kPngStrategyAuto = -1;  // per band: default for UI, Z_FILTERED or Z_RLE for photo

struct PngSettings {
    int level;  // zlib 0..9
    int strategy;  // Z_DEFAULT_STRATEGY, Z_FILTERED, Z_RLE, ... or kPngStrategyAuto
    int memLevel;  // zlib 1..9
    PngFilter filter;
    float noneBias;  // kAuto: another filter must score below this share of None's entropy
};

PngSettings DefaultPngSettings(int bitCount);

bool WritePngWith(const Image& image, const char* path, const PngSettings& settings);

}  // namespace zel
