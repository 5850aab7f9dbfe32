#pragma once

// What the listener sets and the raw-input dispatcher need of the windowing
// system, behind small interfaces so that their logic runs with fakes.

#include <cstdint>

#include <nollard/request.h>

namespace Nollard {

// Liveness of windows and posting to them.
class WindowPoster {
public:
    virtual ~WindowPoster() = default;
    // IsWindow: whether the handle names an existing window.
    virtual bool IsLiveWindow(WindowHandle window) = 0;
    // PostMessageW; a failure (a full queue) is not reported.
    virtual void Post(WindowHandle window, std::uint32_t message, std::uint64_t wparam,
                      std::uint64_t lparam) = 0;
};

// Everything the raw-input dispatcher asks of the system, on the tracker
// thread.
class TrackerPlatform : public WindowPoster {
public:
    // GetKeyState(virtualKey) & 1 on the calling thread.
    virtual bool IsKeyToggled(std::uint16_t virtualKey) = 0;
    // Whether the foreground window belongs to a console or terminal program.
    virtual bool IsForegroundTerminal() = 0;
    // Hands the current pointer position and time to the Strell mouse
    // listener, which works out the pointer's velocity for the edge-hit
    // detection. Returns at once: the detection runs on Strell's own queues.
    virtual void FeedMouseListener() = 0;
};

}  // namespace Nollard
