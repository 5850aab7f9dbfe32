#pragma once

#include <vector>

#include <quennic/util/geometry.h>
#include <quennic/util/ref_counted.h>

namespace quorvane::strell {

// Events of the monitor listener.
struct MonitorListenerEvents : virtual quennic::util::RefCounted {
    // The display layout may have changed: the rectangles of all monitors,
    // in the order in which the system enumerates them.
    virtual void OnMonitorListenerMonitorsChanged(
        const std::vector<quennic::util::Rectangle>& /*monitors*/) {}
};

}  // namespace quorvane::strell
