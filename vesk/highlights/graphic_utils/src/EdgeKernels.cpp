// The baseline build of the fast upscale's row kernels (EdgeDirectedRows.inc)
// and what the two builds share. The plain routines of EdgeDirected.cpp stay
// as they were: they are the reference the fast path is held to.
#include "EdgeDirectedKernels.h"

#include <GraphicUtils/EdgeDirected.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace GraphicUtils {

namespace Baseline {
#include "EdgeDirectedRows.inc"
}  // namespace Baseline

namespace EdgeKernels {

Kernels BaselineKernels() noexcept {
    return Kernels{&Baseline::DiagonalRows, &Baseline::AxisRows, &Baseline::CombineBatch};
}

// Both checks include the operating system's support for the wide registers.
bool Avx2Supported() noexcept {
#if defined(__x86_64__) && defined(__GNUC__)
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

bool Avx512Supported() noexcept {
#if defined(__x86_64__) && defined(__GNUC__)
    return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
           __builtin_cpu_supports("avx512vl") != 0 && __builtin_cpu_supports("avx512dq") != 0;
#else
    return false;
#endif
}

Kernels KernelsUpTo(int maxBits, int& bits) noexcept {
    if (maxBits >= 512 && Avx512Supported()) {
        bits = 512;
        return Avx512Kernels();
    }
    if (maxBits >= 256 && Avx2Supported()) {
        bits = 256;
        return Avx2Kernels();
    }
    bits = 128;
    return BaselineKernels();
}

void ClearFrameRows(ImageBitsRef& image) noexcept {
    const size_t rowWords = static_cast<size_t>(image.width);
    std::memset(image.pixels, 0, rowWords * 3 * sizeof(uint32_t));
    std::memset(image.pixels + (image.height - 3) * rowWords, 0, rowWords * 3 * sizeof(uint32_t));
}

}  // namespace EdgeKernels
}  // namespace GraphicUtils
