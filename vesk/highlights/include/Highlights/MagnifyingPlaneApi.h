#pragma once

#include <Highlights/ScreenGeometry.h>

#include <atomic>

namespace Highlights {

// The magnifier and pointer-dot plane as the controller sees it.
class MagnifyingPlaneApi {
public:
    virtual ~MagnifyingPlaneApi() = default;
    virtual bool IsActive() = 0;
    // Takes the colour even when already showing.
    virtual bool ShowSync(DisplaysPtr displays, double sizePercent, unsigned colour) = 0;
    virtual bool UpdatePositionDelta(bool ignored, int dx, int dy) = 0;
    virtual void SetSize(double sizePercent) = 0;
    virtual void DestroySync() = 0;

    // Set by the controller before ShowSync: redraw the frame on a timer
    // for a second, and the round lens (magnifier) or the dot (pointer dot).
    // Atomic: a worker that outlived its end wait may still read them while
    // the main thread sets them for the next start.
    std::atomic<bool> mTimedRedraw{false};
    std::atomic<bool> mRoundLens{false};
};

}  // namespace Highlights
