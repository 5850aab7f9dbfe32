#include <Highlights/CursorPlane.h>
#include <vesk/util/default_log.h>

#include <Highlights/HighlightPosition.h>
#include <Highlights/PlaneInstance.h>
#include <utils/string_format.h>

#include <string>
#include <utility>

#include <spdlog/spdlog.h>

namespace Highlights {

namespace {

void LogDebug(const std::string& text) {
    vesk::util::log_to_default(spdlog::level::debug, {}, text);
}

}  // namespace

std::shared_ptr<CursorPlane> CursorPlane::GetInstance() {
    return PlaneInstance<CursorPlane>::Get([] { return std::make_shared<CursorPlane>(); });
}

CursorPlane::CursorPlane() : mActive(false), mCursorPoint{0, 0} {
    LogDebug(utils::string::format("%s %s", __FILE__, "Highlights::CursorPlane::CursorPlane"));
}

CursorPlane::~CursorPlane() {
    LogDebug(utils::string::format("%s %s\n", __FILE__, "Highlights::CursorPlane::~CursorPlane"));
    try {
        DestroySync();
    } catch (...) {
        // A destructor lets nothing out; the position is only a convenience.
    }
    mDisplays.reset();
}

bool CursorPlane::IsActive() {
    return mActive.load();
}

bool CursorPlane::ShowSync(DisplaysPtr displays, double, unsigned) {
    LogDebug("Highlights Cursor Plane actually starting");
    // A running cursor highlight keeps its cursor where the moves left it.
    if (mActive.load()) {
        return false;
    }
    mActive.exchange(true);
    mDisplays = std::move(displays);

    HighlightPosition& position = HighlightPosition::Instance();
    position.SetDisplays(mDisplays);
    POINT point = position.GetStartPoint();
    // Outside every included monitor the cursor goes to the nearest inner
    // border pixel; the index itself is of no use here.
    PlacePointOnScreens(point, mDisplays);
    position.NudgeSystemCursor();
    position.PlaceCursor(point);
    mCursorPoint = point;
    return mActive.load();
}

void CursorPlane::UpdatePositionDelta(bool keepCursor, int dx, int dy) {
    LogDebug("Highlights Cursor Plane set cursor position");
    // Wraps like the 32-bit coordinates the requests carry, without the
    // undefined behaviour of a signed overflow.
    mCursorPoint.x = static_cast<LONG>(static_cast<unsigned long>(mCursorPoint.x) +
                                       static_cast<unsigned long>(dx));
    mCursorPoint.y = static_cast<LONG>(static_cast<unsigned long>(mCursorPoint.y) +
                                       static_cast<unsigned long>(dy));
    if (!keepCursor) {
        HighlightPosition::Instance().MoveCursorBy(dx, dy);
    }
}

void CursorPlane::SetSize(unsigned) {}

bool CursorPlane::DestroySync() {
    LogDebug("Highlights Cursor Plane actually destroying");
    // The relative moves went through the system's pointer speed, so the real
    // cursor, not the sum of the deltas, is where the next highlight starts.
    POINT point = mCursorPoint;
    if (!HighlightPosition::Instance().ReadCursorPos(point)) {
        point = mCursorPoint;
    }
    HighlightPosition::Instance().SetPoint(point);
    return mActive.exchange(false);
}

}  // namespace Highlights
