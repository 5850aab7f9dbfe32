#pragma once

#include <cstdint>

namespace vesk::diagnostic {

// At most three restarts in a window of three hours. The window opens at the
// first restart; a fourth request is refused until three whole hours have
// passed since then, when it opens a new window and counts as its first. A
// count below three is never reset by time alone, so this is no sliding
// window: restarts at 0 h, 5 h, 5 h 1 min and 5 h 2 min are all admitted.
class restart_limit {
public:
    static constexpr std::uint16_t max_restarts = 3;
    static constexpr std::int32_t window_hours = 3;
    // One hour in 100-nanosecond units.
    static constexpr std::int64_t hour = 36'000'000'000;

    // Counts one restart at now (system time in 100-nanosecond units since
    // 1970) and returns true, or returns false and changes nothing.
    bool admit(std::int64_t now);

    std::uint16_t restart_count() const noexcept { return restart_count_; }
    std::int64_t restart_window_start() const noexcept { return restart_window_start_; }

private:
    std::uint16_t restart_count_ = 0;
    std::int64_t restart_window_start_ = 0;
};

}  // namespace vesk::diagnostic
