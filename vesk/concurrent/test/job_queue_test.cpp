/*
 * Tests the queue layer that picks an executor and guards its life cycle, through the public
 * JobQueue and the JobQueueImpl beneath it. A queue moves from created through activated to
 * started, and stop brings it back to created; jobs are accepted only when activated or started
 * and run only when started. Misuse throws ConcurrentException with exact texts, limits are
 * checked against ranges, failing jobs leave records handed to a failure handler at stop, and a
 * stop racing producers is checked to run each accepted job exactly once.
 */
#include <vesk/concurrent/job_queue.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vesk/concurrent/concurrent_exception.h>
#include <vesk/concurrent/crash_info.h>
#include <vesk/concurrent/impl/executor_async.h>
#include <vesk/concurrent/impl/executor_pool.h>
#include <vesk/concurrent/impl/job_queue_impl.h>
#include <vesk/concurrent/impl/lambda_job.h>

#include "test_support.h"

namespace {

using namespace vesk::concurrent;
using concurrent_test::Gate;
using concurrent_test::SinkCapture;
using concurrent_test::ThreadNameRecording;
using concurrent_test::waitUntil;
using impl::JobQueueImpl;
using impl::LambdaJob;

// A pause long enough for a wrongly run job to show itself before a check that nothing ran.
constexpr auto kQuiet = std::chrono::milliseconds(50);

// Runs call and returns the message of a ConcurrentException it throws, or a marker string if it
// throws none; any other exception leaves the helper and fails the test.
template <typename Call>
std::string concurrentErrorOf(Call call) {
    try {
        call();
    } catch (const ConcurrentException& e) {
        return e.what();
    }
    return "<no ConcurrentException>";
}

// Integers are cast to the enums: backends 0 and 1 build the pool, 2 the async executor; state 0
// refuses jobs, 1 accepts but holds them, 2 runs them. Values of 3 must throw
// std::invalid_argument with the exact text, and the row with both at 3 shows the backend is
// checked first.
TEST(JobQueue, Constructor_Table_BuildsBackendAndStateOrThrows) {
    const struct {
        int startupState;
        int executorBackend;
        const char* error;  // nullptr: built
        bool pool;
        bool accepts;
        bool runs;
    } cases[] = {
        {0, 0, nullptr, true, false, false},
        {1, 1, nullptr, true, true, false},
        {2, 2, nullptr, false, true, true},
        {3, 0, "JobQueue constructor: Invalid `startupState` argument!", false, false, false},
        {0, 3, "JobQueue constructor: Invalid `executorBackend` argument!", false, false, false},
        {3, 3, "JobQueue constructor: Invalid `executorBackend` argument!", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("startupState " + std::to_string(c.startupState) + ", executorBackend " +
                     std::to_string(c.executorBackend));
        const auto state = static_cast<StartupState>(c.startupState);
        const auto backend = static_cast<ExecutorBackend>(c.executorBackend);
        if (c.error != nullptr) {
            try {
                JobQueueImpl queue(state, backend);
                // Reached only when a row meant to fail built a queue.
                ADD_FAILURE() << "built";
            } catch (const std::invalid_argument& e) {
                EXPECT_STREQ(e.what(), c.error);
            }
            continue;
        }
        JobQueueImpl queue(state, backend);
        // The executor's dynamic type tells which backend the constructor chose.
        EXPECT_EQ(dynamic_cast<impl::ExecutorPool*>(&queue.executor()) != nullptr, c.pool);
        EXPECT_EQ(dynamic_cast<impl::ExecutorAsync*>(&queue.executor()) != nullptr, !c.pool);
        std::atomic<int> runs{0};
        EXPECT_EQ(queue.enqueueOrRefuse(std::make_unique<LambdaJob>([&](bool) { ++runs; }, "")),
                  c.accepts);
        if (c.runs) {
            EXPECT_TRUE(waitUntil([&] { return runs == 1; }));
        } else {
            // A queue that is not started must still not have run the job after kQuiet.
            std::this_thread::sleep_for(kQuiet);
            EXPECT_EQ(runs, 0);
        }
    }
}

// Each misuse throws its exact text, quotes included, and leaves the state as it was, so the queue
// still runs a job afterwards.
TEST(JobQueue, LifeCycleMisuse_ThrowsExactTextAndKeepsState) {
    JobQueue queue(StartupState::created, ExecutorBackend::processDefault);
    EXPECT_EQ(concurrentErrorOf([&] { queue.start(); }),
              "Not allowed to 'start()' a JobQueue that is not activated.");
    queue.activate();
    EXPECT_EQ(concurrentErrorOf([&] { queue.activate(); }),
              "Not allowed to `activate()` a JobQueue that is already activated.");
    queue.start();
    EXPECT_EQ(concurrentErrorOf([&] { queue.start(); }),
              "Not allowed to 'start()' a JobQueue that is already started.");
    EXPECT_EQ(concurrentErrorOf([&] { queue.activate(); }),
              "Not allowed to `activate()` a JobQueue that is already activated.");

    std::atomic<bool> ran{false};
    EXPECT_TRUE(queue.enqueue([&](bool) { ran = true; }, "after misuse"));
    EXPECT_TRUE(waitUntil([&] { return ran.load(); })) << "the queue still runs jobs";
}

// A created queue refuses: enqueueOrRefuse returns false, enqueue throws, and after start and stop
// jobs are refused again and never called.
TEST(JobQueue, EnqueueOnCreatedOrStoppedQueue_ReturnsFalseAndNeverCalls) {
    JobQueueImpl queue(StartupState::created, ExecutorBackend::pool);
    std::atomic<int> calls{0};
    auto job = [&](bool) { ++calls; };
    EXPECT_FALSE(queue.enqueueOrRefuse(std::make_unique<LambdaJob>(job, "created")));
    EXPECT_EQ(concurrentErrorOf([&] {
                  auto refused = std::unique_ptr<Job>(std::make_unique<LambdaJob>(job, ""));
                  queue.enqueue(std::move(refused));
              }),
              "Not allowed to `enqueue()` on a JobQueue that is not activated.");

    queue.activate();
    queue.start();
    queue.stop();
    EXPECT_FALSE(queue.enqueueOrRefuse(std::make_unique<LambdaJob>(job, "stopped")));
    std::this_thread::sleep_for(kQuiet);
    EXPECT_EQ(calls, 0);
}

// A job accepted while only activated waits; destroying the queue runs it once with cancelled
// true.
TEST(JobQueue, JobAcceptedBeforeStart_WaitsThenRunsOnceCancelledAtDestruction) {
    std::vector<bool> seen;
    std::mutex seenMutex;
    {
        JobQueue queue(StartupState::activated, ExecutorBackend::pool);
        ASSERT_TRUE(queue.enqueue(
            [&](bool cancelled) {
                std::lock_guard<std::mutex> lock(seenMutex);
                seen.push_back(cancelled);
            },
            "waits"));
        std::this_thread::sleep_for(kQuiet);
        std::lock_guard<std::mutex> lock(seenMutex);
        EXPECT_TRUE(seen.empty()) << "ran before start";
    }
    // Read after the block, when the destructor has already run the job.
    EXPECT_EQ(seen, std::vector<bool>{true});
}

// Both backends run a job with cancelled false in a queue built as started.
TEST(JobQueue, StartedQueue_RunsJobNotCancelled) {
    for (const auto backend : {ExecutorBackend::pool, ExecutorBackend::async}) {
        std::atomic<int> notCancelled{0};
        JobQueue queue(StartupState::started, backend);
        ASSERT_TRUE(queue.enqueue([&](bool cancelled) { notCancelled += cancelled ? 0 : 1; }, ""));
        EXPECT_TRUE(waitUntil([&] { return notCancelled == 1; }));
    }
}

// stop on a created queue returns promptly even twice, and after a stop the queue can be activated
// and started again.
TEST(JobQueue, StopTwiceAndRestart_ReturnsToCreatedAndWorksAgain) {
    JobQueueImpl queue(StartupState::created, ExecutorBackend::pool);
    const auto before = std::chrono::steady_clock::now();
    queue.stop();
    queue.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));

    queue.activate();
    queue.start();
    queue.stop();
    queue.activate();
    queue.start();
    std::atomic<bool> ran{false};
    ASSERT_TRUE(queue.enqueueOrRefuse(std::make_unique<LambdaJob>([&](bool) { ran = true; }, "")));
    EXPECT_TRUE(waitUntil([&] { return ran.load(); }));
}

// With one worker and a limit of one enqueued job, the running job does not count: one more waits,
// the next is refused, and room opens once the waiting job starts.
TEST(JobQueue, MaxEnqueuedJobsOne_OneWaitsNextRefusedUntilItStarts) {
    JobQueue queue(StartupState::created, ExecutorBackend::pool);
    queue.setLimit(LimitType::concurrency, 1);
    queue.setLimit(LimitType::maxEnqueuedJobs, 1);
    queue.activate();
    queue.start();
    Gate releaseFirst;
    Gate releaseSecond;
    std::atomic<int> started{0};
    ASSERT_TRUE(queue.enqueue(
        [&](bool) {
            ++started;
            releaseFirst.wait();
        },
        "long"));
    ASSERT_TRUE(waitUntil([&] { return started == 1; }));
    EXPECT_TRUE(queue.enqueue(
        [&](bool) {
            ++started;
            releaseSecond.wait();
        },
        "waits"));
    // The slot is taken by the waiting job, so this one is refused.
    EXPECT_FALSE(queue.enqueue([](bool) {}, "over the limit"));
    releaseFirst.open();
    ASSERT_TRUE(waitUntil([&] { return started == 2; }));
    // The second job now runs, so the waiting slot is free again.
    EXPECT_TRUE(queue.enqueue([](bool) {}, "room again"));
    releaseSecond.open();
}

// Accepted ranges by type: 3 takes 1 to 100, 1 takes 1 to 4294967295, 2 takes 0 to 4294967295;
// types 0 and 4 are refused for any value. A refused call leaves all three limits as they were.
TEST(JobQueue, SetLimit_Table_AcceptsRangesAndRefusesRest) {
    const struct {
        int type;
        std::uint64_t value;
        bool accepted;
    } cases[] = {
        {3, 0, false}, {3, 1, true},           {3, 100, true},          {3, 101, false},
        {1, 0, false}, {1, 1, true},           {1, 4294967295u, true},  {1, 4294967296u, false},
        {2, 0, true},  {2, 4294967295u, true}, {2, 4294967296u, false}, {4, 1, false},
        {0, 1, false},
    };
    JobQueueImpl queue(StartupState::started, ExecutorBackend::pool);
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + ", value " + std::to_string(c.value));
        const auto type = static_cast<LimitType>(c.type);
        // Snapshotted for each row, since an accepted row changes a limit for the rows after it.
        const std::uint64_t defaults[] = {queue.limit(LimitType::maxEnqueuedJobs),
                                          queue.limit(LimitType::maxFailedRecords),
                                          queue.limit(LimitType::concurrency)};
        const std::string error = concurrentErrorOf([&] { queue.setLimit(type, c.value); });
        if (c.accepted) {
            EXPECT_EQ(error, "<no ConcurrentException>");
            EXPECT_EQ(queue.limit(type), c.value);
        } else {
            EXPECT_EQ(error, "Invoked 'setLimit()' with unknown limit type or limit out of range!");
            EXPECT_EQ(queue.limit(LimitType::maxEnqueuedJobs), defaults[0]);
            EXPECT_EQ(queue.limit(LimitType::maxFailedRecords), defaults[1]);
            EXPECT_EQ(queue.limit(LimitType::concurrency), defaults[2]);
        }
    }
}

// A new queue starts with these limits.
TEST(JobQueue, FreshQueue_HasDocumentedDefaultLimits) {
    JobQueueImpl queue(StartupState::created, ExecutorBackend::pool);
    EXPECT_EQ(queue.limit(LimitType::maxEnqueuedJobs), 100000u);
    EXPECT_EQ(queue.limit(LimitType::maxFailedRecords), 100u);
    EXPECT_EQ(queue.limit(LimitType::concurrency), 10u);
}

// Ids come from one counter: an unnamed job is named "?id?", the next job gets id + 1, and even a
// refused enqueue builds a job that draws an id.
TEST(Job, UnnamedJobs_AreNamedByIdAndRefusedJobsUseUpIds) {
    LambdaJob first([](bool) {}, "");
    LambdaJob named([](bool) {}, "named");
    EXPECT_EQ(first.name(), "?" + std::to_string(first.id()) + "?");
    EXPECT_EQ(named.id(), first.id() + 1);
    EXPECT_EQ(named.name(), "named");

    JobQueue refusing(StartupState::created, ExecutorBackend::pool);
    EXPECT_FALSE(refusing.enqueue([](bool) {}, ""));
    LambdaJob after([](bool) {}, "");
    EXPECT_EQ(after.id(), named.id() + 2) << "the refused job drew an id";
}

// Five jobs fail or run in order; with room for three records, the std, int and empty ones are
// kept and the fourth is dropped. The handler gets only the two whose error is a std::exception,
// oldest first, when the queue stops.
TEST(JobQueue, FailingJobs_QueueGoesOnAndHandlerGetsStdRecordsOldestFirstAtStop) {
    struct Handed {
        std::string name;
        std::uint64_t id;
        std::string what;
        bool ownsJob;
    };
    std::vector<Handed> handed;
    std::atomic<bool> lastRan{false};
    std::vector<std::uint64_t> ids;
    {
        JobQueueImpl queue(StartupState::created, ExecutorBackend::pool);
        queue.setLimit(LimitType::concurrency, 1);  // keeps the failures in order
        queue.setLimit(LimitType::maxFailedRecords, 3);
        // ownsJob checks that the record holds the failed job itself, with an id matching the
        // record's.
        queue.setFailureHandler([&](CrashInfo& record, const std::exception& error) {
            handed.push_back({record.jobName(), record.jobId(), error.what(),
                              record.job() != nullptr && record.job()->id() == record.jobId()});
        });
        queue.activate();
        queue.start();
        std::vector<std::unique_ptr<Job>> jobs;
        jobs.push_back(std::make_unique<LambdaJob>(
            [](bool) { throw std::runtime_error("first failure"); }, "std"));
        jobs.push_back(std::make_unique<LambdaJob>([](bool) { throw 42; }, "int"));
        jobs.push_back(std::make_unique<LambdaJob>(std::function<void(bool)>(), "empty"));
        jobs.push_back(std::make_unique<LambdaJob>(
            [](bool) { throw std::logic_error("over the record limit"); }, "fourth"));
        jobs.push_back(std::make_unique<LambdaJob>([&](bool) { lastRan = true; }, "last"));
        for (auto& job : jobs) {
            ids.push_back(job->id());
            ASSERT_TRUE(queue.enqueueOrRefuse(std::move(job)));
        }
        // The last job running shows the queue went on past every failure.
        ASSERT_TRUE(waitUntil([&] { return lastRan.load(); })) << "the queue stopped at a failure";
        EXPECT_TRUE(handed.empty()) << "the handler runs only when the queue stops";
        // Stopping the queue hands the kept records to the handler.
        queue.stop();
    }
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0].name, "std");
    EXPECT_EQ(handed[0].id, ids[0]);
    EXPECT_EQ(handed[0].what, "first failure");
    EXPECT_TRUE(handed[0].ownsJob) << "the record took the failed job over";
    EXPECT_EQ(handed[1].name, "empty");
    EXPECT_EQ(handed[1].id, ids[2]);
    EXPECT_TRUE(handed[1].ownsJob);
}

// With no handler set, a failure keeps no record, so a handler installed afterwards is never
// called at stop.
TEST(JobQueue, FailingJobWithoutHandler_KeepsNoRecordAndGoesOn) {
    std::atomic<bool> nextRan{false};
    std::atomic<bool> handlerCalled{false};
    JobQueueImpl queue(StartupState::created, ExecutorBackend::async);
    queue.setLimit(LimitType::concurrency, 1);  // the failure is over when the next job runs
    queue.activate();
    queue.start();
    ASSERT_TRUE(queue.enqueueOrRefuse(
        std::make_unique<LambdaJob>([](bool) { throw std::runtime_error("dropped"); }, "")));
    ASSERT_TRUE(
        queue.enqueueOrRefuse(std::make_unique<LambdaJob>([&](bool) { nextRan = true; }, "")));
    EXPECT_TRUE(waitUntil([&] { return nextRan.load(); }));
    // Installed after the failure: there is no record left to hand over.
    queue.setFailureHandler([&](CrashInfo&, const std::exception&) { handlerCalled = true; });
    queue.stop();
    EXPECT_FALSE(handlerCalled);
}

// Every record is still handed over when the handler throws; a std exception is logged with its
// message, any other with a plain line.
TEST(JobQueue, ThrowingFailureHandler_IsLoggedAndEveryRecordIsStillHandedOver) {
    SinkCapture log;
    std::vector<std::string> handed;
    std::atomic<bool> lastRan{false};
    {
        JobQueueImpl queue(StartupState::created, ExecutorBackend::pool);
        queue.setLimit(LimitType::concurrency, 1);  // keeps the failures in order
        queue.setFailureHandler([&](CrashInfo& record, const std::exception&) {
            handed.push_back(record.jobName());
            if (record.jobName() == "first") {
                throw std::runtime_error("handler broke");
            }
            if (record.jobName() == "second") {
                throw 7;
            }
        });
        queue.activate();
        queue.start();
        for (const char* name : {"first", "second", "third"}) {
            ASSERT_TRUE(queue.enqueueOrRefuse(std::make_unique<LambdaJob>(
                [](bool) { throw std::runtime_error("job failed"); }, name)));
        }
        ASSERT_TRUE(queue.enqueueOrRefuse(
            std::make_unique<LambdaJob>([&](bool) { lastRan = true; }, "last")));
        ASSERT_TRUE(waitUntil([&] { return lastRan.load(); }));
        queue.stop();  // hands the records over; a throwing handler must not end the process
    }
    EXPECT_EQ(handed, (std::vector<std::string>{"first", "second", "third"}));
    const std::vector<std::string> lines = log.lines();
    // The captured line carries the level prefix, the message, a trailing space and a newline.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "ERROR  : JobQueue: failure handler failed: handler broke \n"),
              1);
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(), "ERROR  : JobQueue: failure handler failed. \n"), 1);
}

// A handler calling setFailureHandler on its own queue gets a ConcurrentException, and the handler
// in place stays, so it still sees the second record.
TEST(JobQueue, HandlerReplacingTheHandler_IsRefusedInsteadOfDeadlocking) {
    SinkCapture quiet;  // the refusal's exception logs a line
    // On the heap and left behind if the stop hangs: a hung stop holds it.
    auto* queue = new JobQueueImpl(StartupState::created, ExecutorBackend::pool);
    queue->setLimit(LimitType::concurrency, 1);  // keeps the failures in order
    std::vector<std::string> handed;
    std::string refusal;
    queue->setFailureHandler([&](CrashInfo& record, const std::exception&) {
        handed.push_back(record.jobName());
        refusal = concurrentErrorOf([&] { queue->setFailureHandler({}); });
    });
    queue->activate();
    queue->start();
    std::atomic<bool> lastRan{false};
    for (const char* name : {"first", "second"}) {
        ASSERT_TRUE(queue->enqueueOrRefuse(
            std::make_unique<LambdaJob>([](bool) { throw std::runtime_error("failed"); }, name)));
    }
    ASSERT_TRUE(
        queue->enqueueOrRefuse(std::make_unique<LambdaJob>([&](bool) { lastRan = true; }, "last")));
    ASSERT_TRUE(waitUntil([&] { return lastRan.load(); }));

    std::atomic<bool> stopped{false};
    // The stop runs on a detached thread so a deadlock ends the test after ten seconds instead of
    // hanging it.
    std::thread([queue, &stopped] {
        queue->stop();
        stopped = true;
    }).detach();
    if (!waitUntil([&] { return stopped.load(); }, std::chrono::seconds(10))) {
        // The stop hangs inside the handler for good: the queue is left to it.
        FAIL() << "a handler calling setFailureHandler deadlocked the stop";
    }
    // Deleted only after the stop has returned.
    delete queue;
    EXPECT_EQ(refusal,
              "Not allowed to `setFailureHandler()` from inside a failure handler of the "
              "same JobQueue.");
    EXPECT_EQ(handed, (std::vector<std::string>{"first", "second"}))
        << "the refused call changed the handler";
}

// Producers enqueue while another thread stops the queue: every job accepted
// (before the stop's first step, as later ones are refused) runs exactly
// once, refused ones never, and only jobs flushed by the stop see cancelled.
// Midway the running jobs are held until the stop begins, so that jobs are
// sure to be waiting when it comes.
void exactlyOnceUnderStop(ExecutorBackend backend, int producers, int jobsPerProducer) {
    SinkCapture quiet;  // every refused enqueue logs a line
    JobQueueImpl queue(StartupState::created, backend);
    queue.setLimit(LimitType::concurrency, 4);
    queue.activate();
    queue.start();

    // Slots are indexed by producer and job: with 1500 jobs each, producer 2 owns indices 3000 to
    // 4499.
    const int total = producers * jobsPerProducer;
    std::unique_ptr<std::atomic<int>[]> runs(new std::atomic<int>[total]);
    std::unique_ptr<std::atomic<bool>[]> accepted(new std::atomic<bool>[total]);
    // Sets every slot to a known start before any producer runs.
    for (int i = 0; i < total; ++i) {
        runs[i] = 0;
        accepted[i] = false;
    }
    // While hold is set and the stop has not begun, running jobs spin, so new ones pile up behind
    // the workers.
    std::atomic<bool> hold{false};
    std::atomic<bool> stopping{false};
    std::atomic<int> cancelledRuns{0};
    std::atomic<int> cancelledBeforeStop{0};
    std::atomic<int> acceptedCount{0};

    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&, p] {
            for (int j = 0; j < jobsPerProducer; ++j) {
                const int index = p * jobsPerProducer + j;
                auto job = std::make_unique<LambdaJob>(
                    [&, index](bool cancelled) {
                        ++runs[index];
                        if (cancelled) {
                            ++cancelledRuns;
                            // Counts cancelled runs seen before stopping was set; the check
                            // expects none.
                            cancelledBeforeStop += stopping ? 0 : 1;
                            return;
                        }
                        while (hold && !stopping) {
                            std::this_thread::yield();
                        }
                        // A little work, so that jobs pile up behind the workers.
                        const auto until =
                            std::chrono::steady_clock::now() + std::chrono::microseconds(50);
                        while (std::chrono::steady_clock::now() < until) {
                        }
                    },
                    "");
                // The flag is set after the call returns; the job may already have run, which is
                // fine since every check waits until the producers are joined.
                if (queue.enqueueOrRefuse(std::move(job))) {
                    accepted[index] = true;
                    ++acceptedCount;
                }
            }
        });
    }
    // Lets about a quarter of the jobs in before holding, e.g. 1500 of 6000; the wait's result is
    // not checked.
    waitUntil([&] { return acceptedCount >= total / 4; });
    hold = true;
    // Both runs want 200 waiting jobs: 6000 / 4 and 1200 / 4 are both above it.
    const int waitingWanted = std::min(200, total / 4);
    EXPECT_TRUE(waitUntil([&] {
        return queue.executor().pendingJobs() >= static_cast<std::uint64_t>(waitingWanted);
    })) << "the producers ended before jobs piled up";
    // Set before the stop, so held jobs go on and a cancelled run counts as after the stop.
    stopping = true;
    queue.stop();
    // Producers may still be enqueueing after the stop; those jobs are refused and must never run.
    for (auto& thread : threads) {
        thread.join();
    }

    int wrong = 0;
    for (int i = 0; i < total; ++i) {
        const int expected = accepted[i] ? 1 : 0;
        // Reports at most five wrong jobs to keep the output short.
        if (runs[i] != expected && ++wrong <= 5) {
            ADD_FAILURE() << "job " << i << " accepted=" << accepted[i] << " ran " << runs[i]
                          << " times";
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(cancelledBeforeStop, 0) << "a job saw cancelled before the queue stopped";
    // At least one cancelled run shows that jobs were waiting when the stop came.
    EXPECT_GT(cancelledRuns, 0) << "jobs waiting at the stop ran without cancelled";
    EXPECT_EQ(queue.executor().pendingJobs(), 0u);
    EXPECT_EQ(queue.executor().runningJobs(), 0u);
}

TEST(JobQueue, ProducersRacingStop_PoolRunsEveryAcceptedJobExactlyOnce) {
    // Four producers of 1500 jobs each, 6000 in all.
    exactlyOnceUnderStop(ExecutorBackend::pool, 4, 1500);
}

TEST(JobQueue, ProducersRacingStop_AsyncRunsEveryAcceptedJobExactlyOnce) {
    // Four producers of 300 jobs each, 1200 in all.
    exactlyOnceUnderStop(ExecutorBackend::async, 4, 300);
}

// A processDefault queue with concurrency 1 names its single worker after the queue plus "-0", the
// pool worker form.
TEST(JobQueue, WatchdogConfiguration_RunsOneWorkerNamedAfterQueue) {
    ThreadNameRecording names;
    std::atomic<bool> ran{false};
    {
        JobQueue queue(StartupState::created, ExecutorBackend::processDefault);
        queue.setName("actions_journal_watchdog thread");
        queue.setLimit(LimitType::concurrency, 1);
        queue.activate();
        queue.start();
        ASSERT_TRUE(queue.enqueue([&](bool cancelled) { ran = !cancelled; }, ""));
        ASSERT_TRUE(waitUntil([&] { return ran.load(); }));
    }
    // Only the one worker was named, the queue being destroyed at the end of the block.
    EXPECT_EQ(names.names(), std::vector<std::string>{"actions_journal_watchdog thread-0"});
}

}  // namespace
