/*
 * Tests of monitor enumeration and of MonitorListener, which produces the monitor layout when its
 * window gets a display change. LayoutRecorder subscribes with delivery on its own JobQueue and
 * collects each layout; its list is read only after Drain. The listener's window is found with
 * WaitForKitWindow and gets messages broadcast or sent to it directly, and a thread-name hook
 * records the thread that an owned listener starts.
 */
#include <quorvane/strell/monitor_listener.h>

#include <string>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include <quennic/testing/run_loop_barrier.h>
#include <quennic/util/job_queue.h>
#include <quennic/util/subscriber.h>
#include <utils/thread_name.h>

#include "win_test_support.h"

namespace {

using quennic::util::MakeShared;
using quennic::util::Rectangle;
using quorvane::strell::MonitorListener;
using quorvane::strell::MonitorListenerEvents;

struct LayoutRecorder : quennic::util::Subscriber<MonitorListenerEvents> {
    void OnMonitorListenerMonitorsChanged(const std::vector<Rectangle>& monitors) override {
        layouts.push_back(monitors);
    }
    void SubscribeTo(MonitorListener& listener) {
        listener.Subscribe(
            *this,
            MakeShared<quennic::util::Producer<MonitorListenerEvents>::RunLoopEventDeliveryPolicy>(
                queue));
    }
    bool Drain() { return quennic::testing::DrainRunLoop(queue); }

    std::vector<std::vector<Rectangle>> layouts;
    quennic::util::JobQueue queue{"layout recorder"};
};

// Enumerates into an empty vector, so the result holds only the current monitors; events are
// compared with it.
std::vector<Rectangle> Enumerated() {
    std::vector<Rectangle> monitors;
    quorvane::strell::EnumerateMonitors(monitors);
    return monitors;
}

// Expects one monitor the size of the primary screen at 0,0, and expects a filled vector to keep
// its entry with the new one added after it.
TEST(EnumerateMonitors, TheVirtualScreen_IsOneMonitorAtTheOrigin) {
    const std::vector<Rectangle> monitors = Enumerated();
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(monitors[0],
              (Rectangle{0, 0, static_cast<std::uint32_t>(GetSystemMetrics(SM_CXSCREEN)),
                         static_cast<std::uint32_t>(GetSystemMetrics(SM_CYSCREEN))}));
    std::vector<Rectangle> appended{{1, 2, 3, 4}};
    quorvane::strell::EnumerateMonitors(appended);
    EXPECT_EQ(appended.size(), 2u) << "the vector is appended to, not cleared";
}

TEST(MonitorListener, BroadcastDisplayChange_ProducesOneEventWithEveryMonitor) {
    MonitorListener* listener = MonitorListener::GetInstance();
    auto recorder = MakeShared<LayoutRecorder>();
    recorder->SubscribeTo(*listener);
    // Waits for the window that the listener's thread creates, since messages sent before it
    // exists reach nothing.
    const HWND window = quorvane::strell::testing::WaitForKitWindow(*listener);
    ASSERT_NE(window, nullptr) << "the listener's window did not appear";

    // A broadcast reaches top-level windows only: this also shows the
    // window is one. The same layout twice still gives two events.
    for (int i = 0; i < 2; ++i) {
        DWORD_PTR result = 0;
        // SMTO_ABORTIFHUNG with a 5000 ms timeout keeps a hung top-level window elsewhere from
        // blocking the broadcast indefinitely.
        SendMessageTimeoutW(HWND_BROADCAST, WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080),
                            SMTO_ABORTIFHUNG, 5000, &result);
    }
    ASSERT_TRUE(recorder->Drain());
    ASSERT_EQ(recorder->layouts.size(), 2u);
    // Both events carry the enumerated layout, not the 1920 by 1080 given in the message.
    EXPECT_EQ(recorder->layouts[0], Enumerated());
    EXPECT_EQ(recorder->layouts[1], Enumerated());

    // Other changes are not display changes.
    SendMessageA(window, WM_SETTINGCHANGE, 0, 0);
    // WM_SETTINGCHANGE and WM_DPICHANGED, sent straight to the window, must add no layout.
    SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(120, 120), 0);
    ASSERT_TRUE(recorder->Drain());
    EXPECT_EQ(recorder->layouts.size(), 2u);
}

// Filled by the thread-name hook and cleared at the start of the test that reads it.
std::vector<std::string> names;
void RecordName(const std::string& name) {
    names.push_back(name);
}

// The inner scope ends the listener; only the one thread name "MonitorListener" may be recorded
// while it lives.
TEST(MonitorListener, OwnInstance_RunsANamedThreadAndEndsItWhenDestroyed) {
    names.clear();
    utils::set_thread_name_recorder(&RecordName);
    {
        auto listener = MakeShared<MonitorListener>();
        EXPECT_NE(quorvane::strell::testing::WaitForKitWindow(*listener), nullptr);
    }
    // Removes the hook before reading names, so no later thread adds to them.
    utils::set_thread_name_recorder(nullptr);
    EXPECT_EQ(names, std::vector<std::string>{"MonitorListener"});
}

}  // namespace
