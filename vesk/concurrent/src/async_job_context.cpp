/*
 * Runs one job on its asynchronous task thread, between the thread observer's start and stop
 * notices, and reports the job's id to the executor when it ends.
 */
#include <vesk/concurrent/impl/async_job_context.h>

#include <vesk/concurrent/impl/executor_async.h>
#include <vesk/concurrent/impl/job_queue_impl.h>
#include <vesk/concurrent/logger.h>
#include <vesk/concurrent/thread_observer.h>

#include "quiet_log.h"

namespace vesk::concurrent::impl {

void AsyncJobContext::run(ExecutorAsync& executor) noexcept {
    try {
        notifyThreadStarted();
    } catch (...) {
        logQuietly(logError, "ExecutorAsync: thread observer failed at start. \n");
    }
    executor.nameTaskThread(*this);
    if (std::unique_ptr<Job> job = takeJob()) {
        owner_.runJob(std::move(job), cancelled());
    } else {
        logQuietly(logError, "AsyncJobContext: execute job failed due to missing job. \n");
    }
    // Reported after the job and before the stop notice: the executor then reaps this id, and its
    // wait on this task's future ends soon after.
    executor.reportFinished(jobId_);
    try {
        notifyThreadStopped();
    } catch (...) {
        logQuietly(logError, "ExecutorAsync: thread observer failed at stop. \n");
    }
}

}  // namespace vesk::concurrent::impl
