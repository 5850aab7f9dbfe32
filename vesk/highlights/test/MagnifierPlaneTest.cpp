/*
 * Tests the MagnifierPlane singleton end to end. ShowSync starts a worker thread that owns a
 * layered overlay window. The tests read the worker's state by polling QueryStateForTesting, move
 * the highlight point with UpdatePositionDelta, and end it with DestroySync, which TearDown always
 * calls. The fixture stubs HighlightPosition's platform so that no real pointer moves.
 * MagnifierPositionStepTest also records each setCursorPos call in a CursorPlacements, which can
 * hold the worker inside a position step so the tests can count those steps.
 */
#include <Highlights/MagnifierPlane.h>

#include <Highlights/HighlightPosition.h>
#include <nollard/testing/log_capture.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "HighlightsTestSupport.h"

namespace Highlights {
namespace {

using State = MagnifierPlane::StateForTesting;
using Testing::MakeDisplays;

// The tests use this both as the class name and as the window title in FindWindowW, and register
// it themselves to make ShowSync fail.
constexpr wchar_t kClassName[] = L"Magnifier_OverlayWindow";

// The words are these colours as opaque lens pixels: the COLORREF's red and blue bytes change
// places and alpha 0xFF is added, so red 0x000000FF reads 0xFFFF0000.
constexpr unsigned kRed = 0x000000FF;   // as a COLORREF
constexpr unsigned kBlue = 0x00FF0000;  // as a COLORREF
constexpr uint32_t kRedWord = 0xFFFF0000u;
constexpr uint32_t kBlueWord = 0xFF0000FFu;

// The lens pixels are stored in rows of lensSize pixels, one row after another, so the index is y
// * lensSize + x.
uint32_t LensPixel(const State& state, int x, int y) {
    return state.lensPixels.at(static_cast<size_t>(y) * state.lensSize + x);
}

// Each search restarts one character after the last match, so overlapping matches count: "aa" in
// "aaa" gives 2.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class MagnifierPlaneTest : public ::testing::Test {
protected:
    // HighlightPosition is process-wide, so every test starts from a reset instance with a stubbed
    // pointer at (10, 10) and input that always succeeds.
    void SetUp() override {
        position().ResetForTesting();
        HighlightPosition::Platform platform;
        platform.getCursorPos = [](POINT& p) {
            p = POINT{10, 10};
            return true;
        };
        platform.sendInput = [](const INPUT&) { return 1u; };
        position().SetPlatformForTesting(platform);
        // A Wine process cannot move the real pointer; keep the lens off it.
        position().SetSyncSystemCursor(false);
    }
    // The bitmap failure switch is static, so it is cleared before anything else and cannot leak
    // into the next test; the plane is destroyed before the platform stubs are removed.
    void TearDown() override {
        MagnifierPlane::SetLensBitmapFailsForTesting(false);
        if (plane) {
            plane->DestroySync();
            EXPECT_FALSE(plane->IsActive());
        }
        plane.reset();
        position().SetPlatformForTesting({});
        position().ResetForTesting();
    }
    static HighlightPosition& position() { return HighlightPosition::Instance(); }

    // Polls the worker's state until done() holds; generous for a loaded
    // machine.
    bool WaitFor(const std::function<bool(const State&)>& done, State& state) {
        // The loop polls every 10 ms until a 20-second deadline. On a timeout it returns false,
        // and state keeps the last snapshot read.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            // A failed query does not end the wait; the loop simply polls again.
            if (plane->QueryStateForTesting(state) && done(state)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool WaitForLens(State& state) {
        // The lens is ready once its buffers exist and the current generation has been drawn.
        return WaitFor([](const State& s) { return s.buffersReady && s.generationDrawn; }, state);
    }
    // Shows the magnifier, size 10 and red, with the highlight point at point.
    bool ShowLensAt(const DisplaysPtr& displays, POINT point) {
        // The point is set before ShowSync because the worker starts the lens at the stored start
        // point.
        position().SetPoint(point);
        plane = MagnifierPlane::GetInstance();
        // This must be set before ShowSync: true gives the ringed magnifier, false gives the
        // pointer dot.
        plane->mRoundLens = true;
        return plane->ShowSync(displays, 10.0, kRed);
    }

    std::shared_ptr<MagnifierPlane> plane;
};

TEST_F(MagnifierPlaneTest, ShowSync_Magnifier_LensWindowAroundTheStartPointEndStoresThePoint) {
    nollard::testing::log_capture logs;
    auto displays = MakeDisplays({{{0, 0, 1920, 1080}, 1}});
    position().SetPoint({500, 400});
    plane = MagnifierPlane::GetInstance();
    EXPECT_EQ(plane, MagnifierPlane::GetInstance());
    plane->mRoundLens = true;
    ASSERT_TRUE(plane->ShowSync(displays, 10.0, kRed));
    EXPECT_TRUE(plane->IsActive());

    State state;
    ASSERT_TRUE(WaitForLens(state));
    EXPECT_EQ(state.center.x, 500);
    EXPECT_EQ(state.center.y, 400);
    // Size 10 % of 1080 is 108, and the geometry step makes the lens odd at 109 pixels with a
    // 57-pixel work square. The window is 500 - 54 = 446 to 446 + 109 = 555.
    EXPECT_EQ(state.diameter, 109);
    EXPECT_EQ(state.workSize, 57);
    EXPECT_EQ(state.windowRect.left, 446);
    EXPECT_EQ(state.windowRect.top, 346);
    EXPECT_EQ(state.windowRect.right, 555);
    EXPECT_EQ(state.windowRect.bottom, 455);
    EXPECT_EQ(state.captureWidth, 1920);
    EXPECT_EQ(state.captureHeight, 1080);
    ASSERT_EQ(state.lensSize, 109);
    // The coloured ring lies at radius 48 and the black ring at 53, and the corner outside the
    // circle is transparent.
    EXPECT_EQ(LensPixel(state, 54 + 48, 54), kRedWord) << "coloured ring";
    EXPECT_EQ(LensPixel(state, 54 + 53, 54), 0xFF000000u) << "black ring";
    EXPECT_EQ(LensPixel(state, 0, 0), 0u) << "outside the lens";

    const HWND window = FindWindowW(L"Magnifier_OverlayWindow", L"Magnifier_OverlayWindow");
    ASSERT_NE(window, nullptr);
    RECT windowRect{};
    GetWindowRect(window, &windowRect);
    EXPECT_EQ(windowRect.left, 446);
    EXPECT_EQ(windowRect.top, 346);
    EXPECT_EQ(windowRect.right - windowRect.left, 109);
    // The mask keeps only these four bits, so the check also proves that WS_EX_TRANSPARENT is not
    // set.
    EXPECT_EQ(GetWindowLongW(window, GWL_EXSTYLE) &
                  (WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_TRANSPARENT),
              WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST);

    // This moves the point from (500, 400) by (30, -20) to (530, 380).
    ASSERT_TRUE(plane->UpdatePositionDelta(false, 30, -20));
    // DestroySync still handles the queued move, so the next highlight's start point is the moved
    // one.
    plane->DestroySync();
    EXPECT_FALSE(plane->IsActive());
    EXPECT_FALSE(IsWindow(window));
    // The move was handled before the end: the next highlight starts there.
    const POINT next = position().GetStartPoint();
    EXPECT_EQ(next.x, 530);
    EXPECT_EQ(next.y, 380);
    const std::string text = logs.text();
    EXPECT_NE(text.find("Magnifier plane worker thread started"), std::string::npos) << text;
    EXPECT_NE(text.find("Magnifier plane worker thread stopped"), std::string::npos) << text;
}

TEST_F(MagnifierPlaneTest, UpdatePositionDelta_LargeDyDroppedNegativeMovesAndStaysOnScreen) {
    auto displays = MakeDisplays({{{0, 0, 1920, 1080}, 1}});
    ASSERT_TRUE(ShowLensAt(displays, {500, 400}));

    State state;
    ASSERT_TRUE(WaitForLens(state));
    // A dy of 1001 is rejected, but a dy of 1000 is taken: (505, 1400) is pulled back to row 1079,
    // the monitor's last row.
    ASSERT_TRUE(plane->UpdatePositionDelta(false, 7, 1001));
    ASSERT_TRUE(plane->UpdatePositionDelta(false, 5, 1000));
    // The point is kept on the screens when the window is placed, which a
    // paint already due does first thing: wait for the placed point.
    EXPECT_TRUE(
        WaitFor([](const State& s) { return s.center.x == 505 && s.center.y == 1079; }, state))
        << "the move with dy 1001 is dropped whole, and the point kept on the monitor's inner "
           "border: at ("
        << state.center.x << ", " << state.center.y << ")";

    // The point is clamped to row 0; the window top of 0 - 54 = -54 shows that the window may hang
    // off the screen while its centre stays on it.
    ASSERT_TRUE(plane->UpdatePositionDelta(false, 0, -2000));
    EXPECT_TRUE(
        WaitFor([](const State& s) { return s.center.y == 0 && s.windowRect.top == -54; }, state))
        << "at y " << state.center.y << ", window top " << state.windowRect.top;
}

TEST_F(MagnifierPlaneTest, ShowSync_WhileShowing_TakesTheColourForTheNextFrameDrawing) {
    // A second, smaller monitor right of the first: moving onto it rebuilds
    // the lens, which draws the frame in the colour taken meanwhile.
    auto displays = MakeDisplays({{{0, 0, 1920, 1080}, 1}, {{1920, 0, 3200, 720}, 2}});
    ASSERT_TRUE(ShowLensAt(displays, {1800, 500}));
    State state;
    ASSERT_TRUE(WaitForLens(state));
    ASSERT_EQ(state.lensSize, 109);

    // While the plane is showing, ShowSync returns true and stores the colour, but the diameter
    // and the drawn frame stay as they were.
    EXPECT_TRUE(plane->ShowSync(displays, 50.0, kBlue));
    ASSERT_TRUE(plane->QueryStateForTesting(state));
    EXPECT_EQ(state.color, kBlue);
    EXPECT_EQ(state.diameter, 109) << "a showing lens keeps its size";
    EXPECT_EQ(LensPixel(state, 54 + 48, 54), kRedWord) << "the frame is not drawn again yet";

    // Moving to (2100, 500) lands on the second monitor (index 1), which forces a rebuild. The
    // lens is rebuilt at size 10, not at the 50 passed to the second ShowSync.
    ASSERT_TRUE(plane->UpdatePositionDelta(false, 300, 0));
    ASSERT_TRUE(WaitFor(
        [](const State& s) { return s.screenIndex == 1 && s.buffersReady && s.generationDrawn; },
        state));
    // 10 % of 720 is 72: a 36-pixel source, a 73-pixel lens.
    EXPECT_EQ(state.diameter, 73);
    EXPECT_EQ(state.workSize, 39);
    ASSERT_EQ(state.lensSize, 73);
    // With the 73-pixel lens the centre is 36, and the coloured ring at radius 30 now shows the
    // blue that was taken meanwhile.
    EXPECT_EQ(LensPixel(state, 36 + 30, 36), kBlueWord);
}

TEST_F(MagnifierPlaneTest, ShowSync_PointerDot_DrawsTheDotWithWhiteCentre) {
    auto displays = MakeDisplays({{{0, 0, 1920, 1080}, 1}});
    position().SetPoint({300, 300});
    plane = MagnifierPlane::GetInstance();
    plane->mRoundLens = false;
    ASSERT_TRUE(plane->ShowSync(displays, 10.0, kBlue));
    State state;
    ASSERT_TRUE(WaitForLens(state));
    ASSERT_EQ(state.lensSize, 109);
    // The dot has a white centre, is opaque in the colour at radius 12, and is transparent at
    // radius 55 outside it.
    EXPECT_EQ(LensPixel(state, 54, 54), 0xFFFFFFFFu);
    EXPECT_EQ(LensPixel(state, 54 + 12, 54), kBlueWord);
    EXPECT_EQ(LensPixel(state, 54 + 55, 54), 0u);
}

TEST_F(MagnifierPlaneTest, ShowSync_SizeZero_BuildsNothingAndStillEnds) {
    auto displays = MakeDisplays({{{0, 0, 1920, 1080}, 1}});
    position().SetPoint({300, 300});
    plane = MagnifierPlane::GetInstance();
    plane->mRoundLens = true;
    ASSERT_TRUE(plane->ShowSync(displays, 0.0, kRed));
    State state;
    // At size 0 the diameter becomes 1 with a work size of 0, so no buffers are built, yet moves
    // are still handled.
    ASSERT_TRUE(WaitFor([](const State& s) { return s.diameter == 1; }, state));
    ASSERT_TRUE(plane->UpdatePositionDelta(false, 1, 0));
    ASSERT_TRUE(WaitFor([](const State& s) { return s.center.x == 301; }, state));
    EXPECT_EQ(state.workSize, 0);
    EXPECT_FALSE(state.buffersReady);
    EXPECT_EQ(state.lensSize, 0);
    plane->DestroySync();
    EXPECT_FALSE(plane->IsActive());
}

TEST_F(MagnifierPlaneTest, ShowSync_ClassAlreadyRegistered_FailsAndALaterStartWorks) {
    auto displays = MakeDisplays({{{0, 0, 1920, 1080}, 1}});
    // Registering the worker's class first makes its own registration fail. The retry after
    // unregistering shows that the failure left nothing behind to block a later start.
    WNDCLASSEXW blocking{};
    blocking.cbSize = sizeof blocking;
    blocking.lpfnWndProc = DefWindowProcW;
    blocking.lpszClassName = L"Magnifier_OverlayWindow";
    ASSERT_NE(RegisterClassExW(&blocking), 0);
    plane = MagnifierPlane::GetInstance();
    EXPECT_FALSE(plane->ShowSync(displays, 10.0, kRed));
    EXPECT_FALSE(plane->IsActive());
    ASSERT_TRUE(UnregisterClassW(L"Magnifier_OverlayWindow", nullptr));
    EXPECT_TRUE(plane->ShowSync(displays, 10.0, kRed));
    EXPECT_TRUE(plane->IsActive());
}

TEST_F(MagnifierPlaneTest, WorkerFailsAfterCreatingItsWindow_ALaterStartStillWorks) {
    nollard::testing::log_capture logs;
    auto displays = MakeDisplays({{{0, 0, 1920, 1080}, 1}});
    position().SetPoint({500, 400});
    // The worker nudges the system cursor once its window exists: that input
    // fails here.
    HighlightPosition::Platform failing;
    // The worker's first nudge of the system cursor throws here. ShowSync then reports failure,
    // the message is logged, and the worker's window is gone.
    failing.setCursorPos = [](POINT) {};
    failing.sendInput = [](const INPUT&) -> UINT { throw std::runtime_error("no input"); };
    position().SetPlatformForTesting(failing);
    position().SetSyncSystemCursor(true);
    plane = MagnifierPlane::GetInstance();
    plane->mRoundLens = true;
    EXPECT_FALSE(plane->ShowSync(displays, 10.0, kRed));
    EXPECT_FALSE(plane->IsActive());
    EXPECT_NE(logs.text().find("Magnifier plane worker failed: no input"), std::string::npos)
        << logs.text();
    EXPECT_EQ(FindWindowW(kClassName, kClassName), nullptr) << "the failed worker's window";

    HighlightPosition::Platform working;
    working.setCursorPos = [](POINT) {};
    working.sendInput = [](const INPUT&) { return 1u; };
    position().SetPlatformForTesting(working);
    // The failed worker left its class registered, and a later start still succeeds.
    EXPECT_TRUE(plane->ShowSync(displays, 10.0, kRed)) << "the class was left registered";
    State state;
    EXPECT_TRUE(WaitForLens(state));
}

TEST_F(MagnifierPlaneTest, SetSize_WhileShowing_TheLensTakesTheSizeAtTheNextPaint) {
    auto displays = MakeDisplays({{{0, 0, 1920, 1080}, 1}});
    ASSERT_TRUE(ShowLensAt(displays, {500, 400}));
    State state;
    ASSERT_TRUE(WaitForLens(state));
    ASSERT_EQ(state.diameter, 109);

    // The new size is applied at the next paint: 20 % of 1080 is 216, which gives a 217-pixel lens
    // and a 111-pixel work square.
    plane->SetSize(20.0);
    // 20 % of 1080 is 216: a 108-pixel source, a 217-pixel lens.
    EXPECT_TRUE(WaitFor(
        [](const State& s) { return s.diameter == 217 && s.buffersReady && s.generationDrawn; },
        state));
    EXPECT_EQ(state.lensSize, 217);
    EXPECT_EQ(state.workSize, 111);
}

TEST_F(MagnifierPlaneTest, LensBuffersFail_LoggedOncePerSizeAndTheNextPaintTriesAgain) {
    nollard::testing::log_capture logs;
    auto displays = MakeDisplays({{{0, 0, 1920, 1080}, 1}});
    // This static switch makes every lens bitmap creation fail until it is cleared; TearDown
    // clears it too.
    MagnifierPlane::SetLensBitmapFailsForTesting(true);
    ASSERT_TRUE(ShowLensAt(displays, {500, 400}));
    State state;
    // Each move repaints, and each paint tries to build the lens again.
    for (int moved = 1; moved <= 3; ++moved) {
        ASSERT_TRUE(plane->UpdatePositionDelta(false, 1, 0));
        ASSERT_TRUE(WaitFor([moved](const State& s) { return s.center.x == 500 + moved; }, state));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(plane->QueryStateForTesting(state));
    EXPECT_FALSE(state.buffersReady);
    EXPECT_EQ(state.lensSize, 0);
    const std::string failed109 = "no lens buffers for a diameter of 109 pixels";
    const std::string failed217 = "no lens buffers for a diameter of 217 pixels";
    // Three failed attempts at diameter 109 still produce only one log line.
    EXPECT_EQ(Count(logs.text(), failed109), 1u) << logs.text();

    // Another size fails anew: one more line.
    plane->SetSize(20.0);
    ASSERT_TRUE(WaitFor([](const State& s) { return s.diameter == 217; }, state));
    ASSERT_TRUE(plane->UpdatePositionDelta(false, 1, 0));
    ASSERT_TRUE(WaitFor([](const State& s) { return s.center.x == 504; }, state));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(plane->QueryStateForTesting(state));
    EXPECT_EQ(Count(logs.text(), failed109), 1u) << logs.text();
    EXPECT_EQ(Count(logs.text(), failed217), 1u) << logs.text();

    // Once the bitmap can be made, the next paint builds the lens.
    MagnifierPlane::SetLensBitmapFailsForTesting(false);
    ASSERT_TRUE(plane->UpdatePositionDelta(false, 1, 0));
    EXPECT_TRUE(WaitForLens(state));
    EXPECT_EQ(state.lensSize, 217);
}

// The system cursor's placements by the worker, the last thing of each
// position step; the next one can be held until the test lets it go, which
// keeps the worker inside a position step.
struct CursorPlacements {
    // One mutex guards every field, and one condition variable serves every wait, both in Place
    // and in the test's waits.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<POINT> points;
    // When set, the next Place blocks the worker; that placement clears the flag, so later ones
    // are not held.
    bool holdNext = false;
    // This is true while a Place call is blocked waiting for LetGo.
    bool holding = false;

    // Runs on the worker thread as the setCursorPos stub. Notifying before holding is set still
    // works: a woken waiter can only re-check its predicate after the wait below releases the
    // mutex, and by then holding is true.
    void Place(POINT point) {
        std::unique_lock<std::mutex> lock(mutex);
        points.push_back(point);
        changed.notify_all();
        if (holdNext) {
            holdNext = false;
            holding = true;
            changed.wait(lock, [this] { return !holding; });
        }
    }
    // Until the last placement is at point: the step that placed it is done.
    // Generous for a loaded machine.
    bool WaitForLastAt(POINT point) {
        // This returns true once the most recent placement equals point, and false after 20
        // seconds.
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [this, point] {
            return !points.empty() && points.back().x == point.x && points.back().y == point.y;
        });
    }
    bool WaitUntilHolding() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [this] { return holding; });
    }
    // Clearing the list makes the test count only the placements that come after this call.
    void HoldNextAndForget() {
        std::lock_guard<std::mutex> lock(mutex);
        points.clear();
        holdNext = true;
    }
    // This also clears holdNext, so no later placement stays held, and it wakes any Place that is
    // blocked.
    void LetGo() {
        std::lock_guard<std::mutex> lock(mutex);
        holdNext = false;
        holding = false;
        changed.notify_all();
    }
    // The copy is made under the lock because the worker may still append.
    std::vector<POINT> Copy() {
        std::lock_guard<std::mutex> lock(mutex);
        return points;
    }
};

class MagnifierPositionStepTest : public MagnifierPlaneTest {
protected:
    // This replaces the base platform with one whose setCursorPos records into placements. Cursor
    // syncing is turned on so that every position step ends with a placement.
    void SetUp() override {
        MagnifierPlaneTest::SetUp();
        HighlightPosition::Platform platform;
        platform.getCursorPos = [](POINT& p) {
            p = POINT{10, 10};
            return true;
        };
        platform.sendInput = [](const INPUT&) { return 1u; };
        // The lambda owns a shared_ptr to the CursorPlacements, so the recorder lives as long as
        // the platform keeps the stub.
        platform.setCursorPos = [placements = placements](POINT p) { placements->Place(p); };
        position().SetPlatformForTesting(platform);
        position().SetSyncSystemCursor(true);
    }
    void TearDown() override {
        // This releases a worker that may be held inside Place before the base TearDown destroys
        // the plane.
        placements->LetGo();
        MagnifierPlane::SetPaintsClippedToRegionForTesting(false);
        MagnifierPlaneTest::TearDown();
    }

    std::shared_ptr<CursorPlacements> placements = std::make_shared<CursorPlacements>();
};

// With one display in use the window region keeps the lens inside the
// configured area; a lens wholly outside it has an empty region, and Windows
// then sends its window no paint. The window, its region and the cursor must
// follow the moves all the same, or the lens never comes back.
TEST_F(MagnifierPositionStepTest, Moves_LensWhollyOutsideTheConfiguredArea_WindowFollowsUnpainted) {
    auto displays = MakeDisplays({{{0, 0, 1920, 1080}, 1}});
    displays->set_configured_area_top_left(0, 0);
    displays->set_configured_area_bottom_right(540, 960);
    displays->set_use_configured_area(true);
    displays->set_selected_display(1, true);
    // The snapshot is taken again so that it picks up the configured area and the selected
    // display.
    displays->refresh();
    // Paints are clipped to the window region, so a lens with an empty region gets no paint, as
    // the comment above describes for Windows.
    MagnifierPlane::SetPaintsClippedToRegionForTesting(true);
    ASSERT_TRUE(ShowLensAt(displays, {500, 400}));
    State state;
    // Only one paint is needed here, because the check that follows is on the diameter, not on the
    // drawn lens.
    ASSERT_TRUE(WaitFor([](const State& s) { return s.paintCount > 0; }, state));
    ASSERT_EQ(state.diameter, 109);
    const HWND window = FindWindowW(kClassName, kClassName);
    ASSERT_NE(window, nullptr);

    // The lens is 109 pixels wide, its centre 54 pixels from its left and top
    // edges; the area is (0, 0) - (960, 540).
    struct Row {
        int dx, dy;
        POINT center;
        RECT region;  // in window coordinates; empty: no region left
        bool drawn;   // a frame comes at the new centre
    };
    // From (500, 400), the first two moves put the window at x 1246 and x 1346, wholly right of
    // the 960-wide area. (520, 400) puts it fully inside. (930, 550) places it at (876, 496),
    // leaving 960 - 876 = 84 columns and 540 - 496 = 44 rows inside the area.
    const Row rows[] = {
        {800, 0, {1300, 400}, {0, 0, 0, 0}, false},
        {100, 200, {1400, 600}, {0, 0, 0, 0}, false},
        {-880, -200, {520, 400}, {0, 0, 109, 109}, true},
        {410, 150, {930, 550}, {0, 0, 84, 44}, true},
    };
    for (const Row& row : rows) {
        const std::string what = "after the move to (" + std::to_string(row.center.x) + ", " +
                                 std::to_string(row.center.y) + ")";
        ASSERT_TRUE(plane->UpdatePositionDelta(false, row.dx, row.dy)) << what;
        // The cursor is placed at every new centre, even when no paint follows.
        EXPECT_TRUE(placements->WaitForLastAt(row.center)) << what << ": the cursor stays";

        // Read from the window itself, not through the worker.
        RECT windowRect{};
        ASSERT_TRUE(GetWindowRect(window, &windowRect)) << what;
        EXPECT_EQ(windowRect.left, row.center.x - 54) << what;
        EXPECT_EQ(windowRect.top, row.center.y - 54) << what;
        EXPECT_EQ(windowRect.right - windowRect.left, 109) << what;
        RECT box{};
        // GetWindowRgnBox returns the region's kind, which is either NULLREGION or SIMPLEREGION
        // here, and fills box with its bounds in window coordinates.
        const int kind = GetWindowRgnBox(window, &box);
        if (IsRectEmpty(&row.region)) {
            EXPECT_EQ(kind, NULLREGION) << what;
        } else {
            EXPECT_EQ(kind, SIMPLEREGION) << what;
            EXPECT_TRUE(EqualRect(&box, &row.region))
                << what << ": region (" << box.left << ", " << box.top << ") - (" << box.right
                << ", " << box.bottom << ")";
        }

        if (row.drawn) {
            EXPECT_TRUE(WaitFor(
                [&row](const State& s) {
                    return s.drawnCenter.x == row.center.x && s.drawnCenter.y == row.center.y;
                },
                state))
                << what << ": no frame";
        } else {
            // No paint came: the last frame is the one drawn inside the area.
            ASSERT_TRUE(plane->QueryStateForTesting(state, false)) << what;
            EXPECT_EQ(state.drawnCenter.x, 500) << what;
            EXPECT_EQ(state.drawnCenter.y, 400) << what;
        }
    }
}

// Moves sent while the worker is busy add up behind one message: the window
// is placed once for all of them, not once a move.
TEST_F(MagnifierPositionStepTest, Moves_SentWhileTheWorkerIsBusy_OnePositionStepForAll) {
    auto displays = MakeDisplays({{{0, 0, 1920, 1080}, 1}});
    ASSERT_TRUE(ShowLensAt(displays, {500, 400}));
    State state;
    ASSERT_TRUE(WaitForLens(state));

    // The worker will block inside the position step for the first move, so the moves that follow
    // can only pile up behind it.
    placements->HoldNextAndForget();
    ASSERT_TRUE(plane->UpdatePositionDelta(false, 1, 0));
    ASSERT_TRUE(placements->WaitUntilHolding()) << "no position step for the first move";
    // 200 moves of (1, 1) on top of (501, 400) end at (701, 600).
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(plane->UpdatePositionDelta(false, 1, 1));
    }
    placements->LetGo();
    ASSERT_TRUE(placements->WaitForLastAt({701, 600}));
    // Time for any further step to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const std::vector<POINT> placed = placements->Copy();
    // Exactly two placements prove that the 200 queued moves were handled by a single position
    // step.
    ASSERT_EQ(placed.size(), 2u) << "one step for the first move, one for the 200 after it";
    EXPECT_EQ(placed[0].x, 501);
    EXPECT_EQ(placed[0].y, 400);
    RECT windowRect{};
    ASSERT_TRUE(GetWindowRect(FindWindowW(kClassName, kClassName), &windowRect));
    EXPECT_EQ(windowRect.left, 701 - 54);
    EXPECT_EQ(windowRect.top, 600 - 54);
}

TEST_F(MagnifierPlaneTest, NotShowing_DestroyReturnsAtOnceAndMovesPostNothing) {
    // Without a prior ShowSync there is no worker: DestroySync returns at once, and
    // UpdatePositionDelta reports false.
    plane = MagnifierPlane::GetInstance();
    plane->DestroySync();
    EXPECT_FALSE(plane->IsActive());
    EXPECT_FALSE(plane->UpdatePositionDelta(false, 1, 1));
}

}  // namespace
}  // namespace Highlights
