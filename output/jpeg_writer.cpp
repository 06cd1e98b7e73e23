#include <algorithm>
#include <atomic>
#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <functional>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "output/helpers.h"
#include "output/image_file.h"
#include "output/image_writer.h"

// libjpeg's entropy-coder interface (jpegint.h, which not every build of the library installs).
// Unchanged since libjpeg 6; the quantised blocks are taken from it.
struct jpeg_entropy_encoder {
    void (*start_pass)(j_compress_ptr cinfo, boolean gather_statistics);
    boolean (*encode_mcu)(j_compress_ptr cinfo, JBLOCKROW* MCU_data);
    void (*finish_pass)(j_compress_ptr cinfo);
};

namespace zel {
namespace {

// The file is progressive (SOF2): DC, then luma 1-5 and 6-63, then each chroma component's 1-63,
// each scan with Huffman tables made for it. Every coefficient's value is sent whole, so a decoder
// reconstructs exactly the blocks of libjpeg's default encode and gives the same pixels. Separate
// tables per band and runs of empty blocks (EOBRUN) make grainy photos 7-9 % smaller than the
// default encode, where baseline with optimal tables gains only 2-5 %, and flat screens less than
// half. On pictures large enough to be encoded on several threads, luma's lowest bit or two may go
// in refinement scans of their own (successive approximation), where that codes luma in fewer
// bytes; on smaller ones luma's bands may be split at 20 instead of 6, where that does.
// libjpeg's own progressive encoder needs 3-6 times the default encode's time; this one, fed
// libjpeg's quantised blocks, 0.6-0.9 of it on large pictures (several threads), 1.2-1.4 on small
// windows (one).

// libjpeg's default error handler ends the process; ours jumps back and fails the write.
struct JpegErrors {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1); }
void JpegOutputMessage(j_common_ptr) {}

constexpr int kRowsPerCall = 16;  // one MCU row at 2x2 subsampling
constexpr int kCountTables = 12;  // see Capture::acCounts
constexpr int kPadding = 4, kLow1 = 5, kHigh1 = 6, kRefine = 7, kLow2 = 8, kHigh2 = 9, kRefine1 = 10, kLate = 11;  // of those tables
constexpr int kComponents = 3;
// Luma's other split of its bands, considered on pictures on one thread: screens' text and edges
// leave values far along the zigzag, which two bands split late code in fewer bytes.
constexpr int kWideSplit = 20;

// Zigzag position -> natural (row-major) index in a block.
constexpr std::uint8_t kNatural[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                       12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                       35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                       58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// One component's quantised blocks, MCU-padded, row by row: a bit per coefficient in zigzag order
// telling which are non-zero, and where the block's non-zero AC values start (in zigzag order,
// packed: a grainy photo's blocks hold a third of their 63, a screen's far fewer).
struct Plane {
    int id = 0, h = 1, v = 1, quantTable = 0;
    int wide = 0, high = 0;  // blocks, padded to whole MCUs (the interleaved DC scan codes them all)
    int realWide = 0, realHigh = 0;  // blocks of the component itself (the AC scans code these)
    std::uint64_t* masks = nullptr;
    std::uint32_t* starts = nullptr;
};

// libjpeg's blocks as its coefficient controller hands them to the entropy coder, MCU by MCU, for
// the whole image.
struct Capture {
    Plane plane[kComponents];
    int mcusWide = 0, mcusHigh = 0;
    void* store = nullptr;  // malloc'ed: the planes' arrays, then the values
    std::size_t storeSize = 0;
    std::uint16_t* values = nullptr;  // magnitude codes of the non-zero AC values
    // The DC differences in the DC scan's order (that of the MCUs), as extra bits << 4 | category.
    std::uint16_t* dcCodes = nullptr;
    int blocksPerMcu = 0, lumaBlocks = 0;
    // The AC scans' symbol counts but for their EOB runs, taken while the blocks are: the luma's
    // two bands, each chroma's, one for the MCU padding that no AC scan codes, then the refined
    // scripts' luma scans: two bands at point transform 1, the refinement of bit 0; two bands at
    // point transform 2, the refinement of bit 1. Where the refined scripts are not considered,
    // luma's coefficients from kWideSplit on are counted apart (kLate), their runs restarting there.
    long acCounts[kCountTables][256] = {};
    // Luma's coefficients above one and the bits its refinement scan sends, as LumaTake has them.
    std::uint64_t* above = nullptr;
    std::uint64_t* refineBits = nullptr;
    std::uint16_t* values1 = nullptr;  // beside values: luma's codes at point transform 1
    // The same one bit up: coefficients above three, the bits their refinement sends, their codes.
    std::uint64_t* above2 = nullptr;
    std::uint64_t* refineBits1 = nullptr;
    std::uint16_t* values2 = nullptr;
    // Whether the refined script is considered at all: only where the encode runs on several
    // threads, which have the time for its larger scan (a 900 x 640 window's encode is 1.4 ms under
    // Wine, and the refinement scan alone costs two thirds of that on one thread).
    bool refinable = false;
    std::uint16_t quant[2][64] = {};  // natural order
    bool quantUsed[2] = {};
};

// The MCU rows first .. first + rows - 1, taken by a compressor of their own: the stripes of an
// image are taken side by side. Each starts its DC differences from 0; the first ones are made
// again once the stripe above is done.
struct Stripe {
    Capture* capture = nullptr;
    int first = 0, rows = 0;
    long next = 0;  // MCUs taken
    std::size_t valueCount = 0;  // into capture->values, from the stripe's own part
    unsigned outOfRange = 0;  // a value beyond what 8-bit samples give: no code for it
    int firstDc[kComponents] = {}, lastDc[kComponents] = {};
    long acCounts[kCountTables][256] = {};
    std::uint16_t quant[2][64] = {};
    std::uint8_t* rowBuffer = nullptr;  // for images of fewer than 24 bits
    JOCTET sink[4096];  // the discarded stream of the capturing pass
    jpeg_destination_mgr dest;
};

// Zigzag bits of the non-zero coefficients of one row of a block, by the row's natural-order bits.
struct ZigzagBits {
    std::uint64_t bits[8][256];
    ZigzagBits() {
        int zigzag[64];
        for (int k = 0; k < 64; ++k) zigzag[kNatural[k]] = k;
        for (int row = 0; row < 8; ++row)
            for (int b = 0; b < 256; ++b) {
                std::uint64_t m = 0;
                for (int j = 0; j < 8; ++j)
                    if (b >> j & 1) m |= std::uint64_t(1) << zigzag[row * 8 + j];
                bits[row][b] = m;
            }
    }
};
const ZigzagBits kZigzagBits;

// Calls f(k) for each bit k set in m, lowest first; in two halves where registers are 32 bits wide.
template <class F>
inline void ForEachBit(std::uint64_t m, F&& f) {
    if constexpr (sizeof(std::size_t) < 8) {
        for (std::uint32_t h = std::uint32_t(m); h; h &= h - 1) f(std::countr_zero(h));
        for (std::uint32_t h = std::uint32_t(m >> 32); h; h &= h - 1) f(32 + std::countr_zero(h));
    } else {
        for (; m; m &= m - 1) f(std::countr_zero(m));
    }
}

// An AC value's magnitude category n and its n extra bits, as extra << 4 | n, for -1023 .. 1023 (all
// that 8-bit samples give; the category of -1024 has no code).
struct Magnitudes {
    std::uint16_t e[2048];
    constexpr Magnitudes() : e() {
        for (int v = -1024; v < 1024; ++v) {
            const unsigned a = unsigned(v < 0 ? -v : v);
            int n = 0;
            while (n < 16 && (a >> n)) ++n;
            e[v + 1024] = std::uint16_t(((unsigned(v < 0 ? v - 1 : v) & ((1u << n) - 1)) << 4) | unsigned(n));
        }
    }
};
constexpr Magnitudes kMagnitudes;

#if defined(__SSE2__)
// The AC values' range over some blocks, to be checked once for all of them.
struct Range {
    __m128i low = _mm_set1_epi16(0), high = _mm_set1_epi16(0);
    bool beyond() const {  // a value outside -1023 .. 1023, which have an AC category
        const __m128i out = _mm_or_si128(_mm_cmplt_epi16(low, _mm_set1_epi16(-1023)), _mm_cmpgt_epi16(high, _mm_set1_epi16(1023)));
        return _mm_movemask_epi8(out) != 0;
    }
};
#else
struct Range {
    int low = 0, high = 0;
    bool beyond() const { return low < -1023 || high > 1023; }
};
#endif

// A first scan's symbol of a coefficient at k of this size, counted in its band's table: the run
// since the band's last symbol (next is the coefficient after it), in ZRL codes where longer than 15.
inline void CountSymbol(int k, unsigned size, int& next, long* counts) {
    int r = k - next;
    for (; r > 15; r -= 16) ++counts[0xF0];
    ++counts[r << 4 | size];
    next = k + 1;
}

// A refined script's first-scan symbol (its size below the point transform); the high band's run
// starts anew at split.
inline void CountFirstScan(int k, int split, unsigned size, long* highBand, int& next, long*& counts) {
    if (k >= split && next <= split) next = split, counts = highBand;
    CountSymbol(k, size, next, counts);
}

// A refinement scan's symbol of a coefficient at k that becomes one there: the zeros since the
// last such symbol (cursor), not counting those already sent before it.
inline void CountRefinement(int k, long* refine, int& cursor, int& sent) {
    int z = k - cursor - sent;
    for (; z > 15; z -= 16) ++refine[0xF0];
    ++refine[z << 4 | 1];
    cursor = k + 1, sent = 0;
}

// Packs a block's non-zero AC values (zigzag order) at out as their magnitude codes and returns its
// non-zero coefficients as bits in zigzag order. The codes are looked up here, where few registers
// are live, rather than in the AC scans' loops, which run twice (statistics and output) and which
// the 32-bit build's seven registers already spill. range takes in the block's AC values.
// The AC symbols of each band (zigzag 1 .. split - 1 and split .. 63) but the EOB runs, which
// depend on the blocks after this one, are counted in low and high: the walk over the values is
// here anyway, and the tables' counting then needs only the blocks' bits.
// For luma, what the refined script needs is taken in the same walk: the coefficients above one
// (those the first scans send, at point transform 1), for each coefficient the bit the refinement
// scan sends (the lowest bit of those above one, the sign of the ones: 1 for positive), and the
// counts of the first scans' symbols (low1, high1) and of the refinement scan's (refine), but for
// their EOB runs.
struct LumaTake {
    std::uint16_t* out1 = nullptr;  // the magnitude codes at point transform 1 of those above one
    std::uint16_t* out2 = nullptr;  // and at point transform 2 of those above three
    std::uint64_t above = 0, bits = 0, above2 = 0, bits1 = 0;
    long* low1 = nullptr;
    long* high1 = nullptr;
    long* refine = nullptr;
    long* low2 = nullptr;
    long* high2 = nullptr;
    long* refine1 = nullptr;
};
// kLate: coefficients from kWideSplit on counted in late, their runs restarting there.
template <bool kLuma, bool kLate = false>
std::uint64_t TakeBlock(const JCOEF* src, std::uint16_t*& out, Range& range, long* lowBand, long* highBand, int split, LumaTake* luma,
                        long* late = nullptr) {
    // The non-zero coefficients in natural order, rows 0-3 and rows 4-7: 32-bit halves, which the
    // 32-bit build looks up byte by byte without 64-bit shifts.
    std::uint32_t low = 0, high = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i* rows = reinterpret_cast<const __m128i*>(src);
    unsigned zeros[4];
    for (int r = 0; r < 4; ++r) {
        const __m128i a = _mm_loadu_si128(rows + 2 * r), b = _mm_loadu_si128(rows + 2 * r + 1);
        zeros[r] = unsigned(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero))));
    }
    low = ~(zeros[0] | zeros[1] << 16), high = ~(zeros[2] | zeros[3] << 16);
    // The AC values' extremes, kept for the whole MCU, not checked value by value; none to take
    // in for a block of its DC alone (most of a flat screen's).
    if ((low & ~1u) | high) {
        const __m128i ac = _mm_insert_epi16(_mm_loadu_si128(rows), 0, 0);
        __m128i least = _mm_min_epi16(range.low, ac), most = _mm_max_epi16(range.high, ac);
        for (int r = 1; r < 8; ++r) {
            const __m128i v = _mm_loadu_si128(rows + r);
            least = _mm_min_epi16(least, v), most = _mm_max_epi16(most, v);
        }
        range.low = least, range.high = most;
    }
#else
    for (int k = 0; k < 32; ++k) low |= std::uint32_t(src[k] != 0) << k, high |= std::uint32_t(src[32 + k] != 0) << k;
    for (int k = 1; k < 64; ++k) range.low = std::min(range.low, int(src[k])), range.high = std::max(range.high, int(src[k]));
#endif
    std::uint64_t m = 0;
    for (int row = 0; row < 4; ++row)
        m |= kZigzagBits.bits[row][(low >> (row * 8)) & 0xFF] | kZigzagBits.bits[row + 4][(high >> (row * 8)) & 0xFF];
    std::uint16_t* o = out;
    // Out of range, the index still stays within the table; outOfRange drops the blocks anyway.
    int next = 1;  // the first coefficient after the last one coded
    long* counts = lowBand;
    // The same for the refined script's first scans, and for its refinement scan the first
    // coefficient after the last new one and the coefficients above one since.
    [[maybe_unused]] int next1 = 1, cursor = 1, sent = 0;
    [[maybe_unused]] long* counts1 = kLuma ? luma->low1 : nullptr;
    [[maybe_unused]] std::uint64_t above = 0, bits = 0;
    [[maybe_unused]] std::uint16_t* o1 = kLuma ? luma->out1 : nullptr;
    [[maybe_unused]] std::uint16_t* o2 = kLuma ? luma->out2 : nullptr;
    [[maybe_unused]] int next2 = 1, cursor1 = 1, sent1 = 0;
    [[maybe_unused]] long* counts2 = kLuma ? luma->low2 : nullptr;
    [[maybe_unused]] std::uint64_t above2 = 0, bits1 = 0;
    // Inlined by force: the 32-bit build otherwise calls it for each coefficient, every variable
    // below then kept in memory behind the closure.
    ForEachBit(m & ~std::uint64_t(1), [&](int k) __attribute__((always_inline)) {
        const std::uint16_t e = kMagnitudes.e[unsigned(src[kNatural[k]] + 1024) & 2047];
        *o++ = e;
        if (k >= split && next <= split) next = split, counts = highBand;  // the band's run starts anew
        if constexpr (kLate) {
            if (k >= kWideSplit && next <= kWideSplit) next = kWideSplit, counts = late;
        }
        CountSymbol(k, e & 15u, next, counts);
        if constexpr (kLuma) {
            const unsigned n = e & 15, extra = unsigned(e) >> 4;
            const unsigned positive = extra >> (n - 1) & 1;
            if (n >= 3) {
                *o2++ = std::uint16_t((extra >> 2) << 4 | (n - 2));
                above2 |= std::uint64_t(1) << k;
                bits1 |= std::uint64_t(((extra >> 1) ^ positive ^ 1) & 1) << k;
                CountFirstScan(k, split, n - 2, luma->high2, next2, counts2);
                ++sent1;
            } else if (n == 2) {
                bits1 |= std::uint64_t(positive) << k;
                CountRefinement(k, luma->refine1, cursor1, sent1);
            }
            if (n >= 2) {
                *o1++ = std::uint16_t((extra >> 1) << 4 | (n - 1));
                above |= std::uint64_t(1) << k;
                bits |= std::uint64_t((extra ^ positive ^ 1) & 1) << k;
                CountFirstScan(k, split, n - 1, luma->high1, next1, counts1);
                ++sent;
            } else {
                bits |= std::uint64_t(positive) << k;
                CountRefinement(k, luma->refine, cursor, sent);
            }
        }
    });
    out = o;
    if constexpr (kLuma) luma->above = above, luma->bits = bits, luma->above2 = above2, luma->bits1 = bits1;
    return m;
}

// A DC difference as extra bits << 4 | category; beyond category 11 (not from 8-bit samples),
// category 15, which has no code.
inline std::uint16_t DcCode(int diff) {
    const int n = std::bit_width(unsigned(diff < 0 ? -diff : diff));
    return n > 11 ? 15 : std::uint16_t(((unsigned(diff < 0 ? diff - 1 : diff) & ((1u << n) - 1)) << 4) | unsigned(n));
}

boolean TakeMcu(j_compress_ptr cinfo, JBLOCKROW* data) {
    Stripe& st = *static_cast<Stripe*>(cinfo->client_data);
    Capture& c = *st.capture;
    if (st.next >= long(c.mcusWide) * st.rows) return TRUE;
    const bool first = st.next == 0;
    const int mx = int(st.next % c.mcusWide), my = st.first + int(st.next / c.mcusWide);
    ++st.next;
    std::uint16_t* const values = c.values;
    std::uint16_t* out = values + st.valueCount;
    std::uint16_t* dcCode = c.dcCodes + (std::size_t(my) * std::size_t(c.mcusWide) + std::size_t(mx)) * std::size_t(c.blocksPerMcu);
    Range range;
    int b = 0;
    for (int ci = 0; ci < kComponents; ++ci) {
        // In locals: the stores through the arrays could otherwise change a plane's fields for all
        // the compiler knows, which it would then load again for every block.
        const Plane& p = c.plane[ci];
        const int h = p.h, v = p.v;
        const std::size_t wide = std::size_t(p.wide);
        std::uint64_t* const masks = p.masks;
        std::uint32_t* const starts = p.starts;
        int lastDc = st.lastDc[ci];
        if (first) st.firstDc[ci] = data[b][0][0];
        // As kPlain splits the bands.
        long* const low = ci == 0 ? st.acCounts[0] : st.acCounts[ci + 1];
        long* const high = ci == 0 ? st.acCounts[1] : low;
        const int split = ci == 0 ? 6 : 64;
        for (int y = 0; y < v; ++y) {
            const std::size_t row = std::size_t(my * v + y) * wide + std::size_t(mx * h);
            const bool rowCoded = my * v + y < p.realHigh;
            for (int x = 0; x < h; ++x, ++b) {
                const bool coded = rowCoded && mx * h + x < p.realWide;
                starts[row + x] = std::uint32_t(out - values);
                long* const padding = st.acCounts[kPadding];
                if (ci == 0 && c.refinable) {
                    LumaTake luma;
                    luma.out1 = c.values1 + (out - values);
                    luma.low1 = coded ? st.acCounts[kLow1] : padding, luma.high1 = coded ? st.acCounts[kHigh1] : padding;
                    luma.refine = coded ? st.acCounts[kRefine] : padding;
                    luma.out2 = c.values2 + (out - values);
                    luma.low2 = coded ? st.acCounts[kLow2] : padding, luma.high2 = coded ? st.acCounts[kHigh2] : padding;
                    luma.refine1 = coded ? st.acCounts[kRefine1] : padding;
                    masks[row + x] = TakeBlock<true>(data[b][0], out, range, coded ? low : padding, coded ? high : padding, split, &luma);
                    c.above[row + x] = luma.above, c.refineBits[row + x] = luma.bits;
                    c.above2[row + x] = luma.above2, c.refineBits1[row + x] = luma.bits1;
                } else if (ci == 0) {
                    masks[row + x] = TakeBlock<false, true>(data[b][0], out, range, coded ? low : padding, coded ? high : padding, split, nullptr,
                                                            coded ? st.acCounts[kLate] : padding);
                } else {
                    masks[row + x] = TakeBlock<false>(data[b][0], out, range, coded ? low : padding, coded ? high : padding, split, nullptr);
                }
                const int dc = data[b][0][0];
                *dcCode++ = DcCode(dc - lastDc);
                lastDc = dc;
            }
        }
        st.lastDc[ci] = lastDc;
    }
    st.outOfRange |= unsigned(range.beyond());
    st.valueCount = std::size_t(out - values);
    return TRUE;
}
void NoPass(j_compress_ptr) {}

void SinkInit(j_compress_ptr cinfo) {
    Stripe& c = *static_cast<Stripe*>(cinfo->client_data);
    c.dest.next_output_byte = c.sink;
    c.dest.free_in_buffer = sizeof c.sink;
}
boolean SinkEmpty(j_compress_ptr cinfo) {
    SinkInit(cinfo);
    return TRUE;
}
void SinkTerm(j_compress_ptr) {}

void UseErrors(jpeg_compress_struct& cinfo, JpegErrors& errors) {
    cinfo.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = JpegErrorExit;
    errors.mgr.output_message = JpegOutputMessage;
}

// Every row to the started compressor, kRowsPerCall at a time. Holds no C++ objects: libjpeg may
// leave it by longjmp.
// from: the image's row that is the compressor's first.
void WriteRows(jpeg_compress_struct& cinfo, const Image& image, std::uint8_t* rowBuffer, int from = 0) {
    JSAMPROW rows[kRowsPerCall];
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = from + int(cinfo.next_scanline);
        const int n = std::min(kRowsPerCall, from + int(cinfo.image_height) - y);
        for (int i = 0; i < n; ++i) {
            if (image.bitCount() == 24) {
                rows[i] = const_cast<JSAMPROW>(image.row(y + i));
            } else {
                rows[i] = rowBuffer + std::size_t(i) * std::size_t(image.width()) * 3;
                image.rowToBgr(y + i, rows[i]);
            }
        }
        jpeg_write_scanlines(&cinfo, rows, JDIMENSION(n));
    }
}

void SetUp(jpeg_compress_struct& cinfo, int width, int height, int quality) {
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;  // the DIB's byte order, converted by libjpeg-turbo's SIMD code
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
}

// Blocks a stripe is worth at least: a quarter of a 1080p screen's. Under Wine, waking a parked
// thread and starting a compressor cost about as much as taking a few thousand blocks.
constexpr long kStripeBlocks = 8192;

// The store of the last picture small enough for one thread, kept for the next such picture: under
// Wine the first touch of a fresh allocation's pages cost a tenth of a 900 x 640 window's encode,
// where libjpeg's own small pools come back from the heap. At most 2.3 MB (16383 blocks) are kept.
class KeptStore {
public:
    static KeptStore& shared() {
        static KeptStore* kept = new KeptStore;  // never destroyed, like the helpers
        return *kept;
    }
    // size: what is needed, then what the block has.
    void* take(std::size_t& size) {
        {
            std::lock_guard<std::mutex> l(m_);
            if (block_ && size_ >= size) {
                void* b = block_;
                block_ = nullptr, size = size_;
                return b;
            }
        }
        return std::malloc(size);
    }
    // The store back after an encode: kept if it is the largest one yet of a small picture.
    void give(void* b, std::size_t size, bool small) {
        if (small) {
            std::lock_guard<std::mutex> l(m_);
            if (!block_ || size_ < size) std::swap(b, block_), size_ = size;
        }
        std::free(b);
    }

private:
    std::mutex m_;
    void* block_ = nullptr;
    std::size_t size_ = 0;
};

// The layout of jpeg_set_defaults (4:2:0, luma with quantisation table 0, chroma with 1), which each
// stripe's compressor is checked against, and the store for it. False when the memory is short.
bool PlanCapture(int width, int height, Capture& c) {
    c.mcusWide = (width + 15) / 16, c.mcusHigh = (height + 15) / 16;
    std::size_t blocks = 0;
    for (int ci = 0; ci < kComponents; ++ci) {
        Plane& p = c.plane[ci];
        p.id = ci + 1, p.h = p.v = ci == 0 ? 2 : 1, p.quantTable = ci == 0 ? 0 : 1;
        p.wide = c.mcusWide * p.h, p.high = c.mcusHigh * p.v;
        p.realWide = (width * p.h + 15) / 16, p.realHigh = (height * p.v + 15) / 16;
        blocks += std::size_t(p.wide) * std::size_t(p.high);
    }
    // Room for every AC value; the pages of those that are zero are never touched.
    if (blocks > 0xFFFFFFFFu / 63) return false;
    c.refinable = long(blocks) >= 2 * kStripeBlocks;
    // The refined scripts' luma masks and codes only where they are considered.
    const std::size_t lumaBlocks = c.refinable ? std::size_t(c.plane[0].wide) * std::size_t(c.plane[0].high) : 0;
    c.storeSize = blocks * (sizeof(std::uint64_t) + sizeof(std::uint32_t) + 64 * sizeof(std::uint16_t)) + lumaBlocks * 4 * sizeof(std::uint64_t) +
                  (c.refinable ? 2 * blocks * 63 * sizeof(std::uint16_t) : 0);
    c.store = KeptStore::shared().take(c.storeSize);
    if (!c.store) return false;
    c.above = static_cast<std::uint64_t*>(c.store);
    c.refineBits = c.above + lumaBlocks;
    c.above2 = c.refineBits + lumaBlocks;
    c.refineBits1 = c.above2 + lumaBlocks;
    auto* masks = c.refineBits1 + lumaBlocks;
    auto* starts = reinterpret_cast<std::uint32_t*>(masks + blocks);
    c.dcCodes = reinterpret_cast<std::uint16_t*>(starts + blocks);
    c.values = c.dcCodes + blocks;
    c.values1 = c.refinable ? c.values + blocks * 63 : nullptr;
    c.values2 = c.refinable ? c.values1 + blocks * 63 : nullptr;
    c.blocksPerMcu = 6, c.lumaBlocks = 4;
    for (Plane& p : c.plane) {
        p.masks = masks, p.starts = starts;
        const std::size_t n = std::size_t(p.wide) * std::size_t(p.high);
        masks += n, starts += n;
    }
    c.quantUsed[0] = c.quantUsed[1] = true;
    return true;
}

// Runs libjpeg's default encode on the stripe's rows up to the quantised blocks and keeps them; its
// stream is thrown away. False on a libjpeg error, when its layout is not the one planned, or when
// a value has no magnitude category (not from 8-bit samples). No C++ objects live in this frame:
// libjpeg leaves it by longjmp on errors.
bool CaptureStripe(const Image& image, int quality, Stripe& st) {
    jpeg_compress_struct cinfo;
    JpegErrors errors;
    UseErrors(cinfo, errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    cinfo.client_data = &st;
    st.dest.init_destination = SinkInit;
    st.dest.empty_output_buffer = SinkEmpty;
    st.dest.term_destination = SinkTerm;
    cinfo.dest = &st.dest;
    const Capture& c = *st.capture;
    const int from = st.first * 16;
    SetUp(cinfo, image.width(), std::min(image.height() - from, st.rows * 16), quality);
    jpeg_start_compress(&cinfo, TRUE);
    bool usual = cinfo.num_components == kComponents && cinfo.comps_in_scan == kComponents && cinfo.entropy &&
                 int(cinfo.MCUs_per_row) == c.mcusWide && int(cinfo.MCU_rows_in_scan) == st.rows && cinfo.blocks_in_MCU == c.blocksPerMcu;
    for (int ci = 0; usual && ci < kComponents; ++ci) {
        const jpeg_component_info& comp = cinfo.comp_info[ci];
        const Plane& p = c.plane[ci];
        usual = comp.component_id == p.id && comp.h_samp_factor == p.h && comp.v_samp_factor == p.v &&
                comp.quant_tbl_no == p.quantTable && int(comp.width_in_blocks) == p.realWide && cinfo.quant_tbl_ptrs[p.quantTable];
    }
    if (!usual) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 64; ++k) st.quant[t][k] = cinfo.quant_tbl_ptrs[t]->quantval[k];
    cinfo.entropy->encode_mcu = TakeMcu;
    cinfo.entropy->finish_pass = NoPass;
    WriteRows(cinfo, image, st.rowBuffer, from);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return st.next == long(c.mcusWide) * st.rows && !st.outOfRange;
}


// libjpeg's default encode up to the quantised blocks, in stripes side by side, kept in c. False as
// CaptureStripe is, and when the memory is short.
bool CaptureBlocks(const Image& image, int quality, Capture& c) {
    if (!PlanCapture(image.width(), image.height(), c)) return false;
    const long blocks = long(c.mcusWide) * c.mcusHigh * c.blocksPerMcu;
    int n = int(std::min<long>(std::min<long>(kHelpers + 1, c.mcusHigh), std::max<long>(1, blocks / kStripeBlocks)));
    const int rowsEach = (c.mcusHigh + n - 1) / n;
    n = (c.mcusHigh + rowsEach - 1) / rowsEach;
    std::unique_ptr<Stripe[]> stripes(new (std::nothrow) Stripe[std::size_t(n)]);
    if (!stripes) return false;
    std::vector<std::uint8_t> rowBuffers;
    if (image.bitCount() != 24) {
        rowBuffers.resize(std::size_t(n) * std::size_t(image.width()) * 3 * kRowsPerCall);
    }
    for (int i = 0; i < n; ++i) {
        Stripe& st = stripes[i];
        st.capture = &c;
        st.first = i * rowsEach, st.rows = std::min(rowsEach, c.mcusHigh - st.first);
        st.valueCount = std::size_t(st.first) * std::size_t(c.mcusWide) * std::size_t(c.blocksPerMcu) * 63;
        if (!rowBuffers.empty()) st.rowBuffer = rowBuffers.data() + std::size_t(i) * std::size_t(image.width()) * 3 * kRowsPerCall;
    }
    std::atomic<int> next{0};
    std::atomic<bool> ok{true};
    const std::function<void()> take = [&] {
        for (int i; (i = next.fetch_add(1)) < n;)
            if (!CaptureStripe(image, quality, stripes[i])) ok = false;
    };
    if (n == 1) take();
    else Helpers::shared().run(take);
    if (!ok) return false;
    for (int i = 0; i < n; ++i) {
        const Stripe& st = stripes[i];
        for (int t = 0; t < kCountTables; ++t)
            for (int s = 0; s < 256; ++s) c.acCounts[t][s] += st.acCounts[t][s];
        if (i == 0) continue;
        // The first blocks' DC differences, from the stripe above's last.
        std::uint16_t* dc = c.dcCodes + std::size_t(st.first) * std::size_t(c.mcusWide) * std::size_t(c.blocksPerMcu);
        for (int ci = 0, b = 0; ci < kComponents; b += c.plane[ci].h * c.plane[ci].v, ++ci) dc[b] = DcCode(st.firstDc[ci] - stripes[i - 1].lastDc[ci]);
    }
    std::copy(&stripes[0].quant[0][0], &stripes[0].quant[0][0] + 2 * 64, &c.quant[0][0]);
    return true;
}

// libjpeg's default encode, baseline with the standard tables: when the blocks do not fit in memory
// (libjpeg's optimal tables would need them all as well), the library's inner layout is not the
// one CaptureBlocks expects, or a value is beyond the categories the AC scans code. No C++ objects
// live in this frame: libjpeg leaves it by longjmp.
bool EncodeBaseline(std::FILE* file, const Image& image, int quality, std::uint8_t* rowBuffer) {
    jpeg_compress_struct cinfo;
    JpegErrors errors;
    UseErrors(cinfo, errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    SetUp(cinfo, image.width(), image.height(), quality);
    jpeg_start_compress(&cinfo, TRUE);
    WriteRows(cinfo, image, rowBuffer);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// A Huffman table as it is sent (code counts per length, symbols in code order) and as it is used.
struct Huffman {
    std::uint8_t bits[17] = {};
    std::uint8_t values[256] = {};
    int count = 0;
    std::uint32_t code[256] = {};  // code << 8 | length; 0 for a symbol without a code
};

// The depth of each symbol (0 for those without a count; 256 is a reserved one of count 1) in a
// Huffman tree made from two queues, leaves sorted by count; false when one is deeper than 32.
bool CodeSizes(const long* counts, int* size) {
    // Sorted as count << 9 | (256 - symbol): by count, and of equal counts the higher symbol first.
    std::uint64_t key[257];
    int n = 0;
    for (int s = 0; s < 256; ++s)
        if (counts[s]) key[n++] = std::uint64_t(counts[s]) << 9 | unsigned(256 - s);
    key[n++] = std::uint64_t(1) << 9;  // the reserved symbol 256
    std::sort(key, key + n);
    int leaf[257];
    long weight[513];
    int parent[513], depth[513];
    for (int i = 0; i < n; ++i) leaf[i] = 256 - int(key[i] & 511), weight[i] = long(key[i] >> 9);
    int nextLeaf = 0, nextNode = n, nodes = n;
    auto smallest = [&] { return nextLeaf < n && (nextNode >= nodes || weight[nextLeaf] <= weight[nextNode]) ? nextLeaf++ : nextNode++; };
    while (nodes < 2 * n - 1) {
        const int a = smallest(), b = smallest();
        weight[nodes] = weight[a] + weight[b];
        parent[a] = parent[b] = nodes++;
    }
    std::fill(size, size + 257, 0);
    depth[nodes - 1] = 0;
    for (int i = nodes - 2; i >= 0; --i) depth[i] = depth[parent[i]] + 1;
    for (int i = 0; i < n; ++i) {
        if (depth[i] > 32) return false;
        size[leaf[i]] = n == 1 ? 1 : depth[i];
    }
    return true;
}

// Code lengths from symbol counts, limited to 16 bits with no code of all ones (the JPEG standard's
// Annex K.3).
void BuildHuffman(const long* counts, Huffman& out) {
    long scaled[256];
    std::copy(counts, counts + 256, scaled);
    int size[257];
    // Counts so skewed that the tree is deeper than 32 are halved until it is not.
    while (!CodeSizes(scaled, size))
        for (long& c : scaled) c = (c + 1) / 2;
    int bits[33] = {};
    for (int i = 0; i <= 256; ++i)
        if (size[i]) ++bits[size[i]];
    for (int i = 32; i > 16; --i)
        while (bits[i] > 0) {
            int j = i - 2;
            while (bits[j] == 0) --j;
            bits[i] -= 2;
            bits[i - 1] += 1;
            bits[j + 1] += 2;
            bits[j] -= 1;
        }
    int longest = 16;
    while (bits[longest] == 0) --longest;
    --bits[longest];  // the reserved symbol's code
    out = Huffman();
    for (int l = 1; l <= 16; ++l) out.bits[l] = std::uint8_t(bits[l]);
    // Symbols by their depth, then by value.
    int at[34] = {};
    for (int s = 0; s < 256; ++s) ++at[size[s] + 1];
    at[1] = 0;  // depth 0: no code
    for (int l = 2; l <= 33; ++l) at[l] += at[l - 1];
    for (int s = 0; s < 256; ++s)
        if (size[s]) out.values[at[size[s]]++] = std::uint8_t(s);
    out.count = at[32];
    unsigned code = 0;
    int k = 0;
    for (int l = 1; l <= 16; ++l, code <<= 1)
        for (int i = 0; i < out.bits[l]; ++i, ++k, ++code) {
            out.code[out.values[k]] = code << 8 | unsigned(l);
        }
}

// Symbol counts of a scan's tables (0 and 1).
struct Counter {
    long counts[2][256] = {};
    struct State {
        long (*counts)[256];
        void put(int table, int symbol, unsigned, int) { ++counts[table][symbol]; }
        void putAc(long* table, int symbol, unsigned) { ++table[symbol]; }
        void putRun(long* table, int n, unsigned) { ++table[n << 4]; }
        void bits(unsigned, int) {}
    };
    // The AC scans count in a copy of table 0 of their own (see AcTable).
    struct AcTable {
        long e[256];
    };
    void acTableIn(AcTable& t) const { std::copy(counts[0], counts[0] + 256, t.e); }
    void acTableOut(const AcTable& t) { std::copy(t.e, t.e + 256, counts[0]); }
    State begin() { return State{counts}; }
    void end(const State&) {}
    void room(std::size_t) {}
};

// The bit stream of a scan, with 0xFF stuffed with 0x00. The scans work on a copy held in a local
// variable: the compiler then keeps it in registers, which it cannot do with a member that the
// byte stores might alias.
struct Bits {
    using Word = std::size_t;  // the register width: 64 bits natively, 32 in the Windows build
    static constexpr int kWordBits = int(sizeof(Word) * 8);
#if defined(__SSE2__) && defined(__i386__)
    // The 32-bit build keeps a 64-bit accumulator in an SSE2 register and sends 32 bits at a time:
    // with the output pointer in memory too, the AC loop keeps its bits of the block in one of
    // the seven general registers instead of on the stack (3-4 % of a grainy photo's encode).
    __m128i acc = _mm_setzero_si128();
    int filled = 0;  // bits of acc not out yet, fewer than 32 between calls
    // In memory, not in a register: the loop needs the registers more than the output does, which
    // runs every third or fourth symbol.
    std::uint8_t* volatile p = nullptr;
#else
    Word acc = 0;
    int free = kWordBits;  // bits of acc still to fill
    std::uint8_t* p = nullptr;
#endif
    unsigned uncoded = 0;
    const std::uint32_t* code0 = nullptr;  // the tables' codes, not in an array: the compiler keeps
    const std::uint32_t* code1 = nullptr;  // all of this in registers only if no member is indexed

    void put(int table, int symbol, unsigned extra, int extraBits) {
        const std::uint32_t c = (table ? code1 : code0)[symbol];
        uncoded |= c == 0;
        bits(((c >> 8) << extraBits) | extra, int(c & 0xFF) + extraBits);
    }
    // In the AC scans, from an AcTable: every symbol the scan uses has a code (its tables count them all).
    void putAc(const std::uint32_t* table, int symbol, unsigned extra) {
        const std::uint32_t c = table[symbol];
        bits((c >> 5) | extra, int(c & 31));
    }
    // An EOB run's symbol: its n extra bits are not those of the table's shift.
    void putRun(const std::uint32_t* table, int n, unsigned extra) {
        const std::uint32_t c = table[n << 4];
        bits(((c >> 5) << n) | extra, int(c & 31) + n);
    }
    void emit(Word w) {
        constexpr Word ones = ~Word(0) / 255;  // 0x01 in every byte
        std::uint8_t* o = p;
        if (((~w - ones) & w & (ones << 7)) == 0) {
            Word bigEndian;
            if constexpr (sizeof(Word) == 8) bigEndian = Word(__builtin_bswap64(std::uint64_t(w)));
            else bigEndian = Word(__builtin_bswap32(std::uint32_t(w)));
            std::memcpy(o, &bigEndian, sizeof bigEndian);
            o += sizeof bigEndian;
        } else {
            for (int s = kWordBits - 8; s >= 0; s -= 8) {
                *o++ = std::uint8_t(w >> s);
                if (std::uint8_t(w >> s) == 0xFF) *o++ = 0;
            }
        }
        p = o;
    }
    void stuffed(std::uint8_t b) {
        std::uint8_t* o = p;
        *o++ = b;
        if (b == 0xFF) *o++ = 0;
        p = o;
    }
#if defined(__SSE2__) && defined(__i386__)
    // Up to 27 bits.
    void bits(unsigned value, int count) {
        acc = _mm_or_si128(_mm_sll_epi64(acc, _mm_cvtsi32_si128(count)), _mm_cvtsi32_si128(int(value)));
        filled += count;
        if (filled >= 32) {
            filled -= 32;
            emit(Word(_mm_cvtsi128_si32(_mm_srl_epi64(acc, _mm_cvtsi32_si128(filled)))));
        }
    }
    // The end of a scan's data: the last byte filled with ones.
    void endScan() {
        const int pad = (8 - filled % 8) % 8;
        if (pad) bits((1u << pad) - 1, pad);
        const auto rest = unsigned(_mm_cvtsi128_si32(acc));
        for (int s = filled - 8; s >= 0; s -= 8) stuffed(std::uint8_t(rest >> s));
        acc = _mm_setzero_si128();
        filled = 0;
    }
#else
    // Up to 27 bits; a full word goes out at once, as libjpeg-turbo does it.
    void bits(unsigned value, int count) {
        free -= count;
        if (free >= 0) {
            acc = (acc << count) | value;
            return;
        }
        const int spill = -free;  // the bits of value that do not fit
        emit((acc << (count - spill)) | (value >> spill));
        acc = value;  // its higher bits are out already; later shifts drop them
        free += kWordBits;
    }
    // The end of a scan's data: the last byte filled with ones.
    void endScan() {
        const int pad = (8 - (kWordBits - free) % 8) % 8;
        if (pad) bits((1u << pad) - 1, pad);
        for (int s = kWordBits - free - 8; s >= 0; s -= 8) stuffed(std::uint8_t(acc >> s));
        acc = 0;
        free = kWordBits;
    }
#endif
};

// Upper bound of one block's coded bytes: 64 symbols of at most 27 bits, every byte stuffed.
constexpr std::size_t kBlockBytes = 64 * 27 / 8 * 2 + 16;

// The output: bytes in a buffer written to the file as it fills, or, for a scan coded beside the
// others, kept in memory and grown as it fills.
class Writer {
public:
    Writer(ImageFile& file, std::size_t rowBytes) : file_(&file) { allocate(std::max<std::size_t>(1 << 16, 2 * rowBytes + 4096)); }
    // Room for expected bytes; never less than the file's writer has, so that a failed growth can
    // start over at the beginning.
    Writer(std::size_t rowBytes, std::size_t expected) { allocate(std::max<std::size_t>(expected, std::max<std::size_t>(1 << 16, 2 * rowBytes + 4096))); }
    explicit operator bool() const { return buffer_ != nullptr; }
    bool ok() const { return ok_; }
    void setTables(const Huffman* t0, const Huffman* t1) { bits_.code0 = t0->code, bits_.code1 = t1->code; }
    // Table 0 for an AC scan, each code with room for its symbol's extra bits (size, the low four
    // bits; none for ZRL and the EOB runs) and the total length: (code << size) << 5 | length +
    // size, 31 bits at most. The scan keeps it on its stack, where it is addressed from the frame,
    // which in the 32-bit build leaves one more register to the loop, and one shift less to do.
    struct AcTable {
        std::uint32_t e[256];
    };
    void acTableIn(AcTable& t) const {
        for (int s = 0; s < 256; ++s) {
            const std::uint32_t c = bits_.code0[s];
            const int size = s & 15;
            t.e[s] = c ? ((c >> 8) << size) << 5 | ((c & 0xFF) + unsigned(size)) : 0;
        }
    }
    void acTableOut(const AcTable&) {}

    using State = Bits;
    Bits begin() const { return bits_; }
    void end(const Bits& b) { bits_ = b; }
    // Room for n more bytes.
    void room(std::size_t n) {
        if (std::size_t(buffer_.get() + size_ - bits_.p) >= n + 1024) return;
        if (file_) drain();
        else grow(n + 1024);
    }
    void endScan() { bits_.endScan(); }
    void byte(int b) {
        std::uint8_t* o = bits_.p;
        *o = std::uint8_t(b);
        bits_.p = o + 1;
    }
    void word(int w) { byte(w >> 8), byte(w & 0xFF); }
    void marker(int m, int length) { byte(0xFF), byte(m), word(length); }
    // The bytes of a scan kept in memory, after those written so far.
    void append(const Writer& scan) {
        drain();
        ok_ = ok_ && scan.ok_ && file_->write(scan.buffer_.get(), std::size_t(scan.bits_.p - scan.buffer_.get()));
        bits_.uncoded |= scan.bits_.uncoded;
    }
    // False also when a symbol had no code (the file is then not usable).
    bool finish() {
        drain();
        return ok_ && !bits_.uncoded;
    }

private:
    void allocate(std::size_t size) {
        size_ = size;
        buffer_.reset(new (std::nothrow) std::uint8_t[size_]);
        bits_.p = buffer_.get();
    }
    void drain() {
        const std::size_t n = std::size_t(bits_.p - buffer_.get());
        ok_ = ok_ && file_->write(buffer_.get(), n);
        bits_.p = buffer_.get();
    }
    void grow(std::size_t n) {
        const std::size_t used = std::size_t(bits_.p - buffer_.get());
        const std::size_t size = std::max(2 * size_, used + n);
        std::unique_ptr<std::uint8_t[]> bigger(new (std::nothrow) std::uint8_t[size]);
        if (!bigger) {
            // The scan goes on over its first bytes, which the file never gets.
            ok_ = false;
            bits_.p = buffer_.get();
            return;
        }
        std::memcpy(bigger.get(), buffer_.get(), used);
        buffer_ = std::move(bigger);
        size_ = size;
        bits_.p = buffer_.get() + used;
    }
    ImageFile* file_ = nullptr;
    std::size_t size_ = 0;
    std::unique_ptr<std::uint8_t[]> buffer_;
    Bits bits_;
    bool ok_ = true;
};

// The DC scan, all components interleaved; luma codes with table 0, chroma with table 1.
template <class Out>
void DcScan(const Capture& c, int step, Out& out) {
    for (int my = 0; my < c.mcusHigh; my += step) {
        out.room(std::size_t(c.mcusWide) * std::size_t(c.blocksPerMcu) * 8);
        auto s = out.begin();
        const std::uint16_t* e = c.dcCodes + std::size_t(my) * std::size_t(c.mcusWide) * std::size_t(c.blocksPerMcu);
        for (int mx = 0; mx < c.mcusWide; ++mx)
            for (int b = 0; b < c.blocksPerMcu; ++b, ++e) s.put(b < c.lumaBlocks ? 0 : 1, *e & 15, *e >> 4, *e & 15);
        out.end(s);
    }
}

// Bits set in a byte (std::popcount is a library call without the POPCNT instruction).
struct BitCounts {
    std::uint8_t n[256];
    constexpr BitCounts() : n() {
        for (int i = 0; i < 256; ++i) n[i] = std::uint8_t((i & 1) + (i >> 1 & 1) + (i >> 2 & 1) + (i >> 3 & 1) + (i >> 4 & 1) + (i >> 5 & 1) + (i >> 6 & 1) + (i >> 7 & 1));
    }
    std::uint8_t operator[](std::uint64_t i) const { return n[i]; }
};
constexpr BitCounts kBitCount;

template <class State, class Table>
void EndOfBands(State& s, Table* table, unsigned run) {
    const int n = std::bit_width(run) - 1;
    s.putRun(table, n, run & ((1u << n) - 1));
}

// Bits set in a 64-bit mask.
inline int Ones(std::uint64_t m) {
    const auto lo = std::uint32_t(m), hi = std::uint32_t(m >> 32);
    return kBitCount[lo & 0xFF] + kBitCount[lo >> 8 & 0xFF] + kBitCount[lo >> 16 & 0xFF] + kBitCount[lo >> 24] + kBitCount[hi & 0xFF] +
           kBitCount[hi >> 8 & 0xFF] + kBitCount[hi >> 16 & 0xFF] + kBitCount[hi >> 24];
}

// One component's coefficients ss..se, block by block in the component's own rows, table 0.
template <class Out>
void AcScan(const Plane& p, const std::uint16_t* values, int ss, int se, int step, Out& out) {
    const std::uint64_t band = (se == 63 ? ~std::uint64_t(0) : (std::uint64_t(1) << (se + 1)) - 1) & ~((std::uint64_t(1) << ss) - 1);
    const std::uint64_t before = (std::uint64_t(1) << ss) - 2;  // coefficients 1 .. ss - 1
    unsigned run = 0;  // blocks with nothing left in the band
    typename Out::AcTable t;
    out.acTableIn(t);
    for (int by = 0; by < p.realHigh; by += step) {
        out.room(std::size_t(p.realWide) * kBlockBytes);
        auto s = out.begin();
        const std::size_t row = std::size_t(by) * std::size_t(p.wide);
        for (int bx = 0; bx < p.realWide; ++bx) {
            std::uint64_t m = p.masks[row + bx] & band;
            if (!m) {
                if (++run == 0x7FFF) EndOfBands(s, t.e, run), run = 0;
                continue;
            }
            if (run) EndOfBands(s, t.e, run), run = 0;
            // The band's first value follows those of the block's coefficients 1 .. ss - 1.
            const std::uint64_t earlier = p.masks[row + bx] & before;
            const std::uint16_t* value = values + p.starts[row + bx] + (ss <= 8 ? kBitCount[unsigned(earlier)] : Ones(earlier));
            int k = ss;
            ForEachBit(m, [&](int at) {
                int r = at - k;
                for (; r > 15; r -= 16) s.putAc(t.e, 0xF0, 0);
                const unsigned e = *value++;
                s.putAc(t.e, int(r << 4 | (e & 15)), e >> 4);
                k = at + 1;
            });
            if (k <= se && ++run == 0x7FFF) EndOfBands(s, t.e, run), run = 0;
        }
        out.end(s);
    }
    if (run) {
        out.room(16);
        auto s = out.begin();
        EndOfBands(s, t.e, run);
        out.end(s);
    }
    out.acTableOut(t);
}

// The refinement scan's correction bits a run of blocks may hold pending, as libjpeg limits them.
constexpr int kMaxPending = 1000 - 64 + 1;

// Correction bits pending for a run of blocks, in chunks of at most 24.
struct Pending {
    struct Chunk {
        std::uint32_t v;
        int n;
    };
    Chunk chunk[128];  // a chunk and the next hold more than 24 bits: 1000 bits fit
    int chunks = 0, bits = 0;
    void add(std::uint32_t v, int n) {
        if (!n) return;
        bits += n;
        if (chunks && chunk[chunks - 1].n + n <= 24) {
            Chunk& last = chunk[chunks - 1];
            last.v = last.v << n | v, last.n += n;
        } else {
            chunk[chunks++] = {v, n};
        }
    }
    template <class State>
    void put(State& s) {
        for (int i = 0; i < chunks; ++i) s.bits(chunk[i].v, chunk[i].n);
        chunks = 0, bits = 0;
    }
};

// Luma's refinement scan of coefficients 1-63 (successive approximation, the lowest bit after the
// others): a correction bit for each coefficient sent before (above one), each new one (a one or
// minus one) as run/size 1 with its sign, the runs counting only coefficients that are still zero.
// The correction bits go out after the next symbol; those of a run of blocks ending in EOB after
// the run. As libjpeg codes it, but from the blocks' bits alone: no value is read.
template <class Out>
void AcRefine(const Plane& p, const std::uint64_t* known, const std::uint64_t* above, const std::uint64_t* refineBits, long from, long to, Out& out) {
    unsigned run = 0;
    Pending pending;
    typename Out::AcTable t;
    out.acTableIn(t);
    for (int by = int(from / p.realWide); long(by) * p.realWide < to; ++by) {
        const int firstX = long(by) * p.realWide < from ? int(from - long(by) * p.realWide) : 0;
        const int endX = int(std::min<long>(p.realWide, to - long(by) * p.realWide));
        out.room(std::size_t(p.realWide) * kBlockBytes * 2);
        auto s = out.begin();
        const auto endRun = [&] {
            if (!run) return;
            EndOfBands(s, t.e, run);
            pending.put(s);
            run = 0;
        };
        const std::size_t row = std::size_t(by) * std::size_t(p.wide);
        for (int bx = firstX; bx < endX; ++bx) {
            const std::uint64_t all = known[row + bx] & ~std::uint64_t(1), sent = above[row + bx], bits = refineBits[row + bx];
            const std::uint64_t fresh = all & ~sent;
            const int lastNew = fresh ? 63 - std::countl_zero(fresh) : 0;
            // This block's corrections since its last symbol, at most 63.
            std::uint64_t held = 0;
            int heldBits = 0;
            const auto putHeld = [&] {
                for (int n = heldBits; n > 0;) {
                    const int k = n > 24 ? n - 24 : 0;
                    s.bits(unsigned(held >> k) & ((1u << (n - k)) - 1), n - k);
                    n = k;
                }
                held = 0, heldBits = 0;
            };
            int r = 0, previous = 0;
            // In 32-bit halves, which the 32-bit build shifts without a 64-bit shift.
            for (int half = 0; half < 2; ++half) {
                const int base = half * 32;
                const auto a = std::uint32_t(all >> base), sn = std::uint32_t(sent >> base), bt = std::uint32_t(bits >> base);
                for (std::uint32_t m = a; m; m &= m - 1) {
                    const int j = std::countr_zero(m), k = base + j;
                    r += k - previous - 1;
                    previous = k;
                    while (r > 15 && k <= lastNew) {
                        endRun();
                        s.putAc(t.e, 0xF0, 0);
                        r -= 16;
                        putHeld();
                    }
                    const unsigned bit = bt >> j & 1;
                    if (sn >> j & 1) {
                        held = held << 1 | bit, ++heldBits;
                        continue;
                    }
                    endRun();
                    s.putAc(t.e, r << 4 | 1, bit);
                    if (heldBits) putHeld();
                    r = 0;
                }
            }
            r += 63 - previous;
            if (r > 0 || heldBits > 0) {
                ++run;
                for (int n = heldBits; n > 0;) {
                    const int k = n > 24 ? n - 24 : 0;
                    pending.add(std::uint32_t(held >> k) & ((1u << (n - k)) - 1), n - k);
                    n = k;
                }
                if (run == 0x7FFF || pending.bits > kMaxPending) endRun();
            }
        }
        out.end(s);
    }
    if (run) {
        out.room(16 + 1000 / 8);
        auto s = out.begin();
        EndOfBands(s, t.e, run);
        pending.put(s);
        out.end(s);
    }
    out.acTableOut(t);
}

struct Scan {
    int component;  // -1: the DC scan of all components
    int ss, se;
    int ah = 0, al = 0;  // successive approximation: the bits sent before, the point transform
};
// Spectral selection only, every coefficient at full precision in one scan: luma's first five AC
// coefficients apart from the rest, each chroma component's in one.
constexpr Scan kPlain[] = {{-1, 0, 0}, {0, 1, 5}, {0, 6, 63}, {1, 1, 63}, {2, 1, 63}};
// The same with luma's bands split at kWideSplit.
constexpr Scan kWide[] = {{-1, 0, 0}, {0, 1, kWideSplit - 1}, {0, kWideSplit, 63}, {1, 1, 63}, {2, 1, 63}};
// The same with luma's lowest bit in a refinement scan of its own: the ones and minus ones of luma
// then cost a bit less than in the first scans (5-1 % on photos and most screens).
constexpr Scan kRefined[] = {{-1, 0, 0}, {0, 1, 5, 0, 1}, {0, 6, 63, 0, 1}, {1, 1, 63}, {2, 1, 63}, {0, 1, 63, 1, 0}};
// Two bits of luma in refinement scans: the bands at point transform 2, then bit 1, then bit 0.
constexpr Scan kRefined2[] = {{-1, 0, 0}, {0, 1, 5, 0, 2}, {0, 6, 63, 0, 2}, {1, 1, 63}, {2, 1, 63}, {0, 1, 63, 2, 1}, {0, 1, 63, 1, 0}};
constexpr int kMaxScans = 7;
// The refinement scan is coded in segments side by side, with restart markers between them (at
// most 65535 blocks apart): one scan on one thread would take as long as all the others together.
constexpr int kMaxSegments = 64;
struct Script {
    const Scan* scans;
    int count;
    int segments = 1;  // of the refinement scan, the last
    long interval = 0;  // blocks of each segment but the last
};
constexpr Script kPlainScript{kPlain, 5}, kWideScript{kWide, 5}, kRefinedScript{kRefined, 6}, kRefined2Script{kRefined2, 7};

// Luma's blocks as a scan at point transform al or a refinement of bit al sees them: the
// coefficients known before, those not zero at al, the bits to send, the codes at al.
struct LumaAt {
    const std::uint64_t* known;
    const std::uint64_t* above;
    const std::uint64_t* bits;
    const std::uint16_t* values;
};
inline LumaAt Luma(const Capture& c, int al) {
    if (al == 0) return {nullptr, c.plane[0].masks, nullptr, c.values};
    if (al == 1) return {c.plane[0].masks, c.above, c.refineBits, c.values1};  // bit 0's refinement: known = all
    return {c.above, c.above2, c.refineBits1, c.values2};
}

template <class Out>
void RunScan(const Capture& c, const Scan& s, int step, Out& out) {
    if (s.component < 0) DcScan(c, step, out);
    else if (s.ah) {
        const LumaAt l = Luma(c, s.al + 1);
        AcRefine(c.plane[0], l.known, l.above, l.bits, 0, long(c.plane[0].realWide) * c.plane[0].realHigh, out);
    } else if (s.al) {
        // Luma at a point transform: the coefficients not zero there, their codes beside the others.
        const LumaAt l = Luma(c, s.al);
        Plane shifted = c.plane[0];
        shifted.masks = const_cast<std::uint64_t*>(l.above);
        AcScan(shifted, l.values, s.ss, s.se, step, out);
    }
    else AcScan(c.plane[s.component], c.values, s.ss, s.se, step, out);
}

void WriteTable(Writer& w, int tableClass, int id, const Huffman& h) {
    w.byte((tableClass << 4) | id);
    for (int l = 1; l <= 16; ++l) w.byte(h.bits[l]);
    for (int i = 0; i < h.count; ++i) w.byte(h.values[i]);
}


// Luma's counts as taken where the refined scripts are not considered: 1-5, 6 to kWideSplit - 1 and
// from kWideSplit on, each segment's runs starting at its first coefficient. The symbol of the first
// value of a segment after a value in the segments before is made again here, block by block, as
// each split codes it: the plain script's high band (6-63) runs on from 6, the wide low band (1 to
// kWideSplit - 1) from 1. Adds to plainHigh and wideLow the difference.
void FixLateRuns(const Plane& p, const std::uint16_t* values, long* plainHigh, long* wideLow) {
    const auto move = [](long* n, int from, int to, int category) {
        n[0xF0] -= from >> 4, --n[(from & 15) << 4 | category];
        n[0xF0] += to >> 4, ++n[(to & 15) << 4 | category];
    };
    const std::uint64_t first = 0x3E, middle = ((std::uint64_t(1) << kWideSplit) - 1) & ~std::uint64_t(0x3F);
    for (int by = 0; by < p.realHigh; ++by) {
        const std::size_t row = std::size_t(by) * std::size_t(p.wide);
        for (int bx = 0; bx < p.realWide; ++bx) {
            const std::uint64_t m = p.masks[row + bx];
            const std::uint64_t a = m & first, b = m & middle, late = m & ~(first | middle | 1);
            if (!(b | late)) continue;
            const std::uint16_t* v = values + p.starts[row + bx];
            if (b) {
                const int k = std::countr_zero(b), previous = a ? 63 - std::countl_zero(a) : 0;
                move(wideLow, k - 6, k - previous - 1, v[Ones(a)] & 15);
            }
            if (late) {
                const int k = std::countr_zero(late), previous = b ? 63 - std::countl_zero(b) : 5;
                move(plainHigh, k - kWideSplit, k - previous - 1, v[Ones(a | b)] & 15);
            }
        }
    }
}

// Adds an AC scan's EOB runs to its counts, as AcScan makes them, from the blocks' bits alone.
void CountEndsOfBands(const Plane& p, const std::uint64_t* blockMasks, int ss, int se, long* counts) {
    const std::uint64_t band = (se == 63 ? ~std::uint64_t(0) : (std::uint64_t(1) << (se + 1)) - 1) & ~((std::uint64_t(1) << ss) - 1);
    const auto flush = [&](unsigned run) { ++counts[(std::bit_width(run) - 1) << 4]; };
    unsigned run = 0;
    for (int by = 0; by < p.realHigh; ++by) {
        const std::uint64_t* masks = blockMasks + std::size_t(by) * std::size_t(p.wide);
        for (int bx = 0; bx < p.realWide; ++bx) {
            const std::uint64_t m = masks[bx] & band;
            if (m) {
                if (run) flush(run), run = 0;
                // The band ends in an EOB unless its last coefficient is coded.
                if (!(m >> se & 1) && ++run == 0x7FFF) flush(run), run = 0;
            } else if (++run == 0x7FFF) {
                flush(run), run = 0;
            }
        }
    }
    if (run) flush(run);
}

// Adds luma's refinement scan's EOB runs to its counts, as AcRefine makes them, from the blocks'
// bits alone: a block is part of a run unless its last coefficient is new at this bit; a run ends
// at a block with a new coefficient, at 0x7FFF blocks or when its pending corrections pass
// kMaxPending, and at each restart (every interval blocks).
void CountRefineEnds(const Plane& p, const std::uint64_t* masks, const std::uint64_t* above, long interval, long* counts) {
    const auto flush = [&](unsigned run) { ++counts[(std::bit_width(run) - 1) << 4]; };
    unsigned run = 0;
    int pending = 0;
    long left = interval;  // blocks to the next restart, where a run ends
    for (int by = 0; by < p.realHigh; ++by) {
        const std::size_t row = std::size_t(by) * std::size_t(p.wide);
        for (int bx = 0; bx < p.realWide; ++bx) {
            if (!left--) {
                if (run) flush(run), run = 0, pending = 0;
                left = interval - 1;
            }
            const std::uint64_t sent = above[row + bx], fresh = masks[row + bx] & ~sent & ~std::uint64_t(1);
            if (fresh) {
                if (run) flush(run), run = 0, pending = 0;
                if (fresh >> 63) continue;
            }
            // The corrections after the last new coefficient go out after the run.
            const std::uint64_t after = fresh ? ~((std::uint64_t(2) << (63 - std::countl_zero(fresh))) - 1) : ~std::uint64_t(0);
            pending += Ones(sent & after);
            if (++run == 0x7FFF || pending > kMaxPending) flush(run), run = 0, pending = 0;
        }
    }
    if (run) flush(run);
}

// The bits a table codes its counts in, with their extra bits.
std::size_t CodedBits(const long* counts, const Huffman& h, bool ac) {
    std::size_t bits = 0;
    for (int s = 0; s < 256; ++s) {
        if (!counts[s]) continue;
        const int extra = !ac ? s : ((s & 15) ? (s & 15) : (s == 0xF0 ? 0 : s >> 4));
        bits += std::size_t(counts[s]) * std::size_t(int(h.code[s] & 0xFF) + extra);
    }
    return bits;
}

// Helpers for a job of n parts (RunParts: each part on one thread) only where each has enough to
// do: about as many blocks as a stripe.
bool WorthHelpers(const Capture& c) {
    long blocks = 0;
    for (const Plane& p : c.plane) blocks += long(p.realWide) * p.realHigh;
    return blocks >= 2 * kStripeBlocks;
}
void RunParts(const Capture& c, int n, const std::function<void(int)>& part) {
    if (WorthHelpers(c)) Helpers::shared().runParts(n, part);
    else
        for (int i = 0; i < n; ++i) part(i);
}

// The bytes a scan's table costs in the file, with the scan's header.
std::size_t TableBytes(const Huffman& h) { return 4 + 17 + std::size_t(h.count) + 12; }

// Chooses the script, and every scan's tables (two for the DC scan, one for each other), optimal for
// the symbols of all its blocks: tables from a sample of the rows cost 1-3 % of the file, for a
// sixth of the encode's time. A symbol that does not occur gets no code. The AC symbols of every
// script were counted as the blocks were taken, but for their EOB runs, which are counted here from
// the blocks' bits. Of the scripts, the one whose luma codes in fewest bytes is taken: which it is
// depends on how many of luma's values are ones, twos and threes, nothing a threshold could tell.
// bytes: each scan's coded bytes but the stuffing.
Script MakeTables(const Capture& c, Huffman* tables, std::size_t* bytes) {
    const long lumaBlocks = long(c.plane[0].realWide) * c.plane[0].realHigh;
    int segments = std::max<int>(kHelpers + 1, int((lumaBlocks + 65534) / 65535));
    const long interval = (lumaBlocks + segments - 1) / segments;
    segments = int((lumaBlocks + interval - 1) / interval);
    const bool refinable = c.refinable && segments <= kMaxSegments;
    // Counted side by side: the DC scan, then the EOB runs of the plain script's four AC scans, of
    // luma's bands at point transform 1 and bit 0's refinement, at 2 and bit 1's refinement, and
    // luma's bands split at kWideSplit on pictures that do not consider the refinements.
    const bool wide = !c.refinable;
    long counts[13][2][256] = {};
    const std::function<void(int)> count = [&](int i) {
        if (i == 0) {
            Counter counter;
            RunScan(c, kPlain[0], 1, counter);
            std::copy(&counter.counts[0][0], &counter.counts[0][0] + 2 * 256, &counts[0][0][0]);
        } else if (i >= 11) {
            // Luma's bands split at kWideSplit: 1-5 and 6 to kWideSplit - 1 as taken, their runs
            // fixed below; the rest as taken.
            if (i == 11)
                for (int sym = 0; sym < 256; ++sym) counts[11][0][sym] += c.acCounts[0][sym] + c.acCounts[1][sym];
            else std::copy(c.acCounts[kLate], c.acCounts[kLate] + 256, counts[12][0]);
            CountEndsOfBands(c.plane[0], c.plane[0].masks, i == 11 ? 1 : kWideSplit, i == 11 ? kWideSplit - 1 : 63, counts[i][0]);
        } else if (i <= 4) {
            const Scan& s = kPlain[i];
            const int band = s.component == 0 ? (s.ss == 1 ? 0 : 1) : s.component + 1;
            for (int sym = 0; sym < 256; ++sym) counts[i][0][sym] += c.acCounts[band][sym] + (wide && band == 1 ? c.acCounts[kLate][sym] : 0);
            CountEndsOfBands(c.plane[s.component], c.plane[s.component].masks, s.ss, s.se, counts[i][0]);
        } else {
            // Tables kLow1 .. kRefine1 in this order.
            const int table = kLow1 + (i - 5);
            std::copy(c.acCounts[table], c.acCounts[table] + 256, counts[i][0]);
            const int al = i < 8 ? 1 : 2;
            const LumaAt l = Luma(c, al);
            if (i == 7 || i == 10) CountRefineEnds(c.plane[0], l.known, l.above, interval, counts[i][0]);
            else CountEndsOfBands(c.plane[0], l.above, i % 3 == 2 ? 1 : 6, i % 3 == 2 ? 5 : 63, counts[i][0]);
        }
    };
    if (refinable) RunParts(c, 11, count);
    else RunParts(c, wide ? 7 : 5, [&](int i) { count(i < 5 ? i : i + 6); });
    if (wide) FixLateRuns(c.plane[0], c.values, counts[2][0], counts[11][0]);
    // Luma's tables: the plain bands; at 1, bit 0; at 2, bit 1; the bands split at kWideSplit.
    Huffman luma[10];
    std::size_t lumaBits[10] = {};
    for (int i = 8; wide && i < 10; ++i) {
        BuildHuffman(counts[3 + i][0], luma[i]);
        lumaBits[i] = CodedBits(counts[3 + i][0], luma[i], true) + 8 * TableBytes(luma[i]);
    }
    for (int i = 0; i < (refinable ? 8 : 2); ++i) {
        const long* n = counts[i < 2 ? 1 + i : 3 + i][0];
        BuildHuffman(n, luma[i]);
        lumaBits[i] = CodedBits(n, luma[i], true) + 8 * TableBytes(luma[i]);
        // A refinement's correction bits, one for each value the scans before sent.
        if (i == 4 || i == 7) {
            const int low = i == 4 ? kLow1 : kLow2, high = i == 4 ? kHigh1 : kHigh2;
            for (int sym = 0; sym < 256; ++sym)
                if (sym & 15) lumaBits[i] += std::size_t(c.acCounts[low][sym] + c.acCounts[high][sym]);
            lumaBits[i] += 8 * 6 * std::size_t(segments);  // the restarts
        }
    }
    const std::size_t plain = lumaBits[0] + lumaBits[1], refined1 = lumaBits[2] + lumaBits[3] + lumaBits[4],
                      refined2 = lumaBits[5] + lumaBits[6] + lumaBits[7] + lumaBits[4];
    Script script = kPlainScript;
    if (refinable && std::min(refined1, refined2) < plain) script = refined1 <= refined2 ? kRefinedScript : kRefined2Script;
    if (wide && lumaBits[8] + lumaBits[9] < plain) script = kWideScript;
    script.segments = segments, script.interval = interval;
    for (int i = 0; i < script.count; ++i) {
        const Scan& s = script.scans[i];
        Huffman* h = &tables[i * 2];
        if (s.component < 0) {
            bytes[i] = 0;
            for (int t = 0; t < 2; ++t) {
                BuildHuffman(counts[0][t], h[t]);
                bytes[i] += CodedBits(counts[0][t], h[t], false) / 8;
            }
        } else if (s.component > 0) {
            BuildHuffman(counts[2 + s.component][0], h[0]);
            bytes[i] = CodedBits(counts[2 + s.component][0], h[0], true) / 8;
        } else {
            // Luma's scans: by band (low, high) or refinement, at point transform al.
            const bool split = s.se == kWideSplit - 1 || s.ss == kWideSplit;
            const int k = s.ah ? (s.al == 0 ? 4 : 7) : (s.al == 0 ? (split ? 8 : 0) : (s.al == 1 ? 2 : 5)) + (s.ss == 1 ? 0 : 1);
            h[0] = luma[k];
            bytes[i] = lumaBits[k] / 8;
        }
    }
    return script;
}

// The first refinement scan of a script (they come last), or its count when there is none.
int FirstRefinement(const Script& script) {
    int i = script.count;
    while (i > 0 && script.scans[i - 1].ah) --i;
    return i;
}

// Codes the scans into memory, each on its own, several at a time: once the tables are made they
// depend on nothing but the blocks. The largest go first, so that the last to finish is a small one.
// The refinement scans' segments go into segments, script.segments for each.
void CodeScans(const Capture& c, const Script& script, const Huffman* tables, const std::size_t* bytes, Writer* const* scans,
               Writer* const* segments) {
    const int whole = FirstRefinement(script);
    int order[kMaxScans * kMaxSegments];
    const int parts = whole + (script.count - whole) * script.segments;
    for (int i = 0; i < parts; ++i) order[i] = i;
    const auto size = [&](int i) { return i < whole ? bytes[i] : bytes[whole + (i - whole) / script.segments] / std::size_t(script.segments); };
    std::sort(order, order + parts, [&](int a, int b) { return size(a) > size(b); });
    RunParts(c, parts, [&](int k) {
        const int i = order[k];
        if (i < whole) {
            scans[i]->setTables(&tables[i * 2], &tables[i * 2 + 1]);
            RunScan(c, script.scans[i], 1, *scans[i]);
            scans[i]->endScan();
            return;
        }
        const int scan = whole + (i - whole) / script.segments, segment = (i - whole) % script.segments;
        Writer& w = *segments[i - whole];
        const Huffman* h = &tables[scan * 2];
        w.setTables(&h[0], &h[1]);
        const LumaAt l = Luma(c, script.scans[scan].al + 1);
        const long from = segment * script.interval;
        AcRefine(c.plane[0], l.known, l.above, l.bits, from, std::min(from + script.interval, long(c.plane[0].realWide) * c.plane[0].realHigh), w);
        w.endScan();
    });
}

bool WriteProgressive(ImageFile& file, int width, int height, const Capture& c, const Script& script, const Huffman* tables,
                      const std::size_t* bytes) {
    const std::size_t rowBytes = std::size_t(c.plane[0].wide) * kBlockBytes;
    Writer w(file, rowBytes);
    if (!w) return false;
    const int whole = FirstRefinement(script);
    std::unique_ptr<Writer> scans[kMaxScans], segments[2 * kMaxSegments];
    Writer* scanWriters[kMaxScans] = {};
    Writer* segmentWriters[2 * kMaxSegments] = {};
    for (int i = 0; i < script.count; ++i) {
        if (i >= whole) {
            for (int k = 0; k < script.segments; ++k) {
                const std::size_t expected = bytes[i] / std::size_t(script.segments);
                const int at = (i - whole) * script.segments + k;
                segments[at].reset(new (std::nothrow) Writer(rowBytes, expected + expected / 64));
                if (!segments[at] || !*segments[at]) return false;
                segmentWriters[at] = segments[at].get();
            }
            continue;
        }
        // A little more than the coded bits, for the stuffed bytes.
        scans[i].reset(new (std::nothrow) Writer(rowBytes, bytes[i] + bytes[i] / 64));
        if (!scans[i] || !*scans[i]) return false;
        scanWriters[i] = scans[i].get();
    }
    CodeScans(c, script, tables, bytes, scanWriters, segmentWriters);
    w.byte(0xFF), w.byte(0xD8);
    // JFIF 1.01 without a density, as libjpeg writes it.
    w.marker(0xE0, 16);
    static constexpr std::uint8_t kJfif[] = {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    for (std::uint8_t b : kJfif) w.byte(b);
    for (int t = 0; t < 2; ++t) {
        if (!c.quantUsed[t]) continue;
        const bool wide = *std::max_element(c.quant[t], c.quant[t] + 64) > 255;
        w.marker(0xDB, 3 + 64 * (wide ? 2 : 1));
        w.byte((wide ? 0x10 : 0) | t);
        for (int k = 0; k < 64; ++k) wide ? w.word(c.quant[t][kNatural[k]]) : w.byte(c.quant[t][kNatural[k]]);
    }
    w.marker(0xC2, 8 + 3 * kComponents);
    w.byte(8), w.word(height), w.word(width), w.byte(kComponents);
    for (const Plane& p : c.plane) w.byte(p.id), w.byte((p.h << 4) | p.v), w.byte(p.quantTable);
    for (int i = 0; i < script.count; ++i) {
        const Scan& s = script.scans[i];
        const Huffman* h = &tables[i * 2];
        w.room(4096);
        if (s.component < 0) {
            // Luma DC with table 0, chroma DC with table 1.
            w.marker(0xC4, 2 + 17 + h[0].count + 17 + h[1].count);
            WriteTable(w, 0, 0, h[0]);
            WriteTable(w, 0, 1, h[1]);
            w.marker(0xDA, 6 + 2 * kComponents);
            w.byte(kComponents);
            for (int ci = 0; ci < kComponents; ++ci) w.byte(c.plane[ci].id), w.byte(ci == 0 ? 0x00 : 0x10);
        } else {
            if (s.ah) {
                // The refinement's segments restart every interval blocks.
                w.marker(0xDD, 4);
                w.word(int(script.interval));
            }
            // Luma AC with table 0, chroma AC with table 1, each defined anew for its scan.
            const int id = s.component == 0 ? 0 : 1;
            w.marker(0xC4, 2 + 17 + h[0].count);
            WriteTable(w, 1, id, h[0]);
            w.marker(0xDA, 6 + 2);
            w.byte(1), w.byte(c.plane[s.component].id), w.byte(id);
        }
        w.byte(s.ss), w.byte(s.se), w.byte(s.ah << 4 | s.al);
        if (!s.ah) {
            w.append(*scans[i]);
            continue;
        }
        for (int k = 0; k < script.segments; ++k) {
            if (k) w.room(16), w.byte(0xFF), w.byte(0xD0 + (k - 1) % 8);
            w.append(*segments[(i - whole) * script.segments + k]);
        }
    }
    w.room(16);
    w.byte(0xFF), w.byte(0xD9);
    return w.finish();
}

}  // namespace

bool WriteJpeg(const Image& image, const char* path, int quality) {
    const int bits = image.bitCount();
    if (bits != 8 && bits != 16 && bits != 24) return false;
    quality = quality < 0 ? 0 : (quality > 100 ? 100 : quality);
    ImageFile file(path);
    if (!file.isOpen()) return false;
    std::vector<std::uint8_t> rowBuffer(bits == 24 ? 0 : std::size_t(image.width()) * 3 * kRowsPerCall);
    std::unique_ptr<Capture> capture(new (std::nothrow) Capture);
    if (!capture) return file.commit(false);
    std::unique_ptr<Huffman[]> tables(new (std::nothrow) Huffman[kMaxScans * 2]);
    if (!tables) return file.commit(false);
    bool ok;
    if (CaptureBlocks(image, quality, *capture)) {
        std::size_t bytes[kMaxScans];
        const Script script = MakeTables(*capture, tables.get(), bytes);
        ok = WriteProgressive(file, image.width(), image.height(), *capture, script, tables.get(), bytes);
    } else {
        ok = EncodeBaseline(file.get(), image, quality, rowBuffer.data());
    }
    if (capture->store) KeptStore::shared().give(capture->store, capture->storeSize, !capture->refinable);
    return file.commit(ok);
}

}  // namespace zel
