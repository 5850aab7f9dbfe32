// The upscale's row kernels built for AVX2. Only the instruction set differs
// from the baseline build: -mavx2 without -mfma, and no contraction, so each
// float operation rounds as in the baseline and the bytes are the same.
#include "EdgeDirectedKernels.h"

#include <GraphicUtils/EdgeDirected.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace GraphicUtils {
namespace Avx2 {
#include "EdgeDirectedRows.inc"
}  // namespace Avx2

namespace EdgeKernels {

Kernels Avx2Kernels() noexcept {
    return Kernels{&Avx2::DiagonalRows, &Avx2::AxisRows, &Avx2::CombineBatch};
}

}  // namespace EdgeKernels
}  // namespace GraphicUtils
