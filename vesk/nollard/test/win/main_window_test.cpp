#include <nollard/win/main_window.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <Highlights/CursorPlane.h>
#include <Highlights/HighlightPosition.h>
#include <nollard/messages.h>
#include <nollard/testing/log_capture.h>
#include <nollard/win/process_globals.h>
#include <quorvane/nollard/edges_hits_processor.h>
#include <utils/string_format.h>

#include "recording_window.h"

namespace {

using namespace Nollard;
using Nollard::testing::RecordingWindow;

constexpr WPARAM kTestCommand = 0xF0F0;  // no system command the default handling knows

LRESULT Request(UINT message, WPARAM wparam, LPARAM lparam) {
    return WndProc(nullptr, message, wparam, lparam);
}

LPARAM Handle(HWND window) {
    return reinterpret_cast<LPARAM>(window);
}

bool Registered(const ListenerSet& set, HWND window) {
    std::lock_guard<std::mutex> hold(g_listenerLock);
    return set.Contains(reinterpret_cast<WindowHandle>(window));
}

TEST(MainWindowRequests, Registration_EachSetLiveWindowsOnlyOnce) {
    struct Kind {
        UINT add;
        UINT remove;
        ListenerSet& set;
    };
    Kind kinds[] = {{WM_LOCK_KEYS_REGISTER, WM_LOCK_KEYS_UNREGISTER, g_lockKeyListeners},
                    {WM_INPUT_EVENTS_REGISTER, WM_INPUT_EVENTS_UNREGISTER, g_inputEventListeners},
                    {WM_DEVICE_KEYS_REGISTER, WM_DEVICE_KEYS_UNREGISTER, g_deviceKeyListeners}};
    for (Kind& kind : kinds) {
        RecordingWindow listener;
        const std::size_t before = kind.set.Size();
        EXPECT_EQ(Request(kind.add, 0, Handle(listener.handle())), 0);
        EXPECT_EQ(Request(kind.add, 0, Handle(listener.handle())), 0);
        EXPECT_TRUE(Registered(kind.set, listener.handle()));
        EXPECT_EQ(kind.set.Size(), before + 1);
        EXPECT_EQ(Request(kind.remove, 0, Handle(listener.handle())), 0);
        EXPECT_FALSE(Registered(kind.set, listener.handle()));
        // Not a window: nothing happens.
        EXPECT_EQ(Request(kind.add, 0, 0x1234), 0);
        EXPECT_EQ(kind.set.Size(), before);
    }
}

// Drops what earlier tests left behind: the windows that are gone.
void PruneDeadListeners(ListenerSet& set) {
    std::lock_guard<std::mutex> hold(g_listenerLock);
    Win32WindowPoster windows;
    set.Walk(windows, false, 0, 0, 0);
}

// Message-only windows of this thread, destroyed with the object.
class PlainWindows {
public:
    explicit PlainWindows(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            handles.push_back(CreateWindowExW(0, L"STATIC", L"listener", 0, 0, 0, 0, 0,
                                              HWND_MESSAGE, nullptr, nullptr, nullptr));
        }
    }
    PlainWindows(const PlainWindows&) = delete;
    PlainWindows& operator=(const PlainWindows&) = delete;
    ~PlainWindows() {
        for (HWND window : handles) {
            DestroyWindow(window);
        }
    }
    std::vector<HWND> handles;
};

// Each set, filled with live windows by the requests themselves, refuses the
// next one with a log line; a listener that ended without unregistering makes
// room for it.
TEST(MainWindowRequests, Registration_FullSetRefusesUnlessAListenerIsGone) {
    struct Kind {
        UINT add;
        UINT remove;
        ListenerSet& set;
        const char* name;
    };
    Kind kinds[] = {
        {WM_LOCK_KEYS_REGISTER, WM_LOCK_KEYS_UNREGISTER, g_lockKeyListeners, "Lock-key"},
        {WM_INPUT_EVENTS_REGISTER, WM_INPUT_EVENTS_UNREGISTER, g_inputEventListeners,
         "Input-event"},
        {WM_DEVICE_KEYS_REGISTER, WM_DEVICE_KEYS_UNREGISTER, g_deviceKeyListeners, "Device-key"}};
    for (Kind& kind : kinds) {
        PruneDeadListeners(kind.set);
        const std::size_t before = kind.set.Size();
        PlainWindows listeners(kMaxListenerWindows - before);
        for (HWND window : listeners.handles) {
            ASSERT_NE(window, nullptr);
            Request(kind.add, 0, Handle(window));
        }
        ASSERT_EQ(kind.set.Size(), kMaxListenerWindows) << kind.name;
        PlainWindows late(1);
        nollard::testing::log_capture log;
        EXPECT_EQ(Request(kind.add, 0, Handle(late.handles[0])), 0);
        EXPECT_FALSE(Registered(kind.set, late.handles[0])) << kind.name;
        EXPECT_THAT(log.text(),
                    ::testing::HasSubstr(utils::string::format(
                        "warning|Nollard::WndProc|%s listener window %p refused: 256 windows are "
                        "registered\n",
                        kind.name, static_cast<void*>(late.handles[0]))));

        DestroyWindow(listeners.handles[10]);
        Request(kind.add, 0, Handle(late.handles[0]));
        EXPECT_TRUE(Registered(kind.set, late.handles[0])) << kind.name;
        EXPECT_EQ(kind.set.Size(), kMaxListenerWindows) << kind.name;

        for (HWND window : listeners.handles) {
            Request(kind.remove, 0, Handle(window));
        }
        Request(kind.remove, 0, Handle(late.handles[0]));
        PruneDeadListeners(kind.set);
        EXPECT_EQ(kind.set.Size(), before) << kind.name;
    }
}

TEST(MainWindowRequests, EdgeHitRegistration_LiveWindowsOnlyOnce) {
    using Quorvane::Nollard::edges_hits;
    RecordingWindow listener;
    const std::size_t before = edges_hits.registered_window_count();
    EXPECT_EQ(Request(WM_EDGE_HITS_REGISTER, 0, Handle(listener.handle())), 0);
    EXPECT_EQ(Request(WM_EDGE_HITS_REGISTER, 0, Handle(listener.handle())), 0);
    EXPECT_EQ(edges_hits.registered_window_count(), before + 1);
    EXPECT_EQ(Request(WM_EDGE_HITS_REGISTER, 0, 0x1234), 0) << "not a window";
    EXPECT_EQ(edges_hits.registered_window_count(), before + 1);
    EXPECT_EQ(Request(WM_EDGE_HITS_UNREGISTER, 0, Handle(listener.handle())), 0);
    EXPECT_EQ(edges_hits.registered_window_count(), before);
}

TEST(MainWindowRequests, UnregisterAfterDestruction_LeftForTheTracker) {
    RecordingWindow listener;
    const HWND handle = listener.handle();
    Request(WM_INPUT_EVENTS_REGISTER, 0, Handle(handle));
    listener.Destroy();
    Request(WM_INPUT_EVENTS_UNREGISTER, 0, Handle(handle));
    EXPECT_TRUE(Registered(g_inputEventListeners, handle));
    std::lock_guard<std::mutex> hold(g_listenerLock);
    Win32WindowPoster windows;
    g_inputEventListeners.Walk(windows, false, 0, 0, 0);
    EXPECT_FALSE(g_inputEventListeners.Contains(reinterpret_cast<WindowHandle>(handle)));
}

TEST(MainWindowRequests, SystemCommand_MenusOpenedThenCommandPosted) {
    const HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_STRING, 1, L"&File");
    RecordingWindow target(WS_OVERLAPPEDWINDOW, nullptr, bar);
    const HMENU systemMenu = GetSystemMenu(target.handle(), FALSE);
    ASSERT_NE(systemMenu, nullptr);
    EXPECT_EQ(Request(WM_INJECT_SYSCOMMAND, kTestCommand, Handle(target.handle())), 0);
    const auto seen = target.Messages({WM_INITMENU, WM_INITMENUPOPUP, WM_SYSCOMMAND});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_INITMENU));
    EXPECT_EQ(seen[0].wparam, reinterpret_cast<WPARAM>(bar));
    EXPECT_EQ(seen[0].lparam, 0);
    EXPECT_EQ(seen[1].message, static_cast<UINT>(WM_INITMENUPOPUP));
    EXPECT_EQ(seen[1].wparam, reinterpret_cast<WPARAM>(systemMenu));
    EXPECT_EQ(seen[1].lparam, 0x10000);
    EXPECT_EQ(seen[2].message, static_cast<UINT>(WM_SYSCOMMAND));
    EXPECT_EQ(seen[2].wparam, kTestCommand);
    EXPECT_EQ(seen[2].lparam, 0);
}

TEST(MainWindowRequests, SystemCommand_NoMenuBar_NoInitMenu) {
    RecordingWindow target;
    Request(WM_INJECT_SYSCOMMAND, kTestCommand, Handle(target.handle()));
    const auto seen = target.Messages({WM_INITMENU, WM_INITMENUPOPUP, WM_SYSCOMMAND});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_INITMENUPOPUP));
    EXPECT_EQ(seen[1].message, static_cast<UINT>(WM_SYSCOMMAND));
}

// A child's "menu" is its id: it must not be taken for a menu bar.
TEST(MainWindowRequests, SystemCommand_ChildWindow_NoInitMenu) {
    RecordingWindow parent;
    RecordingWindow child(WS_CHILD | WS_CAPTION | WS_SYSMENU, parent.handle(),
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(0x77)));
    ASSERT_NE(child.handle(), nullptr);
    Request(WM_INJECT_SYSCOMMAND, kTestCommand, Handle(child.handle()));
    const auto seen = child.Messages({WM_INITMENU, WM_INITMENUPOPUP, WM_SYSCOMMAND});
    for (const auto& r : seen) {
        EXPECT_NE(r.message, static_cast<UINT>(WM_INITMENU));
    }
    const bool hasSystemMenu = GetSystemMenu(child.handle(), FALSE) != nullptr;
    EXPECT_EQ(seen.size(), hasSystemMenu ? 2u : 0u);
}

// Only a target of 0 means the foreground window: a handle that names no
// window reaches nobody, the foreground window included.
TEST(MainWindowRequests, SystemCommand_ZeroTargetGoesToTheForegroundWindowNotAWindowNowhere) {
    RecordingWindow target;
    ShowWindow(target.handle(), SW_SHOW);
    SetForegroundWindow(target.handle());
    RecordingWindow::Pump();
    if (GetForegroundWindow() != target.handle()) {
        GTEST_SKIP() << "the test window could not be brought to the foreground";
    }
    EXPECT_EQ(Request(WM_INJECT_SYSCOMMAND, kTestCommand, 0x4321), 0);
    EXPECT_TRUE(target.Messages({WM_INITMENUPOPUP, WM_SYSCOMMAND}).empty());
    EXPECT_EQ(GetForegroundWindow(), target.handle());
    Request(WM_INJECT_SYSCOMMAND, kTestCommand, 0);
    const auto seen = target.Messages({WM_SYSCOMMAND});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].wparam, kTestCommand);
}

TEST(MainWindowRequests, AppCommand_PostedWithTargetAsWParam) {
    RecordingWindow target;
    const LPARAM command = MAKELPARAM(0, APPCOMMAND_VOLUME_MUTE);
    EXPECT_EQ(Request(WM_INJECT_APPCOMMAND, reinterpret_cast<WPARAM>(target.handle()), command), 0);
    const auto seen = target.Messages({WM_APPCOMMAND});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].wparam, reinterpret_cast<WPARAM>(target.handle()));
    EXPECT_EQ(seen[0].lparam, command);
}

// A display snapshot over a fake layout, put in place of the process's for
// one test.
class FakeDisplays {
public:
    FakeDisplays() : previous_(g_displays) {
        g_displays = std::make_shared<vesk::util::sys_displays>([this] {
            ++refreshes;
            if (fail) {
                throw std::runtime_error("no monitors today");
            }
            return monitors;
        });
        monitors = {Monitor(L"\\\\.\\DISPLAY1", {0, 0, 1920, 1080}),
                    Monitor(L"\\\\.\\DISPLAY2", {1920, 0, 3200, 1024})};
    }
    ~FakeDisplays() { g_displays = previous_; }

    static MONITORINFOEXW Monitor(const wchar_t* device, RECT area) {
        MONITORINFOEXW info{};
        info.cbSize = sizeof info;
        info.rcMonitor = area;
        info.rcWork = area;
        wcscpy(info.szDevice, device);
        return info;
    }

    std::vector<MONITORINFOEXW> monitors;
    int refreshes = 0;
    bool fail = false;

private:
    std::shared_ptr<vesk::util::sys_displays> previous_;
};

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(MainWindowRequests, ScreenArea_TopLeftThenBottomRight) {
    FakeDisplays displays;
    Request(WM_SCREEN_AREA_TOP_LEFT, static_cast<WPARAM>(-5), 40);
    Request(WM_SCREEN_AREA_BOTTOM_RIGHT, 1080, 1920);
    EXPECT_TRUE(SameRect(g_displays->configured_area(), RECT{40, -5, 1920, 1080}));
    EXPECT_EQ(displays.refreshes, 0);
}

TEST(MainWindowRequests, SelectDisplay_StoredWithoutRefresh) {
    FakeDisplays displays;
    Request(WM_SCREEN_SELECT_DISPLAY, 2, 1);
    EXPECT_EQ(g_displays->selected_display(), 2);
    EXPECT_TRUE(g_displays->one_display_only());
    EXPECT_EQ(displays.refreshes, 0);
}

// The enable request refreshes with the flag it finds, so the new flag takes
// effect at the next refresh.
TEST(MainWindowRequests, ScreenAreaEnable_RefreshesBeforeStoringTheFlag) {
    FakeDisplays displays;
    Request(WM_SCREEN_SELECT_DISPLAY, 2, 1);
    Request(WM_SCREEN_AREA_ENABLE, 1, 0);
    EXPECT_EQ(displays.refreshes, 1);
    EXPECT_TRUE(g_displays->use_configured_area());
    EXPECT_TRUE(SameRect(g_displays->bounds(), RECT{0, 0, 3200, 1080}));
    g_displays->refresh();
    EXPECT_TRUE(SameRect(g_displays->bounds(), RECT{1920, 0, 3200, 1024}));
    Request(WM_SCREEN_AREA_ENABLE, 0, 0);
    EXPECT_FALSE(g_displays->use_configured_area());
}

TEST(MainWindowProcedure, ExceptionInARequest_LoggedAndAnsweredZero) {
    FakeDisplays displays;
    displays.fail = true;
    nollard::testing::log_capture log;
    EXPECT_EQ(Request(WM_SCREEN_AREA_ENABLE, 1, 0), 0);
    EXPECT_THAT(log.text(), ::testing::HasSubstr(
                                "error|Nollard::WndProc|Message 0xA062 failed: no monitors today"));
    EXPECT_FALSE(g_displays->use_configured_area()) << "the request stopped where it failed";
}

// Highlight and position requests through the window procedure, with the
// pointer calls recorded instead of made.
class HighlightRequests : public ::testing::Test {
protected:
    void SetUp() override {
        Position().ResetForTesting();
        Highlights::HighlightPosition::Platform platform;
        platform.getCursorPos = [this](POINT& p) {
            p = cursor;
            return true;
        };
        platform.primaryScreenSize = [] { return SIZE{1920, 1080}; };
        platform.sendInput = [this](const INPUT& input) {
            injected.push_back(input.mi);
            return 1u;
        };
        platform.setCursorPos = [this](POINT p) { placed.push_back(p); };
        Position().SetPlatformForTesting(platform);
    }
    void TearDown() override {
        // A stop always ends the cursor highlight.
        Request(WM_HIGHLIGHT_STOP, 0, 0);
        Position().SetPlatformForTesting({});
        Position().ResetForTesting();
    }
    static Highlights::HighlightPosition& Position() {
        return Highlights::HighlightPosition::Instance();
    }
    static POINT StartPoint() { return Position().GetStartPoint(); }

    FakeDisplays displays;
    POINT cursor{300, 200};
    std::vector<MOUSEINPUT> injected;
    std::vector<POINT> placed;
};

TEST_F(HighlightRequests, CursorHighlight_StartsAtAreaCentreMovesAndStopsWhereTheCursorIs) {
    EXPECT_EQ(Request(WM_POSITION_START_AT_CENTER, 1, 0), 0);
    Request(WM_SCREEN_AREA_TOP_LEFT, 100, 2000);
    Request(WM_SCREEN_AREA_BOTTOM_RIGHT, 900, 3000);
    Request(WM_SCREEN_AREA_ENABLE, 1, 0);
    EXPECT_EQ(Request(WM_HIGHLIGHT_CURSOR, 0, 0), 0);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].x, 2500);
    EXPECT_EQ(placed[0].y, 500);
    EXPECT_EQ(displays.refreshes, 2) << "the start refreshed the process's snapshot";

    injected.clear();
    EXPECT_EQ(Request(WM_HIGHLIGHT_MOVE, static_cast<WPARAM>(-5), 7), 0);
    ASSERT_EQ(injected.size(), 1u);
    EXPECT_EQ(injected[0].dwFlags, static_cast<DWORD>(MOUSEEVENTF_MOVE));
    EXPECT_EQ(injected[0].dx, -5);
    EXPECT_EQ(injected[0].dy, 7);

    cursor = {10, 20};
    EXPECT_EQ(Request(WM_HIGHLIGHT_STOP, 0, 0), 0);
    EXPECT_EQ(StartPoint().x, 10);
    EXPECT_EQ(StartPoint().y, 20);
}

TEST_F(HighlightRequests, PositionRequests_ReachThePointerState) {
    Request(WM_POSITION_SYNC_CURSOR, 0, 0);
    EXPECT_FALSE(Position().IsSyncSystemCursor());
    Request(WM_POSITION_SYNC_CURSOR, 1, 0);
    EXPECT_TRUE(Position().IsSyncSystemCursor());

    Request(WM_POSITION_SET_FROM_CURSOR, 0, 0);
    EXPECT_EQ(StartPoint().x, 300);
    EXPECT_EQ(StartPoint().y, 200);
    // Conditional reset without the single-display selection: nothing.
    Request(WM_POSITION_RESET_TO_CENTER, 1, 0);
    EXPECT_EQ(StartPoint().x, 300);
    Request(WM_POSITION_RESET_TO_CENTER, 0, 0);
    EXPECT_EQ(StartPoint().x, 960);
    EXPECT_EQ(StartPoint().y, 540);

    EXPECT_EQ(Request(WM_POSITION_MOVE_CURSOR, static_cast<WPARAM>(-3), 4), 0);
    ASSERT_EQ(injected.size(), 1u);
    EXPECT_EQ(injected[0].dx, -3);
    EXPECT_EQ(injected[0].dy, 4);
}

TEST_F(HighlightRequests, FailingStart_LoggedAndAnsweredZero) {
    displays.fail = true;
    nollard::testing::log_capture log;
    EXPECT_EQ(Request(WM_HIGHLIGHT_CURSOR, 0, 0), 0);
    EXPECT_THAT(log.text(), ::testing::HasSubstr(
                                "error|Nollard::WndProc|Message 0xA074 failed: no monitors today"));
    EXPECT_TRUE(placed.empty());
}

// The real window: sent requests and unserved protocol values answer 0, and
// the standard commands end it.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterMainWindowClass(GetModuleHandleW(nullptr));
        window =
            CreateWindowExW(0, g_windowClassName, L"", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0,
                            CW_USEDEFAULT, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        if (IsWindow(window)) {
            DestroyWindow(window);
        }
        // Drop the WM_QUIT of the window's end.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    static bool QuitPosted(WPARAM& code) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                code = msg.wParam;
                return true;
            }
            DispatchMessageW(&msg);
        }
        return false;
    }

    HWND window = nullptr;
};

TEST_F(MainWindow, ClassNameFromTheApplicationTag) {
    EXPECT_STREQ(g_windowClassName, L"VESK_NOLLARD");
    EXPECT_EQ(FindWindowW(L"VESK_NOLLARD", nullptr), window);
}

TEST_F(MainWindow, SentRequestsAndNotificationValues_AnswerZero) {
    for (const UINT message : {WM_INJECT_RESERVED, WM_LOCK_KEYS_NOTIFY, WM_DEVICE_KEYS_NOTIFY,
                               WM_INPUT_EVENTS_NOTIFY, WM_LOCK_KEYS_REGISTER}) {
        EXPECT_EQ(SendMessageW(window, message, 1, 1), 0) << std::hex << message;
    }
}

TEST_F(MainWindow, CommandExit_DestroysAndQuitsWithZero) {
    EXPECT_EQ(SendMessageW(window, WM_COMMAND, kCommandExit, 0), 0);
    EXPECT_FALSE(IsWindow(window));
    WPARAM code = 99;
    ASSERT_TRUE(QuitPosted(code));
    EXPECT_EQ(code, 0u);
}

TEST_F(MainWindow, CommandAbout_NoTemplateReturnsAtOnce) {
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(SendMessageW(window, WM_COMMAND, kCommandAbout, 0), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2));
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(MainWindow, Close_DefaultHandlingEndsTheWindow) {
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    WPARAM code = 99;
    ASSERT_TRUE(QuitPosted(code));
    EXPECT_EQ(code, 0u);
}

// An edge-hit listener on a thread of its own, as in another process, that
// unregisters from inside its WM_COPYDATA handler by sending 0xA052 to the
// main window and waiting for the answer.
class UnregisteringListener {
public:
    explicit UnregisteringListener(HWND mainWindow) : mainWindow_(mainWindow) {
        std::promise<HWND> created;
        std::future<HWND> window = created.get_future();
        thread_ = std::thread([this, &created] { Run(created); });
        window_ = window.get();
    }
    ~UnregisteringListener() {
        PostMessageW(window_, WM_CLOSE, 0, 0);
        thread_.join();
    }
    HWND handle() const { return window_; }
    int copies() const { return copies_; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* self =
            reinterpret_cast<UnregisteringListener*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_COPYDATA && self != nullptr) {
            ++self->copies_;
            SendMessageW(self->mainWindow_, WM_EDGE_HITS_UNREGISTER, 0, Handle(window));
            return TRUE;
        }
        if (message == WM_DESTROY) {
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    void Run(std::promise<HWND>& created) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"NollardTestUnregisteringListener";
        RegisterClassExW(&windowClass);
        const HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0,
                                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        created.set_value(window);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            DispatchMessageW(&msg);
        }
    }

    HWND mainWindow_;
    HWND window_ = nullptr;
    std::atomic<int> copies_{0};
    std::thread thread_;
};

// The main window takes the listener lock and then the bridge's lock for an
// unregistration while the bridge is sending to that very listener: the send
// must not hold the bridge's lock, or the three would wait for each other
// until the send timed out.
TEST_F(MainWindow, EdgeHitListenerUnregisteringFromItsHandler_NoDeadlock) {
    using Quorvane::Nollard::edges_hits;
    nollard::testing::log_capture log;
    UnregisteringListener listener(window);
    const std::size_t before = edges_hits.registered_window_count();
    ASSERT_EQ(SendMessageW(window, WM_EDGE_HITS_REGISTER, 0, Handle(listener.handle())), 0);
    ASSERT_EQ(edges_hits.registered_window_count(), before + 1);

    auto sent = std::async(std::launch::async, [] { edges_hits.send_to_windows("{}"); });
    // This thread is the main window's: it serves the unregistration.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sent.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < deadline) {
        RecordingWindow::Pump();
    }
    ASSERT_EQ(sent.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(listener.copies(), 1);
    EXPECT_EQ(edges_hits.registered_window_count(), before);
    EXPECT_THAT(log.text(), ::testing::Not(::testing::HasSubstr("not delivered")))
        << "the send waited out its time-out";
}

TEST(AdmitRequestMessages, EveryAdmittedMessageAllowedInOrder) {
    static std::vector<std::pair<UINT, DWORD>> calls;
    static HWND seenWindow = nullptr;
    calls.clear();
    const auto record = [](HWND window, UINT message, DWORD action,
                           PCHANGEFILTERSTRUCT change) -> BOOL {
        seenWindow = window;
        EXPECT_EQ(change, nullptr);
        calls.emplace_back(message, action);
        return TRUE;
    };
    const HWND fakeWindow = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x4242));
    AdmitRequestMessages(fakeWindow, record);
    EXPECT_EQ(seenWindow, fakeWindow);
    ASSERT_EQ(calls.size(), kAdmittedMessages.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].first, kAdmittedMessages[i]);
        EXPECT_EQ(calls[i].second, static_cast<DWORD>(MSGFLT_ALLOW));
    }
}

}  // namespace
