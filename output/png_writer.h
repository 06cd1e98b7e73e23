// PNG encoder settings. libpng writes the signature, IHDR, PLTE and the chunk framing; the rows are
// filtered and deflated here. Flat UI rows take Paeth, photo rows the filter of least entropy.
// Screenshots then go through libdeflate in one call; photo-heavy images (and images too large
// for two whole buffers) are deflated band by band with zlib, whose strategy and level follow the
// content (Z_FILTERED suits photo residues better than libdeflate does). The defaults were chosen
// by measuring screenshots and photos (bench/image_bench --png-sweep); WritePngWith lets the
// benchmark force other settings.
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

enum class PngDeflate {
    kLibdeflate,  // whole image in one call (falls back to zlib above kMaxWholeImage bytes)
    kZlib,  // band by band
};

struct PngSettings {
    int level;  // zlib 0..9 / libdeflate 0..12
    int strategy;  // Z_DEFAULT_STRATEGY, Z_FILTERED, Z_RLE, ... or kPngStrategyAuto
    int memLevel;  // zlib 1..9
    PngFilter filter;
    float noneBias;  // kAuto: another filter must score below this share of None's entropy
    PngDeflate deflate;
    double photoShare;  // kAuto: images with this share of photo rows or more go through zlib
};

PngSettings DefaultPngSettings(int bitCount);

bool WritePngWith(const Image& image, const char* path, const PngSettings& settings);

}  // namespace zel
