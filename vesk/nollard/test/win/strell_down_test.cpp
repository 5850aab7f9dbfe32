// A process whose Strell state could not be brought up while its statics were
// built: the network adapters could not be read. The tracker keeps the
// process's raw mouse input and its notifications, and nothing tries the
// bring-up again.
//
// This program replaces the system's adapter source (below): the first one
// made fails to read, later ones read no adapters. So a second bring-up
// would succeed, but without the switch that tells the mouse listener that
// the tracker feeds it, and a mouse listener made then would register the
// process's raw mouse input for a thread of its own.

#include <windows.h>

#include <atomic>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <nollard/messages.h>
#include <nollard/testing/win_test_support.h>
#include <nollard/win/main_window.h>
#include <nollard/win/process_globals.h>
#include <nollard/win/tracker.h>
#include <quennic/stream/adapter_source.h>
#include <quennic/util/exception.h>
#include <quorvane/nollard/edges_hits_processor.h>
#include <quorvane/orsolo/connection_mgr.h>
#include <quorvane/strell/edges.h>
#include <quorvane/strell/global_info.h>
#include <quorvane/strell/mouse_listener.h>

#include "recording_window.h"

namespace {

// Constant-initialised: counted from the statics' construction on.
std::atomic<int> g_sourcesMade{0};

class AdapterSourceFailingFirst : public quennic::stream::AdapterSource {
public:
    explicit AdapterSourceFailingFirst(bool fails) : fails(fails) {}
    std::vector<quennic::stream::AdapterAddresses> ReadAdapters() override {
        if (fails) {
            quennic::util::ThrowException(QUENNIC_HERE, 5, "the adapters cannot be read");
        }
        return {};
    }
    void Watch(std::function<void()> /*changed*/) override {}

private:
    const bool fails;
};

}  // namespace

// Takes the place of the system's source in this program: the linker then
// leaves the system's out.
std::unique_ptr<quennic::stream::AdapterSource> quennic::stream::CreateSystemAdapterSource() {
    return std::make_unique<AdapterSourceFailingFirst>(++g_sourcesMade == 1);
}

namespace {

using namespace Nollard;
using Nollard::testing::RecordingWindow;

// The window the process's raw mouse input goes to, if any.
HWND RawMouseTarget() {
    RAWINPUTDEVICE mouse{};
    return nollard::testing::registered_raw_mouse(mouse) ? mouse.hwndTarget : nullptr;
}

TEST(StrellDown, TheStaticsTriedTheBringUpOnceAndItFailed) {
    EXPECT_EQ(g_sourcesMade, 1);
    EXPECT_EQ(quorvane::strell::GlobalInfo::GetExistingInstance(), nullptr);
    EXPECT_EQ(quorvane::orsolo::ConnectionMgr::GetExistingInstance(), nullptr);
}

TEST(StrellDown, TrackerKeepsItsRawMouseInputAndNotifiesWithoutTryingAgain) {
    ASSERT_EQ(StartTracker(), 0u);
    const HWND tracker = TrackerWindow();
    ASSERT_NE(tracker, nullptr);
    ASSERT_EQ(RawMouseTarget(), tracker);
    RecordingWindow listener;
    WndProc(nullptr, WM_INPUT_EVENTS_REGISTER, 0, reinterpret_cast<LPARAM>(listener.handle()));

    // What the tracker does with each raw mouse input, then the entry
    // function's start of the edge-hit bridge, then more input.
    Win32TrackerPlatform platform;
    RawInputDispatcher dispatcher(ProcessTrackerState(), platform);
    RawInputRecord move;
    move.type = kRawInputMouse;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dispatcher.Dispatch(move, L""), 0);
    }
    Quorvane::Nollard::edges_hits.start();
    EXPECT_EQ(dispatcher.Dispatch(move, L""), 0);
    // A raw-input thread of a mouse listener would have registered by now.
    Sleep(500);

    EXPECT_EQ(listener.Messages({WM_INPUT_EVENTS_NOTIFY}).size(), 4u);
    EXPECT_EQ(RawMouseTarget(), tracker) << "the tracker lost the process's raw mouse input";
    EXPECT_EQ(g_sourcesMade, 1) << "the bring-up was tried again";
    EXPECT_EQ(quorvane::strell::GlobalInfo::GetExistingInstance(), nullptr);
    EXPECT_EQ(quorvane::strell::MouseListener::GetExistingInstance(), nullptr);
    EXPECT_EQ(quorvane::strell::Edges::GetExistingInstance(), nullptr);

    {
        std::lock_guard<std::mutex> hold(g_listenerLock);
        g_inputEventListeners.Erase(reinterpret_cast<WindowHandle>(listener.handle()));
    }
    EXPECT_TRUE(StopTracker(5000));
}

}  // namespace
