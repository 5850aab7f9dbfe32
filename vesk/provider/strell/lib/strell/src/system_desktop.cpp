/*
 * Supplies the process's Desktop: the installed one if set, otherwise a lazily created
 * SystemDesktop that forwards to monitor enumeration and to the Cursor and Keyboard singletons.
 */
#include <quorvane/strell/system_desktop.h>

#include <quorvane/strell/cursor.h>
#include <quorvane/strell/keyboard.h>
#include <quorvane/strell/monitor_listener.h>

#include <atomic>

namespace quorvane::strell {
namespace {

std::atomic<Desktop*> installedDesktop{nullptr};

}  // namespace

SystemDesktop& SystemDesktop::Get() {
    // Never destroyed: the edges' worker may read it while the process exits.
    static SystemDesktop* const desktop = new SystemDesktop();
    return *desktop;
}

void SystemDesktop::EnumerateMonitors(std::vector<quennic::util::Rectangle>& monitors) {
    quorvane::strell::EnumerateMonitors(monitors);
}

quennic::util::Point SystemDesktop::GetCursorPosition() {
    return Cursor::GetInstance()->GetPosition();
}

bool SystemDesktop::IsCtrlKeyDown() {
    return Keyboard::GetInstance()->IsCtrlKeyDown();
}

Desktop& GetProcessDesktop() {
    if (Desktop* installed = installedDesktop.load(std::memory_order_acquire)) {
        return *installed;
    }
    return SystemDesktop::Get();
}

// Swaps in a desktop without taking ownership and answers the previous one, so a caller can
// restore it; installing null falls back to SystemDesktop.
Desktop* InstallProcessDesktop(Desktop* desktop) noexcept {
    return installedDesktop.exchange(desktop, std::memory_order_acq_rel);
}

}  // namespace quorvane::strell
