#pragma once

// The rectangle highlight: the screen area dimmed in black except a
// rectangle between a fixed anchor (the start point) and a corner that
// follows the moves. A windowed plane of the OverlayPlane life cycle.

#include <windows.h>

#include <memory>

#include <Highlights/OverlayPlane.h>
#include <Highlights/PlaneDrawing.h>
#include <Highlights/RectanglePlaneAPI.h>

namespace Highlights {

class RectanglePlane : public RectanglePlaneAPI, public OverlayPlane {
public:
    static const OverlayPlaneTraits kTraits;

    // The one instance; also decides whether the system is Windows 7.
    static std::shared_ptr<RectanglePlane> GetInstance();

    RectanglePlane();
    ~RectanglePlane() override;

    bool IsActive() override;
    bool ShowSync(DisplaysPtr displays, unsigned alpha) override;
    BOOL UpdatePositionDelta(bool ignored, int dx, int dy) override;
    // Sizes above 699 are ignored; the size takes no part in the drawing.
    void SetSize(unsigned sizePercent) override;
    void DestroySync() override;

    struct TestState {
        CommonState common;
        POINT anchor{};
        POINT corner{};
        double sizePercent = 0;
    };
    // The worker's state after the messages posted so far; false when the
    // plane has no window.
    bool StateForTesting(TestState& state, bool withPixels);

protected:
    void DrawBackBuffer(const RECT& clientRect) override;
    void ApplyMove(int dx, int dy) override;
    POINT HighlightPoint() const override { return mCorner; }
    COLORREF ColorKey() const override { return sColorKey; }

private:
    static COLORREF sColorKey;

    // Worker state.
    RefillArea mRefillArea;
    POINT mAnchor{};
    POINT mCorner{};
    double mSizePercent = 0;
};

}  // namespace Highlights
