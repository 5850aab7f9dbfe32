#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace quennic::util {

// Something that runs jobs one at a time, in the order they were queued, on a
// thread of its own: a job queue with a worker thread, or a window-message
// loop. Event deliveries to a subscriber are jobs on the subscriber's run
// loop.
class RunLoop {
public:
    using Job = std::function<void()>;

    // First in, first out, with at most maxPendingJobs jobs waiting.
    struct FIFOJobExecutionPolicy {
        std::size_t maxPendingJobs = SIZE_MAX;
    };

    RunLoop(std::string name, FIFOJobExecutionPolicy policy);
    virtual ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    const std::string& GetName() const noexcept { return name; }

    // Queues job behind the ones already waiting, without waiting for it.
    // False when the loop no longer takes jobs or its pending limit is
    // reached (with a log line); the job is then destroyed without running.
    // Safe from any thread.
    virtual bool EnqueueJob(Job job) = 0;

protected:
    std::size_t GetMaxPendingJobs() const noexcept { return policy.maxPendingJobs; }

    // Runs one job of the loop named loopName on the loop's thread. What
    // escapes the job is caught and logged: one failed job must not end the
    // loop. Touches no run loop, so the job may destroy its own.
    static void RunJob(const std::string& loopName, const Job& job) noexcept;

    // The log line of a job refused for the pending limit.
    void LogQueueFull(std::size_t pending) const noexcept;

private:
    std::string name;
    FIFOJobExecutionPolicy policy;
};

}  // namespace quennic::util
