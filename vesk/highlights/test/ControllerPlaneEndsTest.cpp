// The controller over the real planes at the end of a highlight: what it asks
// of a plane just before ending it, and what it does after an end that missed
// its wait. The planes' workers are held busy through a seam, as a long paint
// holds them.

#include <Highlights/AnnotationPlane.h>
#include <Highlights/HighlightPosition.h>
#include <Highlights/HighlightsControllerImpl.h>
#include <Highlights/MagnifierPlane.h>
#include <Highlights/PlaneInstance.h>
#include <Highlights/VingettePlane.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "OverlayPlaneTestSupport.h"

namespace Highlights {
namespace {

using Clock = std::chrono::steady_clock;
using Testing::OffScreenDisplays;

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

constexpr unsigned kBluePen = 0x000000FF;
// Rounds of each case: the worker is held busy in all but round 1.
constexpr int kRounds = 4;

class ControllerPlaneEndsTest : public Testing::PlaneTestBase {
protected:
    void SetUp() override {
        PlaneTestBase::SetUp();
        ASSERT_TRUE(WaitFor([] { return !PlaneInstance<AnnotationPlane>::Current(); }));
        ASSERT_TRUE(WaitFor([] { return !PlaneInstance<VingettePlane>::Current(); }));
        controller = std::make_unique<HighlightsControllerImpl>();
    }
    void TearDown() override {
        // Letting go of a showing plane does not end it (its worker holds
        // it): whatever a failed case left showing is ended here.
        controller->DestroyCurrentFeature();
        controller->DestroyCurrentFeature();
        controller.reset();
        PlaneTestBase::TearDown();
    }

    // The annotation the controller shows, once its first phase has ended
    // (moves count only from then on).
    std::shared_ptr<AnnotationPlane> ShownAnnotation() {
        std::shared_ptr<AnnotationPlane> plane = AnnotationPlane::GetInstance();
        EXPECT_TRUE(plane->IsActive());
        EXPECT_TRUE(WaitFor([&] {
            AnnotationPlane::TestState state;
            return plane->StateForTesting(state, false) && state.common.fadePhase == 2;
        })) << "the annotation's first phase did not end";
        return plane;
    }

    static POINT StoredPoint() { return HighlightPosition::Instance().GetStartPoint(); }

    static std::string Round(int round, bool busy) {
        return "round " + std::to_string(round) + (busy ? ", worker busy" : ", worker idle");
    }

    std::unique_ptr<HighlightsControllerImpl> controller;
    // Never ready: a worker held with it goes on when its end is asked for.
    std::promise<void> mNeverSet;
    std::shared_future<void> mNever = mNeverSet.get_future().share();
};

// A stop first hides the pen icon and stores the pen point, where the next
// highlight starts, then ends the annotation. After a reset the end itself
// stores no point, so only that request hands the point on; an end must not
// drop it, whatever the worker is doing when the stop comes.
TEST_F(ControllerPlaneEndsTest, StopAfterAMove_WorkerBusyOrNot_PenPointHandedOnIconHidden) {
    controller->SetHighlightFreeze(false);
    std::shared_ptr<AnnotationPlane> plane;
    for (int round = 0; round < kRounds; ++round) {
        const bool busy = round != 1;
        const std::string what = Round(round, busy);
        controller->StartAnnotation(OffScreenDisplays(), 1.0f, kBluePen);
        plane = ShownAnnotation();
        AnnotationPlane::TestState state;
        ASSERT_TRUE(plane->StateForTesting(state, false)) << what;
        // The plane object is the same each round (the test holds it): an
        // icon hidden by the last stop stays hidden until the next reset.
        EXPECT_EQ(state.showPenIcon, round == 0) << what;
        const POINT start = StoredPoint();
        controller->ResetAnnotationCoordinates();
        if (busy) {
            ASSERT_TRUE(plane->HoldWorkerForTesting(mNever, true)) << what;
        }
        controller->UpdatePositionDelta(7, 3);
        controller->StopCurrentFeature();
        EXPECT_FALSE(plane->IsActive()) << what;
        EXPECT_EQ(controller->CurrentFeature(), HighlightFeature::None) << what;
        const POINT stored = StoredPoint();
        EXPECT_EQ(stored.x, start.x + 7) << what << ": the pen point was not handed on";
        EXPECT_EQ(stored.y, start.y + 3) << what << ": the pen point was not handed on";
    }
}

// An annotation left showing when no feature is current is reset before it
// ends, so its end stores no point: the next highlight starts where it would
// have without the annotation, whatever the worker is doing at the end.
TEST_F(ControllerPlaneEndsTest, EndOfALeftAnnotation_WorkerBusyOrNot_PointLeftAlone) {
    for (int round = 0; round < kRounds; ++round) {
        const bool busy = round != 1;
        const std::string what = Round(round, busy);
        controller->StartAnnotation(OffScreenDisplays(), 1.0f, kBluePen);
        const std::shared_ptr<AnnotationPlane> plane = ShownAnnotation();
        const POINT start = StoredPoint();
        controller->UpdatePositionDelta(7, 3);
        AnnotationPlane::TestState state;
        ASSERT_TRUE(plane->StateForTesting(state, false)) << what;
        ASSERT_EQ(state.common.windowOrigin.x + state.penPoint.x, start.x + 7) << what;
        ASSERT_EQ(state.common.windowOrigin.y + state.penPoint.y, start.y + 3) << what;
        // The cursor keeps the annotation beside it; ending the cursor
        // feature leaves both, with no feature current.
        controller->StartCursor(OffScreenDisplays());
        controller->DestroyCurrentFeature();
        ASSERT_EQ(controller->CurrentFeature(), HighlightFeature::None) << what;
        ASSERT_TRUE(plane->IsActive()) << what;

        if (busy) {
            ASSERT_TRUE(plane->HoldWorkerForTesting(mNever, true)) << what;
        }
        controller->DestroyCurrentFeature();
        EXPECT_FALSE(plane->IsActive()) << what;
        const POINT stored = StoredPoint();
        EXPECT_EQ(stored.x, start.x) << what << ": the end stored the pen point";
        EXPECT_EQ(stored.y, start.y) << what << ": the end stored the pen point";
    }
}

// A vignette whose worker is held past the end's 5-second wait is late: the
// controller keeps it and its feature and starts nothing beside it, without
// waiting for it again; once the vignette has gone (its one end request
// reached it), the next request finds no highlight.
TEST_F(ControllerPlaneEndsTest, EndMissesItsWait_NoSecondWait_GonePlaneNoticedAtTheNextRequest) {
    controller->StartVignette(OffScreenDisplays(), 20.0f, 200);
    std::shared_ptr<VingettePlane> plane = VingettePlane::GetInstance();
    ASSERT_TRUE(plane->IsActive());
    std::promise<void> release;
    ASSERT_TRUE(plane->HoldWorkerForTesting(release.get_future().share(), false));
    controller->DestroyCurrentFeature();
    ASSERT_TRUE(plane->IsActive()) << "the held worker ended";
    EXPECT_EQ(controller->CurrentFeature(), HighlightFeature::Vignette);

    auto asked = Clock::now();
    controller->StartMagnifier(OffScreenDisplays(), 20.0f, 0x0000FF, 0);
    controller->DestroyCurrentFeature();
    controller->StartRectangle(OffScreenDisplays(), 100);
    EXPECT_LT(MsSince(asked), 1000) << "waited for the late vignette again";
    EXPECT_EQ(controller->CurrentFeature(), HighlightFeature::Vignette);
    EXPECT_FALSE(PlaneInstance<MagnifierPlane>::Current()) << "a lens started beside the vignette";

    release.set_value();
    ASSERT_TRUE(WaitFor([&] { return !plane->IsActive(); })) << "the vignette never ended";
    asked = Clock::now();
    controller->UpdatePositionDelta(1, 1);
    EXPECT_LT(MsSince(asked), 500) << "waited to see that the vignette had gone";
    EXPECT_EQ(controller->CurrentFeature(), HighlightFeature::None)
        << "the gone vignette is still counted as current";
    plane.reset();

    controller->StartVignette(OffScreenDisplays(), 20.0f, 200);
    EXPECT_EQ(controller->CurrentFeature(), HighlightFeature::Vignette);
    const std::shared_ptr<VingettePlane> again = VingettePlane::GetInstance();
    EXPECT_TRUE(again->IsActive()) << "the vignette did not start again";
}

}  // namespace
}  // namespace Highlights
