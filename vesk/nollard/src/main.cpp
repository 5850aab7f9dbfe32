// vesktessaro_nollard.exe: the suite's input and overlay process.

#include <windows.h>

#include <cstdlib>

#include <vesk/util/dump_child.h>

#include <nollard/win/main_window.h>
#include <nollard/win/process_globals.h>
#include <nollard/win/startup.h>
#include <quorvane/nollard/edges_hits_processor.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int show) {
    using namespace Nollard;
    // Started by ourselves to write a dump of the parent process: do that and
    // nothing else (no flags, no watchdog, no window, no instance check).
    if (const auto code = vesk::util::platform::run_dump_child_if_requested(__argc, __wargv)) {
        return *code;
    }
    try {
        LoadFeatureFlags();
        StartWatchdog();
        // The title stays empty: the executable has no string table.
        LoadStringW(instance, kTitleString, g_windowTitle, static_cast<int>(kNameBufferLength));
        RegisterMainWindowClass(instance);
        if (InitInstance(instance, show) == 0) {
            shutdown_backend();
            EndTracker(0);
            ExitProcess(0);
        }
        // Edge hits reach the registered windows from here on.
        Quorvane::Nollard::edges_hits.start();
        const int exitCode = RunMessageLoop(instance);
        shutdown_backend();
        EndTracker(exitCode);
        return exitCode;
    } catch (...) {
        // Only running out of memory gets here. Ending at once leaves the
        // statics alone, which the tracker thread may still be using.
        ExitProcess(1);
    }
}
