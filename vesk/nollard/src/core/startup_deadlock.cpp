#include <nollard/startup_deadlock.h>

#include <chrono>
#include <thread>

namespace Nollard {

namespace {

constexpr std::int64_t kTicksPerMinute = 600'000'000;

}  // namespace

DeadlockClock DeadlockClock::System() {
    DeadlockClock clock;
    clock.systemTicks = [] {
        using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
        return std::chrono::duration_cast<Ticks>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    clock.sleepOneSecond = [] {
        std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::seconds(1));
    };
    return clock;
}

void SimulateStartupDeadlock(bool exitAfterTwoMinutes, const DeadlockClock& clock) {
    const std::int64_t start = clock.systemTicks();
    for (;;) {
        clock.sleepOneSecond();
        if (exitAfterTwoMinutes && (clock.systemTicks() - start) / kTicksPerMinute >= 2) {
            return;
        }
    }
}

}  // namespace Nollard
