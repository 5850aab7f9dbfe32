#include <vesk/concurrent/impl/thread_start.h>

#include <atomic>
#include <utility>

namespace vesk::concurrent::impl {
namespace {

std::atomic<ThreadStartFunction> g_threadStart{nullptr};
std::atomic<TaskStartFunction> g_taskStart{nullptr};

}  // namespace

std::thread startThread(std::function<void()> body) {
    if (const auto start = g_threadStart.load(std::memory_order_acquire)) {
        return start(std::move(body));
    }
    return std::thread(std::move(body));
}

std::future<void> startTask(std::function<void()> body) {
    if (const auto start = g_taskStart.load(std::memory_order_acquire)) {
        return start(std::move(body));
    }
    // launch::async alone: a task that cannot get a thread throws instead of
    // silently turning into a deferred call that nobody would ever run.
    return std::async(std::launch::async, std::move(body));
}

void setThreadStartFunction(ThreadStartFunction start) noexcept {
    g_threadStart.store(start, std::memory_order_release);
}

void setTaskStartFunction(TaskStartFunction start) noexcept {
    g_taskStart.store(start, std::memory_order_release);
}

}  // namespace vesk::concurrent::impl
