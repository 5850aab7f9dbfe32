#include <quorvane/strell/monitor_listener.h>

#include <windows.h>

#include <quennic/util/caught_exception.h>
#include <quennic/util/run_loop_window.h>
#include <quennic/util/system_run_loop.h>
#include <quorvane/strell/log.h>
#include <utils/string_format.h>

namespace quorvane::strell {
namespace {

BOOL CALLBACK EnumerateMonitorsProc(HMONITOR /*monitor*/, HDC /*context*/, LPRECT rectangle,
                                    LPARAM data) {
    // Nothing may unwind into the system's enumeration.
    try {
        static_cast<std::vector<quennic::util::Rectangle>*>(reinterpret_cast<void*>(data))
            ->push_back(quennic::util::Rectangle{
                rectangle->left, rectangle->top,
                static_cast<std::uint32_t>(rectangle->right - rectangle->left),
                static_cast<std::uint32_t>(rectangle->bottom - rectangle->top)});
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

}  // namespace

void EnumerateMonitors(std::vector<quennic::util::Rectangle>& monitors) {
    EnumDisplayMonitors(nullptr, nullptr, &EnumerateMonitorsProc,
                        reinterpret_cast<LPARAM>(&monitors));
}

// The window procedure of the listener's run loop; the user data is the
// listener.
struct MonitorListenerWindow {
    static std::intptr_t WndProc(void* window, unsigned message, std::uintptr_t wParam,
                                 std::intptr_t lParam, void* userData) {
        if (message != WM_DISPLAYCHANGE) {
            return DefWindowProcA(static_cast<HWND>(window), message, wParam, lParam);
        }
        // The message's colour depth and resolution describe one monitor
        // only: the whole layout is read again.
        std::vector<quennic::util::Rectangle> monitors;
        EnumerateMonitors(monitors);
        static_cast<MonitorListener*>(userData)->Produce(
            &MonitorListenerEvents::OnMonitorListenerMonitorsChanged, monitors);
        return 0;
    }
};

MonitorListener::MonitorListener() : Thread("MonitorListener") {
    Create(NormalPriority, NoAffinity);
}

MonitorListener::~MonitorListener() {
    quennic::util::SystemRunLoop::QuitThread(*this);
}

void MonitorListener::Run() {
    try {
        // Top-level, not message-only: WM_DISPLAYCHANGE is broadcast to
        // top-level windows only.
        quennic::util::RunLoopWindow window = quennic::util::RunLoopWindow::CreateTopLevelWindow();
        quennic::util::SystemRunLoop runLoop("MonitorListener",
                                             quennic::util::RunLoop::FIFOJobExecutionPolicy{},
                                             &MonitorListenerWindow::WndProc, this, window);
        runLoop.Start();
    } catch (...) {
        QUORVANE_STRELL_LOG(
            spdlog::level::err, "MonitorListener::Run",
            utils::string::format("%s\n", quennic::util::DescribeCaughtException().c_str()));
    }
}

}  // namespace quorvane::strell
