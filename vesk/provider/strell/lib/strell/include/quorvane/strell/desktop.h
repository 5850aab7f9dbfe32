#pragma once

#include <vector>

#include <quennic/util/geometry.h>

namespace quorvane::strell {

// What the Strell edges read of the desktop: the monitor layout, the pointer
// position and the Ctrl keys. The system's desktop reads Windows
// (SystemDesktop); tests put a scripted one in its place.
class Desktop {
public:
    virtual ~Desktop() = default;

    // Appends one rectangle per monitor, in the system's order.
    virtual void EnumerateMonitors(std::vector<quennic::util::Rectangle>& monitors) = 0;
    // The pointer position in screen pixels; (0, 0) when it cannot be read.
    virtual quennic::util::Point GetCursorPosition() = 0;
    virtual bool IsCtrlKeyDown() = 0;
};

}  // namespace quorvane::strell
