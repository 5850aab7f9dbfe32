#include <Highlights/ScreenGeometry.h>

#include <gtest/gtest.h>

#include "HighlightsTestSupport.h"

namespace Highlights {
namespace {

using Testing::MakeDisplays;

bool Same(POINT a, POINT b) {
    return a.x == b.x && a.y == b.y;
}

TEST(NearestPointOnSegment, VerticalHorizontalAndSlanted) {
    struct Case {
        POINT p, a, b, expected;
    } cases[] = {
        {{5, -3}, {0, 0}, {0, 10}, {0, 0}},   // above a vertical segment
        {{5, 20}, {0, 10}, {0, 0}, {0, 10}},  // below, endpoints reversed
        {{5, 4}, {0, 0}, {0, 10}, {0, 4}},    // beside
        {{-7, 2}, {0, 2}, {9, 2}, {0, 2}},    // left of a horizontal segment
        {{30, 9}, {9, 2}, {0, 2}, {9, 2}},    // right of it, reversed
        {{4, -8}, {0, 2}, {9, 2}, {4, 2}},    // above it
        {{4, 4}, {0, 0}, {9, 9}, {0, 0}},     // slanted: no answer
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Same(NearestPointOnSegment(c.p, c.a, c.b), c.expected))
            << c.p.x << "," << c.p.y;
    }
}

TEST(NearestPointOnScreens, BordersOfTheNearestMonitor) {
    auto displays = MakeDisplays({{{0, 0, 1920, 1080}, 1}, {{1920, 0, 3200, 1024}, 2}});
    struct Case {
        POINT p, expected;
    } cases[] = {
        {{-50, 0}, {0, 0}},            // left of the top edge: the corner
        {{5000, 5000}, {3199, 1023}},  // beyond the far bottom-right corner
        {{2500, 1050}, {2500, 1023}},  // below the shorter monitor
        {{100, -40}, {100, 0}},        // above the first
        {{1000, 500}, {1000, 0}},      // inside: the top edge is nearer than the bottom
        {{1000, 540}, {1000, 1079}},   // a tie: the bottom edge is tried first
    };
    for (const Case& c : cases) {
        const POINT q = NearestPointOnScreens(c.p, displays);
        EXPECT_TRUE(Same(q, c.expected)) << c.p.x << "," << c.p.y << " -> " << q.x << "," << q.y;
        EXPECT_NE(ScreenIndexFromPoint(q, displays), -1);
    }
}

TEST(ScreenIndexFromPoint, RightAndBottomExclusive) {
    auto displays = MakeDisplays({{{0, 0, 1920, 1080}, 1}, {{1920, 0, 3200, 1024}, 2}});
    EXPECT_EQ(ScreenIndexFromPoint({1919, 1079}, displays), 0);
    EXPECT_EQ(ScreenIndexFromPoint({1920, 0}, displays), 1);
    EXPECT_EQ(ScreenIndexFromPoint({2000, 1024}, displays), -1);
    EXPECT_EQ(ScreenIndexFromPoint({0, 0}, nullptr), -1);
}

TEST(ScreenIndexFromPoint, SingleDisplayRestrictionKeepsTheSelectedOne) {
    auto displays = MakeDisplays({{{0, 0, 1920, 1080}, 1}, {{1920, 0, 3200, 1024}, 2}});
    displays->set_use_configured_area(true);
    displays->set_selected_display(2, true);
    displays->refresh();
    EXPECT_EQ(ScreenIndexFromPoint({10, 10}, displays), -1);
    EXPECT_EQ(ScreenIndexFromPoint({2000, 10}, displays), 1);
    POINT p{10, 10};
    EXPECT_EQ(PlacePointOnScreens(p, displays), 1);
    EXPECT_TRUE(Same(p, {1920, 10}));

    displays->set_selected_display(7, true);
    displays->refresh();
    p = {10, 10};
    EXPECT_EQ(PlacePointOnScreens(p, displays), -1);
    EXPECT_TRUE(Same(p, {0, 0}));
}

}  // namespace
}  // namespace Highlights
