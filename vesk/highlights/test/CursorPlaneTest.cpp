/*
 * Checks CursorPlane against a HighlightPosition whose platform hooks are replaced, so cursor
 * reads, injected mouse input and cursor placement are recorded by the fixture instead of reaching
 * the system. Starting a plane places the cursor once: at the stored start point, or at the cursor
 * when none is stored, kept on a display pixel. With sync on it also injects a zero move. Each
 * UpdatePositionDelta adds to the plane's own point and may inject a relative move. Ending stores
 * the real cursor as the next start point, or the plane's point when the cursor cannot be read.
 */
#include <Highlights/CursorPlane.h>

#include <Highlights/HighlightPosition.h>

#include <gtest/gtest.h>

#include <vector>

#include "HighlightsTestSupport.h"

namespace Highlights {
namespace {

using Testing::MakeDisplays;

class CursorPlaneTest : public ::testing::Test {
protected:
    // The singleton position is reset before the hooks go in, so no start point carries over from
    // another test.
    void SetUp() override {
        position().ResetForTesting();
        HighlightPosition::Platform positionPlatform;
        // Reports the fixture's cursor and whether it is readable, so a test can change either
        // between calls.
        positionPlatform.getCursorPos = [this](POINT& p) {
            p = cursor;
            return cursorReadable;
        };
        positionPlatform.primaryScreenSize = [] { return SIZE{1920, 1080}; };
        // Records each injected input and reports one event sent. The cursor field does not follow
        // it, so only setCursorPos changes what a later read returns.
        positionPlatform.sendInput = [this](const INPUT& input) {
            injected.push_back(input.mi);
            return 1u;
        };
        positionPlatform.setCursorPos = [this](POINT p) {
            placed.push_back(p);
            cursor = p;
        };
        position().SetPlatformForTesting(positionPlatform);
    }
    void TearDown() override {
        // An empty platform goes in before the reset, so the singleton keeps no hooks that capture
        // this fixture after it is gone.
        position().SetPlatformForTesting({});
        position().ResetForTesting();
    }
    static HighlightPosition& position() { return HighlightPosition::Instance(); }

    // Two monitors side by side.
    DisplaysPtr displays = MakeDisplays({{{0, 0, 1920, 1080}, 1}, {{1920, 0, 3840, 1080}, 2}});
    POINT cursor{300, 200};
    bool cursorReadable = true;
    std::vector<MOUSEINPUT> injected;
    std::vector<POINT> placed;
};

void ExpectPoint(POINT actual, LONG x, LONG y, const char* what) {
    EXPECT_EQ(actual.x, x) << what;
    EXPECT_EQ(actual.y, y) << what;
}

TEST_F(CursorPlaneTest, Start_PointOffTheScreens_CursorOnNearestInnerBorderAfterANudge) {
    position().SetPoint({5000, -50});
    CursorPlane plane;
    EXPECT_TRUE(plane.ShowSync(displays, 0.0, 0));
    EXPECT_TRUE(plane.IsActive());
    ASSERT_EQ(placed.size(), 1u);
    // The right monitor spans x 1920..3840 with 3840 outside it, so the nearest pixel to 5000,-50
    // is 3839,0.
    ExpectPoint(placed[0], 3839, 0, "top-right pixel of the right monitor");
    ExpectPoint(plane.CursorPointForTesting(), 3839, 0, "plane's own point");
    ASSERT_EQ(injected.size(), 1u) << "one zero move keeps the cursor shown";
    EXPECT_EQ(injected[0].dwFlags,
              static_cast<DWORD>(MOUSEEVENTF_MOVE | MOUSEEVENTF_MOVE_NOCOALESCE));
    EXPECT_EQ(injected[0].dx, 0);
    EXPECT_EQ(injected[0].dy, 0);
}

TEST_F(CursorPlaneTest, Start_FirstTimeWithoutPoint_StartsAtCursor) {
    CursorPlane plane;
    plane.ShowSync(displays, 0.0, 0);
    ASSERT_EQ(placed.size(), 1u);
    ExpectPoint(placed[0], 300, 200, "cursor position as the first start point");
}

TEST_F(CursorPlaneTest, StartWhileActive_ReturnsFalseAndLeavesTheCursor) {
    position().SetPoint({100, 100});
    CursorPlane plane;
    ASSERT_TRUE(plane.ShowSync(displays, 0.0, 0));
    plane.UpdatePositionDelta(false, 40, 0);
    position().SetPoint({900, 900});
    injected.clear();
    EXPECT_FALSE(plane.ShowSync(displays, 0.0, 0));
    EXPECT_TRUE(plane.IsActive());
    EXPECT_EQ(placed.size(), 1u) << "the cursor is not put anywhere again";
    EXPECT_TRUE(injected.empty());
    // 100 + 40 = 140: the refused second start kept the plane's point and did not take the stored
    // 900,900.
    ExpectPoint(plane.CursorPointForTesting(), 140, 100, "moves kept");
}

TEST_F(CursorPlaneTest, StartWithSyncOff_NoNudgeButCursorPlaced) {
    position().SetPoint({10, 20});
    position().SetSyncSystemCursor(false);
    CursorPlane plane;
    plane.ShowSync(displays, 0.0, 0);
    EXPECT_TRUE(injected.empty());
    ASSERT_EQ(placed.size(), 1u);
    ExpectPoint(placed[0], 10, 20, "start point");
}

TEST_F(CursorPlaneTest, MovesThenDestroy_InjectsRelativeMovesAndStoresTheRealCursor) {
    position().SetPoint({100, 100});
    CursorPlane plane;
    plane.ShowSync(displays, 0.0, 0);
    injected.clear();
    plane.UpdatePositionDelta(false, 10, 5);
    plane.UpdatePositionDelta(false, -3, 2);
    plane.UpdatePositionDelta(true, 1000, 1000);  // counted, not injected
    plane.SetSize(77);
    // 100+10-3+1000 = 1107 and 100+5+2+1000 = 1107, and SetSize does not move the point.
    ExpectPoint(plane.CursorPointForTesting(), 1107, 1107, "start plus every delta");
    ASSERT_EQ(injected.size(), 2u);
    // Relative moves carry only MOUSEEVENTF_MOVE, unlike the start's zero move, which also has
    // MOUSEEVENTF_MOVE_NOCOALESCE.
    EXPECT_EQ(injected[0].dwFlags, static_cast<DWORD>(MOUSEEVENTF_MOVE));
    EXPECT_EQ(injected[0].dx, 10);
    EXPECT_EQ(injected[0].dy, 5);
    EXPECT_EQ(injected[1].dx, -3);
    EXPECT_EQ(injected[1].dy, 2);

    // Pointer speed took the real cursor elsewhere.
    cursor = {500, 400};
    EXPECT_TRUE(plane.DestroySync());
    EXPECT_FALSE(plane.IsActive());
    ExpectPoint(position().GetStartPoint(), 500, 400, "next start point");
    EXPECT_FALSE(plane.DestroySync()) << "second end: the plane was not active";
}

TEST_F(CursorPlaneTest, DestroyWithUnreadableCursor_StoresThePlanesPoint) {
    position().SetPoint({100, 100});
    CursorPlane plane;
    plane.ShowSync(displays, 0.0, 0);
    plane.UpdatePositionDelta(false, 7, -9);
    cursorReadable = false;
    cursor = {1, 1};
    plane.DestroySync();
    // 100+7 = 107 and 100-9 = 91; the unreadable cursor's 1,1 is ignored.
    ExpectPoint(position().GetStartPoint(), 107, 91, "the plane's point");
}

TEST_F(CursorPlaneTest, GetInstance_SamePlaneWhileHeldNewOneAfter) {
    std::shared_ptr<CursorPlane> first = CursorPlane::GetInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CursorPlane::GetInstance(), first);
    first->ShowSync(displays, 0.0, 0);
    cursor = {321, 123};
    first.reset();  // the destructor ends the highlight
    ExpectPoint(position().GetStartPoint(), 321, 123, "stored by the destructor");
    std::shared_ptr<CursorPlane> second = CursorPlane::GetInstance();
    // Once the last holder let go, GetInstance gives a plane that is not active.
    EXPECT_FALSE(second->IsActive());
}

}  // namespace
}  // namespace Highlights
