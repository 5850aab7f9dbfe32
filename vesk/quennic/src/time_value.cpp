/*
 * Makes and compares TimeSpec values of seconds and nanoseconds since the Unix epoch. Now reads
 * the wall clock at millisecond resolution. Since gives a span that never goes below zero, and
 * ToMicroseconds clamps to the int64 range, with infinite values kept infinite or mapped to the
 * largest count.
 */
#include <quennic/util/time_value.h>

#include <limits>

#ifdef _WIN32
#include <windows.h>
#else
#include <chrono>
#endif

namespace quennic::util {

TimeSpec TimeSpec::Now() {
#ifdef _WIN32
    // GetSystemTime is what the pointer feed has always been timed with; its
    // resolution is one millisecond.
    SYSTEMTIME now{};
    GetSystemTime(&now);
    FILETIME file{};
    if (!SystemTimeToFileTime(&now, &file)) {
        // A failed conversion yields a default TimeSpec rather than raising.
        return TimeSpec{};
    }
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
    // 100-nanosecond ticks since 1601-01-01; 11644473600 seconds lie between
    // that day and 1970-01-01.
    constexpr std::uint64_t ticksPerSecond = 10000000;
    constexpr std::int64_t epochDifference = 11644473600;
    // For example, ticks 116444736012345678 give 11644473601 whole seconds, which is 1 after the
    // difference, and 2345678 leftover ticks, which are 234567800 nanoseconds.
    return TimeSpec{static_cast<std::int64_t>(ticks / ticksPerSecond) - epochDifference,
                    static_cast<std::int32_t>(ticks % ticksPerSecond) * 100};
#else
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return FromMilliseconds(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
#endif
}

TimeSpec TimeSpec::Since(const TimeSpec& earlier) const noexcept {
    if (IsInfinite()) {
        return Infinite();
    }
    if (earlier.IsInfinite() || seconds < earlier.seconds ||
        (seconds == earlier.seconds && nanoseconds <= earlier.nanoseconds)) {
        // An earlier time at or after this one gives a default span, never a negative one.
        return TimeSpec{};
    }
    TimeSpec span{seconds - earlier.seconds, nanoseconds - earlier.nanoseconds};
    if (span.nanoseconds < 0) {
        // Borrow a second: 5 s 100 ns since 3 s 900 ns first gives 2 s and -800 ns, then 1 s and
        // 999999200 ns.
        span.nanoseconds += 1000000000;
        span.seconds -= 1;
    }
    return span;
}

std::int64_t TimeSpec::ToMicroseconds() const noexcept {
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t smallest = std::numeric_limits<std::int64_t>::min();
    if (IsInfinite()) {
        return largest;
    }
    const std::int64_t fraction = nanoseconds / 1000;
    // (largest - fraction) / 1000000 is the most whole seconds that still leave room for the
    // fraction, so the multiply and add below cannot overflow.
    if (seconds > (largest - fraction) / 1000000) {
        return largest;
    }
    // The fraction is never negative, so only the seconds can go below.
    if (seconds < smallest / 1000000) {
        return smallest;
    }
    return seconds * 1000000 + fraction;
}

}  // namespace quennic::util
