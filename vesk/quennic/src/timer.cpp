#include <quennic/util/timer.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <quennic/util/caught_exception.h>
#include <quennic/util/exception.h>
#include <utils/string_format.h>
#include <utils/thread_name.h>

#include "kit_log.h"

namespace quennic::util {
namespace {

using Clock = std::chrono::steady_clock;

// Guards the schedule and job counts of every timer and the pool's queue.
// Constant-initialised, so timers can be made and stopped from static
// initialisers without starting the pool.
std::mutex timersMutex;

constexpr std::size_t PoolWorkers = 2;

}  // namespace

namespace detail {

struct TimerState {
    TimerState(Timer& timer, Timer::Callback& callback, std::string name, bool allowOverlappingJobs)
        : timer(timer),
          callback(callback),
          name(std::move(name)),
          allowOverlappingJobs(allowOverlappingJobs) {}

    // Touched only by a job that runs while its stop count is current, and
    // the timer's destructor waits for those.
    Timer& timer;
    Timer::Callback& callback;
    const std::string name;
    const bool allowOverlappingJobs;

    // Under timersMutex from here on.
    bool armed = false;
    Clock::time_point due;
    Clock::duration period{};
    // Counts the Stop calls: a job queued before the last one is dropped.
    std::uint64_t stops = 0;
    std::size_t queuedJobs = 0;
    // The workers running a job of this timer now.
    std::vector<std::thread::id> runningOn;
    std::condition_variable jobEnded;
};

}  // namespace detail

namespace {

using detail::TimerState;

// The scheduling thread and the workers shared by every timer. Made by the
// first Start and never destroyed: its threads run until the process ends.
class TimerPool {
public:
    using StatePtr = std::shared_ptr<TimerState>;

    // Call with timersMutex held. The threads are started here rather than
    // in the constructor: a thread that cannot be started raises, and the
    // threads already running keep a pool that stays; the next call starts
    // the missing ones.
    static TimerPool& Get() {
        if (instance == nullptr) {
            instance = new TimerPool();
        }
        instance->StartMissingThreads();
        return *instance;
    }
    // The pool when one was made; call with timersMutex held.
    static TimerPool* Existing() noexcept { return instance; }

    // Call with timersMutex held, after the state's schedule was set.
    void Schedule(const StatePtr& state) {
        if (std::find(armed.begin(), armed.end(), state) == armed.end()) {
            armed.push_back(state);
        }
        scheduleChanged.notify_one();
    }

private:
    struct Job {
        StatePtr state;
        std::uint64_t stops;
    };

    TimerPool() = default;

    void StartMissingThreads() {
        // Detached: the pool lives as long as the process, and a thread
        // blocked in a wait at exit is ended with it.
        if (!schedulerStarted) {
            std::thread(&TimerPool::RunScheduler, this).detach();
            schedulerStarted = true;
        }
        while (workersStarted < PoolWorkers) {
            std::thread(&TimerPool::RunWorker, this).detach();
            ++workersStarted;
        }
    }

    void RunScheduler() {
        utils::set_current_thread_name("quennic::TimerScheduler");
        std::unique_lock<std::mutex> hold(timersMutex);
        for (;;) {
            const Clock::time_point now = Clock::now();
            Clock::time_point next = Clock::time_point::max();
            for (auto it = armed.begin(); it != armed.end();) {
                TimerState& state = **it;
                if (state.armed && state.due <= now) {
                    Expire(*it);
                }
                if (!state.armed) {
                    it = armed.erase(it);
                    continue;
                }
                next = std::min(next, state.due);
                ++it;
            }
            if (next == Clock::time_point::max()) {
                scheduleChanged.wait(hold);
            } else {
                scheduleChanged.wait_until(hold, next);
            }
        }
    }

    // One expiry of an armed timer that is due.
    void Expire(const StatePtr& statePtr) {
        TimerState& state = *statePtr;
        if (state.allowOverlappingJobs || (state.queuedJobs == 0 && state.runningOn.empty())) {
            jobs.push_back(Job{statePtr, state.stops});
            ++state.queuedJobs;
            jobsReady.notify_one();
        }
        if (state.period == Clock::duration::zero()) {
            state.armed = false;
            return;
        }
        state.due += state.period;
        const Clock::time_point now = Clock::now();
        if (state.due <= now) {
            // Expiries missed while the machine was busy are not made up.
            state.due = now + state.period;
        }
    }

    void RunWorker() {
        utils::set_current_thread_name("quennic::TimerPool");
        std::unique_lock<std::mutex> hold(timersMutex);
        for (;;) {
            while (jobs.empty()) {
                jobsReady.wait(hold);
            }
            Job job = std::move(jobs.front());
            jobs.pop_front();
            TimerState& state = *job.state;
            --state.queuedJobs;
            if (job.stops != state.stops) {
                // Stopped after it was queued (the timer may be gone).
                continue;
            }
            const std::thread::id self = std::this_thread::get_id();
            state.runningOn.push_back(self);
            hold.unlock();
            RunCallback(state);
            hold.lock();
            state.runningOn.erase(std::find(state.runningOn.begin(), state.runningOn.end(), self));
            state.jobEnded.notify_all();
        }
    }

    static void RunCallback(TimerState& state) noexcept {
        try {
            state.callback.Alarm(state.timer);
        } catch (...) {
            try {
                QUENNIC_KIT_LOG(
                    spdlog::level::err, "Timer::Alarm",
                    utils::string::format("Callback of timer '%s' failed: %s\n", state.name.c_str(),
                                          DescribeCaughtException().c_str()));
            } catch (...) {
            }
        }
    }

    static TimerPool* instance;

    std::condition_variable scheduleChanged;
    std::condition_variable jobsReady;
    std::vector<StatePtr> armed;
    std::deque<Job> jobs;
    bool schedulerStarted = false;
    std::size_t workersStarted = 0;
};

TimerPool* TimerPool::instance = nullptr;

}  // namespace

Timer::Timer(Callback& callback, std::string name, bool allowOverlappingJobs)
    : state(std::make_shared<TimerState>(*this, callback, std::move(name), allowOverlappingJobs)) {}

Timer::~Timer() {
    Stop();
}

void Timer::Start(Duration dueTime, Duration period) {
    if (dueTime < Duration::zero() || period < Duration::zero()) {
        ThrowSystemError(QUENNIC_HERE, ErrorInvalidParameter);
    }
    std::lock_guard<std::mutex> hold(timersMutex);
    TimerPool& pool = TimerPool::Get();
    state->armed = true;
    state->due = Clock::now() + dueTime;
    state->period = period;
    pool.Schedule(state);
}

void Timer::Stop() {
    Disarm();
    WaitForRunningJobs();
}

void Timer::Disarm() {
    std::lock_guard<std::mutex> hold(timersMutex);
    // The scheduler drops the disarmed timer when it next wakes; a worker
    // that takes one of its queued jobs drops it for the stop count.
    state->armed = false;
    ++state->stops;
}

void Timer::WaitForRunningJobs() {
    std::unique_lock<std::mutex> hold(timersMutex);
    if (TimerPool::Existing() == nullptr) {
        return;  // never started: nothing queued or running
    }
    const std::thread::id self = std::this_thread::get_id();
    state->jobEnded.wait(hold, [&] {
        return std::all_of(state->runningOn.begin(), state->runningOn.end(),
                           [&](const std::thread::id& id) { return id == self; });
    });
}

bool Timer::IsArmed() const {
    std::lock_guard<std::mutex> hold(timersMutex);
    return state->armed;
}

const std::string& Timer::GetName() const noexcept {
    return state->name;
}

}  // namespace quennic::util
