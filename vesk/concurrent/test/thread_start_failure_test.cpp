/*
 * Tests how JobQueue and its pool and async executors behave when starting a thread or an async
 * task fails. CreationLimit replaces the library's start functions with counting ones that throw
 * std::system_error once their allowance is used up. For threads, the throw can come after a
 * delay. runsSideBySide measures how many workers really run by holding jobs on a Gate until all
 * of them are in flight at once. The tests cover failures in activate, in a pool worker starting
 * its sibling, in setLimit, in the async pump's start, and in tasks, including during stop.
 */
#include <vesk/concurrent/impl/thread_start.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vesk/concurrent/impl/executor_async.h>
#include <vesk/concurrent/impl/job_queue_impl.h>
#include <vesk/concurrent/impl/lambda_job.h>
#include <vesk/concurrent/job_queue.h>

#include "test_support.h"

namespace {

using namespace vesk::concurrent;
using concurrent_test::Gate;
using concurrent_test::SinkCapture;
using concurrent_test::waitUntil;
using impl::JobQueueImpl;
using impl::LambdaJob;

// Negative checks wait kQuiet * 4 (200 ms) for concurrency that should not appear; slow failures
// take kQuiet * 2.
constexpr auto kQuiet = std::chrono::milliseconds(50);

// How many more threads (or tasks) may be created before creation fails.
std::atomic<int> g_threadsAllowed{0};
std::atomic<int> g_tasksAllowed{0};
// How long a thread start takes to fail.
std::atomic<int> g_failureDelayMs{0};

std::system_error creationFailure() {
    return std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

std::thread limitedThreadStart(std::function<void()> body) {
    // fetch_sub returns the previous value. With an allowance of 1, the first call sees 1 and
    // starts a thread; every later call sees 0 or less and fails after g_failureDelayMs, mimicking
    // a slow failure on a loaded system.
    if (g_threadsAllowed.fetch_sub(1) <= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(g_failureDelayMs.load()));
        throw creationFailure();
    }
    return std::thread(std::move(body));
}

std::future<void> limitedTaskStart(std::function<void()> body) {
    // Task starts fail at once, without a delay.
    if (g_tasksAllowed.fetch_sub(1) <= 0) {
        throw creationFailure();
    }
    return std::async(std::launch::async, std::move(body));
}

// Limits thread and task creation for the life of the scope; a thread start
// beyond the limit fails after failureDelay.
struct CreationLimit {
    // The counters are globals, so a newer CreationLimit overwrites the allowances of one still in
    // scope. They are set before the functions are installed, so the first start already sees the
    // new values.
    CreationLimit(int threads, int tasks,
                  std::chrono::milliseconds failureDelay = std::chrono::milliseconds(0)) {
        g_threadsAllowed = threads;
        g_tasksAllowed = tasks;
        g_failureDelayMs = static_cast<int>(failureDelay.count());
        impl::setThreadStartFunction(&limitedThreadStart);
        impl::setTaskStartFunction(&limitedTaskStart);
    }
    // Lifts on scope exit as well, so the limit ends even when an assertion leaves the test early.
    ~CreationLimit() { lift(); }
    void lift() {
        impl::setThreadStartFunction(nullptr);
        impl::setTaskStartFunction(nullptr);
    }
};

std::unique_ptr<Job> job(std::function<void(bool)> body) {
    return std::make_unique<LambdaJob>(std::move(body), "");
}

// Enqueues `count` jobs that hold until released; true when `count` ran at
// once within the time given.
bool runsSideBySide(JobQueueImpl& queue, int count,
                    std::chrono::milliseconds within = std::chrono::seconds(20)) {
    // release, inFlight and done live on this stack and are captured by reference. That is why the
    // function waits for done == count before returning: otherwise jobs could outlive them.
    Gate release;
    std::atomic<int> inFlight{0};
    std::atomic<int> done{0};
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(queue.enqueueOrRefuse(job([&](bool) {
            ++inFlight;
            release.wait();
            ++done;
        })));
    }
    // inFlight reaches count only if count jobs block on the gate at the same time. For example,
    // with one worker and count 2, it stays at 1 until within runs out, and the result is false.
    const bool together = waitUntil([&] { return inFlight == count; }, within);
    // The gate is opened in either case, so jobs that ran one after another still finish; a job
    // reaching it later passes straight through.
    release.open();
    EXPECT_TRUE(waitUntil([&] { return done == count; }));
    return together;
}

TEST(ThreadStartFailure, InActivate_ThrowsLeavesQueueInactiveAndRetryWorks) {
    JobQueue queue(StartupState::created, ExecutorBackend::pool);
    // With both allowances at 0, activate cannot start its first thread and throws. The queue
    // stays inactive and refuses jobs until activate succeeds after lift.
    CreationLimit limit(0, 0);
    EXPECT_THROW(queue.activate(), std::system_error);
    EXPECT_FALSE(queue.enqueue([](bool) {}, "")) << "accepted by a queue that failed to activate";

    limit.lift();
    queue.activate();
    queue.start();
    std::atomic<bool> ran{false};
    EXPECT_TRUE(queue.enqueue([&](bool) { ran = true; }, ""));
    EXPECT_TRUE(waitUntil([&] { return ran.load(); }));
}

TEST(ThreadStartFailure, InWorker_PoolKeepsItsWorkersLogsOnceAndGrowsLater) {
    SinkCapture capture;
    JobQueueImpl queue(StartupState::created, ExecutorBackend::pool);
    queue.setLimit(LimitType::concurrency, 3);
    // Concurrency 3 with one thread start allowed: the first worker starts, and its attempt to
    // start a sibling fails.
    CreationLimit limit(1, 0);  // the first worker starts, the sibling it starts fails
    queue.activate();
    queue.start();
    EXPECT_FALSE(runsSideBySide(queue, 2, kQuiet * 4)) << "more than the one worker ran";
    std::vector<std::string> errors;
    for (const auto& line : capture.lines()) {
        // rfind(prefix, 0) == 0 tests whether the line starts with prefix; exactly one such ERROR
        // line is expected.
        if (line.rfind("ERROR  : ", 0) == 0) {
            errors.push_back(line);
        }
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("ERROR  : ExecutorPool: starting a worker thread failed: ", 0), 0u)
        << errors[0];

    limit.lift();
    // Setting the same limit again after lift starts the missing workers, so three jobs then run
    // at once.
    queue.setLimit(LimitType::concurrency, 3);
    EXPECT_TRUE(runsSideBySide(queue, 3));
}

TEST(ThreadStartFailure, InSetConcurrency_ThrowsAndKeepsExistingWorkers) {
    JobQueueImpl queue(StartupState::created, ExecutorBackend::pool);
    queue.setLimit(LimitType::concurrency, 1);
    queue.activate();
    queue.start();
    CreationLimit limit(0, 0);
    // The single existing worker must keep running after the throw, with no second one added.
    EXPECT_THROW(queue.setLimit(LimitType::concurrency, 3), std::system_error);
    EXPECT_FALSE(runsSideBySide(queue, 2, kQuiet * 4))
        << "the existing worker stopped or more appeared";

    limit.lift();
    queue.setLimit(LimitType::concurrency, 3);
    EXPECT_TRUE(runsSideBySide(queue, 3));
}

TEST(ThreadStartFailure, InSetConcurrency_LimitStillReportsWhatThePoolRuns) {
    JobQueueImpl queue(StartupState::created, ExecutorBackend::pool);
    queue.setLimit(LimitType::concurrency, 2);
    queue.activate();
    queue.start();
    CreationLimit limit(0, 0);
    EXPECT_THROW(queue.setLimit(LimitType::concurrency, 4), std::system_error);
    // The failed raise leaves the reported limit at 2, and the pool still runs exactly 2 jobs at
    // once.
    EXPECT_EQ(queue.limit(LimitType::concurrency), 2u);
    EXPECT_TRUE(runsSideBySide(queue, 2)) << "the pool lost a worker";
    EXPECT_FALSE(runsSideBySide(queue, 3, kQuiet * 4)) << "more workers ran than reported";

    limit.lift();
    queue.setLimit(LimitType::concurrency, 4);
    EXPECT_EQ(queue.limit(LimitType::concurrency), 4u);
    EXPECT_TRUE(runsSideBySide(queue, 4));
}

// A pool grows one worker after another, each new worker starting the next;
// when one of those later starts fails, limit(concurrency) reports the workers
// that did start by the time activate or setLimit returns. The failing start
// takes a while, as a loaded system's can, so that a limit read before the
// chain of starts has ended shows.
TEST(ThreadStartFailure, LaterWorkerFails_LimitReportsWhatThePoolRuns) {
    // before is the limit at activate when nonzero, asked is the new limit, startsAllowed is the
    // thread allowance, and runs is the expected reported limit. For "2 -> 4, one start allowed":
    // the first new worker starts and uses the allowance, and its attempt to start the fourth
    // fails after 100 ms, so setLimit does not throw and the limit reads 3. Likewise 1 + 2 = 3,
    // and activate with 3 and one start gives 1.
    struct Case {
        const char* name;
        std::uint64_t before;  // 0: the asked value is set before activate
        std::uint64_t asked;
        int startsAllowed;
        std::uint64_t runs;
    };
    const Case cases[] = {
        {"activated with 3, one start allowed", 0, 3, 1, 1},
        {"2 -> 4, one start allowed", 2, 4, 1, 3},
        {"1 -> 4, two starts allowed", 1, 4, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Captures the sink so the expected ERROR lines do not reach standard error.
        SinkCapture quiet;
        JobQueueImpl queue(StartupState::created, ExecutorBackend::pool);
        queue.setLimit(LimitType::concurrency, c.before != 0 ? c.before : c.asked);
        {
            // Held in a unique_ptr so the limit can begin either before activate or after start.
            // The inner block ends it before the side-by-side checks.
            std::unique_ptr<CreationLimit> limit;
            if (c.before == 0) {
                limit = std::make_unique<CreationLimit>(c.startsAllowed, 0, kQuiet * 2);
            }
            queue.activate();
            queue.start();
            if (c.before != 0) {
                limit = std::make_unique<CreationLimit>(c.startsAllowed, 0, kQuiet * 2);
                EXPECT_NO_THROW(queue.setLimit(LimitType::concurrency, c.asked))
                    << "the first new worker started";
            }
            // Read right after the call returns. The delayed failure means a value read before the
            // chain of starts has ended would differ.
            EXPECT_EQ(queue.limit(LimitType::concurrency), c.runs);
        }
        EXPECT_TRUE(runsSideBySide(queue, static_cast<int>(c.runs))) << "a worker went missing";
        EXPECT_FALSE(runsSideBySide(queue, static_cast<int>(c.runs) + 1, kQuiet * 4))
            << "more workers ran than reported";
    }
}

TEST(ThreadStartFailure, InPump_StartThrowsAndRetryWorks) {
    JobQueueImpl queue(StartupState::activated, ExecutorBackend::async);
    std::atomic<bool> ran{false};
    // The job is enqueued on an activated but unstarted async queue; ran is true only if it runs
    // uncancelled.
    ASSERT_TRUE(queue.enqueueOrRefuse(job([&](bool cancelled) { ran = !cancelled; })));
    // No thread starts are allowed, so start's pump thread fails; the job must stay unrun
    // afterwards.
    CreationLimit limit(0, 100);
    EXPECT_THROW(queue.start(), std::system_error);
    std::this_thread::sleep_for(kQuiet);
    EXPECT_FALSE(ran);

    limit.lift();
    queue.start();  // not "already started": the failed start was rolled back
    EXPECT_TRUE(waitUntil([&] { return ran.load(); }));
}

TEST(ThreadStartFailure, InTask_PumpRetriesUntilTasksCanStart) {
    SinkCapture capture;
    JobQueueImpl queue(StartupState::created, ExecutorBackend::async);
    // The pump thread may start but tasks may not, so the pump keeps retrying at launchRetryDelay.
    // After three delays, the job must still be pending and not counted as running.
    CreationLimit limit(100, 0);
    queue.activate();
    queue.start();
    std::atomic<bool> ran{false};
    ASSERT_TRUE(queue.enqueueOrRefuse(job([&](bool cancelled) { ran = !cancelled; })));
    std::this_thread::sleep_for(3 * impl::ExecutorAsync::launchRetryDelay);
    EXPECT_FALSE(ran);
    EXPECT_EQ(queue.executor().pendingJobs(), 1u) << "the job left the pending list";
    EXPECT_EQ(queue.executor().runningJobs(), 0u) << "the failed start still counts as running";

    limit.lift();
    EXPECT_TRUE(waitUntil([&] { return ran.load(); }));
    std::size_t retryLines = 0;
    for (const auto& line : capture.lines()) {
        retryLines +=
            line.rfind("ERROR  : ExecutorAsync: starting a task failed, retrying: ", 0) == 0;
    }
    // Failures repeat across retries, yet exactly one retry line is expected.
    EXPECT_EQ(retryLines, 1u) << "each failed retry was logged";
}

TEST(ThreadStartFailure, InTaskDuringStop_DrainRunsJobsOnStoppingThread) {
    SinkCapture capture;
    JobQueueImpl queue(StartupState::created, ExecutorBackend::async);
    // Tasks cannot start, and the queue is activated but never started.
    CreationLimit limit(100, 0);
    queue.activate();
    std::mutex mutex;
    std::vector<std::pair<bool, std::thread::id>> runs;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(queue.enqueueOrRefuse(job([&](bool cancelled) {
            std::lock_guard<std::mutex> lock(mutex);
            runs.emplace_back(cancelled, std::this_thread::get_id());
        })));
    }
    // After stop returns, all three jobs must have run, each cancelled and on the thread that
    // called stop, with no job left counted as running.
    queue.stop();
    ASSERT_EQ(runs.size(), 3u);
    for (const auto& run : runs) {
        EXPECT_TRUE(run.first);
        EXPECT_EQ(run.second, std::this_thread::get_id());
    }
    EXPECT_EQ(queue.executor().runningJobs(), 0u);
}

}  // namespace
