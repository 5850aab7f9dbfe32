#pragma once

#include <functional>
#include <future>
#include <thread>

namespace vesk::concurrent::impl {

// Every thread and task of the library is started through these two functions,
// so that tests can make thread creation fail. Both throw std::system_error
// when the thread cannot be created; body has then not run.
std::thread startThread(std::function<void()> body);
std::future<void> startTask(std::function<void()> body);

// Test seam: replaces how threads (pool workers, pumps) and asynchronous tasks
// are started. nullptr restores std::thread and std::async respectively.
using ThreadStartFunction = std::thread (*)(std::function<void()> body);
using TaskStartFunction = std::future<void> (*)(std::function<void()> body);
void setThreadStartFunction(ThreadStartFunction start) noexcept;
void setTaskStartFunction(TaskStartFunction start) noexcept;

}  // namespace vesk::concurrent::impl
