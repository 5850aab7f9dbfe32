#pragma once

// The main thread's waits for a plane's worker: for its start report (ready,
// or failed) and for its end. The waits test state the worker sets under the
// same mutex, so a report that comes before the wait begins is not missed.
// Each start has its own ticket, and a worker reports with the ticket of the
// start that made it: a worker whose start gave up waiting may still report
// late, and that report must not answer a newer start's wait.
//
// A worker's run lasts from the start that makes it to the worker's last
// touch of its plane (RunScope). The plane object is shared by all its runs,
// so a start waits, within its own time, until no earlier run goes on: a
// worker that began late, or is still ending, would otherwise work on the
// same state as the new one.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace Highlights {

class WorkerHandshake {
public:
    // Main thread: starts a worker within timeout. Waits until no earlier run
    // goes on, then calls startWorker with the new run's ticket (it makes the
    // thread that runs under a RunScope of that ticket; an exception from it
    // passes on and leaves no run counted) and waits for the report. False
    // when an earlier run still went on at the end of timeout: nothing was
    // started then.
    bool Start(std::chrono::milliseconds timeout,
               const std::function<void(std::uint64_t ticket)>& startWorker);
    // The report alone, for a start that counts no run: the ticket to hand to
    // the worker and to wait for.
    std::uint64_t ExpectReport();
    // Worker: the start of ticket is ready, or gave up.
    void Report(std::uint64_t ticket);
    // Main thread: waits until the report for ticket came or timeout passed;
    // whether it came.
    bool WaitForReport(std::uint64_t ticket, std::chrono::milliseconds timeout);

    // The worker's run, from the first thing its thread does to the last
    // touch of its plane: the scope's end reports the start (for a worker
    // that ends without a report of its own) and ends the run.
    class RunScope {
    public:
        RunScope(WorkerHandshake& handshake, std::uint64_t ticket);
        ~RunScope();
        RunScope(const RunScope&) = delete;
        RunScope& operator=(const RunScope&) = delete;

    private:
        WorkerHandshake& mHandshake;
        const std::uint64_t mTicket;
    };

    // Worker: changes state that a waiter tests (done() below) and wakes it;
    // change runs under the handshake's mutex.
    template <class Change>
    void Update(Change change) {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            change();
        }
        mCondition.notify_all();
    }
    // Main thread: waits until done() is true or timeout passed; done() runs
    // under the handshake's mutex. Whether done() held.
    template <class Done>
    bool WaitUntil(std::chrono::milliseconds timeout, Done done) {
        std::unique_lock<std::mutex> lock(mMutex);
        return mCondition.wait_for(lock, timeout, done);
    }

    // Called first thing by every worker thread (RunScope), with its ticket;
    // the tests hold a worker there to make its start late. Empty for none.
    static void SetWorkerStartHookForTesting(std::function<void(std::uint64_t ticket)> hook);

private:
    void EndRun(std::uint64_t ticket);

    std::mutex mMutex;
    std::condition_variable mCondition;
    std::uint64_t mExpected = 0;
    // The newest ticket reported. A start waits only for the newest ticket,
    // so an older one reported late answers no wait.
    std::uint64_t mReported = 0;
    // Runs begun and not yet ended.
    int mRuns = 0;
};

}  // namespace Highlights
