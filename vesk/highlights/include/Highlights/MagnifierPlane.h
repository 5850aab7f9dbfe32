#pragma once

// The magnifier and the pointer dot: a round lens that shows the screen
// around the highlight point enlarged twice inside a black and a coloured
// ring, or a soft dot in the highlight colour. The window is a square of the
// lens's size centred on the point; it is moved, not redrawn over the whole
// screen. The screen is captured once when the worker starts, so the lens
// magnifies a still picture.
//
// The main thread calls the operations; a detached worker thread owns the
// window, the capture and every buffer, and is reached only by posting
// messages to its window. Moves are added up while one move message is
// pending (MoveAccumulator); the worker moves the centre when it takes them,
// and places the window, its region and the cursor (the position step) at
// once when no paint is coming, else first thing in that paint: once per
// frame while the lens shows, and for every batch of moves while its region
// is empty and no paint comes at all. The end is a request the worker tests
// before each message (PlaneEndRequest), so nothing queued delays it. The
// pixel work itself is MagnifierLens.

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <GraphicUtils/ImageBitsRef.h>
#include <Highlights/MagnifierLens.h>
#include <Highlights/MagnifyingPlaneApi.h>
#include <Highlights/MoveAccumulator.h>
#include <Highlights/PlaneEndRequest.h>
#include <Highlights/PlaneMessages.h>
#include <Highlights/ScreenGeometry.h>
#include <Highlights/WorkerHandshake.h>

namespace Highlights {

class MagnifierPlane : public MagnifyingPlaneApi,
                       public std::enable_shared_from_this<MagnifierPlane> {
public:
    // The one plane: the existing one, or a new inactive one.
    static std::shared_ptr<MagnifierPlane> GetInstance();

    MagnifierPlane();
    ~MagnifierPlane() override;
    MagnifierPlane(const MagnifierPlane&) = delete;
    MagnifierPlane& operator=(const MagnifierPlane&) = delete;

    bool IsActive() override;
    // Takes the colour (and hands the displays to the pointer position)
    // whether or not the plane shows; starts the worker when it does not and
    // waits up to 2 seconds for its window. Whether the plane shows.
    bool ShowSync(DisplaysPtr displays, double sizePercent, unsigned colour) override;
    // Adds the move to the pending sum (a move whose dy is above 1000 is
    // dropped whole) and posts the move message when none is pending; false
    // without a window or when that post failed (the move then goes with the
    // next one).
    bool UpdatePositionDelta(bool ignored, int dx, int dy) override;
    // A new lens size in percent of the monitor's smaller side: kept for the
    // worker, which applies it when it paints the invalidated window next.
    void SetSize(double sizePercent) override;
    // Ends the window and waits up to 5 seconds for the worker.
    void DestroySync() override;

#ifdef VESK_HIGHLIGHTS_TESTING
    // Only the tests' builds of the plane have these: the state query is a
    // private window message that any process on the desktop could post.

    // What the tests read of a running lens, gathered on the worker.
    struct StateForTesting {
        POINT center{};
        // The centre of the last frame drawn, and how many were drawn.
        POINT drawnCenter{};
        int paintCount = 0;
        RECT windowRect{};
        int diameter = 0;
        int workSize = 0;
        int screenIndex = -1;
        unsigned color = 0;
        bool buffersReady = false;
        bool generationDrawn = false;
        RECT captureRect{};
        HBITMAP captureBitmap = nullptr;
        int captureWidth = 0;
        int captureHeight = 0;
        // The lens bitmap as last rendered (rows bottom-up).
        int lensSize = 0;
        std::vector<uint32_t> lensPixels;
    };
    // False when no window answers within 5 seconds. Without the lens
    // pixels the query is light enough to poll a running lens.
    bool QueryStateForTesting(StateForTesting& state, bool withLensPixels = true);
    // From now on the lens bitmap cannot be made (as when memory runs out),
    // or can again.
    static void SetLensBitmapFailsForTesting(bool fails);
    // When the worker last turned to an end (the request or the Shutdown
    // message), before its window's teardown; the clock's epoch when never.
    std::chrono::steady_clock::time_point EndTakenAtForTesting() const;
    // Keeps the worker busy inside one message, as a long paint would, until
    // release is ready or, with untilEnd, the end of the running start is
    // asked for (at most 30 seconds). Returns once the worker is held; false
    // when it was not within 10 seconds.
    bool HoldWorkerForTesting(std::shared_future<void> release, bool untilEnd);
    // From now on a lens whose window region is empty has no update region
    // and gets no paint, as on Windows, which clips the update region to the
    // window region (Wine 8 does not); or it is painted again.
    static void SetPaintsClippedToRegionForTesting(bool clipped);
#endif

private:
    struct BitmapDeleter {
        void operator()(HBITMAP bitmap) const noexcept;
    };
    using BitmapHandle = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter>;

    friend void MagnifierThreadEntry(std::shared_ptr<MagnifierPlane> plane, std::uint64_t ticket,
                                     DisplaysPtr displays, double sizePercent);
    static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static void CALLBACK RedrawTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

    void ThreadFunction(std::uint64_t ticket, DisplaysPtr displays, int mode, int flag, int divider,
                        double sizePercent);
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void EndWorker();
    int MonitorMinSide(int index) const;
    int DiameterOnMonitor(int index) const;
    void PositionStep();
    void Capture();
    void Paint();
    void BuildBuffers();
    void ApplySize(double sizePercent);
    void HandleMove(WPARAM wParam, LPARAM lParam);
    void MoveBy(int dx, int dy);
    // The position step for the moves taken since the last one.
    void SettlePosition();
    void EndOnRequest();
    void Shutdown(HWND window);
    void EndSteps();
    void StopRedrawTimer();
    void ApplyRequestedSize();
#ifdef VESK_HIGHLIGHTS_TESTING
    void FillStateForTesting(StateForTesting& state, bool withLensPixels);
    void HoldForTestingOnWorker();
#endif

    // Main thread and worker.
    std::atomic<bool> mActive{false};
    std::atomic<HWND> mWindow{nullptr};
    std::atomic<unsigned> mColor{0};
    WorkerHandshake mHandshake;
    MoveAccumulator mMoves;
    PlaneEndRequest mEndRequest;
    // Main thread: the ticket of the last start, the one an end ends.
    std::uint64_t mLastTicket = 0;
    // SetSize's size until the worker takes it.
    std::mutex mRequestedSizeMutex;
    std::optional<double> mRequestedSize;

    // Worker only, while it runs.
    // Moves taken that the window does not follow yet.
    bool mPositionPending = false;
    bool mEndStepsDone = true;
    POINT mDrawnCenter{};
    int mPaintCount = 0;
    UINT_PTR mTimerId = 0;
    POINT mCenter{};
    POINT mCaptureOrigin{};
    int mDivider = kLensDivider;
    double mSizePercent = 0.0;
    int mGeneration = 0;
    int mGenerationDrawn = 0;
    bool mBuffersReady = false;
    RECT mWindowRect{};
    BitmapHandle mCaptureBitmap;
    GraphicUtils::ImageBitsRef mCapture;
    BitmapHandle mLensBitmap;
    GraphicUtils::ImageBitsRef mLens;
    MagnifierLens mLensWork;
    POINT mSourcePoint{};
    SIZE mWindowSize{};
    RECT mCaptureRect{};
    DisplaysPtr mDisplays;
    int mCurrentScreenIndex = -1;
    // The diameter whose buffers last failed to build, 0 when none did: the
    // failure is logged once, not at every paint that tries again.
    int mFailedDiameter = 0;

#ifdef VESK_HIGHLIGHTS_TESTING
    // Guards the state gathered for a query and the hold asked for.
    std::mutex mStateForTestingMutex;
    StateForTesting mStateForTesting;
    // HoldWorkerForTesting's hold until the worker takes it.
    struct HoldForTesting {
        std::shared_future<void> release;
        bool untilEnd = false;
        std::uint64_t ticket = 0;
        std::promise<void> held;
    };
    std::optional<HoldForTesting> mHoldForTesting;
    // Steady-clock ticks when the worker last turned to an end.
    std::atomic<std::int64_t> mEndTakenAt{0};
#endif
};

// The worker thread's entry: the lens in the upscale mode, divider 20.
// ticket is the start's, for the worker's report.
void MagnifierThreadEntry(std::shared_ptr<MagnifierPlane> plane, std::uint64_t ticket,
                          DisplaysPtr displays, double sizePercent);

}  // namespace Highlights
