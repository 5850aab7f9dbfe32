#pragma once

#include <windows.h>

#include <Highlights/ScreenGeometry.h>

namespace Highlights {

// The rectangle plane as the controller sees it.
class RectanglePlaneAPI {
public:
    virtual ~RectanglePlaneAPI() = default;
    virtual bool IsActive() = 0;
    virtual bool ShowSync(DisplaysPtr displays, unsigned alpha) = 0;
    // Moves the free corner; the result of posting the move.
    virtual BOOL UpdatePositionDelta(bool ignored, int dx, int dy) = 0;
    virtual void SetSize(unsigned sizePercent) = 0;
    virtual void DestroySync() = 0;
};

}  // namespace Highlights
