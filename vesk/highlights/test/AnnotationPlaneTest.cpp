#include <Highlights/AnnotationPlane.h>

#include <Highlights/HighlightPosition.h>
#include <Highlights/PlaneMessages.h>
#include <Highlights/PlanePost.h>
#include <nollard/testing/log_capture.h>

#include <gtest/gtest.h>

#include <objbase.h>

#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "../src/win/PenIconPng.h"
#include "OverlayPlaneTestSupport.h"

namespace Highlights {
namespace {

using Microsoft::WRL::ComPtr;
using Testing::OffScreenDisplays;

constexpr unsigned kBluePen = 0x000000FF;
constexpr unsigned kRedPen = 0x00FF0000;

class AnnotationPlaneTest : public Testing::PlaneTestBase {
protected:
    void SetUp() override {
        PlaneTestBase::SetUp();
        ASSERT_TRUE(WaitFor([] { return !PlaneInstance<AnnotationPlane>::Current(); }));
    }
    void TearDown() override {
        if (plane) {
            plane->DestroySync();
            EXPECT_FALSE(plane->IsActive());
            plane.reset();
        }
        PlaneTestBase::TearDown();
    }

    // Starts the plane with the pen at client (100, 100) (the fake cursor) and
    // waits until the first timer tick has ended the first phase and a
    // picture has been painted.
    void Start(unsigned penColour) {
        plane = AnnotationPlane::GetInstance();
        ASSERT_TRUE(plane->ShowSync(OffScreenDisplays(), 20.0, penColour));
        ASSERT_TRUE(plane->IsActive());
        ASSERT_TRUE(WaitFor([this] {
            auto s = State();
            return s && s->common.fadePhase == 2 && s->common.paintCount > 0;
        }));
    }

    std::optional<AnnotationPlane::TestState> State(bool withPixels = false) {
        AnnotationPlane::TestState state;
        if (!plane->StateForTesting(state, withPixels)) {
            return std::nullopt;
        }
        return state;
    }

    // The picture once everything posted so far has been painted. The state
    // is read after the posts are handled; their paint may already be done
    // by then (the worker paints as soon as its queue is empty), and is
    // waited for only while it is still pending.
    AnnotationPlane::TestState Painted() {
        auto before = State(true);
        EXPECT_TRUE(before);
        if (before && !before->common.paintPending) {
            return *before;
        }
        const int count = before ? before->common.paintCount : 0;
        std::optional<AnnotationPlane::TestState> after;
        EXPECT_TRUE(WaitFor([&] {
            after = State(true);
            return after && after->common.paintCount > count;
        })) << "no paint";
        return after.value_or(AnnotationPlane::TestState{});
    }

    // Back-buffer pixel at client (x, y); the rows run bottom-up.
    static std::uint32_t Pixel(const AnnotationPlane::TestState& s, int x, int y) {
        return Testing::BufferPixel(s.common, x, s.common.bufferHeight - 1 - y);
    }

    // The drawn pixels outside the client box [left, right) x [top, bottom).
    static int DrawnOutside(const AnnotationPlane::TestState& s, int left, int top, int right,
                            int bottom) {
        int count = 0;
        for (int y = 0; y < s.common.bufferHeight; ++y) {
            for (int x = 0; x < s.common.bufferWidth; ++x) {
                const bool inside = x >= left && x < right && y >= top && y < bottom;
                count += !inside && Pixel(s, x, y) != 0;
            }
        }
        return count;
    }

    std::shared_ptr<AnnotationPlane> plane;
};

TEST_F(AnnotationPlaneTest, Start_PictureHoldsOnlyThePenIconAtTheStartPoint) {
    Start(kBluePen);
    auto s = State(true);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->hasRenderTarget);
    ASSERT_TRUE(s->hasPenBitmap);
    EXPECT_EQ(s->penPoint.x, 100);
    EXPECT_EQ(s->penPoint.y, 100);
    // The icon's 24 x 24 square: from 5 left of and 19 above the pen point.
    EXPECT_EQ(DrawnOutside(*s, 95, 81, 119, 105), 0);
    // The dark pen body crosses the square's middle ...
    const std::uint32_t body = Pixel(*s, 107, 93);
    EXPECT_EQ(body >> 24, 0xFFu);
    EXPECT_LT(body & 0xFF, 0x80u);
    // ... and its tip is at the pen point.
    bool tip = false;
    for (int y = 98; y <= 101; ++y) {
        for (int x = 98; x <= 101; ++x) {
            tip = tip || (Pixel(*s, x, y) >> 24) != 0;
        }
    }
    EXPECT_TRUE(tip);
    EXPECT_EQ(Pixel(*s, 117, 103), 0u) << "the lower-right corner is transparent";
}

struct PenCase {
    unsigned penColour;
    std::uint32_t strokePixel;
};

class AnnotationPenColourTest : public AnnotationPlaneTest,
                                public ::testing::WithParamInterface<PenCase> {};

TEST_P(AnnotationPenColourTest, Strokes_AfterReset_DrawnInThePenColourThroughAllButTheNewest) {
    Start(GetParam().penColour);
    ASSERT_TRUE(plane->ResetCoordinates());
    // Each move is taken by the worker before the next is sent: moves sent
    // while one is pending add up into one segment.
    ASSERT_TRUE(plane->UpdatePositionDelta(false, 100, 0));  // 200, 100
    ASSERT_TRUE(State());
    ASSERT_TRUE(plane->UpdatePositionDelta(false, 0, 50));  // 200, 150
    ASSERT_TRUE(State());
    ASSERT_TRUE(plane->UpdatePositionDelta(false, 50, 0));  // 250, 150
    const auto s = Painted();
    EXPECT_EQ(s.penPoint.x, 250);
    EXPECT_EQ(s.penPoint.y, 150);
    const std::uint32_t stroke = GetParam().strokePixel;
    // A 2-pixel line along y = 100 covers rows 99 and 100 fully. (Wine's
    // Direct2D stops a piece whose control point is its end point short of
    // that end, so only the first half of each piece is checked.)
    for (int x : {110, 130, 150}) {
        EXPECT_EQ(Pixel(s, x, 99), stroke) << x;
        EXPECT_EQ(Pixel(s, x, 100), stroke) << x;
        EXPECT_EQ(Pixel(s, x, 97), 0u) << x;
        EXPECT_EQ(Pixel(s, x, 102), 0u) << x;
    }
    // Then down along x = 200 to the start of the newest segment ...
    EXPECT_EQ(Pixel(s, 199, 115), stroke);
    EXPECT_EQ(Pixel(s, 200, 115), stroke);
    EXPECT_EQ(Pixel(s, 197, 115), 0u);
    // ... which is joined only by the next move.
    for (int y = 140; y <= 160; ++y) {
        EXPECT_EQ(Pixel(s, 225, y), 0u) << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Colours, AnnotationPenColourTest,
                         ::testing::Values(PenCase{kBluePen, 0xFF0000FFu},
                                           PenCase{kRedPen, 0xFFFF0000u}));

TEST_F(AnnotationPlaneTest, Move_PastTheWindowEdges_ClampedAndPlacedOnTheMonitors) {
    Start(kBluePen);
    auto s = State();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->marginRadius, 1);  // 1 % of 240, halved
    ASSERT_TRUE(plane->UpdatePositionDelta(false, -1000, 0));
    s = State();
    EXPECT_EQ(s->penPoint.x, 0);
    EXPECT_EQ(s->penPoint.y, 100);
    ASSERT_TRUE(plane->UpdatePositionDelta(false, 0, -1000));
    s = State();
    EXPECT_EQ(s->penPoint.x, 0);
    EXPECT_EQ(s->penPoint.y, 0);
    // The window's right edge (480) is allowed, but it lies off the monitors:
    // the pen goes to the nearest border pixel, of monitor B.
    ASSERT_TRUE(plane->UpdatePositionDelta(false, 10000, 0));
    s = State();
    EXPECT_EQ(s->penPoint.x, 479);
    EXPECT_EQ(s->penPoint.y, 0);
    EXPECT_EQ(s->common.currentScreenIndex, 1);
    EXPECT_EQ(s->marginRadius, 0);  // 1 % of 120, halved
    EXPECT_EQ(s->currentSegments, 3u);
}

TEST_F(AnnotationPlaneTest, End_StoresThePenPointOnlyWithoutClosedStrokes) {
    nollard::testing::log_capture logs;
    struct Case {
        bool resetFirst;
        POINT expectedNextStart;
    };
    const Case cases[] = {
        {true, {-380, -140}},   // an empty stroke was closed: the start point stays
        {false, {-370, -140}},  // the pen point in screen coordinates
    };
    for (const Case& c : cases) {
        Start(kBluePen);
        if (c.resetFirst) {
            ASSERT_TRUE(plane->ResetCoordinates());
        }
        ASSERT_TRUE(plane->UpdatePositionDelta(false, 10, 0));
        auto s = State();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->penPoint.x, 110);
        EXPECT_EQ(s->closedStrokes, c.resetFirst ? 1u : 0u);
        EXPECT_EQ(s->currentSegments, c.resetFirst ? 2u : 1u);
        plane->DestroySync();
        EXPECT_FALSE(plane->IsActive());
        plane.reset();
        const POINT next = HighlightPosition::Instance().GetStartPoint();
        EXPECT_EQ(next.x, c.expectedNextStart.x) << c.resetFirst;
        EXPECT_EQ(next.y, c.expectedNextStart.y) << c.resetFirst;
        ASSERT_TRUE(WaitFor([] { return !PlaneInstance<AnnotationPlane>::Current(); }));
    }
    const std::string text = logs.text();
    EXPECT_NE(text.find("Annotation plate worker thread started"), std::string::npos);
    EXPECT_NE(text.find("Highlights::AnnotationPlane::UpdateCoordinatesInternal: Adusting "
                        "internal cursor position to current OS cursor position."),
              std::string::npos);
}

TEST_F(AnnotationPlaneTest, ResetPenIcon_HidesTheIconUntilTheNextReset) {
    Start(kBluePen);
    ASSERT_TRUE(plane->ResetPenIcon());
    auto s = Painted();
    EXPECT_FALSE(s.showPenIcon);
    EXPECT_EQ(DrawnOutside(s, 0, 0, 0, 0), 0) << "nothing is drawn";
    const POINT stored = HighlightPosition::Instance().GetStartPoint();
    EXPECT_EQ(stored.x, -380);
    EXPECT_EQ(stored.y, -140);
    ASSERT_TRUE(plane->ResetCoordinates());
    auto after = State();
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->showPenIcon);
}

// Moves sent while the worker is busy add up behind one message; a reset sent
// between them keeps its place: the moves sent after it start at its point.
TEST_F(AnnotationPlaneTest, ResetBetweenMoves_WorkerBusy_MovesAfterItStartAtTheResetPoint) {
    Start(kBluePen);
    std::promise<void> release;
    ASSERT_TRUE(plane->HoldWorkerForTesting(release.get_future().share(), false));
    ASSERT_TRUE(plane->UpdatePositionDelta(false, 10, 0));
    ASSERT_TRUE(plane->ResetCoordinates());
    ASSERT_TRUE(plane->UpdatePositionDelta(false, 0, 20));
    ASSERT_TRUE(plane->UpdatePositionDelta(false, 5, 0));
    release.set_value();
    const auto s = State();
    ASSERT_TRUE(s);
    // The reset put the pen back at the start point, client (100, 100).
    EXPECT_EQ(s->penPoint.x, 105);
    EXPECT_EQ(s->penPoint.y, 120);
    EXPECT_EQ(s->closedStrokes, 1u);
    EXPECT_EQ(s->currentSegments, 2u) << "the reset's point and one segment for the moves after it";
}

// The Shutdown message (what the end posts when its event cannot be set)
// applies what was sent before it as the end request does, also a request
// whose post was refused.
TEST_F(AnnotationPlaneTest, ShutdownMessage_RequestWhosePostWasRefused_AppliedBeforeTheEnd) {
    Start(kBluePen);
    ASSERT_TRUE(plane->ResetCoordinates());
    ASSERT_TRUE(plane->UpdatePositionDelta(false, 10, 5));
    const auto s = State();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->closedStrokes, 1u) << "after a reset the end itself stores no point";
    SetPlanePostsFailForTesting(true);
    const BOOL posted = plane->ResetPenIcon();
    SetPlanePostsFailForTesting(false);
    EXPECT_FALSE(posted);
    PostMessageW(s->common.window, WM_ANNOTATION_SHUTDOWN_EVENT, 0, 0);
    ASSERT_TRUE(WaitFor([this] { return !plane->IsActive(); }));
    const POINT stored = HighlightPosition::Instance().GetStartPoint();
    EXPECT_EQ(stored.x, -370) << "the pen icon's request was lost";
    EXPECT_EQ(stored.y, -135) << "the pen icon's request was lost";
}

TEST_F(AnnotationPlaneTest, SetSize_AboveTheLimitIgnoredOtherwiseSetsTheMargin) {
    Start(kBluePen);
    plane->SetSize(700);
    plane->SetSize(-1);
    auto s = State();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->sizePercent, 1.0);
    EXPECT_EQ(s->marginRadius, 1);
    plane->SetSize(100);
    s = State();
    EXPECT_EQ(s->marginRadius, 120);
    plane->SetSize(0);
    s = State();
    EXPECT_EQ(s->marginRadius, 0);
}

TEST_F(AnnotationPlaneTest, Resets_OnAnInactivePlane_PostNothing) {
    plane = AnnotationPlane::GetInstance();
    EXPECT_FALSE(plane->ResetCoordinates());
    EXPECT_FALSE(plane->ResetPenIcon());
    EXPECT_FALSE(plane->UpdatePositionDelta(false, 1, 1));
}

TEST(PenIconTest, EmbeddedPng_Is32x32RgbaAndDecodesWithTheTipLowerLeft) {
    // IHDR: width, height, bit depth 8, colour type 6 (RGBA), not interlaced.
    ASSERT_GT(kPenIconPngSize, 33u);
    const unsigned char header[] = {0, 0, 0, 32, 0, 0, 0, 32, 8, 6, 0, 0, 0};
    EXPECT_EQ(std::vector<unsigned char>(kPenIconPng + 16, kPenIconPng + 29),
              std::vector<unsigned char>(header, header + 13));

    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        ComPtr<IWICImagingFactory> factory;
        ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory2, nullptr,
                                               CLSCTX_INPROC_SERVER, __uuidof(IWICImagingFactory),
                                               reinterpret_cast<void**>(factory.GetAddressOf()))));
        const ComPtr<IWICFormatConverter> converter = DecodePenIcon(factory.Get());
        ASSERT_TRUE(converter);
        UINT width = 0;
        UINT height = 0;
        ASSERT_TRUE(SUCCEEDED(converter->GetSize(&width, &height)));
        EXPECT_EQ(width, 32u);
        EXPECT_EQ(height, 32u);
        std::vector<std::uint32_t> pixels(32 * 32);
        ASSERT_TRUE(SUCCEEDED(converter->CopyPixels(nullptr, 32 * 4, 32 * 32 * 4,
                                                    reinterpret_cast<BYTE*>(pixels.data()))));
        const auto at = [&pixels](int x, int y) { return pixels[y * 32 + x]; };
        EXPECT_EQ(at(0, 0) >> 24, 0u) << "transparent background";
        EXPECT_EQ(at(31, 31) >> 24, 0u);
        EXPECT_EQ(at(16, 16) >> 24, 0xFFu) << "pen body";
        EXPECT_GT(at(7, 25) >> 24, 0u) << "tip near the lower left";
        EXPECT_GT(at(27, 5) >> 24, 0u) << "back end at the upper right";
        EXPECT_FALSE(DecodePenIcon(nullptr));
    }
    CoUninitialize();
}

}  // namespace
}  // namespace Highlights
