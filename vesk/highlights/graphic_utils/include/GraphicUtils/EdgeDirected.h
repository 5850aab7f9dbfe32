#pragma once

#include <cstdint>

#include <GraphicUtils/ImageBitsRef.h>

// The pieces of the two-fold edge-directed upscale (ImageBitsRef::Upscale2x).
// A new pixel is estimated along two directions through it; the flatter one
// (smaller sum of absolute differences) wins outright when it is flatter by a
// factor above 1.15, and otherwise the two estimates are mixed.
namespace GraphicUtils {

// Approximate square root of a byte value by halving the exponent of its float
// bit pattern: 1 for 1, 2 for 4, 10.25 for 100, about 8e-20 for 0. Bit exact
// on every platform.
float ApproxSqrt(uint8_t value) noexcept;

// Estimate of a new pixel from four bytes on a line through it: s1 and s2 next
// to it, s0 and s3 one step further out. Interpolates the approximate square
// roots and squares the result back; at most 398.
int32_t DirectionalEstimate(uint8_t s0, uint8_t s1, uint8_t s2, uint8_t s3) noexcept;

// Chooses between the estimates e1 and e2 of two directions with gradient sums
// g1 and g2 (each at most 9 * 255) and returns the byte, clamped to 0...255.
// Within the 1.15 band each estimate is weighted by one plus the fifth power
// of its own direction's gradient sum. Each estimate must come from the same
// neighbourhood as its gradient sum, whose terms include the differences
// along the estimate's line; that keeps the weighted products below 2^64
// (with the half sum added, at most about 1.41e19, for the line 0, 255, 255,
// 0: an estimate of 398 with a sum of 2040).
uint8_t CombineDirections(uint32_t g1, uint32_t e1, uint32_t g2, uint32_t e2) noexcept;

// CombineDirections over n lanes, as the passes use it: the same bytes, with
// the common cases as vector code and the weighted mix in double precision
// (falling back to the integer mix where that could round differently).
void CombineDirectionsBatch(const uint16_t* g1, const uint16_t* e1, const uint16_t* g2,
                            const uint16_t* e2, int32_t n, uint8_t* out) noexcept;

// The two passes trust their sizes; Upscale2x checks them before it calls.
//
// Diagonal pass. small holds the w x h source block at (3, 3) framed by 3
// zero pixels; diagonals, of the same (w + 6) x (h + 6) size, receives at
// (j + 3, i + 3) the colour bytes of the new pixel between block pixels (j, i)
// and (j + 1, i + 1), and zero in its frame. Its alpha bytes are scratch.
void InterpolateDiagonals(ImageBitsRef& diagonals, const ImageBitsRef& small, int32_t w,
                          int32_t h) noexcept;

// Axis pass, writing the whole (2w + 6) x (2h + 6) result: block pixel (j, i)
// of small as the seed at (2j + 3, 2i + 3), the diagonal pixel from diagonals
// at (2j + 4, 2i + 4), and the new pixels between two seeds of a row at
// (2j + 4, 2i + 3) and between two seeds of a column at (2j + 3, 2i + 4),
// interpolated from the seeds and diagonal pixels around them. The frame of
// 3 pixels is zero. Alpha: seeds keep theirs, the pixel right of each seed
// takes it, all others get 0.
void InterpolateAxes(ImageBitsRef& result, const ImageBitsRef& small, const ImageBitsRef& diagonals,
                     int32_t w, int32_t h) noexcept;

}  // namespace GraphicUtils
