#pragma once

#include <windows.h>

#include <Highlights/ScreenGeometry.h>

namespace Highlights {

// The annotation plane as the controller sees it.
class AnnotationPlaneAPI {
public:
    virtual ~AnnotationPlaneAPI() = default;
    virtual bool IsActive() = 0;
    virtual bool ShowSync(DisplaysPtr displays, double sizePercent, unsigned penColour) = 0;
    // Extends the stroke; the result of posting the move.
    virtual BOOL UpdatePositionDelta(bool ignored, int dx, int dy) = 0;
    virtual void SetSize(int sizePercent) = 0;
    virtual void DestroySync() = 0;
    // Closes the stroke and starts a new one at the pointer.
    virtual BOOL ResetCoordinates() = 0;
    // Hides the pen icon.
    virtual BOOL ResetPenIcon() = 0;
};

}  // namespace Highlights
