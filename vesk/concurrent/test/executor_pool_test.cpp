/*
 * Tests ExecutorPool on its own, built over a JobQueueImpl owner. activate starts as many workers
 * as the concurrency limit, numbered from a counter that keeps rising across activations; start
 * lets them take jobs and deactivate ends them. Jobs enqueued before start wait until drain runs
 * them with the given cancelled flag, and halt returns only after the job in flight, leaving the
 * rest pending. Renaming, concurrency changes while activated and destroying an active pool are
 * covered as well.
 */
#include <vesk/concurrent/impl/executor_pool.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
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
using impl::ExecutorPool;
using impl::JobQueueImpl;
using impl::LambdaJob;

// A pause long enough for a wrong start or rename to show itself before a check that nothing
// happened.
constexpr auto kQuiet = std::chrono::milliseconds(50);

// Workers name themselves in whatever order they start; sorting gives a stable list to compare.
std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps the names that begin with prefix; compare over the prefix length is zero only on a match,
// so "b-0" matches "b-" and "a-1" does not.
std::vector<std::string> namesStartingWith(const std::vector<std::string>& names,
                                           const std::string& prefix) {
    std::vector<std::string> matching;
    for (const auto& name : names) {
        if (name.compare(0, prefix.size(), prefix) == 0) {
            matching.push_back(name);
        }
    }
    return matching;
}

// The pool under test with the queue state that owns its jobs' runs.
struct PoolFixture : testing::Test {
    // owner comes first, so it outlives the pool that refers to it.
    JobQueueImpl owner{StartupState::created, ExecutorBackend::pool};
    ExecutorPool pool{owner};

    void enqueue(std::function<void(bool)> body, const std::string& name = "") {
        pool.enqueue(std::make_unique<LambdaJob>(std::move(body), name));
    }
};

// Worker numbers come from a counter that is not reset: a second activation of three workers after
// q-0 to q-2 gives q-3 to q-5.
TEST_F(PoolFixture, ActivateTwice_NamesWorkersWithNumbersNeverReused) {
    ThreadNameRecording names;
    pool.setName("q");
    pool.setConcurrency(3);
    pool.activate();
    // Workers name themselves on their own threads, so the test waits for all three names.
    ASSERT_TRUE(waitUntil([&] { return names.names().size() == 3; }));
    EXPECT_EQ(sorted(names.names()), (std::vector<std::string>{"q-0", "q-1", "q-2"}));

    pool.deactivate();
    // Clears the first round's names so only the second activation is compared.
    names.clear();
    pool.activate();
    ASSERT_TRUE(waitUntil([&] { return names.names().size() == 3; }));
    EXPECT_EQ(sorted(names.names()), (std::vector<std::string>{"q-3", "q-4", "q-5"}));
}

// Without setName no worker is named, yet the observer still sees every worker start and stop.
TEST_F(PoolFixture, NoSetName_NamesNoThreadButObserverSeesEach) {
    ThreadNameRecording names;
    auto observer = std::make_shared<CountingObserver>();
    setThreadObserver(observer);
    pool.setConcurrency(2);
    pool.activate();
    pool.start();
    std::atomic<bool> ran{false};
    enqueue([&](bool) { ran = true; });
    EXPECT_TRUE(waitUntil([&] { return ran.load(); }));
    pool.deactivate();
    // Workers report their stop after deactivate has returned, so the count is awaited rather than
    // read at once.
    EXPECT_TRUE(waitUntil([&] { return observer->stopped == 2; }));
    setThreadObserver({});
    EXPECT_EQ(observer->started, 2);
    EXPECT_TRUE(names.names().empty());

    // Without an observer nothing is called.
    pool.activate();
    pool.deactivate();
    std::this_thread::sleep_for(kQuiet);
    EXPECT_EQ(observer->started, 2);
    EXPECT_EQ(observer->stopped, 2);
}

// setConcurrency before activate only stores the value; once activated, raising it starts the
// extra workers at once.
TEST_F(PoolFixture, SetConcurrency_StoredBeforeActivateAndFollowedAfter) {
    auto observer = std::make_shared<CountingObserver>();
    setThreadObserver(observer);
    pool.setConcurrency(1);
    std::this_thread::sleep_for(kQuiet);
    EXPECT_EQ(observer->started, 0) << "a pool that is not activated starts no worker";
    pool.activate();
    EXPECT_TRUE(waitUntil([&] { return observer->started == 1; }));
    // Raising the limit from 1 to 3 while activated adds two workers.
    pool.setConcurrency(3);
    EXPECT_TRUE(waitUntil([&] { return observer->started == 3; }));
    // Pauses to see that no fourth worker starts.
    std::this_thread::sleep_for(kQuiet);
    EXPECT_EQ(observer->started, 3);
    pool.setConcurrency(0);  // changes nothing
    pool.deactivate();
    // Workers report their end just after deactivate has seen them leave.
    EXPECT_TRUE(waitUntil([&] { return observer->stopped == 3; }));
    setThreadObserver({});
}

// Thirty jobs on three workers: the highest number in flight must stay at most 3 and reach at
// least 2.
TEST_F(PoolFixture, FixedConcurrency_NeverRunsMoreJobsAtOnce) {
    pool.setConcurrency(3);
    pool.activate();
    pool.start();
    std::atomic<int> inFlight{0};
    std::atomic<int> most{0};
    std::atomic<int> done{0};
    for (int i = 0; i < 30; ++i) {
        enqueue([&](bool) {
            const int now = ++inFlight;
            int seen = most;
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            // The short sleep keeps each job in flight long enough for others to overlap it.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            --inFlight;
            ++done;
        });
    }
    ASSERT_TRUE(waitUntil([&] { return done == 30; }));
    EXPECT_LE(most, 3);
    EXPECT_GE(most, 2) << "the workers did not run side by side";
}

// Jobs wait while the pool is not started; drain(false) runs them, and afterwards workers must
// still not take a new job, which waits for drain(true) and sees cancelled.
TEST_F(PoolFixture, NotStarted_JobsWaitAndDrainRunsThemThenRestoresFlag) {
    pool.setConcurrency(2);
    pool.activate();
    // -1 marks a job that never ran, 0 a run with cancelled false, 1 a run with cancelled true.
    std::vector<int> cancelledFlags(6, -1);
    std::mutex flagsMutex;
    // Each body writes its own slot; index is captured by value, the flags and their mutex by
    // reference.
    auto record = [&](int index) {
        return [&, index](bool cancelled) {
            std::lock_guard<std::mutex> lock(flagsMutex);
            cancelledFlags[index] = cancelled ? 1 : 0;
        };
    };
    for (int i = 0; i < 5; ++i) {
        enqueue(record(i));
    }
    std::this_thread::sleep_for(kQuiet);
    EXPECT_EQ(pool.pendingJobs(), 5u) << "ran without start";
    pool.drain(false);
    EXPECT_EQ(pool.pendingJobs(), 0u);

    enqueue(record(5));
    std::this_thread::sleep_for(kQuiet);
    // Had drain left workers free to take jobs, this sixth job would have run and the count would
    // be zero.
    EXPECT_EQ(pool.pendingJobs(), 1u) << "drain left the taking flag set";
    pool.drain(true);
    std::lock_guard<std::mutex> lock(flagsMutex);
    // The five drained with false, the last with true.
    EXPECT_EQ(cancelledFlags, (std::vector<int>{0, 0, 0, 0, 0, 1}));
}

// halt blocks until the running job ends and leaves the second job pending; drain(true) then runs
// it once with cancelled.
TEST_F(PoolFixture, HaltDuringJob_ReturnsAfterItAndLeavesPendingJobs) {
    pool.setConcurrency(1);
    pool.activate();
    pool.start();
    Gate release;
    std::atomic<bool> firstStarted{false};
    std::atomic<bool> firstDone{false};
    std::atomic<int> secondRuns{0};
    std::atomic<bool> secondCancelled{false};
    enqueue([&](bool) {
        firstStarted = true;
        release.wait();
        firstDone = true;
    });
    enqueue([&](bool cancelled) {
        ++secondRuns;
        secondCancelled = cancelled;
    });
    ASSERT_TRUE(waitUntil([&] { return firstStarted.load(); }));

    // The halt shows nothing while it waits; the running job is released
    // only once the halting thread is at the call and then had kQuiet to
    // begin it, not while that thread may still be starting.
    std::atomic<bool> halting{false};
    // halting is set just before the call, so the main thread knows the halting thread has reached
    // it.
    auto halted = std::async(std::launch::async, [&] {
        halting = true;
        pool.halt();
        return firstDone.load();
    });
    ASSERT_TRUE(waitUntil([&] { return halting.load(); }));
    // With the first job held, the halt must still be waiting after kQuiet.
    EXPECT_EQ(halted.wait_for(kQuiet), std::future_status::timeout) << "halt did not wait";
    release.open();
    EXPECT_TRUE(halted.get()) << "halt returned before the running job";
    // The second job is left pending and has not run.
    EXPECT_EQ(pool.pendingJobs(), 1u);
    EXPECT_EQ(secondRuns, 0);

    pool.drain(true);
    EXPECT_EQ(secondRuns, 1);
    EXPECT_TRUE(secondCancelled);
}

// Renaming while started renames an idle worker at once and a busy one only after its job; each
// keeps its number, giving b-0 and b-1.
TEST_F(PoolFixture, SetNameWhileStarted_RenamesIdleWorkerAtOnceAndBusyOneAfterItsJob) {
    ThreadNameRecording names;
    pool.setName("a");
    pool.setConcurrency(2);
    pool.activate();
    pool.start();
    // Waits for both workers' first names before one of them is kept busy.
    ASSERT_TRUE(waitUntil([&] { return names.names().size() == 2; }));
    Gate release;
    std::atomic<bool> busy{false};
    enqueue([&](bool) {
        busy = true;
        release.wait();
    });
    ASSERT_TRUE(waitUntil([&] { return busy.load(); }));

    pool.setName("b");
    // Only the idle worker can rename now, so exactly one b- name appears.
    ASSERT_TRUE(waitUntil([&] { return namesStartingWith(names.names(), "b-").size() == 1; }));
    std::this_thread::sleep_for(kQuiet);
    // The pause shows the busy worker does not rename while its job is held.
    EXPECT_EQ(namesStartingWith(names.names(), "b-").size(), 1u) << "the busy worker renamed";
    release.open();
    ASSERT_TRUE(waitUntil([&] { return namesStartingWith(names.names(), "b-").size() == 2; }));
    EXPECT_EQ(sorted(namesStartingWith(names.names(), "b-")),
              (std::vector<std::string>{"b-0", "b-1"}));
}

// Destroying a pool that is still activated and started must end both workers, with every start
// matched by a stop.
TEST_F(PoolFixture, DestroyedWhileActivated_EndsWorkersWithoutHanging) {
    auto observer = std::make_shared<CountingObserver>();
    setThreadObserver(observer);
    {
        // A second pool over the fixture's owner, destroyed at the end of this block.
        ExecutorPool activePool(owner);
        activePool.setConcurrency(2);
        activePool.activate();
        activePool.start();
    }
    setThreadObserver({});
    EXPECT_EQ(observer->started, 2);
    EXPECT_EQ(observer->stopped, 2);
}

}  // namespace
