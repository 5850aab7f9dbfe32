/*
 * Draws a vignette on a layered, click-through, topmost overlay window: everything is covered
 * except a hole around a center point. ShowSync places the center at the start point, computes the
 * radius from the current monitor and the size percent, and seeds mLastHole. ApplyMove, on the
 * worker, keeps the center on the included monitors, recomputes the radius when the monitor
 * changes and invalidates both holes. DrawBackBuffer hands the last hole to DrawVignette and keeps
 * what it returns.
 */
#include <Highlights/VingettePlane.h>

#include <Highlights/PlaneMessages.h>

#include <algorithm>

namespace Highlights {

namespace {

// SetSize drops values above this, so 700 is ignored and 699 applied.
constexpr unsigned kLargestSize = 699;

}  // namespace

const OverlayPlaneTraits VingettePlane::kTraits = {
    L"Vingette_OverlayWindow",
    "Vingette plate worker",
    "Vingette plate worker thread started",
    "Vingette plate worker thread stopped",
    WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_TOPMOST,
    &WM_VIGNETTE_INTERNAL,
    &WM_VIGNETTE_SHUTDOWN_EVENT,
    &WM_VIGNETTE_UPDATE_POSITION_EVENT,
};

COLORREF VingettePlane::sColorKey = kPlaneColorKey;

std::shared_ptr<VingettePlane> VingettePlane::GetInstance() {
    return PlaneInstance<VingettePlane>::Get([] {
        auto plane = std::make_shared<VingettePlane>();
        DetectWindows7();
        sColorKey = kPlaneColorKey;
        return plane;
    });
}

VingettePlane::VingettePlane() : OverlayPlane(kTraits, &OverlayWindowProc<VingettePlane>, true) {}

VingettePlane::~VingettePlane() = default;

bool VingettePlane::IsActive() {
    return IsActiveNow();
}

// Here the size is a double, while SetSize takes an unsigned percent.
bool VingettePlane::ShowSync(DisplaysPtr displays, double sizePercent, unsigned alpha) {
    return Show(std::move(displays), [this, sizePercent, alpha](POINT start) {
        mCenter = start;
        mFullRedraw = true;
        mSizePercent = sizePercent;
        ComputeRadius();
        mTargetAlpha = TargetAlphaFor(alpha);
        // Seeding the previous hole from the client rect, center and radius gives the first draw
        // something to start from.
        mLastHole = StartHoleSquare(mClientRect.left, mClientRect.top, mClientRect.right,
                                    mClientRect.bottom, PlanePoint{mCenter.x, mCenter.y}, mRadius);
    });
}

BOOL VingettePlane::UpdatePositionDelta(bool, int dx, int dy) {
    return PostMove(dx, dy);
}

void VingettePlane::SetSize(unsigned sizePercent) {
    if (sizePercent > kLargestSize) {
        return;
    }
    // The size belongs to the worker, which draws with it.
    RunOnWorker([this, sizePercent] {
        mSizePercent = sizePercent;
        ComputeRadius();
        InvalidateWindow();
    });
}

void VingettePlane::DestroySync() {
    EndSync();
}

// The radius depends on the current monitor's size. It is therefore recomputed after the monitor
// index or size percent changes, as ShowSync, SetSize and ApplyMove do.
void VingettePlane::ComputeRadius() {
    const SIZE monitor = MonitorSize(mCurrentScreenIndex);
    mRadius = HoleRadius(monitor.cx, monitor.cy, mSizePercent);
}

void VingettePlane::DrawBackBuffer(const RECT& clientRect) {
    PixelBuffer buffer;
    if (mPixels != nullptr) {
        buffer = PixelBuffer{mPixels, clientRect.right - clientRect.left,
                             clientRect.bottom - clientRect.top};
    }
    // The returned hole becomes the previous hole for the next draw.
    mLastHole = DrawVignette(buffer, clientRect.bottom, mFullRedraw, mLastHole,
                             PlanePoint{mCenter.x, mCenter.y}, mRadius, mSizePercent, mAlpha);
    if (mFadePhase == 2) {
        mFullRedraw = false;
    }
}

void VingettePlane::ApplyMove(int dx, int dy) {
    const POINT old = mCenter;
    const int oldRadius = mRadius;
    const POINT moved = OffsetPoint(mCenter, dx, dy);
    POINT screen = ClientToScreenPoint(moved);
    int index = PlacePointOnScreens(screen, mDisplays);
    // When no monitor holds even the corrected point, the index falls back to 0.
    if (index == -1) {
        index = 0;
    }
    mCenter = ScreenToClientPoint(screen);
    // The radius is recomputed only on a monitor change, since monitors of different sizes give
    // different radii.
    if (index != mCurrentScreenIndex) {
        mCurrentScreenIndex = index;
        ComputeRadius();
    }
    const int r = mRadius;
    // The box covers the old and new squares, each with its own radius. For example, old (100,100)
    // r=20 and new (130,100) r=10 give (80,80)-(140,120).
    RECT changed{
        std::min(mCenter.x - r, old.x - oldRadius), std::min(mCenter.y - r, old.y - oldRadius),
        std::max(old.x + oldRadius, mCenter.x + r), std::max(old.y + oldRadius, mCenter.y + r)};
    InvalidateMove(changed);
}

bool VingettePlane::StateForTesting(TestState& state, bool withPixels) {
    // The copy runs on the worker, so the fields match one another and the last draw.
    return RunOnWorkerForTesting([this, &state, withPixels] {
        state.common = CommonStateOnWorker(withPixels);
        state.center = mCenter;
        state.radius = mRadius;
        state.sizePercent = mSizePercent;
        state.lastHole = mLastHole;
    });
}

}  // namespace Highlights
