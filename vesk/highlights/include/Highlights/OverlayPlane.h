#pragma once

// The life cycle shared by the windowed highlight planes (vignette and blank
// screen, rectangle, annotation). A plane class derives from OverlayPlane and
// from its own interface, makes its one instance through
// PlaneInstance<Plane>, and fills in the hooks below; the base does the rest:
//
//   ShowSync -> Show(displays, planeStart)
//     starts a detached worker thread that owns the plane's layered, topmost
//     tool window over the snapshot's bounds and waits up to 2 seconds for it
//     (WorkerHandshake, so an early report is not missed). A worker of an
//     earlier start that is still inside its run (ending, or starting late)
//     is waited for within those 2 seconds, and nothing is started while it
//     runs on. A worker whose start was ended before it got to run shows
//     nothing. Returns IsActive().
//   Worker: names the thread, registers the class, creates the window,
//     rewrites its extended style, makes the 32-bit back buffer (bottom-up
//     rows), places the start point on the monitors (mCurrentScreenIndex),
//     nudges the system cursor, then calls planeStart(start point in client
//     coordinates) -- the plane's geometry and target alpha. Then alpha 0,
//     fade phase 1, a 1 ms timer, the start report and the message loop
//     (pending WM_TIMERs drained before each GetMessageW). At the end the
//     class is unregistered, the plane becomes inactive and DestroySync's wait
//     is answered. The worker holds a strong reference to the plane for its
//     whole run.
//   UpdatePositionDelta -> PostMove(dx, dy): adds the move to the pending
//     sum (MoveAccumulator) and posts the plane's move message only when
//     none is pending; the worker takes the whole sum with that message.
//   A plane's own requests -> PostRequest(id): carried with the moves, in
//     the order sent; the worker hands each to ApplyRequest(id).
//   DestroySync -> EndSync(): asks the worker of the last start to end
//     (PlaneEndRequest: tested before each message, so nothing queued
//     delays it) and waits up to 5 seconds for the worker's end. The worker
//     applies the moves and requests still pending, then ends the window.
//
// Window procedure: register the class with OverlayWindowProc<Plane>; it
// finds the plane through PlaneInstance<Plane>::Current() for each message and
// answers the common messages: WM_ERASEBKGND 1; the move message ApplyMove
// (zero delta while the fade runs); WM_PAINT Paint(); the UpdatePosition
// message 0; Shutdown as the end request; WM_KEYDOWN and WM_MOUSEMOVE
// EndWindow(); WM_TIMER id 1 in phase 1 OnFadeTimer(now); WM_DESTROY
// EndSteps() (once per window, whatever ends it: also WM_CLOSE, Alt+F4 or
// WM_QUIT to the worker) and PostQuitMessage. HandlePlaneMessage sees every message first (after
// the end steps of WM_DESTROY) and may take it.
//
// Threads: everything below marked "worker" runs on the plane's worker
// thread only; the main thread reaches the worker by posting messages or
// through RunOnWorker.
//
// A new plane class X:
//   class X : public XAPI, public OverlayPlane {
//     static const OverlayPlaneTraits kTraits;   // names, texts, messages
//     static std::shared_ptr<X> GetInstance() {
//       return PlaneInstance<X>::Get([] { return std::make_shared<X>(); }); }
//     X() : OverlayPlane(kTraits, &OverlayWindowProc<X>, true) {}
//     bool ShowSync(displays, args...) {
//       return Show(displays, [this, args...](POINT start) { ...plane step... }); }
//     ... UpdatePositionDelta -> PostMove, DestroySync -> EndSync ...
//   };
// Planes that draw and end differently override Paint (their own paint;
// CreateBackBuffer, UpdateDirtyRect and mHiddenD3DDevice are there to use),
// OnFadeTimer (e.g. just end phase 1: mFadePhase = 2, KillFadeTimer,
// InvalidateWindow), EndSteps (KillFadeTimer, DeleteBackBuffer; the window
// is destroyed by the caller), and take extra messages -- WM_CREATE (it arrives
// inside CreateWindowExW, before mWindow is set; -1 fails the start),
// WM_DESTROY (call PostQuitMessage(0) too), their own registered messages --
// in HandlePlaneMessage. OnWorkerFailure, OnWindowCreated and
// OnClientRectKnown are there for log lines. mFadePhase is 1 until the first
// timer tick and 2 after; moves arrive with zero deltas until then.

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include <Highlights/HiddenD3DDevice.h>
#include <Highlights/MoveAccumulator.h>
#include <Highlights/PlaneEndRequest.h>
#include <Highlights/PlaneInstance.h>
#include <Highlights/ScreenGeometry.h>
#include <Highlights/WorkerHandshake.h>

namespace Highlights {

// What differs between the windowed planes' life cycles.
struct OverlayPlaneTraits {
    const wchar_t* className;  // also the window name
    const char* threadName;
    const char* startLog;  // debug text at the worker's start
    const char* endLog;    // debug text at its end; nullptr for none
    DWORD exStyle;         // creation extended style
    // Message ids are read through pointers: they are registered during
    // static initialisation.
    const UINT* moveMessage;            // wParam dx, lParam dy
    const UINT* shutdownMessage;        // ends the window
    const UINT* updatePositionMessage;  // answered with 0
};

class OverlayPlane : public std::enable_shared_from_this<OverlayPlane> {
public:
    virtual ~OverlayPlane();
    OverlayPlane(const OverlayPlane&) = delete;
    OverlayPlane& operator=(const OverlayPlane&) = delete;

    bool IsActiveNow() const { return mActive.load(); }

    // Whether the system is Windows 7: the layered update then skips
    // UpdateLayeredWindowIndirect. False until a vignette or rectangle
    // factory runs DetectWindows7().
    static std::atomic<bool> sIsWindows7;
    static void DetectWindows7();

    // The time in 100-ns ticks (system time); tests freeze or step it to hold
    // the fade in phase 1.
    static std::int64_t Now();
    static void SetClockForTesting(std::function<std::int64_t()> clock);

    // Runs fn on the worker, after the messages posted before it, and waits
    // for it; false when there is no window or it did not run in time. fn
    // never runs after this has returned, so it may refer to the caller's
    // locals.
    bool RunOnWorkerForTesting(std::function<void()> fn,
                               std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Keeps the worker busy inside one message, as a long paint would, until
    // release is ready or, with untilEnd, the end of the running start is
    // asked for (at most 30 seconds). Returns once the worker is held; false
    // when it was not within 10 seconds.
    bool HoldWorkerForTesting(std::shared_future<void> release, bool untilEnd);
    // When the worker last turned to an end request or to the Shutdown
    // message, before its window's teardown (which alone takes about 2
    // seconds under Wine on Xvfb); the clock's epoch when it never did.
    std::chrono::steady_clock::time_point EndTakenAtForTesting() const;

    // The common state as the worker sees it (worker).
    struct CommonState {
        HWND window = nullptr;
        RECT clientRect{};
        POINT windowOrigin{};
        int fadePhase = 0;
        int alpha = 0;
        int targetAlpha = 0;
        int currentScreenIndex = 0;
        int paintCount = 0;
        // Whether the window holds an invalid area that no paint has taken
        // yet: without one, every change made before has been painted.
        bool paintPending = false;
        bool fullRedraw = false;
        HBITMAP backBuffer = nullptr;
        int bufferWidth = 0;
        int bufferHeight = 0;
        std::vector<std::uint32_t> pixels;  // the back buffer, rows bottom-up
    };
    CommonState CommonStateOnWorker(bool withPixels) const;

protected:
    OverlayPlane(const OverlayPlaneTraits& traits, WNDPROC windowProcedure, bool withD3DCheck);

    // ShowSync: starts the worker unless the plane is active; planeStart runs
    // on the worker with the start point in client coordinates (worker
    // arguments travel in it). Raises std::system_error when no thread can
    // be made.
    bool Show(DisplaysPtr displays, std::function<void(POINT)> planeStart);
    // UpdatePositionDelta: FALSE without a window or when the post failed
    // (the move then goes with the next one).
    BOOL PostMove(int dx, int dy);
    // A request of the plane's own, kept in its place among the moves and
    // applied before an end; FALSE as for PostMove.
    BOOL PostRequest(int request);
    // DestroySync.
    void EndSync();
    // Queues fn for the worker and returns; dropped when there is no window
    // or the window ends first. For the main thread's few changes (SetSize).
    void RunOnWorker(std::function<void()> fn);

    // ---- Hooks (worker) ----
    // Draws the picture into the back buffer (common paint).
    virtual void DrawBackBuffer(const RECT& clientRect) = 0;
    // The move message; dx and dy are 0 while the fade runs.
    virtual void ApplyMove(int dx, int dy) = 0;
    // A request sent with PostRequest, in its place among the moves.
    virtual void ApplyRequest(int request);
    // The highlight point in client coordinates: stored as the next start
    // point at the end, and the cursor position after a paint.
    virtual POINT HighlightPoint() const = 0;
    // Gets every message first; returns true with result when it took it.
    virtual bool HandlePlaneMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // WM_TIMER id 1 in phase 1: by default the fade step.
    virtual void OnFadeTimer(std::int64_t now);
    // WM_PAINT: by default the common paint with DrawBackBuffer and the
    // layered update with ColorKey().
    virtual void Paint();
    // WM_KEYDOWN, WM_MOUSEMOVE and the end request: the end steps, then
    // DestroyWindow.
    virtual void EndWindow();
    // What ending a window does, run once per window from EndWindow or from
    // WM_DESTROY, whichever comes first: by default stores the highlight
    // point, stops the timer and drops the back buffer.
    virtual void EndSteps();
    virtual COLORREF ColorKey() const { return 0xFFFFFF; }
    // Failures of the worker's start and end (the vignette and rectangle log
    // nothing).
    enum class WorkerFailure { Registration, WindowCreation, Unregistration };
    virtual void OnWorkerFailure(WorkerFailure) {}
    // After CreateWindowExW and after GetClientRect (for log lines).
    virtual void OnWindowCreated() {}
    virtual void OnClientRectKnown() {}

    // ---- Shared pieces for the hooks (worker) ----
    void FadeStep(std::int64_t now);
    void CreateBackBuffer();
    void DeleteBackBuffer();
    void KillFadeTimer();
    void UpdateDirtyRect(const RECT& rect);
    void InvalidateWindow();
    // The moved area, shifted by (-20, -20) and grown by 40 on every side.
    void InvalidateMove(RECT changed);
    POINT ClientToScreenPoint(POINT client) const;
    POINT ScreenToClientPoint(POINT screen) const;
    // point + (dx, dy), each coordinate kept within +-2^30 so that neither the
    // sum nor the conversion to screen coordinates wraps round; the planes
    // put the point back on the screens right after.
    static POINT OffsetPoint(POINT point, int dx, int dy);
    // The width and height of the monitor entry at index (0 x 0 when none).
    SIZE MonitorSize(int index) const;

    // The common window procedure; plane may be null (the plane-free parts
    // run then).
    static LRESULT DispatchWindowMessage(OverlayPlane* plane, const OverlayPlaneTraits& traits,
                                         HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    static void ReportWindowProcedureFailure(const char* what) noexcept;

    template <class Plane>
    friend LRESULT CALLBACK OverlayWindowProc(HWND, UINT, WPARAM, LPARAM);

    const OverlayPlaneTraits& mTraits;
    const WNDPROC mWindowProcedure;

    std::atomic<bool> mActive{false};
    std::atomic<HWND> mWindow{nullptr};
    bool mFullRedraw = false;
    POINT mWindowOrigin{};
    RECT mClientRect{};
    std::int64_t mStartTime = 0;
    std::int64_t mLastStepTime = 0;
    int mFadePhase = 0;
    int mAlpha = 0;
    int mTargetAlpha = 0;
    UINT_PTR mTimerId = 0;
    HBITMAP mBackBuffer = nullptr;
    std::uint32_t* mPixels = nullptr;
    DisplaysPtr mDisplays;
    int mCurrentScreenIndex = 0;
    RECT mDirtyRect{};
    bool mDirtyEmpty = true;
    std::unique_ptr<HiddenD3DDevice> mHiddenD3DDevice;
    int mPaintCount = 0;

private:
    void ThreadFunction(std::uint64_t ticket, DisplaysPtr displays,
                        const std::function<void(POINT)>& planeStart);
    bool StartWindow(const std::function<void(POINT)>& planeStart);
    // ticket: the start this worker runs for, the one an end must name.
    void RunMessageLoop(std::uint64_t ticket);
    void RunQueuedTasks();
    void DropQueuedTasks();
    void CommonPaint();
    void RunEndSteps();
    // The move message: the pending steps, then the message's own delta;
    // moves are zero while the fade runs.
    void HandleMove(WPARAM wParam, LPARAM lParam);
    void ApplySteps(const std::vector<PlaneStep>& steps);
    // The end request (also the Shutdown message): the moves and requests
    // sent before it still count.
    void EndOnRequest();

    WorkerHandshake mHandshake;
    MoveAccumulator mMoves;
    PlaneEndRequest mEndRequest;
    // Main thread: the ticket of the last start, the one an end ends. Each
    // worker keeps its own start's ticket.
    std::uint64_t mLastTicket = 0;
    // Worker: whether its window's end steps ran.
    bool mEndStepsDone = true;
    // Worker: steady-clock ticks when it last turned to an end request.
    std::atomic<std::int64_t> mEndTakenAt{0};
    std::mutex mTaskMutex;
    std::vector<std::function<void()>> mTasks;
};

// The window procedure of a plane class: the plane for each message comes from
// its factory; no exception leaves it.
template <class Plane>
LRESULT CALLBACK OverlayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        const std::shared_ptr<Plane> plane = PlaneInstance<Plane>::Current();
        return OverlayPlane::DispatchWindowMessage(plane.get(), Plane::kTraits, window, message,
                                                   wParam, lParam);
    } catch (const std::exception& error) {
        OverlayPlane::ReportWindowProcedureFailure(error.what());
    } catch (...) {
        OverlayPlane::ReportWindowProcedureFailure("unknown exception");
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace Highlights
