#pragma once

// The bound of every set of listener windows. Registration is open to every
// process, so no set may grow without limit; and a full set makes room by
// dropping the windows that no longer exist before it refuses anyone, so
// that handles left behind by ended listeners never keep a live one out.

#include <cstddef>
#include <iterator>
#include <unordered_set>

namespace Nollard {

// The most windows one listener set holds.
constexpr std::size_t kMaxListenerWindows = 256;

// Adds window to set (once, however often it comes). When the set is full,
// first erases every window for which isLive is false; when it is still
// full, refuses the window and returns false.
template <typename Window, typename IsLive>
bool InsertBounded(std::unordered_set<Window>& set, const Window& window, IsLive&& isLive) {
    if (set.size() < kMaxListenerWindows || set.count(window) != 0) {
        set.insert(window);
        return true;
    }
    for (auto it = set.begin(); it != set.end();) {
        it = isLive(*it) ? std::next(it) : set.erase(it);
    }
    if (set.size() >= kMaxListenerWindows) {
        return false;
    }
    set.insert(window);
    return true;
}

}  // namespace Nollard
