/*
 * Draws a rectangle highlight on a layered, click-through, topmost overlay window, spanned from a
 * fixed anchor to a moving corner. ShowSync starts with both points at the start position and a
 * full refill. Moves arrive as posted deltas that ApplyMove applies on the worker: it keeps both
 * points on the included monitors and invalidates only the touched area. DrawBackBuffer paints
 * through DrawRectangleHighlight.
 */
#include <Highlights/RectanglePlane.h>

#include <Highlights/PlaneMessages.h>

#include <algorithm>

namespace Highlights {

namespace {

// This is the largest size percent accepted: SetSize applies 699 but drops 700.
constexpr unsigned kLargestSize = 699;

}  // namespace

const OverlayPlaneTraits RectanglePlane::kTraits = {
    L"Rectangle_OverlayWindow",
    "Rectangle plate worker",
    "Rectangle plate worker thread started",
    nullptr,
    WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_TOPMOST,
    &WM_RECTANGLE_INTERNAL,
    &WM_RECTANGLE_SHUTDOWN_EVENT,
    &WM_RECTANGLE_UPDATE_POSITION_EVENT,
};

COLORREF RectanglePlane::sColorKey = kPlaneColorKey;

std::shared_ptr<RectanglePlane> RectanglePlane::GetInstance() {
    return PlaneInstance<RectanglePlane>::Get([] {
        auto plane = std::make_shared<RectanglePlane>();
        DetectWindows7();
        // The colour key is reset whenever a new instance is created.
        sColorKey = kPlaneColorKey;
        return plane;
    });
}

RectanglePlane::RectanglePlane()
    : OverlayPlane(kTraits, &OverlayWindowProc<RectanglePlane>, true) {}

RectanglePlane::~RectanglePlane() = default;

bool RectanglePlane::IsActive() {
    return IsActiveNow();
}

bool RectanglePlane::ShowSync(DisplaysPtr displays, unsigned alpha) {
    return Show(std::move(displays), [this, alpha](POINT start) {
        mAnchor = mCorner = start;
        // Full redraw stays on until DrawBackBuffer sees fade phase 2, so earlier phases repaint
        // the whole buffer.
        mFullRedraw = true;
        mTargetAlpha = TargetAlphaFor(alpha);
        mRefillArea =
            RefillArea{mClientRect.left, mClientRect.right, mClientRect.top, mClientRect.bottom};
    });
}

// The bool is ignored; the delta is only posted here and applied later on the worker.
BOOL RectanglePlane::UpdatePositionDelta(bool, int dx, int dy) {
    return PostMove(dx, dy);
}

void RectanglePlane::SetSize(unsigned sizePercent) {
    if (sizePercent > kLargestSize) {
        return;
    }
    RunOnWorker([this, sizePercent] {
        mSizePercent = sizePercent;
        InvalidateWindow();
    });
}

void RectanglePlane::DestroySync() {
    EndSync();
}

void RectanglePlane::DrawBackBuffer(const RECT& clientRect) {
    PixelBuffer buffer;
    // A null mPixels leaves a default PixelBuffer, which is passed on as it is.
    if (mPixels != nullptr) {
        buffer = PixelBuffer{mPixels, clientRect.right - clientRect.left,
                             clientRect.bottom - clientRect.top};
    }
    DrawRectangleHighlight(buffer, clientRect.bottom, mFullRedraw, mRefillArea,
                           PlanePoint{mAnchor.x, mAnchor.y}, PlanePoint{mCorner.x, mCorner.y},
                           mAlpha);
    if (mFadePhase == 2) {
        mFullRedraw = false;
    }
}

void RectanglePlane::ApplyMove(int dx, int dy) {
    const POINT oldCorner = mCorner;
    mCorner = OffsetPoint(mCorner, dx, dy);

    POINT anchor = ClientToScreenPoint(mAnchor);
    POINT corner = ClientToScreenPoint(mCorner);
    const int anchorIndex = PlacePointOnScreens(anchor, mDisplays);
    // The anchor goes through PlacePointOnScreens for its index. The corner is only pulled to the
    // nearest border pixel, and the screen index follows the anchor, falling back to 0.
    if (ScreenIndexFromPoint(corner, mDisplays) == -1) {
        corner = NearestPointOnScreens(corner, mDisplays);
    }
    mAnchor = ScreenToClientPoint(anchor);
    mCorner = ScreenToClientPoint(corner);
    mCurrentScreenIndex = anchorIndex == -1 ? 0 : anchorIndex;

    // The box spans the anchor and both corners, so the old and new rectangles are both repainted.
    // For example, anchor (10,10) with corner (50,40) moved to (30,60) gives (10,10)-(50,60).
    RECT changed{std::min({mAnchor.x, oldCorner.x, mCorner.x}),
                 std::min({mAnchor.y, oldCorner.y, mCorner.y}),
                 std::max({mAnchor.x, oldCorner.x, mCorner.x}),
                 std::max({mAnchor.y, oldCorner.y, mCorner.y})};
    InvalidateMove(changed);
}

bool RectanglePlane::StateForTesting(TestState& state, bool withPixels) {
    return RunOnWorkerForTesting([this, &state, withPixels] {
        state.common = CommonStateOnWorker(withPixels);
        state.anchor = mAnchor;
        state.corner = mCorner;
        state.sizePercent = mSizePercent;
    });
}

}  // namespace Highlights
