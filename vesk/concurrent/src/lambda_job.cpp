/*
 * A job that runs a stored callable and passes on the cancelled flag; whatever it throws reaches
 * runJob, which records it.
 */
#include <vesk/concurrent/impl/lambda_job.h>

#include <utility>

namespace vesk::concurrent::impl {

LambdaJob::LambdaJob(std::function<void(bool)> callable, const std::string& name)
    : Job(name), callable_(std::move(callable)) {}

void LambdaJob::execute(bool cancelled) {
    callable_(cancelled);
}

}  // namespace vesk::concurrent::impl
