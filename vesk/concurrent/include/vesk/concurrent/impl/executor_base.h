#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <vesk/concurrent/job.h>

namespace vesk::concurrent::impl {

class JobQueueImpl;

// What a job queue drives: an executor keeps the jobs handed to it until one
// of its threads takes them, and runs each through the owner's runJob.
//
// Lock order: the owner's queue lock, then the executor lock. Executor
// threads never take the queue lock, and run jobs without the executor lock.
class ExecutorBase {
public:
    explicit ExecutorBase(JobQueueImpl& owner);
    virtual ~ExecutorBase() = default;

    ExecutorBase(const ExecutorBase&) = delete;
    ExecutorBase& operator=(const ExecutorBase&) = delete;

    // Prepares the executor's threads.
    virtual void activate() = 0;
    // Lets the executor run jobs.
    virtual void start() = 0;
    // Runs every waiting job to its end, even when halted or never started;
    // with cancelled = true the jobs see cancelled = true.
    virtual void drain(bool cancelled) = 0;
    // Starts no further job and waits until no job runs; waiting jobs stay.
    virtual void halt() = 0;
    // Ends the executor's threads.
    virtual void deactivate() = 0;
    // Takes the job over; it waits until a thread takes it.
    virtual void enqueue(std::unique_ptr<Job> job) = 0;
    // Jobs waiting (not those running).
    virtual std::uint64_t pendingJobs() = 0;
    // Jobs running now; read without the lock.
    virtual std::uint64_t runningJobs() = 0;
    virtual void setConcurrency(std::uint64_t count) = 0;
    // The prefix of the executor's thread names (nullptr counts as empty).
    // Threads rename themselves when they see the name version change.
    virtual void setName(const char* prefix);

protected:
    JobQueueImpl& owner_;
    // Guards every field of the executor, including those of derived executors.
    std::mutex mutex_;
    std::optional<std::string> namePrefix_;
    std::atomic<std::uint64_t> nameVersion_{1};
};

}  // namespace vesk::concurrent::impl
