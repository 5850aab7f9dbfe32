/*
 * Implements the shared test helpers: a polling wait with a deadline, a one-shot gate on a
 * condition variable, a sink that stores lines under a mutex, and a scope guard that installs that
 * sink as current and restores the default. Thread names are recorded into one file-level list
 * guarded by one mutex. Every ThreadNameRecording therefore reads and clears the same names.
 */
#include "test_support.h"

#include <thread>

#include <utils/thread_name.h>

namespace concurrent_test {
namespace {

std::mutex g_namesMutex;
std::vector<std::string> g_names;

void recordName(const std::string& name) {
    std::lock_guard<std::mutex> lock(g_namesMutex);
    g_names.push_back(name);
}

}  // namespace

// Uses the steady clock, so changes to the wall clock do not move the deadline. The condition is
// checked before the deadline, so a condition already true returns true even with a zero timeout.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void Gate::open() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
    }
    // Notifies after releasing the lock; open_ stays true, so any later wait returns at once.
    opened_.notify_all();
}

void Gate::wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate also covers spurious wakeups and a wait that begins after open.
    opened_.wait(lock, [this] { return open_; });
}

void CapturingSink::write(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(line);
}

std::vector<std::string> CapturingSink::lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy, so callers read it without holding the lock.
    return lines_;
}

SinkCapture::SinkCapture() : sink_(std::make_shared<CapturingSink>()) {
    vesk::concurrent::setLoggerSink(sink_);
}

SinkCapture::~SinkCapture() {
    vesk::concurrent::setLoggerSink(vesk::concurrent::defaultLoggerSink());
}

ThreadNameRecording::ThreadNameRecording() {
    // Clears first, so names recorded by an earlier scope do not show up.
    clear();
    utils::set_thread_name_recorder(&recordName);
}

ThreadNameRecording::~ThreadNameRecording() {
    utils::set_thread_name_recorder(nullptr);
}

std::vector<std::string> ThreadNameRecording::names() {
    std::lock_guard<std::mutex> lock(g_namesMutex);
    return g_names;
}

void ThreadNameRecording::clear() {
    std::lock_guard<std::mutex> lock(g_namesMutex);
    g_names.clear();
}

}  // namespace concurrent_test
