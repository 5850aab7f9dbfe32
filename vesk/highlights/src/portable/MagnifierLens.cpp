#include <Highlights/MagnifierLens.h>

#include <GraphicUtils/Canvas.h>
#include <GraphicUtils/PixelFill.h>
#include <GraphicUtils/Scale.h>

#include "ReferenceLensFrame.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Highlights {

namespace {

using GraphicUtils::Canvas;
using GraphicUtils::ImageBits;
using GraphicUtils::ImageBitsRef;

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
// Diameters beyond this are no lens any screen holds; capping them keeps the
// doubling and squaring of the geometry inside int.
constexpr int kMaxDiameter = 1 << 20;
// Rows of the lens per thread below which a helper thread's wake-up costs
// more than its share of the work saves (under Wine, where waking a thread
// goes through the server, the most).
constexpr int32_t kRowsPerBand = 128;

int32_t ClampToInt32(int64_t value) noexcept {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

void SizeImage(ImageBits& image, int32_t width, int32_t height) {
    if (image.width == width && image.height == height && !image.IsEmpty()) {
        return;
    }
    image.Release();
    image.width = width;
    image.height = height;
    image.Allocate();
}

}  // namespace

uint32_t HighlightColorWord(uint32_t colorRef, uint32_t alpha) noexcept {
    const uint32_t red = colorRef & 0xFFu;
    const uint32_t green = (colorRef >> 8) & 0xFFu;
    const uint32_t blue = (colorRef >> 16) & 0xFFu;
    return GraphicUtils::MakePixel(red << 16 | green << 8 | blue, alpha & 0xFFu);
}

int LensDiameterLimit(int monitorWidth, int monitorHeight) noexcept {
    const double width = std::max(monitorWidth, 0);
    const double height = std::max(monitorHeight, 0);
    const double diagonal = std::ceil(std::sqrt(width * width + height * height));
    // The frame's two rings and the smoothed edge of the cut lie inside the
    // lens's radius: past them the radius still reaches the diagonal.
    const double radius = diagonal + 2 * kLensRingWidth + 1;
    return static_cast<int>(std::min(2.0 * radius, static_cast<double>(kMaxDiameter)));
}

int LensDiameterFor(int monitorWidth, int monitorHeight, double sizePercent) noexcept {
    const double side = static_cast<double>(std::min(monitorWidth, monitorHeight));
    const double diameter = side * sizePercent / 100.0;
    // Also false for NaN.
    if (!(diameter > 0.0)) {
        return 0;
    }
    const int limit = LensDiameterLimit(monitorWidth, monitorHeight);
    if (diameter >= limit) {
        return limit;
    }
    return static_cast<int>(diameter);
}

void MagnifierLens::SetMode(int mode) noexcept {
    mMode = (mode >= kLensModeNone && mode <= kLensModeUpscale2x) ? mode : kLensModeUpscale2x;
}

void MagnifierLens::SetDivider(int divider) noexcept {
    mDivider = divider >= 1 ? divider : kLensDivider;
}

void MagnifierLens::SetDiameter(int diameter) noexcept {
    mDiameter = std::clamp(diameter, 0, kMaxDiameter);
    mLensCenter = mDiameter >> 1;
}

void MagnifierLens::ApplyGeometry() noexcept {
    mWorkSize = mDiameter * 10 / mDivider;
    if (mMode == kLensModeUpscale2x) {
        if (mWorkSize > 0) {
            mDiameter = 2 * mWorkSize;
            mWorkSize += 3;
        } else {
            mDiameter = 0;
        }
    }
    if (mDiameter % 2 == 0) {
        ++mDiameter;
    }
    mLensCenter = mMaskRadius = mOuterRadius = mDiameter >> 1;
}

bool MagnifierLens::AllocateBuffers() {
    if (mMode == kLensModeUpscale2x &&
        !mUpscaleSmall.AllocateUpscaleBuffers(mUpscaleWork, mUpscaled, mWorkSize, mWorkSize)) {
        // Buffers of an earlier size must not pass for this one's.
        mUpscaleSmall.Release();
        mUpscaleWork.Release();
        mUpscaled.Release();
    }
    if (mDiameter != 0) {
        mFrameMask.Release();
        mFrameMask.width = mDiameter;
        mFrameMask.height = mDiameter;
        mFrameMask.Allocate();
    }
    if (mMode == kLensModeUpscale2x) {
        return !mFrameMask.IsEmpty() && !mUpscaleSmall.IsEmpty() && !mUpscaleWork.IsEmpty() &&
               !mUpscaled.IsEmpty();
    }
    return !mFrameMask.IsEmpty();
}

bool MagnifierLens::IsReady(const ImageBitsRef& lens) const noexcept {
    if (lens.IsEmpty() || mFrameMask.IsEmpty()) {
        return false;
    }
    if (mMode == kLensModeUpscale2x) {
        return !mUpscaleSmall.IsEmpty() && !mUpscaleWork.IsEmpty() && !mUpscaled.IsEmpty();
    }
    return true;
}

void MagnifierLens::ReleaseBuffers() noexcept {
    mUpscaleSmall.Release();
    mUpscaleWork.Release();
    mUpscaled.Release();
    mFrameMask.Release();
    mWork.Release();
    mUpscaler.StopHelpers();
}

void MagnifierLens::DrawFrame(int ringWidth, bool roundLens, uint32_t colorRef,
                              int monitorMinSide) noexcept {
    if (mFrameMask.IsEmpty()) {
        return;
    }
    if (roundLens) {
        DrawRingFrame(ringWidth, colorRef);
    } else {
        DrawDot(colorRef, monitorMinSide);
    }
}

void MagnifierLens::DrawRingFrame(int ringWidth, uint32_t colorRef) noexcept {
    GraphicUtils::FillPixels(mFrameMask.pixels, mFrameMask.width, mFrameMask.height, 0, 0);
    const int c = mLensCenter;
    const uint32_t opaqueColor = HighlightColorWord(colorRef, 255);
    Canvas canvas(mFrameMask, 0, kOpaqueBlack);
    // Small radii degenerate to the centre pixel.
    auto disc = [&canvas, c](int radius) {
        if (radius > 1) {
            canvas.FillCircle(c, c, radius);
        } else {
            canvas.SetPixel(c, c);
        }
    };
    disc(mOuterRadius);
    canvas.drawColor = opaqueColor;
    disc(mOuterRadius - kLensRingWidth);
    mMaskRadius = mOuterRadius - ringWidth - 2;
    canvas.backColor = opaqueColor;
    canvas.drawColor = 0;
    disc(mOuterRadius - 2 * kLensRingWidth);
}

void MagnifierLens::DrawDot(uint32_t colorRef, int monitorMinSide) noexcept {
    const int c = mLensCenter;
    const int outer = mOuterRadius;
    const double m = static_cast<double>(monitorMinSide);
    const int half = outer / 2;
    // A dot of radius 1 has no half radius; its step then saturates at once
    // instead of dividing by zero.
    const double rawStep = (outer > m * 0.125 * 0.5 ? 153.0 : 165.75) / half;
    const int step = half > 0 ? static_cast<int>(std::min(rawStep, 255.0)) : 255;

    Canvas canvas(mFrameMask, 0, 0);
    int alpha = 0;
    for (int n = outer; n >= 1; --n) {
        if (alpha >= 256) {
            break;
        }
        canvas.drawColor = HighlightColorWord(colorRef, static_cast<uint32_t>(alpha));
        if (n > 1) {
            canvas.DrawCircle(c, c, n, 1);
        } else {
            canvas.SetPixel(c, c);
        }
        alpha = std::min(alpha + step, 255);
    }
    canvas.drawColor = 2.0 * outer >= 0.04 * m ? kOpaqueWhite : HighlightColorWord(colorRef, 255);
    canvas.FillCircleMidpoint(c, c, 2);
}

void MagnifierLens::TakeSourceSquare(const ImageBitsRef& capture, int captureLeft,
                                     int captureBottom, int centerX, int centerY) {
    const int32_t d = mWorkSize;
    const int32_t half = d >> 1;
    SizeImage(mWork, d, d);
    if (mWork.IsEmpty()) {
        return;
    }
    // The capture's rows run bottom-up.
    int64_t sx = static_cast<int64_t>(centerX) - captureLeft - half;
    int64_t sy = static_cast<int64_t>(captureBottom) - centerY - half;
    const int64_t captureWidth = capture.IsEmpty() ? 0 : capture.width;
    const int64_t captureHeight = capture.IsEmpty() ? 0 : capture.height;
    int64_t copyWidth = d;
    int64_t copyHeight = d;
    int64_t offsetX = 0;
    int64_t offsetY = 0;
    if (sx < 0 || sy < 0 || captureWidth < d + sx || captureHeight < d + sy) {
        GraphicUtils::FillPixels(mWork.pixels, mWork.width, mWork.height, 0, 255);
        // Over the right or bottom edge the copy stops one column or row
        // short of the capture's last.
        copyWidth = (captureWidth < d + sx ? captureWidth - 1 : d + sx) - sx;
        copyHeight = (captureHeight < d + sy ? captureHeight - 1 : d + sy) - sy;
        offsetX = sx < 0 ? -sx : 0;
        offsetY = sy < 0 ? -sy : 0;
        sx = std::max<int64_t>(sx, 0);
        sy = std::max<int64_t>(sy, 0);
    }
    if (offsetX >= d || offsetY >= d) {
        return;
    }
    mWork.CopyRectFrom(ClampToInt32(offsetX), ClampToInt32(offsetY), capture, ClampToInt32(sx),
                       ClampToInt32(sy), ClampToInt32(copyWidth), ClampToInt32(copyHeight));
}

void MagnifierLens::CutCircleRows(ImageBitsRef& lens, int32_t firstRow, int32_t endRow) noexcept {
    const int c = mLensCenter;
    const int32_t first = std::clamp(firstRow, 0, lens.height);
    const int32_t end = std::clamp(endRow, first, lens.height);
    if (first == end) {
        return;
    }
    // A canvas over the band alone, the circle moved up with it: every pixel
    // of the band goes through the same steps as on the whole lens, and the
    // steps for other rows fall off the canvas.
    ImageBitsRef band;
    band.Attach(lens.width, end - first, lens.pixels + static_cast<size_t>(first) * lens.width);
    Canvas canvas(band, 0, kOpaqueBlack);
    int edge = mOuterRadius + mMaskRadius;
    if (edge > 3) {
        edge >>= 1;
        canvas.ClearOutsideRect(c - edge, c - edge - first, c + edge, c + edge - first);
        canvas.SmoothCircle(c, c - first, edge, true, true);
    } else if (c >= first && c < end && c < lens.width) {
        uint32_t& pixel = lens.pixels[static_cast<size_t>(c) * lens.width + c];
        pixel |= kOpaqueBlack;
    }
}

void MagnifierLens::Render(const ImageBitsRef& capture, int captureLeft, int captureBottom,
                           int centerX, int centerY, bool roundLens, ImageBitsRef& lens) {
    if (mReferenceUpscale) {
        ReferenceLensFrame::Render({mMode, mWorkSize, mLensCenter, mMaskRadius, mOuterRadius},
                                   {mWork, mUpscaleSmall, mUpscaleWork, mUpscaled, mFrameMask},
                                   capture, captureLeft, captureBottom, centerX, centerY, roundLens,
                                   lens);
        return;
    }
    if (lens.IsEmpty() || mWorkSize <= 0) {
        return;
    }
    const int32_t d = mWorkSize;
    TakeSourceSquare(capture, captureLeft, captureBottom, centerX, centerY);
    if (mWork.IsEmpty()) {
        return;
    }
    if (mMode == kLensModeBilinear || mMode == kLensModeBicubic) {
        GraphicUtils::Scale(mMode, lens, mWork, 0, 0, d, d);
    }
    // The pointer dot shows no picture: only its frame below.
    const bool magnify = mMode == kLensModeUpscale2x && roundLens;
    const bool upscaled =
        magnify && mUpscaler.Upscale2x(mUpscaled, mWork, 0, 0, d, d, mUpscaleSmall, mUpscaleWork);
    // The upscale's interior covers the lens (it is 5 pixels wider on each
    // side): the clear before the centred copy would be overwritten.
    const bool covered = mUpscaled.width - 6 >= lens.width && mUpscaled.height - 6 >= lens.height;
    // The same bytes as clearing, copying, cutting and framing the whole lens
    // one step after the other: each pixel goes through the steps in that
    // order, only band by band on the upscale's threads.
    mUpscaler.RunBands(lens.height, kRowsPerBand, [&](int32_t first, int32_t end) {
        if (upscaled) {
            if (!covered) {
                lens.ClearRows(first, end);
            }
            lens.CopyCenteredRows(0, 0, mUpscaled, first, end);
        }
        if (magnify) {
            CutCircleRows(lens, first, end);
        }
        lens.AlphaBlitRows(0, 0, mFrameMask, 0, 0, mFrameMask.width, mFrameMask.height, first, end);
    });
}

}  // namespace Highlights
