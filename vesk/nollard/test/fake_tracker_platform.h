#pragma once

// A windowing system of plain values for the tracker's logic: which handles
// are live windows, what was posted, the toggle state of keys, the
// foreground program's executable name and when the mouse listener was fed.

#include <cstdint>
#include <future>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <nollard/raw_input_dispatcher.h>
#include <nollard/tracker_platform.h>

namespace Nollard::testing {

struct Posted {
    WindowHandle window = 0;
    std::uint32_t message = 0;
    std::uint64_t wparam = 0;
    std::uint64_t lparam = 0;
    bool operator==(const Posted& other) const {
        return window == other.window && message == other.message && wparam == other.wparam &&
               lparam == other.lparam;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Posted& p) {
    return out << std::hex << "{window 0x" << p.window << ", msg 0x" << p.message << ", w 0x"
               << p.wparam << ", l 0x" << p.lparam << "}" << std::dec;
}

// True when another thread cannot take the lock right now, i.e. someone
// (the caller) holds it.
inline bool HeldByCaller(std::mutex& lock) {
    return std::async(std::launch::async,
                      [&lock] {
                          if (lock.try_lock()) {
                              lock.unlock();
                              return false;
                          }
                          return true;
                      })
        .get();
}

class FakeTrackerPlatform : public TrackerPlatform {
public:
    explicit FakeTrackerPlatform(std::mutex* listenerLock = nullptr) : lock_(listenerLock) {}

    bool IsLiveWindow(WindowHandle window) override { return live.count(window) != 0; }
    void Post(WindowHandle window, std::uint32_t message, std::uint64_t wparam,
              std::uint64_t lparam) override {
        if (lock_ != nullptr && !HeldByCaller(*lock_)) {
            postsOutsideLock++;
        }
        posts.push_back(Posted{window, message, wparam, lparam});
    }
    bool IsKeyToggled(std::uint16_t virtualKey) override { return toggled.count(virtualKey) != 0; }
    bool IsForegroundTerminal() override {
        if (lock_ != nullptr && HeldByCaller(*lock_)) {
            foregroundAskedUnderLock++;
        }
        foregroundQueries++;
        return g_terminalProcessNames.count(foreground) != 0;
    }
    void FeedMouseListener() override {
        if (lock_ != nullptr && HeldByCaller(*lock_)) {
            feedsUnderLock++;
        }
        feeds.push_back(posts.size());
    }

    std::set<WindowHandle> live;
    std::set<std::uint16_t> toggled;
    std::wstring foreground = L"explorer.exe";
    std::vector<Posted> posts;
    int foregroundQueries = 0;
    int postsOutsideLock = 0;
    int foregroundAskedUnderLock = 0;
    // For each feed of the mouse listener, how many posts had been made.
    std::vector<std::size_t> feeds;
    int feedsUnderLock = 0;

private:
    std::mutex* lock_;
};

}  // namespace Nollard::testing
