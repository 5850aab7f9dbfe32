#pragma once

#include <windows.h>

#include <Highlights/ScreenGeometry.h>

namespace Highlights {

// The vignette and blank-screen plane as the controller sees it.
class VingettePlaneAPI {
public:
    virtual ~VingettePlaneAPI() = default;
    virtual bool IsActive() = 0;
    // Shows the plane (hole diameter in percent of the monitor's smaller
    // side, dim alpha); true when it is showing after the start wait.
    virtual bool ShowSync(DisplaysPtr displays, double sizePercent, unsigned alpha) = 0;
    // Moves the hole; the result of posting the move to the plane's window.
    virtual BOOL UpdatePositionDelta(bool ignored, int dx, int dy) = 0;
    virtual void SetSize(unsigned sizePercent) = 0;
    // Ends the plane's window and waits for its worker.
    virtual void DestroySync() = 0;
};

}  // namespace Highlights
