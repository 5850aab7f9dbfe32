#include <nollard/listener_set.h>

#include <gtest/gtest.h>

#include "fake_tracker_platform.h"

namespace {

using namespace Nollard;
using Nollard::testing::FakeTrackerPlatform;
using Nollard::testing::Posted;

TEST(ListenerRegistration, RegisterTwice_KeptOnce) {
    std::mutex lock;
    ListenerSet set;
    FakeTrackerPlatform windows;
    windows.live = {0x10};
    ApplyRegistration(lock, set, windows, 0x10, true);
    ApplyRegistration(lock, set, windows, 0x10, true);
    EXPECT_EQ(set.Size(), 1u);
    EXPECT_TRUE(set.Contains(0x10));
}

TEST(ListenerRegistration, NotAWindow_SetUnchanged) {
    std::mutex lock;
    ListenerSet set;
    FakeTrackerPlatform windows;
    ApplyRegistration(lock, set, windows, 0x20, true);
    EXPECT_EQ(set.Size(), 0u);
}

// An unregister for a window that is gone does nothing: the handle stays until
// the next walk over the set drops it.
TEST(ListenerRegistration, UnregisterDeadWindow_StaysUntilNextWalk) {
    std::mutex lock;
    ListenerSet set;
    FakeTrackerPlatform windows;
    windows.live = {0x10, 0x11};
    ApplyRegistration(lock, set, windows, 0x10, true);
    ApplyRegistration(lock, set, windows, 0x11, true);
    windows.live.erase(0x10);
    ApplyRegistration(lock, set, windows, 0x10, false);
    EXPECT_TRUE(set.Contains(0x10));
    set.Walk(windows, true, 0xA069, 0, 0);
    EXPECT_FALSE(set.Contains(0x10));
    EXPECT_EQ(windows.posts, (std::vector<Posted>{{0x11, 0xA069, 0, 0}}));
}

TEST(ListenerRegistration, UnregisterLiveWindow_NoFurtherPosts) {
    std::mutex lock;
    ListenerSet set;
    FakeTrackerPlatform windows;
    windows.live = {0x10};
    ApplyRegistration(lock, set, windows, 0x10, true);
    ApplyRegistration(lock, set, windows, 0x10, false);
    set.Walk(windows, true, 0xA043, 1, 20);
    EXPECT_TRUE(windows.posts.empty());
}

// Registration is open to every process: a set holds at most
// kMaxListenerWindows windows. A full set first drops the windows that are
// gone, so that handles left behind by ended listeners never keep a live one
// out; only a set full of live windows refuses.
TEST(ListenerRegistration, FullSet_MakesRoomFromDeadWindowsOnlyThenRefuses) {
    std::mutex lock;
    ListenerSet set;
    FakeTrackerPlatform windows;
    const WindowHandle first = 0x1000;
    for (WindowHandle w = first; w < first + kMaxListenerWindows; ++w) {
        windows.live.insert(w);
        ASSERT_TRUE(ApplyRegistration(lock, set, windows, w, true));
    }
    const WindowHandle late = 0x9000;
    windows.live.insert(late);
    EXPECT_FALSE(ApplyRegistration(lock, set, windows, late, true));
    EXPECT_FALSE(set.Contains(late));
    EXPECT_EQ(set.Size(), kMaxListenerWindows);
    EXPECT_TRUE(ApplyRegistration(lock, set, windows, first, true)) << "already registered";
    EXPECT_EQ(set.Size(), kMaxListenerWindows);

    // Three listeners end without unregistering: the next registration
    // drops all three and gets in.
    for (WindowHandle w : {first, first + 7, first + 100}) {
        windows.live.erase(w);
    }
    EXPECT_TRUE(ApplyRegistration(lock, set, windows, late, true));
    EXPECT_TRUE(set.Contains(late));
    EXPECT_FALSE(set.Contains(first + 7));
    EXPECT_EQ(set.Size(), kMaxListenerWindows - 2);
    EXPECT_TRUE(windows.posts.empty());
}

TEST(ListenerSetWalk, WithoutPosting_StillDropsDeadWindows) {
    ListenerSet set;
    FakeTrackerPlatform windows;
    windows.live = {1, 3};
    for (WindowHandle w : {1, 2, 3, 4}) {
        set.Insert(w, windows);
    }
    set.Walk(windows, false, 0xA082, 0, 0);
    EXPECT_TRUE(windows.posts.empty());
    EXPECT_EQ(set.Size(), 2u);
    EXPECT_TRUE(set.Contains(1));
    EXPECT_TRUE(set.Contains(3));
}

TEST(ListenerRegistration, LiveCheckAndChange_UnderTheLock) {
    std::mutex lock;
    ListenerSet set;
    struct CheckingWindows : FakeTrackerPlatform {
        explicit CheckingWindows(std::mutex& l) : lockToCheck(l) {}
        bool IsLiveWindow(WindowHandle) override {
            heldDuringCheck = Nollard::testing::HeldByCaller(lockToCheck);
            return true;
        }
        std::mutex& lockToCheck;
        bool heldDuringCheck = false;
    } windows(lock);
    ApplyRegistration(lock, set, windows, 0x10, true);
    EXPECT_TRUE(windows.heldDuringCheck);
}

// The bridge in the main window's place: records each call and whether the
// listener lock was held during it.
class RecordingBridge : public EdgeHitWindows {
public:
    explicit RecordingBridge(std::mutex& lock) : lock_(lock) {}
    void Add(WindowHandle window) override { Record('+', window); }
    void Remove(WindowHandle window) override { Record('-', window); }

    std::vector<std::pair<char, WindowHandle>> calls;
    int callsOutsideLock = 0;

private:
    void Record(char what, WindowHandle window) {
        callsOutsideLock += Nollard::testing::HeldByCaller(lock_) ? 0 : 1;
        calls.emplace_back(what, window);
    }
    std::mutex& lock_;
};

// Live windows reach the bridge, every call under the listener lock (the
// bridge's own lock comes after it); handles that name no window do not.
TEST(EdgeHitRegistration, LiveWindowsReachTheBridgeUnderTheListenerLock) {
    std::mutex lock;
    RecordingBridge bridge(lock);
    FakeTrackerPlatform windows;
    windows.live = {0x10};
    ApplyEdgeHitRegistration(lock, bridge, windows, 0x10, true);
    ApplyEdgeHitRegistration(lock, bridge, windows, 0x20, true);
    ApplyEdgeHitRegistration(lock, bridge, windows, 0x20, false);
    ApplyEdgeHitRegistration(lock, bridge, windows, 0x10, false);
    windows.live.clear();
    ApplyEdgeHitRegistration(lock, bridge, windows, 0x10, false);
    EXPECT_EQ(bridge.calls, (std::vector<std::pair<char, WindowHandle>>{{'+', 0x10}, {'-', 0x10}}));
    EXPECT_EQ(bridge.callsOutsideLock, 0);
}

}  // namespace
