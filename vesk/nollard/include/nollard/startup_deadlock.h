#pragma once

// The start-up deadlock simulation: start-up blocks inside its journal scope
// so that the watchdog sees it overrun. Run only under its feature flag.

#include <cstdint>
#include <functional>

namespace Nollard {

struct DeadlockClock {
    // System time in 100-nanosecond units (any fixed origin).
    std::function<std::int64_t()> systemTicks;
    // Sleeps until one second after the current steady-clock time.
    std::function<void()> sleepOneSecond;

    // The system clock and a real sleep.
    static DeadlockClock System();
};

// Sleeps a second at a time, for ever, or with exitAfterTwoMinutes until two
// whole minutes have passed on the system clock since the call.
void SimulateStartupDeadlock(bool exitAfterTwoMinutes, const DeadlockClock& clock);

}  // namespace Nollard
