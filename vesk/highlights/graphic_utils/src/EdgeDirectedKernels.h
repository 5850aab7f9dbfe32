#pragma once

// The row kernels of GraphicUtils::Upscaler, the fast two-fold upscale. The
// same source (EdgeDirectedRows.inc) is built for the baseline instruction
// set of x86-64, again for AVX2 and again for AVX-512; all give the bytes of
// ImageBitsRef::Upscale2x, the later ones in wider vectors where the
// processor has them.

#include <cstdint>

#include <GraphicUtils/ImageBitsRef.h>

namespace GraphicUtils {
namespace EdgeKernels {

// Diagonal pass over the block rows first ... end - 1 (see
// InterpolateDiagonals): writes rows first + 3 ... end + 2 of diagonals, the
// 3 pixels either side included. Reads block rows first - 1 ... end + 1.
using DiagonalRowsFn = void (*)(ImageBitsRef& diagonals, const ImageBitsRef& small, int32_t w,
                                int32_t first, int32_t end) noexcept;
// Axis pass over the block rows first ... end - 1 (see InterpolateAxes):
// writes result rows 2 first + 3 ... 2 end + 2, the 3 pixels either side
// included. Reads the diagonal rows first - 2 ... end.
using AxisRowsFn = void (*)(ImageBitsRef& result, const ImageBitsRef& small,
                            const ImageBitsRef& diagonals, int32_t w, int32_t first,
                            int32_t end) noexcept;

// CombineDirectionsBatch.
using CombineBatchFn = void (*)(const uint16_t* g1, const uint16_t* e1, const uint16_t* g2,
                                const uint16_t* e2, int32_t n, uint8_t* out) noexcept;

struct Kernels {
    DiagonalRowsFn diagonalRows;
    AxisRowsFn axisRows;
    CombineBatchFn combineBatch;
};

// The baseline build, which every x86-64 processor runs (SSE2: 128-bit
// vectors).
Kernels BaselineKernels() noexcept;
// The AVX2 build (256-bit vectors); only to be called where Avx2Supported().
Kernels Avx2Kernels() noexcept;
// The AVX-512 build (512-bit vectors, with the byte and word instructions);
// only to be called where Avx512Supported().
Kernels Avx512Kernels() noexcept;
// Whether the processor and the operating system run the build's code.
bool Avx2Supported() noexcept;
bool Avx512Supported() noexcept;
// The widest build the processor runs whose vectors are at most maxBits wide
// (below 256: the baseline); bits receives that width.
Kernels KernelsUpTo(int maxBits, int& bits) noexcept;

// The checks and the first step of ImageBitsRef::Upscale2x (result is the
// image it is called on): false when the arguments do not fit; otherwise
// small holds the framed source block and diagonals is laid over the front
// of work, (w + 6) x (h + 6), for the diagonal pass.
bool PrepareUpscale(const ImageBitsRef& result, const ImageBitsRef& src, int32_t x, int32_t y,
                    int32_t w, int32_t h, ImageBitsRef& small, const ImageBitsRef& work,
                    ImageBitsRef& diagonals) noexcept;
// PrepareUpscale in two steps, so that the second can go in bands of rows:
// the checks (small left as it was, diagonals laid over work), then the framed
// source block written into rows firstRow ... endRow - 1 of small.
bool CheckUpscale(const ImageBitsRef& result, const ImageBitsRef& src, int32_t x, int32_t y,
                  int32_t w, int32_t h, ImageBitsRef& small, const ImageBitsRef& work,
                  ImageBitsRef& diagonals) noexcept;
void FrameSourceRows(ImageBitsRef& small, const ImageBitsRef& src, int32_t x, int32_t y, int32_t w,
                     int32_t h, int32_t firstRow, int32_t endRow) noexcept;

// Zeroes the 3 rows above and below the block of a framed image.
void ClearFrameRows(ImageBitsRef& image) noexcept;

}  // namespace EdgeKernels
}  // namespace GraphicUtils
