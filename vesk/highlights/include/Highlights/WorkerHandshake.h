#pragma once

// The main thread's waits for a plane's worker: for its start report (ready,
// or failed) and for its end. The waits test state the worker sets under the
// same mutex, so a report that comes before the wait begins is not missed.
// Each start has its own ticket, and a worker reports with the ticket of the
// start that made it: a worker whose start gave up waiting may still report
// late, and that report must not answer a newer start's wait.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Highlights {

class WorkerHandshake {
public:
    // Main thread, before it starts a worker: the ticket to hand to that
    // worker and to wait for.
    std::uint64_t ExpectReport();
    // Worker: the start of ticket is ready, or gave up.
    void Report(std::uint64_t ticket);
    // Main thread: waits until the report for ticket came or timeout passed;
    // whether it came.
    bool WaitForReport(std::uint64_t ticket, std::chrono::milliseconds timeout);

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

private:
    std::mutex mMutex;
    std::condition_variable mCondition;
    std::uint64_t mExpected = 0;
    // The newest ticket reported. A start waits only for the newest ticket,
    // so an older one reported late answers no wait.
    std::uint64_t mReported = 0;
};

}  // namespace Highlights
