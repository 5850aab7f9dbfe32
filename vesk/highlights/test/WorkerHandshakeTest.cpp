/*
 * Checks WorkerHandshake, which pairs a start with its worker's report through tickets.
 * ExpectReport hands out a ticket, a worker Reports it, and WaitForReport waits for that ticket
 * only. Start waits, up to its timeout, for any earlier worker's RunScope to end. It then calls
 * the launcher with a fresh ticket and returns once the report or the end of the new run comes.
 * HeldWorker stands in for a plane's worker so that each test decides when a run ends.
 */
#include <Highlights/WorkerHandshake.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

namespace Highlights {
namespace {

using std::chrono::milliseconds;

TEST(WorkerHandshakeTest, LateReportOfAnEarlierStart_DoesNotAnswerTheNewerStartsWait) {
    WorkerHandshake handshake;
    const std::uint64_t first = handshake.ExpectReport();
    // The first ticket's wait times out with no report, so the report that follows is a late one.
    EXPECT_FALSE(handshake.WaitForReport(first, milliseconds(1))) << "the first worker is late";

    const std::uint64_t second = handshake.ExpectReport();
    // Joined before the wait, so the first ticket's report is surely in before the second ticket
    // waits its 50 ms.
    std::thread lateWorker([&handshake, first] { handshake.Report(first); });
    lateWorker.join();
    EXPECT_FALSE(handshake.WaitForReport(second, milliseconds(50)))
        << "the first worker's report answered the second start";

    std::thread secondWorker([&handshake, second] {
        // The sleep makes the report arrive during the wait rather than before it.
        std::this_thread::sleep_for(milliseconds(20));
        handshake.Report(second);
    });
    EXPECT_TRUE(handshake.WaitForReport(second, std::chrono::seconds(20)));
    secondWorker.join();
}

TEST(WorkerHandshakeTest, ReportBeforeTheWait_IsNotMissed) {
    WorkerHandshake handshake;
    const std::uint64_t ticket = handshake.ExpectReport();
    std::thread worker([&handshake, ticket] { handshake.Report(ticket); });
    worker.join();
    // A zero timeout still succeeds: the report is kept until its wait asks for it.
    EXPECT_TRUE(handshake.WaitForReport(ticket, milliseconds(0)));
}

// A worker thread as the planes run one: its whole run under a RunScope,
// reporting its start unless told not to, then held until released.
class HeldWorker {
public:
    HeldWorker(WorkerHandshake& handshake, std::uint64_t ticket, bool reports)
        : mThread([&handshake, ticket, reports, released = mReleased] {
              // RunScope spans the thread's whole function, so the run ends only when the thread
              // returns.
              WorkerHandshake::RunScope run(handshake, ticket);
              if (reports) {
                  handshake.Report(ticket);
              }
              released.wait();
          }) {}
    ~HeldWorker() {
        // Releasing before joining keeps a still-held worker from blocking the destructor forever.
        Release();
        mThread.join();
    }
    void Release() {
        // The exchange lets Release be called more than once, by a test and then by the
        // destructor, while setting the promise only once; a second set_value would throw.
        if (!mReleaseGiven.exchange(true)) {
            mRelease.set_value();
        }
    }

private:
    std::promise<void> mRelease;
    std::shared_future<void> mReleased = mRelease.get_future().share();
    std::atomic<bool> mReleaseGiven{false};
    // Declared last, so mRelease and mReleased are built before the thread starts and copies
    // mReleased.
    std::thread mThread;
};

TEST(WorkerHandshakeTest, Start_EarlierRunEndsWithinTheWait_TheNewWorkerStartsAfterIt) {
    WorkerHandshake handshake;
    std::unique_ptr<HeldWorker> first;
    ASSERT_TRUE(handshake.Start(milliseconds(20000), [&](std::uint64_t ticket) {
        first = std::make_unique<HeldWorker>(handshake, ticket, true);
    }));
    std::atomic<bool> firstEnded{false};
    std::thread ender([&] {
        std::this_thread::sleep_for(milliseconds(50));
        // firstEnded is set before the release, so a launcher called after the first run ended
        // always reads true.
        firstEnded = true;
        first->Release();
    });
    bool startedAfterTheFirstEnded = false;
    std::unique_ptr<HeldWorker> second;
    // This Start blocks until the ender releases the first worker, about 50 ms in.
    EXPECT_TRUE(handshake.Start(milliseconds(20000), [&](std::uint64_t ticket) {
        startedAfterTheFirstEnded = firstEnded;
        second = std::make_unique<HeldWorker>(handshake, ticket, true);
    }));
    ender.join();
    EXPECT_TRUE(startedAfterTheFirstEnded) << "a second worker ran beside the first";
}

TEST(WorkerHandshakeTest, Start_EarlierRunOutlastsTheWait_StartsNothing) {
    WorkerHandshake handshake;
    std::unique_ptr<HeldWorker> first;
    ASSERT_TRUE(handshake.Start(milliseconds(20000), [&](std::uint64_t ticket) {
        first = std::make_unique<HeldWorker>(handshake, ticket, true);
    }));
    bool started = false;
    // 50 ms is too short for the still-held first worker, so Start fails without calling the
    // launcher.
    EXPECT_FALSE(handshake.Start(milliseconds(50), [&](std::uint64_t) { started = true; }));
    EXPECT_FALSE(started);
    // Destroying the HeldWorker releases and joins it, ending its run so the next Start can go
    // ahead.
    first.reset();
    EXPECT_TRUE(handshake.Start(milliseconds(20000), [&](std::uint64_t ticket) {
        first = std::make_unique<HeldWorker>(handshake, ticket, true);
    }));
}

TEST(WorkerHandshakeTest, Start_NoThreadMade_TheErrorPassesOnAndNoRunIsLeft) {
    WorkerHandshake handshake;
    EXPECT_THROW(handshake.Start(milliseconds(20000),
                                 [](std::uint64_t) { throw std::runtime_error("no thread"); }),
                 std::runtime_error);
    bool started = false;
    // A timeout of 0 works only if the throw left no run to wait for. The launcher reports at
    // once, so the report is in before Start waits.
    EXPECT_TRUE(handshake.Start(milliseconds(0), [&](std::uint64_t ticket) {
        started = true;
        handshake.Report(ticket);
    }));
    EXPECT_TRUE(started) << "the failed start left a run behind";
}

// A worker that ends without a report of its own (its start failed) still
// answers the start's wait when its run ends.
TEST(WorkerHandshakeTest, Start_WorkerEndsWithoutReport_TheWaitEndsWithTheRun) {
    WorkerHandshake handshake;
    std::unique_ptr<HeldWorker> worker;
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_TRUE(handshake.Start(milliseconds(20000), [&](std::uint64_t ticket) {
        worker = std::make_unique<HeldWorker>(handshake, ticket, false);
        // Released at once, the worker ends without reporting; Start must return when its RunScope
        // ends, well within the 20 s limit.
        worker->Release();
    }));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(10));
}

}  // namespace
}  // namespace Highlights
