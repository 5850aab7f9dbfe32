#include <nollard/startup_deadlock.h>

#include <stdexcept>

#include <gtest/gtest.h>

namespace {

using Nollard::DeadlockClock;
using Nollard::SimulateStartupDeadlock;

constexpr std::int64_t kSecond = 10'000'000;

struct FakeClock {
    std::int64_t now = 133'000'000'000'000'000;
    std::int64_t stepPerSleep = kSecond;
    int sleeps = 0;
    int sleepLimit = 1000;

    DeadlockClock Clock() {
        DeadlockClock clock;
        clock.systemTicks = [this] { return now; };
        clock.sleepOneSecond = [this] {
            if (++sleeps > sleepLimit) {
                throw std::runtime_error("still sleeping");
            }
            now += stepPerSleep;
        };
        return clock;
    }
};

TEST(StartupDeadlock, ExitFlag_EndsWhenTwoWholeMinutesPassed) {
    FakeClock fake;
    SimulateStartupDeadlock(true, fake.Clock());
    EXPECT_EQ(fake.sleeps, 120);
}

TEST(StartupDeadlock, ExitFlag_CountsSystemTimeNotSleeps) {
    FakeClock fake;
    fake.stepPerSleep = 61 * kSecond;
    SimulateStartupDeadlock(true, fake.Clock());
    EXPECT_EQ(fake.sleeps, 2);
}

TEST(StartupDeadlock, ClockSetBack_KeepsWaiting) {
    FakeClock fake;
    fake.stepPerSleep = -kSecond;
    EXPECT_THROW(SimulateStartupDeadlock(true, fake.Clock()), std::runtime_error);
}

TEST(StartupDeadlock, NoExitFlag_NeverEnds) {
    FakeClock fake;
    fake.sleepLimit = 500;
    EXPECT_THROW(SimulateStartupDeadlock(false, fake.Clock()), std::runtime_error);
    EXPECT_EQ(fake.sleeps, 501);
}

}  // namespace
