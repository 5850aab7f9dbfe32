#pragma once

#include <atomic>
#include <memory>

#include <vesk/concurrent/job.h>

namespace vesk::concurrent::impl {

class JobQueueImpl;

// One job waiting in a pool.
class PoolJobContext {
public:
    PoolJobContext(JobQueueImpl& owner, std::unique_ptr<Job> job)
        : owner_(owner), job_(std::move(job)) {}
    // Destroys the job when it was never taken out.
    virtual ~PoolJobContext() = default;

    PoolJobContext(const PoolJobContext&) = delete;
    PoolJobContext& operator=(const PoolJobContext&) = delete;

    JobQueueImpl& owner() const noexcept { return owner_; }
    std::unique_ptr<Job> takeJob() noexcept { return std::move(job_); }
    bool cancelled() const noexcept { return cancelled_.load(); }
    void cancel() noexcept { cancelled_.store(true); }

private:
    JobQueueImpl& owner_;
    std::unique_ptr<Job> job_;
    std::atomic<bool> cancelled_{false};
};

}  // namespace vesk::concurrent::impl
