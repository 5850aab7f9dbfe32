#include <GraphicUtils/ImageBits.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <limits>

namespace GraphicUtils {

ImageBits::ImageBits(ImageBits&& other) noexcept : ImageBitsRef(other) {
    other.ImageBitsRef::Release();
}

ImageBits& ImageBits::operator=(ImageBits&& other) noexcept {
    if (this != &other) {
        Release();
        ImageBitsRef::operator=(other);
        other.ImageBitsRef::Release();
    }
    return *this;
}

ImageBits::~ImageBits() {
    std::free(pixels);
    pixels = nullptr;
}

void ImageBits::Release() {
    std::free(pixels);
    ImageBitsRef::Release();
}

void ImageBits::Attach(int32_t, int32_t, uint32_t*) {}

void ImageBits::Allocate() {
    std::free(pixels);
    pixels = nullptr;
    // Word counts beyond the 32-bit range are refused: the product would wrap
    // in 32-bit arithmetic and such a buffer is no lens or overlay anyway.
    const int64_t words = static_cast<int64_t>(width) * height;
    if (width <= 0 || height <= 0 || words > std::numeric_limits<int32_t>::max()) {
        width = 0;
        height = 0;
        return;
    }
    pixels = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(words), sizeof(uint32_t)));
    if (pixels == nullptr) {
        width = 0;
        height = 0;
    }
}

bool ImageBits::AllocateUpscaleBuffers(ImageBits& work, ImageBits& result, int32_t w, int32_t h) {
    if (w < 1 || h < 1) {
        return false;
    }
    // Sizes past the 32-bit range cannot be stored; they would not allocate.
    const int64_t bigW = 2 * static_cast<int64_t>(w) + 6;
    const int64_t bigH = 2 * static_cast<int64_t>(h) + 6;
    const auto fit = [](int64_t v) {
        return v > std::numeric_limits<int32_t>::max() ? 0 : static_cast<int32_t>(v);
    };
    Release();
    width = fit(static_cast<int64_t>(w) + 6);
    height = fit(static_cast<int64_t>(h) + 6);
    Allocate();
    for (ImageBits* image : {&work, &result}) {
        image->Release();
        image->width = fit(bigW);
        image->height = fit(bigH);
        image->Allocate();
    }
    return true;
}

}  // namespace GraphicUtils
