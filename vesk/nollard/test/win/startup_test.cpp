/*
 * Tests process start-up and back-end shutdown against a watchdog that runs on a fake clock, so
 * any journalled action is reported as hanged at its next look, and every report is kept in a
 * shared HangRecord. Each test either runs InitInstance or builds a restart channel by hand, then
 * checks the process globals, the windows found by name and the recorded reports. SetUp must
 * create the flag set and the watchdog before any of this runs. TearDown calls shutdown_backend
 * and clears the main window, the tracker and the instance mapping whether or not the test already
 * did, then puts the default logger back.
 */
#include <nollard/win/startup.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <nollard/win/instance_mapping.h>
#include <nollard/win/main_window.h>
#include <nollard/win/process_globals.h>
#include <nollard/win/tracker.h>
#include <vesk/diagnostic/component_type.h>
#include <vesk/router/actions_journal_watchdog.h>
#include <vesk/util/feature_flag_keys.h>

namespace {

using namespace Nollard;
using vesk::router::g_actionsJournalWatchdog;
namespace keys = vesk::util::feature_flags::keys;

// The title of this process's restart-channel window; the tests look it up with FindWindowW to
// tell whether the channel exists.
const wchar_t kOwnRestartWindow[] = L"quorvane.tessaro.component_2";

// The hanged actions the watchdog reports: (timeout, path).
struct HangRecord {
    // Guards hangs between the watchdog's report callback and the test's checks.
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> hangs;
    // Manual-reset and unsignalled at first: once any report sets it, it stays set, and every
    // later wait on it returns at once.
    HANDLE reported = CreateEventW(nullptr, TRUE, FALSE, nullptr);

    ~HangRecord() { CloseHandle(reported); }
    // True if any recorded report has exactly this timeout and path; the order of the reports does
    // not matter.
    bool Has(int timeout, const std::string& path) {
        std::lock_guard<std::mutex> hold(mutex);
        for (const auto& hang : hangs) {
            if (hang.first == timeout && hang.second == path) {
                return true;
            }
        }
        return false;
    }
};

// The process's flag set and a watchdog whose clock leaps 61 seconds at every
// reading and which looks every 5 ms: every journalled action is reported as
// hanged at the next look, with its path and its timeout.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousLogger = spdlog::default_logger();
        g_featureFlags = std::make_unique<vesk::util::feature_flags::features>();
        vesk::router::watchdog_environment environment;
        // Each reading adds 61 to the counter and returns the new value: 1061, then 1122, and so
        // on. Any two readings are therefore 61 seconds apart, one more than the 60-second
        // timeouts the tests expect.
        environment.now_seconds = [this] { return clock.fetch_add(61) + 61; };
        environment.debugger_present = [] { return false; };
        environment.period = std::chrono::milliseconds(5);
        // Never produces a dump; the tests check only what report_event records.
        environment.request_dump = [](const std::string&, const std::string&, bool, bool) {
            return false;
        };
        // The hang is stored under the lock before the event is set, so a thread released by the
        // event will find the entry.
        environment.report_event = [this](int, const char*, const char*, int timeout,
                                          const char* path) {
            {
                std::lock_guard<std::mutex> hold(record.mutex);
                record.hangs.emplace_back(timeout, path);
            }
            SetEvent(record.reported);
        };
        g_actionsJournalWatchdog = std::make_unique<vesk::router::actions_journal_watchdog>(
            "nollard", *g_featureFlags, environment);
        g_actionsJournalWatchdog->start_watching();
        RegisterMainWindowClass(GetModuleHandleW(nullptr));
    }

    void TearDown() override {
        // Runs first, while a test may still have a restarter and a watchdog. The later steps
        // clear the main window, the tracker and the mapping, so the next test starts without
        // them.
        shutdown_backend();
        if (g_mainWindow != nullptr && IsWindow(g_mainWindow)) {
            DestroyWindow(g_mainWindow);
        }
        g_mainWindow = nullptr;
        EXPECT_TRUE(StopTracker(5000));
        g_instanceMapping.reset();
        // Empties this thread's queue, so no leftover message reaches a window of the next test.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        // A losing start replaces the default logger, so the one saved in SetUp is restored here.
        spdlog::set_default_logger(previousLogger);
    }

    std::atomic<std::uint64_t> clock{1000};
    HangRecord record;
    std::shared_ptr<spdlog::logger> previousLogger;
};

// The losing start: journalled as "nollard::InitInstance" for 60 seconds,
// four looks one second apart, and nothing published.
TEST_F(StartupTest, AnotherInstance_JournalledLooksFourTimesPublishesNothing) {
    // Turned on so that a missing restart channel below comes from the lost start, not from the
    // flag.
    g_featureFlags->set(keys::components_restart_enabled, true);
    // Claims the instance mapping first, so InitInstance finds it taken and loses.
    UniqueHandle firstInstance;
    ASSERT_EQ(CreateInstanceMapping(GetInstanceMappingName(), firstInstance),
              InstanceClaim::claimed);
    // No main window may exist yet, or one found later could not be told apart from a window the
    // losing start made.
    ASSERT_EQ(FindWindowW(L"VESK_NOLLARD", nullptr), nullptr);

    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(InitInstance(GetModuleHandleW(nullptr), SW_SHOWDEFAULT), 0);
    const auto took = std::chrono::steady_clock::now() - begin;

    // Four looks with three one-second gaps between them take about 3000 ms; the bounds 2900 and
    // 4500 leave room for timer slack.
    EXPECT_GE(took, std::chrono::milliseconds(2900));
    EXPECT_LT(took, std::chrono::milliseconds(4500));
    // Each clock reading leaps 61 seconds, so the journalled start counts as past its 60 seconds.
    EXPECT_TRUE(record.Has(60, "nollard::InitInstance"));
    EXPECT_EQ(g_mainWindow, nullptr);
    EXPECT_FALSE(g_instanceMapping);
    EXPECT_EQ(TrackerWindow(), nullptr);
    EXPECT_EQ(g_processRestarter, nullptr) << "a losing start has no restart channel";
    EXPECT_EQ(FindWindowW(nullptr, kOwnRestartWindow), nullptr);
    // The losing start leaves a logger named dummy as the default.
    EXPECT_EQ(spdlog::default_logger()->name(), "dummy");
}

TEST_F(StartupTest, FirstInstance_HiddenWindowTrackerAndRestartChannel) {
    g_featureFlags->set(keys::components_restart_enabled, true);
    // 1 marks the winning start; its main window exists but is not visible.
    EXPECT_EQ(InitInstance(GetModuleHandleW(nullptr), SW_SHOWDEFAULT), 1);
    ASSERT_NE(g_mainWindow, nullptr);
    EXPECT_EQ(FindWindowW(L"VESK_NOLLARD", nullptr), g_mainWindow);
    EXPECT_FALSE(IsWindowVisible(g_mainWindow));
    EXPECT_TRUE(g_instanceMapping);
    EXPECT_NE(TrackerWindow(), nullptr);
    ASSERT_NE(g_processRestarter, nullptr);
    EXPECT_NE(FindWindowW(nullptr, kOwnRestartWindow), nullptr);

    // Releases the restarter, the watchdog and the flag set, and the channel's window goes with
    // them.
    shutdown_backend();
    EXPECT_EQ(g_processRestarter, nullptr);
    EXPECT_EQ(g_actionsJournalWatchdog, nullptr);
    EXPECT_EQ(g_featureFlags, nullptr);
    EXPECT_EQ(FindWindowW(nullptr, kOwnRestartWindow), nullptr);
}

TEST_F(StartupTest, RestartFlagOff_NoChannel) {
    // The restart flag keeps its value from the fresh flag set made in SetUp, and with it no
    // channel is made.
    EXPECT_EQ(InitInstance(GetModuleHandleW(nullptr), SW_SHOWDEFAULT), 1);
    EXPECT_EQ(g_processRestarter, nullptr);
    EXPECT_EQ(FindWindowW(nullptr, kOwnRestartWindow), nullptr);
}

// Shutdown journals itself while it stops the restart channel: a channel
// that is busy serving a request holds shutdown up, and the watchdog, still
// watching, reports "shutdown_backend" with its 60 seconds.
TEST_F(StartupTest, Shutdown_JournalledWhileTheChannelStops) {
    // Manual-reset, so it stays set once kill has been entered.
    const HANDLE killEntered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    vesk::diagnostic::restarter_platform platform;
    platform.now = [] { return std::int64_t{17'000'000'000'000'000}; };
    // Runs while the channel serves the restart request. It signals that it has started, then
    // blocks until the watchdog reports something, for at most 10 seconds.
    platform.kill = [&](const std::string&) {
        SetEvent(killEntered);
        // Busy until the watchdog has reported the shutdown (or 10 s).
        WaitForSingleObject(record.reported, 10000);
        return std::vector<std::uint32_t>{};
    };
    platform.start = [](const std::string&) { return true; };
    platform.install_directory = [] { return std::string(R"(C:\Program Files\VeskTessaro)"); };
    g_processRestarter = std::make_shared<vesk::diagnostic::ProcessRestarter>(
        vesk::diagnostic::component_type::nollard, platform);
    ASSERT_TRUE(g_processRestarter->listen_channel());
    g_actionsJournalWatchdog->attach_restart_channel(g_processRestarter);
    const HWND channel = FindWindowW(nullptr, kOwnRestartWindow);
    ASSERT_NE(channel, nullptr);
    // Asks the channel to restart the agent component; serving the request enters kill, which
    // blocks.
    ASSERT_TRUE(PostMessageW(channel, vesk::diagnostic::WM_RESTART_COMPONENT,
                             static_cast<WPARAM>(vesk::diagnostic::component_type::agent), 0));
    // Makes sure the channel is busy inside kill before shutdown starts; without this wait,
    // shutdown might stop an idle channel and never be held up.
    ASSERT_EQ(WaitForSingleObject(killEntered, 5000), WAIT_OBJECT_0);

    // Blocks while the channel is busy. kill returns once the watchdog reports during the
    // journalled shutdown, or after 10 seconds.
    shutdown_backend();
    // Fails if kill ran out its 10 seconds without the watchdog reporting the shutdown.
    EXPECT_TRUE(record.Has(60, "shutdown_backend"));
    EXPECT_EQ(g_processRestarter, nullptr);
    EXPECT_EQ(g_actionsJournalWatchdog, nullptr);
    EXPECT_EQ(g_featureFlags, nullptr);
    EXPECT_EQ(FindWindowW(nullptr, kOwnRestartWindow), nullptr);
    CloseHandle(killEntered);
}

}  // namespace
