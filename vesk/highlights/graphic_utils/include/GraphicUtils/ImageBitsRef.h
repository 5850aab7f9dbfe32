#pragma once

#include <cstdint>

namespace GraphicUtils {

// A view of a 32-bit pixel buffer: one word per pixel with blue in bits 0-7,
// green in 8-15, red in 16-23 and alpha in 24-31 (the memory layout of a 32-bit
// device-independent bitmap). Rows follow each other with nothing between
// them; pixel (x, y) is word y * width + x. The view owns nothing.
//
// Every routine treats an image with a null buffer or a size of 0 or below as
// empty and refuses to draw into it or read from it.
class ImageBitsRef {
public:
    ImageBitsRef() = default;
    ImageBitsRef(const ImageBitsRef&) = default;
    ImageBitsRef& operator=(const ImageBitsRef&) = default;
    // Forgets the pixels; frees nothing.
    virtual ~ImageBitsRef();

    // Forgets the pixels: null buffer and size 0.
    virtual void Release();
    // Lays the view over pixels made elsewhere (the bits of a bitmap
    // section). Takes them only when the buffer is non-null and both sizes
    // are positive; otherwise the view is left as it was.
    virtual void Attach(int32_t newWidth, int32_t newHeight, uint32_t* newPixels);

    [[nodiscard]] bool IsEmpty() const noexcept {
        return pixels == nullptr || width <= 0 || height <= 0;
    }

    // Sets every word to 0.
    void Clear() noexcept;
    // Sets the words of rows firstRow ... endRow - 1 to 0, clipped to the image.
    void ClearRows(int32_t firstRow, int32_t endRow) noexcept;

    // Copies the w x h rectangle of src at (srcX, srcY) into this image at
    // (dstX, dstY). False, with nothing changed, when either image is empty,
    // the source corner lies outside src or the destination corner is
    // negative. The rectangle is clipped to src and to this image; a clipped
    // or wholly invisible rectangle still returns true.
    bool CopyRectFrom(int32_t dstX, int32_t dstY, const ImageBitsRef& src, int32_t srcX,
                      int32_t srcY, int32_t w, int32_t h) noexcept;

    // The walk of CopyRectFrom, each source pixel written premultiplied by its
    // own alpha: alpha 0 leaves the destination pixel alone, alpha 255 copies
    // the word, and otherwise each colour byte becomes (c * a) >> 8 with the
    // source alpha. The destination's old value takes no part.
    bool AlphaBlitFrom(int32_t dstX, int32_t dstY, const ImageBitsRef& src, int32_t srcX,
                       int32_t srcY, int32_t w, int32_t h) noexcept;

    // Copies src without its 3-pixel border into this image at (dstX, dstY).
    // When the destination has less room than that interior, the centred
    // piece that fits is taken. Results as CopyRectFrom.
    bool CopyCenteredFrom(int32_t dstX, int32_t dstY, const ImageBitsRef& src) noexcept;

    // The same transfers restricted to the destination rows firstRow ...
    // endRow - 1: together, calls over bands of rows that cover the image
    // write what the whole call writes and return what it returns, so that
    // the bands can go to separate threads (when src is another image).
    bool CopyRectRows(int32_t dstX, int32_t dstY, const ImageBitsRef& src, int32_t srcX,
                      int32_t srcY, int32_t w, int32_t h, int32_t firstRow,
                      int32_t endRow) noexcept;
    bool AlphaBlitRows(int32_t dstX, int32_t dstY, const ImageBitsRef& src, int32_t srcX,
                       int32_t srcY, int32_t w, int32_t h, int32_t firstRow,
                       int32_t endRow) noexcept;
    bool CopyCenteredRows(int32_t dstX, int32_t dstY, const ImageBitsRef& src, int32_t firstRow,
                          int32_t endRow) noexcept;

    // Two-fold edge-directed upscale of the w x h rectangle of src at (x, y)
    // into this image. small must be (w + 6) x (h + 6) and work and this image
    // (2w + 6) x (2h + 6), three separate buffers; their previous contents do
    // not matter, and afterwards small holds the framed source block and work
    // scratch. The source
    // pixels land on the even offsets of the block at (3, 3), the new pixels
    // between them are interpolated along the flatter direction, and a frame
    // of 3 zero pixels surrounds the block. Only the colour bytes of the new
    // pixels are computed: seeds keep their alpha, the pixel right of each
    // seed takes that alpha and every other pixel gets alpha 0.
    // False when an image is empty or of the wrong size, when w or h is below
    // 1, when x + 6 or y + 6 does not lie inside src, or when the rectangle's
    // corner lies outside src.
    bool Upscale2x(const ImageBitsRef& src, int32_t x, int32_t y, int32_t w, int32_t h,
                   ImageBitsRef& small, ImageBitsRef& work) noexcept;

    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

}  // namespace GraphicUtils
