#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <vesk/concurrent/job_queue_types.h>

namespace vesk::concurrent {

class CrashInfo;
namespace impl {
class JobQueueImpl;
}

// A named job queue. It goes from created to activated (jobs are accepted) to
// started (jobs run), on a pool of worker threads or one asynchronous task per
// job. Every accepted job runs exactly once: destroying the queue waits for the
// jobs that run, then runs each job still waiting with cancelled = true.
//
// A long-running job must watch a stop signal of its owner, which the owner
// raises before it destroys the queue.
class JobQueue {
public:
    // Throws std::invalid_argument for an unknown backend (checked first) or
    // startup state; ConcurrentException or std::system_error when activating
    // or starting fails.
    JobQueue(StartupState startupState, ExecutorBackend executorBackend);
    virtual ~JobQueue();

    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // Prepares the executor's threads; throws ConcurrentException when already
    // activated, std::system_error when no thread could be started.
    void activate();
    // Lets jobs run; throws ConcurrentException when not activated or already started.
    void start();
    // True when the job was accepted. False when the queue is not activated or
    // the waiting jobs reached maxEnqueuedJobs; the callable is then never called.
    // An empty name names the job "?<id>?".
    bool enqueue(const std::function<void(bool cancelled)>& job, const std::string& name);
    // Throws ConcurrentException for an unknown type or a value out of its range.
    void setLimit(LimitType type, std::uint64_t value);
    // The prefix of the executor's thread names.
    void setName(const char* name);

    // Receives each failed job's record with its exception when the queue
    // stops, oldest first; only exceptions derived from std::exception are
    // handed over. Runs under the queue's lock: it must not activate, start or
    // enqueue on this queue; setFailureHandler called from inside it throws
    // ConcurrentException. Without a handler no records are kept.
    void setFailureHandler(
        std::function<void(CrashInfo& record, const std::exception& error)> handler);

private:
    std::unique_ptr<impl::JobQueueImpl> impl_;
};

}  // namespace vesk::concurrent
