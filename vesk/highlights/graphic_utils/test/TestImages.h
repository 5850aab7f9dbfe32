#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <GraphicUtils/ImageBitsRef.h>

namespace GraphicUtilsTest {

// An image laid over the middle of a larger buffer whose guard words before
// and after must survive every routine.
class GuardedImage {
public:
    GuardedImage(int32_t width, int32_t height, uint32_t fill);

    GraphicUtils::ImageBitsRef& View() { return view_; }
    const GraphicUtils::ImageBitsRef& View() const { return view_; }
    uint32_t& At(int32_t x, int32_t y) { return view_.pixels[y * view_.width + x]; }
    uint32_t At(int32_t x, int32_t y) const { return view_.pixels[y * view_.width + x]; }
    // True while every guard word still holds its pattern.
    bool GuardsIntact() const;

private:
    static constexpr size_t kGuardWords = 64;
    static constexpr uint32_t kGuard = 0xDEADBEEFu;
    std::vector<uint32_t> storage_;
    GraphicUtils::ImageBitsRef view_;
};

// A deterministic test picture with structure in every channel: blue a
// checkerboard of 4-pixel squares, green diagonal stripes, red noise, alpha a
// repeating ramp. The reference model beside the tests builds the same picture.
std::vector<uint32_t> SyntheticPixels(int32_t width, int32_t height);

// 64-bit FNV-1a over the bytes of the pixel words (little-endian).
uint64_t HashPixels(const GraphicUtils::ImageBitsRef& image);

// The image as text, one line per row: each pixel as the character that
// `glyph` returns for it.
template <typename Glyph>
std::string Picture(const GraphicUtils::ImageBitsRef& image, Glyph glyph) {
    std::string text;
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            text += glyph(image.pixels[y * image.width + x]);
        }
        text += '\n';
    }
    return text;
}

}  // namespace GraphicUtilsTest
