#include <GraphicUtils/EdgeDirected.h>
#include <GraphicUtils/ImageBitsRef.h>

#include "EdgeDirectedKernels.h"

namespace GraphicUtils {

namespace {

bool HasSize(const ImageBitsRef& image, int64_t w, int64_t h) noexcept {
    return image.width == w && image.height == h;
}

}  // namespace

namespace EdgeKernels {

bool CheckUpscale(const ImageBitsRef& result, const ImageBitsRef& src, int32_t x, int32_t y,
                  int32_t w, int32_t h, ImageBitsRef& small, const ImageBitsRef& work,
                  ImageBitsRef& diagonals) noexcept {
    if (result.IsEmpty() || src.IsEmpty() || small.IsEmpty() || work.IsEmpty()) {
        return false;
    }
    if (w < 1 || h < 1) {
        return false;
    }
    const int64_t bigW = 2 * static_cast<int64_t>(w) + 6;
    const int64_t bigH = 2 * static_cast<int64_t>(h) + 6;
    if (!HasSize(small, static_cast<int64_t>(w) + 6, static_cast<int64_t>(h) + 6) ||
        !HasSize(result, bigW, bigH) || !HasSize(work, bigW, bigH)) {
        return false;
    }
    const int64_t probeX = static_cast<int64_t>(x) + 6;
    const int64_t probeY = static_cast<int64_t>(y) + 6;
    if (probeX < 0 || probeX >= src.width || probeY < 0 || probeY >= src.height) {
        return false;
    }
    // The work images are separate buffers; an overlap would read pixels
    // while they are being rewritten.
    if (small.pixels == result.pixels || work.pixels == result.pixels ||
        small.pixels == work.pixels) {
        return false;
    }

    // An empty band of the copy answers whether the whole copy can be made.
    if (!small.CopyRectRows(3, 3, src, x, y, w, h, 0, 0)) {
        return false;
    }

    // The diagonal pixels go to the front of work, as a (w + 6) x (h + 6)
    // image framed like small; the axis pass then writes the whole result.
    diagonals.Attach(small.width, small.height, work.pixels);
    return true;
}

void FrameSourceRows(ImageBitsRef& small, const ImageBitsRef& src, int32_t x, int32_t y, int32_t w,
                     int32_t h, int32_t firstRow, int32_t endRow) noexcept {
    small.ClearRows(firstRow, endRow);
    small.CopyRectRows(3, 3, src, x, y, w, h, firstRow, endRow);
}

bool PrepareUpscale(const ImageBitsRef& result, const ImageBitsRef& src, int32_t x, int32_t y,
                    int32_t w, int32_t h, ImageBitsRef& small, const ImageBitsRef& work,
                    ImageBitsRef& diagonals) noexcept {
    if (!CheckUpscale(result, src, x, y, w, h, small, work, diagonals)) {
        return false;
    }
    FrameSourceRows(small, src, x, y, w, h, 0, small.height);
    return true;
}

}  // namespace EdgeKernels

bool ImageBitsRef::Upscale2x(const ImageBitsRef& src, int32_t x, int32_t y, int32_t w, int32_t h,
                             ImageBitsRef& small, ImageBitsRef& work) noexcept {
    ImageBitsRef diagonals;
    if (!EdgeKernels::PrepareUpscale(*this, src, x, y, w, h, small, work, diagonals)) {
        return false;
    }
    InterpolateDiagonals(diagonals, small, w, h);
    InterpolateAxes(*this, small, diagonals, w, h);
    return true;
}

}  // namespace GraphicUtils
