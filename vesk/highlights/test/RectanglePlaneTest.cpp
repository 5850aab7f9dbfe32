/*
 * Tests for the rectangle plane over the off-screen displays, run through one fixture that starts
 * a plane with a given alpha, reads its state from the worker and waits for paints. Each case
 * calls Start, usually FinishFade, then MoveAndPaint, and checks the anchor, the corner and the
 * buffer's pixels. Coordinates in the state are client ones; the stored start point is in screen
 * coordinates.
 */
#include <Highlights/RectanglePlane.h>

#include <Highlights/HighlightPosition.h>
#include <Highlights/VingettePlane.h>

#include <gtest/gtest.h>

#include <optional>

#include "OverlayPlaneTestSupport.h"

namespace Highlights {
namespace {

using Testing::BufferPixel;
using Testing::CountPixels;
using Testing::OffScreenDisplays;

class RectanglePlaneTest : public Testing::PlaneTestBase {
protected:
    void SetUp() override {
        PlaneTestBase::SetUp();
        // A plane from the previous case may still be held by its factory after TearDown; starting
        // before it is forgotten would reuse it.
        ASSERT_TRUE(WaitFor([] { return !PlaneInstance<RectanglePlane>::Current(); }));
    }
    void TearDown() override {
        if (plane) {
            // DestroySync is called before reset so that the worker has ended before the fixture
            // lets go of its pointer.
            plane->DestroySync();
            plane.reset();
        }
        PlaneTestBase::TearDown();
    }

    void Start(unsigned alpha) {
        plane = RectanglePlane::GetInstance();
        ASSERT_TRUE(plane->ShowSync(OffScreenDisplays(), alpha));
        // On a loaded machine the start report may come after ShowSync's own
        // wait; the window is there once the worker answers.
        ASSERT_TRUE(WaitFor([this] { return State().has_value(); })) << "no window";
    }

    // A query is answered by the plane's worker, so a nullopt means no running window answered.
    // Pixels are copied only when asked for.
    std::optional<RectanglePlane::TestState> State(bool withPixels = false) {
        RectanglePlane::TestState state;
        if (!plane->StateForTesting(state, withPixels)) {
            return std::nullopt;
        }
        return state;
    }

    void FinishFade() {
        AdvanceClockMs(5);
        ASSERT_TRUE(WaitFor([this] {
            auto s = State();
            // Phase 2 is the end of the fade; a pending full redraw means the last paint has not
            // yet been drawn.
            return s && s->common.fadePhase == 2 && !s->common.fullRedraw;
        })) << "no paint after the fade";
    }

    // Moves the corner, then waits for a paint that shows it.
    RectanglePlane::TestState MoveAndPaint(int dx, int dy) {
        auto before = State();
        EXPECT_TRUE(before);
        EXPECT_TRUE(plane->UpdatePositionDelta(false, dx, dy));
        std::optional<RectanglePlane::TestState> after;
        EXPECT_TRUE(WaitFor([&] {
            after = State(true);
            // Comparing paint counts waits for a paint that came after the move, not for one
            // already done.
            return after && after->common.paintCount > before->common.paintCount;
        })) << "no paint after the move";
        return after.value_or(RectanglePlane::TestState{});
    }

    // Counts the clear (key-coloured) pixels and checks that they fill the
    // client rectangle [left, right) x [top, bottom) in buffer rows.
    static void ExpectClearRectangle(const RectanglePlane::TestState& s, int left, int top,
                                     int right, int bottom, int alpha) {
        // The clear colour keeps all RGB bytes at 0xFF and puts the alpha in the top byte, so 160
        // gives 0xA0FFFFFF.
        const std::uint32_t clear = 0x00FFFFFFu | (static_cast<std::uint32_t>(alpha) << 24);
        const int h = s.common.bufferHeight;
        EXPECT_EQ(CountPixels(s.common, clear), (right - left) * (bottom - top));
        // The client row bottom - 1 is buffer row h - bottom, the bottom-left pixel of the
        // rectangle; h - top - 1 is its top row.
        EXPECT_EQ(BufferPixel(s.common, left, h - bottom), clear);
        EXPECT_EQ(BufferPixel(s.common, right - 1, h - top - 1), clear);
        // The pixel just right of the rectangle must be dimmed, so the clear area stops at right.
        EXPECT_NE(BufferPixel(s.common, right, h - top - 1), clear);
    }

    std::shared_ptr<RectanglePlane> plane;
};

TEST_F(RectanglePlaneTest, Start_ClearRectangleIsEmpty_WholeAreaDimmed) {
    Start(300);  // above 255: 178
    FinishFade();
    auto s = State(true);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->anchor.x, 100);
    EXPECT_EQ(s->anchor.y, 100);
    EXPECT_EQ(s->corner.x, 100);
    // The count of 480 * 240 covers the whole buffer, so nothing is clear while the corner sits on
    // the anchor.
    EXPECT_EQ(CountPixels(s->common, 0xB2000000), 480 * 240);
}

TEST_F(RectanglePlaneTest, Moves_OpenTheRectangleOnEitherSideOfTheAnchor) {
    Start(160);
    FinishFade();
    // Right and down, beyond the 20-pixel invalidation margin in one move.
    auto s = MoveAndPaint(60, 30);
    // The corner starts at the anchor (100, 100), so the move gives (160, 130) and a clear area of
    // 60 * 30 = 1800 pixels.
    EXPECT_EQ(s.corner.x, 160);
    EXPECT_EQ(s.corner.y, 130);
    // Buffer rows are bottom-up: client rows y run to buffer row h - y.
    ExpectClearRectangle(s, 100, 100, 160, 130, 160);
    s = MoveAndPaint(-100, -60);
    EXPECT_EQ(s.anchor.x, 100);
    EXPECT_EQ(s.anchor.y, 100);
    // The corner is now at (60, 70), up and left of the anchor, so the clear area runs from the
    // corner to the anchor.
    ExpectClearRectangle(s, 60, 70, 100, 100, 160);
}

TEST_F(RectanglePlaneTest, Move_OffTheScreens_StopsTheCornerOnTheBorderAndKeepsTheAnchor) {
    Start(160);
    FinishFade();
    auto s = MoveAndPaint(-100000, 100000);
    // The point stops at the left edge and at the last row of the 240-row area, 239.
    EXPECT_EQ(s.corner.x, 0);
    EXPECT_EQ(s.corner.y, 239);
    EXPECT_EQ(s.anchor.x, 100);
    EXPECT_EQ(s.anchor.y, 100);
}

TEST_F(RectanglePlaneTest, End_NextHighlightStartsAtTheLastCorner) {
    Start(160);
    FinishFade();
    MoveAndPaint(40, 20);
    plane->DestroySync();
    EXPECT_FALSE(plane->IsActive());
    const POINT stored = HighlightPosition::Instance().GetStartPoint();
    // The corner (140, 120) is stored in screen coordinates, offset by -480 and -240 from the
    // client ones.
    EXPECT_EQ(stored.x, 140 - 480);
    EXPECT_EQ(stored.y, 120 - 240);
    Start(160);
    auto s = State();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->anchor.x, 140);
    EXPECT_EQ(s->anchor.y, 120);
}

TEST_F(RectanglePlaneTest, AlphaZero_NoDimmingAtAll) {
    Start(0);
    FinishFade();
    auto s = MoveAndPaint(30, 30);
    for (std::uint32_t p : s.common.pixels) {
        ASSERT_EQ(p >> 24, 0u) << "a pixel is not fully transparent";
    }
}

TEST_F(RectanglePlaneTest, MoveDuringFade_MovesNothing_AndSetSizeAboveLimitIsIgnored) {
    Start(160);
    ASSERT_TRUE(plane->UpdatePositionDelta(false, 30, 30));
    plane->SetSize(700);
    auto s = State();
    ASSERT_TRUE(s);
    // While the fade runs (phase 1) the corner keeps its start and a size above the limit leaves
    // the size at 0.
    EXPECT_EQ(s->common.fadePhase, 1);
    EXPECT_EQ(s->corner.x, 100);
    EXPECT_EQ(s->sizePercent, 0.0);
    plane->SetSize(30);
    s = State();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->sizePercent, 30.0);
}

TEST_F(RectanglePlaneTest, WithAVignette_BothPlanesShowAtOnce) {
    // The vignette has its own factory, which must also be clear of an earlier case's plane.
    ASSERT_TRUE(WaitFor([] { return !PlaneInstance<VingettePlane>::Current(); }));
    auto vignette = VingettePlane::GetInstance();
    ASSERT_TRUE(vignette->ShowSync(OffScreenDisplays(), 20.0, 100));
    Start(160);
    EXPECT_TRUE(vignette->IsActive());
    EXPECT_TRUE(plane->IsActive());
    FinishFade();
    auto s = MoveAndPaint(10, 10);
    EXPECT_EQ(s.corner.x, 110);
    vignette->DestroySync();
    EXPECT_FALSE(vignette->IsActive());
    // Ending one plane does not end the other.
    EXPECT_TRUE(plane->IsActive());
}

}  // namespace
}  // namespace Highlights
