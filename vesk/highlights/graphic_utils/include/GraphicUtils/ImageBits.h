#pragma once

#include <GraphicUtils/ImageBitsRef.h>

namespace GraphicUtils {

// A pixel buffer that owns its words. The size is stored in the fields first
// and then Allocate makes the buffer; every user tests the image for
// emptiness before it draws, because a failed allocation leaves it empty.
class ImageBits : public ImageBitsRef {
public:
    ImageBits() = default;
    ImageBits(const ImageBits&) = delete;
    ImageBits& operator=(const ImageBits&) = delete;
    ImageBits(ImageBits&& other) noexcept;
    ImageBits& operator=(ImageBits&& other) noexcept;
    // Frees the pixels.
    ~ImageBits() override;

    // Frees the pixels: null buffer and size 0.
    void Release() override;
    // An owning buffer never takes foreign pixels: does nothing.
    void Attach(int32_t newWidth, int32_t newHeight, uint32_t* newPixels) override;

    // Allocates width x height zeroed words for the size stored in the fields,
    // freeing any pixels held before. A size of 0 or below, a word count above
    // INT32_MAX or an allocation failure leaves the image empty (null buffer,
    // size 0) without a report.
    void Allocate();

    // Called on the small buffer of an upscale: sizes and allocates this image
    // at (w + 6) x (h + 6) and work and result at (2w + 6) x (2h + 6). False
    // when w or h is below 1; otherwise true even when an allocation failed,
    // which leaves that image empty.
    bool AllocateUpscaleBuffers(ImageBits& work, ImageBits& result, int32_t w, int32_t h);
};

}  // namespace GraphicUtils
