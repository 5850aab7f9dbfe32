/*
 * Tests ExecutorAsync on its own, built over a JobQueueImpl that acts as its owner. Jobs enqueued
 * before start stay pending until drain launches them as tasks on other threads. Once started, a
 * pump thread launches tasks up to the concurrency bound. A halt stops the pump, waits for tasks
 * in flight and leaves the rest pending for a later drain, which passes the cancelled flag on to
 * each job. Thread names, observer counts and a restart after halt are checked as well.
 */
#include <vesk/concurrent/impl/executor_async.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vesk/concurrent/impl/job_queue_impl.h>
#include <vesk/concurrent/impl/lambda_job.h>
#include <vesk/concurrent/thread_observer.h>

#include "test_support.h"

namespace {

using namespace vesk::concurrent;
using concurrent_test::CountingObserver;
using concurrent_test::Gate;
using concurrent_test::ThreadNameRecording;
using concurrent_test::waitUntil;
using impl::ExecutorAsync;
using impl::JobQueueImpl;
using impl::LambdaJob;

// A pause long enough for a job started by mistake to show itself; tests use it to check that
// nothing has happened.
constexpr auto kQuiet = std::chrono::milliseconds(50);

// owner is declared first, so it is built before the executor that refers to it and destroyed
// after it.
struct AsyncFixture : testing::Test {
    JobQueueImpl owner{StartupState::created, ExecutorBackend::async};
    ExecutorAsync executor{owner};

    // Returns the job's id, read before the move, because the unique_ptr is empty once the
    // executor owns the job.
    std::uint64_t enqueue(std::function<void(bool)> body, const std::string& name = "") {
        auto job = std::make_unique<LambdaJob>(std::move(body), name);
        const std::uint64_t id = job->id();
        executor.enqueue(std::move(job));
        return id;
    }
};

// Tracks how many jobs run at once.
struct InFlight {
    std::atomic<int> now{0};
    // The highest value now has reached, kept for checks after the jobs end.
    std::atomic<int> most{0};
    // Raises most to the new count with a compare-exchange loop; on failure seen is reloaded, and
    // the loop ends once value is no longer above it. Example: now rises to 3 while most is 2, so
    // seen is 2 and the exchange stores 3.
    void enter() {
        const int value = ++now;
        int seen = most;
        while (value > seen && !most.compare_exchange_weak(seen, value)) {
        }
    }
    void leave() { --now; }
};

// Without start, nothing runs; drain(false) launches every pending job with cancelled false and
// returns only when none is pending or running.
TEST_F(AsyncFixture, NeverStarted_RunsNothingUntilDrainLaunchesTasks) {
    std::mutex mutex;
    std::vector<std::thread::id> threads;
    for (int i = 0; i < 3; ++i) {
        enqueue([&](bool cancelled) {
            EXPECT_FALSE(cancelled);
            std::lock_guard<std::mutex> lock(mutex);
            threads.push_back(std::this_thread::get_id());
        });
    }
    // Gives a wrongly started executor time to run the jobs before the count is checked.
    std::this_thread::sleep_for(kQuiet);
    EXPECT_EQ(executor.pendingJobs(), 3u);
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_TRUE(threads.empty()) << "ran without start";
    }
    executor.drain(false);
    EXPECT_EQ(executor.pendingJobs(), 0u);
    EXPECT_EQ(executor.runningJobs(), 0u);
    ASSERT_EQ(threads.size(), 3u);
    for (const auto& id : threads) {
        // Drain launches tasks; it does not run the jobs inline on its own thread.
        EXPECT_NE(id, std::this_thread::get_id()) << "a job ran on the draining thread";
    }
}

TEST_F(AsyncFixture, ConcurrencyTwo_NeverMoreThanTwoTasksInFlight) {
    executor.setConcurrency(2);
    executor.start();
    InFlight flight;
    Gate release;
    std::atomic<int> done{0};
    for (int i = 0; i < 5; ++i) {
        enqueue([&](bool) {
            flight.enter();
            release.wait();
            flight.leave();
            ++done;
        });
    }
    // Waits for two jobs to be in flight, then pauses to see that no third one joins them; the
    // other three of the five must still be pending.
    ASSERT_TRUE(waitUntil([&] { return flight.now == 2; }));
    std::this_thread::sleep_for(kQuiet);
    EXPECT_EQ(flight.now, 2);
    EXPECT_LE(executor.runningJobs(), 2u);
    EXPECT_EQ(executor.pendingJobs(), 3u);
    release.open();
    ASSERT_TRUE(waitUntil([&] { return done == 5; }));
    EXPECT_EQ(flight.most, 2);

    // The same bound holds while drain launches from the calling thread.
    executor.halt();
    InFlight drained;
    for (int i = 0; i < 5; ++i) {
        enqueue([&](bool) {
            drained.enter();
            // The short sleep makes the tasks overlap, so a missing bound would push most above
            // two.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            drained.leave();
        });
    }
    executor.drain(false);
    EXPECT_LE(drained.most, 2);
    EXPECT_EQ(executor.pendingJobs(), 0u);
}

TEST_F(AsyncFixture, HaltDuringTask_LeavesPendingAndDrainRunsThemCancelled) {
    // The pump's end shows that the halt has begun: only then may the task in
    // flight finish, or the pump could start the next job before the halt.
    auto observer = std::make_shared<CountingObserver>();
    // The observer counts thread ends; the pump's end is the signal that the halt has begun.
    setThreadObserver(observer);
    executor.setConcurrency(1);
    executor.start();
    Gate release;
    std::atomic<bool> firstStarted{false};
    std::atomic<bool> firstDone{false};
    std::mutex mutex;
    std::vector<bool> laterFlags;
    enqueue([&](bool cancelled) {
        EXPECT_FALSE(cancelled);
        firstStarted = true;
        release.wait();
        firstDone = true;
    });
    for (int i = 0; i < 2; ++i) {
        enqueue([&](bool cancelled) {
            std::lock_guard<std::mutex> lock(mutex);
            laterFlags.push_back(cancelled);
        });
    }
    ASSERT_TRUE(waitUntil([&] { return firstStarted.load(); }));
    // halt runs on another thread because it blocks until the task in flight returns; reading
    // firstDone right after it shows whether it waited.
    auto halted = std::async(std::launch::async, [&] {
        executor.halt();
        return firstDone.load();
    });
    const bool pumpStopped = waitUntil([&] { return observer->stopped.load() >= 1; });
    EXPECT_TRUE(pumpStopped) << "the halt did not stop the pump";
    // While the gate is shut the halt must still be blocked.
    EXPECT_EQ(halted.wait_for(kQuiet), std::future_status::timeout) << "halt did not wait";
    release.open();
    EXPECT_TRUE(halted.get()) << "halt returned before the task in flight";
    // The two later jobs stay pending and none of them has run.
    EXPECT_EQ(executor.pendingJobs(), 2u);
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_TRUE(laterFlags.empty());
    }
    // drain(true) runs the jobs left by the halt, so each sees cancelled true.
    executor.drain(true);
    // Clears the process-wide observer so later tests are not counted into this one.
    setThreadObserver({});
    EXPECT_EQ(laterFlags, (std::vector<bool>{true, true}));
}

TEST_F(AsyncFixture, Names_PumpAndTasksCarryPrefixIdAndJobName) {
    ThreadNameRecording names;
    auto observer = std::make_shared<CountingObserver>();
    setThreadObserver(observer);
    executor.setName("q");
    executor.start();
    std::atomic<int> done{0};
    const std::uint64_t named = enqueue([&](bool) { ++done; }, "work");
    const std::uint64_t unnamed = enqueue([&](bool) { ++done; });
    ASSERT_TRUE(waitUntil([&] { return done == 2; }));
    // Task threads name themselves asynchronously; waits for the pump's name and both tasks'
    // names.
    ASSERT_TRUE(waitUntil([&] { return names.names().size() == 3; }));
    executor.halt();
    setThreadObserver({});

    const std::string id = std::to_string(unnamed);
    // The pump is named after the prefix plus "pump"; a task gets the prefix, the job id and the
    // job name, and an unnamed job's name is "?id?", so id 7 gives "q-7-?7?".
    const std::vector<std::string> expected{"q-pump", "q-" + std::to_string(named) + "-work",
                                            "q-" + id + "-?" + id + "?"};
    const std::vector<std::string> recorded = names.names();
    for (const auto& name : expected) {
        EXPECT_NE(std::find(recorded.begin(), recorded.end(), name), recorded.end()) << name;
    }
    // Exactly three names: no thread was named twice and no extra thread ran.
    EXPECT_EQ(recorded.size(), 3u);
    EXPECT_EQ(observer->started, 3) << "the pump and two tasks";
    EXPECT_EQ(observer->stopped, 3);
}

// A start after a halt must start a fresh pump that runs new jobs.
TEST_F(AsyncFixture, StartAfterHalt_StartsNewPump) {
    executor.start();
    executor.halt();
    executor.start();
    std::atomic<bool> ran{false};
    enqueue([&](bool) { ran = true; });
    EXPECT_TRUE(waitUntil([&] { return ran.load(); }));
}

}  // namespace
