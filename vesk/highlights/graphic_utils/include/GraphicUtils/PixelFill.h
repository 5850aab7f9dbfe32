#pragma once

#include <cstdint>

namespace GraphicUtils {

// The pixel word of a colour 0x00RRGGBB (its top byte is dropped) with the low
// 8 bits of alpha as its alpha byte.
constexpr uint32_t MakePixel(uint32_t rgb, uint32_t alpha) noexcept {
    return (alpha << 24) | (rgb & 0x00FFFFFFu);
}

// Every word of a width x height buffer becomes MakePixel(rgb, alpha). A null
// buffer or a size of 0 or below is left alone.
void FillPixels(uint32_t* pixels, int32_t width, int32_t height, uint32_t rgb,
                uint32_t alpha) noexcept;

// The same word for columns left ... right - 1 of rows top ... bottom - 1,
// clipped to the buffer. Nothing happens for a null buffer, a negative left or
// top, or right < left or bottom < top.
void FillPixelsRect(uint32_t* pixels, int32_t width, int32_t height, uint32_t rgb, uint32_t alpha,
                    int32_t left, int32_t top, int32_t right, int32_t bottom) noexcept;

}  // namespace GraphicUtils
