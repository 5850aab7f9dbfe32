#pragma once

#include <cstdint>

#include <GraphicUtils/ImageBitsRef.h>

namespace GraphicUtils {

// Resamplers of Scale.
constexpr int kScaleBilinear = 1;
constexpr int kScaleBicubic = 2;

// Resamples the w x h rectangle of src at (x, y) onto the whole of dst. The
// blue, green and red bytes are computed independently with the same rule;
// dst's alpha bytes are not written.
//
// False, with dst unchanged, when either image is empty, mode is neither
// resampler, w or h is below 1, the corner lies outside src, or x + w or
// y + h reaches src's width or height. The bicubic reads one pixel left of and
// above the rectangle and two right of and below it, so for it the rectangle
// must also keep that margin inside src.
bool Scale(int mode, ImageBitsRef& dst, const ImageBitsRef& src, int32_t x, int32_t y, int32_t w,
           int32_t h) noexcept;

// The cubic through four samples at -1, 0, 1 and 2 with integer-rounded
// coefficients, evaluated at the fraction f in single precision. Not clamped.
int32_t Cubic(int32_t q0, int32_t q1, int32_t q2, int32_t q3, float f) noexcept;

}  // namespace GraphicUtils
