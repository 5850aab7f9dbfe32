#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <vesk/concurrent/crash_info.h>
#include <vesk/concurrent/impl/executor_base.h>
#include <vesk/concurrent/job.h>
#include <vesk/concurrent/job_queue_types.h>

namespace vesk::concurrent::impl {

// The state behind a JobQueue: its life-cycle flags, limits, executor and
// failure records. Created -> activated (jobs accepted) -> started (jobs run);
// stop returns it to created after every accepted job has run exactly once.
class JobQueueImpl {
public:
    using FailureHandler = std::function<void(CrashInfo&, const std::exception&)>;

    // Throws std::invalid_argument for an unknown backend (checked first) or
    // startup state.
    JobQueueImpl(StartupState startupState, ExecutorBackend executorBackend);
    // Stops once more (finding nothing when the owner stopped already).
    virtual ~JobQueueImpl();

    JobQueueImpl(const JobQueueImpl&) = delete;
    JobQueueImpl& operator=(const JobQueueImpl&) = delete;

    // Throw ConcurrentException when the life cycle does not allow the step.
    void activate();
    void start();

    // Hands the job to the executor. Throws ConcurrentException when the queue
    // is not activated or the waiting jobs reach maxEnqueuedJobs; the job then
    // stays with the caller.
    void enqueue(std::unique_ptr<Job>&& job);
    // enqueue with a ConcurrentException turned into false (the job is then
    // destroyed unrun). Other exceptions pass to the caller.
    bool enqueueOrRefuse(std::unique_ptr<Job> job);

    // Takes no queue lock. Throws ConcurrentException for an unknown type or a
    // value out of range, changing nothing. When the pool cannot start the
    // first worker for a higher concurrency, the std::system_error passes to
    // the caller; whenever a worker cannot start, limit(concurrency) reports
    // the workers that run once setLimit (or activate) has returned.
    void setLimit(LimitType type, std::uint64_t value);
    std::uint64_t limit(LimitType type) const;
    // Called by the executor when it could not start the workers for the
    // concurrency `asked` and runs `running` workers instead: the reported
    // concurrency becomes `running`, unless another value has been set
    // meanwhile. Takes no lock.
    void concurrencyFellShort(std::uint64_t asked, std::uint64_t running) noexcept;
    // Takes no queue lock.
    void setName(const char* name);

    // Installed handlers are called only from stop (processFailedJobs), oldest
    // record first, with the queue lock held: a handler must not activate,
    // start or enqueue on this queue. Called from inside this queue's handler,
    // setFailureHandler throws ConcurrentException and changes nothing. An
    // empty handler removes it.
    void setFailureHandler(FailureHandler handler);

    // Refuses new jobs, waits for the running ones, runs every waiting job with
    // cancelled = true, ends the executor's threads and hands the failure
    // records to the handler. Never holds the queue lock while jobs run, so a
    // job may still call enqueue (and gets false). Safe to call repeatedly.
    void stop();

    // Runs one job on the calling thread; called by the executors. Never
    // throws: an exception of the job becomes a failure record (the record
    // takes the job over) when a handler is installed, and is dropped otherwise.
    void runJob(std::unique_ptr<Job> job, bool cancelled) noexcept;

    ExecutorBase& executor() noexcept { return *executor_; }

private:
    void recordFailedJob(std::unique_ptr<CrashInfo> record);
    void processFailedJobs() noexcept;

    std::atomic<bool> activated_{false};
    std::atomic<bool> started_{false};
    // Guards the life-cycle steps and the failure handler; taken before the
    // executor lock, never by executor threads.
    std::mutex queueMutex_;
    std::unique_ptr<ExecutorBase> executor_;
    // Guards the failure records, and the handler for runJob's reads.
    std::mutex failureMutex_;
    std::deque<std::unique_ptr<CrashInfo>> failedRecords_;
    FailureHandler failureHandler_;
    // The thread that runs failureHandler_ now (none: the default id).
    std::atomic<std::thread::id> handlerThread_{};
    std::atomic<std::uint64_t> maxEnqueuedJobs_{100000};
    std::atomic<std::uint64_t> maxFailedRecords_{100};
    std::atomic<std::uint64_t> concurrency_{10};
};

}  // namespace vesk::concurrent::impl
