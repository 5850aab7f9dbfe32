// The process's edges, over the Windows desktop and the two listener
// singletons; kept apart from the portable rest of the class.

#include <quorvane/strell/edges.h>
#include <quorvane/strell/monitor_listener.h>
#include <quorvane/strell/mouse_listener.h>
#include <quorvane/strell/system_desktop.h>

namespace quorvane::strell {

Edges::Edges()
    : Edges(GetProcessDesktop(), *MonitorListener::GetInstance(), *MouseListener::GetInstance()) {}

}  // namespace quorvane::strell
