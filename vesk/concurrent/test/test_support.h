#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <vesk/concurrent/logger.h>
#include <vesk/concurrent/thread_observer.h>

namespace concurrent_test {

// Polls until the condition holds or the time is up; true when it held.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));

// A one-way gate that jobs wait on until the test opens it.
class Gate {
public:
    void open();
    void wait();

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// Collects the lines of the library's log sink while it is installed.
class CapturingSink : public vesk::concurrent::LoggerSink {
public:
    void write(const std::string& line) override;
    std::vector<std::string> lines();

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Installs a capturing sink for the life of the scope, then restores the default.
class SinkCapture {
public:
    SinkCapture();
    ~SinkCapture();
    std::vector<std::string> lines() { return sink_->lines(); }

private:
    std::shared_ptr<CapturingSink> sink_;
};

// Records every thread name set through the program's naming function while
// it is installed (full names, also on Linux where the kernel keeps 15 bytes).
class ThreadNameRecording {
public:
    ThreadNameRecording();
    ~ThreadNameRecording();
    std::vector<std::string> names();
    void clear();
};

// Counts library threads starting and stopping while installed.
class CountingObserver : public vesk::concurrent::ThreadObserver {
public:
    void threadStarted() override { ++started; }
    void threadStopped() override { ++stopped; }
    std::atomic<int> started{0};
    std::atomic<int> stopped{0};
};

}  // namespace concurrent_test
