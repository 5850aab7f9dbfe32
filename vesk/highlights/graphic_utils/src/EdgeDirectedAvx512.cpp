// The upscale's row kernels built for AVX-512 (foundation, byte and word,
// vector length and double-word instructions). Only the instruction set
// differs from the baseline build: no fused multiply-adds and no contraction,
// so each float operation rounds as in the baseline and the bytes are the
// same.
#include "EdgeDirectedKernels.h"

#include <GraphicUtils/EdgeDirected.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace GraphicUtils {
namespace Avx512 {
#include "EdgeDirectedRows.inc"
}  // namespace Avx512

namespace EdgeKernels {

Kernels Avx512Kernels() noexcept {
    return Kernels{&Avx512::DiagonalRows, &Avx512::AxisRows, &Avx512::CombineBatch};
}

}  // namespace EdgeKernels
}  // namespace GraphicUtils
