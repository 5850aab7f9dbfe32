/*
 * Drives the vignette plane, a dimming overlay with a round hole, through its show, fade, move,
 * resize and end on the off-screen test displays. Start shows the plane and waits for the worker's
 * first state. FinishFade ends the fade by advancing the test clock. The tests then read the
 * centre, radius and pixels through the worker's test state. Centres are in window coordinates:
 * the window sits at (-480, -240), so a centre is the stored screen start point plus (480, 240).
 */
#include <Highlights/VingettePlane.h>

#include <Highlights/HighlightPosition.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <future>
#include <memory>
#include <optional>

#include "OverlayPlaneTestSupport.h"

namespace Highlights {
namespace {

using Testing::BufferPixel;
using Testing::CountPixels;
using Testing::D3DMode;
using Testing::OffScreenDisplays;

constexpr std::uint32_t kKeyPixel = 0x00FFFFFF;

class VingettePlaneTest : public Testing::PlaneTestBase {
protected:
    void SetUp() override {
        PlaneTestBase::SetUp();
        // Each test gets a plane of its own, built with its Direct3D calls.
        ASSERT_TRUE(WaitFor([] { return !PlaneInstance<VingettePlane>::Current(); }));
    }
    void TearDown() override {
        if (plane) {
            plane->DestroySync();
            // The fixture's reference is dropped after DestroySync; the next SetUp waits until no
            // plane is current.
            plane.reset();
        }
        PlaneTestBase::TearDown();
    }

    void Start(double size, unsigned alpha) {
        plane = VingettePlane::GetInstance();
        ASSERT_TRUE(plane->ShowSync(OffScreenDisplays(), size, alpha));
        ASSERT_TRUE(plane->IsActive());
        // On a loaded machine the start report may come after ShowSync's own
        // wait; the window is there once the worker answers.
        ASSERT_TRUE(WaitFor([this] { return State().has_value(); })) << "no window";
    }

    // Nothing when the worker does not answer the query; withPixels asks for the buffer's pixels
    // as well, which BufferPixel and CountPixels need.
    std::optional<VingettePlane::TestState> State(bool withPixels = false) {
        VingettePlane::TestState state;
        if (!plane->StateForTesting(state, withPixels)) {
            return std::nullopt;
        }
        return state;
    }

    // Ends the fade and waits for the first paint after it.
    void FinishFade() {
        // Five ms of test clock carries the fade to its end (fadePhase 2). The wait also needs
        // fullRedraw clear, so pixels read next come from a paint after the fade.
        AdvanceClockMs(5);
        ASSERT_TRUE(WaitFor([this] {
            auto s = State();
            return s && s->common.fadePhase == 2 && !s->common.fullRedraw;
        })) << "no paint after the fade";
    }

    // Posts a move and waits until the hole centre is at the expected point.
    void MoveAndExpect(int dx, int dy, POINT expected) {
        // The centre is read at once with no wait, so this relies on the move being handled before
        // the state query is answered.
        ASSERT_TRUE(plane->UpdatePositionDelta(false, dx, dy));
        auto s = State();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->center.x, expected.x) << "after move " << dx << ", " << dy;
        EXPECT_EQ(s->center.y, expected.y) << "after move " << dx << ", " << dy;
    }

    std::shared_ptr<VingettePlane> plane;
};

class VingettePlaneD3DTest : public VingettePlaneTest,
                             public ::testing::WithParamInterface<D3DMode> {};

TEST_P(VingettePlaneD3DTest, BlankScreen_CoversTheBoundsInOpaqueBlack_MovesAndEnds) {
    // The Direct3D platform is set before Start so that the plane built for this test uses it.
    // Every mode, a missing library or entry point included, must give the same black cover.
    HiddenD3DDevice::SetPlatformForTesting(Testing::D3DPlatformFor(GetParam()));
    // Size 0 with alpha 255 leaves no hole, so every pixel of the 480 by 240 buffer is opaque
    // black.
    Start(0.0, 255);
    FinishFade();
    auto s = State(true);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->common.windowOrigin.x, -480);
    EXPECT_EQ(s->common.windowOrigin.y, -240);
    ASSERT_EQ(s->common.bufferWidth, 480);
    ASSERT_EQ(s->common.bufferHeight, 240);
    EXPECT_EQ(CountPixels(s->common, 0xFF000000), 480 * 240) << "a pixel is not opaque black";

    // From the start centre (100, 100), a move of (10, -20) gives (110, 80).
    MoveAndExpect(10, -20, POINT{110, 80});
    plane->DestroySync();
    EXPECT_FALSE(plane->IsActive());
    // After the end the start point holds the last centre in screen coordinates: 110 - 480 and 80
    // - 240.
    const POINT stored = HighlightPosition::Instance().GetStartPoint();
    EXPECT_EQ(stored.x, 110 - 480);
    EXPECT_EQ(stored.y, 80 - 240);
}

INSTANTIATE_TEST_SUITE_P(AnyDirect3D, VingettePlaneD3DTest,
                         ::testing::Values(D3DMode::Real, D3DMode::NoLibrary,
                                           D3DMode::NoEntryPoint));

TEST_F(VingettePlaneTest, Vignette_AfterTheFade_DimsAtTargetAlphaAroundAHoleAtTheStartPoint) {
    // Alpha 300 is above 255 and ends as target alpha 178 (0xB2), the alpha byte of the dim pixels
    // checked below.
    Start(20.0, 300);  // alpha above 255: 178
    auto faded = State();
    ASSERT_TRUE(faded);
    EXPECT_EQ(faded->common.alpha, 0) << "nothing shows before the first timer tick";
    FinishFade();
    auto s = State(true);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->common.targetAlpha, 178);
    EXPECT_EQ(s->common.alpha, 178);
    EXPECT_EQ(s->center.x, 100);
    EXPECT_EQ(s->center.y, 100);
    EXPECT_EQ(s->radius, 24);  // 240 * 20% / 2
    // Rows are given as 240 minus y, so the centre's y of 100 is row 140.
    const int row = 240 - 100;
    EXPECT_EQ(BufferPixel(s->common, 100, row), kKeyPixel);
    // x 123 is 23 from the centre, inside the radius of 24; x 126 is 26 away, outside, and dimmed.
    EXPECT_EQ(BufferPixel(s->common, 100 + 23, row), kKeyPixel);
    EXPECT_EQ(BufferPixel(s->common, 100 + 26, row), 0xB2000000);
    // Every pixel is either the hole's key value or dim black, with no blended edge.
    EXPECT_EQ(CountPixels(s->common, kKeyPixel) + CountPixels(s->common, 0xB2000000), 480 * 240);
}

TEST_F(VingettePlaneTest, Move_DuringTheFade_MovesNothing) {
    Start(20.0, 200);
    // During the fade (fadePhase 1) the move is dropped, not saved. After the fade the same (30,
    // 10) lands at (130, 110), not (160, 120).
    ASSERT_TRUE(plane->UpdatePositionDelta(false, 30, 10));
    auto s = State();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->common.fadePhase, 1);
    EXPECT_EQ(s->center.x, 100);
    EXPECT_EQ(s->center.y, 100);
    FinishFade();
    MoveAndExpect(30, 10, POINT{130, 110});
}

TEST_F(VingettePlaneTest, Move_OffTheScreens_StopsOnTheNearestInnerBorderPoint) {
    Start(20.0, 200);
    FinishFade();
    // No wrap-round to the bottom. (So far off, the float distances of the
    // nearest-point search tie, and the first edge found wins.)
    ASSERT_TRUE(plane->UpdatePositionDelta(false, 0, INT_MIN));
    auto s = State();
    ASSERT_TRUE(s);
    // A move by INT_MIN stops at y 0 instead of overflowing into a large positive y.
    EXPECT_EQ(s->center.y, 0);
    // Each move starts from the last clamped point: (0, 0) plus (-5000, 0) stays (0, 0), then 5000
    // down stops at the bottom row, 239.
    MoveAndExpect(-5000, 0, POINT{0, 0});
    MoveAndExpect(0, 5000, POINT{0, 239});
    MoveAndExpect(5000, 5000, POINT{479, 119});  // B's corner is nearer than A's
}

TEST_F(VingettePlaneTest, Move_OntoASmallerMonitor_ChangesTheRadiusAtOnce) {
    Start(20.0, 200);
    FinishFade();
    // (100, 100) plus (300, -50) is (400, 50), a point on display 1.
    MoveAndExpect(300, -50, POINT{400, 50});
    auto s = State(true);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->common.currentScreenIndex, 1);
    EXPECT_EQ(s->radius, 12);  // 120 * 20% / 2
    // The old hole must be dimmed and the new one keyed, so the wait needs a paint made after the
    // move.
    ASSERT_TRUE(WaitFor([this] {
        auto p = State(true);
        return p && p->common.paintCount > 0 &&
               BufferPixel(p->common, 400, 240 - 50) == kKeyPixel &&
               BufferPixel(p->common, 100, 240 - 100) != kKeyPixel;
    })) << "the hole was not repainted at its new place";
}

TEST_F(VingettePlaneTest, KeyDownOrMouseMove_EndsThePlaneAndStoresTheHoleCentre) {
    // Each message gets a fresh Start after the previous plane ended, so the loop also shows that
    // an ended plane can be shown again.
    for (UINT message : {UINT{WM_KEYDOWN}, UINT{WM_MOUSEMOVE}}) {
        Start(20.0, 200);
        FinishFade();
        const POINT start = HighlightPosition::Instance().GetStartPoint();
        // The centre is the start point plus (480, 240) plus the move of (20, 5).
        MoveAndExpect(20, 5, POINT{start.x + 480 + 20, start.y + 240 + 5});
        auto s = State();
        ASSERT_TRUE(s);
        ASSERT_TRUE(PostMessageW(s->common.window, message, 0, 0));
        ASSERT_TRUE(WaitFor([this] { return !plane->IsActive(); })) << "message " << message;
        const POINT stored = HighlightPosition::Instance().GetStartPoint();
        EXPECT_EQ(stored.x, start.x + 20);
        EXPECT_EQ(stored.y, start.y + 5);

        // The plane already ended through the message, so DestroySync must find nothing to wait
        // for.
        const auto before = std::chrono::steady_clock::now();
        plane->DestroySync();
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2))
            << "DestroySync waited on an ended plane";
    }
}

TEST_F(VingettePlaneTest, SetSize_AboveTheLimit_IsIgnored) {
    Start(20.0, 200);
    FinishFade();
    // 700 is refused: the radius stays 24 from 20 percent.
    plane->SetSize(700);
    auto s = State();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->radius, 24);
    // 50 percent of 240, halved, gives a radius of 60.
    plane->SetSize(50);
    s = State();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->radius, 60);
    EXPECT_EQ(s->sizePercent, 50.0);
}

TEST_F(VingettePlaneTest, ShowSync_WhileShowing_KeepsTheRunningSizeAndAlpha) {
    Start(20.0, 200);
    // ShowSync returns true on a running plane but keeps size 20 and alpha 200; the new 50 and 100
    // are not applied.
    EXPECT_TRUE(plane->ShowSync(OffScreenDisplays(), 50.0, 100));
    auto s = State();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->radius, 24);
    EXPECT_EQ(s->common.targetAlpha, 200);
}

// A state query that gave up on a busy worker must not run later: it would
// write into the locals of a caller long gone.
TEST_F(VingettePlaneTest, RunOnWorkerForTesting_GivenUp_NeverRunsLater) {
    Start(20.0, 200);
    std::promise<void> release;
    // The worker is held on this future until release is set, so no task queued behind the hold
    // can run.
    ASSERT_TRUE(plane->HoldWorkerForTesting(release.get_future().share(), false));
    // The flag is shared with the task so that, were the task to run late, it would write into
    // live memory and the check below could see it.
    auto ran = std::make_shared<std::atomic<bool>>(false);
    EXPECT_FALSE(
        plane->RunOnWorkerForTesting([ran] { *ran = true; }, std::chrono::milliseconds(100)));
    release.set_value();
    // The tasks run in the order queued: the first one's turn has come once
    // this one ran.
    EXPECT_TRUE(plane->RunOnWorkerForTesting([] {}));
    EXPECT_FALSE(*ran) << "a task given up by its caller ran afterwards";
}

TEST_F(VingettePlaneTest, DestroySync_NeverShown_ReturnsAtOnce) {
    // The plane is never shown, so DestroySync has no window to end.
    plane = VingettePlane::GetInstance();
    const auto before = std::chrono::steady_clock::now();
    plane->DestroySync();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_FALSE(plane->UpdatePositionDelta(false, 1, 1)) << "a move without a window was posted";
}

}  // namespace
}  // namespace Highlights
