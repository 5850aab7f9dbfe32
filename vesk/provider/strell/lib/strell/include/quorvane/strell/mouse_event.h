#pragma once

#include <cstdint>

#include <quennic/util/geometry.h>
#include <quennic/util/ref_counted.h>
#include <quennic/util/time_value.h>

namespace quorvane::strell {

// Two signed 32-bit components along x and y: a displacement in pixels or a
// velocity in pixels per second, positive toward larger coordinates (right,
// down).
struct Offset {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend constexpr bool operator==(const Offset& a, const Offset& b) noexcept {
        return a.x == b.x && a.y == b.y;
    }
};

// One pointer move.
struct MouseEvent {
    quennic::util::Point position;      // where the pointer was, in screen pixels
    Offset velocity;                    // pixels per second
    quennic::util::TimeSpec timestamp;  // when the move was reported
};

// Events of the mouse listener.
struct MouseListenerEvents : virtual quennic::util::RefCounted {
    virtual void OnMouseListenerMouseEvent(const MouseEvent& /*event*/) {}
};

}  // namespace quorvane::strell
