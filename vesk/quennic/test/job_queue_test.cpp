/*
 * Exercises JobQueue, a named worker that runs enqueued jobs one at a time. The tests cover its
 * thread name, order and exclusion for jobs from two producers, and logging of failing jobs. They
 * also cover destruction that finishes the running job and destroys the waiting ones, the
 * pending-job limit with its log line, and an owner destroyed by the last job on the queue's own
 * worker. The tests take a true result from DrainRunLoop as proof that the jobs enqueued before it
 * have run.
 */
#include <quennic/util/job_queue.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <quennic/testing/log_capture.h>
#include <quennic/testing/run_loop_barrier.h>
#include <quennic/util/exception.h>
#include <quennic/util/ref_counted.h>
#include <utils/thread_name.h>

namespace {

using quennic::testing::DrainRunLoop;
using quennic::util::JobQueue;
using quennic::util::RefCounted;

// Filled by the thread-name hook, which may be called from the worker thread, hence the mutex.
std::mutex namesMutex;
std::vector<std::string> names;
void RecordName(const std::string& name) {
    std::lock_guard<std::mutex> hold(namesMutex);
    names.push_back(name);
}

TEST(JobQueue, Worker_IsNamedAfterTheQueue) {
    {
        std::lock_guard<std::mutex> hold(namesMutex);
        names.clear();
    }
    // The queue is made and destroyed while the hook is installed, so its worker's naming is
    // captured.
    utils::set_thread_name_recorder(&RecordName);
    {
        JobQueue queue("strell::Edges");
        ASSERT_TRUE(DrainRunLoop(queue));
    }
    utils::set_thread_name_recorder(nullptr);
    std::lock_guard<std::mutex> hold(namesMutex);
    EXPECT_EQ(names, std::vector<std::string>{"strell::Edges"});
}

TEST(JobQueue, JobsFromTwoThreads_RunOneAtATimeInTheirOrder) {
    JobQueue queue("order");
    std::vector<int> ran;  // only the worker writes it
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    auto producer = [&](int base) {
        for (int i = 0; i < 500; ++i) {
            queue.EnqueueJob([&, value = base + i] {
                // A nonzero previous count means another job was running at the same time.
                if (running.fetch_add(1) != 0) {
                    overlapped = true;
                }
                ran.push_back(value);
                running.fetch_sub(1);
            });
        }
    };
    std::thread a(producer, 0);
    std::thread b(producer, 1000);
    a.join();
    b.join();
    ASSERT_TRUE(DrainRunLoop(queue));
    EXPECT_FALSE(overlapped.load());
    ASSERT_EQ(ran.size(), 1000u);
    int lastA = -1;
    // Producer b's values start at 1000, so its last value starts just below that.
    int lastB = 999;
    for (int value : ran) {
        // Values below 1000 come from producer a. Each producer's values must rise, while the two
        // producers may interleave freely.
        int& last = value < 1000 ? lastA : lastB;
        EXPECT_GT(value, last) << "jobs of one producer ran out of order";
        last = value;
    }
}

TEST(JobQueue, FailingJob_IsLoggedAndTheNextOneRuns) {
    quennic::testing::LogCapture log;
    JobQueue queue("failing");
    std::atomic<int> after{0};
    queue.EnqueueJob([] { throw std::runtime_error("job broke"); });
    queue.EnqueueJob([] { quennic::util::ThrowException(QUENNIC_HERE, 5, "kit job broke"); });
    // A thrown value that is no exception is logged with the generic unknown-exception text
    // checked below.
    queue.EnqueueJob([] { throw 7; });
    queue.EnqueueJob([&] { after = 1; });
    ASSERT_TRUE(DrainRunLoop(queue));
    EXPECT_EQ(after.load(), 1);
    const std::string text = log.Text();
    EXPECT_NE(text.find("Job of 'failing' failed: job broke"), std::string::npos) << text;
    // A kit exception is logged with its message followed by its traceback.
    EXPECT_NE(text.find("kit job broke\nTraceback:\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Caught unknown exception!"), std::string::npos) << text;
}

TEST(JobQueue, Destruction_LetsTheRunningJobFinishAndDropsTheWaitingOnes) {
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> firstFinished{false};
    std::atomic<int> laterRan{0};
    auto capture = std::make_shared<int>(0);
    std::thread destroyer;
    {
        auto queue = std::make_unique<JobQueue>("cancel");
        queue->EnqueueJob([&, released] {
            started.set_value();
            released.wait();
            firstFinished = true;
        });
        for (int i = 0; i < 3; ++i) {
            queue->EnqueueJob([&laterRan, capture] { laterRan.fetch_add(1); });
        }
        started.get_future().wait();
        // Each of the three waiting jobs holds one copy of capture besides the local one: 1 + 3 =
        // 4.
        EXPECT_EQ(capture.use_count(), 4);
        const JobQueue* raw = queue.get();
        // The destructor runs on another thread because it blocks until the running job returns.
        destroyer = std::thread([q = std::move(queue)]() mutable { q.reset(); });
        // The destructor waits for the running job; release it only once the
        // destructor has begun, so that the other jobs are still waiting.
        while (!raw->IsStopping()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        release.set_value();
    }
    destroyer.join();
    EXPECT_TRUE(firstFinished.load());
    EXPECT_EQ(laterRan.load(), 0);
    // Back to one owner means the three dropped jobs were destroyed, not merely skipped.
    EXPECT_EQ(capture.use_count(), 1) << "the dropped jobs were not destroyed";
}

TEST(JobQueue, PendingLimitReached_RefusesTheJobWithALogLine) {
    quennic::testing::LogCapture log;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The limit of 2 counts waiting jobs; the running one below does not take a place.
    JobQueue queue("limited", JobQueue::FIFOJobExecutionPolicy{2});
    std::promise<void> started;
    ASSERT_TRUE(queue.EnqueueJob([&, released] {
        started.set_value();
        released.wait();
    }));
    started.get_future().wait();
    EXPECT_TRUE(queue.EnqueueJob([] {}));
    EXPECT_TRUE(queue.EnqueueJob([] {}));
    EXPECT_FALSE(queue.EnqueueJob([] {})) << "a third waiting job exceeds the limit of two";
    release.set_value();
    // The marker job itself waits for room.
    bool drained = false;
    // Up to 500 tries about 2 ms apart, since the drain is refused while the queue is still full.
    for (int i = 0; i < 500 && !drained; ++i) {
        drained = DrainRunLoop(queue);
        if (!drained) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ASSERT_TRUE(drained);
    EXPECT_NE(log.Text().find("'limited' holds 2 pending jobs; a job was dropped"),
              std::string::npos)
        << log.Text();
}

// The owner of a queue released by the last job that refers to it: the
// queue is destroyed on its own worker and must neither join itself nor
// touch freed memory.
struct QueueOwner : virtual RefCounted {
    QueueOwner(std::atomic<bool>& destroyed) : destroyed(destroyed) {}
    ~QueueOwner() override { destroyed = true; }
    // As a member, the queue is destroyed with the owner, on whichever thread drops the last
    // reference.
    JobQueue queue{"self"};
    std::atomic<bool>& destroyed;
};

TEST(JobQueue, OwnerReleasedByItsOwnJob_IsDestroyedOnTheWorker) {
    std::atomic<bool> destroyed{false};
    auto owner = quennic::util::MakeShared<QueueOwner>(destroyed);
    QueueOwner* raw = owner.Get();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    raw->queue.EnqueueJob([released] { released.wait(); });
    // This job's capture keeps the owner alive while it waits behind the blocked job.
    raw->queue.EnqueueJob([keep = owner] {});
    owner.Reset();  // the waiting job now holds the last reference
    release.set_value();
    // Polls for roughly a second while the worker runs the owner's destructor.
    for (int i = 0; i < 500 && !destroyed.load(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(destroyed.load());
}

}  // namespace
