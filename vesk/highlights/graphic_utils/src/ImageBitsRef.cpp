#include <GraphicUtils/ImageBitsRef.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace GraphicUtils {

namespace {

// The part of a rectangle transfer that survives clipping, in rows and pixels
// per row; nothing is transferred when either is 0 or below.
struct Transfer {
    int64_t rows = 0;
    int64_t columns = 0;
};

// Validates a transfer and clips it. Sums are taken in 64 bits so that no
// coordinate near the 32-bit limits wraps.
bool PlanTransfer(const ImageBitsRef& dst, int32_t dstX, int32_t dstY, const ImageBitsRef& src,
                  int32_t srcX, int32_t srcY, int64_t w, int64_t h, Transfer& out) noexcept {
    if (dst.IsEmpty() || src.IsEmpty()) {
        return false;
    }
    if (srcX < 0 || srcX >= src.width || srcY < 0 || srcY >= src.height) {
        return false;
    }
    // A negative destination would write before the buffer.
    if (dstX < 0 || dstY < 0) {
        return false;
    }
    if (srcX + w >= src.width) {
        w = src.width - srcX;
    }
    if (srcY + h >= src.height) {
        h = src.height - srcY;
    }
    out.rows = dstY + h < dst.height ? h : dst.height - static_cast<int64_t>(dstY);
    out.columns = dstX + w < dst.width ? w : dst.width - static_cast<int64_t>(dstX);
    return true;
}

inline uint32_t* RowAt(const ImageBitsRef& image, int64_t x, int64_t y) noexcept {
    return image.pixels + y * image.width + x;
}

// Each colour byte times a, shifted down by 8, under alpha a. Red and blue
// share one 32-bit product: each of their products fits its own 16 bits.
inline uint32_t Premultiply(uint32_t word, uint32_t a) noexcept {
    const uint32_t redBlue = (((word & 0x00FF00FFu) * a) >> 8) & 0x00FF00FFu;
    const uint32_t green = (((word & 0x0000FF00u) * a) >> 8) & 0x0000FF00u;
    return (a << 24) | redBlue | green;
}

}  // namespace

ImageBitsRef::~ImageBitsRef() {
    pixels = nullptr;
    width = 0;
    height = 0;
}

void ImageBitsRef::Release() {
    pixels = nullptr;
    width = 0;
    height = 0;
}

void ImageBitsRef::Attach(int32_t newWidth, int32_t newHeight, uint32_t* newPixels) {
    if (newPixels == nullptr || newWidth <= 0 || newHeight <= 0) {
        return;
    }
    pixels = newPixels;
    width = newWidth;
    height = newHeight;
}

void ImageBitsRef::Clear() noexcept {
    ClearRows(0, height);
}

void ImageBitsRef::ClearRows(int32_t firstRow, int32_t endRow) noexcept {
    if (IsEmpty()) {
        return;
    }
    const int32_t first = std::max(firstRow, 0);
    const int32_t end = std::min(endRow, height);
    if (first >= end) {
        return;
    }
    std::memset(pixels + static_cast<size_t>(first) * static_cast<size_t>(width), 0,
                static_cast<size_t>(width) * static_cast<size_t>(end - first) * 4u);
}

bool ImageBitsRef::CopyRectFrom(int32_t dstX, int32_t dstY, const ImageBitsRef& src, int32_t srcX,
                                int32_t srcY, int32_t w, int32_t h) noexcept {
    return CopyRectRows(dstX, dstY, src, srcX, srcY, w, h, 0, height);
}

bool ImageBitsRef::CopyRectRows(int32_t dstX, int32_t dstY, const ImageBitsRef& src, int32_t srcX,
                                int32_t srcY, int32_t w, int32_t h, int32_t firstRow,
                                int32_t endRow) noexcept {
    Transfer t;
    if (!PlanTransfer(*this, dstX, dstY, src, srcX, srcY, w, h, t)) {
        return false;
    }
    if (t.rows <= 0 || t.columns <= 0) {
        return true;
    }
    const size_t rowBytes = static_cast<size_t>(t.columns) * 4u;
    const int64_t firstK = std::max<int64_t>(0, static_cast<int64_t>(firstRow) - dstY);
    const int64_t endK = std::min<int64_t>(t.rows, static_cast<int64_t>(endRow) - dstY);
    for (int64_t k = firstK; k < endK; ++k) {
        // memmove: the source may be this very image.
        std::memmove(RowAt(*this, dstX, dstY + k), RowAt(src, srcX, srcY + k), rowBytes);
    }
    return true;
}

bool ImageBitsRef::AlphaBlitFrom(int32_t dstX, int32_t dstY, const ImageBitsRef& src, int32_t srcX,
                                 int32_t srcY, int32_t w, int32_t h) noexcept {
    return AlphaBlitRows(dstX, dstY, src, srcX, srcY, w, h, 0, height);
}

bool ImageBitsRef::AlphaBlitRows(int32_t dstX, int32_t dstY, const ImageBitsRef& src, int32_t srcX,
                                 int32_t srcY, int32_t w, int32_t h, int32_t firstRow,
                                 int32_t endRow) noexcept {
    Transfer t;
    if (!PlanTransfer(*this, dstX, dstY, src, srcX, srcY, w, h, t)) {
        return false;
    }
    const int64_t firstK = std::max<int64_t>(0, static_cast<int64_t>(firstRow) - dstY);
    const int64_t endK = std::min<int64_t>(t.rows, static_cast<int64_t>(endRow) - dstY);
    const auto blit = [](uint32_t word, uint32_t& to) {
        const uint32_t a = word >> 24;
        if (a == 255u) {
            to = word;
        } else if (a != 0u) {
            to = Premultiply(word, a);
        }
    };
    // Sources such as a lens's frame are mostly transparent: blocks of pixels
    // that all have alpha 0 are passed over after one look at their alphas.
    constexpr int64_t kBlock = 8;
    for (int64_t k = firstK; k < endK && t.columns > 0; ++k) {
        const uint32_t* from = RowAt(src, srcX, srcY + k);
        uint32_t* to = RowAt(*this, dstX, dstY + k);
        int64_t n = 0;
        for (; n + kBlock <= t.columns; n += kBlock) {
            uint32_t alphas = 0;
            for (int64_t j = 0; j < kBlock; ++j) {
                alphas |= from[n + j];
            }
            if ((alphas & 0xFF000000u) == 0) {
                continue;
            }
            for (int64_t j = 0; j < kBlock; ++j) {
                blit(from[n + j], to[n + j]);
            }
        }
        for (; n < t.columns; ++n) {
            blit(from[n], to[n]);
        }
    }
    return true;
}

bool ImageBitsRef::CopyCenteredFrom(int32_t dstX, int32_t dstY, const ImageBitsRef& src) noexcept {
    return CopyCenteredRows(dstX, dstY, src, 0, height);
}

bool ImageBitsRef::CopyCenteredRows(int32_t dstX, int32_t dstY, const ImageBitsRef& src,
                                    int32_t firstRow, int32_t endRow) noexcept {
    if (dstX < 0 || dstY < 0 || IsEmpty() || src.IsEmpty()) {
        return false;
    }
    // The interior of src is its size less a 3-pixel border on each side.
    const int64_t sw = src.width;
    const int64_t sh = src.height;
    const int64_t fw = width < dstX + sw - 6 ? width - static_cast<int64_t>(dstX) : sw - 6;
    const int64_t fh = height < dstY + sh - 6 ? height - static_cast<int64_t>(dstY) : sh - 6;
    const int64_t cw = std::min(fw, sw - 6);
    const int64_t ch = std::min(fh, sh - 6);
    const int64_t toX = dstX + ((fw + 1) >> 1) - ((cw + 1) >> 1);
    const int64_t toY = dstY + ((fh + 1) >> 1) - ((ch + 1) >> 1);
    const int64_t fromX = ((sw - 5) >> 1) - ((cw + 1) >> 1) + 3;
    const int64_t fromY = ((sh - 5) >> 1) - ((ch + 1) >> 1) + 3;
    // Every value is within a few pixels of the two images' 32-bit sizes.
    return CopyRectRows(static_cast<int32_t>(toX), static_cast<int32_t>(toY), src,
                        static_cast<int32_t>(fromX), static_cast<int32_t>(fromY),
                        static_cast<int32_t>(cw), static_cast<int32_t>(ch), firstRow, endRow);
}

}  // namespace GraphicUtils
