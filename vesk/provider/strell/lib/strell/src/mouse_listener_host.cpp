// Without Windows there is no raw input to read: the own thread only says
// so. The pointer is fed from outside, as in the Windows process.

#include <quorvane/strell/mouse_listener.h>

namespace quorvane::strell {

void MouseListener::Run() {
    QUORVANE_STRELL_LOG(spdlog::level::err, "MouseListener::Run",
                        "Raw mouse input is not available on this platform.\n");
}

void MouseListener::StopOwnThread() {
    Join();
}

}  // namespace quorvane::strell
