/*
 * Exercises Timer through a Recorder callback that counts alarms that return and tracks how many
 * run at once, with Gate and HeldFirstAlarm holding an alarm open so a test can act while a job is
 * still running. The tests cover the unarmed state, periodic and one-shot firing, the overlap flag
 * (the third constructor argument), two-step stopping, stopping or destroying a timer from its own
 * callback, logging of a throwing callback, and refusal of negative durations. Timing rests on
 * short sleeps and 10-second deadlines rather than exact counts.
 */
#include <quennic/util/timer.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include <quennic/testing/kit_error.h>
#include <quennic/testing/log_capture.h>

namespace {

using namespace std::chrono_literals;
using quennic::testing::RaisesInvalidParameter;
using quennic::util::Timer;

// Counts alarms and runs what the test asks for inside each one.
class Recorder : public Timer::Callback {
public:
    void Alarm(Timer& timer) override {
        // Raises maxConcurrent to the current count with a compare-and-swap loop; on failure
        // compare_exchange_weak reloads seen, so the loop ends once seen is already at least
        // running, e.g. two alarms racing with running 1 and 2 leave 2.
        const int running = ++concurrent;
        int seen = maxConcurrent.load();
        while (running > seen && !maxConcurrent.compare_exchange_weak(seen, running)) {
        }
        if (inside) {
            inside(timer);
        }
        // Done before the count is taken, so a WaitFor that returns already sees concurrent back
        // down for that alarm.
        --concurrent;
        // Notified under the lock: a waiter may destroy the recorder as
        // soon as it sees the count.
        std::lock_guard<std::mutex> hold(mutex);
        ++alarms;
        changed.notify_all();
    }

    int Alarms() {
        std::lock_guard<std::mutex> hold(mutex);
        return alarms;
    }

    // True once at least count alarms have returned.
    bool WaitFor(int count, std::chrono::milliseconds timeout = 10s) {
        std::unique_lock<std::mutex> hold(mutex);
        // The predicate guards against spurious wake-ups; false comes back only when the timeout
        // passes with fewer than count alarms.
        return changed.wait_for(hold, timeout, [&] { return alarms >= count; });
    }

    // Runs before the alarm is counted; if it throws, neither the decrement of concurrent nor the
    // count happens.
    std::function<void(Timer&)> inside;
    std::atomic<int> concurrent{0};
    std::atomic<int> maxConcurrent{0};

private:
    std::mutex mutex;
    std::condition_variable changed;
    int alarms = 0;
};

// Opened once by the test; alarms wait on it.
class Gate {
public:
    void Open() { opened.set_value(); }
    void Wait() { future.wait(); }

private:
    std::promise<void> opened;
    // opened is declared first, so get_future is called on a constructed promise; sharing lets
    // several alarms Wait at once.
    std::shared_future<void> future{opened.get_future().share()};
};

TEST(Timer, Created_IsUnarmedAndNeverFires) {
    Recorder recorder;
    Timer timer(recorder, "unarmed", false);
    EXPECT_EQ(timer.GetName(), "unarmed");
    EXPECT_FALSE(timer.IsArmed());
    timer.Stop();  // harmless
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(recorder.Alarms(), 0);
}

TEST(Timer, Periodic_FiresUntilStoppedAndNotAfter) {
    Recorder recorder;
    Timer timer(recorder, "periodic", false);
    timer.Start(1ms, 5ms);
    EXPECT_TRUE(timer.IsArmed());
    ASSERT_TRUE(recorder.WaitFor(3));
    timer.Stop();
    EXPECT_FALSE(timer.IsArmed());
    // Sampled after Stop has returned; the 50 ms sleep gives any late alarm time to change the
    // count.
    const int afterStop = recorder.Alarms();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(recorder.Alarms(), afterStop) << "an alarm ran after Stop returned";
}

TEST(Timer, ZeroPeriod_FiresOnce) {
    Recorder recorder;
    Timer timer(recorder, "once", false);
    // A zero period gives a single alarm, after which the timer is expected to disarm itself.
    timer.Start(1ms, 0ms);
    ASSERT_TRUE(recorder.WaitFor(1));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(recorder.Alarms(), 1);
    EXPECT_FALSE(timer.IsArmed());
}

TEST(Timer, WithoutOverlap_ExpiriesDuringARunningJobQueueNothing) {
    Recorder recorder;
    Gate gate;
    std::promise<void> entered;
    std::atomic<bool> first{true};
    // Only the first alarm blocks on the gate; first.exchange lets later alarms pass straight
    // through, so the counts show whether expiries during the block produced jobs.
    recorder.inside = [&](Timer&) {
        if (first.exchange(false)) {
            entered.set_value();
            gate.Wait();
        }
    };
    Timer timer(recorder, "no overlap", false);
    timer.Start(0ms, 2ms);
    entered.get_future().wait();
    std::this_thread::sleep_for(60ms);  // some thirty expiries
    // Opens the gate from another thread because Stop below is expected to block until the held
    // alarm returns.
    std::thread opener([&] {
        std::this_thread::sleep_for(20ms);
        gate.Open();
    });
    // Stops before the long job ends: had any expiry queued a job meanwhile,
    // it would run or be dropped, but none was queued.
    timer.Stop();
    opener.join();
    // One alarm and never two at once: without overlap, expiries during a running job are not
    // queued.
    EXPECT_EQ(recorder.Alarms(), 1);
    EXPECT_EQ(recorder.maxConcurrent.load(), 1);
}

TEST(Timer, WithOverlap_JobsRunSideBySide) {
    Recorder recorder;
    Gate gate;
    recorder.inside = [&](Timer&) { gate.Wait(); };
    // Overlap on: with every alarm held at the gate, a second one must begin while the first still
    // runs.
    Timer timer(recorder, "overlap", true);
    timer.Start(0ms, 2ms);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (recorder.concurrent.load() < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_GE(recorder.concurrent.load(), 2);
    // Opening the gate first lets the held alarms return, which Stop is expected to wait for.
    gate.Open();
    timer.Stop();
}

// Holds the first alarm of a recorder until the gate opens.
class HeldFirstAlarm {
public:
    explicit HeldFirstAlarm(Recorder& recorder) {
        // Captures this, so the callback must not outlive this object; in the tests the timer is
        // declared after it and so is destroyed first.
        recorder.inside = [this](Timer&) {
            if (first.exchange(false)) {
                entered.set_value();
                gate.Wait();
                released = true;
            }
        };
    }
    // Joins the opener so the gate it opens outlives that thread.
    ~HeldFirstAlarm() {
        if (opener.joinable()) {
            opener.join();
        }
    }

    void WaitUntilEntered() { entered.get_future().wait(); }
    // Opens the gate 50 ms from now, from a thread of its own.
    void OpenSoon() {
        opener = std::thread([this] {
            std::this_thread::sleep_for(50ms);
            gate.Open();
        });
    }
    bool Released() const { return released.load(); }

private:
    Gate gate;
    std::promise<void> entered;
    std::atomic<bool> first{true};
    std::atomic<bool> released{false};
    std::thread opener;
};

TEST(Timer, Stop_WaitsForTheRunningJob) {
    Recorder recorder;
    HeldFirstAlarm held(recorder);
    Timer timer(recorder, "stop waits", false);
    timer.Start(0ms, 1000ms);
    held.WaitUntilEntered();
    held.OpenSoon();
    // Expected to block until the held alarm returns, about 50 ms after OpenSoon.
    timer.Stop();
    EXPECT_TRUE(held.Released()) << "Stop returned while the alarm was still running";
}

TEST(Timer, DisarmThenWait_StopsInTwoStepsAndKeepsAStartBetweenThem) {
    Recorder recorder;
    HeldFirstAlarm held(recorder);
    Timer timer(recorder, "two steps", false);
    timer.Start(0ms, 1h);
    held.WaitUntilEntered();

    timer.Disarm();  // returns while the alarm still runs
    EXPECT_FALSE(timer.IsArmed());
    EXPECT_FALSE(held.Released());
    // A one-hour delay keeps any new alarm out of the test, so IsArmed afterwards shows whether
    // the wait touched the arming.
    timer.Start(1h, 1h);
    held.OpenSoon();
    timer.WaitForRunningJobs();
    EXPECT_TRUE(held.Released()) << "the wait returned while the alarm was still running";
    EXPECT_TRUE(timer.IsArmed()) << "the wait disarmed the timer";
}

TEST(Timer, StopOrDestroyFromTheCallback_DoesNotWaitForItself) {
    Recorder recorder;
    auto timer = std::make_unique<Timer>(recorder, "self stop", false);
    std::promise<void> done;
    // Stops and destroys its own timer; if Stop or the destructor waited for running jobs, it
    // would wait for this very call and done would never be set.
    recorder.inside = [&](Timer& self) {
        self.Stop();
        EXPECT_EQ(&self, timer.get());
        timer.reset();
        done.set_value();
    };
    timer->Start(0ms, 1ms);
    // The 10-second bound turns a self-wait into a failure instead of a hang.
    EXPECT_EQ(done.get_future().wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(recorder.WaitFor(1)) << "the alarm did not return";
}

TEST(Timer, ThrowingCallback_IsLoggedAndTheTimerGoesOn) {
    quennic::testing::LogCapture log;
    Recorder recorder;
    recorder.inside = [](Timer&) { throw std::runtime_error("alarm failed"); };
    Timer timer(recorder, "throwing", false);
    timer.Start(0ms, 2ms);
    // The recorder counts only alarms that return: wait for the log instead.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (log.Text().find("alarm failed") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    timer.Stop();
    // The capture writes level, function and text separated by bars, with the exception's message
    // after the timer's name.
    EXPECT_NE(log.Text().find("error|Timer::Alarm|[quennic] Callback of timer 'throwing' failed: "
                              "alarm failed\n"),
              std::string::npos)
        << log.Text();
}

TEST(Timer, NegativeDurations_AreRefused) {
    Recorder recorder;
    Timer timer(recorder, "negative", false);
    // A negative delay and a negative period must each raise the invalid-parameter error and leave
    // the timer unarmed.
    EXPECT_TRUE(RaisesInvalidParameter([&] { timer.Start(-1ms, 0ms); }));
    EXPECT_TRUE(RaisesInvalidParameter([&] { timer.Start(0ms, -1ms); }));
    EXPECT_FALSE(timer.IsArmed());
}

}  // namespace
