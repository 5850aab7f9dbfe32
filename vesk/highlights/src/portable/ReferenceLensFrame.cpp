/*
 * Composes one magnifier lens frame in plain sequential steps. Render first cuts the source square
 * out of the capture around the centre, padding any part that falls outside the capture with
 * opaque black. It then scales that square into the lens, or for a round lens upscales it 2×,
 * centres it and cuts the circle. Finally it blits the frame mask over the result. Every pixel
 * transfer goes through PlanTransfer, which clips a rectangle to both images, and the copy, the
 * centred copy and the blit are local to this file.
 */
#include "ReferenceLensFrame.h"

#include <GraphicUtils/Canvas.h>
#include <GraphicUtils/PixelFill.h>
#include <GraphicUtils/Scale.h>
#include <Highlights/MagnifierLens.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace Highlights {

namespace {

using GraphicUtils::Canvas;
using GraphicUtils::ImageBits;
using GraphicUtils::ImageBitsRef;

// Alpha 255 with zero colour bytes.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

int32_t ClampToInt32(int64_t value) noexcept {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The rectangle transfers as they were before they went in bands, kept
// apart from ImageBitsRef's so that the reference shares none of their code.
struct Transfer {
    // Rows and columns left to move once the rectangle is clipped to both images. Either count may
    // be zero or negative when the destination origin lies past its edge.
    int64_t rows = 0;
    int64_t columns = 0;
};

// Fails on an empty image, on a source origin outside the source, or on a negative destination
// origin. Otherwise it trims w and h to the source and then to the destination. For example, a
// source 100 wide with srcX 90 and w 20 gives w 10; a destination 50 wide with dstX 45 then gives
// 5 columns.
bool PlanTransfer(const ImageBitsRef& dst, int32_t dstX, int32_t dstY, const ImageBitsRef& src,
                  int32_t srcX, int32_t srcY, int64_t w, int64_t h, Transfer& out) noexcept {
    if (dst.IsEmpty() || src.IsEmpty()) {
        return false;
    }
    if (srcX < 0 || srcX >= src.width || srcY < 0 || srcY >= src.height) {
        return false;
    }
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

// Pixels are row-major with exactly width pixels per row, so the offset is y × width + x.
uint32_t* RowAt(const ImageBitsRef& image, int64_t x, int64_t y) noexcept {
    return image.pixels + y * image.width + x;
}

// Red and blue are scaled together in the 0x00FF00FF lanes. Each product stays below 65536 (255 ×
// 255), so the lanes never overlap. Shifting by 8 divides by 256: channel 200 at a = 128 gives
// 100. The result carries a as its alpha byte.
uint32_t Premultiply(uint32_t word, uint32_t a) noexcept {
    const uint32_t redBlue = (((word & 0x00FF00FFu) * a) >> 8) & 0x00FF00FFu;
    const uint32_t green = (((word & 0x0000FF00u) * a) >> 8) & 0x0000FF00u;
    return (a << 24) | redBlue | green;
}

bool CopyRect(ImageBitsRef& dst, int32_t dstX, int32_t dstY, const ImageBitsRef& src, int32_t srcX,
              int32_t srcY, int32_t w, int32_t h) noexcept {
    Transfer t;
    if (!PlanTransfer(dst, dstX, dstY, src, srcX, srcY, w, h, t)) {
        return false;
    }
    // A clip that leaves nothing to copy still counts as success.
    if (t.rows <= 0 || t.columns <= 0) {
        return true;
    }
    const size_t rowBytes = static_cast<size_t>(t.columns) * 4u;
    for (int64_t k = 0; k < t.rows; ++k) {
        // memmove copes with rows that overlap when the source and destination share pixels.
        std::memmove(RowAt(dst, dstX, dstY + k), RowAt(src, srcX, srcY + k), rowBytes);
    }
    return true;
}

bool AlphaBlit(ImageBitsRef& dst, int32_t dstX, int32_t dstY, const ImageBitsRef& src, int32_t srcX,
               int32_t srcY, int32_t w, int32_t h) noexcept {
    Transfer t;
    if (!PlanTransfer(dst, dstX, dstY, src, srcX, srcY, w, h, t)) {
        return false;
    }
    // Opaque source pixels are copied as they are, and fully transparent ones leave the
    // destination alone. Any other pixel replaces the destination with its premultiplied value,
    // without mixing in what was there.
    for (int64_t k = 0; k < t.rows && t.columns > 0; ++k) {
        const uint32_t* from = RowAt(src, srcX, srcY + k);
        uint32_t* to = RowAt(dst, dstX, dstY + k);
        for (int64_t n = 0; n < t.columns; ++n) {
            const uint32_t word = from[n];
            const uint32_t a = word >> 24;
            if (a == 255u) {
                to[n] = word;
            } else if (a != 0u) {
                to[n] = Premultiply(word, a);
            }
        }
    }
    return true;
}

// Copies the source without a 3-pixel border on each side (sw − 6 columns), centred in the space
// from dstX, dstY and trimmed to it. For sw = 106 on a 80-wide lens at 0, both fw and cw are 80,
// toX = 40 − 40 = 0 and fromX = 50 − 40 + 3 = 13, so the middle 80 columns are taken.
bool CopyCentered(ImageBitsRef& dst, int32_t dstX, int32_t dstY, const ImageBitsRef& src) noexcept {
    if (dstX < 0 || dstY < 0 || dst.IsEmpty() || src.IsEmpty()) {
        return false;
    }
    const int64_t sw = src.width;
    const int64_t sh = src.height;
    const int64_t fw = dst.width < dstX + sw - 6 ? dst.width - static_cast<int64_t>(dstX) : sw - 6;
    const int64_t fh =
        dst.height < dstY + sh - 6 ? dst.height - static_cast<int64_t>(dstY) : sh - 6;
    const int64_t cw = std::min(fw, sw - 6);
    const int64_t ch = std::min(fh, sh - 6);
    const int64_t toX = dstX + ((fw + 1) >> 1) - ((cw + 1) >> 1);
    const int64_t toY = dstY + ((fh + 1) >> 1) - ((ch + 1) >> 1);
    const int64_t fromX = ((sw - 5) >> 1) - ((cw + 1) >> 1) + 3;
    const int64_t fromY = ((sh - 5) >> 1) - ((ch + 1) >> 1) + 3;
    return CopyRect(dst, static_cast<int32_t>(toX), static_cast<int32_t>(toY), src,
                    static_cast<int32_t>(fromX), static_cast<int32_t>(fromY),
                    static_cast<int32_t>(cw), static_cast<int32_t>(ch));
}

// All bytes zero gives transparent black.
void Clear(ImageBitsRef& image) noexcept {
    if (!image.IsEmpty()) {
        std::memset(image.pixels, 0,
                    static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4u);
    }
}

// The work square is reallocated only when its size changes or it holds nothing. Its origin in the
// capture is the centre minus the capture's left edge and minus half the square. The y axis is
// flipped through captureBottom.
void TakeSourceSquare(ImageBits& work, int32_t d, const ImageBitsRef& capture, int captureLeft,
                      int captureBottom, int centerX, int centerY) {
    if (work.width != d || work.height != d || work.IsEmpty()) {
        work.Release();
        work.width = d;
        work.height = d;
        work.Allocate();
    }
    if (work.IsEmpty()) {
        return;
    }
    const int32_t half = d >> 1;
    int64_t sx = static_cast<int64_t>(centerX) - captureLeft - half;
    int64_t sy = static_cast<int64_t>(captureBottom) - centerY - half;
    const int64_t captureWidth = capture.IsEmpty() ? 0 : capture.width;
    const int64_t captureHeight = capture.IsEmpty() ? 0 : capture.height;
    int64_t copyWidth = d;
    int64_t copyHeight = d;
    int64_t offsetX = 0;
    int64_t offsetY = 0;
    // A square that reaches past the capture is first filled opaque black, and then only the part
    // inside the capture is copied in, at an offset. For example, d = 100 with the centre 20
    // pixels inside the left edge gives sx = −30, so offsetX = 30 and sx = 0.
    if (sx < 0 || sy < 0 || captureWidth < d + sx || captureHeight < d + sy) {
        GraphicUtils::FillPixels(work.pixels, work.width, work.height, 0, 255);
        copyWidth = (captureWidth < d + sx ? captureWidth - 1 : d + sx) - sx;
        copyHeight = (captureHeight < d + sy ? captureHeight - 1 : d + sy) - sy;
        offsetX = sx < 0 ? -sx : 0;
        offsetY = sy < 0 ? -sy : 0;
        sx = std::max<int64_t>(sx, 0);
        sy = std::max<int64_t>(sy, 0);
    }
    // When the offset leaves nothing inside the square, the square stays all black.
    if (offsetX >= d || offsetY >= d) {
        return;
    }
    CopyRect(work, ClampToInt32(offsetX), ClampToInt32(offsetY), capture, ClampToInt32(sx),
             ClampToInt32(sy), ClampToInt32(copyWidth), ClampToInt32(copyHeight));
}

// The circle's radius is half of the outer radius plus the mask radius. Everything outside its
// square is cleared before the smooth circle is drawn. Sums of 3 or less only make the centre
// pixel opaque, and that happens only when the centre lies inside the lens.
void CutCircle(const ReferenceLensFrame::Geometry& g, ImageBitsRef& lens) noexcept {
    const int c = g.lensCenter;
    Canvas canvas(lens, 0, kOpaqueBlack);
    int edge = g.outerRadius + g.maskRadius;
    if (edge > 3) {
        edge >>= 1;
        canvas.ClearOutsideRect(c - edge, c - edge, c + edge, c + edge);
        canvas.SmoothCircle(c, c, edge, true, true);
    } else if (c >= 0 && c < lens.width && c < lens.height) {
        lens.pixels[static_cast<size_t>(c) * lens.width + c] |= kOpaqueBlack;
    }
}

}  // namespace

// Does nothing for an empty lens or a non-positive work size. Bilinear and bicubic modes scale the
// whole square into the lens. The 2× mode draws only for a round lens. Any other mode leaves the
// lens as it was, and only the frame goes on top.
void ReferenceLensFrame::Render(const Geometry& geometry, const Buffers& buffers,
                                const ImageBitsRef& capture, int captureLeft, int captureBottom,
                                int centerX, int centerY, bool roundLens, ImageBitsRef& lens) {
    const int32_t d = geometry.workSize;
    if (lens.IsEmpty() || d <= 0) {
        return;
    }
    TakeSourceSquare(buffers.work, d, capture, captureLeft, captureBottom, centerX, centerY);
    if (buffers.work.IsEmpty()) {
        return;
    }
    if (geometry.mode == kLensModeBilinear || geometry.mode == kLensModeBicubic) {
        GraphicUtils::Scale(geometry.mode, lens, buffers.work, 0, 0, d, d);
    } else if (geometry.mode == kLensModeUpscale2x && roundLens) {
        if (buffers.upscaled.Upscale2x(buffers.work, 0, 0, d, d, buffers.upscaleSmall,
                                       buffers.upscaleWork)) {
            // Clearing first leaves everything outside the centred copy transparent. The circle is
            // cut even when the upscale fails.
            Clear(lens);
            CopyCentered(lens, 0, 0, buffers.upscaled);
        }
        CutCircle(geometry, lens);
    }
    // The pointer dot shows no picture: only its frame.
    AlphaBlit(lens, 0, 0, buffers.frameMask, 0, 0, buffers.frameMask.width,
              buffers.frameMask.height);
}

}  // namespace Highlights
