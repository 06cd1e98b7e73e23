#include "output/quantize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

#include "output/helpers.h"

namespace zel {
namespace {

// More distinct colours than this are first merged into 6-bit cells (keeping the most frequent
// colours exact), so the clustering works on a bounded sample set.
constexpr std::size_t kMaxSamples = 1 << 16;
constexpr std::size_t kKeptExact = 4096;
constexpr std::size_t kCells = 1 << 18;  // 6 bits a channel: finer cells are worth ~0.15 dB on photos
constexpr int kMaxRefinePasses = 12;
// The Lloyd passes over this many samples and more (a photo's) are shared out in kRefineShares
// fixed shares on the helpers; below, their wake-ups cost more than the shares save.
constexpr std::size_t kShareSamples = 1 << 14;
constexpr int kRefineShares = kHelpers + 1;
// Swap trials: this many candidates each way, and at most this many distance evaluations in all
// (some tens of milliseconds) or this many per pixel, so small images stay cheap.
constexpr std::size_t kSwapCandidates = 8;
constexpr double kSwapWork = 4e7;
constexpr double kSwapWorkPerPixel = 100;
constexpr int kMaxMovePasses = 50;
// Up to this many colours (text anti-aliasing, icons: the usual screenshot) the palette starts from
// a greedy merge of the pair that adds the least squared error, which keeps rare colours apart far
// better than splitting boxes. Its time grows faster than the square of the count (half a second
// at 3600 colours); above this, box splitting followed by the polish does as well.
constexpr std::size_t kMaxMergeColors = 1024;
// Up to this many colours the palette is polished on the cost of whole colours (swaps and moves).
constexpr std::size_t kMaxPolishColors = 4096;
// Palette colours are merged while the image stays above this PSNR (squared error over the three
// channels): far beyond what anyone sees, and screenshots of a few hundred colours come out at a
// fraction of them.
constexpr double kNearExactPsnr = 80;

inline std::uint32_t KeyAt(const std::uint8_t* p) {
    return p[0] | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
}
// Whether the four pixels after p repeat it: the twelve bytes after p equal the twelve from p on
// only then. Runs are counted and mapped four pixels at a time this way.
inline bool NextFourRepeat(const std::uint8_t* p) { return std::memcmp(p + 3, p, 12) == 0; }
inline int KeyR(std::uint32_t k) { return int(k >> 16); }
inline int KeyG(std::uint32_t k) { return int((k >> 8) & 0xFF); }
inline int KeyB(std::uint32_t k) { return int(k & 0xFF); }

// A colour of the histogram (or a merged cell) with its pixel count.
struct Sample {
    float c[3];  // r, g, b
    double w;
};

struct Centre {
    double c[3];
};

// Nearest whole palette colour of a whole colour, exactly, lowest index on ties. Each 8-level cube
// of the colour space lists, when first asked, the colours that can be nearest to some point in
// it; a grainy photo has a million colours but only a few candidates per cube.
class CellNearest {
public:
    explicit CellNearest(const std::vector<Centre>& colors) : start_(kCubes, -1) {
        for (const Centre& c : colors) {
            r_.push_back(int(c.c[0]));
            g_.push_back(int(c.c[1]));
            b_.push_back(int(c.c[2]));
        }
    }

    std::uint32_t operator()(int r, int g, int b) {
        const std::size_t cube = std::size_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
        if (start_[cube] < 0) list(cube);
        const Candidate* c = &pool_[std::size_t(start_[cube])];
        const Candidate* end = c + count_[cube];
        int best = std::numeric_limits<int>::max();
        std::uint32_t at = 0;
        // Nearest to the cube first: none after one farther from the whole cube than the best so
        // far can be nearer (one just as far may still tie with a lower index).
        for (; c != end && c->cubeDistance <= best; ++c) {
            const int dr = r - r_[c->index], dg = g - g_[c->index], db = b - b_[c->index];
            const int d = dr * dr + dg * dg + db * db;
            if (d < best || (d == best && c->index < at)) best = d, at = c->index;
        }
        return at;
    }

private:
    static constexpr std::size_t kCubes = 1 << 15;

    // A colour is a candidate unless another is nearer to every point of the cube: its nearest
    // distance to the cube must not exceed the smallest farthest distance of any colour.
    void list(std::size_t cube) {
        const int lo[3] = {int(cube >> 10) << 3, int((cube >> 5) & 31) << 3, int(cube & 31) << 3};
        const std::size_t n = r_.size();
        near_.resize(n);
        int bound = std::numeric_limits<int>::max();
        for (std::size_t j = 0; j < n; ++j) {
            const int c[3] = {r_[j], g_[j], b_[j]};
            int dn = 0, df = 0;
            for (int k = 0; k < 3; ++k) {
                const int below = lo[k] - c[k], above = c[k] - (lo[k] + 7);
                const int out = std::max({below, above, 0});
                dn += out * out;
                const int far = std::max(std::abs(c[k] - lo[k]), std::abs(c[k] - lo[k] - 7));
                df += far * far;
            }
            near_[j] = dn;
            bound = std::min(bound, df);
        }
        start_[cube] = std::int32_t(pool_.size());
        for (std::size_t j = 0; j < n; ++j)
            if (near_[j] <= bound) pool_.push_back({near_[j], std::uint32_t(j)});
        std::sort(pool_.begin() + start_[cube], pool_.end(), [](const Candidate& a, const Candidate& b) {
            return a.cubeDistance != b.cubeDistance ? a.cubeDistance < b.cubeDistance : a.index < b.index;
        });
        count_[cube] = std::uint16_t(pool_.size() - std::size_t(start_[cube]));
    }

    struct Candidate {
        int cubeDistance;  // squared, from the colour to the nearest point of the cube
        std::uint32_t index;
    };
    std::vector<int> r_, g_, b_, near_;
    std::vector<std::int32_t> start_;
    std::vector<std::uint16_t> count_ = std::vector<std::uint16_t>(kCubes, 0);
    std::vector<Candidate> pool_;
};

// Nearest centre of any point of the colour cube, exactly (lowest index on ties), for the Lloyd
// passes and the sample moves over a photo's tens of thousands of samples: each 8-level cube
// lists, when first asked, the centres that can be nearest to some point of it (a handful), drawn
// from the list of the 16-level cube around it, and that from the list of its 32-level cube
// (CellNearest's rule, on points that need not be whole colours).
class GridNearest {
public:
    explicit GridNearest(const std::vector<Centre>& centres) {
        for (const Centre& c : centres) {
            r_.push_back(float(c.c[0]));
            g_.push_back(float(c.c[1]));
            b_.push_back(float(c.c[2]));
        }
        all_.resize(centres.size());
        std::iota(all_.begin(), all_.end(), std::uint16_t(0));
        for (int l = 0; l < kLevels; ++l) {
            start_[l].assign(std::size_t(1) << (3 * (8 - kShift[l])), -1);
            count_[l].resize(start_[l].size());
        }
    }

    std::uint32_t operator()(float r, float g, float b, float& dist) {
        const int at[3] = {std::clamp(int(r), 0, 255), std::clamp(int(g), 0, 255), std::clamp(int(b), 0, 255)};
        const std::size_t cube = list(at, kLevels - 1);
        const std::uint16_t* c = &pool_[kLevels - 1][std::size_t(start_[kLevels - 1][cube])];
        const std::uint16_t* end = c + count_[kLevels - 1][cube];
        float best = std::numeric_limits<float>::max();
        std::uint32_t nearest = *c;
        for (; c != end; ++c) {
            const float dr = r - r_[*c], dg = g - g_[*c], db = b - b_[*c];
            const float d = dr * dr + dg * dg + db * db;
            if (d < best) best = d, nearest = *c;
        }
        dist = best;
        return nearest;
    }

private:
    static constexpr int kLevels = 3;
    static constexpr int kShift[kLevels] = {5, 4, 3};  // cubes of 32, 16 and 8 levels

    // The cube of level l holding the point, its list made if need be.
    std::size_t list(const int at[3], int l) {
        const int shift = kShift[l], bits = 8 - shift;
        const std::size_t cube = (std::size_t(at[0] >> shift) << (2 * bits)) | (std::size_t(at[1] >> shift) << bits) | std::size_t(at[2] >> shift);
        if (start_[l][cube] >= 0) return cube;
        const std::uint16_t* from = all_.data();
        std::size_t n = all_.size();
        if (l > 0) {
            const std::size_t outer = list(at, l - 1);
            from = &pool_[l - 1][std::size_t(start_[l - 1][outer])];
            n = count_[l - 1][outer];
        }
        const int lo[3] = {at[0] >> shift << shift, at[1] >> shift << shift, at[2] >> shift << shift};
        start_[l][cube] = std::int32_t(pool_[l].size());
        candidates(lo, 1 << shift, from, n, pool_[l]);
        count_[l][cube] = std::uint32_t(pool_[l].size() - std::size_t(start_[l][cube]));
        return cube;
    }

    // Appends the centres that can be nearest to some point of the cube from lo to lo + size (a
    // sample's level is below 256, so the top cube ends at 256): one is not unless another is
    // nearer to every point, so its nearest distance to the cube must not exceed the smallest
    // farthest distance of any. A cube's candidates are among those of the cube around it.
    void candidates(const int lo[3], int size, const std::uint16_t* from, std::size_t n, std::vector<std::uint16_t>& out) {
        near_.resize(n);
        const float half = 0.5f * float(size);
        const float mid[3] = {float(lo[0]) + half, float(lo[1]) + half, float(lo[2]) + half};
        float bound = std::numeric_limits<float>::max();
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint16_t j = from[i];
            // Per axis, from the cube's middle: outside by |d| - half, farthest corner at |d| + half.
            const float d0 = std::fabs(r_[j] - mid[0]), d1 = std::fabs(g_[j] - mid[1]), d2 = std::fabs(b_[j] - mid[2]);
            const float o0 = std::max(d0 - half, 0.0f), o1 = std::max(d1 - half, 0.0f), o2 = std::max(d2 - half, 0.0f);
            const float f0 = d0 + half, f1 = d1 + half, f2 = d2 + half;
            near_[i] = o0 * o0 + o1 * o1 + o2 * o2;
            bound = std::min(bound, f0 * f0 + f1 * f1 + f2 * f2);
        }
        for (std::size_t i = 0; i < n; ++i)
            if (near_[i] <= bound) out.push_back(from[i]);
    }

    std::vector<float> r_, g_, b_, near_;
    std::vector<std::uint16_t> all_;
    std::vector<std::int32_t> start_[kLevels];
    std::vector<std::uint32_t> count_[kLevels];
    std::vector<std::uint16_t> pool_[kLevels];
};

struct Box {
    std::size_t begin, end;
    double sse;  // weighted sum of squared distances to the box's mean
};

struct Moments {
    double w = 0, s[3] = {0, 0, 0}, q = 0;
    void add(const Sample& x) {
        w += x.w;
        for (int k = 0; k < 3; ++k) s[k] += x.w * x.c[k];
        q += x.w * (double(x.c[0]) * x.c[0] + double(x.c[1]) * x.c[1] + double(x.c[2]) * x.c[2]);
    }
    double sse() const { return w > 0 ? std::max(0.0, q - (s[0] * s[0] + s[1] * s[1] + s[2] * s[2]) / w) : 0.0; }
};

Moments MomentsOf(const std::vector<Sample>& s, std::size_t begin, std::size_t end) {
    Moments m;
    for (std::size_t i = begin; i < end; ++i) m.add(s[i]);
    return m;
}

// Splits the box along its axis of largest variance at the point that leaves the least total
// squared error (Wu's criterion on sorted samples). False when the box holds one colour.
bool SplitBox(std::vector<Sample>& s, const Box& box, Box& left, Box& right) {
    if (box.end - box.begin < 2) return false;
    double w = 0, sum[3] = {0, 0, 0}, sq[3] = {0, 0, 0};
    for (std::size_t i = box.begin; i < box.end; ++i) {
        w += s[i].w;
        for (int k = 0; k < 3; ++k) {
            sum[k] += s[i].w * s[i].c[k];
            sq[k] += s[i].w * double(s[i].c[k]) * s[i].c[k];
        }
    }
    int axis = 0;
    double bestVar = -1;
    for (int k = 0; k < 3; ++k) {
        const double var = sq[k] - sum[k] * sum[k] / w;
        if (var > bestVar) bestVar = var, axis = k;
    }
    if (bestVar <= 0) return false;
    std::sort(s.begin() + std::ptrdiff_t(box.begin), s.begin() + std::ptrdiff_t(box.end),
              [axis](const Sample& a, const Sample& b) { return a.c[axis] < b.c[axis]; });
    double wl = 0, sl[3] = {0, 0, 0};
    double bestScore = -1;
    std::size_t at = 0;
    for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
        wl += s[i].w;
        for (int k = 0; k < 3; ++k) sl[k] += s[i].w * s[i].c[k];
        if (s[i].c[axis] == s[i + 1].c[axis]) continue;
        const double wr = w - wl;
        const double sr[3] = {sum[0] - sl[0], sum[1] - sl[1], sum[2] - sl[2]};
        const double score = (sl[0] * sl[0] + sl[1] * sl[1] + sl[2] * sl[2]) / wl +
                             (sr[0] * sr[0] + sr[1] * sr[1] + sr[2] * sr[2]) / wr;
        if (score > bestScore) bestScore = score, at = i + 1;
    }
    if (at == 0) return false;
    left = {box.begin, at, MomentsOf(s, box.begin, at).sse()};
    right = {at, box.end, MomentsOf(s, at, box.end).sse()};
    return true;
}

std::vector<Centre> MedianCut(std::vector<Sample>& s, std::size_t maxColors) {
    std::vector<Box> boxes{{0, s.size(), MomentsOf(s, 0, s.size()).sse()}};
    while (boxes.size() < maxColors) {
        std::size_t pick = boxes.size();
        double worst = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].sse > worst && boxes[i].end - boxes[i].begin > 1) worst = boxes[i].sse, pick = i;
        if (pick == boxes.size()) break;
        Box left{}, right{};
        if (!SplitBox(s, boxes[pick], left, right)) {
            boxes[pick].sse = 0;  // one colour after all; never pick it again
            continue;
        }
        boxes[pick] = left;
        boxes.push_back(right);
    }
    std::vector<Centre> centres;
    centres.reserve(boxes.size());
    for (const Box& b : boxes) {
        const Moments m = MomentsOf(s, b.begin, b.end);
        centres.push_back({{m.s[0] / m.w, m.s[1] / m.w, m.s[2] / m.w}});
    }
    return centres;
}

// After b merged into a in a greedy merge where each cluster remembers its cheapest partner: those
// that paired with a or b search anew, the others may now pair with a at costTo(them).
template <class Search, class CostTo>
void RepairPartners(const std::vector<char>& alive, std::vector<std::uint32_t>& partner, std::vector<double>& best,
                    std::size_t a, std::size_t b, Search& search, CostTo costTo) {
    for (std::size_t j = 0; j < alive.size(); ++j) {
        if (!alive[j] || j == a) continue;
        if (partner[j] == a || partner[j] == b) {
            search(j);
        } else {
            const double c = costTo(j);
            if (c < best[j]) best[j] = c, partner[j] = std::uint32_t(a);
        }
    }
}

// Ward's agglomeration: merges the pair of clusters whose merge adds the least weighted squared
// error until maxColours remain. Each cluster remembers its cheapest partner.
std::vector<Centre> WardMerge(const std::vector<Sample>& s, std::size_t maxColors) {
    const std::size_t n = s.size();
    std::vector<double> w(n), r(n), g(n), b(n), best(n);
    std::vector<std::uint32_t> partner(n);
    std::vector<char> alive(n, 1);
    for (std::size_t i = 0; i < n; ++i) w[i] = s[i].w, r[i] = s[i].c[0], g[i] = s[i].c[1], b[i] = s[i].c[2];
    auto cost = [&](std::size_t i, std::size_t j) {
        const double dr = r[i] - r[j], dg = g[i] - g[j], db = b[i] - b[j];
        return w[i] * w[j] / (w[i] + w[j]) * (dr * dr + dg * dg + db * db);
    };
    auto findPartner = [&](std::size_t i) {
        best[i] = std::numeric_limits<double>::max();
        for (std::size_t j = 0; j < n; ++j)
            if (j != i && alive[j]) {
                const double c = cost(i, j);
                if (c < best[i]) best[i] = c, partner[i] = std::uint32_t(j);
            }
    };
    for (std::size_t i = 0; i < n; ++i) findPartner(i);
    for (std::size_t count = n; count > maxColors; --count) {
        std::size_t i = 0;
        double lowest = std::numeric_limits<double>::max();
        for (std::size_t k = 0; k < n; ++k)
            if (alive[k] && best[k] < lowest) lowest = best[k], i = k;
        const std::size_t j = partner[i];
        const double wt = w[i] + w[j];
        r[i] = (r[i] * w[i] + r[j] * w[j]) / wt;
        g[i] = (g[i] * w[i] + g[j] * w[j]) / wt;
        b[i] = (b[i] * w[i] + b[j] * w[j]) / wt;
        w[i] = wt;
        alive[j] = 0;
        findPartner(i);
        RepairPartners(alive, partner, best, i, j, findPartner, [&](std::size_t k) { return cost(k, i); });
    }
    std::vector<Centre> centres;
    for (std::size_t i = 0; i < n; ++i)
        if (alive[i]) centres.push_back({{r[i], g[i], b[i]}});
    return centres;
}

// Weighted Lloyd passes: each sample to its nearest centre, each centre to its samples' mean. A
// centre left without samples moves to the sample that costs the most where it is.
void Refine(const std::vector<Sample>& s, std::vector<Centre>& centres, int maxPasses) {
    const std::size_t k = centres.size();
    const int shares = s.size() >= kShareSamples ? kRefineShares : 1;
    std::vector<double> acc(std::size_t(shares) * k * 4), totals(static_cast<std::size_t>(shares));
    std::vector<float> cost(s.size());
    double previous = std::numeric_limits<double>::max();
    for (int pass = 0; pass < maxPasses; ++pass) {
        // Each share its own nearest-centre lists: the samples come in the order of the boxes they
        // were cut into, so a share's samples touch cubes of their own.
        Helpers::shared().runParts(shares, [&](int share) {
            GridNearest nearest(centres);
            double* a0 = &acc[std::size_t(share) * k * 4];
            std::fill(a0, a0 + k * 4, 0.0);
            double total = 0;
            const std::size_t from = s.size() * std::size_t(share) / std::size_t(shares);
            const std::size_t to = s.size() * std::size_t(share + 1) / std::size_t(shares);
            for (std::size_t i = from; i < to; ++i) {
                float d = 0;
                const std::uint32_t j = nearest(s[i].c[0], s[i].c[1], s[i].c[2], d);
                cost[i] = float(d * s[i].w);
                total += d * s[i].w;
                double* a = a0 + j * 4;
                a[0] += s[i].w * s[i].c[0];
                a[1] += s[i].w * s[i].c[1];
                a[2] += s[i].w * s[i].c[2];
                a[3] += s[i].w;
            }
            totals[std::size_t(share)] = total;
        });
        // Summed in the shares' order, whichever thread took which.
        double total = 0;
        for (int share = 0; share < shares; ++share) {
            total += totals[std::size_t(share)];
            if (share)
                for (std::size_t i = 0; i < k * 4; ++i) acc[i] += acc[std::size_t(share) * k * 4 + i];
        }
        std::vector<std::size_t> empty;
        for (std::size_t j = 0; j < k; ++j) {
            const double* a = &acc[j * 4];
            if (a[3] > 0) {
                for (int c = 0; c < 3; ++c) centres[j].c[c] = a[c] / a[3];
            } else {
                empty.push_back(j);
            }
        }
        if (!empty.empty()) {
            std::vector<std::uint32_t> order(s.size());
            std::iota(order.begin(), order.end(), 0u);
            const std::size_t take = std::min(empty.size(), order.size());
            std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(take), order.end(),
                              [&](std::uint32_t a, std::uint32_t b) { return cost[a] > cost[b]; });
            for (std::size_t e = 0; e < take; ++e)
                for (int c = 0; c < 3; ++c) centres[empty[e]].c[c] = s[order[e]].c[c];
        } else if (previous - total <= previous * 1e-4) {
            break;
        }
        previous = total;
    }
}

// The palette holds whole colours, so a cluster's true cost is its squared error about its rounded
// mean: for heavy flat colours a fraction of a level costs more than all their anti-aliasing.
struct Cluster {
    double w = 0, s[3] = {0, 0, 0}, q = 0;
    double cost() const {
        if (w <= 0) return 0;
        double t = q;
        for (int k = 0; k < 3; ++k) {
            const double c = std::round(s[k] / w);
            t += c * (w * c - 2 * s[k]);
        }
        return std::max(0.0, t);
    }
    void add(const Sample& x, double sign) {
        const double w1 = sign * x.w;
        w += w1;
        for (int k = 0; k < 3; ++k) s[k] += w1 * x.c[k];
        q += w1 * (double(x.c[0]) * x.c[0] + double(x.c[1]) * x.c[1] + double(x.c[2]) * x.c[2]);
    }
};

// Swaps of a palette colour for a sample's colour: drops the colour whose members lose least by
// going to their next nearest, adds the worst-served sample, when that lowers the total. Fixes the
// greedy merge's early choices, which leave a few well-used colours off by a level.
int SwapCentres(const std::vector<Sample>& s, std::vector<Centre>& centres, int rounds) {
    const std::size_t k = centres.size(), n = s.size();
    if (k < 2 || n <= k) return 0;
    int swaps = 0;
    // Each sample's nearest centre (the lowest index among equals) and second nearest, with the
    // distances. A swap changes one centre: only the samples that had it nearest or second nearest
    // are searched again, the others just meet the new colour, with the same result as a search.
    std::vector<std::uint32_t> first(n), second(n);
    std::vector<double> d1(n), d2(n), loss(k), toAdd(n);
    auto dist = [&](std::size_t i, const Centre& c) {
        const double a = s[i].c[0] - c.c[0], b = s[i].c[1] - c.c[1], e = s[i].c[2] - c.c[2];
        return a * a + b * b + e * e;
    };
    auto search = [&](std::size_t i) {
        double b1 = std::numeric_limits<double>::max(), b2 = b1;
        std::uint32_t j1 = 0, j2 = 0;
        for (std::size_t j = 0; j < k; ++j) {
            const double d = dist(i, centres[j]);
            if (d < b2) {
                if (d < b1) b2 = b1, j2 = j1, b1 = d, j1 = std::uint32_t(j);
                else b2 = d, j2 = std::uint32_t(j);
            }
        }
        first[i] = j1, second[i] = j2, d1[i] = b1, d2[i] = b2;
    };
    for (std::size_t i = 0; i < n; ++i) search(i);
    std::uint32_t changed = std::uint32_t(k);
    for (int round = 0; round < rounds; ++round) {
        if (changed < k) {
            for (std::size_t i = 0; i < n; ++i) {
                if (first[i] == changed || second[i] == changed) {
                    search(i);
                    continue;
                }
                const double d = dist(i, centres[changed]);
                if (d < d1[i] || (d == d1[i] && changed < first[i])) {
                    d2[i] = d1[i], second[i] = first[i], d1[i] = d, first[i] = changed;
                } else if (d < d2[i]) {
                    d2[i] = d, second[i] = changed;
                }
            }
        }
        std::fill(loss.begin(), loss.end(), 0.0);
        for (std::size_t i = 0; i < n; ++i) loss[first[i]] += s[i].w * (d2[i] - d1[i]);
        std::vector<std::uint32_t> drops(k), adds(n);
        std::iota(drops.begin(), drops.end(), 0u);
        std::iota(adds.begin(), adds.end(), 0u);
        const std::size_t nd = std::min(kSwapCandidates, k), na = std::min(kSwapCandidates, n);
        std::partial_sort(drops.begin(), drops.begin() + std::ptrdiff_t(nd), drops.end(),
                          [&](std::uint32_t a, std::uint32_t b) { return loss[a] < loss[b]; });
        std::partial_sort(adds.begin(), adds.begin() + std::ptrdiff_t(na), adds.end(),
                          [&](std::uint32_t a, std::uint32_t b) { return s[a].w * d1[a] > s[b].w * d1[b]; });
        double bestGain = 0;
        std::size_t bestDrop = k, bestAdd = n;
        for (std::size_t a = 0; a < na; ++a) {
            const Centre x{{s[adds[a]].c[0], s[adds[a]].c[1], s[adds[a]].c[2]}};
            for (std::size_t i = 0; i < n; ++i) toAdd[i] = dist(i, x);
            for (std::size_t d = 0; d < nd; ++d) {
                const std::uint32_t r = drops[d];
                double gain = 0;
                for (std::size_t i = 0; i < n; ++i) {
                    const double kept = first[i] == r ? d2[i] : d1[i];
                    gain += s[i].w * (d1[i] - std::min(kept, toAdd[i]));
                }
                if (gain > bestGain) bestGain = gain, bestDrop = r, bestAdd = adds[a];
            }
        }
        if (bestDrop == k) break;
        for (int c = 0; c < 3; ++c) centres[bestDrop].c[c] = s[bestAdd].c[c];
        changed = std::uint32_t(bestDrop);
        ++swaps;
    }
    return swaps;
}

// Hartigan's single-sample moves on the rounded cost: a sample goes to another cluster when that
// lowers the total, counting how both rounded means shift; between rounds of moves, Lloyd steps
// (nearest rounded centre, then rounded mean). Only whole-colour centres come out.
void MoveSamples(const std::vector<Sample>& s, std::vector<Centre>& centres, int maxPasses) {
    const std::size_t k = centres.size(), n = s.size();
    if (k < 2) return;
    std::vector<Cluster> cl(k);
    std::vector<std::uint32_t> at(n);
    std::vector<double> cost(k), slack(k), m(k * 3);
    auto assignNearest = [&] {
        for (Centre& c : centres)
            for (double& v : c.c) v = std::round(std::clamp(v, 0.0, 255.0));
        GridNearest nearest(centres);
        std::fill(cl.begin(), cl.end(), Cluster{});
        for (std::size_t i = 0; i < n; ++i) {
            float d = 0;
            at[i] = nearest(s[i].c[0], s[i].c[1], s[i].c[2], d);
            cl[at[i]].add(s[i], 1);
        }
    };
    auto total = [&] {
        double t = 0;
        for (std::size_t j = 0; j < k; ++j) t += cl[j].cost();
        return t;
    };
    assignNearest();
    double previous = total();
    for (int pass = 0; pass < maxPasses; ++pass) {
        for (std::size_t j = 0; j < k; ++j) {
            cost[j] = cl[j].cost();
            const double w = std::max(cl[j].w, 1e-12);
            double r = 0;
            for (int c = 0; c < 3; ++c) {
                m[j * 3 + c] = cl[j].s[c] / w;
                const double e = std::round(m[j * 3 + c]) - m[j * 3 + c];
                r += e * e;
            }
            slack[j] = cl[j].w * r;
        }
        std::size_t moved = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t a = at[i];
            const double w = s[i].w;
            if (cl[a].w <= w * 1.000001) continue;  // alone in its cluster
            Cluster without = cl[a];
            without.add(s[i], -1);
            const double gain = cost[a] - without.cost();
            if (gain <= 1e-9) continue;
            double bestDelta = gain;
            std::size_t best = a;
            Cluster bestWith;
            for (std::size_t j = 0; j < k; ++j) {
                if (j == a || cl[j].w <= 0) continue;
                const double d0 = s[i].c[0] - m[j * 3], d1 = s[i].c[1] - m[j * 3 + 1], d2 = s[i].c[2] - m[j * 3 + 2];
                // Lower bound of the cost added to j: the continuous growth less j's rounding slack.
                if (w * cl[j].w / (cl[j].w + w) * (d0 * d0 + d1 * d1 + d2 * d2) - slack[j] >= bestDelta) continue;
                Cluster with = cl[j];
                with.add(s[i], 1);
                const double delta = with.cost() - cost[j];
                if (delta < bestDelta) bestDelta = delta, best = j, bestWith = with;
            }
            if (best == a) continue;
            cl[a] = without;
            cl[best] = bestWith;
            for (std::size_t j : {a, best}) {
                cost[j] = cl[j].cost();
                double r = 0;
                for (int c = 0; c < 3; ++c) {
                    m[j * 3 + c] = cl[j].s[c] / cl[j].w;
                    const double e = std::round(m[j * 3 + c]) - m[j * 3 + c];
                    r += e * e;
                }
                slack[j] = cl[j].w * r;
            }
            at[i] = std::uint32_t(best);
            ++moved;
        }
        for (std::size_t j = 0; j < k; ++j)
            if (cl[j].w > 0)
                for (int c = 0; c < 3; ++c) centres[j].c[c] = std::round(cl[j].s[c] / cl[j].w);
        assignNearest();
        const double now = total();
        if (!moved || now >= previous * (1 - 1e-6)) break;
        previous = now;
    }
}

// Merges palette colours while the squared error of the whole image stays within budget, cheapest
// merge first. Near-exact palettes of screenshots with a few hundred colours keep dozens of colours
// for a handful of pixels each; each costs the file far more than the error it saves.
void MergeWithinBudget(const std::vector<Sample>& s, std::vector<Centre>& colors, double budget) {
    const std::size_t k = colors.size();
    if (k < 2) return;
    std::vector<Cluster> cl(k);
    {
        CellNearest nearest(colors);
        for (const Sample& x : s) cl[nearest(int(x.c[0]), int(x.c[1]), int(x.c[2]))].add(x, 1);
    }
    std::vector<double> cost(k);
    double total = 0;
    for (std::size_t j = 0; j < k; ++j) {
        const Cluster& c = cl[j];
        double t = c.q;
        for (int a = 0; a < 3; ++a) t += colors[j].c[a] * (c.w * colors[j].c[a] - 2 * c.s[a]);
        cost[j] = std::max(0.0, t);
        total += cost[j];
    }
    if (total >= budget) return;
    std::vector<char> alive(k);
    for (std::size_t j = 0; j < k; ++j) alive[j] = cl[j].w > 0;
    auto merged = [&](std::size_t a, std::size_t b) {
        Cluster u = cl[a];
        u.w += cl[b].w, u.q += cl[b].q;
        for (int c = 0; c < 3; ++c) u.s[c] += cl[b].s[c];
        return u;
    };
    // A merge adds at least Ward's continuous cost less what rounding already costs the two (slack).
    std::vector<double> slack(k), mean(k * 3);
    auto moments = [&](std::size_t j) {
        const Cluster& c = cl[j];
        if (c.w <= 0) return;
        double sq = 0;
        for (int a = 0; a < 3; ++a) mean[j * 3 + a] = c.s[a] / c.w, sq += c.s[a] * mean[j * 3 + a];
        slack[j] = std::max(0.0, cost[j] - (c.q - sq));
    };
    for (std::size_t j = 0; j < k; ++j) moments(j);
    auto delta = [&](std::size_t a, std::size_t b, double limit) {
        double d2 = 0;
        for (int c = 0; c < 3; ++c) {
            const double d = mean[a * 3 + c] - mean[b * 3 + c];
            d2 += d * d;
        }
        if (cl[a].w * cl[b].w / (cl[a].w + cl[b].w) * d2 - slack[a] - slack[b] >= limit) return limit;
        return merged(a, b).cost() - cost[a] - cost[b];
    };
    std::vector<std::uint32_t> partner(k, 0);
    std::vector<double> best(k, std::numeric_limits<double>::max());
    auto search = [&](std::size_t j) {
        best[j] = std::numeric_limits<double>::max();
        for (std::size_t i = 0; i < k; ++i) {
            if (i == j || !alive[i]) continue;
            const double d = delta(j, i, best[j]);
            if (d < best[j]) best[j] = d, partner[j] = std::uint32_t(i);
        }
    };
    for (std::size_t j = 0; j < k; ++j)
        if (alive[j]) search(j);
    for (;;) {
        std::size_t a = k;
        for (std::size_t j = 0; j < k; ++j)
            if (alive[j] && (a == k || best[j] < best[a])) a = j;
        if (a == k || best[a] == std::numeric_limits<double>::max() || total + best[a] > budget) break;
        const std::size_t b = partner[a];
        total += best[a];
        cl[a] = merged(a, b);
        cost[a] = cl[a].cost();
        for (int c = 0; c < 3; ++c) colors[a].c[c] = std::round(cl[a].s[c] / cl[a].w);
        moments(a);
        alive[b] = 0;
        search(a);
        RepairPartners(alive, partner, best, a, b, search, [&](std::size_t j) { return delta(j, a, best[j]); });
    }
    std::size_t n = 0;
    for (std::size_t j = 0; j < k; ++j)
        if (alive[j]) colors[n++] = colors[j];
    colors.resize(n);
}

// Colour table slots are asked for this many pixels ahead, in tables too large for the cache (on
// screenshots, mostly runs of one colour, the asking costs more than it saves).
constexpr int kAhead = 12;
constexpr std::size_t kPrefetchSlots = std::size_t(1) << 17;
constexpr int kSampleRowStep = 16;

// The colour table's size from the colours of every kSampleRowStep-th row, so that a grainy photo's
// million colours are not rehashed a dozen times on the way. Rows of a screenshot share their
// colours, so the estimate is high there, but small.
int TableSize(const BgrRows& source) {
    ColorTable sample(12);
    int rows = 0;
    for (int y = 0; y < source.height; y += kSampleRowStep, ++rows) {
        const std::uint8_t* p = source.top + y * source.stride;
        for (int x = 0; x < source.width; ++x, p += 3) sample.add(KeyAt(p), 1);
    }
    const double pixels = double(source.width) * double(source.height);
    const double estimate = rows ? std::min(pixels, double(sample.size()) * source.height / rows) : 0;
    int log2 = 10;
    while (log2 < 26 && double(std::size_t(1) << log2) < estimate) ++log2;
    return log2;
}

}  // namespace

ColorTable::ColorTable(int log2Capacity) {
    slots_.assign(std::size_t(1) << log2Capacity, Slot{kEmpty, 0});
    mask_ = std::uint32_t(slots_.size() - 1);
    shift_ = 32 - log2Capacity;
}

void ColorTable::insertAt(std::uint32_t i, std::uint32_t key, std::uint32_t n) {
    slots_[i] = {key, n};
    if (++size_ * 2 > slots_.size()) grow();
}

void ColorTable::grow() {
    std::vector<Slot> old(slots_.size() * 2, Slot{kEmpty, 0});
    old.swap(slots_);
    mask_ = std::uint32_t(slots_.size() - 1);
    --shift_;
    for (const Slot& e : old) {
        if (e.key == kEmpty) continue;
        std::uint32_t j = slot(e.key);
        while (slots_[j].key != kEmpty) j = (j + 1) & mask_;
        slots_[j] = e;
    }
}

ColorReducer::ColorReducer(const BgrRows& source)
    : source_(source), table_(TableSize(source)), prefetch_(table_.capacity() >= kPrefetchSlots) {
    // Count colours; screenshots are mostly runs of one colour, so count runs, not pixels.
    std::uint32_t runKey = ColorTable::kEmpty, run = 0;
    for (int y = 0; y < source.height; ++y) {
        const std::uint8_t* p = source.top + y * source.stride;
        for (int x = 0; x < source.width; ++x, p += 3) {
            if (prefetch_ && x + kAhead < source.width) table_.prefetch(KeyAt(p + 3 * kAhead));
            const std::uint32_t key = KeyAt(p);
            if (key == runKey) {
                ++run;
                for (; x + 4 < source.width && NextFourRepeat(p); x += 4, p += 12) run += 4;
                continue;
            }
            if (run) table_.add(runKey, run);
            runKey = key;
            run = 1;
        }
    }
    if (run) table_.add(runKey, run);
    colorCount_ = table_.size();
    choosePalette();
}

void ColorReducer::choosePalette() {
    struct Entry {
        std::uint32_t key, count;
        std::size_t slot;
    };
    std::vector<Entry> entries;
    entries.reserve(table_.size());
    for (std::size_t i = 0; i < table_.capacity(); ++i)
        if (table_.keyAt(i) != ColorTable::kEmpty) entries.push_back({table_.keyAt(i), table_.valueAt(i), i});

    if (entries.size() <= palette_.colors.size()) {
        // Few enough: the palette is the colours themselves.
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.count != b.count ? a.count > b.count : a.key < b.key; });
        palette_.count = int(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::uint32_t k = entries[i].key;
            palette_.colors[i] = {std::uint8_t(KeyR(k)), std::uint8_t(KeyG(k)), std::uint8_t(KeyB(k))};
            table_.valueAt(entries[i].slot) = std::uint32_t(i);
        }
        exact_ = true;
        return;
    }

    std::vector<Sample> samples;
    const bool merged = entries.size() > kMaxSamples;
    if (!merged) {
        samples.reserve(entries.size());
        for (const Entry& e : entries) samples.push_back({{float(KeyR(e.key)), float(KeyG(e.key)), float(KeyB(e.key))}, double(e.count)});
    } else {
        // Keep the most frequent colours (the flat areas of a screenshot) exact; merge the rest
        // into 6-bit cells at their mean.
        std::nth_element(entries.begin(), entries.begin() + kKeptExact, entries.end(),
                         [](const Entry& a, const Entry& b) { return a.count > b.count; });
        samples.reserve(kKeptExact + kCells);
        for (std::size_t i = 0; i < kKeptExact; ++i) {
            const std::uint32_t k = entries[i].key;
            samples.push_back({{float(KeyR(k)), float(KeyG(k)), float(KeyB(k))}, double(entries[i].count)});
        }
        std::vector<double> cells(kCells * 4, 0.0);
        for (std::size_t i = kKeptExact; i < entries.size(); ++i) {
            const std::uint32_t k = entries[i].key;
            const int r = KeyR(k), g = KeyG(k), b = KeyB(k);
            double* c = &cells[std::size_t(((r >> 2) << 12) | ((g >> 2) << 6) | (b >> 2)) * 4];
            const double w = entries[i].count;
            c[0] += w * r;
            c[1] += w * g;
            c[2] += w * b;
            c[3] += w;
        }
        for (std::size_t i = 0; i < kCells; ++i) {
            const double* c = &cells[i * 4];
            if (c[3] > 0) samples.push_back({{float(c[0] / c[3]), float(c[1] / c[3]), float(c[2] / c[3])}, c[3]});
        }
    }

    std::vector<Centre> centres = samples.size() <= kMaxMergeColors ? WardMerge(samples, palette_.colors.size())
                                                                     : MedianCut(samples, palette_.colors.size());
    Refine(samples, centres, kMaxRefinePasses);
    if (samples.size() <= kMaxPolishColors) {
        // Few colours: polish on the cost of whole colours, alternating swaps and moves.
        const double perRound = double(samples.size()) * double(centres.size() + kSwapCandidates * kSwapCandidates);
        const double work = std::min(kSwapWork, kSwapWorkPerPixel * double(source_.width) * double(source_.height));
        int rounds = std::max(1, int(work / perRound));
        MoveSamples(samples, centres, kMaxMovePasses);
        for (int it = 0; it < 4 && rounds > 0; ++it) {
            const int swaps = SwapCentres(samples, centres, std::min(rounds, 50));
            rounds -= std::max(swaps, 1);
            if (!swaps) break;
            MoveSamples(samples, centres, kMaxMovePasses);
        }
    }

    // Round to colours, merge equal ones, then give every source colour its nearest and keep only
    // the colours that some source colour chose.
    std::vector<Centre> colors;
    colors.reserve(centres.size());
    {
        std::vector<std::uint32_t> seen;
        for (const Centre& c : centres) {
            const int r = int(std::lround(std::clamp(c.c[0], 0.0, 255.0)));
            const int g = int(std::lround(std::clamp(c.c[1], 0.0, 255.0)));
            const int b = int(std::lround(std::clamp(c.c[2], 0.0, 255.0)));
            const std::uint32_t key = std::uint32_t(b | (g << 8) | (r << 16));
            if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
            seen.push_back(key);
            colors.push_back({{double(r), double(g), double(b)}});
        }
    }
    if (!merged && samples.size() <= kMaxPolishColors) {
        const double pixels = double(source_.width) * double(source_.height);
        MergeWithinBudget(samples, colors, 255.0 * 255.0 * 3 * pixels * std::pow(10.0, -kNearExactPsnr / 10));
    }
    CellNearest nearest(colors);
    std::vector<double> used(colors.size(), 0.0);
    for (const Entry& e : entries) {
        const std::uint32_t j = nearest(KeyR(e.key), KeyG(e.key), KeyB(e.key));
        table_.valueAt(e.slot) = j;
        used[j] += e.count;
    }
    std::vector<std::uint32_t> order(colors.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return used[a] > used[b]; });
    std::vector<std::uint32_t> remap(colors.size());
    for (std::uint32_t j : order) {
        if (used[j] <= 0) break;
        remap[j] = std::uint32_t(palette_.count);
        palette_.colors[std::size_t(palette_.count++)] = {std::uint8_t(colors[j].c[0]), std::uint8_t(colors[j].c[1]),
                                                          std::uint8_t(colors[j].c[2])};
    }
    for (const Entry& e : entries) table_.valueAt(e.slot) = remap[table_.valueAt(e.slot)];
}

void ColorReducer::mapRows(std::uint8_t* top, std::ptrdiff_t stride) const {
    for (int y = 0; y < source_.height; ++y) {
        const std::uint8_t* p = source_.top + y * source_.stride;
        std::uint8_t* d = top + y * stride;
        std::uint32_t lastKey = ColorTable::kEmpty;
        std::uint8_t lastIndex = 0;
        for (int x = 0; x < source_.width; ++x, p += 3) {
            if (prefetch_ && x + kAhead < source_.width) table_.prefetch(KeyAt(p + 3 * kAhead));
            const std::uint32_t key = KeyAt(p);
            if (key == lastKey) {
                d[x] = lastIndex;
                for (; x + 4 < source_.width && NextFourRepeat(p); x += 4, p += 12) std::memset(d + x + 1, lastIndex, 4);
                continue;
            }
            lastKey = key;
            lastIndex = std::uint8_t(table_.at(key));
            d[x] = lastIndex;
        }
    }
}

}  // namespace zel
