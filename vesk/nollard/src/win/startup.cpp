#include <nollard/win/startup.h>

#include <exception>
#include <memory>
#include <string>

#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <nollard/startup_deadlock.h>
#include <nollard/win/instance_mapping.h>
#include <nollard/win/main_window.h>
#include <nollard/win/process_globals.h>
#include <nollard/win/tracker.h>
#include <utils/string_format.h>
#include <vesk/router/actions_journal_scope.h>
#include <vesk/router/actions_journal_watchdog.h>
#include <vesk/util/feature_flag_keys.h>
#include <vesk/util/feature_flags_loader.h>
#include <vesk/util/suite_files.h>

#include "log.h"

namespace Nollard {

namespace keys = vesk::util::feature_flags::keys;
using vesk::router::g_actionsJournalWatchdog;

namespace {

const std::string kWatchdogName = "nollard";
const std::string kStartupAction = "nollard::InitInstance";
const std::string kShutdownAction = "shutdown_backend";
const std::string kLoggerName = "dummy";

bool FlagEnabled(const std::string& key) {
    return g_featureFlags && g_featureFlags->is_enabled(key, false);
}

// The first instance's window, looked for a few times while it may still be
// starting; what is found does not change the outcome.
void LookForFirstInstanceWindow() {
    for (int look = 1; look <= kInstanceWindowLookups; ++look) {
        if (FindWindowW(g_windowClassName, nullptr) != nullptr) {
            return;
        }
        if (look < kInstanceWindowLookups) {
            Sleep(kInstanceWindowLookupPauseMs);
        }
    }
}

void CreateMainWindow(HINSTANCE instance) {
    g_mainWindow =
        CreateWindowExW(0, g_windowClassName, g_windowTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0,
                        CW_USEDEFAULT, 0, nullptr, nullptr, instance, nullptr);
}

void SimulateStartupDeadlockWhenAsked() {
    if (!FlagEnabled(keys::simulate_startup_deadlock_nollard_enabled)) {
        return;
    }
    const bool exitAfterTwoMinutes = FlagEnabled(keys::exit_deadlock_after_two_mins);
    SimulateStartupDeadlock(exitAfterTwoMinutes, DeadlockClock::System());
}

}  // namespace

void LoadFeatureFlags() {
    namespace flags = vesk::util::feature_flags;
    if (!g_featureFlags) {
        g_featureFlags = std::make_unique<flags::features>();
    }
    flags::list_loader(*g_featureFlags, flags::list_file_name).load();
    flags::json_loader(*g_featureFlags).load(vesk::util::platform::features_cache_path());
}

void StartWatchdog() {
    if (!g_actionsJournalWatchdog) {
        g_actionsJournalWatchdog = std::make_unique<vesk::router::actions_journal_watchdog>(
            kWatchdogName, *g_featureFlags);
    }
    g_actionsJournalWatchdog->start_watching();
}

void InstallDummyLogger() {
    spdlog::set_default_logger(std::make_shared<spdlog::logger>(
        kLoggerName, std::make_shared<spdlog::sinks::null_sink_st>()));
}

void StartRestartChannel() {
    if (!FlagEnabled(keys::components_restart_enabled)) {
        return;
    }
    try {
        if (!g_processRestarter) {
            g_processRestarter = std::make_shared<vesk::diagnostic::ProcessRestarter>(
                vesk::diagnostic::component_type::nollard);
        }
        g_processRestarter->listen_channel();
        if (g_actionsJournalWatchdog) {
            g_actionsJournalWatchdog->attach_restart_channel(g_processRestarter);
        }
    } catch (const std::exception& error) {
        // Start-up goes on; only the restarts are lost.
        NOLLARD_LOG(spdlog::level::err, "Nollard::StartRestartChannel",
                    utils::string::format("Failed to start the restart channel: %s", error.what()));
    }
}

int InitInstance(HINSTANCE instance, int /*show*/) {
    // Everything below, the deadlock simulation included, counts against the limit.
    const vesk::router::actions_journal_scope journal(kStartupAction, kStartupLimit);
    InstallDummyLogger();
    g_instance = instance;

    // One step decides between two starts at the same moment. The loser
    // publishes nothing: no restart window, no restart registration, no
    // main window.
    switch (CreateInstanceMapping(GetInstanceMappingName(), g_instanceMapping)) {
        case InstanceClaim::anotherInstance:
            LookForFirstInstanceWindow();
            return 0;
        case InstanceClaim::unavailable:
            // Carries on without protection against later starts.
        case InstanceClaim::claimed:
            break;
    }

    // Before the deadlock simulation, so that the watchdog can ask for a restart.
    StartRestartChannel();
    RegisterApplicationRestart(nullptr, RESTART_NO_PATCH | RESTART_NO_REBOOT);

    CreateMainWindow(instance);
    if (g_mainWindow == nullptr) {
        return 0;
    }
    AdmitRequestMessages(g_mainWindow);
    ShowWindow(g_mainWindow, SW_HIDE);
    UpdateWindow(g_mainWindow);

    // Without a tracker the process still serves requests.
    const DWORD trackerError = StartTracker();

    SimulateStartupDeadlockWhenAsked();
    return trackerError != 0 ? static_cast<int>(trackerError) : 1;
}

int RunMessageLoop(HINSTANCE instance) {
    // The executable has no accelerator table: nothing is ever translated.
    const HACCEL accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(kAcceleratorResource));
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!TranslateAcceleratorW(message.hwnd, accelerators, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return static_cast<int>(message.wParam);
}

void shutdown_backend() {
    std::uint64_t action = 0;
    if (g_actionsJournalWatchdog) {
        action = g_actionsJournalWatchdog->add_action(kShutdownAction, kShutdownLimit);
    }
    if (g_processRestarter) {
        // The watchdog lets go first, so that it never asks a stopped channel.
        if (g_actionsJournalWatchdog) {
            g_actionsJournalWatchdog->detach_restart_channel();
        }
        g_processRestarter->stop_listening();
        g_processRestarter.reset();
    }
    if (g_actionsJournalWatchdog) {
        g_actionsJournalWatchdog->remove_action(action);
        g_actionsJournalWatchdog->stop();
        g_actionsJournalWatchdog.reset();
    }
    g_featureFlags.reset();
}

void EndTracker(int exitCode) {
    if (!StopTracker(kTrackerStopTimeoutMs)) {
        ExitProcess(static_cast<UINT>(exitCode));
    }
}

}  // namespace Nollard
