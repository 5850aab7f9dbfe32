#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include <quennic/util/geometry.h>
#include <quennic/util/producer.h>
#include <quennic/util/ref_counted.h>
#include <quennic/util/singleton.h>
#include <quennic/util/thread.h>
#include <quennic/util/time_value.h>
#include <quorvane/strell/global_info.h>
#include <quorvane/strell/log.h>
#include <quorvane/strell/mouse_event.h>
#include <quorvane/strell/weighted_average.h>

namespace quorvane::strell {

// Turns pointer positions into pointer moves with a smoothed velocity and
// produces one MouseEvent per move for its subscribers (the Strell edges).
//
// Fed from outside (the process core's tracker thread calls OnMouseMove for
// every raw mouse input) when the global state says so at construction;
// otherwise it starts a thread "MouseListener" that registers for raw mouse
// input itself (Windows only) and feeds OnMouseMove from there.
//
// OnMouseMove takes no lock: all calls must come from one thread at a time.
class MouseListener : public quennic::util::Singleton<MouseListener>,
                      public quennic::util::Thread,
                      public quennic::util::Producer<MouseListenerEvents>,
                      public virtual quennic::util::RefCounted {
public:
    MouseListener() : Thread("MouseListener") {
        if (GlobalInfo::GetInstance()->IsExternalMouseListener()) {
            QUORVANE_STRELL_LOG(spdlog::level::info, "MouseListener::MouseListener",
                                "The external mouse listener is enabled.");
        } else {
            Create(NormalPriority, NoAffinity);
        }
    }

    // Ends the own raw-input thread, if one runs, before the members go.
    ~MouseListener() override { StopOwnThread(); }

    // One reported pointer position at a time (UTC, as the system clock
    // gives it). Produces a MouseEvent when the position changed since the
    // last accepted report.
    void OnMouseMove(const quennic::util::Point& position, const quennic::util::TimeSpec& time) {
        const std::int64_t elapsed = time.Since(lastTime).ToMicroseconds();
        if (elapsed <= 0) {
            // The very first report only starts the clock and the position:
            // measured from the screen origin instead, it would look like a
            // jump across the screen within a few milliseconds.
            if (lastTime.IsInfinite()) {
                lastPosition = position;
            }
            lastTime = time;
            return;
        }
        const Offset delta{Clamp(static_cast<std::int64_t>(position.x) - lastPosition.x),
                           Clamp(static_cast<std::int64_t>(position.y) - lastPosition.y)};
        const Offset velocity{AxisVelocity(delta.x, lastDelta.x, xVelocity, elapsed),
                              AxisVelocity(delta.y, lastDelta.y, yVelocity, elapsed)};
        if (delta.x != 0 || delta.y != 0) {
            Produce(&MouseListenerEvents::OnMouseListenerMouseEvent,
                    MouseEvent{position, velocity, time});
        }
        lastPosition = position;
        lastDelta = delta;
        lastTime = time;
    }

    // An average velocity as a whole number: rounded half away from zero and
    // held to the 32-bit range.
    static std::int32_t RoundVelocity(float average) noexcept {
        if (std::isnan(average)) {
            return 0;
        }
        const double value = average;
        const double rounded = value > 0 ? std::trunc(value + 0.5) : -std::trunc(0.5 - value);
        if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
            return std::numeric_limits<std::int32_t>::max();
        }
        if (rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
            return std::numeric_limits<std::int32_t>::min();
        }
        return static_cast<std::int32_t>(rounded);
    }

protected:
    // The own raw-input thread (Windows; elsewhere it logs that raw input is
    // not available and ends).
    void Run() override;

private:
    static std::int32_t Clamp(std::int64_t value) noexcept {
        if (value > std::numeric_limits<std::int32_t>::max()) {
            return std::numeric_limits<std::int32_t>::max();
        }
        if (value < std::numeric_limits<std::int32_t>::min()) {
            return std::numeric_limits<std::int32_t>::min();
        }
        return static_cast<std::int32_t>(value);
    }

    // A reversal (the displacement changed sign) stops the axis: velocity 0
    // and an empty ring. A displacement of 0 is no reversal; it adds a
    // sample 0.
    static std::int32_t AxisVelocity(std::int32_t delta, std::int32_t previousDelta,
                                     WeightedAverage& ring, std::int64_t elapsedMicroseconds) {
        if ((delta > 0 && previousDelta < 0) || (delta < 0 && previousDelta > 0)) {
            ring.Clear();
            return 0;
        }
        const float sample =
            static_cast<float>(delta) * 1000000.0f / static_cast<float>(elapsedMicroseconds);
        return RoundVelocity(ring.Add(sample));
    }

    void StopOwnThread();

    quennic::util::Point lastPosition;
    Offset lastDelta;
    quennic::util::TimeSpec lastTime = quennic::util::TimeSpec::Infinite();
    WeightedAverage xVelocity;
    WeightedAverage yVelocity;

    friend struct MouseListenerRawInput;
};

}  // namespace quorvane::strell
