#include <vesk/concurrent/impl/executor_async.h>

#include <exception>
#include <string>
#include <system_error>
#include <utility>

#include <vesk/concurrent/impl/job_queue_impl.h>
#include <vesk/concurrent/impl/thread_start.h>
#include <vesk/concurrent/logger.h>
#include <vesk/concurrent/thread_name.h>
#include <vesk/concurrent/thread_observer.h>

#include "quiet_log.h"

namespace vesk::concurrent::impl {
namespace {

void logStartFailure(const char* what, std::exception_ptr error) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        logQuietly(logError, what, e.what(), " \n");
    } catch (...) {
        logQuietly(logError, what, "unknown error", " \n");
    }
}

}  // namespace

ExecutorAsync::ExecutorAsync(JobQueueImpl& owner) : ExecutorBase(owner) {}

ExecutorAsync::~ExecutorAsync() {
    // A pump still running at this point would end the process when its
    // thread object is destroyed; halting is idempotent, so do it here too.
    halt();
}

void ExecutorAsync::activate() {}

void ExecutorAsync::deactivate() {}

void ExecutorAsync::start() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (alive_) {
        return;
    }
    alive_ = true;
    launching_ = true;
    if (!pump_.joinable()) {
        try {
            pump_ = startThread([this] { pumpThreadEntry(); });
        } catch (...) {
            // Back to halted, so that a later start can try again.
            alive_ = false;
            launching_ = false;
            throw;
        }
    }
}

void ExecutorAsync::drain(bool cancelled) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (cancelled) {
        for (const auto& context : pending_) {
            context->cancel();
        }
    }
    if (alive_) {
        // The pump stops launching; this thread launches from here on.
        launching_ = false;
        wakeUp_.notify_all();
    }
    while (!pending_.empty()) {
        bool launched = false;
        try {
            launched = _tryToRunJob();
        } catch (...) {
            // drain must finish (it runs inside destructors): a job that gets
            // no task of its own runs here instead.
            logStartFailure("ExecutorAsync: starting a task failed, running the job in drain: ",
                            std::current_exception());
            runOldestPendingHere(lock);
            continue;
        }
        if (launched) {
            continue;
        }
        for (;;) {
            reapFinishedJobs();
            if (pending_.empty() || running_ < concurrency_) {
                break;
            }
            wakeUp_.wait(lock);
        }
    }
    waitForTasksInFlight(lock);
    if (alive_) {
        launching_ = true;
        wakeUp_.notify_all();
    }
}

void ExecutorAsync::halt() {
    std::thread pump;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        alive_ = false;
        launching_ = false;
        wakeUp_.notify_all();
        if (pump_.joinable() && pump_.get_id() == std::this_thread::get_id()) {
            // Checked before the thread object leaves pump_: a joinable thread
            // object destroyed by the unwinding would end the process.
            throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
        }
        pump = std::move(pump_);
        waitForTasksInFlight(lock);
    }
    if (pump.joinable()) {
        pump.join();
    }
}

void ExecutorAsync::enqueue(std::unique_ptr<Job> job) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(std::make_unique<AsyncJobContext>(owner_, std::move(job)));
        wake = launching_;
    }
    if (wake) {
        wakeUp_.notify_all();
    }
}

std::uint64_t ExecutorAsync::pendingJobs() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.size();
}

std::uint64_t ExecutorAsync::runningJobs() {
    return running_.load();
}

void ExecutorAsync::setConcurrency(std::uint64_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count == 0) {
        return;
    }
    concurrency_ = count;
    if (launching_) {
        wakeUp_.notify_all();
    }
}

void ExecutorAsync::setName(const char* prefix) {
    ExecutorBase::setName(prefix);
    wakeUp_.notify_all();
}

bool ExecutorAsync::_tryToRunJob() {
    if (pending_.empty() || running_ >= concurrency_) {
        return false;
    }
    AsyncJobContext* const context = pending_.front().get();
    // Everything that allocates happens before the task exists: once it runs,
    // its future must find a slot and its report must find room.
    finishedIds_.reserve(futures_.size() + 1);
    const auto slot = futures_.emplace(context->jobId(), std::future<void>()).first;
    ++running_;
    try {
        slot->second = startTask([this, context] {
            const std::unique_ptr<AsyncJobContext> owned(context);
            owned->run(*this);
        });
    } catch (...) {
        --running_;
        futures_.erase(slot);
        throw;
    }
    // The task owns the context now. It cannot have finished with it yet: it
    // reports under the executor lock, which this thread holds.
    pending_.front().release();
    pending_.pop_front();
    wakeUp_.notify_all();
    return true;
}

void ExecutorAsync::reapFinishedJobs() {
    for (const std::uint64_t id : finishedIds_) {
        --running_;
        const auto found = futures_.find(id);
        if (found != futures_.end()) {
            // The task has reported; this waits only for its last steps.
            found->second.wait();
            futures_.erase(found);
        }
    }
    finishedIds_.clear();
}

void ExecutorAsync::waitForTasksInFlight(std::unique_lock<std::mutex>& lock) {
    reapFinishedJobs();
    while (!futures_.empty()) {
        wakeUp_.wait(lock);
        reapFinishedJobs();
    }
}

void ExecutorAsync::runOldestPendingHere(std::unique_lock<std::mutex>& lock) {
    std::unique_ptr<AsyncJobContext> context = std::move(pending_.front());
    pending_.pop_front();
    ++running_;
    lock.unlock();
    if (std::unique_ptr<Job> job = context->takeJob()) {
        context->owner().runJob(std::move(job), context->cancelled());
    } else {
        logQuietly(logError, "AsyncJobContext: execute job failed due to missing job. \n");
    }
    context.reset();
    lock.lock();
    --running_;
    wakeUp_.notify_all();
}

void ExecutorAsync::nameTaskThread(const AsyncJobContext& context) noexcept {
    std::lock_guard<std::mutex> lock(mutex_);
    if (namePrefix_) {
        try {
            setCurrentThreadName(*namePrefix_ + "-" + std::to_string(context.jobId()) + "-" +
                                 context.jobName());
        } catch (...) {
            // An unnamed task still runs its job.
        }
    }
}

void ExecutorAsync::reportFinished(std::uint64_t jobId) noexcept {
    std::lock_guard<std::mutex> lock(mutex_);
    finishedIds_.push_back(jobId);  // room was reserved at launch
    wakeUp_.notify_all();
}

void ExecutorAsync::pumpThreadEntry() noexcept {
    try {
        notifyThreadStarted();
    } catch (...) {
        logQuietly(logError, "ExecutorAsync: thread observer failed at start. \n");
    }
    try {
        pumpThread();
    } catch (...) {
        logStartFailure("ExecutorAsync: pump failed: ", std::current_exception());
    }
    try {
        notifyThreadStopped();
    } catch (...) {
        logQuietly(logError, "ExecutorAsync: thread observer failed at stop. \n");
    }
}

void ExecutorAsync::pumpThread() {
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> lock(mutex_);
    std::uint64_t seen = nameVersion_ - 1;
    // After a task could not be started, the pump waits before trying again
    // instead of spinning; only the first failure of a run is logged.
    bool failing = false;
    Clock::time_point retryAt{};
    while (alive_) {
        reapFinishedJobs();
        if (launching_ && (!failing || Clock::now() >= retryAt)) {
            bool launched = false;
            try {
                launched = _tryToRunJob();
                failing = false;
            } catch (...) {
                if (!failing) {
                    logStartFailure("ExecutorAsync: starting a task failed, retrying: ",
                                    std::current_exception());
                }
                failing = true;
                retryAt = Clock::now() + launchRetryDelay;
            }
            if (launched) {
                continue;
            }
        }
        if (nameVersion_ != seen) {
            seen = nameVersion_;
            if (namePrefix_) {
                try {
                    setCurrentThreadName(*namePrefix_ + "-pump");
                } catch (...) {
                    // An unnamed pump still launches tasks.
                }
            }
        }
        if (failing && launching_) {
            wakeUp_.wait_until(lock, retryAt);
        } else {
            wakeUp_.wait(lock);
        }
    }
}

}  // namespace vesk::concurrent::impl
