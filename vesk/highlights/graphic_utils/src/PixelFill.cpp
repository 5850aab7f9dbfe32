/*
 * Fills a pixel buffer with a single word built by MakePixel from a colour and an alpha, either
 * the whole buffer or a rectangle clipped to it.
 */
#include <GraphicUtils/PixelFill.h>

#include <algorithm>
#include <cstddef>

namespace GraphicUtils {

void FillPixels(uint32_t* pixels, int32_t width, int32_t height, uint32_t rgb,
                uint32_t alpha) noexcept {
    if (pixels == nullptr || width <= 0 || height <= 0) {
        return;
    }
    std::fill_n(pixels, static_cast<size_t>(width) * static_cast<size_t>(height),
                MakePixel(rgb, alpha));
}

void FillPixelsRect(uint32_t* pixels, int32_t width, int32_t height, uint32_t rgb, uint32_t alpha,
                    int32_t left, int32_t top, int32_t right, int32_t bottom) noexcept {
    if (pixels == nullptr || left < 0 || top < 0 || right < left || bottom < top) {
        return;
    }
    // Right and bottom are exclusive ends clipped to the buffer; left and top are not clipped. A
    // left at or past the width returns at the next check, and a top at or past the height leaves
    // the row loop empty.
    const int32_t end = std::min(right, width);
    const int32_t lastRow = std::min(bottom, height);
    if (end <= left) {
        return;
    }
    const uint32_t word = MakePixel(rgb, alpha);
    const size_t count = static_cast<size_t>(end - left);
    for (int32_t y = top; y < lastRow; ++y) {
        // The row offset is computed in ptrdiff_t, so y times width is not taken in 32-bit
        // arithmetic.
        std::fill_n(pixels + static_cast<ptrdiff_t>(y) * width + left, count, word);
    }
}

}  // namespace GraphicUtils
