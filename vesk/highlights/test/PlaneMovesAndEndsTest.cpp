// Every plane driven as a fast remote drives it: storms of moves, an end
// right behind them, a start right after the end, and windows closed from
// outside. The four plane classes behind one small driver, so each case runs
// over all of them.

#include <Highlights/AnnotationPlane.h>
#include <Highlights/HighlightPosition.h>
#include <Highlights/MagnifierPlane.h>
#include <Highlights/PlaneMessages.h>
#include <Highlights/PlanePost.h>
#include <Highlights/RectanglePlane.h>
#include <Highlights/VingettePlane.h>
#include <Highlights/WorkerHandshake.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "OverlayPlaneTestSupport.h"

namespace Highlights {
namespace {

using Testing::OffScreenDisplays;
using Clock = std::chrono::steady_clock;

// The end reaches the worker within a second; under Wine on Xvfb the
// destruction of a shown layered window then takes about 2 seconds more
// (see the README), before the worker reports its end.
constexpr auto kEndTakes = std::chrono::milliseconds(1000 + 2500);

// What a case reads of a plane, from its worker.
struct Snapshot {
    HWND window = nullptr;
    POINT point{};  // the highlight point, screen coordinates
    int fadePhase = 0;
    int paintCount = 0;
    HBITMAP bitmap = nullptr;  // the back buffer (the magnifier's capture)
    std::size_t strokeSegments = 0;
    std::size_t closedStrokes = 0;
};

class Driver {
public:
    virtual ~Driver() = default;
    virtual std::string Name() const = 0;
    // ShowSync over the off-screen monitors.
    virtual bool Show() = 0;
    virtual bool Move(int dx, int dy) = 0;
    virtual void End() = 0;
    virtual bool IsActive() = 0;
    virtual UINT MoveMessage() const = 0;
    virtual std::optional<Snapshot> Query() = 0;
    // Lets go of the plane and waits until its factory has forgotten it.
    virtual void Release() = 0;
    // Moves enough to keep the worker busy for several seconds when each
    // is one message (the end request used to wait behind them).
    virtual int StormSize() const = 0;
    // Posted pairs of a move and a WM_PAINT that keep the worker busy for
    // several seconds when it handles them one by one (each paint draws the
    // whole picture: about 8 to 15 ms for the vignette and the rectangle,
    // 45 ms for the annotation and 4 ms for the lens under Wine here).
    virtual int CostlyStormPairs() const = 0;
    // When the worker last turned to an end (steady clock).
    virtual Clock::time_point EndTakenAt() const = 0;
    // Keeps the worker inside one message until the end is asked for (or
    // never is ready); whether it was held.
    virtual bool HoldUntilEnd(std::shared_future<void> never) = 0;
};

template <class Plane>
class OverlayDriver : public Driver {
public:
    using State = typename Plane::TestState;
    using Start = bool (*)(Plane&);
    using Point = POINT (*)(const State&);

    OverlayDriver(std::string name, Start start, Point point, UINT moveMessage, int stormSize,
                  int costlyStormPairs)
        : mName(std::move(name)),
          mStart(start),
          mPoint(point),
          mMoveMessage(moveMessage),
          mStormSize(stormSize),
          mCostlyStormPairs(costlyStormPairs) {}

    std::string Name() const override { return mName; }
    bool Show() override {
        if (!mPlane) {
            mPlane = Plane::GetInstance();
        }
        return mStart(*mPlane);
    }
    bool Move(int dx, int dy) override { return mPlane->UpdatePositionDelta(false, dx, dy); }
    void End() override { mPlane->DestroySync(); }
    bool IsActive() override { return mPlane->IsActive(); }
    UINT MoveMessage() const override { return mMoveMessage; }
    std::optional<Snapshot> Query() override {
        State state;
        if (!mPlane->StateForTesting(state, false)) {
            return std::nullopt;
        }
        Snapshot snapshot;
        snapshot.window = state.common.window;
        const POINT client = mPoint(state);
        snapshot.point =
            POINT{client.x + state.common.windowOrigin.x, client.y + state.common.windowOrigin.y};
        snapshot.fadePhase = state.common.fadePhase;
        snapshot.paintCount = state.common.paintCount;
        snapshot.bitmap = state.common.backBuffer;
        Strokes(state, snapshot);
        return snapshot;
    }
    void Release() override {
        if (mPlane) {
            mPlane->DestroySync();
            mPlane.reset();
        }
    }
    int StormSize() const override { return mStormSize; }
    int CostlyStormPairs() const override { return mCostlyStormPairs; }
    Clock::time_point EndTakenAt() const override { return mPlane->EndTakenAtForTesting(); }
    bool HoldUntilEnd(std::shared_future<void> never) override {
        return mPlane->HoldWorkerForTesting(std::move(never), true);
    }

private:
    static void Strokes(const State&, Snapshot&) {}

    std::string mName;
    Start mStart;
    Point mPoint;
    UINT mMoveMessage;
    int mStormSize;
    int mCostlyStormPairs;
    std::shared_ptr<Plane> mPlane;
};

template <>
void OverlayDriver<AnnotationPlane>::Strokes(const AnnotationPlane::TestState& state,
                                             Snapshot& snapshot) {
    snapshot.strokeSegments = state.currentSegments;
    snapshot.closedStrokes = state.closedStrokes;
}

class MagnifierDriver : public Driver {
public:
    std::string Name() const override { return "magnifier"; }
    bool Show() override {
        if (!mPlane) {
            mPlane = MagnifierPlane::GetInstance();
        }
        mPlane->mRoundLens = true;
        return mPlane->ShowSync(OffScreenDisplays(), 20.0, 0x0000FF);
    }
    bool Move(int dx, int dy) override { return mPlane->UpdatePositionDelta(false, dx, dy); }
    void End() override { mPlane->DestroySync(); }
    bool IsActive() override { return mPlane->IsActive(); }
    UINT MoveMessage() const override { return WM_MAGNIFIER_UPDATE_POSITION_DELTA_EVENT; }
    std::optional<Snapshot> Query() override {
        MagnifierPlane::StateForTesting state;
        if (!mPlane->QueryStateForTesting(state)) {
            return std::nullopt;
        }
        Snapshot snapshot;
        snapshot.window = FindWindowW(L"Magnifier_OverlayWindow", L"Magnifier_OverlayWindow");
        snapshot.point = state.center;
        snapshot.fadePhase = 2;  // no fade
        snapshot.paintCount = state.paintCount;
        snapshot.bitmap = state.captureBitmap;
        return snapshot;
    }
    void Release() override {
        if (mPlane) {
            mPlane->DestroySync();
            mPlane.reset();
        }
    }
    int StormSize() const override { return 6000; }
    int CostlyStormPairs() const override { return 1000; }
    Clock::time_point EndTakenAt() const override { return mPlane->EndTakenAtForTesting(); }
    bool HoldUntilEnd(std::shared_future<void> never) override {
        return mPlane->HoldWorkerForTesting(std::move(never), true);
    }

private:
    std::shared_ptr<MagnifierPlane> mPlane;
};

std::shared_ptr<Driver> MakeDriver(const std::string& kind) {
    if (kind == "vignette") {
        return std::make_shared<OverlayDriver<VingettePlane>>(
            kind, [](VingettePlane& p) { return p.ShowSync(OffScreenDisplays(), 20.0, 200); },
            [](const VingettePlane::TestState& s) { return s.center; }, WM_VIGNETTE_INTERNAL, 60000,
            500);
    }
    if (kind == "rectangle") {
        return std::make_shared<OverlayDriver<RectanglePlane>>(
            kind, [](RectanglePlane& p) { return p.ShowSync(OffScreenDisplays(), 200); },
            [](const RectanglePlane::TestState& s) { return s.corner; }, WM_RECTANGLE_INTERNAL,
            60000, 500);
    }
    if (kind == "annotation") {
        return std::make_shared<OverlayDriver<AnnotationPlane>>(
            kind, [](AnnotationPlane& p) { return p.ShowSync(OffScreenDisplays(), 1.0, 0x0000FF); },
            [](const AnnotationPlane::TestState& s) { return s.penPoint; }, WM_ANNOTATION_INTERNAL,
            60000, 150);
    }
    return std::make_shared<MagnifierDriver>();
}

// Holds the first worker thread that starts from now on at its very start,
// as a loaded machine can keep a new thread from running, until released.
class LateWorker {
public:
    LateWorker() {
        auto gate = mGate;
        WorkerHandshake::SetWorkerStartHookForTesting([gate](std::uint64_t) {
            if (!gate->taken.exchange(true)) {
                gate->released.wait();
            }
        });
    }
    ~LateWorker() {
        Release();
        if (mReleaser.joinable()) {
            mReleaser.join();
        }
        WorkerHandshake::SetWorkerStartHookForTesting({});
    }
    LateWorker(const LateWorker&) = delete;
    LateWorker& operator=(const LateWorker&) = delete;

    void Release() {
        std::call_once(mGate->once, [this] { mGate->release.set_value(); });
    }
    void ReleaseAfter(std::chrono::milliseconds delay) {
        mReleaser = std::thread([this, delay] {
            std::this_thread::sleep_for(delay);
            Release();
        });
    }
    // Returns once the worker has been released and has had time to do
    // whatever it does at its start.
    void AwaitRelease() {
        if (mReleaser.joinable()) {
            mReleaser.join();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

private:
    struct Gate {
        std::atomic<bool> taken{false};
        std::once_flag once;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
    };
    std::shared_ptr<Gate> mGate = std::make_shared<Gate>();
    std::thread mReleaser;
};

class PlaneMovesAndEndsTest : public Testing::PlaneTestBase,
                              public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        PlaneTestBase::SetUp();
        driver = MakeDriver(GetParam());
    }
    void TearDown() override {
        driver->Release();
        PlaneTestBase::TearDown();
    }

    // Checks a few times over that the plane shows a window that answers.
    void ExpectShowing(const std::string& what) {
        for (int round = 0; round < 3; ++round) {
            EXPECT_TRUE(driver->IsActive()) << driver->Name() << ": " << what;
            const std::optional<Snapshot> now = driver->Query();
            ASSERT_TRUE(now.has_value()) << driver->Name() << ": no window answers; " << what;
            EXPECT_TRUE(IsWindowVisible(now->window)) << driver->Name() << ": " << what;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    // Shows the plane and waits for its window, the end of its fade and its
    // first paint (the annotation's makes its Direct2D resources, which takes
    // over a second under Wine); the snapshot then.
    Snapshot StartAndFade() {
        EXPECT_TRUE(driver->Show()) << driver->Name();
        std::optional<Snapshot> shown;
        EXPECT_TRUE(WaitFor([&] {
            AdvanceClockMs(5);
            shown = driver->Query();
            return shown && shown->fadePhase == 2 && shown->paintCount > 0;
        })) << driver->Name()
            << ": no window, no end of the fade or no paint";
        return shown.value_or(Snapshot{});
    }

    // Waits until the worker reports the point.
    bool WaitForPoint(POINT expected, Snapshot& seen) {
        return WaitFor([&] {
            const std::optional<Snapshot> s = driver->Query();
            if (s) {
                seen = *s;
            }
            return s && s->point.x == expected.x && s->point.y == expected.y;
        });
    }

    // Queues, behind a held worker, a storm behind which an end would wait
    // for seconds, asks for the end (which lets the worker go) and checks
    // that the worker turned to it before any of the storm, whatever the
    // machine's speed, and still applied the remote's moves: moves and paints
    // posted straight to the window (as any process may), the first move one
    // pixel down, then the remote's own moves (which add up behind one
    // message), 3 pixels to the right in all.
    void StormThenEnd(const Snapshot& shown, int remoteMoves) {
        ASSERT_TRUE(driver->HoldUntilEnd(mNever)) << driver->Name() << ": the worker was not held";
        PostMessageW(shown.window, driver->MoveMessage(), 0, static_cast<LPARAM>(DeltaToParam(1)));
        for (int i = 0; i < driver->CostlyStormPairs(); ++i) {
            PostMessageW(shown.window, driver->MoveMessage(), DeltaToParam(i % 2 == 0 ? 1 : -1), 0);
            PostMessageW(shown.window, WM_PAINT, 0, 0);
        }
        for (int i = 0; i < remoteMoves; ++i) {
            driver->Move(i % 2 == 0 ? 1 : -1, 0);
        }
        driver->Move(3, 0);
        const auto asked = Clock::now();
        driver->End();
        ASSERT_GT(driver->EndTakenAt(), asked)
            << driver->Name() << ": the worker did not turn to the end within the end's wait";
        const POINT stored = HighlightPosition::Instance().GetStartPoint();
        EXPECT_EQ(stored.y, shown.point.y)
            << driver->Name() << ": the storm queued before the end ran first";
        EXPECT_EQ(stored.x, shown.point.x + 3)
            << driver->Name() << ": the end dropped the moves sent before it";
    }

    std::shared_ptr<Driver> driver;
    // Never ready: a worker held with it goes on when its end is asked for.
    std::promise<void> mNeverSet;
    std::shared_future<void> mNever = mNeverSet.get_future().share();
};

TEST_P(PlaneMovesAndEndsTest, End_CostlyStormQueued_WorkerTurnsToTheEndBeforeAnyOfIt) {
    const Snapshot shown = StartAndFade();
    ASSERT_NE(shown.window, nullptr);
    ASSERT_NO_FATAL_FAILURE(StormThenEnd(shown, 10000));
    EXPECT_FALSE(driver->IsActive()) << driver->Name();
}

TEST_P(PlaneMovesAndEndsTest, EndThenStartAtOnce_CostlyStormQueued_NewHighlightShows) {
    const Snapshot first = StartAndFade();
    ASSERT_NE(first.window, nullptr);
    ASSERT_NO_FATAL_FAILURE(StormThenEnd(first, driver->StormSize()));
    ASSERT_TRUE(driver->Show()) << driver->Name();
    // The first window goes, and nothing left of it ends the new one.
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(first.window); }, std::chrono::seconds(40)))
        << driver->Name();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(driver->IsActive()) << driver->Name() << ": the new highlight ended";
    std::optional<Snapshot> now;
    ASSERT_TRUE(WaitFor([&] {
        now = driver->Query();
        return now.has_value();
    })) << driver->Name()
        << ": no window answers";
    EXPECT_NE(now->window, first.window);
    EXPECT_TRUE(IsWindowVisible(now->window)) << driver->Name();
}

TEST_P(PlaneMovesAndEndsTest, Moves_ManyInAStorm_FinalPointIsTheSumOfTheDeltas) {
    const Snapshot shown = StartAndFade();
    // Steps of up to 5 pixels that turn back before the edge of monitor A
    // (-480 ... -160, -240 ... 0), so no move is clamped.
    POINT expected = shown.point;
    for (int i = 0; i < 3000; ++i) {
        int dx = (i * 7) % 11 - 5;
        int dy = (i * 5) % 9 - 4;
        if (expected.x + dx < -470 || expected.x + dx > -170) {
            dx = -dx;
        }
        if (expected.y + dy < -230 || expected.y + dy > -10) {
            dy = -dy;
        }
        expected.x += dx;
        expected.y += dy;
        driver->Move(dx, dy);
    }
    Snapshot seen;
    EXPECT_TRUE(WaitForPoint(expected, seen))
        << driver->Name() << ": at (" << seen.point.x << ", " << seen.point.y << "), expected ("
        << expected.x << ", " << expected.y << ")";
    // Moves sent right before the end still count.
    driver->Move(3, -2);
    driver->End();
    const POINT stored = HighlightPosition::Instance().GetStartPoint();
    EXPECT_EQ(stored.x, expected.x + 3) << driver->Name();
    EXPECT_EQ(stored.y, expected.y - 2) << driver->Name();
}

// An end belongs to its start: one asked after the window closed by itself
// reaches no worker, and must not end the next start on the same plane.
TEST_P(PlaneMovesAndEndsTest, LateEnd_AfterTheWindowClosedByItself_NextStartStays) {
    const Snapshot first = StartAndFade();
    ASSERT_NE(first.window, nullptr);
    PostMessageW(first.window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !driver->IsActive(); })) << driver->Name();
    driver->End();
    ASSERT_TRUE(driver->Show()) << driver->Name();
    // A query is answered only in the worker's loop, after its test of the
    // end mark; a worker ended by the late end answers none.
    for (int round = 0; round < 3; ++round) {
        const std::optional<Snapshot> now = driver->Query();
        ASSERT_TRUE(now.has_value()) << driver->Name() << ": the new window ended";
        EXPECT_NE(now->window, first.window) << driver->Name();
        EXPECT_TRUE(driver->IsActive()) << driver->Name() << ": the late end ended the new start";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// A worker that gets to run only after its start gave up waiting for it, and
// whose start was ended meanwhile, shows nothing and leaves the next start of
// the plane alone.
TEST_P(PlaneMovesAndEndsTest, LateWorker_ItsStartEndedBeforeItRan_ShowsNothing) {
    LateWorker late;
    EXPECT_FALSE(driver->Show()) << driver->Name() << ": a held worker reported";
    const Clock::time_point endTakenBefore = driver->EndTakenAt();
    driver->End();
    late.ReleaseAfter(std::chrono::milliseconds(300));
    ASSERT_TRUE(driver->Show()) << driver->Name();
    late.AwaitRelease();
    ExpectShowing("the next start was disturbed by the late worker");
    EXPECT_EQ(driver->EndTakenAt(), endTakenBefore)
        << driver->Name() << ": the late worker made its window and then ended it";
}

// A late worker still showing its start's window: a new start does not run a
// second worker beside it on the same plane.
TEST_P(PlaneMovesAndEndsTest, LateWorker_StillRunning_NoSecondWorkerBesideIt) {
    LateWorker late;
    EXPECT_FALSE(driver->Show()) << driver->Name() << ": a held worker reported";
    late.ReleaseAfter(std::chrono::milliseconds(300));
    EXPECT_TRUE(driver->Show()) << driver->Name();
    late.AwaitRelease();
    ExpectShowing("two workers share the plane");
    driver->End();
    EXPECT_FALSE(driver->IsActive()) << driver->Name() << ": the end missed the late worker";
}

// WM_CLOSE to the window (what Alt+F4 sends too) and WM_QUIT to its worker
// end the window without the end request: the plane's end steps still run.
TEST_P(PlaneMovesAndEndsTest, ClosedFromOutside_EndStepsRun_NothingLeftForTheNextStart) {
    const UINT routes[] = {WM_CLOSE, WM_QUIT};
    for (const UINT route : routes) {
        for (int round = 0; round < 2; ++round) {
            const std::string what = driver->Name() +
                                     (route == WM_CLOSE ? " WM_CLOSE" : " WM_QUIT") + " round " +
                                     std::to_string(round);
            const Snapshot shown = StartAndFade();
            ASSERT_NE(shown.window, nullptr) << what;
            EXPECT_EQ(shown.strokeSegments, 0u) << what << ": an old stroke";
            EXPECT_EQ(shown.closedStrokes, 0u) << what << ": an old stroke";
            const POINT moved{shown.point.x + 7, shown.point.y + 3};
            driver->Move(7, 3);
            Snapshot seen;
            ASSERT_TRUE(WaitForPoint(moved, seen)) << what;
            ASSERT_NE(seen.bitmap, nullptr) << what;

            if (route == WM_CLOSE) {
                PostMessageW(seen.window, WM_CLOSE, 0, 0);
            } else {
                PostThreadMessageW(GetWindowThreadProcessId(seen.window, nullptr), WM_QUIT, 0, 0);
            }
            ASSERT_TRUE(WaitFor([&] { return !driver->IsActive(); })) << what;
            EXPECT_EQ(GetObjectType(seen.bitmap), 0u) << what << ": the bitmap was not freed";
            const POINT stored = HighlightPosition::Instance().GetStartPoint();
            EXPECT_EQ(stored.x, moved.x) << what << ": the point was not stored";
            EXPECT_EQ(stored.y, moved.y) << what << ": the point was not stored";
        }
    }
}

// On Windows a full queue refuses posts: neither a move nor the end may be
// lost then.
TEST_P(PlaneMovesAndEndsTest, PostsRefused_MovesGoWithTheNextPostAndTheEndStillComes) {
    const Snapshot shown = StartAndFade();
    SetPlanePostsFailForTesting(true);
    EXPECT_FALSE(driver->Move(5, 1)) << driver->Name() << ": a refused post reported as done";
    EXPECT_FALSE(driver->Move(5, 1)) << driver->Name();
    SetPlanePostsFailForTesting(false);
    EXPECT_TRUE(driver->Move(1, 1)) << driver->Name();
    Snapshot seen;
    EXPECT_TRUE(WaitForPoint(POINT{shown.point.x + 11, shown.point.y + 3}, seen))
        << driver->Name() << ": at (" << seen.point.x << ", " << seen.point.y << ")";

    SetPlanePostsFailForTesting(true);
    driver->Move(2, 0);
    const auto asked = Clock::now();
    driver->End();
    const auto took = Clock::now() - asked;
    SetPlanePostsFailForTesting(false);
    EXPECT_FALSE(driver->IsActive()) << driver->Name() << ": the end was lost";
    EXPECT_LT(took, kEndTakes) << driver->Name();
    const POINT stored = HighlightPosition::Instance().GetStartPoint();
    EXPECT_EQ(stored.x, shown.point.x + 13) << driver->Name();
    EXPECT_EQ(stored.y, shown.point.y + 3) << driver->Name();
}

INSTANTIATE_TEST_SUITE_P(EveryPlane, PlaneMovesAndEndsTest,
                         ::testing::Values("vignette", "rectangle", "annotation", "magnifier"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
}  // namespace Highlights
