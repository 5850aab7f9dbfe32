#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_set>

#include <listener_windows/bounded_window_set.h>
#include <nollard/request.h>
#include <nollard/tracker_platform.h>

namespace Nollard {

// One set of listener windows (no duplicates, no order). Not locked itself:
// every user holds the process's listener lock around each operation, so
// that registration on the main thread and the tracker's walks never overlap.
class ListenerSet {
public:
    // Adds the window; one already present stays once. A full set
    // (kMaxListenerWindows) first drops the windows that no longer exist;
    // when it is still full the window is refused: false.
    bool Insert(WindowHandle window, WindowPoster& windows);
    // Removes the window if present.
    void Erase(WindowHandle window);
    bool Contains(WindowHandle window) const;
    std::size_t Size() const noexcept { return windows_.size(); }

    // Posts message to every live window when post is true, and in any case
    // drops the windows that no longer exist, so that a listener destroyed
    // without unregistering leaves at the first walk after its end.
    void Walk(WindowPoster& windows, bool post, std::uint32_t message, std::uint64_t wparam,
              std::uint64_t lparam);

private:
    std::unordered_set<WindowHandle> windows_;
};

// A register or unregister request: under lock, and only for a live window
// (an unregister for a dead window leaves it to the next walk). False only
// when a registration was refused because the set is full.
bool ApplyRegistration(std::mutex& lock, ListenerSet& set, WindowPoster& windows,
                       WindowHandle window, bool add);

// Where the edge-hit listener windows are kept: the Strell edge-hit bridge,
// which guards them with a lock of its own.
class EdgeHitWindows {
public:
    virtual ~EdgeHitWindows() = default;
    virtual void Add(WindowHandle window) = 0;
    virtual void Remove(WindowHandle window) = 0;
};

// An edge-hit register or unregister request, like the others: under lock,
// and only for a live window. The bridge takes its own lock inside, so the
// listener lock always comes first.
void ApplyEdgeHitRegistration(std::mutex& lock, EdgeHitWindows& bridge, WindowPoster& windows,
                              WindowHandle window, bool add);

}  // namespace Nollard
