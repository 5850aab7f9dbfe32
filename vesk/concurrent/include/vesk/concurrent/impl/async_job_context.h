#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include <vesk/concurrent/job.h>

namespace vesk::concurrent::impl {

class ExecutorAsync;
class JobQueueImpl;

// One job handed to the asynchronous executor; owned by the pending list until
// a task is started for it, then by that task.
class AsyncJobContext {
public:
    AsyncJobContext(JobQueueImpl& owner, std::unique_ptr<Job> job)
        : owner_(owner), job_(std::move(job)), jobId_(job_->id()), jobName_(job_->name()) {}
    // Destroys the job when it was never taken out.
    virtual ~AsyncJobContext() = default;

    AsyncJobContext(const AsyncJobContext&) = delete;
    AsyncJobContext& operator=(const AsyncJobContext&) = delete;

    // The body of the task started for this context, on the task's thread:
    // names the thread, runs the job through the owner and reports the job id
    // to the executor as finished.
    void run(ExecutorAsync& executor) noexcept;

    JobQueueImpl& owner() const noexcept { return owner_; }
    std::unique_ptr<Job> takeJob() noexcept { return std::move(job_); }
    std::uint64_t jobId() const noexcept { return jobId_; }
    const std::string& jobName() const noexcept { return jobName_; }
    bool cancelled() const noexcept { return cancelled_.load(); }
    void cancel() noexcept { cancelled_.store(true); }

private:
    JobQueueImpl& owner_;
    std::unique_ptr<Job> job_;
    std::uint64_t jobId_;
    std::string jobName_;
    std::atomic<bool> cancelled_{false};
};

}  // namespace vesk::concurrent::impl
