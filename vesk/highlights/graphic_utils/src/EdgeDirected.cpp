// The scalar rules of the edge-directed upscale and its baseline row kernels.
// Single-precision arithmetic here runs in exactly the order written, and the
// file is built without contraction into fused multiply-adds, so that every
// platform produces the same bytes.
#include <GraphicUtils/EdgeDirected.h>

#include "EdgeDirectedKernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace GraphicUtils {

namespace Baseline {
#include "EdgeDirectedRows.inc"
}  // namespace Baseline

namespace {

inline uint16_t Estimate(uint32_t s0, uint32_t s1, uint32_t s2, uint32_t s3) noexcept {
    float v = Baseline::Root(s1) * 10.0f - Baseline::Root(s0) * 2.0f;
    v = v + Baseline::Root(s2) * 10.0f;
    v = v - Baseline::Root(s3) * 2.0f;
    v = v * 0.0625f;
    return static_cast<uint16_t>(static_cast<int32_t>(v * v));
}

inline uint64_t Pow5(uint64_t g) noexcept {
    const uint64_t g2 = g * g;
    return g2 * g2 * g;
}

}  // namespace

namespace EdgeKernels {

Kernels BaselineKernels() noexcept {
    return Kernels{&Baseline::DiagonalRows, &Baseline::AxisRows, &Baseline::CombineBatch};
}

bool WideKernelsSupported() noexcept {
#if defined(__x86_64__) && defined(__GNUC__)
    // Checks the operating system's support for the wide registers as well.
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

void ClearFrameRows(ImageBitsRef& image) noexcept {
    const size_t rowWords = static_cast<size_t>(image.width);
    std::memset(image.pixels, 0, rowWords * 3 * sizeof(uint32_t));
    std::memset(image.pixels + (image.height - 3) * rowWords, 0, rowWords * 3 * sizeof(uint32_t));
}

}  // namespace EdgeKernels

float ApproxSqrt(uint8_t value) noexcept {
    return Baseline::Root(value);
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
    Baseline::CombineBatch(g1, e1, g2, e2, n, out);
}

void InterpolateDiagonals(ImageBitsRef& diagonals, const ImageBitsRef& small, int32_t w,
                          int32_t h) noexcept {
    EdgeKernels::ClearFrameRows(diagonals);
    Baseline::DiagonalRows(diagonals, small, w, 0, h);
}

void InterpolateAxes(ImageBitsRef& result, const ImageBitsRef& small, const ImageBitsRef& diagonals,
                     int32_t w, int32_t h) noexcept {
    EdgeKernels::ClearFrameRows(result);
    Baseline::AxisRows(result, small, diagonals, w, 0, h);
}

}  // namespace GraphicUtils
