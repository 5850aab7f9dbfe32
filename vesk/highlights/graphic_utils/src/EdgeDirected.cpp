// Single-precision arithmetic here runs in exactly the order written, and the
// file is built without contraction into fused multiply-adds, so that every
// platform produces the same bytes.
#include <GraphicUtils/EdgeDirected.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace GraphicUtils {

namespace {

// ApproxSqrt of every byte value, so that the inner loops look it up.
const std::array<float, 256>& SqrtTable() noexcept {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (size_t v = 0; v < t.size(); ++v) {
            t[v] = ApproxSqrt(static_cast<uint8_t>(v));
        }
        return t;
    }();
    return table;
}

inline int32_t Estimate(const float* roots, uint8_t s0, uint8_t s1, uint8_t s2,
                        uint8_t s3) noexcept {
    float v = roots[s1] * 10.0f - roots[s0] * 2.0f;
    v = v + roots[s2] * 10.0f;
    v = v - roots[s3] * 2.0f;
    v = v * 0.0625f;
    return static_cast<int32_t>(v * v);
}

inline uint32_t AbsDiff(uint8_t a, uint8_t b) noexcept {
    return a > b ? static_cast<uint32_t>(a - b) : static_cast<uint32_t>(b - a);
}

inline uint64_t Pow5(uint64_t g) noexcept {
    const uint64_t g2 = g * g;
    return g2 * g2 * g;
}

// Reads the bytes of one colour channel around a pixel by pixel offsets.
class Neighbourhood {
public:
    Neighbourhood(const uint8_t* centre, ptrdiff_t rowBytes) noexcept
        : centre_(centre), rowBytes_(rowBytes) {}
    uint8_t operator()(int dx, int dy) const noexcept { return centre_[dx * 4 + dy * rowBytes_]; }

private:
    const uint8_t* centre_;
    ptrdiff_t rowBytes_;
};

inline const uint8_t* BytesOf(const ImageBitsRef& image) noexcept {
    return reinterpret_cast<const uint8_t*>(image.pixels);
}

// One new pixel of the axis pass, between two seeds of a row (transposed =
// false) or of a column (transposed = true). The formula is written for the
// row case; the column case reads every offset with x and y exchanged, and
// both test the vertical direction first.
inline uint8_t AxisPixel(const Neighbourhood& at, const float* roots, bool transposed) noexcept {
    const auto w = [&](int dx, int dy) { return transposed ? at(dy, dx) : at(dx, dy); };
    const uint32_t gAlongRow =
        AbsDiff(w(1, 2), w(-1, 2)) + AbsDiff(w(1, -2), w(-1, -2)) + AbsDiff(w(0, -1), w(-2, -1)) +
        AbsDiff(w(2, -1), w(0, -1)) + AbsDiff(w(-1, 0), w(-3, 0)) + AbsDiff(w(1, 0), w(-1, 0)) +
        AbsDiff(w(3, 0), w(1, 0)) + AbsDiff(w(0, 1), w(-2, 1)) + AbsDiff(w(2, 1), w(0, 1));
    const uint32_t gAcrossRow =
        AbsDiff(w(0, -1), w(0, -3)) + AbsDiff(w(-1, 0), w(-1, -2)) + AbsDiff(w(1, 0), w(1, -2)) +
        AbsDiff(w(-2, 1), w(-2, -1)) + AbsDiff(w(0, 1), w(0, -1)) + AbsDiff(w(2, 1), w(2, -1)) +
        AbsDiff(w(0, 3), w(0, 1)) + AbsDiff(w(1, 2), w(1, 0)) + AbsDiff(w(-1, 2), w(-1, 0));
    const int32_t eAcrossRow = Estimate(roots, w(0, -3), w(0, -1), w(0, 1), w(0, 3));
    const int32_t eAlongRow = Estimate(roots, w(-3, 0), w(-1, 0), w(1, 0), w(3, 0));
    if (!transposed) {
        // Across a row is vertical.
        return CombineDirections(gAcrossRow, eAcrossRow, gAlongRow, eAlongRow);
    }
    // Along the (transposed) row is the column, so vertical.
    return CombineDirections(gAlongRow, eAlongRow, gAcrossRow, eAcrossRow);
}

}  // namespace

float ApproxSqrt(uint8_t value) noexcept {
    const float f = static_cast<float>(value);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    bits = (bits >> 1) + 0x1FC00000u;
    float root;
    std::memcpy(&root, &bits, sizeof root);
    return root;
}

int32_t DirectionalEstimate(uint8_t s0, uint8_t s1, uint8_t s2, uint8_t s3) noexcept {
    return Estimate(SqrtTable().data(), s0, s1, s2, s3);
}

uint8_t CombineDirections(uint32_t g1, uint32_t e1, uint32_t g2, uint32_t e2) noexcept {
    uint64_t value;
    if (((g1 + 1) * 11500 + 50) / 100 < (g2 + 1) * 100) {
        value = e1;
    } else if (((g2 + 1) * 11500 + 50) / 100 < (g1 + 1) * 100) {
        value = e2;
    } else {
        // Unsigned: with gradient sums up to 9 * 255 the products need the
        // full 64 bits (at most about 1.42e19).
        const uint64_t p1 = Pow5(g1);
        const uint64_t p2 = Pow5(g2);
        const uint64_t s = p1 + p2 + 2;
        value = (e1 * (p1 + 1) + s / 2) / s + (e2 * (p2 + 1) + s / 2) / s;
    }
    return static_cast<uint8_t>(value > 255 ? 255 : value);
}

void InterpolateDiagonals(ImageBitsRef& result, const ImageBitsRef& small, int32_t w,
                          int32_t h) noexcept {
    const float* roots = SqrtTable().data();
    const ptrdiff_t smallRow = static_cast<ptrdiff_t>(small.width) * 4;
    const ptrdiff_t resultRow = static_cast<ptrdiff_t>(result.width) * 4;
    auto* out = reinterpret_cast<uint8_t*>(result.pixels);
    for (int32_t i = 0; i < h; ++i) {
        for (int32_t j = 0; j < w; ++j) {
            const uint8_t* centre = BytesOf(small) + (i + 3) * smallRow + (j + 3) * 4;
            uint8_t* target = out + (2 * i + 4) * resultRow + (2 * j + 4) * 4;
            for (int c = 0; c < 3; ++c) {
                const Neighbourhood s(centre + c, smallRow);
                uint32_t downRight = 0;
                uint32_t upRight = 0;
                for (int k = -1; k <= 1; ++k) {
                    for (int t = -1; t <= 1; ++t) {
                        downRight += AbsDiff(s(t, k), s(t + 1, k + 1));
                        upRight += AbsDiff(s(t + 1, k), s(t, k + 1));
                    }
                }
                const int32_t eDownRight = Estimate(roots, s(-1, -1), s(0, 0), s(1, 1), s(2, 2));
                const int32_t eUpRight = Estimate(roots, s(2, -1), s(1, 0), s(0, 1), s(-1, 2));
                target[c] = CombineDirections(downRight, eDownRight, upRight, eUpRight);
            }
        }
    }
}

void InterpolateAxes(ImageBitsRef& result, const ImageBitsRef& work, int32_t w,
                     int32_t h) noexcept {
    const float* roots = SqrtTable().data();
    const ptrdiff_t row = static_cast<ptrdiff_t>(work.width) * 4;
    auto* out = reinterpret_cast<uint8_t*>(result.pixels);
    for (int32_t i = 0; i < h; ++i) {
        for (int32_t j = 0; j < w; ++j) {
            // Between two seeds of a row, then between two seeds of a column.
            const ptrdiff_t inRow = (2 * i + 3) * row + (2 * j + 4) * 4;
            const ptrdiff_t inColumn = (2 * i + 4) * row + (2 * j + 3) * 4;
            for (int c = 0; c < 3; ++c) {
                out[inRow + c] =
                    AxisPixel(Neighbourhood(BytesOf(work) + inRow + c, row), roots, false);
                out[inColumn + c] =
                    AxisPixel(Neighbourhood(BytesOf(work) + inColumn + c, row), roots, true);
            }
        }
    }
}

}  // namespace GraphicUtils
