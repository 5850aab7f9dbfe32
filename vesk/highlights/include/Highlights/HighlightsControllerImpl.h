#pragma once

#include <Highlights/HighlightFeature.h>
#include <Highlights/HighlightsController.h>
#include <Highlights/PlaneFactories.h>

namespace Highlights {

// Keeps which feature is current, ends it before another starts, makes each
// plane on first use and forwards moves, sizes and annotation resets to the
// plane that is showing. Holds the only lasting strong references to the
// planes; releasing one lets it end once its worker has let go.
//
// A plane whose worker did not end within DestroySync's wait is late: the
// controller keeps it (and the feature it served) and starts nothing else
// while it shows, but never waits for it again, since its end request stays
// asked. Each request first looks, without waiting, whether the late planes
// have gone; once none is left, no feature is current.
class HighlightsControllerImpl final : public HighlightsController {
public:
    explicit HighlightsControllerImpl(PlaneFactories factories = DefaultPlaneFactories());
    ~HighlightsControllerImpl();
    HighlightsControllerImpl(const HighlightsControllerImpl&) = delete;
    HighlightsControllerImpl& operator=(const HighlightsControllerImpl&) = delete;

    void StartMagnifier(DisplaysPtr displays, float size, unsigned colour,
                        unsigned char timedRedraw) override;
    void StartVignette(DisplaysPtr displays, float size, unsigned alpha) override;
    void StartPointerDot(DisplaysPtr displays, float size, unsigned colour,
                         unsigned char timedRedraw) override;
    void StartBlankScreen(DisplaysPtr displays) override;
    void StartCursor(DisplaysPtr displays) override;
    void StartRectangle(DisplaysPtr displays, unsigned alpha) override;
    void StartAnnotation(DisplaysPtr displays, float size, unsigned penColour) override;
    void StopCurrentFeature() override;
    void DestroyCurrentFeature() override;
    void SetHighlightFreeze(bool freeze) override;
    void DestroyCurrentFeatureKeepAnnotation() override;
    void UpdatePositionDelta(int dx, int dy) override;
    void SetHighlightSize(float size) override;
    void ResetAnnotationCoordinates() override;
    void ResetAnnotationPenIcon() override;
    void UpdateRectanglePositionDelta(POINT delta) override;

    // For tests.
    HighlightFeature CurrentFeature() const { return mCurrentFeature; }
    bool HighlightFreeze() const { return mHighlightFreezeFlag; }
    const DisplaysPtr& Displays() const { return mDisplays; }

private:
    enum class EndWith { destroy, destroyKeepAnnotation };
    // The start steps up to the plane's creation; false when the request
    // ends there (the feature is already current, only a blank screen was
    // ended, or the running feature's plane did not end and still shows).
    template <class Plane, class Factory>
    bool PrepareStart(DisplaysPtr displays, HighlightFeature feature, EndWith endWith,
                      bool blankScreenEndsOnly, std::shared_ptr<Plane>& member,
                      const Factory& factory);
    // The last start steps before the plane's ShowSync.
    void EnterFeature(HighlightFeature feature);
    // The destroy operations; false when a plane did not end in time and
    // still shows: its feature then stays current and the controller keeps
    // the plane as late.
    bool EndCurrentFeature();
    bool EndCurrentFeatureKeepAnnotation();
    // The annotation plane exists and shows.
    bool AnnotationActive();
    // Releases the late planes that have gone (a zero-time look); when the
    // last has gone, no feature is current.
    void SettleLateEnds();
    bool AnyLate() const;

    PlaneFactories mFactories;

    std::shared_ptr<MagnifyingPlaneApi> mMagnifierPlane;
    std::shared_ptr<VingettePlaneAPI> mVignettePlane;
    DisplaysPtr mDisplays;
    std::shared_ptr<CursorPlaneApi> mCursorPlane;
    std::shared_ptr<AnnotationPlaneAPI> mAnnotationPlane;
    std::shared_ptr<RectanglePlaneAPI> mRectanglePlane;
    bool mHighlightFreezeFlag = true;
    HighlightFeature mCurrentFeature = HighlightFeature::None;

    // Whether each plane is late: its end was asked and it still showed after
    // the wait.
    bool mMagnifierLate = false;
    bool mVignetteLate = false;
    bool mCursorLate = false;
    bool mAnnotationLate = false;
    bool mRectangleLate = false;
};

}  // namespace Highlights
