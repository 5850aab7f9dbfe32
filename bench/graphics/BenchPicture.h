#pragma once

// The test picture of the graphics measurements, shared by the benchmark and
// the timing program for Wine: edges, gradients and noise, so that the
// upscale takes every branch of its direction choice.

#include <GraphicUtils/ImageBits.h>

#include <cstddef>
#include <cstdint>

namespace GraphicsBench {

inline GraphicUtils::ImageBits Blank(int32_t width, int32_t height) {
    GraphicUtils::ImageBits image;
    image.width = width;
    image.height = height;
    image.Allocate();
    return image;
}

inline GraphicUtils::ImageBits Picture(int32_t width, int32_t height) {
    GraphicUtils::ImageBits image = Blank(width, height);
    uint32_t state = 1;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            const uint32_t blue = ((x / 16 + y / 16) % 2) != 0 ? 220u : 30u;
            const uint32_t green = static_cast<uint32_t>(x + y) & 0xFFu;
            const uint32_t red = (state >> 24) / 8 + 100;
            image.pixels[static_cast<size_t>(y) * width + x] =
                0xFF000000u | red << 16 | green << 8 | blue;
        }
    }
    return image;
}

}  // namespace GraphicsBench
