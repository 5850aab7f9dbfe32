#include <nollard/listener_set.h>

namespace Nollard {

bool ListenerSet::Insert(WindowHandle window, WindowPoster& windows) {
    return InsertBounded(windows_, window,
                         [&windows](WindowHandle w) { return windows.IsLiveWindow(w); });
}

void ListenerSet::Erase(WindowHandle window) {
    windows_.erase(window);
}

bool ListenerSet::Contains(WindowHandle window) const {
    return windows_.count(window) != 0;
}

void ListenerSet::Walk(WindowPoster& windows, bool post, std::uint32_t message,
                       std::uint64_t wparam, std::uint64_t lparam) {
    for (auto it = windows_.begin(); it != windows_.end();) {
        if (!windows.IsLiveWindow(*it)) {
            it = windows_.erase(it);
            continue;
        }
        if (post) {
            windows.Post(*it, message, wparam, lparam);
        }
        ++it;
    }
}

bool ApplyRegistration(std::mutex& lock, ListenerSet& set, WindowPoster& windows,
                       WindowHandle window, bool add) {
    std::lock_guard<std::mutex> hold(lock);
    if (!windows.IsLiveWindow(window)) {
        return true;
    }
    if (add) {
        return set.Insert(window, windows);
    }
    set.Erase(window);
    return true;
}

void ApplyEdgeHitRegistration(std::mutex& lock, EdgeHitWindows& bridge, WindowPoster& windows,
                              WindowHandle window, bool add) {
    std::lock_guard<std::mutex> hold(lock);
    if (!windows.IsLiveWindow(window)) {
        return;
    }
    if (add) {
        bridge.Add(window);
    } else {
        bridge.Remove(window);
    }
}

}  // namespace Nollard
