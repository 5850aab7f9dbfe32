#pragma once

#include <chrono>
#include <memory>
#include <string>

#include <utils/non_copyable.h>

namespace quennic::util {

namespace detail {
struct TimerState;
}

// A named timer whose expiries run its callback as jobs on a process-wide
// pool of worker threads. It is created unarmed; Start arms it, Stop disarms
// it. The pool and its scheduling thread start with the first Start in the
// process, so a timer that is only made and stopped costs no thread (timers
// are made from static initialisers).
//
// Each expiry queues one Alarm job. A timer made without overlapping jobs
// queues nothing at an expiry that comes while its previous job is still
// queued or running; with overlapping jobs allowed, its jobs may run at the
// same time on different workers.
//
// Start and Stop are safe from any thread, including from the callback.
class Timer : private utils::object_oriented::NonCopyable {
public:
    using Duration = std::chrono::milliseconds;

    // What a timer calls at each expiry.
    class Callback {
    public:
        virtual ~Callback() = default;
        // Runs on a pool worker. What escapes it is caught and logged.
        virtual void Alarm(Timer& timer) = 0;
    };

    // The callback must outlive the timer.
    Timer(Callback& callback, std::string name, bool allowOverlappingJobs);
    // Stops the timer: no job of it runs once the destructor has returned
    // (unless the destructor runs inside the callback itself).
    ~Timer();

    // Arms the timer, replacing an earlier schedule: the first expiry comes
    // after dueTime, the next ones every period (a period of zero expires
    // once). Negative durations raise the kit exception with code 87; a pool
    // that cannot be started raises std::system_error.
    void Start(Duration dueTime, Duration period);

    // Disarms the timer, drops its jobs that have not started, and waits
    // until its running jobs have returned, except one running on the
    // calling thread. Harmless on an unarmed timer.
    void Stop();

    // Stop in two steps, for a caller that decides to stop under a lock that
    // the callback takes: Disarm (which does not wait) under that lock, then
    // WaitForRunningJobs after releasing it. A Start in between arms the
    // timer again and is kept.
    void Disarm();
    void WaitForRunningJobs();

    bool IsArmed() const;
    const std::string& GetName() const noexcept;

private:
    // Shared with the pool, whose queued jobs may outlive the timer (they
    // are then dropped without touching it).
    std::shared_ptr<detail::TimerState> state;
};

}  // namespace quennic::util
