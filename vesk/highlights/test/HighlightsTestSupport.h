/*
 * Builds display layouts for the highlight tests. Each TestMonitor becomes a MONITORINFOEXW whose
 * monitor and work rectangles are both its rect. MakeDisplays gives sys_displays a callback that
 * returns those infos, then refreshes it once so the snapshot is filled before the caller sees it.
 */
#pragma once

// Display layouts for the highlight tests: a snapshot over given monitor
// rectangles, refreshed once.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include <vesk/util/sys_displays.h>

namespace Highlights::Testing {

struct TestMonitor {
    RECT rect;
    int displayNumber;
};

inline MONITORINFOEXW MonitorInfo(const TestMonitor& monitor) {
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    info.rcMonitor = monitor.rect;
    info.rcWork = monitor.rect;
    const std::wstring name = L"\\\\.\\DISPLAY" + std::to_wstring(monitor.displayNumber);
    // copy writes no terminator, but info was zero-filled, so the rest of szDevice ends the name;
    // for display 1 the name is 12 characters.
    name.copy(info.szDevice, name.size());
    return info;
}

inline std::shared_ptr<vesk::util::sys_displays> MakeDisplays(std::vector<TestMonitor> monitors) {
    // The monitors vector is captured by value, so the callback keeps its own copy after this call
    // returns.
    auto displays = std::make_shared<vesk::util::sys_displays>([monitors] {
        std::vector<MONITORINFOEXW> infos;
        for (const TestMonitor& monitor : monitors) {
            infos.push_back(MonitorInfo(monitor));
        }
        return infos;
    });
    displays->refresh();
    return displays;
}

}  // namespace Highlights::Testing
