/*
 * The public JobQueue forwards each call to its JobQueueImpl; enqueue wraps the callable in a
 * LambdaJob and reports refusal as false rather than throwing.
 */
#include <vesk/concurrent/job_queue.h>

#include <utility>

#include <vesk/concurrent/impl/job_queue_impl.h>
#include <vesk/concurrent/impl/lambda_job.h>

namespace vesk::concurrent {

JobQueue::JobQueue(StartupState startupState, ExecutorBackend executorBackend)
    : impl_(std::make_unique<impl::JobQueueImpl>(startupState, executorBackend)) {}

// stop halts the executor, drains it with cancel set, and deactivates it, so pending jobs still
// run, with cancelled true, before impl_ goes.
JobQueue::~JobQueue() {
    impl_->stop();
}

void JobQueue::activate() {
    impl_->activate();
}

void JobQueue::start() {
    impl_->start();
}

bool JobQueue::enqueue(const std::function<void(bool cancelled)>& job, const std::string& name) {
    // The job draws its id here, so a refused job still uses one up.
    return impl_->enqueueOrRefuse(std::make_unique<impl::LambdaJob>(job, name));
}

void JobQueue::setLimit(LimitType type, std::uint64_t value) {
    impl_->setLimit(type, value);
}

void JobQueue::setName(const char* name) {
    impl_->setName(name);
}

void JobQueue::setFailureHandler(
    std::function<void(CrashInfo& record, const std::exception& error)> handler) {
    impl_->setFailureHandler(std::move(handler));
}

}  // namespace vesk::concurrent
