/*
 * Lets only one worker run at a time and waits for each run to report that it has started, using
 * tickets that count up under one mutex. Start waits until no run is active, takes the next
 * ticket, launches the worker and then waits for a report at or past that ticket. The worker keeps
 * a RunScope, whose destructor ends the run: it reports the ticket and frees the slot. A
 * process-wide hook, set for tests, is called as each run begins.
 */
#include <Highlights/WorkerHandshake.h>

#include <algorithm>
#include <utility>

namespace Highlights {

namespace {

// Function-local statics are built on first use, and every handshake in the process shares them.
std::mutex& HookMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(std::uint64_t)>& WorkerStartHook() {
    static std::function<void(std::uint64_t)> hook;
    return hook;
}

}  // namespace

bool WorkerHandshake::Start(std::chrono::milliseconds timeout,
                            const std::function<void(std::uint64_t ticket)>& startWorker) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::uint64_t ticket = 0;
    {
        std::unique_lock<std::mutex> lock(mMutex);
        // Gives up without starting anything if an earlier run still holds the slot at the
        // deadline.
        if (!mCondition.wait_until(lock, deadline, [this] { return mRuns == 0; })) {
            return false;
        }
        // ExpectReport draws from the same counter, so tickets from both calls stay in one
        // increasing order.
        ticket = ++mExpected;
        ++mRuns;
    }
    try {
        startWorker(ticket);
    } catch (...) {
        // No thread runs for this ticket: nothing else would end its run.
        EndRun(ticket);
        throw;
    }
    std::unique_lock<std::mutex> lock(mMutex);
    // The result of this wait is not used: once the worker has been launched, Start returns true
    // even if the report misses the deadline.
    mCondition.wait_until(lock, deadline, [this, ticket] { return mReported >= ticket; });
    return true;
}

std::uint64_t WorkerHandshake::ExpectReport() {
    std::lock_guard<std::mutex> lock(mMutex);
    return ++mExpected;
}

void WorkerHandshake::Report(std::uint64_t ticket) {
    // Taking the maximum keeps a late report for an older ticket from moving mReported back.
    Update([this, ticket] { mReported = std::max(mReported, ticket); });
}

bool WorkerHandshake::WaitForReport(std::uint64_t ticket, std::chrono::milliseconds timeout) {
    return WaitUntil(timeout, [this, ticket] { return mReported >= ticket; });
}

void WorkerHandshake::EndRun(std::uint64_t ticket) {
    Update([this, ticket] {
        mReported = std::max(mReported, ticket);
        --mRuns;
    });
}

WorkerHandshake::RunScope::RunScope(WorkerHandshake& handshake, std::uint64_t ticket)
    : mHandshake(handshake), mTicket(ticket) {
    // The hook is copied under its lock and called outside it, so a hook that replaces the hook
    // does not block on that mutex.
    std::function<void(std::uint64_t)> hook;
    {
        std::lock_guard<std::mutex> lock(HookMutex());
        hook = WorkerStartHook();
    }
    if (hook) {
        try {
            hook(ticket);
        } catch (...) {
            // The run goes on as if no hook were set.
        }
    }
}

WorkerHandshake::RunScope::~RunScope() {
    mHandshake.EndRun(mTicket);
}

void WorkerHandshake::SetWorkerStartHookForTesting(std::function<void(std::uint64_t)> hook) {
    std::lock_guard<std::mutex> lock(HookMutex());
    WorkerStartHook() = std::move(hook);
}

}  // namespace Highlights
