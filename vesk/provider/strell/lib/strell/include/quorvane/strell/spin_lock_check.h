#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

#include <quorvane/strell/log.h>
#include <utils/string_format.h>
#include <vesk/util/rw_lock.h>

namespace quorvane::strell::diagnostic {

// Whether lock can be taken shared: tries it without waiting up to tries
// times, sleeping intervalMilliseconds after each failed try (the last one
// included). Never holds the lock longer than the instant of a try. After
// tries failed tries (at once when tries is 0 or less) it logs a warning and
// answers false.
inline bool spinLockCheck(vesk::util::rw_lock& lock, std::int32_t intervalMilliseconds,
                          std::int32_t tries) {
    using Clock = std::chrono::steady_clock;
    for (std::int32_t failed = 0; failed < tries; ++failed) {
        if (lock.try_lock(true)) {
            lock.unlock(true);
            return true;
        }
        if (intervalMilliseconds > 0) {
            const Clock::time_point now = Clock::now();
            const auto interval = std::chrono::duration_cast<Clock::duration>(
                std::chrono::milliseconds(intervalMilliseconds));
            const Clock::time_point deadline = Clock::time_point::max() - now < interval
                                                   ? Clock::time_point::max()
                                                   : now + interval;
            // A single sleep may end early (Windows rounds to its timer
            // tick): sleep until the clock has really reached the deadline.
            for (Clock::time_point at = now; at < deadline; at = Clock::now()) {
                std::this_thread::sleep_for(deadline - at);
            }
        }
    }
    QUORVANE_STRELL_LOG(spdlog::level::warn, "quorvane::strell::diagnostic::spinLockCheck",
                        utils::string::format("%s", "Spin lock is not responding\n"));
    return false;
}

}  // namespace quorvane::strell::diagnostic
