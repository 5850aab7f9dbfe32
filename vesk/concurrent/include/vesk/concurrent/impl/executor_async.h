#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include <vesk/concurrent/impl/async_job_context.h>
#include <vesk/concurrent/impl/executor_base.h>

namespace vesk::concurrent::impl {

// Runs every job as an asynchronous task of its own, at most concurrency at a
// time, and keeps each task's future until the task has reported back. While
// started, a pump thread launches the tasks; drain and halt launch and collect
// from the calling thread.
//
// Names, when a prefix is set: the pump "<prefix>-pump", each task
// "<prefix>-<job id>-<job name>".
//
// When a task cannot be started, its job goes back to the front of the pending
// list: the pump logs and retries after a pause, drain runs the job on the
// calling thread (drain runs inside destructors and must finish).
class ExecutorAsync : public virtual ExecutorBase {
public:
    explicit ExecutorAsync(JobQueueImpl& owner);
    // Halts first (joining the pump); waiting jobs are destroyed unrun.
    ~ExecutorAsync() override;

    void activate() override;
    void start() override;
    void drain(bool cancelled) override;
    // Throws std::system_error (resource deadlock would occur) on the pump thread.
    void halt() override;
    void deactivate() override;
    void enqueue(std::unique_ptr<Job> job) override;
    std::uint64_t pendingJobs() override;
    std::uint64_t runningJobs() override;
    // 0 changes nothing: with no task allowed in flight, nothing would ever run.
    void setConcurrency(std::uint64_t count) override;
    void setName(const char* prefix) override;

    // How long the pump waits before it tries again to start a task that
    // could not be started.
    static constexpr std::chrono::milliseconds launchRetryDelay{100};

private:
    // With the executor lock held: starts a task for the oldest waiting job
    // when one waits and fewer than concurrency are in flight. Throws the
    // std::system_error of a task that cannot be started, with the job back in
    // front of the pending list.
    bool _tryToRunJob();
    // With the executor lock held: collects the tasks that have reported back.
    void reapFinishedJobs();
    void pumpThreadEntry() noexcept;
    void pumpThread();
    // Called by AsyncJobContext::run on the task's thread.
    void nameTaskThread(const AsyncJobContext& context) noexcept;
    void reportFinished(std::uint64_t jobId) noexcept;
    friend class AsyncJobContext;

    // With the executor lock held (released while the job runs): runs the
    // oldest waiting job on the calling thread.
    void runOldestPendingHere(std::unique_lock<std::mutex>& lock);
    void waitForTasksInFlight(std::unique_lock<std::mutex>& lock);

    std::deque<std::unique_ptr<AsyncJobContext>> pending_;
    std::atomic<std::uint64_t> running_{0};
    std::uint64_t concurrency_ = 1;
    std::unordered_map<std::uint64_t, std::future<void>> futures_;
    // Ids of tasks that have reported back and are not yet collected. Room for
    // every task in flight is reserved before it starts, so a task never
    // allocates when it reports.
    std::vector<std::uint64_t> finishedIds_;
    std::thread pump_;
    std::atomic<bool> alive_{false};
    std::atomic<bool> launching_{false};
    // Every signal wakes all waiters; every wait re-checks its condition.
    std::condition_variable wakeUp_;
};

}  // namespace vesk::concurrent::impl
