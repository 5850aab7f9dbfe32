#include <vesk/concurrent/impl/executor_pool.h>

#include <exception>
#include <string>
#include <utility>

#include <vesk/concurrent/impl/job_queue_impl.h>
#include <vesk/concurrent/impl/thread_start.h>
#include <vesk/concurrent/logger.h>
#include <vesk/concurrent/thread_name.h>
#include <vesk/concurrent/thread_observer.h>

#include "quiet_log.h"

namespace vesk::concurrent::impl {

ExecutorPool::ExecutorPool(JobQueueImpl& owner) : ExecutorBase(owner) {}

ExecutorPool::~ExecutorPool() {
    halt();
    // The queue deactivates before it destroys the executor; doing it here too
    // keeps a pool destroyed while still activated from joining workers that
    // would never leave their loop.
    deactivate();
    for (std::thread& worker : workers_) {
        if (worker.joinable()) {
            worker.join();
        } else {
            logQuietly(logError, "PoolJobContext: workerThread is not joinable. \n");
        }
    }
}

void ExecutorPool::activate() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (target_ != 0) {
        return;
    }
    target_ = concurrency_;
    spawnWorker();
    // At least rather than exactly: a concurrency lowered meanwhile leaves
    // surplus workers asleep, and they are not worth waiting for.
    wakeUp_.wait(lock, [this] { return live_ >= target_; });
}

void ExecutorPool::start() {
    std::lock_guard<std::mutex> lock(mutex_);
    taking_ = true;
    wakeUp_.notify_all();
}

void ExecutorPool::drain(bool cancelled) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (cancelled) {
        for (const auto& context : pending_) {
            context->cancel();
        }
    }
    const bool wasTaking = taking_;
    taking_ = true;
    wakeUp_.notify_all();
    while (!pending_.empty() || running_ != 0) {
        if (live_ == 0 && !pending_.empty()) {
            // No worker exists to take them (never activated, or every worker
            // failed to start): run them here rather than wait forever.
            runOldestPending(lock);
            continue;
        }
        wakeUp_.wait(lock);
    }
    taking_ = wasTaking;
    wakeUp_.notify_all();
}

void ExecutorPool::halt() {
    std::unique_lock<std::mutex> lock(mutex_);
    taking_ = false;
    wakeUp_.notify_all();
    wakeUp_.wait(lock, [this] { return running_ == 0; });
}

void ExecutorPool::deactivate() {
    std::unique_lock<std::mutex> lock(mutex_);
    target_ = 0;
    taking_ = false;
    wakeUp_.notify_all();
    wakeUp_.wait(lock, [this] { return live_ == 0; });
}

void ExecutorPool::enqueue(std::unique_ptr<Job> job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(std::make_unique<PoolJobContext>(owner_, std::move(job)));
    }
    wakeUp_.notify_all();
}

std::uint64_t ExecutorPool::pendingJobs() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.size();
}

std::uint64_t ExecutorPool::runningJobs() {
    return running_.load();
}

void ExecutorPool::setConcurrency(std::uint64_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (count == 0) {
        return;
    }
    concurrency_ = count;
    if (target_ == 0) {
        return;
    }
    target_ = count;
    wakeUp_.notify_all();
    spawnWorker();
    // The workers after the first are started by the new workers themselves;
    // wait for that chain as activate does, so that when this returns every
    // start has been made or has failed (and then lowered the concurrency).
    wakeUp_.wait(lock, [this] { return live_ >= target_; });
}

void ExecutorPool::setName(const char* prefix) {
    ExecutorBase::setName(prefix);
    wakeUp_.notify_all();
}

void ExecutorPool::spawnWorker() {
    if (live_ >= target_) {
        return;
    }
    // Room first: a thread object that could not be stored would end the process.
    workers_.reserve(workers_.size() + 1);
    ++live_;
    wakeUp_.notify_all();
    try {
        workers_.push_back(startThread([this] { workerThreadEntry(); }));
    } catch (...) {
        // The worker will not come: keep only the workers that exist, so that
        // neither activate nor the workers wait or spin for it, and let the
        // queue report the concurrency they give. With no worker at all the
        // pool is not activated, and the queue keeps the value asked for.
        const std::uint64_t aimedAt = target_;
        --live_;
        target_ = live_.load();
        if (target_ != 0) {
            owner_.concurrencyFellShort(aimedAt, target_);
        }
        wakeUp_.notify_all();
        throw;
    }
}

void ExecutorPool::workerThreadEntry() noexcept {
    try {
        notifyThreadStarted();
    } catch (...) {
        logQuietly(logError, "ExecutorPool: thread observer failed at start. \n");
    }
    {
        std::unique_lock<std::mutex> lock(mutex_);
        try {
            workerThread(lock);
        } catch (const std::exception& e) {
            logQuietly(logError, "ExecutorPool: worker failed: ", e.what(), " \n");
        } catch (...) {
            logQuietly(logError, "ExecutorPool: worker failed. \n");
        }
        if (!lock.owns_lock()) {
            lock.lock();
        }
        --live_;
        wakeUp_.notify_all();
    }
    try {
        notifyThreadStopped();
    } catch (...) {
        logQuietly(logError, "ExecutorPool: thread observer failed at stop. \n");
    }
}

void ExecutorPool::workerThread(std::unique_lock<std::mutex>& lock) {
    // One behind, so that a prefix set before the worker started applies at once.
    std::uint64_t seen = nameVersion_ - 1;
    const std::uint64_t number = nextWorkerNumber_++;
    if (live_ > target_) {
        return;
    }
    for (;;) {
        if (live_ < target_) {
            try {
                spawnWorker();
            } catch (const std::exception& e) {
                // spawnWorker has lowered target to the workers that exist, so
                // this is logged once and not retried in a loop.
                logQuietly(logError, "ExecutorPool: starting a worker thread failed: ", e.what(),
                           " \n");
            } catch (...) {
                logQuietly(logError, "ExecutorPool: starting a worker thread failed. \n");
            }
        }
        if (nameVersion_ != seen) {
            seen = nameVersion_;
            if (namePrefix_) {
                try {
                    setCurrentThreadName(*namePrefix_ + "-" + std::to_string(number));
                } catch (...) {
                    // An unnamed worker still runs jobs.
                }
            }
        }
        wakeUp_.wait(lock, [&] {
            return target_ == 0 || live_ < target_ || (taking_ && !pending_.empty()) ||
                   nameVersion_ != seen;
        });
        if (taking_ && !pending_.empty()) {
            runOldestPending(lock);
        }
        if (live_ > target_) {
            return;
        }
    }
}

void ExecutorPool::runOldestPending(std::unique_lock<std::mutex>& lock) {
    std::unique_ptr<PoolJobContext> context = std::move(pending_.front());
    pending_.pop_front();
    ++running_;
    lock.unlock();
    if (std::unique_ptr<Job> job = context->takeJob()) {
        context->owner().runJob(std::move(job), context->cancelled());
    } else {
        logQuietly(logError, "PoolJobContext: execute job failed due to missing job. \n");
    }
    lock.lock();
    --running_;
    wakeUp_.notify_all();
}

}  // namespace vesk::concurrent::impl
