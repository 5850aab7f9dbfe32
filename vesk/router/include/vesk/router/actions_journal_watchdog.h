#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <vesk/concurrent/job_queue.h>
#include <vesk/router/watchdog_callouts.h>
#include <vesk/util/feature_flags.h>
#include <vesk/util/singleton.h>

namespace vesk::router {

// One action in progress.
struct journal_entry {
    // Whole seconds of the watchdog's clock when the action was journaled.
    std::uint64_t start_time = 0;
    std::chrono::seconds timeout{0};
    std::string path;
};

// Notices work of the process that runs too long. A caller journals an
// action when it begins (a path and a timeout in seconds) and removes it when
// it ends; actions_journal_scope does both. A watch routine on the watchdog's
// own job queue looks at the journal once per period (10 seconds). An action
// still journaled after its timeout is hanged: the watchdog logs it, asks for
// a dump and reports a crash-report event ("purple_screen"), then either asks
// the attached restart channel to have this process restarted, which ends the
// watching, or, without a channel, drops the action and goes on. While a
// debugger is attached it only logs.
//
// The flag "requests_journaling_enabled" (default on), read once at
// construction, switches all of it: off, every operation does nothing.
//
// Threads: everything but the watch routine runs on the caller's thread; the
// routine runs on the queue's one worker. No lock is held while the routine
// logs, calls out or asks for a restart, so stop never waits for a hung peer.
class actions_journal_watchdog : public vesk::util::singleton<actions_journal_watchdog> {
public:
    // Asks for this process to be restarted; the result is not used.
    using restart_request = std::function<bool()>;

    actions_journal_watchdog(std::string name, vesk::util::feature_flags::features& flags);
    actions_journal_watchdog(std::string name, vesk::util::feature_flags::features& flags,
                             watchdog_environment environment);
    // Stops as stop does and waits for the watch routine to return.
    ~actions_journal_watchdog() override;

    // Journals an action and returns its id (from 1, never reused); 0 and
    // nothing journaled when disabled or when the path is excluded.
    std::uint64_t add_action(const std::string& path, const std::chrono::seconds& timeout);
    // Removes the action; nothing happens for 0 or an id not journaled.
    void remove_action(std::uint64_t id);
    // (Re)starts watching: clears the stop flag and posts the watch routine.
    void start_watching();
    // Ends the watching at once (the routine returns at its next wait, or
    // after the call-out it is in) and empties the journal. add_action still
    // journals afterwards, unwatched.
    void stop();

    // The restart channel a hanged action is reported to. The watchdog keeps
    // the request, and whatever it holds, until it is detached or replaced; a
    // watch routine that is using it keeps its own reference until the call
    // returns, so a detached channel is never used after it is gone.
    void attach_restart_channel(restart_request request);
    // Holds channel (any type with bool request_restart()) by shared ownership.
    template <class Channel>
    void attach_restart_channel(std::shared_ptr<Channel> channel) {
        attach_restart_channel(
            restart_request([channel = std::move(channel)] { return channel->request_restart(); }));
    }
    // Without a channel, hanged actions are dropped from the journal.
    void detach_restart_channel();

    bool enabled() const noexcept { return enabled_; }
    // Tells this watchdog from any other of the process, also from a later
    // one at the same address: 1 for the first made, then counting up.
    std::uint64_t instance() const noexcept { return instance_; }
    const std::string& name() const noexcept { return name_; }
    // The number of actions journaled now.
    std::size_t journal_size() const;

private:
    void watch_routine(bool cancelled);
    // Waits until stop is asked for (true) or the deadline passes (false).
    bool wait_for_stop(std::unique_lock<std::mutex>& stop_lock,
                       std::chrono::steady_clock::time_point deadline);
    bool stop_requested();
    // Reports one hanged action; true when the routine must end.
    bool handle_hanged_action(std::uint64_t id, const journal_entry& entry);
    restart_request current_restart_request();

    // Guards journal_, excluded_paths_ and last_id_; held only for a lookup,
    // an insertion, an erasure, a copy or the clearing.
    mutable std::mutex journal_mutex_;
    std::unordered_map<std::uint64_t, journal_entry> journal_;
    // Paths that are never journaled; nothing adds to it in this process.
    std::unordered_set<std::string> excluded_paths_;
    std::uint64_t last_id_ = 0;

    // Wakes the watch routine before its period ends.
    std::condition_variable stop_condition_;
    // Guards stop_. The routine holds it while it looks at the journal and
    // releases it while it waits and while it calls out.
    std::mutex stop_mutex_;
    bool stop_ = false;

    // Guards restart_request_ (copied by the routine before each use).
    std::mutex channel_mutex_;
    restart_request restart_request_;

    bool enabled_ = false;
    std::uint64_t instance_ = 0;
    std::string name_;
    watchdog_environment environment_;

    // Last, so that it goes first: destroying it waits for the watch job,
    // which uses every member above.
    std::unique_ptr<vesk::concurrent::JobQueue> queue_;
};

// The process's watchdog: filled by the entry function, emptied at shutdown;
// used on the main thread only.
extern std::unique_ptr<actions_journal_watchdog> g_actionsJournalWatchdog;

}  // namespace vesk::router
