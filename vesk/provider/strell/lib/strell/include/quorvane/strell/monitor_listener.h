#pragma once

#include <cstdint>
#include <vector>

#include <quennic/util/geometry.h>
#include <quennic/util/producer.h>
#include <quennic/util/ref_counted.h>
#include <quennic/util/singleton.h>
#include <quennic/util/thread.h>
#include <quorvane/strell/monitor_listener_events.h>

namespace quorvane::strell {

// Appends {left, top, right - left, bottom - top} of every monitor, in the
// order in which the system enumerates them. A failed enumeration leaves
// what the enumeration delivered until then. (Windows only.)
void EnumerateMonitors(std::vector<quennic::util::Rectangle>& monitors);

// Watches the monitor layout: a thread "MonitorListener" runs a window-message
// loop over a hidden top-level window (WM_DISPLAYCHANGE is broadcast to
// top-level windows only) and produces OnMonitorListenerMonitorsChanged with
// all monitor rectangles for every WM_DISPLAYCHANGE, whatever changed.
// (Windows only.)
class MonitorListener : public quennic::util::Thread,
                        public quennic::util::Singleton<MonitorListener>,
                        public quennic::util::Producer<MonitorListenerEvents>,
                        public virtual quennic::util::RefCounted {
public:
    // Starts the thread.
    MonitorListener();
    // Ends the thread's loop and waits for it.
    ~MonitorListener() override;

protected:
    void Run() override;
};

}  // namespace quorvane::strell
