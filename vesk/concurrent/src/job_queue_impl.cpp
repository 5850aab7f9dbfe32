#include <vesk/concurrent/impl/job_queue_impl.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include <vesk/concurrent/concurrent_exception.h>
#include <vesk/concurrent/impl/executor_async.h>
#include <vesk/concurrent/impl/executor_pool.h>
#include <vesk/concurrent/logger.h>

#include "quiet_log.h"

namespace vesk::concurrent::impl {
namespace {

// What ExecutorBackend::processDefault selects; the program never changes it.
constexpr ExecutorBackend g_defaultBackend = ExecutorBackend::pool;

constexpr std::uint64_t g_maxLimitValue = 4294967295u;

// Marks the calling thread as the one inside the failure handler while it runs.
class HandlerCall {
public:
    explicit HandlerCall(std::atomic<std::thread::id>& handlerThread)
        : handlerThread_(handlerThread) {
        handlerThread_ = std::this_thread::get_id();
    }
    HandlerCall(const HandlerCall&) = delete;
    HandlerCall& operator=(const HandlerCall&) = delete;
    ~HandlerCall() { handlerThread_ = std::thread::id(); }

private:
    std::atomic<std::thread::id>& handlerThread_;
};

}  // namespace

JobQueueImpl::JobQueueImpl(StartupState startupState, ExecutorBackend executorBackend) {
    const ExecutorBackend backend =
        executorBackend == ExecutorBackend::processDefault ? g_defaultBackend : executorBackend;
    switch (backend) {
        case ExecutorBackend::pool:
            executor_ = std::make_unique<ExecutorPool>(*this);
            break;
        case ExecutorBackend::async:
            executor_ = std::make_unique<ExecutorAsync>(*this);
            break;
        default:
            throw std::invalid_argument(
                "JobQueue constructor: Invalid `executorBackend` argument!");
    }
    switch (startupState) {
        case StartupState::created:
            break;
        case StartupState::activated:
            activate();
            break;
        case StartupState::started:
            activate();
            start();
            break;
        default:
            throw std::invalid_argument("JobQueue constructor: Invalid `startupState` argument!");
    }
}

JobQueueImpl::~JobQueueImpl() {
    stop();
}

void JobQueueImpl::activate() {
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (activated_) {
        throw ConcurrentException(
            "Not allowed to `activate()` a JobQueue that is already activated.");
    }
    executor_->setConcurrency(concurrency_);
    executor_->activate();
    activated_ = true;
}

void JobQueueImpl::start() {
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (!activated_) {
        throw ConcurrentException("Not allowed to 'start()' a JobQueue that is not activated.");
    }
    if (started_) {
        throw ConcurrentException("Not allowed to 'start()' a JobQueue that is already started.");
    }
    started_ = true;
    try {
        executor_->start();
    } catch (...) {
        // The executor could not start its thread: stay activated so that a
        // later start can try again.
        started_ = false;
        throw;
    }
}

void JobQueueImpl::enqueue(std::unique_ptr<Job>&& job) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (!activated_) {
        throw ConcurrentException(
            "Not allowed to `enqueue()` on a JobQueue that is not activated.");
    }
    if (executor_->pendingJobs() >= maxEnqueuedJobs_) {
        throw ConcurrentException(
            "Failed to enqueue job, as enqueuedJobs list exceeded its limit.");
    }
    executor_->enqueue(std::move(job));
}

bool JobQueueImpl::enqueueOrRefuse(std::unique_ptr<Job> job) {
    try {
        enqueue(std::move(job));
        return true;
    } catch (const ConcurrentException&) {
        return false;
    }
}

void JobQueueImpl::setLimit(LimitType type, std::uint64_t value) {
    switch (type) {
        case LimitType::maxEnqueuedJobs:
            if (value >= 1 && value <= g_maxLimitValue) {
                maxEnqueuedJobs_.exchange(value);
                return;
            }
            break;
        case LimitType::maxFailedRecords:
            if (value <= g_maxLimitValue) {
                maxFailedRecords_.exchange(value);
                return;
            }
            break;
        case LimitType::concurrency:
            if (value >= 1 && value <= 100) {
                concurrency_.exchange(value);
                // A pool that cannot start the workers for it lowers the value
                // again (concurrencyFellShort) before this returns or throws.
                executor_->setConcurrency(value);
                return;
            }
            break;
    }
    throw ConcurrentException(
        "Invoked 'setLimit()' with unknown limit type or limit out of range!");
}

std::uint64_t JobQueueImpl::limit(LimitType type) const {
    switch (type) {
        case LimitType::maxEnqueuedJobs:
            return maxEnqueuedJobs_;
        case LimitType::maxFailedRecords:
            return maxFailedRecords_;
        case LimitType::concurrency:
            return concurrency_;
    }
    throw std::invalid_argument("unknown limit type");
}

void JobQueueImpl::concurrencyFellShort(std::uint64_t asked, std::uint64_t running) noexcept {
    concurrency_.compare_exchange_strong(asked, running);
}

void JobQueueImpl::setName(const char* name) {
    executor_->setName(name);
}

void JobQueueImpl::setFailureHandler(FailureHandler handler) {
    // From inside the handler the queue lock is already held by this thread:
    // waiting for it would never end.
    if (handlerThread_.load() == std::this_thread::get_id()) {
        throw ConcurrentException(
            "Not allowed to `setFailureHandler()` from inside a failure handler of the same "
            "JobQueue.");
    }
    {
        std::lock_guard<std::mutex> queueLock(queueMutex_);
        std::lock_guard<std::mutex> failureLock(failureMutex_);
        std::swap(failureHandler_, handler);
    }
    // The previous handler is destroyed here, outside both locks.
}

void JobQueueImpl::stop() {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        activated_ = false;
        started_ = false;
    }
    // Without the queue lock from here on: a job running now may call enqueue
    // and must get false rather than wait for this stop.
    executor_->halt();
    executor_->drain(true);
    executor_->deactivate();
    processFailedJobs();
}

void JobQueueImpl::runJob(std::unique_ptr<Job> job, bool cancelled) noexcept {
    if (!job) {
        return;
    }
    try {
        const std::uint64_t id = job->id();
        std::string name = job->name();
        try {
            job->execute(cancelled);
        } catch (...) {
            recordFailedJob(std::make_unique<CrashInfo>(std::move(job), id, std::move(name),
                                                        std::current_exception()));
        }
    } catch (...) {
        // Only the record itself could not be made (out of memory); the job's
        // own exception is dropped as it is without a handler.
    }
    job.reset();
}

void JobQueueImpl::recordFailedJob(std::unique_ptr<CrashInfo> record) {
    std::unique_ptr<CrashInfo> dropped;
    {
        std::lock_guard<std::mutex> lock(failureMutex_);
        if (failureHandler_ && failedRecords_.size() < maxFailedRecords_) {
            failedRecords_.push_back(std::move(record));
        } else {
            dropped = std::move(record);
        }
    }
    // A dropped record (and the job it owns) is destroyed outside the lock.
}

void JobQueueImpl::processFailedJobs() noexcept {
    std::deque<std::unique_ptr<CrashInfo>> records;
    {
        std::lock_guard<std::mutex> lock(failureMutex_);
        records.swap(failedRecords_);
    }
    for (std::unique_ptr<CrashInfo>& record : records) {
        const std::exception_ptr exception = record->exception();
        if (!exception) {
            continue;
        }
        try {
            std::rethrow_exception(exception);
        } catch (const std::exception& e) {
            try {
                std::lock_guard<std::mutex> lock(queueMutex_);
                if (failureHandler_) {
                    const HandlerCall call(handlerThread_);
                    failureHandler_(*record, e);
                }
            } catch (const std::exception& handlerError) {
                logQuietly(logError, "JobQueue: failure handler failed: ", handlerError.what(),
                           " \n");
            } catch (...) {
                logQuietly(logError, "JobQueue: failure handler failed. \n");
            }
        } catch (...) {
            // Not a standard exception: there is nothing to hand over. The
            // record has used its slot and is simply released.
        }
        record.reset();
    }
}

}  // namespace vesk::concurrent::impl
