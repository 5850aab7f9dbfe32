#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include <vesk/concurrent/impl/executor_base.h>
#include <vesk/concurrent/impl/pool_job_context.h>

namespace vesk::concurrent::impl {

// Runs jobs on a pool of worker threads. Activation sets the wanted number of
// workers (target); the pool grows one worker at a time, each new worker
// starting the next. Workers take jobs only while the taking flag is set
// (started, or inside drain), and retire after a job or a wake-up when there
// are more of them than target.
//
// Each worker is numbered once per pool (never reused) and, when a prefix is
// set, names itself "<prefix>-<number>".
//
// When a worker thread cannot be created, target is lowered to the workers
// that exist, so nothing waits for a worker that will not come, and the
// owner's concurrency limit follows (concurrencyFellShort); the pool's
// concurrency keeps the number asked for, while the owner's next activate
// sets its own, lowered, limit first. activate and
// setConcurrency rethrow the std::system_error when their own start fails;
// a later worker, which the worker before it starts, only logs it.
class ExecutorPool : public virtual ExecutorBase {
public:
    explicit ExecutorPool(JobQueueImpl& owner);
    // Halts, ends the workers and joins them; waiting jobs are destroyed unrun.
    ~ExecutorPool() override;

    void activate() override;
    void start() override;
    void drain(bool cancelled) override;
    void halt() override;
    void deactivate() override;
    void enqueue(std::unique_ptr<Job> job) override;
    std::uint64_t pendingJobs() override;
    std::uint64_t runningJobs() override;
    // 0 changes nothing; on an activated pool the workers follow at once, and
    // a higher count returns once every new worker has started or failed to.
    // When the first new worker cannot be started, the pool keeps the workers
    // it runs and the std::system_error passes on; when a later one cannot,
    // the pool keeps the workers that started and the call returns normally.
    // Either way the owner's concurrency limit has become the number of
    // workers that run by then.
    void setConcurrency(std::uint64_t count) override;
    void setName(const char* prefix) override;

private:
    // With the executor lock held: starts one more worker when there are fewer
    // than target.
    void spawnWorker();
    void workerThreadEntry() noexcept;
    void workerThread(std::unique_lock<std::mutex>& lock);
    // With the executor lock held (released while the job runs): runs the
    // oldest waiting job on the calling thread.
    void runOldestPending(std::unique_lock<std::mutex>& lock);

    std::atomic<bool> taking_{false};
    std::deque<std::unique_ptr<PoolJobContext>> pending_;
    std::atomic<std::uint64_t> running_{0};
    std::uint64_t concurrency_ = 1;
    std::atomic<std::uint64_t> target_{0};
    // Workers requested and not yet ended (counted from the request on).
    std::atomic<std::uint64_t> live_{0};
    // Every signal wakes all waiters; every wait re-checks its condition.
    std::condition_variable wakeUp_;
    std::vector<std::thread> workers_;
    std::atomic<std::uint64_t> nextWorkerNumber_{0};
};

}  // namespace vesk::concurrent::impl
