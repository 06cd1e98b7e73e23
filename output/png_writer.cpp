#include "output/png_writer.h"

#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "output/deflate_parts.h"
#include "output/helpers.h"
#include "output/image_file.h"
#include "output/image_writer.h"

namespace zel {
namespace {

constexpr int kBandRows = 32;  // rows per strategy decision
constexpr std::size_t kOutBuffer = 1 << 17;  // bytes per IDAT chunk
// Filtered images above this size are deflated band by band (zlib): the whole-image path holds
// the filtered rows and the compressed stream at once, too much for a 32-bit process beyond this.
constexpr std::size_t kMaxWholeImage = std::size_t(160) << 20;

// A row counts as flat UI content when this share of its pixels repeats the left one, unless
// stretches of at least kPhotoStretch changing pixels cover more than kPhotoShare of it: a window
// row beside a strip of photo wallpaper, whose photo part costs far more unfiltered.
constexpr double kFlatRow = 0.85;
constexpr std::size_t kPhotoStretch = 24;
constexpr double kPhotoShare = 0.01;
// See RowFilter::applyBest.
constexpr float kNoneBias = 0.7f;
// Rows less flat than this are photo rows, whose filter is chosen by entropy alone.
constexpr double kPhotoRow = 0.5;
constexpr float kPhotoBias = 1.0f;
// Flat rows take Paeth (a row like the one above turns to zeros); see FilterImage.
constexpr int kFlatFilter = 4;
// A band counts as UI content when this share of its rows is flat.
constexpr double kFlatBand = 0.9;
// In photo bands: this share of bytes repeating the byte one pixel back (but not the previous
// byte) marks fine texture, where Z_RLE is smaller than Z_FILTERED and several times faster.
constexpr double kTextureBand = 0.12;
// Z_FILTERED bands: the share of filtered bytes within +-2 tells coarse texture, where short match
// searches lose nothing and save much time, from smoother content. Smooth bands stay at level 5
// too: at 6 and 7 zlib took 1.0-1.5x libpng's time on real photographs (decoded from JPEG), whose
// small residues make long hash chains; there the entropy choice through libdeflate wins the
// trial instead (see PlanByTrial).
constexpr double kCoarseBand = 0.7;  // below: level 4, otherwise 5
constexpr int kGrainChain = 2;  // match tries per position at level 4
// PngSettings::runBands: the level of the flat bands between run-length coded photo bands (at 9
// within 0.3 % of it, in up to twice the time).
constexpr int kRunBandsFlatLevel = 6;
// libdeflate levels of screenshots (split four ways, see PartsFor: at 9 the time passes libpng's at
// level 6 for 0.2 % less) and of palette images (a third of the bytes; at 9 the deeper search
// through the runs of flat text screens took up to 1.4x the 24-bit encode's time, and was as often
// larger as smaller); images with at least kPhotoImage photo rows go through zlib.
constexpr int kLevelUi = 8;
constexpr int kLevel8 = 8;
constexpr int kLevel8Gradient = 10;
// Share of palette indices repeating the one on their left in gradient images (see PlanIndices);
// below, grainy photos, deflated at kLevel8Photo.
constexpr double kGradientIndex[2] = {0.7, 0.9};
constexpr int kLevel8Photo = 7;
constexpr double kPhotoImage = 0.4;
constexpr int kSampleStep = 7;  // rows between samples of the photo share

// libpng reports errors by longjmp: the functions it can jump out of hold no C++ objects.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

void PngWriteData(png_structp png, png_bytep data, size_t size) {
    if (std::fwrite(data, 1, size, static_cast<std::FILE*>(png_get_io_ptr(png))) != size) png_error(png, "write");
}
void PngFlush(png_structp) {}

// Branch-free, so that the compiler vectorises the row loop.
inline int Paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int ab = pa <= pb ? a : b, pab = pa <= pb ? pa : pb;
    return pab <= pc ? ab : c;
}

// Filters one row into out[0] (the filter type) and out[1..n].
class RowFilter {
public:
    RowFilter(std::size_t rowBytes, int bpp)
        : n_(rowBytes), bpp_(std::size_t(bpp)), zero_(rowBytes, 0), scratch_(rowBytes + 1), cost_(rowBytes + 1) {
        for (std::size_t c = 1; c <= rowBytes; ++c) cost_[c] = float(double(c) * std::log2(double(c)));
    }

    std::size_t rowBytes() const { return n_; }
    // Share of pixels equal to the pixel on their left; 0 when long stretches of changing pixels
    // (photo content) cover more than kPhotoShare of the row.
    double flatness(const std::uint8_t* row) const {
        std::size_t same = 0, stretch = 0, photo = 0;
        auto repeats = [&] {
            ++same;
            if (stretch >= kPhotoStretch) photo += stretch;
            stretch = 0;
        };
        auto pixel = [&](std::size_t i) {
            // Three bytes compared inline: memcmp's call costs more than the comparison.
            const bool repeat = bpp_ == 3 ? row[i] == row[i - 3] && row[i + 1] == row[i - 2] && row[i + 2] == row[i - 1]
                                          : std::memcmp(row + i, row + i - bpp_, bpp_) == 0;
            if (repeat) repeats();
            else ++stretch;
        };
        std::size_t i = bpp_;
        if (bpp_ == 3) {
            // Eight pixels at a time while they all repeat their left neighbour: 24 bytes equal to
            // the 24 bytes one pixel back.
            auto load = [](const std::uint8_t* p) {
                std::uint64_t v;
                std::memcpy(&v, p, 8);
                return v;
            };
            for (; i + 24 <= n_; i += 24) {
                const std::uint8_t* p = row + i;
                if (((load(p) ^ load(p - 3)) | (load(p + 8) ^ load(p + 5)) | (load(p + 16) ^ load(p + 13))) != 0) {
                    for (std::size_t k = 0; k < 24; k += 3) pixel(i + k);
                    continue;
                }
                repeats();
                same += 7;
            }
        }
        for (; i < n_; i += bpp_) pixel(i);
        if (stretch >= kPhotoStretch) photo += stretch;
        const std::size_t pixels = n_ / bpp_;
        if (double(photo) > kPhotoShare * double(pixels)) return 0;
        return pixels > 1 ? double(same) / double(pixels - 1) : 1.0;
    }

    // Share of bytes within +-2 in a filtered row.
    std::size_t smallResidues(const std::uint8_t* filtered) const {
        std::size_t c = 0;
        for (std::size_t i = 0; i < n_; ++i) c += std::uint8_t(filtered[i] + 2) <= 4;
        return c;
    }

    void apply(int type, const std::uint8_t* __restrict row, const std::uint8_t* __restrict prev,
               std::uint8_t* __restrict out) const {
        if (!prev) prev = zero_.data();
        out[0] = std::uint8_t(type);
        std::uint8_t* __restrict o = out + 1;
        const std::size_t n = n_, bpp = bpp_;
        switch (type) {
            case 0: std::memcpy(o, row, n); break;
            case 1:
                for (std::size_t i = 0; i < bpp; ++i) o[i] = row[i];
                for (std::size_t i = bpp; i < n; ++i) o[i] = std::uint8_t(row[i] - row[i - bpp]);
                break;
            case 2:
                for (std::size_t i = 0; i < n; ++i) o[i] = std::uint8_t(row[i] - prev[i]);
                break;
            case 3:
                for (std::size_t i = 0; i < bpp; ++i) o[i] = std::uint8_t(row[i] - (prev[i] >> 1));
                for (std::size_t i = bpp; i < n; ++i) o[i] = std::uint8_t(row[i] - ((row[i - bpp] + prev[i]) >> 1));
                break;
            default:
                for (std::size_t i = 0; i < bpp; ++i) o[i] = std::uint8_t(row[i] - prev[i]);
                for (std::size_t i = bpp; i < n; ++i) o[i] = std::uint8_t(row[i] - Paeth(row[i - bpp], prev[i], prev[i - bpp]));
                break;
        }
    }

    // The filter whose output has the smallest entropy: deflate's Huffman stage pays about that.
    // None keeps its place unless another filter's score is below noneBias times its own: unfiltered
    // UI rows repeat earlier bytes exactly, which LZ77 matching uses and entropy does not see.
    // Returns the filter type.
    int applyBest(const std::uint8_t* row, const std::uint8_t* prev, std::uint8_t* out, float noneBias = 1) {
        int best = 0;
        const float noneScore = score(row);
        float bestScore = noneScore * noneBias;
        // Each candidate goes where the best so far is not, so the winner needs no second pass.
        std::uint8_t* bestAt = nullptr;
        for (int type = 1; type <= 4; ++type) {
            if (!prev && type >= 2) break;  // on the first row Up is None and Paeth is Sub
            std::uint8_t* at = bestAt == out ? scratch_.data() : out;
            apply(type, row, prev, at);
            const float s = score(at + 1);
            if (s < bestScore) bestScore = s, best = type, bestAt = at;
        }
        if (best == 0) apply(0, row, prev, out);
        else if (bestAt != out) std::memcpy(out, bestAt, n_ + 1);
        return best;
    }

    // Share of bytes that repeat the byte one pixel back but not the byte before them: periodic
    // pixel patterns, which only LZ77 matching can use.
    double texture(const std::uint8_t* filtered) const {
        std::size_t c = 0;
        for (std::size_t i = bpp_ + 1; i < n_; ++i) c += filtered[i] == filtered[i - bpp_] && filtered[i] != filtered[i - 1];
        return double(c) / double(n_);
    }

private:
    // n * entropy in bits = n log2 n - sum c log2 c.
    float score(const std::uint8_t* bytes) const {
        // Four tables: in runs of one value each increment would wait for the one before.
        std::uint32_t h[4][256] = {};
        std::size_t i = 0;
        for (; i + 4 <= n_; i += 4) ++h[0][bytes[i]], ++h[1][bytes[i + 1]], ++h[2][bytes[i + 2]], ++h[3][bytes[i + 3]];
        for (; i < n_; ++i) ++h[0][bytes[i]];
        float s = cost_[n_];
        for (int v = 0; v < 256; ++v) s -= cost_[h[0][v] + h[1][v] + h[2][v] + h[3][v]];
        return s;
    }

    std::size_t n_, bpp_;
    std::vector<std::uint8_t> zero_, scratch_;
    std::vector<float> cost_;
};

// Bits per palette index: the fewest of 1, 2, 4 and 8 that hold the palette and every index in the
// rows (a DIB read from elsewhere may hold indices beyond its palette). 8 for other images.
int IndexBits(const Image& image) {
    if (image.bitCount() != 8) return 8;
    const int n = image.paletteSize();
    int bits = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
    if (bits == 8) return 8;
    std::uint8_t any = 0;
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* row = image.row(y);
        for (int x = 0; x < image.width(); ++x) any |= row[x];
    }
    while (bits < 8 && any >> bits) bits *= 2;
    return bits;
}

// Packs indices of fewer than 8 bits into bytes, the first pixel in the high bits; the last byte's
// unused low bits stay 0.
void PackIndices(const std::uint8_t* in, int width, int bits, std::uint8_t* out) {
    const int perByte = 8 / bits;
    for (int x = 0; x < width; x += perByte) {
        unsigned b = 0;
        for (int k = 0; k < perByte; ++k) b = (b << bits) | (x + k < width ? in[x + k] : 0u);
        *out++ = std::uint8_t(b);
    }
}

std::size_t PngRowBytes(const Image& image, int indexBits) {
    if (image.bitCount() == 8) return (std::size_t(image.width()) * std::size_t(indexBits) + 7) / 8;
    return std::size_t(image.width()) * 3;
}

// Rows in the PNG's byte order (RGB or palette indices), one at a time, into two alternating rows.
// Palette indices may be renumbered on the way (indexMap: new index of each of the image's, a
// permutation of those below the palette's size that keeps the others).
class RowSource {
public:
    RowSource(const Image& image, std::uint8_t* rgbRows, int indexBits, const std::uint8_t* indexMap = nullptr)
        : image_(image), rgbRows_(rgbRows), indexed_(image.bitCount() == 8), indexBits_(indexBits),
          rowBytes_(PngRowBytes(image, indexBits)), indexMap_(indexMap) {}
    const std::uint8_t* row(int y) const {
        if (indexed_) {
            if (indexBits_ == 8 && indexMap_) {
                std::uint8_t* mapped = rgbRows_ + std::size_t(y & 1) * rowBytes_;
                const std::uint8_t* in = image_.row(y);
                for (std::size_t x = 0; x < rowBytes_; ++x) mapped[x] = indexMap_[in[x]];
                return mapped;
            }
            if (indexBits_ == 8) return image_.row(y);
            std::uint8_t* packed = rgbRows_ + std::size_t(y & 1) * rowBytes_;
            PackIndices(image_.row(y), image_.width(), indexBits_, packed);
            return packed;
        }
        // PNG stores red first; the DIB blue first.
        std::uint8_t* rgb = rgbRows_ + std::size_t(y & 1) * rowBytes_;
        if (image_.bitCount() == 24) {
            const std::uint8_t* bgr = image_.row(y);
            std::size_t i = 0;
            // Four pixels in three 32-bit words at a time (little-endian byte order).
            for (; i + 12 <= rowBytes_; i += 12) {
                std::uint32_t w[3];
                std::memcpy(w, bgr + i, 12);
                const std::uint32_t o[3] = {
                    (w[0] >> 16 & 0xFF) | (w[0] & 0xFF00) | (w[0] & 0xFF) << 16 | (w[1] & 0xFF00) << 16,
                    (w[1] & 0xFF) | (w[0] >> 24) << 8 | (w[2] & 0xFF) << 16 | (w[1] >> 24) << 24,
                    (w[1] >> 16 & 0xFF) | (w[2] >> 24) << 8 | (w[2] & 0xFF0000) | (w[2] & 0xFF00) << 16};
                std::memcpy(rgb + i, o, 12);
            }
            for (; i < rowBytes_; i += 3) rgb[i] = bgr[i + 2], rgb[i + 1] = bgr[i + 1], rgb[i + 2] = bgr[i];
            return rgb;
        }
        image_.rowToBgr(y, rgb);
        for (std::size_t i = 0; i < rowBytes_; i += 3) {
            const std::uint8_t t = rgb[i];
            rgb[i] = rgb[i + 2];
            rgb[i + 2] = t;
        }
        return rgb;
    }

private:
    const Image& image_;
    std::uint8_t* rgbRows_;
    bool indexed_;
    int indexBits_;
    std::size_t rowBytes_;
    const std::uint8_t* indexMap_;
};

enum class RowKind { kFlat, kPhoto };

// Palette rows: Up for a row that repeats the one above (its zeros cost a few bits per 258 bytes, a
// match one row back about 14), None otherwise: differences of palette indices mean nothing, and
// exact repeats within the row are what LZ77 finds. A row of one index stays None: it is a run
// either way, and None keeps runs of such rows one run.
int IndexFilter(const std::uint8_t* row, const std::uint8_t* prev, std::size_t n) {
    if (!prev || std::memcmp(row, prev, n) != 0) return 0;
    for (std::size_t i = 1; i < n; ++i)
        if (row[i] != row[0]) return 2;
    return 0;
}

// Filters one row as the settings ask; tells flat rows (None chosen) from photo rows.
RowKind FilterRow(RowFilter& filter, const PngSettings& s, bool indexed, const std::uint8_t* row,
                  const std::uint8_t* prev, std::uint8_t* out) {
    switch (s.filter) {
        case PngFilter::kNone: filter.apply(0, row, prev, out); return RowKind::kFlat;
        case PngFilter::kSub: filter.apply(1, row, prev, out); return RowKind::kPhoto;
        case PngFilter::kUp: filter.apply(2, row, prev, out); return RowKind::kPhoto;
        case PngFilter::kAverage: filter.apply(3, row, prev, out); return RowKind::kPhoto;
        case PngFilter::kPaeth: filter.apply(4, row, prev, out); return RowKind::kPhoto;
        case PngFilter::kEntropy: return filter.applyBest(row, prev, out) == 0 ? RowKind::kFlat : RowKind::kPhoto;
        case PngFilter::kAuto: break;
    }
    if (indexed) {
        filter.apply(IndexFilter(row, prev, filter.rowBytes()), row, prev, out);
        return RowKind::kFlat;
    }
    const double flat = filter.flatness(row);
    // A row of one colour costs the same unfiltered as filtered to zeros, and libdeflate's match
    // finder goes through long runs of zeros more than twice as slowly as through runs of any other
    // byte.
    if (flat == 1.0) {
        filter.apply(0, row, prev, out);
        return RowKind::kFlat;
    }
    if (flat >= kFlatRow) {
        filter.apply(kFlatFilter, row, prev, out);
        return RowKind::kFlat;
    }
    // Rows with photo content take the filter of least entropy as it is: the bias towards None
    // is for UI rows, whose exact repeats LZ77 uses and entropy does not see.
    const float bias = flat < kPhotoRow ? kPhotoBias : s.noneBias;
    return filter.applyBest(row, prev, out, bias) == 0 ? RowKind::kFlat : RowKind::kPhoto;
}

// Everything the longjmp-guarded part needs, allocated before it starts. With a compressed
// stream (whole-image path) the chunks are written from it; otherwise the rows are filtered and
// deflated band by band with zlib.
struct PngJob {
    const Image* image;
    const PngSettings* settings;
    std::uint8_t* rgbRows;  // two RGB rows
    std::uint8_t* band;  // kBandRows filtered rows of 1 + rowBytes
    std::uint8_t* out;  // kOutBuffer bytes
    RowFilter* filter;
    z_stream* z;
    const std::uint8_t* stream;  // zlib stream of the whole image, or null
    std::size_t streamSize;
    int indexBits;  // bits per palette index (see IndexBits)
    const std::uint8_t* indexMap;  // see RowSource; null: the image's own numbers
};

void WriteIdat(png_structp png, const std::uint8_t* data, std::size_t size) {
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), data, size);
}

struct BandParams {
    int strategy, level;
};

// zlib's strategy and level for a band of filtered rows, from what filtering saw of it.
BandParams ChooseBandParams(const PngSettings& s, int rows, int flatRows, double texture, std::size_t smallBytes,
                            std::size_t rowBytes, int maxLevel) {
    BandParams p{Z_DEFAULT_STRATEGY, maxLevel};
    if (s.runBands)
        return flatRows < kFlatBand * rows ? BandParams{Z_RLE, maxLevel}
                                           : BandParams{Z_DEFAULT_STRATEGY, std::min(maxLevel, kRunBandsFlatLevel)};
    const int photoRows = rows - flatRows;
    if (flatRows < kFlatBand * rows) p.strategy = texture > kTextureBand * photoRows ? Z_RLE : Z_FILTERED;
    if (p.strategy == Z_FILTERED && s.filter == PngFilter::kAuto) {
        const double small = double(smallBytes) / (double(photoRows) * double(rowBytes));
        if (small < kCoarseBand) p.level = std::min(maxLevel, 4);
        else p.level = std::min(maxLevel, 5);
    }
    return p;
}

// The strategy and level zlib's bands start from, and keep where the settings fix the strategy.
BandParams FirstBandParams(const PngSettings& s) {
    return {s.strategy == kPngStrategyAuto ? Z_DEFAULT_STRATEGY : s.strategy, std::clamp(s.level, 0, 9)};
}

// Coarse texture (grain): matches are rare and short, so two tries per position find nearly all
// of them, at a third of the time of zlib's 16.
void TuneGrain(z_stream& z, int level) {
    if (level == 4) deflateTune(&z, 4, 4, 16, kGrainChain);
}

// Output room for z in out, which grows by half when z has none left (or at once with force).
void GrowOutput(std::vector<std::uint8_t>& out, z_stream& z, bool force) {
    if (z.avail_out > 0 && !force) return;
    const std::size_t used = std::size_t(z.next_out - out.data());
    out.resize(out.size() + out.size() / 2 + 4096);
    z.next_out = out.data() + used;
    z.avail_out = uInt(out.size() - used);
}

// A band of filtered rows whose strategy is Z_RLE, which matches only the byte before: a row of
// one colour, unfiltered (see FilterRow), repeats no byte of its three, and came out as literals;
// in the bands beside a photo thumbnail on a plain desktop that made the file 129 % of libpng's
// size. Such rows take Sub here, which turns them to zeros. Elsewhere zlib finds the colour's
// repeats three bytes back, and Sub's zeros came out larger (0.7 % on a sparse 4K desktop).
void SubOneColourRows(std::uint8_t* band, int rows, std::size_t rowBytes) {
    const std::size_t stride = rowBytes + 1;
    for (int r = 0; r < rows; ++r) {
        std::uint8_t* row = band + std::size_t(r) * stride;
        if (row[0] != 0 || rowBytes < 6 || std::memcmp(row + 1, row + 4, rowBytes - 3) != 0) continue;
        row[0] = 1;
        std::memset(row + 4, 0, rowBytes - 3);
    }
}

// Filters the rows b0 .. b0 + rows - 1 (at most kBandRows) into out as zlib's bands have them, and
// returns the band's strategy and level: from what filtering saw of it (ChooseBandParams) when the
// settings leave the strategy to the bands, otherwise FirstBandParams. prev is the source row
// above b0 (or null) and then the band's last. The band writer and the dictionaries of its parts
// both take their rows from here, so a part's dictionary holds the very bytes before it.
BandParams FilterBand(const PngSettings& s, bool indexed, std::size_t rowBytes, RowFilter& filter, const RowSource& source,
                      int b0, int rows, const std::uint8_t*& prev, std::uint8_t* out) {
    const bool autoStrategy = s.strategy == kPngStrategyAuto;
    const std::size_t stride = rowBytes + 1;
    int flatRows = 0;
    double texture = 0;
    std::size_t smallBytes = 0;
    for (int r = 0; r < rows; ++r) {
        const std::uint8_t* row = source.row(b0 + r);
        std::uint8_t* o = out + std::size_t(r) * stride;
        if (FilterRow(filter, s, indexed, row, prev, o) == RowKind::kFlat) {
            ++flatRows;
        } else if (autoStrategy && !s.runBands) {
            texture += filter.texture(o + 1);
            smallBytes += filter.smallResidues(o + 1);
        }
        prev = row;
    }
    const BandParams first = FirstBandParams(s);
    if (indexed || !autoStrategy) return first;
    const BandParams want = ChooseBandParams(s, rows, flatRows, texture, smallBytes, rowBytes, first.level);
    if (want.strategy == Z_RLE) SubOneColourRows(out, rows, rowBytes);
    return want;
}

// Rows filtered and deflated band by band through one z_stream, its strategy and level following
// each band's content as ChooseBandParams says. Both the one-stream writer (inside libpng's longjmp
// frame, so nothing here has a destructor) and each part of DeflateBandsInParts run their bands
// through it.
struct BandDeflate {
    const PngSettings& s;
    bool indexed;
    std::size_t rowBytes;
    RowFilter& filter;
    const RowSource& source;
    std::uint8_t* band;  // kBandRows filtered rows of 1 + rowBytes
    z_stream& z;  // begun with FirstBandParams(s)
    BandParams now = FirstBandParams(s);  // z's as they stand

    // Rows y0 to y1; prev is the source row above y0 (or null) and then the last row fed.
    // room(force) makes output room in z when it has none, or at once with force. adler, when not
    // null, takes in the filtered bytes. False on a zlib error.
    template <class Room>
    bool feed(int y0, int y1, const std::uint8_t*& prev, Room&& room, uLong* adler) {
        const std::size_t stride = rowBytes + 1;
        for (int b0 = y0; b0 < y1; b0 += kBandRows) {
            const int rows = std::min(kBandRows, y1 - b0);
            const BandParams want = FilterBand(s, indexed, rowBytes, filter, source, b0, rows, prev, band);
            if (want.strategy != now.strategy || want.level != now.level) {
                // Ends the current deflate block, which needs output room.
                int rc;
                while ((rc = deflateParams(&z, want.level, want.strategy)) == Z_BUF_ERROR) room(true);
                if (rc != Z_OK) return false;
                TuneGrain(z, want.level);
                now = want;
            }
            const std::size_t n = std::size_t(rows) * stride;
            if (adler) *adler = adler32(*adler, band, uInt(n));
            z.next_in = band;
            z.avail_in = uInt(n);
            while (z.avail_in > 0) {
                if (deflate(&z, Z_NO_FLUSH) == Z_STREAM_ERROR) return false;
                room(false);
            }
        }
        return true;
    }
};

// Deflates the rows band by band in one stream, written as IDAT chunks as the buffer fills.
void DeflateBands(png_structp png, const PngJob& job) {
    const Image& image = *job.image;
    const PngSettings& s = *job.settings;
    const RowSource source(image, job.rgbRows, job.indexBits);
    z_stream& z = *job.z;
    z.next_out = job.out;
    z.avail_out = kOutBuffer;
    auto drain = [&](bool all) {
        // Full buffers become IDAT chunks; at the end whatever is left.
        if (z.avail_out == 0 || (all && z.avail_out < kOutBuffer)) {
            WriteIdat(png, job.out, kOutBuffer - z.avail_out);
            z.next_out = job.out;
            z.avail_out = kOutBuffer;
        }
    };
    auto room = [&](bool force) {
        if (!force) return drain(false);
        WriteIdat(png, job.out, kOutBuffer - z.avail_out);
        z.next_out = job.out;
        z.avail_out = kOutBuffer;
    };
    BandDeflate bands{s, image.bitCount() == 8, PngRowBytes(image, job.indexBits), *job.filter, source, job.band, z};
    const std::uint8_t* prev = nullptr;
    if (!bands.feed(0, image.height(), prev, room, nullptr)) png_error(png, "deflate");
    int rc;
    do {
        rc = deflate(&z, Z_FINISH);
        if (rc == Z_STREAM_ERROR) png_error(png, "deflate");
        drain(true);
    } while (rc != Z_STREAM_END);
}

// zlib's bands in parts side by side: each part a run of whole bands, deflated raw on its own
// thread with the filtered rows just before it as its dictionary, so its matches reach back as far
// as one stream's would. Each part starts from the settings' own level and strategy, and every part
// but the last ends in a sync flush (an empty stored block, on a byte); the check value is combined
// from the parts'. The bytes depend on the image, the settings and parts only. Returns the whole
// zlib stream, or nothing when memory is short.
std::vector<std::uint8_t> DeflateBandsInParts(const Image& image, const PngSettings& s, int indexBits, int parts) {
    constexpr std::size_t kWindow = 32768;
    const int h = image.height();
    const bool indexed = image.bitCount() == 8;
    const std::size_t rowBytes = PngRowBytes(image, indexBits), stride = rowBytes + 1;
    const int bands = (h + kBandRows - 1) / kBandRows;
    parts = std::clamp(parts, 1, std::max(bands, 1));
    const BandParams first = FirstBandParams(s);
    struct Part {
        std::vector<std::uint8_t> out;
        std::size_t size = 0, in = 0;
        uLong adler = 1;
    };
    std::vector<Part> part(static_cast<std::size_t>(parts));
    std::atomic<bool> ok{true};
    Helpers::shared().runParts(parts, [&](int k) {
        z_stream z{};
        bool begun = false;
        try {
            const int y0 = int(std::int64_t(bands) * k / parts) * kBandRows;
            const int y1 = std::min(h, int(std::int64_t(bands) * (k + 1) / parts) * kBandRows);
            Part& p = part[std::size_t(k)];
            RowFilter filter(rowBytes, indexed ? 1 : 3);
            std::vector<std::uint8_t> rgbRows(2 * rowBytes), band(stride * kBandRows);
            const RowSource source(image, rgbRows.data(), indexBits);
            if (deflateInit2(&z, first.level, Z_DEFLATED, -15, s.memLevel, first.strategy) != Z_OK) {
                ok = false;
                return;
            }
            begun = true;
            const std::uint8_t* prev = nullptr;
            if (y0 > 0) {
                // The whole bands before the part that hold its window, filtered as one stream would
                // have them (y0 starts a band).
                const int back = std::min(y0, int((kWindow + stride - 1) / stride));
                const int from = (y0 - back) / kBandRows * kBandRows;
                std::vector<std::uint8_t> dictionary(std::size_t(y0 - from) * stride);
                if (from > 0) prev = source.row(from - 1);
                for (int b0 = from; b0 < y0; b0 += kBandRows)
                    FilterBand(s, indexed, rowBytes, filter, source, b0, std::min(kBandRows, y0 - b0), prev,
                               dictionary.data() + std::size_t(b0 - from) * stride);
                const std::size_t keep = std::min(dictionary.size(), kWindow);
                if (deflateSetDictionary(&z, dictionary.data() + dictionary.size() - keep, uInt(keep)) != Z_OK) {
                    ok = false;
                    deflateEnd(&z);
                    return;
                }
            }
            p.out.resize(deflateBound(&z, uLong(std::size_t(y1 - y0) * stride)) + 64);
            z.next_out = p.out.data();
            z.avail_out = uInt(p.out.size());
            // More room when the output passes the bound (each change of parameters ends a block).
            auto room = [&](bool force = false) { GrowOutput(p.out, z, force); };
            BandDeflate bands{s, indexed, rowBytes, filter, source, band.data(), z};
            if (!bands.feed(y0, y1, prev, room, &p.adler)) ok = false;
            p.in = std::size_t(y1 - y0) * stride;
            const bool last = k + 1 == parts;
            for (int rc = Z_OK; ok;) {
                room();
                rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
                if (rc == Z_STREAM_ERROR) ok = false;
                if (last ? rc == Z_STREAM_END : z.avail_out > 0) break;
            }
            p.size = std::size_t(z.next_out - p.out.data());
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        if (begun) deflateEnd(&z);
    });
    if (!ok) return {};
    std::size_t total = 6;
    for (const Part& p : part) total += p.size;
    std::vector<std::uint8_t> stream;
    try {
        stream.reserve(total);
    } catch (const std::bad_alloc&) {
        return {};
    }
    // The header zlib writes for the first part's level: a 32 KB window, no dictionary.
    const int levelFlags = first.strategy >= Z_HUFFMAN_ONLY || first.level < 2 ? 0 : first.level < 6 ? 1 : first.level == 6 ? 2 : 3;
    unsigned header = (0x78u << 8) | unsigned(levelFlags << 6);
    header += 31 - header % 31;
    stream.push_back(std::uint8_t(header >> 8)), stream.push_back(std::uint8_t(header));
    uLong sum = 1;
    for (const Part& p : part) {
        stream.insert(stream.end(), p.out.data(), p.out.data() + p.size);
        sum = adler32_combine(sum, p.adler, z_off_t(p.in));
    }
    for (int shift = 24; shift >= 0; shift -= 8) stream.push_back(std::uint8_t(sum >> shift));
    return stream;
}

// No C++ objects live in this frame: libpng leaves it by longjmp on errors.
bool Encode(std::FILE* file, const PngJob& job) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    const Image& image = *job.image;
    const int w = image.width(), h = image.height();
    png_set_write_fn(png, file, PngWriteData, PngFlush);
    if (image.bitCount() == 8) {
        png_color plte[256] = {};
        const int n = image.paletteSize();
        for (int i = 0; i < n; ++i) {
            const Rgb c = image.paletteEntry(i);
            plte[job.indexMap ? job.indexMap[i] : i] = {c.r, c.g, c.b};
        }
        png_set_IHDR(png, info, w, h, job.indexBits, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_PLTE(png, info, plte, n > 0 ? n : 1);
    } else {
        png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
    }
    png_write_info(png, info);
    if (job.stream) {
        for (std::size_t at = 0; at < job.streamSize; at += kOutBuffer * 8)
            WriteIdat(png, job.stream + at, std::min(kOutBuffer * 8, job.streamSize - at));
    } else {
        DeflateBands(png, job);
    }
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    png_destroy_write_struct(&png, &info);
    return true;
}

// What every kSampleStep-th row shows of the image: the share of photo rows (not flat by
// RowFilter::flatness) and of pixels that differ from their left neighbour (a photo row counts
// as all of them).
struct RowCensus {
    double photoRows, changing;
};

RowCensus TakeCensus(const Image& image, const RowFilter& filter, std::uint8_t* rgbRows) {
    const RowSource source(image, rgbRows, 8);
    int rows = 0, photo = 0;
    double flat = 0;
    for (int y = 0; y < image.height(); y += kSampleStep, ++rows) {
        const double f = filter.flatness(source.row(y));
        photo += f < kFlatRow;
        flat += f;
    }
    return rows ? RowCensus{double(photo) / rows, 1 - flat / rows} : RowCensus{0, 0};
}

// Filters the whole image into one buffer. Flat rows take Paeth (rows like the one above turn
// to zeros); where unfiltered rows deflate smaller (glyphs over a plain background repeat
// exactly), the image's trials have chosen None for every row (see PlanByTrial). A second choice
// between the two per band, by a fast deflate at level 1, disagreed with level 7's sizes: on a
// console screen it took None for bands where Paeth is 0.6 % smaller at level 7.
// Images deflated in parts (see PartsFor) are filtered on as many threads, in pieces of
// kFilterPieceRows rows, each starting from the source row above it, so the bytes are those of
// one pass from the top: choosing a photo row's filter takes five passes over it, and on one
// thread the filtering and the trials took longer than the deflate in four parts after them.
constexpr int kFilterPieceRows = 64;

bool FilterImage(const Image& image, const PngSettings& s, int indexBits, std::uint8_t* filtered, int threads,
                 const std::uint8_t* indexMap = nullptr) {
    const bool indexed = image.bitCount() == 8;
    const std::size_t rowBytes = PngRowBytes(image, indexBits), stride = rowBytes + 1;
    const int h = image.height(), pieces = (h + kFilterPieceRows - 1) / kFilterPieceRows;
    std::atomic<int> next{0};
    std::atomic<bool> ok{true};
    // One filter and pair of rows per thread, taking pieces until none is left.
    Helpers::shared().runParts(std::min(pieces, threads), [&](int) {
        try {
            RowFilter filter(rowBytes, indexed ? 1 : 3);
            std::vector<std::uint8_t> rgbRows(2 * rowBytes);
            const RowSource source(image, rgbRows.data(), indexBits, indexMap);
            for (int k; ok && (k = next.fetch_add(1)) < pieces;) {
                const int y0 = k * kFilterPieceRows, y1 = std::min(h, y0 + kFilterPieceRows);
                const std::uint8_t* prev = y0 > 0 ? source.row(y0 - 1) : nullptr;
                for (int y = y0; y < y1; ++y) {
                    const std::uint8_t* row = source.row(y);
                    FilterRow(filter, s, indexed, row, prev, filtered + std::size_t(y) * stride);
                    prev = row;
                }
            }
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    });
    return ok;
}

// How a 24-bit image's rows are filtered and deflated, as its trials pick.
struct PngPlan {
    PngFilter filter;  // kAuto, kEntropy or kNone
    bool zlibBands;  // band by band through zlib (the filter then kAuto, or kNone at kLevelEmpty)
    int level;  // zlib's level of the bands, or 0 for the settings' own
    bool runBands = false;  // see PngSettings::runBands
};

// Nearly empty screens (a blank page, a bare desktop) are runs of one colour from edge to edge.
// There the long hash chains of zlib's level 9 (4096 links; at 1024 not yet) find matches that
// libdeflate's searches at any level miss among the thousands of run positions: 10-16 % smaller.
// Short samples do not show it (on a test page the samples came out larger through zlib), so it
// is a rule, not a trial: at most kEmptyShare of the pixels of every kSampleStep-th row differ
// from their left neighbour. Each such pixel can cost zlib a walk of the whole chain (about 2 us);
// at this share that stays within a fifth of libpng's time at level 6, and the runs themselves
// take about half of it (the WordPad page: 14.6 ms of zlib against libpng's 31 ms).
constexpr int kLevelEmpty = 9;
constexpr double kEmptyShare = 0.001;
// Sparse screens (a window or two on a plain desktop) gain from those chains too: 0.9-1.2 % on
// two Wine desktops, 7 % on a test picture, where the samples again showed the other way. With up
// to kSparseShare of the pixels changing, the chains' walk kept the save at half of libpng's time
// even with every change in one of the four parts (text over the top sixth of a 4K screen: 0.47x,
// 0.50x under Wine). zlib gets the rows of the classification or of no filter, the smaller on the
// samples through zlib itself: through libdeflate the samples of a desktop with a column of icons
// ranked them the other way, and its file came out 3.7 % larger. The entropy choice filters flat
// rows too, and on a 4K desktop came out 0.7 % larger.
constexpr double kSparseShare = 0.01;

// Evenly spread samples of kTrialRows rows, about one row in kTrialShare: the trials' input.
constexpr int kTrialRows = 16;
constexpr int kTrialShare = 12;

// The candidates beyond the row classification and no filter, both through libdeflate, or with
// sparse through zlib at kLevelEmpty instead.
struct TrialSet {
    bool entropy;  // the entropy choice on every row, through libdeflate
    bool zlib;  // the classification's rows through zlib band by band
    bool runs;  // the same with every photo band run-length coded
    bool sparse = false;
};

// Picks the plan whose output is smallest on samples of the image itself, each candidate filtering
// and deflating the same rows as the whole image would be: the row classification (flat rows
// Paeth or None, photo rows by entropy) and no filter at all, each through libdeflate at the level
// the image gets, and those of the set.
// Which one wins depends on the image, not on its kind: on screens of text over plain colour the
// unfiltered rows repeat exactly and win, on windows Paeth's zeros, on photographs decoded from
// JPEG the entropy choice, on camera grain zlib's Z_FILTERED, on wallpapers under windows the runs:
// there the short matches that lazy matching takes cost more bits than the residues themselves
// (on four such desktops 6-8 % smaller than the classification through libdeflate's level 8, in
// half its time or less).
PngPlan PlanByTrial(const Image& image, const PngSettings& s, std::size_t rowBytes, TrialSet set) {
    const int h = image.height();
    const std::size_t stride = rowBytes + 1;
    const int chunks = (h + kTrialRows - 1) / kTrialRows;
    const int samples = std::max(1, chunks / kTrialShare);
    if (chunks < 2) return {PngFilter::kAuto, false, 0};
    // Each candidate on its own thread, with its own filter, rows and compressor.
    struct Trial {
        PngFilter filter;
        bool zlib, runs;
        std::size_t size = SIZE_MAX;
    };
    std::vector<Trial> trials = {{PngFilter::kAuto, set.sparse, false}, {PngFilter::kNone, set.sparse, false}};
    if (set.entropy) trials.insert(trials.begin() + 1, {PngFilter::kEntropy, false, false});
    if (set.zlib) trials.push_back({PngFilter::kAuto, true, false});
    if (set.runs) trials.push_back({PngFilter::kAuto, true, true});
    Helpers::shared().runParts(int(trials.size()), [&](int t) {
        Trial& trial = trials[std::size_t(t)];
        RowFilter filter(rowBytes, 3);
        std::vector<std::uint8_t> rgbRows(2 * rowBytes), rows(std::size_t(samples) * kTrialRows * stride);
        const RowSource source(image, rgbRows.data(), 8);
        PngSettings with = s;
        with.filter = trial.filter;
        with.runBands = trial.runs;
        auto sampleStart = [&](int i) { return int((std::int64_t(i) * 2 + 1) * chunks / (2 * samples)) * kTrialRows; };
        if (!trial.zlib) {
            std::size_t n = 0;
            for (int i = 0; i < samples; ++i) {
                const int y0 = sampleStart(i), count = std::min(kTrialRows, h - y0);
                const std::uint8_t* prev = y0 > 0 ? source.row(y0 - 1) : nullptr;
                for (int r = 0; r < count; ++r, ++n) {
                    const std::uint8_t* row = source.row(y0 + r);
                    FilterRow(filter, with, false, row, prev, rows.data() + n * stride);
                    prev = row;
                }
            }
            const Compressor compressor(std::clamp(s.level, 1, 12));
            libdeflate_compressor* ld = compressor.get();
            if (!ld) return;
            std::vector<std::uint8_t> out(libdeflate_deflate_compress_bound(ld, n * stride));
            const std::size_t size = libdeflate_deflate_compress(ld, rows.data(), n * stride, out.data(), out.size());
            if (size) trial.size = size;
            return;
        }
        // zlib as the writer runs it, one stream over the samples, each a band of its own.
        std::vector<std::uint8_t> out(compressBound(uLong(std::size_t(samples) * kTrialRows * stride)));
        z_stream z{};
        with.level = set.sparse ? kLevelEmpty : std::clamp(s.level, 1, 9);
        const BandParams first = FirstBandParams(with);
        if (deflateInit2(&z, first.level, Z_DEFLATED, 15, s.memLevel, first.strategy) != Z_OK) return;
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        auto room = [&](bool force) { GrowOutput(out, z, force); };
        BandDeflate bands{with, false, rowBytes, filter, source, rows.data(), z};
        bool ok = true;
        for (int i = 0; i < samples && ok; ++i) {
            const int y0 = sampleStart(i);
            const std::uint8_t* prev = y0 > 0 ? source.row(y0 - 1) : nullptr;
            ok = bands.feed(y0, std::min(h, y0 + kTrialRows), prev, room, nullptr);
        }
        int rc = Z_OK;
        while (ok && (rc = deflate(&z, Z_FINISH)) == Z_OK) room(false);
        if (ok && rc == Z_STREAM_END) trial.size = std::size_t(z.next_out - out.data());
        deflateEnd(&z);
    });
    // The first of the smallest, in the candidates' order.
    PngPlan best{PngFilter::kAuto, false, 0};
    std::size_t bestSize = SIZE_MAX;
    for (const Trial& t : trials)
        if (t.size < bestSize) bestSize = t.size, best = {t.filter, t.zlib, 0, t.runs};
    return best;
}

// Parts deflated side by side (see DeflateInParts): one per thread where each gets at least
// kPartBytes; below, the matches a part cannot reach back for cost more than the time gained.
constexpr std::size_t kPartBytes = std::size_t(128) << 10;
int PartsFor(std::size_t size) {
    return size >= (kHelpers + 1) * kPartBytes ? kHelpers + 1 : 1;
}

// How palette rows are deflated. Smooth gradients (indices that change every few pixels along long
// ramps) deflate 10-15% smaller with near-optimal parsing, and there its time stays under that of
// the 24-bit encode, which the gradients slow down as much. Grainy photos repeat only short runs,
// which the lazy search of level 7 finds as well as the deeper ones, in half their time (within
// 0.3%, often smaller). Flat screenshots stay at the level asked, but for those split four ways
// (see PartsFor): there near-optimal parsing finds 4-10 % smaller matches through their text, and
// its time, a quarter on each thread (shared out by changes of byte: see PartRows), stays within
// the 24-bit encode's. On one thread it took 2-4x that on small windows, whose runs slow its match
// finder down.
struct IndexPlan {
    int level;
    bool flat;  // a flat screen: its palette order is tried (see FirstSeenOrderIsSmaller)
};
constexpr int kLevel8Split = 10;

IndexPlan PlanIndices(const Image& image, const PngSettings& s, int parts) {
    if (image.bitCount() != 8 || s.filter != PngFilter::kAuto) return {s.level, false};
    std::size_t same = 0, all = 0;
    for (int y = 0; y < image.height(); y += kSampleStep) {
        const std::uint8_t* row = image.row(y);
        for (int x = 1; x < image.width(); ++x) same += row[x] == row[x - 1];
        all += std::size_t(image.width() - 1);
    }
    const double share = all ? double(same) / double(all) : 1;
    if (share < kGradientIndex[0]) return {std::min(s.level, kLevel8Photo), false};
    if (share < kGradientIndex[1]) return {std::max(s.level, kLevel8Gradient), false};
    return {parts > kHelpers ? std::max(s.level, kLevel8Split) : s.level, true};
}

// Palette order of flat screens. libdeflate's choice of where its blocks end looks at the literal
// bytes themselves, so the same indices under another numbering can deflate 1-2 % smaller or larger
// (the quantiser's order, most used first, is not always the better one), and no rule found tells
// which beforehand. Two numberings, the most used first and in order of first appearance, are
// tried side by side on a quarter of the rows (every fourth band of kOrderBand rows) at libdeflate
// level 4, as long as a third of one such pass over the whole image. On 17 of 19 screens that
// picked the smaller order at the real level; on the other two the order taken is 0.3 % and 0.2 %
// larger. An eighth of the rows in bands of 32 picked the larger on three, a terminal with
// Japanese text by 2.6 %; at level 2 a window came out 2.9 % larger; near-optimal parsing of the
// sample, which ranks as the whole image does, took a quarter of the deflate's time.
constexpr int kOrderBand = 64;
constexpr int kOrderEvery = 4;
constexpr int kOrderLevel = 4;

// map: the new number of each index in order of first appearance; indices beyond the palette keep
// theirs, palette colours no pixel uses come last.
void FirstSeenOrder(const Image& image, std::uint8_t* map) {
    const int w = image.width(), h = image.height(), n = image.paletteSize();
    std::array<int, 256> seen;
    seen.fill(-1);
    int next = 0;
    for (int y = 0; y < h && next < n; ++y) {
        const std::uint8_t* row = image.row(y);
        std::uint8_t last = row[0];
        if (last < n && seen[last] < 0) seen[last] = next++;
        for (int x = 1; x < w; ++x)
            if (row[x] != last && (last = row[x]) < n && seen[last] < 0) seen[last] = next++;
    }
    for (int i = 0; i < 256; ++i) map[i] = std::uint8_t(i >= n ? i : seen[i] >= 0 ? seen[i] : next++);
}

// Fills map (see FirstSeenOrder) and returns true when that order deflates the smaller on the
// sample.
bool FirstSeenOrderIsSmaller(const Image& image, std::uint8_t* map) {
    const int w = image.width(), h = image.height();
    if (h < 2 * kOrderBand || image.paletteSize() < 2) return false;
    FirstSeenOrder(image, map);
    const std::size_t stride = std::size_t(w) + 1;
    std::size_t sizes[2] = {0, 0};
    // Both numberings side by side, each with its own rows and compressor.
    Helpers::shared().runParts(2, [&](int k) {
        RowFilter filter(std::size_t(w), 1);
        std::vector<std::uint8_t> rgbRows(2 * std::size_t(w)), rows;
        rows.reserve(stride * std::size_t(kOrderBand) * std::size_t(h / (kOrderBand * kOrderEvery) + 1));
        const RowSource source(image, rgbRows.data(), 8, k ? map : nullptr);
        for (int y0 = kOrderBand; y0 < h; y0 += kOrderBand * kOrderEvery) {
            const std::uint8_t* prev = source.row(y0 - 1);
            for (int y = y0; y < std::min(h, y0 + kOrderBand); ++y) {
                const std::uint8_t* row = source.row(y);
                rows.resize(rows.size() + stride);
                std::uint8_t* out = rows.data() + rows.size() - stride;
                filter.apply(IndexFilter(row, prev, std::size_t(w)), row, prev, out);
                prev = row;
            }
        }
        const Compressor compressor(kOrderLevel);
        libdeflate_compressor* c = compressor.get();
        if (!c) return;
        std::vector<std::uint8_t> out(libdeflate_deflate_compress_bound(c, rows.size()));
        sizes[k] = libdeflate_deflate_compress(c, rows.data(), rows.size(), out.data(), out.size());
    });
    return sizes[0] && sizes[1] && sizes[1] < sizes[0];
}

}  // namespace

PngSettings DefaultPngSettings(int bitCount) {
    if (bitCount == 8) return {kLevel8, Z_DEFAULT_STRATEGY, 9, PngFilter::kAuto, 1, PngDeflate::kLibdeflate, 1};
    return {kLevelUi, kPngStrategyAuto, 9, PngFilter::kAuto, kNoneBias, PngDeflate::kLibdeflate, kPhotoImage};
}

bool WritePngWith(const Image& image, const char* path, const PngSettings& settings) {
    const int bits = image.bitCount();
    if (bits != 8 && bits != 16 && bits != 24) return false;
    const int indexBits = IndexBits(image);
    const std::size_t rowBytes = PngRowBytes(image, indexBits);
    // Rows of a band must fit one deflate call's 32-bit count.
    if ((rowBytes + 1) * kBandRows > 0x7FFFFFFF) return false;
    const std::size_t filteredSize = (rowBytes + 1) * std::size_t(image.height());
    ImageFile file(path);
    if (!file.isOpen()) return false;
    std::vector<std::uint8_t> rgbRows(2 * rowBytes);
    RowFilter filter(rowBytes, bits == 8 ? 1 : 3);
    // Screenshots go through libdeflate in one call; images with many photo rows may go band by
    // band through zlib, whose Z_FILTERED strategy fits some photo residues better: trials on
    // samples of the image decide (see PlanByTrial).
    PngSettings chosen = settings;
    bool whole = settings.deflate == PngDeflate::kLibdeflate && filteredSize <= kMaxWholeImage;
    if (whole && bits != 8 && settings.filter == PngFilter::kAuto) {
        // Every kSampleStep-th row, so that a strip of text between the trials' samples counts.
        const RowCensus census = TakeCensus(image, filter, rgbRows.data());
        PngPlan plan{PngFilter::kNone, true, kLevelEmpty};
        if (census.changing > kSparseShare)
            plan = PlanByTrial(image, settings, rowBytes,
                               {.entropy = true, .zlib = census.photoRows >= settings.photoShare, .runs = census.photoRows > 0});
        else if (census.changing > kEmptyShare)
            plan.filter = PlanByTrial(image, settings, rowBytes, {.entropy = false, .zlib = false, .runs = false, .sparse = true}).filter;
        chosen.filter = plan.filter;
        chosen.runBands = plan.runBands;
        if (plan.level) chosen.level = plan.level;
        whole = !plan.zlibBands;
    }
    // Either way the rows are deflated in parts side by side where there is enough of them.
    const int parts = settings.parts > 0 ? settings.parts : PartsFor(filteredSize);
    if (whole) {
        const IndexPlan indices = PlanIndices(image, settings, parts);
        // Flat screens may go out renumbered (see FirstSeenOrderIsSmaller).
        std::uint8_t map[256];
        bool renumber = false;
        if (bits == 8 && indexBits == 8) {
            if (settings.order == PngOrder::kFirstSeen) FirstSeenOrder(image, map), renumber = true;
            else if (settings.order == PngOrder::kTrial && indices.flat)
                renumber = FirstSeenOrderIsSmaller(image, map);
        }
        const std::uint8_t* indexMap = renumber ? map : nullptr;
        // Left uninitialised: the filter writes every byte.
        auto filtered = std::make_unique_for_overwrite<std::uint8_t[]>(filteredSize);
        if (!FilterImage(image, chosen, indexBits, filtered.get(), parts, indexMap)) return file.commit(false);
        const PartCost cost = indices.flat && indices.level >= kLevel8Split ? PartCost::kChanges : PartCost::kRuns;
        const std::vector<std::uint8_t> stream =
            DeflateInParts(filtered.get(), filteredSize, rowBytes + 1, indices.level, parts, cost);
        if (stream.empty()) return file.commit(false);
        filtered.reset();
        const PngJob job{&image, &chosen, nullptr, nullptr, nullptr, nullptr, nullptr, stream.data(), stream.size(), indexBits, indexMap};
        return file.commit(Encode(file.get(), job));
    }
    // zlib's bands in one stream when they are too few for parts, when memory is short for
    // those, or when the image is too large to hold its stream.
    if (parts > 1 && filteredSize <= kMaxWholeImage) {
        const std::vector<std::uint8_t> stream = DeflateBandsInParts(image, chosen, indexBits, parts);
        if (!stream.empty()) {
            const PngJob job{&image, &chosen, nullptr, nullptr, nullptr, nullptr, nullptr, stream.data(), stream.size(), indexBits, nullptr};
            return file.commit(Encode(file.get(), job));
        }
    }
    std::vector<std::uint8_t> band((rowBytes + 1) * kBandRows), out(kOutBuffer);
    z_stream z{};
    const BandParams first = FirstBandParams(chosen);
    if (deflateInit2(&z, first.level, Z_DEFLATED, 15, chosen.memLevel, first.strategy) != Z_OK)
        return file.commit(false);
    const PngJob job{&image, &chosen, rgbRows.data(), band.data(), out.data(), &filter, &z, nullptr, 0, indexBits, nullptr};
    const bool ok = Encode(file.get(), job);
    deflateEnd(&z);
    return file.commit(ok);
}

bool WritePng(const Image& image, const char* path) { return WritePngWith(image, path, DefaultPngSettings(image.bitCount())); }

}  // namespace zel
