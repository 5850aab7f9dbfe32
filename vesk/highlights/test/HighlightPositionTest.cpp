/*
 * Checks the process-wide HighlightPosition, which picks where a highlight starts and can send
 * mouse input. The start can be the cursor, the point where the last highlight ended, or the
 * centre of the primary monitor or of a configured area. Around each case the fixture resets the
 * singleton and installs a fake platform, so cursor reads, the primary screen size and sent inputs
 * all come from the fixture's fields.
 */
#include <Highlights/HighlightPosition.h>

#include <gtest/gtest.h>

#include <vector>

#include "HighlightsTestSupport.h"

namespace Highlights {
namespace {

using Testing::MakeDisplays;

class HighlightPositionTest : public ::testing::Test {
protected:
    // The reset comes first because the singleton would otherwise keep a point from an earlier
    // case.
    void SetUp() override {
        position().ResetForTesting();
        HighlightPosition::Platform platform;
        // Returning cursorReadable lets a case make the read fail while a cursor value is still
        // handed back.
        platform.getCursorPos = [this](POINT& p) {
            p = cursor;
            return cursorReadable;
        };
        platform.primaryScreenSize = [] { return SIZE{1920, 1080}; };
        platform.sendInput = [this](const INPUT& input) {
            sent.push_back(input);
            // Every input counts as sent; MoveCursorBy passes this count back as its result.
            return 1u;
        };
        position().SetPlatformForTesting(platform);
    }
    void TearDown() override {
        position().SetPlatformForTesting({});
        position().ResetForTesting();
    }
    static HighlightPosition& position() { return HighlightPosition::Instance(); }

    POINT cursor{300, 200};
    bool cursorReadable = true;
    std::vector<INPUT> sent;
};

TEST_F(HighlightPositionTest, FirstStartAtCursorThenWhereTheLastEnded) {
    position().SetDisplays(MakeDisplays({{{0, 0, 1920, 1080}, 1}}));
    EXPECT_EQ(position().GetStartPoint().x, 300);
    position().SetPoint({700, 800});
    cursor = {5, 5};
    const POINT next = position().GetStartPoint();
    EXPECT_EQ(next.x, 700);
    EXPECT_EQ(next.y, 800);
}

TEST_F(HighlightPositionTest, UnreadableCursorStartsAtOrigin) {
    cursor = {55, 66};
    cursorReadable = false;
    const POINT start = position().GetStartPoint();
    EXPECT_EQ(start.x, 0);
    EXPECT_EQ(start.y, 0);
}

TEST_F(HighlightPositionTest, CentreIsThePrimaryMonitorsOrTheConfiguredAreas) {
    // Two monitors side by side: without a configured area the centre is the
    // primary monitor's, not the desktop's.
    auto displays = MakeDisplays({{{0, 0, 1920, 1080}, 1}, {{1920, 0, 3840, 1080}, 2}});
    position().ResetToCenterRequest(displays, false);
    POINT p = position().GetStartPoint();
    EXPECT_EQ(p.x, 960);
    EXPECT_EQ(p.y, 540);

    // The setters take the vertical coordinate first: top -101, left 2000, bottom 1000, right
    // 3000. So the centre's x is (2000 + 3000) / 2 = 2500.
    displays->set_configured_area_top_left(-101, 2000);
    displays->set_configured_area_bottom_right(1000, 3000);
    displays->set_use_configured_area(true);
    displays->refresh();
    position().ResetToCenterRequest(displays, false);
    p = position().GetStartPoint();
    EXPECT_EQ(p.x, 2500);
    EXPECT_EQ(p.y, 449);  // (-101 + 1000) / 2 truncates toward zero
}

TEST_F(HighlightPositionTest, ConditionalResetOnlyMovesAPointOutsideTheSelectedArea) {
    auto displays = MakeDisplays({{{0, 0, 1920, 1080}, 1}, {{1920, 0, 3840, 1080}, 2}});
    // Top 0, left 1920, bottom 1080, right 3840 covers the second monitor, centred at (2880, 540).
    displays->set_configured_area_top_left(0, 1920);
    displays->set_configured_area_bottom_right(1080, 3840);
    displays->set_use_configured_area(true);
    displays->refresh();

    // Not restricted to one display: nothing happens, not even the start
    // point is computed.
    position().ResetToCenterRequest(displays, true);
    cursor = {2100, 100};
    EXPECT_EQ(position().GetStartPoint().x, 2100);

    // Selecting display 2 restricts the highlight to one display, and only then does the
    // conditional reset act. The point at x 2100 lies inside 1920..3840, so it stays.
    displays->set_selected_display(2, true);
    displays->refresh();
    position().ResetToCenterRequest(displays, true);  // inside the area: kept
    EXPECT_EQ(position().GetStartPoint().x, 2100);

    position().SetPoint({100, 100});
    position().ResetToCenterRequest(displays, true);  // outside: to the area's centre
    const POINT p = position().GetStartPoint();
    EXPECT_EQ(p.x, 2880);
    EXPECT_EQ(p.y, 540);
}

TEST_F(HighlightPositionTest, NudgeOnlyWhileTheCursorIsKeptAndMovesAreRelative) {
    // The first nudge, made before SetSyncSystemCursor(false), sends nothing. After that call the
    // nudge sends a zero move, and MoveCursorBy sends the relative delta, so two inputs are
    // recorded.
    position().NudgeSystemCursor();
    position().SetSyncSystemCursor(false);
    position().NudgeSystemCursor();
    EXPECT_EQ(position().MoveCursorBy(-4, 9), 1u);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].type, static_cast<DWORD>(INPUT_MOUSE));
    EXPECT_EQ(sent[0].mi.dwFlags, 0x2001u);
    EXPECT_EQ(sent[0].mi.dx, 0);
    EXPECT_EQ(sent[1].mi.dwFlags, 0x1u);
    EXPECT_EQ(sent[1].mi.dx, -4);
    EXPECT_EQ(sent[1].mi.dy, 9);
}

TEST_F(HighlightPositionTest, SetFromCursorAndStartAtCentre) {
    // SetFromCursor takes the point from the cursor, so y is 200. After a reset, SetStartAtCenter
    // makes the start the centre of the given display, so x is 960.
    position().SetFromCursor();
    EXPECT_EQ(position().GetStartPoint().y, 200);

    position().ResetForTesting();
    position().SetDisplays(MakeDisplays({{{0, 0, 1920, 1080}, 1}}));
    position().SetStartAtCenter(true);
    EXPECT_EQ(position().GetStartPoint().x, 960);
}

}  // namespace
}  // namespace Highlights
