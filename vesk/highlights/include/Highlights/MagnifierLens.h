#pragma once

// The pixel work of the magnifier and pointer-dot plane, apart from its
// window: the lens geometry, the ring frame or the soft dot, and one lens
// frame rendered from a still capture of the screen. Plain buffers in and
// out, so the plane's window code only hands over the bitmap sections.

#include <cstdint>

#include <GraphicUtils/ImageBits.h>
#include <GraphicUtils/ImageBitsRef.h>
#include <GraphicUtils/Upscaler.h>

namespace Highlights {

// Resamplers of the lens: bilinear and bicubic scaling of the source square
// onto the lens, or the two-fold edge-directed upscale (the one in use).
constexpr int kLensModeNone = 0;
constexpr int kLensModeBilinear = 1;
constexpr int kLensModeBicubic = 2;
constexpr int kLensModeUpscale2x = 3;

// The source square is diameter * 10 / divider pixels wide.
constexpr int kLensDivider = 20;
// Width of the black and of the coloured ring of the frame.
constexpr int kLensRingWidth = 4;

// The pixel word of a highlight colour given as 0x00BBGGRR (red in the low
// byte) with the given alpha.
uint32_t HighlightColorWord(uint32_t colorRef, uint32_t alpha) noexcept;

// Lens diameter before the geometry step: sizePercent of the monitor's
// smaller side, truncated; 0 for a size that gives no pixels; at most
// LensDiameterLimit of the monitor.
int LensDiameterFor(int monitorWidth, int monitorHeight, double sizePercent) noexcept;

// The largest lens diameter on a monitor: twice its diagonal, plus the frame.
// The clear centre of such a lens covers the whole monitor wherever on it the
// centre lies: a larger lens shows no more of the monitor, while its buffers
// grow with the square of the diameter. Sizes come from other processes.
int LensDiameterLimit(int monitorWidth, int monitorHeight) noexcept;

class MagnifierLens {
public:
    MagnifierLens() = default;
    MagnifierLens(const MagnifierLens&) = delete;
    MagnifierLens& operator=(const MagnifierLens&) = delete;

    // A mode outside 0 ... 3 becomes the upscale.
    void SetMode(int mode) noexcept;
    // The threads a frame's upscale uses, the calling thread included; 0
    // (the default) for GraphicUtils::Upscaler::DefaultThreads().
    void SetUpscaleThreads(int threads) noexcept { mUpscaler.SetThreads(threads); }
    // Frames drawn as they were before the fast upscale and the lens in bands
    // of rows: the plain upscale (ImageBitsRef::Upscale2x: one thread,
    // baseline vectors) and each step over the whole lens on the calling
    // thread, with copies of the pixel routines of that time of its own
    // (ReferenceLensFrame); the reference the fast path is held to.
    void UseReferenceUpscale(bool reference) noexcept { mReferenceUpscale = reference; }
    // A divider below 1 becomes kLensDivider.
    void SetDivider(int divider) noexcept;
    // A new diameter (a new size or another monitor); the centre follows at
    // once, the work size and radii at the next ApplyGeometry.
    void SetDiameter(int diameter) noexcept;

    // The geometry step: the work size from the diameter; in the upscale mode
    // a lens of 2s + 1 pixels for a source of s pixels, the source taking 3
    // more pixels for the border of the upscale. Always leaves an odd
    // diameter, centred.
    void ApplyGeometry() noexcept;

    // Makes the work buffers for the current geometry (the upscale's three
    // and the frame), released first. Whether they all exist; a failed
    // allocation leaves the failing one empty.
    bool AllocateBuffers();
    // Whether the lens can be drawn into lens, a diameter-square view of the
    // bitmap handed to the window.
    bool IsReady(const GraphicUtils::ImageBitsRef& lens) const noexcept;

    // Draws the frame (roundLens: black outer ring, ring in the colour inside
    // it, clear centre) or the pointer dot (rings in the colour rising in
    // opacity towards a small centre disc) into the frame buffer.
    // monitorMinSide, the smaller side of the lens's monitor, sets the dot's
    // opacity step and its centre colour.
    void DrawFrame(int ringWidth, bool roundLens, uint32_t colorRef, int monitorMinSide) noexcept;

    // One lens frame. capture is the still picture of the screen rectangle
    // whose left is captureLeft and whose bottom (exclusive) is captureBottom,
    // rows stored bottom-up; (centerX, centerY) the lens centre in screen
    // coordinates. The magnifier (roundLens) shows the source square around
    // the centre enlarged and cut to a circle; the pointer dot shows only its
    // frame. A square hanging over the capture shows black where it does not
    // reach the capture.
    void Render(const GraphicUtils::ImageBitsRef& capture, int captureLeft, int captureBottom,
                int centerX, int centerY, bool roundLens, GraphicUtils::ImageBitsRef& lens);

    int Mode() const noexcept { return mMode; }
    int Diameter() const noexcept { return mDiameter; }
    int WorkSize() const noexcept { return mWorkSize; }
    int LensCenter() const noexcept { return mLensCenter; }
    int MaskRadius() const noexcept { return mMaskRadius; }
    int OuterRadius() const noexcept { return mOuterRadius; }
    const GraphicUtils::ImageBits& FrameMask() const noexcept { return mFrameMask; }
    // The source square of the last Render.
    const GraphicUtils::ImageBits& WorkImage() const noexcept { return mWork; }

    // Frees the work buffers and stops the upscale's helper threads.
    void ReleaseBuffers() noexcept;

private:
    void DrawRingFrame(int ringWidth, uint32_t colorRef) noexcept;
    void DrawDot(uint32_t colorRef, int monitorMinSide) noexcept;
    void TakeSourceSquare(const GraphicUtils::ImageBitsRef& capture, int captureLeft,
                          int captureBottom, int centerX, int centerY);
    // The circle cut of the magnifier for lens rows firstRow ... endRow - 1.
    void CutCircleRows(GraphicUtils::ImageBitsRef& lens, int32_t firstRow, int32_t endRow) noexcept;

    int mDivider = kLensDivider;
    int mDiameter = 400;
    int mWorkSize = 0;
    int mMode = kLensModeUpscale2x;
    int mLensCenter = 0;
    int mMaskRadius = 0;
    int mOuterRadius = 0;
    GraphicUtils::ImageBits mUpscaleSmall;
    GraphicUtils::ImageBits mUpscaleWork;
    GraphicUtils::ImageBits mUpscaled;
    GraphicUtils::ImageBits mFrameMask;
    // The source square of a frame, kept between frames.
    GraphicUtils::ImageBits mWork;
    GraphicUtils::Upscaler mUpscaler;
    bool mReferenceUpscale = false;
};

}  // namespace Highlights
