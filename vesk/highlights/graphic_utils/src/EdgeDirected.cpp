// Single-precision arithmetic here runs in exactly the order written, and the
// file is built without contraction into fused multiply-adds, so that every
// platform produces the same bytes.
//
// The passes work on rows of bytes rather than on pixels: the same rule
// applies to blue, green and red, so each byte of a row is one lane, and its
// neighbour dx pixels away lies 4 * dx bytes further on. The inner loops are
// then plain arithmetic over contiguous bytes, which the compiler turns into
// vector code; the alpha lanes are computed along and thrown away.
#include <GraphicUtils/EdgeDirected.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace GraphicUtils {

namespace {

// Lanes (bytes) handled per chunk of a row: 64 pixels.
constexpr int32_t kChunk = 256;
constexpr uint32_t kColourMask = 0x00FFFFFFu;

inline float Root(uint32_t value) noexcept {
    const float f = static_cast<float>(value);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    bits = (bits >> 1) + 0x1FC00000u;
    float root;
    std::memcpy(&root, &bits, sizeof root);
    return root;
}

inline uint16_t Estimate(uint32_t s0, uint32_t s1, uint32_t s2, uint32_t s3) noexcept {
    float v = Root(s1) * 10.0f - Root(s0) * 2.0f;
    v = v + Root(s2) * 10.0f;
    v = v - Root(s3) * 2.0f;
    v = v * 0.0625f;
    return static_cast<uint16_t>(static_cast<int32_t>(v * v));
}

// Byte arithmetic, so that sixteen lanes fit one vector register.
inline uint16_t Diff(uint8_t a, uint8_t b) noexcept {
    return static_cast<uint8_t>(a > b ? a - b : b - a);
}

inline uint64_t Pow5(uint64_t g) noexcept {
    const uint64_t g2 = g * g;
    return g2 * g2 * g;
}

// The gradient sums and estimates of one chunk of lanes, for both directions.
// Sums are at most 9 * 255 and estimates at most 398: 16 bits hold both.
struct Candidates {
    uint16_t g1[kChunk];
    uint16_t e1[kChunk];
    uint16_t g2[kChunk];
    uint16_t e2[kChunk];
};

// The two multiples of the approximate square root that the estimates use,
// for the lanes of one row chunk and 8 lanes (two pixels) on either side, so
// that each byte's root is taken once per chunk rather than once per use.
struct RootRow {
    static constexpr int32_t kMargin = 8;
    float tens[kChunk + 2 * kMargin];
    float twos[kChunk + 2 * kMargin];

    void Fill(const uint8_t* row, int32_t n) noexcept {
        for (int32_t k = 0; k < n + 2 * kMargin; ++k) {
            const float root = Root(row[k - kMargin]);
            tens[k] = root * 10.0f;
            twos[k] = root * 2.0f;
        }
    }
    float Ten(int32_t k) const noexcept { return tens[k + kMargin]; }
    float Two(int32_t k) const noexcept { return twos[k + kMargin]; }
};

// Estimate of lane k from four rows' roots, each at its own lane offset.
inline uint16_t EstimateAt(const RootRow& r0, int32_t k0, const RootRow& r1, int32_t k1,
                           const RootRow& r2, int32_t k2, const RootRow& r3, int32_t k3) noexcept {
    float v = r1.Ten(k1) - r0.Two(k0);
    v = v + r2.Ten(k2);
    v = v - r3.Two(k3);
    v = v * 0.0625f;
    return static_cast<uint16_t>(static_cast<int32_t>(v * v));
}

// CombineDirections over a chunk. The outright choices and the case of equal
// gradient sums (where the weighted mix reduces to the two halves rounded up)
// need no division and run as vector code; the lanes left over are gathered
// and take the weighted mix in double precision.
void Decide(const uint16_t* cg1, const uint16_t* ce1, const uint16_t* cg2, const uint16_t* ce2,
            int32_t n, uint8_t* out) noexcept {
    uint8_t mixed[kChunk];
    // Written with masks rather than conditions so that it becomes vector code.
    for (int32_t k = 0; k < n; ++k) {
        const int32_t a = cg1[k] + 1;
        const int32_t b = cg2[k] + 1;
        const int32_t e1 = ce1[k];
        const int32_t e2 = ce2[k];
        // floor(X / 100) < Y is X < 100 Y for whole Y. Masks are 0 or -1.
        const int32_t first = -static_cast<int32_t>(a * 11500 + 50 < b * 10000);
        const int32_t second = -static_cast<int32_t>(b * 11500 + 50 < a * 10000) & ~first;
        const int32_t neither = ~(first | second);
        const int32_t halves = ((e1 + 1) >> 1) + ((e2 + 1) >> 1);
        int32_t value = (first & e1) | (second & e2) | (neither & halves);
        value = std::min(value, 255);
        out[k] = static_cast<uint8_t>(value);
        mixed[k] = static_cast<uint8_t>(neither & static_cast<int32_t>(a != b));
    }
    // The lanes that need the weighted mix, gathered without branches so that
    // scattered lanes cost no mispredictions.
    int32_t lane[kChunk];
    int32_t count = 0;
    for (int32_t k = 0; k < n; ++k) {
        lane[count] = k;
        count += mixed[k];
    }
    if (count == 0) {
        return;
    }
    double g1[kChunk];
    double e1[kChunk];
    double g2[kChunk];
    double e2[kChunk];
    double odd[kChunk];
    for (int32_t m = 0; m < count; ++m) {
        const int32_t k = lane[m];
        g1[m] = cg1[k];
        e1[m] = ce1[k];
        g2[m] = cg2[k];
        e2[m] = ce2[k];
        odd[m] = (cg1[k] + cg2[k]) & 1;
    }
    // Each quotient of the mix in double precision is within 1e-12 of the
    // exact one (it is below 400 after about ten roundings of 2^-53), so its
    // integer part is exact unless it lies within 1e-9 of a whole number;
    // those rare lanes take the exact integer mix instead. The loop is plain
    // arithmetic so that it becomes vector code: adding and taking away 2^52
    // rounds to a whole number, and rounding q - 0.5 gives the integer part of
    // q except for a whole q, which the closeness test catches.
    constexpr double kRound = 4503599627370496.0;
    double value[kChunk];
    double near1[kChunk];
    double near2[kChunk];
    for (int32_t m = 0; m < count; ++m) {
        const double a2 = g1[m] * g1[m];
        const double b2 = g2[m] * g2[m];
        const double wa = a2 * a2 * g1[m] + 1.0;
        const double wb = b2 * b2 * g2[m] + 1.0;
        const double s = wa + wb;
        // Half the sum, rounded down: the sum is odd when g1 + g2 is.
        const double half = (s - odd[m]) * 0.5;
        const double inverse = 1.0 / s;
        const double q1 = (e1[m] * wa + half) * inverse;
        const double q2 = (e2[m] * wb + half) * inverse;
        value[m] = (((q1 - 0.5) + kRound) - kRound) + (((q2 - 0.5) + kRound) - kRound);
        near1[m] = std::fabs(q1 - ((q1 + kRound) - kRound));
        near2[m] = std::fabs(q2 - ((q2 + kRound) - kRound));
    }
    for (int32_t m = 0; m < count; ++m) {
        const int32_t k = lane[m];
        uint32_t v = static_cast<uint32_t>(value[m]);
        if (near1[m] < 1e-9 || near2[m] < 1e-9) {
            v = CombineDirections(cg1[k], ce1[k], cg2[k], ce2[k]);
        }
        out[k] = static_cast<uint8_t>(std::min(v, 255u));
    }
}

inline uint8_t* Bytes(const ImageBitsRef& image, int64_t x, int64_t y) noexcept {
    return reinterpret_cast<uint8_t*>(image.pixels + y * image.width + x);
}

// Zeroes the 3 rows above and below the block of a framed image; the 3
// pixels either side go with each row, so that rows are written front to back.
void ClearFrameRows(ImageBitsRef& image) noexcept {
    const size_t rowWords = static_cast<size_t>(image.width);
    std::memset(image.pixels, 0, rowWords * 3 * sizeof(uint32_t));
    std::memset(image.pixels + (image.height - 3) * rowWords, 0, rowWords * 3 * sizeof(uint32_t));
}

}  // namespace

float ApproxSqrt(uint8_t value) noexcept {
    return Root(value);
}

int32_t DirectionalEstimate(uint8_t s0, uint8_t s1, uint8_t s2, uint8_t s3) noexcept {
    return Estimate(s0, s1, s2, s3);
}

uint8_t CombineDirections(uint32_t g1, uint32_t e1, uint32_t g2, uint32_t e2) noexcept {
    uint64_t value;
    if (((g1 + 1) * 11500 + 50) / 100 < (g2 + 1) * 100) {
        value = e1;
    } else if (((g2 + 1) * 11500 + 50) / 100 < (g1 + 1) * 100) {
        value = e2;
    } else {
        // Unsigned: with gradient sums up to 9 * 255 the products need the
        // full 64 bits.
        const uint64_t p1 = Pow5(g1);
        const uint64_t p2 = Pow5(g2);
        const uint64_t s = p1 + p2 + 2;
        value = (e1 * (p1 + 1) + s / 2) / s + (e2 * (p2 + 1) + s / 2) / s;
    }
    return static_cast<uint8_t>(value > 255 ? 255 : value);
}

void CombineDirectionsBatch(const uint16_t* g1, const uint16_t* e1, const uint16_t* g2,
                            const uint16_t* e2, int32_t n, uint8_t* out) noexcept {
    for (int32_t start = 0; start < n; start += kChunk) {
        Decide(g1 + start, e1 + start, g2 + start, e2 + start, std::min(kChunk, n - start),
               out + start);
    }
}

// With S(j, i) the block pixel (j, i) of small (zero outside the block), the
// new pixel D(j, i) between S(j, i) and S(j + 1, i + 1) weighs the down-right
// line S(j - 1, i - 1) ... S(j + 2, i + 2) against the up-right line
// S(j + 2, i - 1) ... S(j - 1, i + 2), each with the sum of the nine
// differences along its direction in the 4 x 4 neighbourhood.
void InterpolateDiagonals(ImageBitsRef& diagonals, const ImageBitsRef& small, int32_t w,
                          int32_t h) noexcept {
    ClearFrameRows(diagonals);
    const int32_t lanes = 4 * w;
    Candidates c;
    RootRow roots[4];
    for (int32_t i = 0; i < h; ++i) {
        // Rows i - 1 ... i + 2 of the block, each from block column 0.
        const uint8_t* s[4];
        for (int r = 0; r < 4; ++r) {
            s[r] = Bytes(small, 3, i + 2 + r);
        }
        uint8_t* out = Bytes(diagonals, 3, i + 3);
        std::memset(out - 12, 0, 12);
        std::memset(out + 4 * w, 0, 12);
        for (int32_t start = 0; start < lanes; start += kChunk) {
            const int32_t n = std::min(kChunk, lanes - start);
            const uint8_t* r0 = s[0] + start;
            const uint8_t* r1 = s[1] + start;
            const uint8_t* r2 = s[2] + start;
            const uint8_t* r3 = s[3] + start;
            for (int32_t k = 0; k < n; ++k) {
                c.g1[k] =
                    Diff(r0[k - 4], r1[k]) + Diff(r0[k], r1[k + 4]) + Diff(r0[k + 4], r1[k + 8]) +
                    Diff(r1[k - 4], r2[k]) + Diff(r1[k], r2[k + 4]) + Diff(r1[k + 4], r2[k + 8]) +
                    Diff(r2[k - 4], r3[k]) + Diff(r2[k], r3[k + 4]) + Diff(r2[k + 4], r3[k + 8]);
                c.g2[k] =
                    Diff(r0[k], r1[k - 4]) + Diff(r0[k + 4], r1[k]) + Diff(r0[k + 8], r1[k + 4]) +
                    Diff(r1[k], r2[k - 4]) + Diff(r1[k + 4], r2[k]) + Diff(r1[k + 8], r2[k + 4]) +
                    Diff(r2[k], r3[k - 4]) + Diff(r2[k + 4], r3[k]) + Diff(r2[k + 8], r3[k + 4]);
            }
            roots[0].Fill(r0, n);
            roots[1].Fill(r1, n);
            roots[2].Fill(r2, n);
            roots[3].Fill(r3, n);
            for (int32_t k = 0; k < n; ++k) {
                c.e1[k] =
                    EstimateAt(roots[0], k - 4, roots[1], k, roots[2], k + 4, roots[3], k + 8);
                c.e2[k] =
                    EstimateAt(roots[0], k + 8, roots[1], k + 4, roots[2], k, roots[3], k - 4);
            }
            Decide(c.g1, c.e1, c.g2, c.e2, n, out + start);
        }
    }
}

// In the doubled grid the seeds S(j, i) sit at (2j + 3, 2i + 3) and the
// diagonal pixels D(j, i) at (2j + 4, 2i + 4). The pixel between two seeds of
// a row, (2j + 4, 2i + 3), weighs the vertical line D(j, i - 2) ... D(j, i + 1)
// against the horizontal line S(j - 1, i) ... S(j + 2, i); the pixel between
// two seeds of a column, (2j + 3, 2i + 4), the vertical line S(j, i - 1) ...
// S(j, i + 2) against the horizontal line D(j - 2, i) ... D(j + 1, i). Each
// gradient sum adds the nine differences two grid steps long across the
// neighbourhood in its direction; outside the block everything reads zero.
void InterpolateAxes(ImageBitsRef& result, const ImageBitsRef& small, const ImageBitsRef& diagonals,
                     int32_t w, int32_t h) noexcept {
    ClearFrameRows(result);
    const int32_t lanes = 4 * w;
    Candidates c;
    uint8_t inRow[kChunk];
    uint8_t inColumn[kChunk];
    // Roots of the seed rows i - 1 ... i + 2 and the diagonal rows i - 2 ... i + 1.
    RootRow ra, rb, re, rf, rp, rq, rr, rt;
    for (int32_t i = 0; i < h; ++i) {
        const uint8_t* sm1 = Bytes(small, 3, i + 2);
        const uint8_t* s0 = Bytes(small, 3, i + 3);
        const uint8_t* sp1 = Bytes(small, 3, i + 4);
        const uint8_t* sp2 = Bytes(small, 3, i + 5);
        const uint8_t* dm2 = Bytes(diagonals, 3, i + 1);
        const uint8_t* dm1 = Bytes(diagonals, 3, i + 2);
        const uint8_t* d0 = Bytes(diagonals, 3, i + 3);
        const uint8_t* dp1 = Bytes(diagonals, 3, i + 4);
        uint32_t* seedRow = result.pixels + static_cast<int64_t>(2 * i + 3) * result.width + 3;
        uint32_t* nextRow = seedRow + result.width;
        std::fill_n(seedRow - 3, 3, 0u);
        std::fill_n(nextRow - 3, 3, 0u);
        for (int32_t start = 0; start < lanes; start += kChunk) {
            const int32_t n = std::min(kChunk, lanes - start);
            const uint8_t* a = sm1 + start;
            const uint8_t* b = s0 + start;
            const uint8_t* e = sp1 + start;
            const uint8_t* f = sp2 + start;
            const uint8_t* p = dm2 + start;
            const uint8_t* q = dm1 + start;
            const uint8_t* r = d0 + start;
            const uint8_t* t = dp1 + start;
            // Between two seeds of a row: vertical first.
            for (int32_t k = 0; k < n; ++k) {
                c.g1[k] = Diff(q[k], p[k]) + Diff(b[k], a[k]) + Diff(b[k + 4], a[k + 4]) +
                          Diff(r[k - 4], q[k - 4]) + Diff(r[k], q[k]) + Diff(r[k + 4], q[k + 4]) +
                          Diff(t[k], r[k]) + Diff(e[k + 4], b[k + 4]) + Diff(e[k], b[k]);
                c.g2[k] = Diff(e[k + 4], e[k]) + Diff(a[k + 4], a[k]) + Diff(q[k], q[k - 4]) +
                          Diff(q[k + 4], q[k]) + Diff(b[k], b[k - 4]) + Diff(b[k + 4], b[k]) +
                          Diff(b[k + 8], b[k + 4]) + Diff(r[k], r[k - 4]) + Diff(r[k + 4], r[k]);
            }
            ra.Fill(a, n);
            rb.Fill(b, n);
            re.Fill(e, n);
            rf.Fill(f, n);
            rp.Fill(p, n);
            rq.Fill(q, n);
            rr.Fill(r, n);
            rt.Fill(t, n);
            for (int32_t k = 0; k < n; ++k) {
                c.e1[k] = EstimateAt(rp, k, rq, k, rr, k, rt, k);
                c.e2[k] = EstimateAt(rb, k - 4, rb, k, rb, k + 4, rb, k + 8);
            }
            Decide(c.g1, c.e1, c.g2, c.e2, n, inRow);
            // Between two seeds of a column: vertical first as well.
            for (int32_t k = 0; k < n; ++k) {
                c.g1[k] = Diff(e[k + 4], b[k + 4]) + Diff(e[k - 4], b[k - 4]) +
                          Diff(r[k - 4], q[k - 4]) + Diff(t[k - 4], r[k - 4]) + Diff(b[k], a[k]) +
                          Diff(e[k], b[k]) + Diff(f[k], e[k]) + Diff(r[k], q[k]) + Diff(t[k], r[k]);
                c.g2[k] = Diff(r[k - 4], r[k - 8]) + Diff(b[k], b[k - 4]) + Diff(e[k], e[k - 4]) +
                          Diff(q[k], q[k - 4]) + Diff(r[k], r[k - 4]) + Diff(t[k], t[k - 4]) +
                          Diff(r[k + 4], r[k]) + Diff(e[k + 4], e[k]) + Diff(b[k + 4], b[k]);
            }
            for (int32_t k = 0; k < n; ++k) {
                c.e1[k] = EstimateAt(ra, k, rb, k, re, k, rf, k);
                c.e2[k] = EstimateAt(rr, k - 8, rr, k - 4, rr, k, rr, k + 4);
            }
            Decide(c.g1, c.e1, c.g2, c.e2, n, inColumn);
            // Assemble the two result rows of these pixels: seeds keep their
            // word, the pixel right of a seed takes the seed's alpha, the rest
            // alpha 0.
            const int32_t first = start / 4;
            for (int32_t m = 0; m < n / 4; ++m) {
                uint32_t rowWord;
                uint32_t columnWord;
                uint32_t diagonalWord;
                std::memcpy(&rowWord, inRow + 4 * m, 4);
                std::memcpy(&columnWord, inColumn + 4 * m, 4);
                std::memcpy(&diagonalWord, r + 4 * m, 4);
                uint32_t seed;
                std::memcpy(&seed, b + 4 * m, 4);
                const int32_t j = first + m;
                seedRow[2 * j] = seed;
                seedRow[2 * j + 1] = (seed & ~kColourMask) | (rowWord & kColourMask);
                nextRow[2 * j] = columnWord & kColourMask;
                nextRow[2 * j + 1] = diagonalWord & kColourMask;
            }
        }
        std::fill_n(seedRow + 2 * w, 3, 0u);
        std::fill_n(nextRow + 2 * w, 3, 0u);
    }
}

}  // namespace GraphicUtils
