/*
 * setName stores the prefix, with null taken as empty, and bumps nameVersion_ so that executor
 * threads notice and rename themselves.
 */
#include <vesk/concurrent/impl/executor_base.h>

namespace vesk::concurrent::impl {

ExecutorBase::ExecutorBase(JobQueueImpl& owner) : owner_(owner) {}

void ExecutorBase::setName(const char* prefix) {
    std::lock_guard<std::mutex> lock(mutex_);
    namePrefix_ = prefix != nullptr ? prefix : "";
    ++nameVersion_;
}

}  // namespace vesk::concurrent::impl
