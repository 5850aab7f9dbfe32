#pragma once

// The vignette and the blank screen: the screen area dimmed in black with a
// circular hole at the highlight point that follows the moves (size 0 and
// alpha 255 make the blank screen: opaque black, no hole). A windowed plane
// of the OverlayPlane life cycle.

#include <windows.h>

#include <memory>

#include <Highlights/OverlayPlane.h>
#include <Highlights/PlaneDrawing.h>
#include <Highlights/VingettePlaneAPI.h>

namespace Highlights {

class VingettePlane : public VingettePlaneAPI, public OverlayPlane {
public:
    static const OverlayPlaneTraits kTraits;

    // The one instance; also decides whether the system is Windows 7.
    static std::shared_ptr<VingettePlane> GetInstance();

    VingettePlane();
    ~VingettePlane() override;

    bool IsActive() override;
    bool ShowSync(DisplaysPtr displays, double sizePercent, unsigned alpha) override;
    BOOL UpdatePositionDelta(bool ignored, int dx, int dy) override;
    // Sizes above 699 are ignored; the worker takes the new size.
    void SetSize(unsigned sizePercent) override;
    void DestroySync() override;

    struct TestState {
        CommonState common;
        POINT center{};
        int radius = 0;
        double sizePercent = 0;
        HoleSquare lastHole;
    };
    // The worker's state after the messages posted so far; false when the
    // plane has no window.
    bool StateForTesting(TestState& state, bool withPixels);

protected:
    void DrawBackBuffer(const RECT& clientRect) override;
    void ApplyMove(int dx, int dy) override;
    POINT HighlightPoint() const override { return mCenter; }
    COLORREF ColorKey() const override { return sColorKey; }

private:
    void ComputeRadius();

    static COLORREF sColorKey;

    // Worker state.
    POINT mCenter{};
    HoleSquare mLastHole;
    int mRadius = 0;
    double mSizePercent = 0;
};

}  // namespace Highlights
