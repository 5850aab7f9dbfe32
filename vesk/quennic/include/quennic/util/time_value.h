#pragma once

#include <cstdint>

namespace quennic::util {

// A point in time (seconds since 1970-01-01 UTC and nanoseconds) or a span of
// time. The value (-1, -1) is the kit's infinite time, which also stands for
// "not set". Finite values keep nanoseconds in [0, 999999999].
struct TimeSpec {
    std::int64_t seconds = 0;
    std::int32_t nanoseconds = 0;

    static constexpr TimeSpec Infinite() noexcept { return TimeSpec{-1, -1}; }
    // Whole milliseconds since 1970 (negative ones before it).
    static constexpr TimeSpec FromMilliseconds(std::int64_t milliseconds) noexcept {
        std::int64_t wholeSeconds = milliseconds / 1000;
        std::int64_t rest = milliseconds % 1000;
        if (rest < 0) {
            rest += 1000;
            wholeSeconds -= 1;
        }
        return TimeSpec{wholeSeconds, static_cast<std::int32_t>(rest) * 1000000};
    }

    // The current UTC time from the system clock, in whole milliseconds (the
    // resolution of the Windows system time).
    static TimeSpec Now();

    constexpr bool IsInfinite() const noexcept { return seconds == -1 && nanoseconds == -1; }

    // The time elapsed from earlier to this one: infinite when this one is
    // infinite; zero when earlier is infinite (not set) or later than this one.
    TimeSpec Since(const TimeSpec& earlier) const noexcept;

    // The span in whole microseconds, saturated to the 64-bit range; the
    // infinite span gives the largest value.
    std::int64_t ToMicroseconds() const noexcept;

    friend constexpr bool operator==(const TimeSpec& a, const TimeSpec& b) noexcept {
        return a.seconds == b.seconds && a.nanoseconds == b.nanoseconds;
    }
    friend constexpr bool operator!=(const TimeSpec& a, const TimeSpec& b) noexcept {
        return !(a == b);
    }
};

}  // namespace quennic::util
