#pragma once

#include <Highlights/ScreenGeometry.h>

namespace Highlights {

// The cursor highlight (the system cursor itself) as the controller sees it.
class CursorPlaneApi {
public:
    virtual ~CursorPlaneApi() = default;
    virtual bool IsActive() = 0;
    // Puts the cursor at the start point; false when already active.
    virtual bool ShowSync(DisplaysPtr displays, double ignoredSize, unsigned ignoredColour) = 0;
    // Adds the delta; unless keepCursor, injects it as a relative move.
    virtual void UpdatePositionDelta(bool keepCursor, int dx, int dy) = 0;
    virtual void SetSize(unsigned ignored) = 0;
    // Hands the cursor position back as the next start point; whether the
    // plane was active.
    virtual bool DestroySync() = 0;
};

}  // namespace Highlights
