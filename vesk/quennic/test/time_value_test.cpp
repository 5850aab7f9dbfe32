/*
 * Checks TimeSpec's arithmetic: Since with its zero and Infinite rules, and ToMicroseconds
 * truncating and saturating. It also checks that FromMilliseconds keeps nanoseconds non-negative
 * by flooring the seconds, and that Now is the system clock rounded to whole milliseconds.
 */
#include <quennic/util/time_value.h>

#include <chrono>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace {

using quennic::util::TimeSpec;

// One row of Since: the expected value of later.Since(earlier).
struct SinceCase {
    TimeSpec later;
    TimeSpec earlier;
    TimeSpec expected;
};

// The rows cover a plain difference and a borrow (10.000000100 − 4.000000900 = 5.999999200). A
// later start, an equal start or an Infinite start all give zero, and an Infinite later time stays
// Infinite.
TEST(TimeSpec, Since_FollowsTheKitRules) {
    const SinceCase cases[] = {
        {{10, 500}, {4, 200}, {6, 300}},
        {{10, 100}, {4, 900}, {5, 999999200}},     // borrows a second
        {{4, 200}, {10, 500}, {0, 0}},             // earlier than the start: zero
        {{4, 200}, {4, 200}, {0, 0}},              // same time
        {{4, 200}, TimeSpec::Infinite(), {0, 0}},  // start not set: zero
        {TimeSpec::Infinite(), {4, 200}, TimeSpec::Infinite()},
        {TimeSpec::Infinite(), TimeSpec::Infinite(), TimeSpec::Infinite()},
    };
    for (const SinceCase& c : cases) {
        const TimeSpec span = c.later.Since(c.earlier);
        // The message prints both operands and the result, because TimeSpec has no printer here.
        EXPECT_EQ(span, c.expected)
            << c.later.seconds << "." << c.later.nanoseconds << " since " << c.earlier.seconds
            << "." << c.earlier.nanoseconds << " gave " << span.seconds << "." << span.nanoseconds;
    }
}

// {2, 1999} gives 2,000,000 µs plus 1999 ns truncated to 1 µs, which is 2,000,001. largest / 1000
// seconds times 1,000,000 would overflow, so the result clamps to the int64 maximum, and the
// negative case clamps to the minimum.
TEST(TimeSpec, ToMicroseconds_TruncatesAndSaturates) {
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ((TimeSpec{0, 10000000}.ToMicroseconds()), 10000);
    EXPECT_EQ((TimeSpec{2, 1999}.ToMicroseconds()), 2000001);
    EXPECT_EQ(TimeSpec::Infinite().ToMicroseconds(), largest);
    EXPECT_EQ((TimeSpec{largest / 1000, 0}.ToMicroseconds()), largest);
    EXPECT_EQ((TimeSpec{-largest / 1000, 0}.ToMicroseconds()),
              std::numeric_limits<std::int64_t>::min());
}

// −1 ms becomes −1 s plus 999,000,000 ns, so nanoseconds stay in [0, 1e9). A negative time is not
// mistaken for Infinite.
TEST(TimeSpec, FromMilliseconds_KeepsNanosecondsInRange) {
    EXPECT_EQ(TimeSpec::FromMilliseconds(1010), (TimeSpec{1, 10000000}));
    EXPECT_EQ(TimeSpec::FromMilliseconds(-1), (TimeSpec{-1, 999000000}));
    EXPECT_FALSE(TimeSpec::FromMilliseconds(-1).IsInfinite());
}

TEST(TimeSpec, Now_IsTheSystemClockInWholeMilliseconds) {
    const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const TimeSpec now = TimeSpec::Now();
    const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    // The whole milliseconds are rebuilt from seconds and nanoseconds and bracketed by two
    // system_clock readings. The 20 ms slack allows for rounding and clock-tick differences.
    EXPECT_EQ(now.nanoseconds % 1000000, 0);
    const std::int64_t milliseconds = now.seconds * 1000 + now.nanoseconds / 1000000;
    // The two clocks may round the same instant one tick apart.
    EXPECT_GE(milliseconds, before - 20);
    EXPECT_LE(milliseconds, after + 20);
}

}  // namespace
