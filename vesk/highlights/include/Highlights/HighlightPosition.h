#pragma once

// Where the next highlight starts. Every plane reads its start point here and
// writes its last point back when it ends, so a highlight starts where the
// previous one was left; the main window's position requests set and reset
// it. Also injects the small mouse moves the planes need to keep the system
// cursor with the highlight.

#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>

namespace vesk::util {
class sys_displays;
}

namespace Highlights {

class HighlightPosition {
public:
    // The system calls the position depends on; tests replace them, since a
    // Wine process cannot place the pointer or see its injected moves.
    struct Platform {
        // GetCursorPos: false when the position cannot be read.
        std::function<bool(POINT&)> getCursorPos;
        // The primary monitor's size (SM_CXSCREEN, SM_CYSCREEN).
        std::function<SIZE()> primaryScreenSize;
        // SendInput of one input; the count of inputs inserted.
        std::function<UINT(const INPUT&)> sendInput;
        // SetCursorPos; its result is not used.
        std::function<void(POINT)> setCursorPos;
    };

    static HighlightPosition& Instance();

    // The last highlight point; computed on first use from the cursor
    // position, or from the centre when start-at-centre is on.
    POINT GetStartPoint();
    // Moves the point to the centre of the configured area when it is in use,
    // else to the centre of the primary monitor.
    void ResetToCenter();
    bool IsSyncSystemCursor() const;
    // A zero relative move (MOUSEEVENTF_MOVE | MOUSEEVENTF_MOVE_NOCOALESCE)
    // when the system cursor is kept with the highlight; else nothing.
    void NudgeSystemCursor();
    // One relative mouse move; the system's pointer speed applies. Returns
    // the count of inputs inserted.
    UINT MoveCursorBy(int dx, int dy);
    void SetDisplays(std::shared_ptr<vesk::util::sys_displays> displays);
    void SetSyncSystemCursor(bool on);
    void SetStartAtCenter(bool on);
    void SetPoint(POINT point);

    // The position requests of the main window.
    // Reset to centre: mode 0 always; another mode only when one display
    // is selected, the configured area is in use and the point lies outside
    // it.
    void ResetToCenterRequest(std::shared_ptr<vesk::util::sys_displays> displays, bool conditional);
    // The point becomes the cursor position ((0, 0) when it cannot be read).
    void SetFromCursor();

    // The system cursor, through the same calls: its position (false when
    // it cannot be read), and putting it at a point.
    bool ReadCursorPos(POINT& point) const;
    void PlaceCursor(POINT point);

    // For tests: the system calls used from now on (the real ones when a
    // member is empty), and the initial state again.
    void SetPlatformForTesting(Platform platform);
    void ResetForTesting();

    HighlightPosition(const HighlightPosition&) = delete;
    HighlightPosition& operator=(const HighlightPosition&) = delete;

private:
    HighlightPosition();
    POINT CenterLocked() const;
    POINT CursorPositionLocked() const;
    Platform PlatformCopy() const;

    // Planes' workers and the main thread use the state: one lock for all.
    mutable std::mutex mMutex;
    POINT mPoint;
    bool mPointSet;
    bool mStartAtCenter;
    bool mSyncSystemCursor;
    std::shared_ptr<vesk::util::sys_displays> mDisplays;
    Platform mPlatform;
};

}  // namespace Highlights
