#pragma once

// The lens frame composed the plain way, one whole step after the other on
// the calling thread: the source square, the plain upscale
// (ImageBitsRef::Upscale2x), the clear, the centred copy, the circle cut and
// the frame. It keeps its own copies of the copy, centred copy and alpha
// blit as they were before the lens went in bands of rows, and cuts the
// circle with one canvas over the whole lens, so that a fault in the banded
// routines cannot hide by being on both sides of a comparison. The reference
// the fast path of MagnifierLens is held to, and the baseline of the
// benchmarks.

#include <cstdint>

#include <GraphicUtils/ImageBits.h>
#include <GraphicUtils/ImageBitsRef.h>

namespace Highlights {

class ReferenceLensFrame {
public:
    // The lens's geometry after the geometry step.
    struct Geometry {
        int mode;
        int32_t workSize;
        int lensCenter;
        int maskRadius;
        int outerRadius;
    };
    // The lens's buffers: the source square (sized here), the upscale's
    // three and the frame.
    struct Buffers {
        GraphicUtils::ImageBits& work;
        GraphicUtils::ImageBits& upscaleSmall;
        GraphicUtils::ImageBits& upscaleWork;
        GraphicUtils::ImageBits& upscaled;
        const GraphicUtils::ImageBits& frameMask;
    };

    // As MagnifierLens::Render.
    static void Render(const Geometry& geometry, const Buffers& buffers,
                       const GraphicUtils::ImageBitsRef& capture, int captureLeft,
                       int captureBottom, int centerX, int centerY, bool roundLens,
                       GraphicUtils::ImageBitsRef& lens);
};

}  // namespace Highlights
