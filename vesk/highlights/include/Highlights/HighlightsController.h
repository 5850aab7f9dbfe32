#pragma once

// The one entry point of the presentation highlights: the main window turns
// each highlight request into one call here. Main thread only.

#include <windows.h>

#include <memory>

#include <Highlights/ScreenGeometry.h>

namespace Highlights {

class HighlightsController {
public:
    virtual void StartMagnifier(DisplaysPtr displays, float size, unsigned colour,
                                unsigned char timedRedraw) = 0;
    virtual void StartVignette(DisplaysPtr displays, float size, unsigned alpha) = 0;
    virtual void StartPointerDot(DisplaysPtr displays, float size, unsigned colour,
                                 unsigned char timedRedraw) = 0;
    virtual void StartBlankScreen(DisplaysPtr displays) = 0;
    virtual void StartCursor(DisplaysPtr displays) = 0;
    virtual void StartRectangle(DisplaysPtr displays, unsigned alpha) = 0;
    virtual void StartAnnotation(DisplaysPtr displays, float size, unsigned penColour) = 0;
    virtual void StopCurrentFeature() = 0;
    virtual void DestroyCurrentFeature() = 0;
    virtual void SetHighlightFreeze(bool freeze) = 0;
    virtual void DestroyCurrentFeatureKeepAnnotation() = 0;
    virtual void UpdatePositionDelta(int dx, int dy) = 0;
    virtual void SetHighlightSize(float size) = 0;
    virtual void ResetAnnotationCoordinates() = 0;
    virtual void ResetAnnotationPenIcon() = 0;
    virtual void UpdateRectanglePositionDelta(POINT delta) = 0;

protected:
    // Not deleted through this interface: the owners hold the implementation
    // by shared pointers made for it.
    ~HighlightsController() = default;
};

// The process-wide controller, created on first use.
std::shared_ptr<HighlightsController> GetHighlightsController();

}  // namespace Highlights
