/*
 * Tests for actions_journal_watchdog and actions_journal_scope, run against a fake_world
 * environment: a clock the test sets that counts its reads, a debugger switch, and dump and event
 * call-outs that record their arguments and can throw. An optional fake_channel serves as the
 * restart channel and can block until it is released. Each test starts the watch routine on its
 * worker thread and then polls with eventually or cycles_pass until the effects show. Log lines
 * are read through log_capture, which swaps spdlog's default logger. Three pieces of global state
 * are shared (g_names, the default logger and g_actionsJournalWatchdog), and the tests put each
 * one back as they found it.
 */
#include <vesk/router/actions_journal_scope.h>
#include <vesk/router/actions_journal_watchdog.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/sink.h>
#include <spdlog/spdlog.h>

#include <utils/thread_name.h>
#include <vesk/concurrent/impl/thread_start.h>
#include <vesk/util/feature_flag_keys.h>

namespace {

using namespace std::chrono_literals;
using testing::Contains;
using testing::HasSubstr;
using vesk::router::actions_journal_scope;
using vesk::router::actions_journal_watchdog;
using vesk::router::g_actionsJournalWatchdog;
using vesk::router::watchdog_environment;
using vesk::util::feature_flags::features;

// Lines logged from the watch routine carry this as their function field, so expected lines are
// built with it between the two bars.
constexpr char routine[] = "vesk::router::actions_journal_watchdog::watch_routine";

// Waits up to five seconds for a condition that another thread makes true.
bool eventually(const std::function<bool()>& condition) {
    // The clock is checked only after the condition fails, so a condition that holds at the
    // deadline still passes on its last poll. Polling is every millisecond.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Captures log lines as "<level>|<function>|<text>", safely across threads.
class log_lines : public spdlog::sinks::sink {
public:
    // Each line is built as "level|function|payload", for example "error|<routine>|Found hanged
    // action ...". A null function name becomes an empty middle field.
    void log(const spdlog::details::log_msg& message) override {
        const auto level = spdlog::level::to_string_view(message.level);
        std::lock_guard<std::mutex> hold(mutex_);
        lines_.push_back(std::string(level.data(), level.size()) + "|" +
                         (message.source.funcname != nullptr ? message.source.funcname : "") + "|" +
                         std::string(message.payload.data(), message.payload.size()));
    }
    // Patterns and formatters are ignored because lines are built from the raw payload.
    void flush() override {}
    void set_pattern(const std::string&) override {}
    void set_formatter(std::unique_ptr<spdlog::formatter>) override {}

    // This returns a copy so that callers can iterate while the routine goes on logging under the
    // lock.
    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> hold(mutex_);
        return lines_;
    }
    // Only exact whole-line matches count, not substrings.
    std::size_t count(const std::string& line) {
        const auto all = lines();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), line));
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

class log_capture {
public:
    // The logger is set to trace so that the routine's debug lines are captured too. The
    // destructor puts the previous logger back, which is why copying is deleted: two destructors
    // would each restore it.
    log_capture() : previous_(spdlog::default_logger()) {
        auto logger = std::make_shared<spdlog::logger>("capture", sink_);
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    log_capture(const log_capture&) = delete;
    log_capture& operator=(const log_capture&) = delete;
    ~log_capture() { spdlog::set_default_logger(previous_); }
    log_lines& sink() { return *sink_; }

private:
    // sink_ is declared before previous_ and so is built first; the constructor body needs it
    // already made.
    std::shared_ptr<log_lines> sink_ = std::make_shared<log_lines>();
    std::shared_ptr<spdlog::logger> previous_;
};

// The fields follow request_dump's arguments in order.
struct dump_call {
    std::string origin;
    std::string id;
    bool delete_old;
    bool write_dump;
    bool operator==(const dump_call& other) const {
        return origin == other.origin && id == other.id && delete_old == other.delete_old &&
               write_dump == other.write_dump;
    }
};

// path holds the last argument of report_event.
struct event_call {
    int level;
    std::string transaction;
    std::string format;
    int timeout;
    std::string path;
    bool operator==(const event_call& other) const {
        return level == other.level && transaction == other.transaction && format == other.format &&
               timeout == other.timeout && path == other.path;
    }
};

// The watchdog's outside world: a clock the test sets, a debugger switch, and
// call-outs that record what they are given.
class fake_world {
public:
    // Actions journaled before the clock moves start at 1000, so setting now to 1000 plus N makes
    // N seconds elapse. clock_reads counts every now_seconds call and is the only sign of the
    // routine's progress.
    std::atomic<std::uint64_t> now{1000};
    std::atomic<int> clock_reads{0};
    std::atomic<bool> debugger{false};
    std::atomic<bool> dump_throws{false};
    std::atomic<bool> event_throws{false};

    // The short default period makes cycles quick. The lambdas capture this, so each test declares
    // its fake_world before the watchdog, which then dies first.
    watchdog_environment environment(std::chrono::milliseconds period = 5ms) {
        watchdog_environment e;
        e.period = period;
        e.now_seconds = [this] {
            ++clock_reads;
            return now.load();
        };
        e.debugger_present = [this] { return debugger.load(); };
        e.request_dump = [this](const std::string& origin, const std::string& id, bool old,
                                bool write) {
            {
                std::lock_guard<std::mutex> hold(mutex_);
                // Each call is recorded before any throw, so a failing call-out still appears in
                // dumps() or events().
                dumps_.push_back({origin, id, old, write});
            }
            if (dump_throws) {
                throw std::runtime_error("no room for a dump");
            }
            return true;
        };
        e.report_event = [this](int level, const char* transaction, const char* format, int timeout,
                                const char* path) {
            {
                std::lock_guard<std::mutex> hold(mutex_);
                events_.push_back({level, transaction, format, timeout, path});
            }
            if (event_throws) {
                throw std::runtime_error("no event today");
            }
        };
        return e;
    }

    std::vector<dump_call> dumps() {
        std::lock_guard<std::mutex> hold(mutex_);
        return dumps_;
    }
    std::vector<event_call> events() {
        std::lock_guard<std::mutex> hold(mutex_);
        return events_;
    }
    // Waits until the routine has read the clock `cycles` more times, so that
    // at least one whole cycle ran with the clock as it is now.
    bool cycles_pass(int cycles = 2) {
        // For example, if clock_reads is 7 and cycles is 2, this waits for 9. The default of two
        // covers a first read that may belong to a cycle that began before the clock was changed.
        const int target = clock_reads + cycles;
        return eventually([&] { return clock_reads >= target; });
    }

private:
    std::mutex mutex_;
    std::vector<dump_call> dumps_;
    std::vector<event_call> events_;
};

// A restart channel that counts requests and can hang until released.
class fake_channel {
public:
    // With hang set, request_restart blocks after counting until release() is called, like a peer
    // that never answers.
    explicit fake_channel(bool hang = false) : hang_(hang) {}
    bool request_restart() {
        std::unique_lock<std::mutex> hold(mutex_);
        ++requests_;
        changed_.notify_all();
        if (hang_) {
            // The predicate lets a release that came before the wait end it at once.
            changed_.wait(hold, [this] { return released_; });
        }
        return true;
    }
    int requests() {
        std::lock_guard<std::mutex> hold(mutex_);
        return requests_;
    }
    void release() {
        std::lock_guard<std::mutex> hold(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    bool hang_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int requests_ = 0;
    bool released_ = false;
};

// This is the event the watchdog reports for a hang: level 2, "purple_screen", and the printf
// format left unformatted, because the fake records it raw.
const event_call hang_event(int timeout, const std::string& path) {
    return {2, "purple_screen",
            "Found hanged action which is in progress more than %d, action name %s", timeout, path};
}

// For example, hang_line(60, "x") gives "error|<routine>|Found hanged action which is in progress
// more than 60 seconds, path x".
std::string hang_line(int timeout, const std::string& path) {
    return std::string("error|") + routine +
           "|Found hanged action which is in progress more than " + std::to_string(timeout) +
           " seconds, path " + path;
}

// Thread names given through the thread-naming function while recording.
std::mutex g_names_mutex;
// The recorder is given a plain function, so the names it collects go to a global guarded by
// g_names_mutex.
std::vector<std::string> g_names;

void record_name(const std::string& name) {
    std::lock_guard<std::mutex> hold(g_names_mutex);
    g_names.push_back(name);
}

std::vector<std::string> recorded_names() {
    std::lock_guard<std::mutex> hold(g_names_mutex);
    return g_names;
}

// Clears the recorded names on construction and unsets the recorder on destruction, so only names
// given during its lifetime are kept.
class name_recording {
public:
    name_recording() {
        {
            std::lock_guard<std::mutex> hold(g_names_mutex);
            g_names.clear();
        }
        utils::set_thread_name_recorder(&record_name);
    }
    name_recording(const name_recording&) = delete;
    name_recording& operator=(const name_recording&) = delete;
    ~name_recording() { utils::set_thread_name_recorder(nullptr); }
};

// With the flag set to false, every call does nothing: add_action returns 0, no clock is read and
// no worker thread is named.
TEST(ActionsJournalWatchdog, FlagOff_DoesNothingAndStartsNoThread) {
    const name_recording names;
    features flags;
    flags.set(vesk::util::feature_flags::keys::requests_journaling_enabled, false);
    fake_world world;
    {
        actions_journal_watchdog watchdog("nollard", flags, world.environment());
        EXPECT_FALSE(watchdog.enabled());
        EXPECT_EQ(watchdog.add_action("a", 5s), 0u);
        watchdog.remove_action(0);
        watchdog.start_watching();
        watchdog.stop();
        EXPECT_EQ(watchdog.journal_size(), 0u);
    }
    EXPECT_EQ(world.clock_reads, 0);
    EXPECT_THAT(recorded_names(), testing::Not(Contains(HasSubstr("actions_journal_watchdog"))));
}

// An unset flag counts as enabled. query_count of 1 shows that the flag is read once, at
// construction.
TEST(ActionsJournalWatchdog, FlagUnset_EnabledWithItsNamedWorker) {
    const name_recording names;
    features flags;
    fake_world world;
    {
        actions_journal_watchdog watchdog("nollard", flags, world.environment());
        EXPECT_TRUE(watchdog.enabled());
        EXPECT_EQ(flags.query_count(vesk::util::feature_flags::keys::requests_journaling_enabled),
                  1u);
        watchdog.start_watching();
        EXPECT_TRUE(world.cycles_pass(1));
    }
    // The job queue names the worker with the "thread-0" suffix.
    EXPECT_THAT(recorded_names(), Contains("actions_journal_watchdog thread-0"));
}

// Ids count up from 1. Removing id 0 or an id never given out leaves the journal unchanged.
TEST(ActionsJournalWatchdog, Ids_FromOneAndUnknownIdsChangeNothing) {
    features flags;
    fake_world world;
    actions_journal_watchdog watchdog("nollard", flags, world.environment());
    EXPECT_EQ(watchdog.add_action("first", 60s), 1u);
    EXPECT_EQ(watchdog.add_action("second", 60s), 2u);
    watchdog.remove_action(99);
    watchdog.remove_action(0);
    EXPECT_EQ(watchdog.journal_size(), 2u);
    watchdog.remove_action(1);
    EXPECT_EQ(watchdog.journal_size(), 1u);
    EXPECT_EQ(watchdog.add_action("third", 60s), 3u) << "ids are never reused";
}

// stop clears the journal but does not stop journaling, and the id counter goes on at 3.
TEST(ActionsJournalWatchdog, StopEmptiesTheJournal_AddStillJournalsAfterwards) {
    features flags;
    fake_world world;
    actions_journal_watchdog watchdog("nollard", flags, world.environment());
    watchdog.add_action("a", 60s);
    watchdog.add_action("b", 60s);
    watchdog.stop();
    EXPECT_EQ(watchdog.journal_size(), 0u);
    EXPECT_EQ(watchdog.add_action("c", 60s), 3u);
    EXPECT_EQ(watchdog.journal_size(), 1u);
}

// The action starts at 1000 with a 60-second timeout. At 1060 the elapsed time is 60, which is not
// more than 60, so nothing is reported. At 1061 it is 61, so the action is dumped, reported and
// logged, and, with no channel attached, removed.
TEST(ActionsJournalWatchdog, ElapsedEqualToTimeout_NotHanged_OneSecondMoreIs) {
    features flags;
    fake_world world;
    log_capture log;
    actions_journal_watchdog watchdog("nollard", flags, world.environment());
    watchdog.add_action("nollard::InitInstance", 60s);
    world.now = 1060;
    watchdog.start_watching();
    ASSERT_TRUE(world.cycles_pass());
    EXPECT_TRUE(world.events().empty());
    EXPECT_EQ(watchdog.journal_size(), 1u);

    world.now = 1061;
    ASSERT_TRUE(eventually([&] { return watchdog.journal_size() == 0; }));
    // The dump origin is the watchdog's name, followed by "purple_screen" and true for both flags.
    EXPECT_EQ(world.dumps(), (std::vector<dump_call>{{"nollard", "purple_screen", true, true}}));
    EXPECT_EQ(world.events(), (std::vector<event_call>{hang_event(60, "nollard::InitInstance")}));
    EXPECT_EQ(log.sink().count(hang_line(60, "nollard::InitInstance")), 1u);
}

TEST(ActionsJournalWatchdog, ActionJournaledAfterTheCycleReadItsClock_IsNotOverdue) {
    // The routine reads the clock and then copies the journal. Here the
    // clock turns to the next second right after the routine's first read,
    // and an action is journaled before the copy: it started after "now".
    features flags;
    fake_world world;
    log_capture log;
    auto channel = std::make_shared<fake_channel>();
    // This clock is the test's own; world.now is not used by this watchdog.
    std::atomic<std::uint64_t> now{1000};
    std::atomic<int> routine_reads{0};
    std::atomic<bool> added{false};
    actions_journal_watchdog* target = nullptr;
    const std::thread::id test_thread = std::this_thread::get_id();
    watchdog_environment environment = world.environment();
    // Reads from the test thread, and every read after the first routine read, just return now.
    environment.now_seconds = [&]() -> std::uint64_t {
        if (std::this_thread::get_id() == test_thread || added) {
            if (std::this_thread::get_id() != test_thread) {
                ++routine_reads;
            }
            return now.load();
        }
        // On the routine's first read, added is set before add_action so that add_action's own
        // clock read takes the branch above and returns 1001. The action therefore starts one
        // second after the 1000 this cycle uses.
        ++routine_reads;
        added = true;
        const std::uint64_t read = now.load();
        now = read + 1;
        target->add_action("nollard::InitInstance", 60s);
        return read;
    };
    actions_journal_watchdog watchdog("nollard", flags, environment);
    target = &watchdog;
    watchdog.attach_restart_channel(channel);
    watchdog.start_watching();
    // A few cycles, or the restart request that ends them.
    ASSERT_TRUE(eventually([&] { return routine_reads >= 4 || channel->requests() != 0; }));
    EXPECT_EQ(channel->requests(), 0);
    EXPECT_EQ(watchdog.journal_size(), 1u);
    EXPECT_TRUE(world.dumps().empty());
    EXPECT_TRUE(world.events().empty());
    for (const std::string& line : log.sink().lines()) {
        // rfind with position 0 tests for an "error|" prefix, so no error line of any kind may
        // appear.
        EXPECT_EQ(line.rfind("error|", 0), std::string::npos) << line;
    }
}

// Without a channel, both actions (elapsed 10, more than 5 and 7) are each dumped, reported and
// removed, in either order, and the routine keeps running.
TEST(ActionsJournalWatchdog, NoChannel_TwoHangedActionsEachReportedAndRemoved_WatchingGoesOn) {
    features flags;
    fake_world world;
    actions_journal_watchdog watchdog("nollard", flags, world.environment());
    watchdog.add_action("first", 5s);
    watchdog.add_action("second", 7s);
    world.now = 1010;
    watchdog.start_watching();
    ASSERT_TRUE(eventually([&] { return watchdog.journal_size() == 0; }));
    EXPECT_EQ(world.dumps().size(), 2u);
    EXPECT_THAT(world.events(),
                testing::UnorderedElementsAre(hang_event(5, "first"), hang_event(7, "second")));

    // "later" is journaled at 1010, so at 1012 it has run 2 seconds, more than its 1-second
    // timeout.
    watchdog.add_action("later", 1s);
    world.now = 1012;
    ASSERT_TRUE(eventually([&] { return world.events().size() == 3; }))
        << "watching ended after removals";
    EXPECT_EQ(world.events().back(), hang_event(1, "later"));
}

// Each case makes one call-out throw. The exception's text is logged as an error, the other
// call-out is still made, the action is still removed, and later hangs are still found.
TEST(ActionsJournalWatchdog, FailingCallOuts_AreLoggedAndTheRestStillFollows) {
    struct Case {
        bool dump_throws;
        bool event_throws;
        std::string logged;
    };
    const Case cases[] = {
        {true, false, std::string("error|") + routine + "|Dump request failed: no room for a dump"},
        {false, true,
         std::string("error|") + routine + "|Crash-report event failed: no event today"},
    };
    for (const Case& c : cases) {
        features flags;
        fake_world world;
        world.dump_throws = c.dump_throws;
        world.event_throws = c.event_throws;
        log_capture log;
        actions_journal_watchdog watchdog("nollard", flags, world.environment());
        watchdog.add_action("a", 5s);
        world.now = 1006;
        watchdog.start_watching();
        ASSERT_TRUE(eventually([&] { return watchdog.journal_size() == 0; }))
            << "the action was not removed";
        EXPECT_EQ(world.dumps().size(), 1u);
        EXPECT_EQ(world.events(), (std::vector<event_call>{hang_event(5, "a")}));
        // Rounds are independent because world, log and watchdog are all rebuilt inside the loop.
        EXPECT_EQ(log.sink().count(c.logged), 1u);
        // And the watching goes on.
        watchdog.add_action("b", 1s);
        world.now = 1008;
        EXPECT_TRUE(eventually([&] { return world.events().size() == 2; }));
    }
}

// With a channel, the first hang found gives one dump, one event and one restart request, and then
// the routine ends. Both actions stay journaled.
TEST(ActionsJournalWatchdog, WithChannel_FirstHangGivesOneRestartAndWatchingEnds) {
    features flags;
    fake_world world;
    log_capture log;
    auto channel = std::make_shared<fake_channel>();
    actions_journal_watchdog watchdog("nollard", flags, world.environment());
    watchdog.attach_restart_channel(channel);
    watchdog.add_action("first", 5s);
    watchdog.add_action("second", 5s);
    world.now = 1010;
    watchdog.start_watching();
    ASSERT_TRUE(eventually([&] { return channel->requests() == 1; }));
    ASSERT_TRUE(eventually([&] {
        return log.sink().count(std::string("debug|") + routine +
                                "|Requested restart, ending "
                                "router_journal_watchdog::watch_routine") == 1;
    }));
    // Over 50 ms the 5 ms period would give about ten cycles, so an unchanged read count shows
    // that the routine has stopped.
    const int reads = world.clock_reads;
    std::this_thread::sleep_for(50ms);  // ten periods
    EXPECT_EQ(world.clock_reads, reads) << "still watching after the restart request";
    EXPECT_EQ(channel->requests(), 1);
    EXPECT_EQ(world.dumps().size(), 1u);
    EXPECT_EQ(world.events().size(), 1u);
    EXPECT_EQ(watchdog.journal_size(), 2u) << "the actions stay, unwatched";
}

// With a debugger attached, a hang is only logged, with the elapsed time in parentheses (6 = 1006
// - 1000). There is no dump, event, restart or removal. A count of at least two shows it is logged
// again each cycle.
TEST(ActionsJournalWatchdog, DebuggerAttached_OnlyLogsEveryCycle) {
    features flags;
    fake_world world;
    world.debugger = true;
    log_capture log;
    auto channel = std::make_shared<fake_channel>();
    actions_journal_watchdog watchdog("nollard", flags, world.environment());
    watchdog.attach_restart_channel(channel);
    watchdog.add_action("a", 5s);
    world.now = 1006;
    watchdog.start_watching();
    const std::string line = std::string("error|") + routine +
                             "|Found hanged action which is in progress for more than 5 seconds "
                             "(6), path a, not firing restart due debug";
    ASSERT_TRUE(eventually([&] { return log.sink().count(line) >= 2; }));
    EXPECT_TRUE(world.dumps().empty());
    EXPECT_TRUE(world.events().empty());
    EXPECT_EQ(channel->requests(), 0);
    EXPECT_EQ(watchdog.journal_size(), 1u);
}

TEST(ActionsJournalWatchdog, StopWhileWaiting_EndsAtOnce) {
    features flags;
    fake_world world;
    log_capture log;
    // With a ten-second period, finishing in under a second shows that stop wakes the routine out
    // of its wait. Waiting for the "started" line first makes sure it is already waiting.
    auto watchdog = std::make_unique<actions_journal_watchdog>(
        "nollard", flags, world.environment(std::chrono::milliseconds(10s)));
    watchdog->start_watching();
    ASSERT_TRUE(eventually([&] {
        return log.sink().count(std::string("debug|") + routine +
                                "|router_journal_watchdog::watch_routine started") == 1;
    }));
    const auto begin = std::chrono::steady_clock::now();
    watchdog->stop();
    // Destroying the watchdog waits for the routine, so the "ended" line is written before the
    // check below.
    watchdog.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 1s);
    EXPECT_EQ(log.sink().count(std::string("debug|") + routine +
                               "|router_journal_watchdog::watch_routine ended"),
              1u);
}

TEST(ActionsJournalWatchdog, DefaultLoggerReplacedAsStartupDoes_EveryLineReachesALiveLogger) {
    // Start-up starts the watching and then replaces the default logger,
    // while the routine writes its first line; the replaced logger must stay
    // alive for a line in progress. Many rounds, so that the two meet.
    features flags;
    fake_world world;
    const log_capture restores_the_logger;
    // Every replacement logger writes to this one sink, so counts add up across rounds whichever
    // logger the routine happened to use.
    const auto sink = std::make_shared<log_lines>();
    const auto replacement = [&sink] {
        auto logger = std::make_shared<spdlog::logger>("dummy", sink);
        logger->set_level(spdlog::level::trace);
        return logger;
    };
    const std::string started =
        std::string("debug|") + routine + "|router_journal_watchdog::watch_routine started";
    const std::string ended =
        std::string("debug|") + routine + "|router_journal_watchdog::watch_routine ended";
    // The first replacement is installed before the loop, so the logger a round replaces is always
    // one of these dummy loggers. restores_the_logger puts the original back at the end.
    spdlog::set_default_logger(replacement());
#if defined(__SANITIZE_THREAD__)
    // The logging library is linked prebuilt, without ThreadSanitizer, which
    // therefore misses its reference counting: the replaced loggers are kept,
    // so that none is freed by the routine's line.
    std::vector<std::shared_ptr<spdlog::logger>> replaced;
#endif
    constexpr std::size_t rounds = 300;
    for (std::size_t round = 0; round < rounds; ++round) {
        actions_journal_watchdog watchdog("nollard", flags,
                                          world.environment(std::chrono::milliseconds(10s)));
        watchdog.start_watching();
#if defined(__SANITIZE_THREAD__)
        replaced.push_back(spdlog::default_logger());
#endif
        spdlog::set_default_logger(replacement());
        // Exactly round + 1 "started" lines means no round's first line was dropped while the
        // logger was being swapped.
        ASSERT_TRUE(eventually([&] { return sink->count(started) == round + 1; }))
            << "round " << round << ": the routine's first line is lost";
    }

    // Each watchdog is destroyed at the end of its round and logs "ended", so there is one line
    // per round.
    EXPECT_EQ(sink->count(ended), rounds);
}

// The hanging channel blocks the routine inside request_restart. stop must still return within a
// second and empty the journal.
TEST(ActionsJournalWatchdog, PeerThatNeverAnswers_DoesNotBlockStop) {
    features flags;
    fake_world world;
    auto channel = std::make_shared<fake_channel>(true);
    // The weak_ptr tracks the channel's lifetime without keeping it alive.
    std::weak_ptr<fake_channel> watched = channel;
    auto watchdog =
        std::make_unique<actions_journal_watchdog>("nollard", flags, world.environment());
    watchdog->attach_restart_channel(channel);
    watchdog->add_action("shutdown_backend", 60s);
    world.now = 1061;
    watchdog->start_watching();
    ASSERT_TRUE(eventually([&] { return channel->requests() == 1; }));

    const auto begin = std::chrono::steady_clock::now();
    watchdog->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 1s);
    EXPECT_EQ(watchdog->journal_size(), 0u);

    // Shutdown lets the channel go while the request still runs: the
    // routine's own reference keeps it alive until the call returns.
    watchdog->detach_restart_channel();
    fake_channel* raw = channel.get();
    channel.reset();
    EXPECT_FALSE(watched.expired());
    raw->release();
    watchdog.reset();  // waits for the routine
    // Destruction waits for the routine. Its reference is the last one, so the channel is freed
    // only then.
    EXPECT_TRUE(watched.expired());
}

// A channel detached before watching starts behaves as no channel: hanged actions are removed, and
// no restart is requested.
TEST(ActionsJournalWatchdog, DetachedChannel_HangedActionsAreRemovedInstead) {
    features flags;
    fake_world world;
    auto channel = std::make_shared<fake_channel>();
    actions_journal_watchdog watchdog("nollard", flags, world.environment());
    watchdog.attach_restart_channel(channel);
    watchdog.detach_restart_channel();
    watchdog.add_action("a", 5s);
    world.now = 1006;
    watchdog.start_watching();
    ASSERT_TRUE(eventually([&] { return watchdog.journal_size() == 0; }));
    EXPECT_EQ(channel->requests(), 0);
}

// This stands in for the thread starter and throws, so the job queue fails to start.
std::thread refuse_threads(std::function<void()>) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

TEST(ActionsJournalWatchdog, QueueCannotStart_LogsAndStaysEnabled) {
    features flags;
    fake_world world;
    log_capture log;
    // The failing starter is in place only during construction, and is then reset so that later
    // tests start threads normally.
    vesk::concurrent::impl::setThreadStartFunction(&refuse_threads);
    actions_journal_watchdog watchdog("nollard", flags, world.environment());
    vesk::concurrent::impl::setThreadStartFunction(nullptr);
    // Even with no queue, the watchdog stays enabled and still journals. Only start_watching
    // warns, after the constructor's error, and these two lines are the only ones logged.
    EXPECT_TRUE(watchdog.enabled());
    EXPECT_EQ(watchdog.add_action("a", 5s), 1u);
    watchdog.start_watching();
    EXPECT_EQ(log.sink().lines(),
              (std::vector<std::string>{
                  "error|vesk::router::actions_journal_watchdog::actions_journal_watchdog|"
                  "Failed to start job queue in actions_journal_watchdog",
                  "warning|vesk::router::actions_journal_watchdog::start_watching|"
                  "Failed to start watching router's requests journal"}));
}

// The scope journals through the global watchdog on construction and removes its entry on
// destruction, including while an exception unwinds it.
TEST(ActionsJournalScope, JournalsForItsLifetime_AlsoWhenLeftByAnException) {
    features flags;
    fake_world world;
    g_actionsJournalWatchdog =
        std::make_unique<actions_journal_watchdog>("nollard", flags, world.environment());
    try {
        actions_journal_scope scope("nollard::InitInstance", 60s);
        EXPECT_EQ(scope.id(), 1u);
        EXPECT_EQ(g_actionsJournalWatchdog->journal_size(), 1u);
        throw std::runtime_error("start-up failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(g_actionsJournalWatchdog->journal_size(), 0u);
    g_actionsJournalWatchdog.reset();
}

TEST(ActionsJournalScope, NoWatchdog_KeepsIdZero) {
    // This depends on every earlier test resetting the global watchdog.
    ASSERT_FALSE(g_actionsJournalWatchdog);
    actions_journal_scope scope("shutdown_backend", 60s);
    EXPECT_EQ(scope.id(), 0u);
}

// The scope holds id 1 from a watchdog that is then replaced. The new watchdog also gives id 1 to
// "b", and the scope's destruction must not remove "b".
TEST(ActionsJournalScope, WatchdogGoneBeforeTheScope_RemovesNothingElsewhere) {
    features flags;
    fake_world world;
    g_actionsJournalWatchdog =
        std::make_unique<actions_journal_watchdog>("nollard", flags, world.environment());
    {
        actions_journal_scope scope("a", 60s);
        g_actionsJournalWatchdog.reset();
        g_actionsJournalWatchdog =
            std::make_unique<actions_journal_watchdog>("nollard", flags, world.environment());
        g_actionsJournalWatchdog->add_action("b", 60s);  // id 1 in the new watchdog
    }
    EXPECT_EQ(g_actionsJournalWatchdog->journal_size(), 1u);
    g_actionsJournalWatchdog.reset();
}

}  // namespace
