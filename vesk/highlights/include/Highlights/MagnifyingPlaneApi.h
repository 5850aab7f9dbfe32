#pragma once

#include <Highlights/ScreenGeometry.h>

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
    bool mTimedRedraw = false;
    bool mRoundLens = false;
};

}  // namespace Highlights
