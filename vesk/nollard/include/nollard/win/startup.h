#pragma once

// The life of the process: start-up, the message loop and shutdown, in the
// order the entry function runs them.

#include <windows.h>

#include <chrono>

namespace Nollard {

// How long start-up and shutdown may take before the watchdog acts.
constexpr std::chrono::seconds kStartupLimit{60};
constexpr std::chrono::seconds kShutdownLimit{60};
// How often a second instance looks for the first one's window, and how long
// it waits between two looks.
constexpr int kInstanceWindowLookups = 4;
constexpr DWORD kInstanceWindowLookupPauseMs = 1000;
// How long the end of the process waits for the tracker thread.
constexpr DWORD kTrackerStopTimeoutMs = 5000;

// Creates the flag set (when empty) and fills it from the list files, then
// from the cached document.
void LoadFeatureFlags();
// Creates the watchdog "nollard" (when empty) and starts its watching.
void StartWatchdog();
// Installs the process-wide default logger: "dummy", over a sink that drops
// everything.
void InstallDummyLogger();
// With "components_restart_enabled": creates and starts the restart channel
// and attaches it to the watchdog.
void StartRestartChannel();

// Start-up. 0 when it failed (another instance runs, or the main window
// could not be made); otherwise the tracker's recorded error, or 1.
int InitInstance(HINSTANCE instance, int show);

// Dispatches messages until WM_QUIT and returns its exit code.
int RunMessageLoop(HINSTANCE instance);

// Stops and deletes the restart channel, the watchdog and the flag set,
// journalled as "shutdown_backend".
void shutdown_backend();

// Stops the tracker before the objects it uses go with the process's
// statics. When it does not stop in time the process ends at once with
// exitCode, so that nothing is destroyed under its feet.
void EndTracker(int exitCode);

}  // namespace Nollard
