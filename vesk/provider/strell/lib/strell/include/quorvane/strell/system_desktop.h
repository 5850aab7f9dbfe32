#pragma once

#include <quorvane/strell/desktop.h>

namespace quorvane::strell {

// The desktop as Windows reports it: EnumerateMonitors, the process-wide
// Cursor and Keyboard. (Windows only.)
class SystemDesktop : public Desktop {
public:
    // The one process-wide instance, never destroyed.
    static SystemDesktop& Get();

    void EnumerateMonitors(std::vector<quennic::util::Rectangle>& monitors) override;
    quennic::util::Point GetCursorPosition() override;
    bool IsCtrlKeyDown() override;
};

// The desktop that the process's Edges read: the system's, unless a test
// installed another. (Windows only.)
Desktop& GetProcessDesktop();

// Test seam: makes desktop the process's (nullptr restores the system's) and
// returns the one it replaces. The process's Edges take the desktop when
// they are created, so install it before; the caller keeps it alive for as
// long as they may read it. (Under Wine a process cannot place the pointer
// itself, so tests script where it is.)
Desktop* InstallProcessDesktop(Desktop* desktop) noexcept;

}  // namespace quorvane::strell
