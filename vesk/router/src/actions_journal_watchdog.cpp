/*
 * Keeps a journal of in-progress actions and reports those that outlive their timeout. add_action
 * and remove_action edit the map under journal_mutex_; start_watching posts watch_routine to a
 * one-job-at-a-time queue, and each period the routine copies the journal and passes every overdue
 * entry to handle_hanged_action, which dumps, reports, then restarts or drops. stop sets stop_
 * under stop_mutex_, wakes the routine and clears the journal; the routine holds stop_mutex_ while
 * it scans and releases it while it waits and during call-outs. The destructor stops and then
 * resets the queue, so a running routine finishes before the members go.
 */
#include <vesk/router/actions_journal_watchdog.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

#include <utils/string_format.h>
#include <vesk/util/feature_flag_keys.h>

#include "log.h"

namespace vesk::router {

std::unique_ptr<actions_journal_watchdog> g_actionsJournalWatchdog;

namespace {

// Atomic so watchdogs made on different threads still get distinct numbers; pre-increment starts
// them at 1.
std::atomic<std::uint64_t> g_instances{0};

using vesk::concurrent::ExecutorBackend;
using vesk::concurrent::JobQueue;
using vesk::concurrent::LimitType;
using vesk::concurrent::StartupState;

constexpr char routine_function[] = "vesk::router::actions_journal_watchdog::watch_routine";
const std::string hang_id = "purple_screen";
constexpr int error_level = 2;
constexpr char hang_event_format[] =
    "Found hanged action which is in progress more than %d, action name %s";

// The texts print the timeout with %d; a timeout beyond int is clamped
// rather than left to undefined behaviour.
int printable_seconds(const std::chrono::seconds& timeout) {
    // Clamped to the int range: e.g. a timeout of 3,000,000,000 s prints as 2147483647.
    const auto count = timeout.count();
    if (count > INT32_MAX) {
        return INT32_MAX;
    }
    if (count < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int>(count);
}

// Adds period to now without overflow: a period longer than the time left before time_point::max,
// such as milliseconds::max(), yields max, so the routine then waits only for stop.
std::chrono::steady_clock::time_point saturating_deadline(std::chrono::milliseconds period) {
    const auto now = std::chrono::steady_clock::now();
    const auto room = std::chrono::steady_clock::time_point::max() - now;
    if (period > room) {
        return std::chrono::steady_clock::time_point::max();
    }
    return now + period;
}

// Runs one call-out; an exception is logged and otherwise ignored, so that
// the next call-out, and the watching, go on.
template <class Call>
void call_out(const char* what, Call&& call) {
    // Also catches exceptions not derived from std::exception, so a failing call-out cannot end
    // the routine's job.
    try {
        call();
    } catch (const std::exception& error) {
        VESK_ROUTER_LOG(spdlog::level::err, routine_function,
                        utils::string::format("%s failed: %s", what, error.what()));
    } catch (...) {
        VESK_ROUTER_LOG(spdlog::level::err, routine_function,
                        utils::string::format("%s failed", what));
    }
}

}  // namespace

actions_journal_watchdog::actions_journal_watchdog(std::string name,
                                                   vesk::util::feature_flags::features& flags)
    : actions_journal_watchdog(std::move(name), flags, watchdog_environment::process_defaults()) {}

// The flag is read only here. The queue is made even when disabled, so the destructor can always
// reset it.
actions_journal_watchdog::actions_journal_watchdog(std::string name,
                                                   vesk::util::feature_flags::features& flags,
                                                   watchdog_environment environment)
    : enabled_(
          flags.is_enabled(vesk::util::feature_flags::keys::requests_journaling_enabled, true)),
      instance_(++g_instances),
      name_(std::move(name)),
      environment_(std::move(environment)),
      queue_(std::make_unique<JobQueue>(StartupState::created, ExecutorBackend::processDefault)) {
    // Disabled: the queue is never started, and every method that would use it returns early on
    // !enabled_.
    if (!enabled_) {
        return;
    }
    queue_->setName("actions_journal_watchdog thread");
    // One job at a time, matching the single routine that stop's notify_one wakes.
    queue_->setLimit(LimitType::concurrency, 1);
    // Activating starts the worker thread and can fail as starting can; the
    // watchdog then stays enabled with a queue that refuses the watch job.
    try {
        queue_->activate();
        queue_->start();
    } catch (...) {
        VESK_ROUTER_LOG(spdlog::level::err,
                        "vesk::router::actions_journal_watchdog::actions_journal_watchdog",
                        "Failed to start job queue in actions_journal_watchdog");
    }
}

// stop is skipped when disabled because it would return at once; the queue is reset either way.
actions_journal_watchdog::~actions_journal_watchdog() {
    if (enabled_) {
        stop();
    }
    // Waits for a running watch job; the members it uses go only afterwards.
    queue_.reset();
}

std::uint64_t actions_journal_watchdog::add_action(const std::string& path,
                                                   const std::chrono::seconds& timeout) {
    if (!enabled_) {
        return 0;
    }
    {
        std::lock_guard<std::mutex> hold(journal_mutex_);
        // Checked under its own short lock, so now_seconds below runs without journal_mutex_ held.
        if (excluded_paths_.count(path) != 0) {
            return 0;
        }
    }
    journal_entry entry;
    entry.start_time = environment_.now_seconds();
    entry.timeout = timeout;
    entry.path = path;
    std::lock_guard<std::mutex> hold(journal_mutex_);
    // stop clears the journal but not last_id_, so an id is never handed out twice.
    const std::uint64_t id = ++last_id_;
    journal_.emplace(id, std::move(entry));
    return id;
}

void actions_journal_watchdog::remove_action(std::uint64_t id) {
    if (!enabled_ || id == 0) {
        return;
    }
    std::lock_guard<std::mutex> hold(journal_mutex_);
    // An id already gone, removed by stop or dropped as hanged, is erased as a no-op.
    journal_.erase(id);
}

void actions_journal_watchdog::start_watching() {
    if (!enabled_) {
        return;
    }
    {
        std::lock_guard<std::mutex> hold(stop_mutex_);
        // Cleared before posting, so a routine posted after a stop does not end at its first wait.
        stop_ = false;
    }
    // The job calls watch_routine whatever its cancelled flag; if the queue refuses it, e.g.
    // because the constructor could not start it, only a warning is logged.
    if (!queue_->enqueue([this](bool cancelled) { watch_routine(cancelled); }, "")) {
        VESK_ROUTER_LOG(spdlog::level::warn,
                        "vesk::router::actions_journal_watchdog::start_watching",
                        "Failed to start watching router's requests journal");
    }
}

void actions_journal_watchdog::stop() {
    if (!enabled_) {
        return;
    }
    {
        std::lock_guard<std::mutex> hold(stop_mutex_);
        // Notifies only when the flag changes; a second stop just clears the journal again.
        if (!stop_) {
            stop_ = true;
            // Only the one watch job waits.
            stop_condition_.notify_one();
        }
    }
    std::lock_guard<std::mutex> hold(journal_mutex_);
    // Actions added after this are kept but not watched until start_watching posts a routine
    // again.
    journal_.clear();
}

void actions_journal_watchdog::attach_restart_channel(restart_request request) {
    std::lock_guard<std::mutex> hold(channel_mutex_);
    restart_request_ = std::move(request);
}

void actions_journal_watchdog::detach_restart_channel() {
    restart_request released;
    {
        std::lock_guard<std::mutex> hold(channel_mutex_);
        // Leaves restart_request_ empty under the lock while the old request lives on in released.
        released.swap(restart_request_);
    }
    // The channel may go here, outside the lock.
}

actions_journal_watchdog::restart_request actions_journal_watchdog::current_restart_request() {
    std::lock_guard<std::mutex> hold(channel_mutex_);
    // A copy, so the routine calls the channel without channel_mutex_ and keeps it alive through
    // the call even if it is detached meanwhile.
    return restart_request_;
}

std::size_t actions_journal_watchdog::journal_size() const {
    std::lock_guard<std::mutex> hold(journal_mutex_);
    return journal_.size();
}

bool actions_journal_watchdog::wait_for_stop(std::unique_lock<std::mutex>& stop_lock,
                                             std::chrono::steady_clock::time_point deadline) {
    // Called with the lock held; wait_for releases it while waiting, so stop can take stop_mutex_.
    // Checking stop_ first makes a stop that came while the routine was busy end it with no
    // further wait.
    for (;;) {
        if (stop_) {
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return false;
        }
        // Spurious wake-ups come back round the loop.
        stop_condition_.wait_for(stop_lock, deadline - now);
    }
}

bool actions_journal_watchdog::stop_requested() {
    std::lock_guard<std::mutex> hold(stop_mutex_);
    return stop_;
}

void actions_journal_watchdog::watch_routine(bool /*cancelled*/) {
    VESK_ROUTER_LOG(spdlog::level::debug, routine_function,
                    "router_journal_watchdog::watch_routine started");
    // unique_lock tracks ownership, so returning right after handle_hanged_action, with the lock
    // released, does not unlock twice.
    std::unique_lock<std::mutex> stop_lock(stop_mutex_);
    for (;;) {
        if (wait_for_stop(stop_lock, saturating_deadline(environment_.period))) {
            VESK_ROUTER_LOG(spdlog::level::debug, routine_function,
                            "router_journal_watchdog::watch_routine ended");
            return;
        }
        const std::uint64_t now = environment_.now_seconds();
        std::vector<std::pair<std::uint64_t, journal_entry>> snapshot;
        {
            std::lock_guard<std::mutex> hold(journal_mutex_);
            // The copy lets actions be added or removed while this cycle handles the overdue ones.
            snapshot.assign(journal_.begin(), journal_.end());
        }
        for (const auto& [id, entry] : snapshot) {
            // An action journaled after now was read (in a later second) has
            // not run at all yet as far as this cycle knows.
            if (entry.start_time > now) {
                continue;
            }
            const std::uint64_t elapsed = now - entry.start_time;
            // Overdue only once elapsed exceeds the timeout: with start 100 and timeout 10, now
            // 110 passes and now 111 is handled. A negative timeout cast to unsigned becomes huge
            // and is never exceeded.
            if (elapsed <= static_cast<std::uint64_t>(entry.timeout.count())) {
                continue;
            }
            // Under a debugger the entry is only logged and stays journaled, so it is logged again
            // every period.
            if (environment_.debugger_present()) {
                VESK_ROUTER_LOG(spdlog::level::err, routine_function,
                                utils::string::format(
                                    "Found hanged action which is in progress for more than "
                                    "%d seconds (%llu), path %s, not firing restart due debug",
                                    printable_seconds(entry.timeout),
                                    static_cast<unsigned long long>(elapsed), entry.path.c_str()));
                continue;
            }
            // The call-outs can take long (a dump, a peer that answers
            // late): stop must not wait for them.
            stop_lock.unlock();
            // After a false return the lock is taken again and the loop goes on with the rest of
            // the copy.
            const bool ended = handle_hanged_action(id, entry);
            if (ended) {
                return;
            }
            stop_lock.lock();
        }
    }
}

bool actions_journal_watchdog::handle_hanged_action(std::uint64_t id, const journal_entry& entry) {
    // Clamped once, for both the log line and the event.
    const int timeout = printable_seconds(entry.timeout);
    VESK_ROUTER_LOG(spdlog::level::err, routine_function,
                    utils::string::format(
                        "Found hanged action which is in progress more than %d seconds, path %s",
                        timeout, entry.path.c_str()));
    // Checked after each call-out, so a stop that came during a slow dump or report ends the
    // routine before the next step.
    const auto ended_by_stop = [this] {
        if (!stop_requested()) {
            return false;
        }
        VESK_ROUTER_LOG(spdlog::level::debug, routine_function,
                        "router_journal_watchdog::watch_routine ended");
        return true;
    };

    call_out("Dump request", [&] {
        if (environment_.request_dump) {
            // The origin is the watchdog's name; whether a dump was written is not looked at.
            environment_.request_dump(name_, hang_id, true, true);
        }
    });
    if (ended_by_stop()) {
        return true;
    }
    call_out("Crash-report event", [&] {
        if (environment_.report_event) {
            environment_.report_event(error_level, hang_id.c_str(), hang_event_format, timeout,
                                      entry.path.c_str());
        }
    });
    if (ended_by_stop()) {
        return true;
    }

    // Taken under channel_mutex_, so a detach during the call does not destroy the channel in use.
    restart_request request = current_restart_request();
    if (request) {
        // Whatever request() returns or throws, the routine ends after it and the action stays in
        // the journal.
        call_out("Restart request", [&] { request(); });
        // Answered, refused or timed out: either way this process is about
        // to be restarted, or will not be by this channel.
        request = nullptr;
        VESK_ROUTER_LOG(spdlog::level::debug, routine_function,
                        "Requested restart, ending router_journal_watchdog::watch_routine");
        return true;
    }
    // Without a channel the action is dropped so later cycles do not report it again; the routine
    // goes on unless stop came meanwhile.
    remove_action(id);
    return ended_by_stop();
}

}  // namespace vesk::router
