// PNG encoder settings. libpng writes the signature, IHDR, PLTE and the chunk framing; the rows are
// filtered and deflated here. For a 24-bit image, trials on evenly spread samples of its own rows
// pick the smallest of: the row classification (flat UI rows Paeth or None, photo rows the filter
// of least entropy), the entropy choice on every row, no filter at all (each through libdeflate in
// one piece, deflated in four parts side by side from 512 KB of rows on), and for images with many
// photo rows the classification deflated band by band with zlib, whose strategy and level follow
// the content; for images with any photo rows the same with every photo band run-length coded.
// Nearly empty screens skip the trials: their rows go unfiltered through zlib at level 9; sparse
// ones (a window or two on a plain desktop) too, unfiltered or classified as samples say. zlib's
// bands go in parts side by side too, each part with the rows before it as its dictionary. Images
// too large for two whole buffers go band by band on one thread. bench/image_bench --png-sweep
// measures the settings one by one; WritePngWith lets it force them (a forced filter or deflate
// skips the trials).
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
    kLibdeflate,  // whole image in one piece, maybe in parts (falls back to zlib above kMaxWholeImage bytes)
    kZlib,  // band by band, in parts side by side (see DeflateBandsInParts) from 512 KB of rows
};

// Palette images: the order of the palette, which changes where libdeflate ends its blocks.
enum class PngOrder {
    kTrial,  // flat screens: the smaller on a sample of kAsIs and kFirstSeen; others kAsIs
    kAsIs,  // the image's own (the quantiser's: most used first)
    kFirstSeen,  // in order of first appearance, row by row
};

struct PngSettings {
    int level;  // zlib 0..9 / libdeflate 0..12
    int strategy;  // Z_DEFAULT_STRATEGY, Z_FILTERED, Z_RLE, ... or kPngStrategyAuto
    int memLevel;  // zlib 1..9
    PngFilter filter;
    float noneBias;  // kAuto: another filter must score below this share of None's entropy
    PngDeflate deflate;
    double photoShare;  // kAuto: images with this share of photo rows or more go through zlib
    PngOrder order = PngOrder::kTrial;  // one libdeflate call only; zlib's bands keep the image's own
    int parts = 0;  // parts deflated side by side (libdeflate and zlib alike); 0 by the image's size
    // zlib with kPngStrategyAuto: bands with photo rows go Z_RLE, the others default at level 6
    // (wallpapers under windows), instead of following the photo rows' texture.
    bool runBands = false;
};

PngSettings DefaultPngSettings(int bitCount);

bool WritePngWith(const Image& image, const char* path, const PngSettings& settings);

}  // namespace zel
