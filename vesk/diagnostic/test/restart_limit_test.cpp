/*
 * Tests the restart admission rule: a restart_limit admits up to three restarts in a window that
 * opens at the first restart. A fourth is refused until three whole hours have passed since the
 * window start, and the next restart after that opens a new window with a count of one. The Step
 * tables drive one limit through timed admit calls and check both the answer and the count after
 * each call.
 */
#include <vesk/diagnostic/restart_limit.h>

#include <vector>

#include <gtest/gtest.h>

namespace {

using vesk::diagnostic::restart_limit;

// Derived from restart_limit::hour, so the tests hold whatever tick unit the limit counts in.
constexpr std::int64_t minute = restart_limit::hour / 60;
constexpr std::int64_t hour = restart_limit::hour;
// Some real-looking start, so that the window start is not confused with 0.
constexpr std::int64_t t0 = 17'000'000'000'000'000;

// One admit call: its offset from t0, the expected answer and the expected restart_count
// afterwards.
struct Step {
    std::int64_t at;
    bool admitted;
    std::uint16_t count_after;
};

// Each table gets a fresh limit, so a window never carries over from another test.
void run(const std::vector<Step>& steps) {
    restart_limit limit;
    for (const Step& step : steps) {
        EXPECT_EQ(limit.admit(t0 + step.at), step.admitted) << "at " << step.at / minute << " min";
        EXPECT_EQ(limit.restart_count(), step.count_after) << "at " << step.at / minute << " min";
    }
}

// The window opens at 0, so 3 h − 1 tick is still refused and exactly 3 h is the first admitted
// time, which restarts the count at 1.
TEST(RestartLimit, ThreeInAWindow_FourthRefusedUntilThreeWholeHours) {
    run({{0, true, 1},
         {1 * minute, true, 2},
         {2 * minute, true, 3},
         {2 * hour + 59 * minute, false, 3},
         {3 * hour - 1, false, 3},
         {3 * hour, true, 1},  // a new window
         {3 * hour + minute, true, 2},
         {3 * hour + 2 * minute, true, 3},
         {3 * hour + 3 * minute, false, 3}});
}

// At 5 h the count is only 1, so the restart is counted as 2 in the old window. Only the
// third-and-full window at 5 h + 2 min is reset.
TEST(RestartLimit, CountBelowThree_NeverResetByTimeAlone) {
    run({{0, true, 1},
         {5 * hour, true, 2},
         {5 * hour + minute, true, 3},
         // More than three whole hours since 0 h: a new window.
         {5 * hour + 2 * minute, true, 1}});
}

TEST(RestartLimit, WindowStartsAtTheFirstRestart) {
    restart_limit limit;
    // Before any restart the window start reads 0.
    EXPECT_EQ(limit.restart_window_start(), 0);
    ASSERT_TRUE(limit.admit(t0 + 10 * minute));
    EXPECT_EQ(limit.restart_window_start(), t0 + 10 * minute);
    ASSERT_TRUE(limit.admit(t0 + 20 * minute));
    EXPECT_EQ(limit.restart_window_start(), t0 + 10 * minute);
}

// A time 5 h before the window start is not taken as three hours elapsed, so the full window keeps
// refusing.
TEST(RestartLimit, ClockSetBack_KeepsRefusingAFullWindow) {
    run({{0, true, 1}, {minute, true, 2}, {2 * minute, true, 3}, {-5 * hour, false, 3}});
}

}  // namespace
