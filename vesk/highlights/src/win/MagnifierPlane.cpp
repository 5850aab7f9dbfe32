#include <Highlights/MagnifierPlane.h>

#include <Highlights/HighlightPosition.h>
#include <Highlights/PlaneInstance.h>
#include <Highlights/PlanePost.h>
#include <utils/string_format.h>
#include <utils/thread_name.h>
#include <vesk/util/default_logger_hold.h>
#include <vesk/util/sys_displays.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

#include "GdiScopes.h"

namespace Highlights {

namespace {

constexpr wchar_t kClassName[] = L"Magnifier_OverlayWindow";
constexpr DWORD kExtendedStyle = WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;  // 0x80088
// Frame edges the extended-style rewrite removes.
constexpr LONG kEdgeStyles = WS_EX_DLGMODALFRAME | WS_EX_CLIENTEDGE | WS_EX_STATICEDGE;
constexpr UINT kFrameChangedFlags =
    SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOOWNERZORDER;  // 0x227
// Moves whose dy is above this are dropped whole.
constexpr int kMaxMoveDy = 1000;
constexpr auto kStartWait = std::chrono::seconds(2);
constexpr auto kEndWait = std::chrono::seconds(5);
constexpr UINT kRedrawPeriodMs = 100;
constexpr int kRedrawLimit = 10;

#ifdef VESK_HIGHLIGHTS_TESTING
// The tests' state query (no parameters; the worker copies its state aside).
constexpr UINT kQueryStateMessage = WM_APP + 2;
// Holds the worker as HoldWorkerForTesting asked (no parameters; the worker
// takes the hold from the plane, so a stray one holds nothing).
constexpr UINT kHoldWorkerMessage = WM_APP + 3;
// Whether the lens bitmap is refused, as when memory runs out.
std::atomic<bool> sLensBitmapFails{false};
// Whether a window with an empty window region gets no paint, as on Windows.
std::atomic<bool> sPaintsClippedToRegion{false};

// Windows clips the update region to the window region, so a window whose
// region is empty has no update region and is never sent WM_PAINT; Wine 8
// keeps the update region and paints it all the same.
bool PaintClippedAway(HWND window) {
    if (!sPaintsClippedToRegion.load()) {
        return false;
    }
    struct RegionDeleter {
        void operator()(HRGN region) const noexcept { DeleteObject(region); }
    };
    const std::unique_ptr<std::remove_pointer_t<HRGN>, RegionDeleter> region(
        CreateRectRgn(0, 0, 0, 0));
    return region && GetWindowRgn(window, region.get()) == NULLREGION;
}
#endif

constexpr char kSourceFile[] = "vesk/highlights/src/win/MagnifierPlane";

void LogDebug(int line, const char* function, const std::string& text) {
    const vesk::util::default_logger_hold hold;
    if (spdlog::logger* logger = hold.get()) {
        logger->log(spdlog::source_loc{kSourceFile, line, function}, spdlog::level::debug, "{}",
                    text);
    }
}

void LogError(int line, const char* function, const std::string& text) {
    const vesk::util::default_logger_hold hold;
    if (spdlog::logger* logger = hold.get()) {
        logger->log(spdlog::source_loc{kSourceFile, line, function}, spdlog::level::err, "{}",
                    text);
    }
}

// The redraw timers of the timed frame: timer id to plane. Worker threads
// only; locked because two workers can overlap while one ends.
std::mutex sTimerPlanesMutex;
std::map<UINT_PTR, std::weak_ptr<MagnifierPlane>> sTimerPlanes;
// Counts the frame redraws of the timed redraw, up to its limit.
std::atomic<int> sRedrawCounter{kRedrawLimit};

// A 32-bit bottom-up DIB section of width x height on dc, zeroed; empty when
// it cannot be made.
HBITMAP CreateBitmapSection(HDC dc, int width, int height, uint32_t** bits) {
    *bits = nullptr;
    if (dc == nullptr || width <= 0 || height <= 0) {
        return nullptr;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* raw = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
    if (bitmap == nullptr || raw == nullptr) {
        if (bitmap != nullptr) {
            DeleteObject(bitmap);
        }
        return nullptr;
    }
    std::memset(raw, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    *bits = static_cast<uint32_t*>(raw);
    return bitmap;
}

// trunc(value + delta) summed in single precision, kept inside LONG.
LONG AddInSinglePrecision(LONG value, int delta) {
    const float sum = static_cast<float>(value) + static_cast<float>(delta);
    const float limit = 2147483520.0f;  // the largest float below 2^31
    return static_cast<LONG>(std::trunc(std::clamp(sum, -limit, limit)));
}

int MonitorMinSideOf(const RECT& rect) {
    return std::min(rect.bottom - rect.top, rect.right - rect.left);
}

// Whether a WM_PAINT is coming: the window has an update region.
bool PaintDue(HWND window) {
#ifdef VESK_HIGHLIGHTS_TESTING
    if (PaintClippedAway(window)) {
        return false;
    }
#endif
    return GetUpdateRect(window, nullptr, FALSE) != FALSE;
}

}  // namespace

void MagnifierPlane::BitmapDeleter::operator()(HBITMAP bitmap) const noexcept {
    DeleteObject(bitmap);
}

std::shared_ptr<MagnifierPlane> MagnifierPlane::GetInstance() {
    return PlaneInstance<MagnifierPlane>::Get([] { return std::make_shared<MagnifierPlane>(); });
}

MagnifierPlane::MagnifierPlane() {
    mLensWork.SetDivider(kLensDivider);
    mLensWork.SetDiameter(400);
    mLensWork.SetMode(kLensModeUpscale2x);
}

MagnifierPlane::~MagnifierPlane() {
    // The worker holds the plane while it runs, so by now it has ended or
    // never started; the handshake returns at once then.
    DestroySync();
}

bool MagnifierPlane::IsActive() {
    return mActive.load();
}

bool MagnifierPlane::ShowSync(DisplaysPtr displays, double sizePercent, unsigned colour) {
    HighlightPosition::Instance().SetDisplays(displays);
    mColor.store(colour);
    if (mActive.load()) {
        return true;
    }
    std::shared_ptr<MagnifierPlane> self = shared_from_this();
    mHandshake.Start(kStartWait, [&](std::uint64_t ticket) {
        mLastTicket = ticket;
        // Raises the thread library's error to the caller when no thread can
        // be made.
        std::thread worker(MagnifierThreadEntry, self, ticket, std::move(displays), sizePercent);
        worker.detach();
    });
    return mActive.load();
}

bool MagnifierPlane::UpdatePositionDelta(bool, int dx, int dy) {
    const HWND window = mWindow.load();
    // Without a window the post would land in the caller's own queue.
    if (window == nullptr) {
        return false;
    }
    // The rule is the single move's, so it goes before the adding.
    if (dy > kMaxMoveDy) {
        return true;
    }
    return PostPlaneMove(mMoves, window, WM_MAGNIFIER_UPDATE_POSITION_DELTA_EVENT, dx, dy) != FALSE;
}

void MagnifierPlane::SetSize(double sizePercent) {
    // The geometry belongs to the worker: it takes the size when it paints.
    // The size does not travel in a message, which any process could post.
    const HWND window = mWindow.load();
    if (window == nullptr) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mRequestedSizeMutex);
        mRequestedSize = sizePercent;
    }
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE);
}

void MagnifierPlane::DestroySync() {
    if (mLastTicket != 0) {
        mEndRequest.Request(mLastTicket, mWindow.load(), WM_MAGNIFIER_SHUTDOWN_EVENT);
    }
    mHandshake.WaitUntil(kEndWait, [this] { return !mActive.load(); });
}

#ifdef VESK_HIGHLIGHTS_TESTING
bool MagnifierPlane::QueryStateForTesting(StateForTesting& state, bool withLensPixels) {
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(mWindow.load(), kQueryStateMessage, withLensPixels ? 1 : 0, 0,
                            SMTO_BLOCK, 5000, &result) == 0 ||
        result != 1) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mStateForTestingMutex);
    state = mStateForTesting;
    return true;
}

void MagnifierPlane::SetLensBitmapFailsForTesting(bool fails) {
    sLensBitmapFails.store(fails);
}

std::chrono::steady_clock::time_point MagnifierPlane::EndTakenAtForTesting() const {
    return std::chrono::steady_clock::time_point(
        std::chrono::steady_clock::duration(mEndTakenAt.load()));
}

bool MagnifierPlane::HoldWorkerForTesting(std::shared_future<void> release, bool untilEnd) {
    const HWND window = mWindow.load();
    if (window == nullptr) {
        return false;
    }
    std::future<void> holding;
    {
        std::lock_guard<std::mutex> lock(mStateForTestingMutex);
        mHoldForTesting.emplace();
        mHoldForTesting->release = std::move(release);
        mHoldForTesting->untilEnd = untilEnd;
        mHoldForTesting->ticket = mLastTicket;
        holding = mHoldForTesting->held.get_future();
    }
    return PostMessageW(window, kHoldWorkerMessage, 0, 0) &&
           holding.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

void MagnifierPlane::HoldForTestingOnWorker() {
    std::optional<HoldForTesting> hold;
    {
        std::lock_guard<std::mutex> lock(mStateForTestingMutex);
        hold.swap(mHoldForTesting);
    }
    if (!hold) {
        return;
    }
    hold->held.set_value();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (hold->release.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready &&
           !(hold->untilEnd && mEndRequest.IsRequested(hold->ticket)) &&
           std::chrono::steady_clock::now() < deadline) {
    }
}

void MagnifierPlane::SetPaintsClippedToRegionForTesting(bool clipped) {
    sPaintsClippedToRegion.store(clipped);
}
#endif

void MagnifierThreadEntry(std::shared_ptr<MagnifierPlane> plane, std::uint64_t ticket,
                          DisplaysPtr displays, double sizePercent) {
    // Ends the run after everything below; only then may a new start reuse
    // the plane's state.
    WorkerHandshake::RunScope run(plane->mHandshake, ticket);
    if (plane->mEndRequest.IsRequested(ticket)) {
        // Ended before this thread got to run (its start gave up waiting for
        // it): it shows nothing.
        return;
    }
    try {
        plane->ThreadFunction(ticket, std::move(displays), kLensModeUpscale2x, 1, kLensDivider,
                              sizePercent);
    } catch (const std::exception& e) {
        LogError(__LINE__, "Highlights::MagnifierThreadEntry",
                 std::string("Magnifier plane worker failed: ") + e.what());
        // A start that failed early is reported at the run's end.
        plane->EndWorker();
    }
    // The worker's reference goes last: the plane may end here.
}

void MagnifierPlane::ThreadFunction(std::uint64_t ticket, DisplaysPtr displays, int mode,
                                    int /*flag*/, int divider, double sizePercent) {
    LogDebug(__LINE__, "Highlights::MagnifierPlane::ThreadFunction",
             "Magnifier plane worker thread started");
    utils::set_current_thread_name("Magnifier plane worker");
    mMoves.Clear();
    mActive.store(true);

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &MagnifierPlane::WndProc;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(6));
    windowClass.lpszClassName = kClassName;
    if (RegisterClassExW(&windowClass) == 0) {
        mActive.store(false);
        mHandshake.Report(ticket);
        return;
    }
    {
        // A size meant for an earlier worker's lens.
        std::lock_guard<std::mutex> lock(mRequestedSizeMutex);
        mRequestedSize.reset();
    }

    mDisplays = std::move(displays);
    if (mDisplays) {
        mDisplays->refresh();
    }
    mCenter = HighlightPosition::Instance().GetStartPoint();
    if (HighlightPosition::Instance().IsSyncSystemCursor()) {
        HighlightPosition::Instance().PlaceCursor(mCenter);
    }

    const RECT bounds = mDisplays ? mDisplays->bounds() : RECT{};
    const HWND window = CreateWindowExW(
        kExtendedStyle, kClassName, kClassName, WS_POPUP | WS_VISIBLE, bounds.left, bounds.top,
        bounds.right - bounds.left, bounds.bottom - bounds.top, nullptr, nullptr, nullptr, nullptr);
    if (window == nullptr) {
        // The class goes too, or every later start would fail to register it.
        UnregisterClassW(kClassName, nullptr);
        mActive.store(false);
        mHandshake.Report(ticket);
        return;
    }
    mWindow.store(window);
    mEndStepsDone = false;
    mPaintCount = 0;
    const LONG style = GetWindowLongW(window, GWL_EXSTYLE);
    SetWindowLongW(window, GWL_EXSTYLE, (style & ~kEdgeStyles) | static_cast<LONG>(kExtendedStyle));
    SetWindowPos(window, nullptr, bounds.left, bounds.top, 0, 0, kFrameChangedFlags);

    mGeneration = mGenerationDrawn = 0;
    mBuffersReady = false;
    mFailedDiameter = 0;
    mDivider = divider;
    mSizePercent = sizePercent;
    mLensWork.SetDivider(mDivider);

    mCurrentScreenIndex = PlacePointOnScreens(mCenter, mDisplays);
    if (mCurrentScreenIndex == -1) {
        mCurrentScreenIndex = 0;
    }
    HighlightPosition::Instance().NudgeSystemCursor();

    mLensWork.SetDiameter(DiameterOnMonitor(mCurrentScreenIndex));
    mLensWork.SetMode(mode);
    mLensWork.ApplyGeometry();

    PositionStep();
    Capture();
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE);

    mHandshake.Report(ticket);

    MSG message;
    for (;;) {
        // The ticket stays with this run: an end names the start it ends.
        const PlaneEndRequest::Next next = mEndRequest.WaitForMessage(ticket, message);
        if (next == PlaneEndRequest::Next::End) {
            EndOnRequest();
            break;
        }
        if (next == PlaneEndRequest::Next::Quit) {
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    EndWorker();
}

void MagnifierPlane::EndWorker() {
    // A class cannot be unregistered while a window of it exists, and a class
    // left registered fails every later start. The window is still there when
    // the worker failed or its loop ended without a shutdown.
    const HWND window = mWindow.load();
    if (window != nullptr && IsWindow(window)) {
        // WM_DESTROY runs the end steps.
        DestroyWindow(window);
    }
    mMoves.Clear();
    StopRedrawTimer();
    mCaptureBitmap.reset();
    mCapture.Release();
    mLensBitmap.reset();
    mLens.Release();
    mLensWork.ReleaseBuffers();
    mBuffersReady = false;
    mDisplays.reset();
    {
        std::lock_guard<std::mutex> lock(mRequestedSizeMutex);
        mRequestedSize.reset();
    }
    UnregisterClassW(kClassName, nullptr);
    // Logged before the end is reported: once DestroySync returns, the
    // worker no longer touches the logger its caller may replace.
    LogDebug(__LINE__, "Highlights::MagnifierPlane::ThreadFunction",
             "Magnifier plane worker thread stopped");
    mHandshake.Update([this] {
        mWindow.store(nullptr);
        mActive.store(false);
    });
}

int MagnifierPlane::MonitorMinSide(int index) const {
    if (!mDisplays) {
        return 0;
    }
    return MonitorMinSideOf(mDisplays->get_monitor(static_cast<std::size_t>(index)).rcMonitor);
}

int MagnifierPlane::DiameterOnMonitor(int index) const {
    if (!mDisplays) {
        return 0;
    }
    const RECT rect = mDisplays->get_monitor(static_cast<std::size_t>(index)).rcMonitor;
    return LensDiameterFor(rect.right - rect.left, rect.bottom - rect.top, mSizePercent);
}

void MagnifierPlane::PositionStep() {
    mPositionPending = false;
    const HWND window = mWindow.load();
    if (mDisplays) {
        mDisplays->refresh();
    }
    const int index = ScreenIndexFromPoint(mCenter, mDisplays);
    if (index == -1) {
        mCenter = NearestPointOnScreens(mCenter, mDisplays);
    } else if (index != mCurrentScreenIndex) {
        mCurrentScreenIndex = index;
        mLensWork.SetDiameter(DiameterOnMonitor(index));
        ++mGeneration;
    }

    const int diameter = mLensWork.Diameter();
    const int lensCenter = mLensWork.LensCenter();
    mSourcePoint = POINT{0, 0};
    mWindowSize = SIZE{diameter, diameter};
    mWindowRect.left = mCenter.x - lensCenter;
    mWindowRect.top = mCenter.y - lensCenter;
    mWindowRect.right = mWindowRect.left + diameter;
    mWindowRect.bottom = mWindowRect.top + diameter;
    MoveWindow(window, mWindowRect.left, mWindowRect.top, diameter, diameter, TRUE);

    if (mDisplays && mDisplays->single_display_restriction()) {
        RECT windowRect{};
        GetWindowRect(window, &windowRect);
        const RECT area = mDisplays->configured_area();
        RECT visible{};
        HRGN region = nullptr;
        if (IntersectRect(&visible, &windowRect, &area)) {
            region =
                CreateRectRgn(visible.left - windowRect.left, visible.top - windowRect.top,
                              visible.right - windowRect.left, visible.bottom - windowRect.top);
        } else {
            region = CreateRectRgn(0, 0, 0, 0);
        }
        // The window owns the region once it is set.
        if (region != nullptr && SetWindowRgn(window, region, TRUE) == 0) {
            DeleteObject(region);
        }
    }
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE);
    if (HighlightPosition::Instance().IsSyncSystemCursor()) {
        HighlightPosition::Instance().PlaceCursor(
            POINT{(mWindowRect.left + mWindowRect.right) / 2,
                  (mWindowRect.top + mWindowRect.bottom) / 2});
    }
}

void MagnifierPlane::Capture() {
    ScreenDc screen;
    mCaptureRect = mDisplays ? mDisplays->selected_bounds() : RECT{};
    mCaptureOrigin = POINT{mCaptureRect.left, mCaptureRect.top};
    mCapture.Release();
    mCaptureBitmap.reset();
    // With no monitor included the rectangle is inverted: nothing to take.
    const long long width = static_cast<long long>(mCaptureRect.right) - mCaptureRect.left;
    const long long height = static_cast<long long>(mCaptureRect.bottom) - mCaptureRect.top;
    if (screen.dc == nullptr || width <= 0 || height <= 0 || width > INT32_MAX ||
        height > INT32_MAX) {
        return;
    }
    uint32_t* bits = nullptr;
    HBITMAP bitmap =
        CreateBitmapSection(screen.dc, static_cast<int>(width), static_cast<int>(height), &bits);
    if (bitmap == nullptr) {
        return;
    }
    mCaptureBitmap.reset(bitmap);
    mCapture.Attach(static_cast<int32_t>(width), static_cast<int32_t>(height), bits);
    MemoryDc memory(screen.dc);
    if (memory.dc != nullptr) {
        Selection selected(memory.dc, bitmap);
        BitBlt(memory.dc, 0, 0, static_cast<int>(width), static_cast<int>(height), screen.dc,
               mCaptureOrigin.x, mCaptureOrigin.y, SRCCOPY);
    }
}

void MagnifierPlane::BuildBuffers() {
    {
        ScreenDc screen;
        mLensWork.AllocateBuffers();
        mLens.Release();
        mLensBitmap.reset();
        uint32_t* bits = nullptr;
        const int diameter = mLensWork.Diameter();
        HBITMAP bitmap = CreateBitmapSection(screen.dc, diameter, diameter, &bits);
#ifdef VESK_HIGHLIGHTS_TESTING
        if (bitmap != nullptr && sLensBitmapFails.load()) {
            DeleteObject(bitmap);
            bitmap = nullptr;
        }
#endif
        if (bitmap != nullptr) {
            mLensBitmap.reset(bitmap);
            mLens.Attach(diameter, diameter, bits);
        }
    }
    mBuffersReady = mLensWork.IsReady(mLens);
    if (!mBuffersReady) {
        // The next paint tries again; one line per size is enough.
        const int diameter = mLensWork.Diameter();
        if (diameter != mFailedDiameter) {
            mFailedDiameter = diameter;
            LogError(__LINE__, "Highlights::MagnifierPlane::BuildBuffers",
                     utils::string::format("Magnifier plane: no lens buffers for a diameter of %d "
                                           "pixels",
                                           diameter));
        }
        return;
    }
    mFailedDiameter = 0;
    if (mTimedRedraw) {
        sRedrawCounter.store(1);
        StopRedrawTimer();
        mTimerId = SetTimer(nullptr, 0, kRedrawPeriodMs, &MagnifierPlane::RedrawTimerProc);
        if (mTimerId != 0) {
            std::lock_guard<std::mutex> lock(sTimerPlanesMutex);
            sTimerPlanes.emplace(mTimerId, weak_from_this());
        }
    } else {
        sRedrawCounter.store(kRedrawLimit);
    }
    mLensWork.DrawFrame(kLensRingWidth, mRoundLens.load(), mColor.load(),
                        MonitorMinSide(mCurrentScreenIndex));
}

void MagnifierPlane::StopRedrawTimer() {
    if (mTimerId == 0) {
        return;
    }
    KillTimer(nullptr, mTimerId);
    {
        std::lock_guard<std::mutex> lock(sTimerPlanesMutex);
        sTimerPlanes.erase(mTimerId);
    }
    mTimerId = 0;
}

void CALLBACK MagnifierPlane::RedrawTimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    try {
        std::shared_ptr<MagnifierPlane> plane;
        {
            std::lock_guard<std::mutex> lock(sTimerPlanesMutex);
            const auto found = sTimerPlanes.find(id);
            if (found != sTimerPlanes.end()) {
                plane = found->second.lock();
            }
        }
        if (plane && sRedrawCounter.load() <= kRedrawLimit) {
            sRedrawCounter.fetch_add(1);
            plane->mLensWork.DrawFrame(kLensRingWidth, plane->mRoundLens.load(),
                                       plane->mColor.load(),
                                       plane->MonitorMinSide(plane->mCurrentScreenIndex));
            RedrawWindow(plane->mWindow.load(), nullptr, nullptr, RDW_INVALIDATE);
            return;
        }
        KillTimer(nullptr, id);
        std::lock_guard<std::mutex> lock(sTimerPlanesMutex);
        sTimerPlanes.erase(id);
        if (plane && plane->mTimerId == id) {
            plane->mTimerId = 0;
        }
    } catch (const std::exception& e) {
        LogError(__LINE__, "Highlights::MagnifierPlane::RedrawTimerProc", e.what());
    }
}

void MagnifierPlane::Paint() {
    // Before BeginPaint: the position step moves and invalidates the window,
    // and BeginPaint then takes that invalid area with this paint.
    SettlePosition();
    const HWND window = mWindow.load();
    PaintScope painting(window);
    const HDC paintDc = painting.dc;
    {
        MemoryDc memory(paintDc);
        ApplyRequestedSize();
        if (mGeneration != mGenerationDrawn) {
            mGenerationDrawn = mGeneration;
            mBuffersReady = false;
            mLensWork.ApplyGeometry();
        }
        if (!mBuffersReady && mLensWork.Diameter() > 0 && mLensWork.WorkSize() > 0) {
            BuildBuffers();
        }
        if (mLensWork.Mode() != kLensModeNone && mBuffersReady && memory.dc != nullptr) {
            mLensWork.Render(mCapture, mCaptureOrigin.x, mCaptureRect.bottom, mCenter.x, mCenter.y,
                             mRoundLens.load(), mLens);
            mDrawnCenter = mCenter;
            ++mPaintCount;
            Selection selected(memory.dc, mLensBitmap.get());
            POINT destination{mWindowRect.left, mWindowRect.top};
            BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            UpdateLayeredWindow(window, paintDc, &destination, &mWindowSize, memory.dc,
                                &mSourcePoint, 0, &blend, ULW_ALPHA);
        }
    }
}

void MagnifierPlane::ApplyRequestedSize() {
    std::optional<double> requested;
    {
        std::lock_guard<std::mutex> lock(mRequestedSizeMutex);
        requested.swap(mRequestedSize);
    }
    if (requested) {
        ApplySize(*requested);
    }
}

void MagnifierPlane::ApplySize(double sizePercent) {
    mSizePercent = sizePercent;
    mLensWork.SetDiameter(DiameterOnMonitor(mCurrentScreenIndex));
    ++mGeneration;
}

void MagnifierPlane::HandleMove(WPARAM wParam, LPARAM lParam) {
    const MoveDelta pending = mMoves.Take();
    int dx = pending.dx;
    int dy = pending.dy;
    // A move message posted from elsewhere carries its own delta, under the
    // single move's rule.
    const int ownDx = DeltaFromParam(wParam);
    const int ownDy = DeltaFromParam(static_cast<std::uint64_t>(lParam));
    if (ownDy <= kMaxMoveDy) {
        dx = AddDeltas(dx, ownDx);
        dy = AddDeltas(dy, ownDy);
    }
    MoveBy(dx, dy);
}

void MagnifierPlane::MoveBy(int dx, int dy) {
    mCenter.x = AddInSinglePrecision(mCenter.x, dx);
    mCenter.y = AddInSinglePrecision(mCenter.y, dy);
    mPositionPending = true;
    const HWND window = mWindow.load();
    if (PaintDue(window)) {
        // That paint places the window before it draws: one position step
        // per frame, however many moves come before it.
        return;
    }
    // No paint is coming, as for a lens wholly outside the configured area,
    // whose window region is empty (Windows clips the update region to it):
    // the window, its region and the cursor follow the moves all the same,
    // or the lens could never come back. The step invalidates the window, so
    // a lens that shows gets its frame at the next paint.
    PositionStep();
}

void MagnifierPlane::SettlePosition() {
    if (mPositionPending) {
        PositionStep();
    }
}

void MagnifierPlane::EndOnRequest() {
    const MoveDelta pending = mMoves.Take();
    if (pending.dx != 0 || pending.dy != 0) {
        MoveBy(pending.dx, pending.dy);
    }
    const HWND window = mWindow.load();
    if (window != nullptr && IsWindow(window)) {
        Shutdown(window);
    }
}

void MagnifierPlane::Shutdown(HWND window) {
#ifdef VESK_HIGHLIGHTS_TESTING
    mEndTakenAt = std::chrono::steady_clock::now().time_since_epoch().count();
#endif
    // The point stored is on the screens, as after a move's position step.
    SettlePosition();
    DestroyWindow(window);
}

void MagnifierPlane::EndSteps() {
    mEndStepsDone = true;
    if (mPositionPending && ScreenIndexFromPoint(mCenter, mDisplays) == -1) {
        // Moves taken since the last frame: the point stored is on the
        // screens all the same (the window itself is going).
        mCenter = NearestPointOnScreens(mCenter, mDisplays);
    }
    mPositionPending = false;
    HighlightPosition::Instance().SetPoint(mCenter);
    mCaptureBitmap.reset();
    mCapture.Release();
    mLensBitmap.reset();
    mLens.Release();
    mBuffersReady = false;
}

#ifdef VESK_HIGHLIGHTS_TESTING
void MagnifierPlane::FillStateForTesting(StateForTesting& state, bool withLensPixels) {
    // Only reads: a query that placed the window would hide a window that
    // does not follow the moves by itself.
    state.center = mCenter;
    state.drawnCenter = mDrawnCenter;
    state.paintCount = mPaintCount;
    state.windowRect = mWindowRect;
    state.diameter = mLensWork.Diameter();
    state.workSize = mLensWork.WorkSize();
    state.screenIndex = mCurrentScreenIndex;
    state.color = mColor.load();
    state.buffersReady = mBuffersReady;
    state.generationDrawn = mGeneration == mGenerationDrawn;
    state.captureRect = mCaptureRect;
    state.captureBitmap = mCaptureBitmap.get();
    state.captureWidth = mCapture.width;
    state.captureHeight = mCapture.height;
    state.lensSize = mLens.IsEmpty() ? 0 : mLens.width;
    state.lensPixels.clear();
    if (withLensPixels && !mLens.IsEmpty()) {
        state.lensPixels.assign(mLens.pixels,
                                mLens.pixels + static_cast<size_t>(mLens.width) * mLens.height);
    }
}
#endif

LRESULT CALLBACK MagnifierPlane::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        if (const std::shared_ptr<MagnifierPlane> plane =
                PlaneInstance<MagnifierPlane>::Current()) {
            return plane->HandleMessage(window, message, wParam, lParam);
        }
        // Without its plane the window can only end.
        if (message == WM_ERASEBKGND) {
            return 1;
        }
        if (message == WM_PAINT) {
            ValidateRect(window, nullptr);
            return 0;
        }
        if (message == WM_MAGNIFIER_SHUTDOWN_EVENT) {
            DestroyWindow(window);
            return 0;
        }
        if (message == WM_DESTROY) {
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    } catch (const std::exception& e) {
        LogError(__LINE__, "Highlights::MagnifierPlane::WndProc", e.what());
        return 0;
    }
}

LRESULT MagnifierPlane::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND) {
        return 1;
    }
    if (message == WM_PAINT) {
#ifdef VESK_HIGHLIGHTS_TESTING
        if (PaintClippedAway(window)) {
            ValidateRect(window, nullptr);
            return 0;
        }
#endif
        Paint();
        return 0;
    }
    if (message == WM_MAGNIFIER_UPDATE_POSITION_DELTA_EVENT) {
        HandleMove(wParam, lParam);
        return 0;
    }
    if (message == WM_MAGNIFIER_SHUTDOWN_EVENT) {
        Shutdown(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        // Whatever ends the window -- the end request, WM_CLOSE, Alt+F4,
        // WM_QUIT to the worker -- passes here.
        if (window == mWindow.load() && !mEndStepsDone) {
            EndSteps();
        }
        PostQuitMessage(0);
        return 0;
    }
#ifdef VESK_HIGHLIGHTS_TESTING
    if (message == kQueryStateMessage) {
        std::lock_guard<std::mutex> lock(mStateForTestingMutex);
        FillStateForTesting(mStateForTesting, wParam != 0);
        return 1;
    }
    if (message == kHoldWorkerMessage) {
        HoldForTestingOnWorker();
        return 0;
    }
#endif
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace Highlights
