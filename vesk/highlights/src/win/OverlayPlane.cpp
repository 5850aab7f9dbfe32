/*
 * Runs a full-desktop layered popup window on its own detached worker thread. Show takes a ticket
 * from mHandshake and starts the thread, which registers the window class, creates a window
 * spanning mDisplays, fades it in on a 1 ms timer, and then pumps messages until an end request, a
 * key, a mouse move or a quit ends it. Other threads reach the worker only through posted
 * messages: moves and requests go through mMoves, ending goes through mEndRequest, and callables
 * go through the mTaskMutex queue with a private message. Drawing goes into a 32-bit DIB back
 * buffer that CommonPaint hands to the layered window, limited to the rectangle marked dirty since
 * the last paint. Whatever ends the window passes WM_DESTROY, where the end steps run once per
 * window.
 */
#include <Highlights/OverlayPlane.h>
#include <vesk/util/default_log.h>

#include <Highlights/HighlightPosition.h>
#include <Highlights/PlaneMessages.h>
#include <Highlights/PlanePost.h>
#include <utils/thread_name.h>
#include <vesk/util/sys_displays.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <future>
#include <thread>
#include <utility>

#include "GdiScopes.h"
#include "WindowsVersion.h"

namespace Highlights {

namespace {

// Id given to SetTimer; WM_TIMER messages carrying any other wParam are ignored by both the loop
// and the window procedure.
constexpr UINT_PTR kFadeTimerId = 1;
// Only the requested timer period; FadeStep measures the real time elapsed through Now rather than
// counting ticks.
constexpr UINT kFadePeriodMs = 1;
// Wait handed to mHandshake.Start in Show; kEndWait is the wait EndSync gives WaitUntil for
// mActive to become false.
constexpr std::chrono::seconds kStartWait{2};
constexpr std::chrono::seconds kEndWait{5};
// Extended-style bits cleared before the plane's own are set again.
constexpr LONG kClearedExStyle = WS_EX_DLGMODALFRAME | WS_EX_CLIENTEDGE | WS_EX_STATICEDGE;
// With SWP_NOMOVE and SWP_NOSIZE the position and size passed to SetWindowPos are ignored; only
// SWP_FRAMECHANGED acts, so the extended style just written takes effect.
constexpr UINT kFrameChangedFlags =
    SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOOWNERZORDER;
// FILETIME and Now count 100-nanosecond intervals, so ten million of them make one second.
constexpr std::int64_t kTicksPerSecond = 10000000;
// Bound used by OffsetPoint: 2^30 = 1,073,741,824, well inside LONG, so an offset coordinate
// cannot wrap.
constexpr long long kCoordinateLimit = 1LL << 30;
// Runs the tasks queued by RunOnWorker. A private message of our own window
// class; it carries nothing, so a stray one from elsewhere only runs what the
// plane itself queued.
constexpr UINT kRunTasksMessage = WM_APP + 0x1A0;

// Function-local statics are built on first use, so the clock works from any thread without
// separate setup.
std::mutex& ClockMutex() {
    static std::mutex mutex;
    return mutex;
}

// Empty unless SetClockForTesting installed a clock; Now reads it only under ClockMutex.
std::function<std::int64_t()>& TestClock() {
    static std::function<std::int64_t()> clock;
    return clock;
}

// Whether a task queued with RunOnWorker signalled through its promise within
// timeout; false too when it was dropped because the window ended first.
bool Arrived(std::future<void>& signal, std::chrono::milliseconds timeout) {
    // A task that is still queued or still running when the timeout passes counts as not arrived.
    if (signal.wait_for(timeout) != std::future_status::ready) {
        return false;
    }
    try {
        // get rethrows the broken_promise error raised when the task's promise was destroyed
        // unfulfilled, as happens to tasks that DropQueuedTasks discards.
        signal.get();
        return true;
    } catch (const std::future_error&) {
        return false;
    }
}

std::int64_t SystemNow() {
    FILETIME time{};
    GetSystemTimeAsFileTime(&time);
    // Joins the two 32-bit halves into one count of 100-ns intervals, the unit kTicksPerSecond
    // assumes.
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                     time.dwLowDateTime);
}

}  // namespace

// Atomic because DetectWindows7 and CommonPaint, which reads the flag on the worker, may run on
// different threads.
std::atomic<bool> OverlayPlane::sIsWindows7{false};

void OverlayPlane::DetectWindows7() {
    // True only for version 6.1 exactly: at least 6.1 and below 6.2.
    sIsWindows7 = IsWindowsVersionOrLater(6, 1) && !IsWindowsVersionOrLater(6, 2);
}

std::int64_t OverlayPlane::Now() {
    {
        std::lock_guard<std::mutex> lock(ClockMutex());
        // The test clock is called with the lock held, so it must not call Now or
        // SetClockForTesting itself.
        if (TestClock()) {
            return TestClock()();
        }
    }
    return SystemNow();
}

// Passing an empty function sends Now back to the system clock.
void OverlayPlane::SetClockForTesting(std::function<std::int64_t()> clock) {
    std::lock_guard<std::mutex> lock(ClockMutex());
    TestClock() = std::move(clock);
}

// Declared noexcept, so any exception from building the message or from logging is swallowed here
// instead of escaping the window procedure.
void OverlayPlane::ReportWindowProcedureFailure(const char* what) noexcept {
    try {
        vesk::util::log_to_default(spdlog::level::err, {},
                                   std::string("Highlights::OverlayWindowProc: ") + what);
    } catch (...) {
    }
}

// When withD3DCheck is set, a hidden D3D device is created; CommonPaint presents it on every paint
// that has a back buffer.
OverlayPlane::OverlayPlane(const OverlayPlaneTraits& traits, WNDPROC windowProcedure,
                           bool withD3DCheck)
    : mTraits(traits), mWindowProcedure(windowProcedure) {
    if (withD3DCheck) {
        mHiddenD3DDevice = std::make_unique<HiddenD3DDevice>();
    }
}

OverlayPlane::~OverlayPlane() {
    try {
        EndSync();
    } catch (...) {
        // A wait that cannot lock its mutex; nothing more to do here.
    }
    // Left only when the worker ended without its window's end steps.
    DeleteBackBuffer();
    mHiddenD3DDevice.reset();
    mDisplays.reset();
}

// ---- Main thread ----

bool OverlayPlane::Show(DisplaysPtr displays, std::function<void(POINT)> planeStart) {
    // A second Show during an active run starts nothing and reports success.
    if (mActive) {
        return true;
    }
    // The worker keeps the plane alive for its whole run, also when the
    // controller lets go of it while the worker is still starting.
    std::shared_ptr<OverlayPlane> self = shared_from_this();
    // shared_from_this requires the plane to be owned by a std::shared_ptr. The lambda receives
    // the run's ticket, and mLastTicket keeps it for EndSync and HoldWorkerForTesting.
    mHandshake.Start(kStartWait, [&](std::uint64_t ticket) {
        mLastTicket = ticket;
        // displays is copied and planeStart moved into the thread, so neither depends on Show's
        // frame once it returns.
        std::thread worker([self, ticket, displays, start = std::move(planeStart)]() mutable {
            self->ThreadFunction(ticket, std::move(displays), start);
        });
        // Nothing joins the thread; EndSync waits on mActive through the handshake instead.
        worker.detach();
    });
    // mActive as left when Start returns: it is set as the worker begins StartWindow and cleared
    // again if StartWindow fails.
    return mActive;
}

BOOL OverlayPlane::PostMove(int dx, int dy) {
    // mWindow is read once, so the null check and the post use the same handle even if the worker
    // clears it meanwhile.
    const HWND window = mWindow;
    if (window == nullptr) {
        // PostMessageW without a window would post to this thread's queue.
        return FALSE;
    }
    // Shares mMoves with the worker: HandleMove takes the steps collected there along with this
    // message's own delta.
    return PostPlaneMove(mMoves, window, *mTraits.moveMessage, dx, dy);
}

BOOL OverlayPlane::PostRequest(int request) {
    const HWND window = mWindow;
    if (window == nullptr) {
        return FALSE;
    }
    return PostPlaneRequest(mMoves, window, *mTraits.moveMessage, request);
}

void OverlayPlane::EndSync() {
    // mLastTicket stays 0 until Show has launched a worker, so a plane that was never shown posts
    // no end request.
    if (mLastTicket != 0) {
        mEndRequest.Request(mLastTicket, mWindow, *mTraits.shutdownMessage);
    }
    // Waits at most kEndWait for mActive to turn false, which happens in ThreadFunction's cleanup.
    mHandshake.WaitUntil(kEndWait, [this] { return !mActive; });
}

// Queued tasks run on the worker thread, in queue order, when the window procedure handles
// kRunTasksMessage.
void OverlayPlane::RunOnWorker(std::function<void()> fn) {
    const HWND window = mWindow;
    if (window == nullptr) {
        // Without a window the task is destroyed unrun, so any promise it holds breaks at once.
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mTaskMutex);
        mTasks.push_back(std::move(fn));
    }
    // One message is posted per task, but RunQueuedTasks runs everything queued so far, so later
    // messages may find an empty queue.
    if (!PostMessageW(window, kRunTasksMessage, 0, 0)) {
        // If the post fails nothing would ever run the queue, so every queued task is dropped, not
        // just this one.
        DropQueuedTasks();
    }
}

bool OverlayPlane::RunOnWorkerForTesting(std::function<void()> fn,
                                         std::chrono::milliseconds timeout) {
    // fn may write to the caller's locals: once this has returned, a worker
    // that comes to the task late must not run it.
    struct Call {
        // Owned jointly by the caller and the task, so the flag outlives whichever of them
        // finishes last.
        std::mutex mutex;
        bool abandoned = false;
    };
    auto call = std::make_shared<Call>();
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    // Holding call->mutex while fn runs lets the caller wait out a task that is already under way
    // before it abandons it.
    RunOnWorker([fn = std::move(fn), done, call] {
        std::lock_guard<std::mutex> lock(call->mutex);
        if (call->abandoned) {
            return;
        }
        fn();
        done->set_value();
    });
    // Example: with a 100 ms timeout and a worker busy for 200 ms, the first check fails and the
    // flag is set before the task starts, so the task later returns without calling fn.
    if (Arrived(finished, timeout)) {
        return true;
    }
    // Waits for a task already running; it may have just finished.
    std::lock_guard<std::mutex> lock(call->mutex);
    call->abandoned = true;
    // A zero wait: this is true only when the task completed between the timeout and the taking of
    // the lock.
    return Arrived(finished, std::chrono::milliseconds(0));
}

bool OverlayPlane::HoldWorkerForTesting(std::shared_future<void> release, bool untilEnd) {
    // Captured now, so untilEnd watches the end request of the run that is current at this call.
    const std::uint64_t ticket = mLastTicket;
    auto held = std::make_shared<std::promise<void>>();
    std::future<void> holding = held->get_future();
    RunOnWorker([this, release, untilEnd, ticket, held] {
        // Signalled before the wait, so the caller learns that the worker is held, not that it was
        // released.
        held->set_value();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Polls every millisecond. A ready release, an end request for the ticket when untilEnd is
        // set, or the 30-second deadline each free the worker.
        while (release.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready &&
               !(untilEnd && mEndRequest.IsRequested(ticket)) &&
               std::chrono::steady_clock::now() < deadline) {
        }
    });
    // True when the worker began holding within 10 seconds; false also when the task was dropped.
    return Arrived(holding, std::chrono::seconds(10));
}

std::chrono::steady_clock::time_point OverlayPlane::EndTakenAtForTesting() const {
    // mEndTakenAt holds steady_clock ticks since its epoch, as EndOnRequest stores them, so this
    // rebuilds the same time point.
    return std::chrono::steady_clock::time_point(
        std::chrono::steady_clock::duration(mEndTakenAt.load()));
}

// ---- Worker ----

void OverlayPlane::ThreadFunction(std::uint64_t ticket, DisplaysPtr displays,
                                  const std::function<void(POINT)>& planeStart) {
    // Ends the run after everything below, the end log included; only then
    // may a new start reuse the plane's state.
    WorkerHandshake::RunScope run(mHandshake, ticket);
    if (mEndRequest.IsRequested(ticket)) {
        // Ended before this thread got to run (its start gave up waiting for
        // it): it shows nothing.
        return;
    }
    try {
        vesk::util::log_to_default(spdlog::level::debug, {}, mTraits.startLog);
        utils::set_current_thread_name(mTraits.threadName);
        // The shared HighlightPosition gets the displays before mActive is set; mDisplays then
        // keeps them for StartWindow and MonitorSize.
        HighlightPosition::Instance().SetDisplays(displays);
        // Drops any moves left queued from an earlier run.
        mMoves.Clear();
        mHandshake.Update([this] { mActive = true; });
        mDisplays = std::move(displays);
        if (!StartWindow(planeStart)) {
            mHandshake.Update([this] { mActive = false; });
            // The failure is reported only after mActive is false, so the waiting start sees the
            // plane as inactive.
            mHandshake.Report(ticket);
            return;
        }
        // Reported before the loop, so the start waits for the window to exist, not for the plane
        // to end.
        mHandshake.Report(ticket);
        RunMessageLoop(ticket);
    } catch (const std::exception& error) {
        vesk::util::log_to_default(
            spdlog::level::err, {},
            std::string("Highlights::OverlayPlane::ThreadFunction: ") + error.what());
    } catch (...) {
        vesk::util::log_to_default(spdlog::level::err, {},
                                   "Highlights::OverlayPlane::ThreadFunction: unknown exception");
    }
    try {
        const HWND window = mWindow;
        if (window != nullptr && IsWindow(window)) {
            // The loop ended without the window's end: WM_QUIT posted to this
            // thread, or an exception. WM_DESTROY runs the end steps.
            DestroyWindow(window);
        }
        // The buffer, moves and class are cleared even after the end steps ran, so the next run
        // starts from nothing; DeleteBackBuffer does nothing when the buffer is already gone.
        DeleteBackBuffer();
        mMoves.Clear();
        // Unregistration fails while any window of the class still exists, which is why it follows
        // DestroyWindow.
        if (!UnregisterClassW(mTraits.className, nullptr)) {
            OnWorkerFailure(WorkerFailure::Unregistration);
        }
        // RunOnWorker checks mWindow, so from here on new tasks are refused before the queue is
        // emptied.
        mWindow = nullptr;
        DropQueuedTasks();
        // A start that failed on an exception is reported at the run's end.
        mHandshake.Update([this] { mActive = false; });
        if (mTraits.endLog != nullptr) {
            vesk::util::log_to_default(spdlog::level::debug, {}, mTraits.endLog);
        }
    } catch (...) {
        // This last resort keeps an exception from leaving mActive true, which would stall EndSync
        // and make every later Show start nothing.
        mActive = false;
    }
}

bool OverlayPlane::StartWindow(const std::function<void(POINT)>& planeStart) {
    // With no displays the window gets an empty rectangle at (0,0).
    const RECT bounds = mDisplays ? mDisplays->bounds() : RECT{};
    mWindowOrigin = POINT{bounds.left, bounds.top};

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = mWindowProcedure;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(6));
    windowClass.lpszClassName = mTraits.className;
    // Registration fails while a class of this name is still registered.
    if (RegisterClassExW(&windowClass) == 0) {
        OnWorkerFailure(WorkerFailure::Registration);
        return false;
    }

    const int width = mDisplays ? mDisplays->width() : 0;
    const int height = mDisplays ? mDisplays->height() : 0;
    // The layered updates in CommonPaint need WS_EX_LAYERED, which can come only from
    // mTraits.exStyle.
    const HWND window = CreateWindowExW(mTraits.exStyle, mTraits.className, mTraits.className,
                                        WS_POPUP | WS_VISIBLE, mWindowOrigin.x, mWindowOrigin.y,
                                        width, height, nullptr, nullptr, nullptr, nullptr);
    if (window == nullptr) {
        OnWorkerFailure(WorkerFailure::WindowCreation);
        // A class left registered would make every later start fail.
        UnregisterClassW(mTraits.className, nullptr);
        return false;
    }
    mWindow = window;
    // Re-armed for each new window, so RunEndSteps runs once for it.
    mEndStepsDone = false;
    OnWindowCreated();

    // The edge and modal-frame bits are stripped and mTraits.exStyle is applied again, then
    // SetWindowPos makes the change take effect.
    LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
    exStyle &= ~kClearedExStyle;
    exStyle |= static_cast<LONG>(mTraits.exStyle);
    SetWindowLongW(window, GWL_EXSTYLE, exStyle);
    SetWindowPos(window, nullptr, mWindowOrigin.x, mWindowOrigin.y, 0, 0, kFrameChangedFlags);

    // The client rectangle sizes the back buffer, so it is read after the frame change.
    GetClientRect(window, &mClientRect);
    OnClientRectKnown();
    CreateBackBuffer();

    POINT start = HighlightPosition::Instance().GetStartPoint();
    // The start point is in screen coordinates. A result of -1 means it lies on no display, in
    // which case display 0 is used.
    const int index = PlacePointOnScreens(start, mDisplays);
    mCurrentScreenIndex = index == -1 ? 0 : index;
    HighlightPosition::Instance().NudgeSystemCursor();
    // The callback receives the point in client coordinates, relative to mWindowOrigin.
    planeStart(ScreenToClientPoint(start));

    mFullRedraw = true;
    mAlpha = 0;
    mFadePhase = 1;
    mStartTime = mLastStepTime = Now();
    // mTimerId is 0 if SetTimer fails. No fade step then ever runs, and the plane stays in phase
    // 1, where ApplySteps turns every move into (0,0).
    mTimerId = SetTimer(window, kFadeTimerId, kFadePeriodMs, nullptr);
    return true;
}

void OverlayPlane::RunMessageLoop(std::uint64_t ticket) {
    for (;;) {
        MSG message{};
        // The fade timer fires every millisecond: its messages are drained
        // before each blocking wait instead of being dispatched one by one.
        while (PeekMessageW(&message, mWindow, WM_TIMER, WM_TIMER, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                return;
            }
            // A timer tick that arrives after the fade ended is ignored once mFadePhase is 2.
            if (message.wParam == kFadeTimerId && mFadePhase == 1) {
                OnFadeTimer(Now());
            }
        }
        // Next::End ends through EndOnRequest, Next::Quit returns at once, and any other result
        // dispatches the message that was filled in.
        const PlaneEndRequest::Next next = mEndRequest.WaitForMessage(ticket, message);
        if (next == PlaneEndRequest::Next::End) {
            EndOnRequest();
            return;
        }
        if (next == PlaneEndRequest::Next::Quit) {
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void OverlayPlane::HandleMove(WPARAM wParam, LPARAM lParam) {
    // Steps queued through PostMove and PostRequest are applied first, in order, and this
    // message's own delta comes last.
    std::vector<PlaneStep> steps = mMoves.TakeSteps();
    // A move message posted from elsewhere carries its own delta.
    AppendMove(steps, DeltaFromParam(wParam), DeltaFromParam(static_cast<std::uint64_t>(lParam)));
    ApplySteps(steps);
}

void OverlayPlane::ApplySteps(const std::vector<PlaneStep>& steps) {
    for (const PlaneStep& step : steps) {
        if (step.isRequest) {
            ApplyRequest(step.request);
        } else if (mFadePhase != 2) {
            // During the fade a move still calls ApplyMove, but with a zero delta, so a (5, 3)
            // move posted at alpha 0 is lost rather than deferred.
            ApplyMove(0, 0);
        } else {
            ApplyMove(step.move.dx, step.move.dy);
        }
    }
}

// Requests are ignored at this level.
void OverlayPlane::ApplyRequest(int) {}

void OverlayPlane::EndOnRequest() {
    mEndTakenAt = std::chrono::steady_clock::now().time_since_epoch().count();
    // Moves and requests posted before the end still take effect before the window closes.
    ApplySteps(mMoves.TakeSteps());
    const HWND window = mWindow;
    if (window != nullptr && IsWindow(window)) {
        // EndWindow runs the end steps and destroys the window; WM_DESTROY then posts WM_QUIT to
        // the worker.
        EndWindow();
    }
}

void OverlayPlane::RunQueuedTasks() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(mTaskMutex);
        // The list is swapped out under the lock and run outside it, so a task may call
        // RunOnWorker without deadlocking; such a task runs on a later message.
        tasks.swap(mTasks);
    }
    for (auto& task : tasks) {
        task();
    }
}

void OverlayPlane::DropQueuedTasks() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(mTaskMutex);
        // The tasks are destroyed when this local leaves scope, after the lock is released, so
        // promise destructors run outside mTaskMutex.
        tasks.swap(mTasks);
    }
}

LRESULT OverlayPlane::DispatchWindowMessage(OverlayPlane* plane, const OverlayPlaneTraits& traits,
                                            HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    // Checked before HandlePlaneMessage, so the end steps run even if a hook answers WM_DESTROY.
    // Matching mWindow keeps a different window from ending the current plane.
    if (message == WM_DESTROY && plane != nullptr && plane->mWindow == window) {
        // Whatever ends the window -- the end request, a key, WM_CLOSE,
        // Alt+F4, WM_QUIT to the worker -- passes here.
        plane->RunEndSteps();
    }
    if (plane != nullptr) {
        LRESULT result = 0;
        // HandlePlaneMessage sees each message first and may answer it completely.
        if (plane->HandlePlaneMessage(message, wParam, lParam, result)) {
            return result;
        }
    }
    if (message == WM_ERASEBKGND) {
        // A nonzero result tells Windows the background is erased, so the class brush is never
        // painted.
        return 1;
    }
    if (message == *traits.moveMessage) {
        if (plane != nullptr) {
            plane->HandleMove(wParam, lParam);
        }
        return 0;
    }
    if (message == WM_PAINT) {
        if (plane != nullptr) {
            plane->Paint();
        } else {
            // Without validation the window would be asked to paint again
            // at once, for ever.
            ValidateRect(window, nullptr);
        }
        return 0;
    }
    if (message == *traits.updatePositionMessage) {
        return 0;
    }
    // Any key press or mouse move over the plane ends it, like the shutdown message; with no plane
    // the window is simply destroyed.
    if (message == *traits.shutdownMessage || message == WM_KEYDOWN || message == WM_MOUSEMOVE) {
        if (plane == nullptr) {
            DestroyWindow(window);
        } else if (message == *traits.shutdownMessage) {
            // Like the end request: what was sent before it still counts.
            plane->EndOnRequest();
        } else {
            // Keys and mouse moves end the plane at once, without applying queued steps.
            plane->EndWindow();
        }
        return 0;
    }
    if (message == WM_TIMER) {
        if (plane != nullptr && wParam == kFadeTimerId && plane->mFadePhase == 1) {
            plane->OnFadeTimer(Now());
        }
        return 0;
    }
    if (message == WM_DESTROY) {
        // Reached after the end steps at the top; the WM_QUIT ends the worker's loop.
        PostQuitMessage(0);
        return 0;
    }
    if (message == kRunTasksMessage) {
        if (plane != nullptr) {
            // With no plane the tasks stay queued until ThreadFunction drops them.
            plane->RunQueuedTasks();
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool OverlayPlane::HandlePlaneMessage(UINT, WPARAM, LPARAM, LRESULT&) {
    return false;
}

void OverlayPlane::OnFadeTimer(std::int64_t now) {
    FadeStep(now);
}

void OverlayPlane::FadeStep(std::int64_t now) {
    // Example: 25,000 ticks since the last step is 0.0025 s, which gives ms = 2.
    const double seconds = static_cast<double>(now - mLastStepTime) / kTicksPerSecond;
    std::int64_t ms = static_cast<std::int64_t>(seconds * 1000.0) % 1000;
    // Less than a millisecond has passed since the last step, so this waits for a later tick.
    if (ms < 1) {
        return;
    }
    for (;;) {
        // Each millisecond adds 255, so with mTargetAlpha at most 255 the first pass reaches the
        // target: with a target of 200, 0 + 255 sets mAlpha to 200 and the phase to 2.
        mAlpha += 255;
        if (mAlpha >= mTargetAlpha) {
            mAlpha = std::min(mTargetAlpha, 255);
            mFadePhase = 2;
        }
        if (mFadePhase == 2) {
            // Once faded in, the timer stops and the whole window is marked for repaint at full
            // alpha.
            KillFadeTimer();
            InvalidateWindow();
            return;
        }
        // Only a step that leaves the fade running advances mLastStepTime.
        mLastStepTime = now;
        ms -= 1;
        if (ms < 1) {
            InvalidateWindow();
            return;
        }
    }
}

void OverlayPlane::Paint() {
    CommonPaint();
}

void OverlayPlane::CommonPaint() {
    const HWND window = mWindow;
    {
        PaintScope painting(window);
        const HDC paintDc = painting.dc;
        // A memory DC compatible with the paint DC holds the back buffer while it is handed to the
        // layered window.
        MemoryDc memory(paintDc);
        // The buffer is drawn first, so the update below shows this paint's picture.
        DrawBackBuffer(mClientRect);
        // Counted even when no buffer exists; CommonStateOnWorker reports the count.
        ++mPaintCount;
        if (memory.dc != nullptr && mBackBuffer != nullptr) {
            Selection selected(memory.dc, mBackBuffer);
            BITMAP bitmap{};
            GetObjectW(mBackBuffer, sizeof bitmap, &bitmap);
            SIZE size{bitmap.bmWidth, bitmap.bmHeight};
            if (mHiddenD3DDevice) {
                mHiddenD3DDevice->Present();
            }
            POINT source{0, 0};
            POINT destination = mWindowOrigin;
            // A constant alpha of 255 leaves the per-pixel alpha in the buffer in charge.
            BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            const COLORREF key = ColorKey();
            BOOL updated = FALSE;
            // On Windows 7 the UpdateLayeredWindow path below is always taken.
            if (!sIsWindows7) {
                UPDATELAYEREDWINDOWINFO info{};
                info.cbSize = sizeof info;
                info.hdcDst = paintDc;
                info.pptDst = &destination;
                info.psize = &size;
                info.hdcSrc = memory.dc;
                info.pptSrc = &source;
                info.crKey = key;
                info.pblend = &blend;
                info.dwFlags = ULW_COLORKEY | ULW_ALPHA;
                // With nothing marked the whole picture goes: it is the same.
                info.prcDirty = mDirtyEmpty ? nullptr : &mDirtyRect;
                updated = UpdateLayeredWindowIndirect(window, &info);
            }
            // Also the fallback when the indirect call fails; this call has no dirty rectangle and
            // sends the whole picture.
            if (!updated) {
                UpdateLayeredWindow(window, paintDc, &destination, &size, memory.dc, &source, key,
                                    &blend, ULW_COLORKEY | ULW_ALPHA);
            }
        }
        // The dirty rectangle resets after every paint, whether or not a buffer was shown.
        mDirtyEmpty = true;
        SetRectEmpty(&mDirtyRect);
    }
    if (HighlightPosition::Instance().IsSyncSystemCursor()) {
        // When cursor sync is on, the system cursor follows the highlight point, converted to
        // screen coordinates.
        const POINT cursor = ClientToScreenPoint(HighlightPoint());
        SetCursorPos(cursor.x, cursor.y);
    }
}

void OverlayPlane::EndWindow() {
    // The end steps run while the window still exists, so their ClientToScreen works; the
    // WM_DESTROY that follows finds them already done.
    RunEndSteps();
    DestroyWindow(mWindow);
}

void OverlayPlane::RunEndSteps() {
    // EndWindow, WM_DESTROY and EndOnRequest can each reach this for the same window; only the
    // first call acts.
    if (mEndStepsDone) {
        return;
    }
    mEndStepsDone = true;
    EndSteps();
}

void OverlayPlane::EndSteps() {
    // Hands the highlight's final screen position to the shared HighlightPosition.
    HighlightPosition::Instance().SetPoint(ClientToScreenPoint(HighlightPoint()));
    KillFadeTimer();
    DeleteBackBuffer();
}

void OverlayPlane::KillFadeTimer() {
    if (mTimerId != 0) {
        // Zeroing mTimerId makes a second call, from EndSteps after FadeStep, do nothing.
        KillTimer(mWindow, mTimerId);
        mTimerId = 0;
    }
}

void OverlayPlane::CreateBackBuffer() {
    DeleteBackBuffer();
    const int width = mClientRect.right - mClientRect.left;
    const int height = mClientRect.bottom - mClientRect.top;
    // An empty client rectangle leaves no buffer, and CommonPaint then skips the layered update.
    if (width <= 0 || height <= 0) {
        return;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // positive: rows run bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const HDC windowDc = GetDC(mWindow);
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (windowDc != nullptr) {
        ReleaseDC(mWindow, windowDc);
    }
    // Any earlier buffer is already deleted, so after a failure mBackBuffer stays null.
    if (bitmap == nullptr || bits == nullptr) {
        if (bitmap != nullptr) {
            DeleteObject(bitmap);
        }
        return;
    }
    // Four bytes per pixel, computed in size_t: 1920 x 1080 gives 8,294,400 zero bytes, so every
    // pixel starts fully transparent.
    ZeroMemory(bits, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    mBackBuffer = bitmap;
    // mPixels points into the DIB section and is valid only while mBackBuffer lives;
    // DeleteBackBuffer clears both together.
    mPixels = static_cast<std::uint32_t*>(bits);
    mFullRedraw = true;
}

void OverlayPlane::DeleteBackBuffer() {
    // Can be called any number of times: a null handle is skipped, and both fields end null.
    if (mBackBuffer != nullptr) {
        DeleteObject(mBackBuffer);
    }
    mBackBuffer = nullptr;
    mPixels = nullptr;
}

void OverlayPlane::UpdateDirtyRect(const RECT& rect) {
    RECT candidate = rect;
    // The new rectangle is merged with whatever was marked since the last paint.
    if (!mDirtyEmpty) {
        UnionRect(&candidate, &rect, &mDirtyRect);
    }
    RECT window{};
    // The window rectangle, less one pixel at the right and bottom and converted to client
    // coordinates, clips the result.
    GetWindowRect(mWindow, &window);
    window.right -= 1;
    window.bottom -= 1;
    ScreenToClientRect(mWindow, window);
    IntersectRect(&mDirtyRect, &window, &candidate);
    mDirtyEmpty = false;
}

void OverlayPlane::InvalidateWindow() {
    const HWND window = mWindow;
    RECT rect{};
    GetWindowRect(window, &rect);
    // The whole client area is invalidated without erasing; the explicit rectangle also feeds the
    // dirty tracking for the layered update.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE);
    ScreenToClientRect(window, rect);
    InvalidateRect(window, &rect, FALSE);
    UpdateDirtyRect(rect);
}

void OverlayPlane::InvalidateMove(RECT changed) {
    // Example: a changed rectangle (100,100)-(110,110) becomes (80,80)-(90,90) after the offset
    // and (40,40)-(130,130) after inflating, a margin of 60 left and top and 20 right and bottom.
    OffsetRect(&changed, -20, -20);
    InflateRect(&changed, 40, 40);
    RedrawWindow(mWindow, nullptr, nullptr, RDW_INVALIDATE);
    InvalidateRect(mWindow, &changed, FALSE);
    UpdateDirtyRect(changed);
}

POINT OverlayPlane::ClientToScreenPoint(POINT client) const {
    // Both conversions go through mWindow, so they are meaningful only while the window exists.
    ClientToScreen(mWindow, &client);
    return client;
}

POINT OverlayPlane::ScreenToClientPoint(POINT screen) const {
    ScreenToClient(mWindow, &screen);
    return screen;
}

POINT OverlayPlane::OffsetPoint(POINT point, int dx, int dy) {
    const auto add = [](LONG value, int delta) {
        return static_cast<LONG>(
            std::clamp(static_cast<long long>(value) + delta, -kCoordinateLimit, kCoordinateLimit));
    };
    return POINT{add(point.x, dx), add(point.y, dy)};
}

SIZE OverlayPlane::MonitorSize(int index) const {
    // With no displays or a negative index the size is 0 x 0.
    if (!mDisplays || index < 0) {
        return SIZE{0, 0};
    }
    // Uses rcMonitor, the whole monitor rather than its work area.
    const RECT r = mDisplays->get_monitor(static_cast<std::size_t>(index)).rcMonitor;
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// Reads worker-owned fields without any lock, so it is meant to run on the worker, for example
// through RunOnWorkerForTesting.
OverlayPlane::CommonState OverlayPlane::CommonStateOnWorker(bool withPixels) const {
    CommonState state;
    state.window = mWindow;
    state.clientRect = mClientRect;
    state.windowOrigin = mWindowOrigin;
    state.fadePhase = mFadePhase;
    state.alpha = mAlpha;
    state.targetAlpha = mTargetAlpha;
    state.currentScreenIndex = mCurrentScreenIndex;
    state.paintCount = mPaintCount;
    // GetUpdateRect returns nonzero while part of the window is still invalid, meaning a repaint
    // is still pending.
    state.paintPending = mWindow != nullptr && GetUpdateRect(mWindow, nullptr, FALSE) != 0;
    state.fullRedraw = mFullRedraw;
    state.backBuffer = mBackBuffer;
    if (mBackBuffer != nullptr && mPixels != nullptr) {
        state.bufferWidth = mClientRect.right - mClientRect.left;
        state.bufferHeight = mClientRect.bottom - mClientRect.top;
        if (withPixels) {
            // Copies one uint32 per pixel, width times height of them, only when withPixels asks
            // for it.
            state.pixels.assign(mPixels,
                                mPixels + static_cast<std::size_t>(state.bufferWidth) *
                                              static_cast<std::size_t>(state.bufferHeight));
        }
    }
    return state;
}

}  // namespace Highlights
