/*
 * Shared test helpers. GuardedImage allocates kGuardWords extra words before and after the pixels,
 * all set to kGuard, fills only the interior and attaches its view past the leading guards;
 * GuardsIntact later rechecks both runs. SyntheticPixels builds a reproducible picture, and
 * HashPixels hashes an image's words byte by byte, so golden hashes stay fixed across platforms.
 */
#include "TestImages.h"

#include <algorithm>

namespace GraphicUtilsTest {

GuardedImage::GuardedImage(int32_t width, int32_t height, uint32_t fill)
    : storage_(static_cast<size_t>(width) * static_cast<size_t>(height) + 2 * kGuardWords, kGuard) {
    std::fill(storage_.begin() + kGuardWords, storage_.end() - kGuardWords, fill);
    view_.Attach(width, height, storage_.data() + kGuardWords);
}

bool GuardedImage::GuardsIntact() const {
    return std::all_of(storage_.begin(), storage_.begin() + kGuardWords,
                       [](uint32_t w) { return w == kGuard; }) &&
           std::all_of(storage_.end() - kGuardWords, storage_.end(),
                       [](uint32_t w) { return w == kGuard; });
}

std::vector<uint32_t> SyntheticPixels(int32_t width, int32_t height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    uint32_t state = 12345u;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // The state advances once per pixel in row order, so red depends on the visiting
            // order. Changing the loop order would change the picture and every hash built from
            // it.
            state = state * 1103515245u + 12345u;
            const uint32_t blue = ((x / 4 + y / 4) % 2) != 0 ? 230u : 20u;
            // Adding 1024 keeps x - y non-negative for heights up to 1024. Otherwise a negative
            // remainder from % would always compare below 8 and break the 16-pixel stripe period.
            const uint32_t green = ((x - y + 1024) % 16) < 8 ? 240u : 10u;
            const uint32_t red = state >> 24;
            // The alpha ramp steps down by 40 over seven values, from 255 to 15.
            const uint32_t alpha = (255u - static_cast<uint32_t>((x + 2 * y) % 7) * 40u) & 0xFFu;
            pixels[static_cast<size_t>(y) * width + x] =
                (alpha << 24) | (red << 16) | (green << 8) | blue;
        }
    }
    return pixels;
}

uint64_t HashPixels(const GraphicUtils::ImageBitsRef& image) {
    uint64_t hash = 0xCBF29CE484222325ull;
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    for (size_t n = 0; n < count; ++n) {
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (image.pixels[n] >> shift) & 0xFFu;
            hash *= 0x100000001B3ull;
        }
    }
    return hash;
}

}  // namespace GraphicUtilsTest
