/*
 * Keeps one process-wide highlight start point behind a single mutex, along with the functions
 * that read the cursor, place it and send synthetic mouse input. GetStartPoint fixes the point
 * lazily on its first call, from the screen centre or the current cursor. Later calls return that
 * same point until SetPoint, ResetToCenter, SetFromCursor or ResetForTesting replaces it. The
 * centre comes from the configured area of the displays last passed to SetDisplays when that area
 * is in use, otherwise from the primary screen size. The public send, read and place calls copy
 * the platform function under the lock and call it after unlocking; the Locked helpers call it
 * with the lock held.
 */
#include <Highlights/HighlightPosition.h>

#include <Highlights/ScreenGeometry.h>
#include <vesk/util/sys_displays.h>

#include <utility>

namespace Highlights {

namespace {

// Where no highlight point has been set yet.
constexpr LONG kUnsetCoordinate = -100000;

// Turns the Win32 BOOL into bool; a false result makes CursorPositionLocked fall back to the
// origin.
bool SystemGetCursorPos(POINT& point) {
    return GetCursorPos(&point) != FALSE;
}

// Measures the primary monitor only, not the whole virtual desktop.
SIZE SystemPrimaryScreenSize() {
    return SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// SendInput takes a non-const array, so the input is copied; the result is the number of events
// inserted, 0 or 1 here.
UINT SystemSendInput(const INPUT& input) {
    INPUT copy = input;
    return SendInput(1, &copy, sizeof copy);
}

void SystemSetCursorPos(POINT point) {
    SetCursorPos(point.x, point.y);
}

// The move is relative because no caller here passes MOUSEEVENTF_ABSOLUTE.
INPUT RelativeMove(int dx, int dy, DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.mouseData = 0;
    input.mi.dwFlags = flags;
    return input;
}

}  // namespace

// Built on the first call and destroyed at exit in reverse order of construction; the language
// makes the first construction thread-safe.
HighlightPosition& HighlightPosition::Instance() {
    static HighlightPosition instance;
    return instance;
}

HighlightPosition::HighlightPosition()
    : mPoint{kUnsetCoordinate, kUnsetCoordinate},
      mPointSet(false),
      mStartAtCenter(false),
      mSyncSystemCursor(true) {
    // An empty Platform makes every member fall back to its system function, so no std::function
    // is left empty.
    SetPlatformForTesting({});
}

// Example: with mStartAtCenter false and the cursor at (300,200), the first call stores and
// returns (300,200); later cursor moves do not change what it returns.
POINT HighlightPosition::GetStartPoint() {
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mPointSet) {
        mPoint = mStartAtCenter ? CenterLocked() : CursorPositionLocked();
        mPointSet = true;
    }
    return mPoint;
}

// Unlike GetStartPoint, this overwrites a point that is already set.
void HighlightPosition::ResetToCenter() {
    std::lock_guard<std::mutex> lock(mMutex);
    mPoint = CenterLocked();
    mPointSet = true;
}

bool HighlightPosition::IsSyncSystemCursor() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mSyncSystemCursor;
}

// A zero move with MOVE_NOCOALESCE produces a mouse-move event without moving the cursor. The
// mutex is not held during SendInput.
void HighlightPosition::NudgeSystemCursor() {
    std::function<UINT(const INPUT&)> send;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mSyncSystemCursor) {
            return;
        }
        send = mPlatform.sendInput;
    }
    send(RelativeMove(0, 0, MOUSEEVENTF_MOVE | MOUSEEVENTF_MOVE_NOCOALESCE));
}

// Sends whether or not sync is on, and returns the send result, which is 0 when nothing was
// inserted.
UINT HighlightPosition::MoveCursorBy(int dx, int dy) {
    std::function<UINT(const INPUT&)> send;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        send = mPlatform.sendInput;
    }
    return send(RelativeMove(dx, dy, MOUSEEVENTF_MOVE));
}

void HighlightPosition::SetDisplays(std::shared_ptr<vesk::util::sys_displays> displays) {
    std::lock_guard<std::mutex> lock(mMutex);
    mDisplays = std::move(displays);
}

void HighlightPosition::SetSyncSystemCursor(bool on) {
    std::lock_guard<std::mutex> lock(mMutex);
    mSyncSystemCursor = on;
}

void HighlightPosition::SetStartAtCenter(bool on) {
    std::lock_guard<std::mutex> lock(mMutex);
    mStartAtCenter = on;
}

void HighlightPosition::SetPoint(POINT point) {
    std::lock_guard<std::mutex> lock(mMutex);
    mPoint = point;
    mPointSet = true;
}

// The displays are stored first, so CenterLocked sees them. Example: with one display, a
// configured area {0,0,800,600} in use and the point at (900,50), the point lies outside the area
// and is recentred to (400,300).
void HighlightPosition::ResetToCenterRequest(std::shared_ptr<vesk::util::sys_displays> displays,
                                             bool conditional) {
    SetDisplays(displays);
    if (!conditional) {
        ResetToCenter();
        return;
    }
    // With null displays or more than one display, a conditional request leaves the point alone.
    if (!displays || !displays->one_display_only()) {
        return;
    }
    // Fixes the point here if it was still unset.
    const POINT point = GetStartPoint();
    const RECT area = displays->configured_area();
    if (!PtInRect(&area, point) && displays->use_configured_area()) {
        ResetToCenter();
    }
}

// The lock is released before SetPoint takes it again; std::mutex is not recursive.
void HighlightPosition::SetFromCursor() {
    POINT point{};
    {
        std::lock_guard<std::mutex> lock(mMutex);
        point = CursorPositionLocked();
    }
    SetPoint(point);
}

// Tests can replace some of the functions and leave the rest as system calls.
void HighlightPosition::SetPlatformForTesting(Platform platform) {
    std::lock_guard<std::mutex> lock(mMutex);
    mPlatform.getCursorPos =
        platform.getCursorPos ? std::move(platform.getCursorPos) : &SystemGetCursorPos;
    mPlatform.primaryScreenSize = platform.primaryScreenSize ? std::move(platform.primaryScreenSize)
                                                             : &SystemPrimaryScreenSize;
    mPlatform.sendInput = platform.sendInput ? std::move(platform.sendInput) : &SystemSendInput;
    mPlatform.setCursorPos =
        platform.setCursorPos ? std::move(platform.setCursorPos) : &SystemSetCursorPos;
}

bool HighlightPosition::ReadCursorPos(POINT& point) const {
    return PlatformCopy().getCursorPos(point);
}

void HighlightPosition::PlaceCursor(POINT point) {
    PlatformCopy().setCursorPos(point);
}

HighlightPosition::Platform HighlightPosition::PlatformCopy() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mPlatform;
}

// Restores the constructor's state but keeps the platform functions as they are.
void HighlightPosition::ResetForTesting() {
    std::lock_guard<std::mutex> lock(mMutex);
    mPoint = POINT{kUnsetCoordinate, kUnsetCoordinate};
    mPointSet = false;
    mStartAtCenter = false;
    mSyncSystemCursor = true;
    mDisplays.reset();
}

// The caller must hold mMutex. Example: for the area {-1920,0,0,1080}, the sums -1920 and 1080
// halve to the point (-960,540).
POINT HighlightPosition::CenterLocked() const {
    if (mDisplays && mDisplays->use_configured_area()) {
        const RECT area = mDisplays->configured_area();
        // Summed in 64 bits: the suite may set any area.
        return POINT{static_cast<LONG>((static_cast<long long>(area.left) + area.right) / 2),
                     static_cast<LONG>((static_cast<long long>(area.top) + area.bottom) / 2)};
    }
    const SIZE screen = mPlatform.primaryScreenSize();
    return POINT{screen.cx / 2, screen.cy / 2};
}

// The caller must hold mMutex; a failed read yields (0,0).
POINT HighlightPosition::CursorPositionLocked() const {
    POINT point{};
    if (!mPlatform.getCursorPos(point)) {
        point = POINT{0, 0};
    }
    return point;
}

}  // namespace Highlights
