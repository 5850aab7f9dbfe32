#include <quorvane/nollard/edges_hits_processor.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include <quennic/stream/adapters.h>
#include <quennic/testing/log_capture.h>
#include <quennic/util/time_value.h>
#include <quorvane/nollard/edge_hits_backlog.h>
#include <quorvane/orsolo/connection_mgr.h>
#include <quorvane/orsolo/global_info.h>
#include <quorvane/strell/desktop.h>
#include <quorvane/strell/edges.h>
#include <quorvane/strell/global_info.h>
#include <quorvane/strell/mouse_listener.h>
#include <quorvane/strell/system_desktop.h>

#include "edge_hit_texts.h"

namespace Quorvane::Nollard {
// As in the process: built by a static initialiser, before anything can
// create the mouse listener.
edges_hits_processor edges_hits;
}  // namespace Quorvane::Nollard

namespace {

using Quorvane::Nollard::edges_hits;
using Quorvane::Nollard::edges_hits_processor;
using Quorvane::Nollard::WM_EDGE_HITS_NOTIFY;

struct Received {
    WPARAM wParam;
    ULONG_PTR tag;
    DWORD length;
    std::string bytes;
};

// A listener window on a thread of its own, as a window of another process
// would be: sends to it cross threads. It records every WM_COPYDATA; a test
// may add what its handler does besides.
class ListenerWindow {
public:
    using Handler = std::function<void(HWND self)>;

    explicit ListenerWindow(Handler handler = nullptr) : handler(std::move(handler)) {
        std::promise<HWND> created;
        auto window = created.get_future();
        thread = std::thread([this, &created] { Run(created); });
        handle = window.get();
    }
    ~ListenerWindow() {
        if (IsWindow(handle)) {
            PostMessageW(handle, WM_CLOSE, 0, 0);
        }
        thread.join();
    }
    ListenerWindow(const ListenerWindow&) = delete;
    ListenerWindow& operator=(const ListenerWindow&) = delete;

    HWND Handle() const { return handle; }

    std::vector<Received> TakeReceived() {
        std::lock_guard<std::mutex> hold(mutex);
        return std::move(received);
    }
    std::size_t Count() {
        std::lock_guard<std::mutex> hold(mutex);
        return received.size();
    }

    // Destroys the window on its own thread.
    void Destroy() {
        SendMessageW(handle, WM_CLOSE, 0, 0);
        for (int i = 0; i < 1000 && IsWindow(handle); ++i) {
            Sleep(2);
        }
    }

private:
    static constexpr wchar_t kClass[] = L"NollardEdgeHitTestListener";

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<ListenerWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_COPYDATA && self != nullptr) {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            {
                std::lock_guard<std::mutex> hold(self->mutex);
                self->received.push_back(
                    Received{wParam, data->dwData, data->cbData,
                             std::string(static_cast<const char*>(data->lpData), data->cbData)});
            }
            if (self->handler) {
                self->handler(window);
            }
            return TRUE;
        }
        if (message == WM_DESTROY) {
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    void Run(std::promise<HWND>& created) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = &Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClass;
        RegisterClassExW(&windowClass);  // fails harmlessly once registered
        const HWND window = CreateWindowExW(0, kClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                            GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        created.set_value(window);
        MSG message{};
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            DispatchMessageW(&message);
        }
    }

    Handler handler;
    std::thread thread;
    HWND handle = nullptr;
    std::mutex mutex;
    std::vector<Received> received;
};

const std::string kText = Quorvane::Nollard::testing::kRightEdgeHit;

// First: nothing before it creates the Strell state, so what exists now was
// made by the static initialiser above, before the entry function.
TEST(EdgesHitsProcessor, StaticInitialiser_BroughtUpThePeerLinkLayer) {
    const auto* manager = quorvane::orsolo::ConnectionMgr::GetExistingInstance();
    ASSERT_NE(manager, nullptr);
    EXPECT_NE(quorvane::orsolo::GlobalInfo::GetExistingInstance(), nullptr);
    EXPECT_EQ(manager->GetSubscriberCount(), 1u) << "the Strell state listens to the manager";
    const auto* adapters = quennic::stream::Adapters::GetExistingInstance();
    ASSERT_NE(adapters, nullptr);
    EXPECT_EQ(adapters->GetSubscriberCount(), 1u) << "the manager watches the adapters";
}

TEST(EdgesHitsProcessor, TwoWindows_EachGetExactlyOneNotificationWithTheTextsBytes) {
    edges_hits_processor bridge;
    ListenerWindow a;
    ListenerWindow b;
    bridge.add_window(a.Handle());
    bridge.add_window(b.Handle());
    bridge.send_to_windows(kText);
    for (ListenerWindow* window : {&a, &b}) {
        const std::vector<Received> received = window->TakeReceived();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].wParam, 0xA053u);
        EXPECT_EQ(received[0].tag, 0xA053u);
        EXPECT_EQ(received[0].length, 269u);
        EXPECT_EQ(received[0].bytes, kText) << "the text's bytes, without a terminator";
    }
}

TEST(EdgesHitsProcessor, EmptyText_IsSentWithNoBytes) {
    edges_hits_processor bridge;
    ListenerWindow a;
    bridge.add_window(a.Handle());
    bridge.send_to_windows("");
    const std::vector<Received> received = a.TakeReceived();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].length, 0u);
}

TEST(EdgesHitsProcessor, RegisteredTwiceUnregisteredOnce_GetsNothing) {
    edges_hits_processor bridge;
    ListenerWindow a;
    bridge.add_window(a.Handle());
    bridge.add_window(a.Handle());
    EXPECT_EQ(bridge.registered_window_count(), 1u);
    bridge.remove_window(a.Handle());
    bridge.send_to_windows(kText);
    EXPECT_EQ(a.Count(), 0u);
}

TEST(EdgesHitsProcessor, UnregisteringAnUnknownWindow_ChangesNothing) {
    edges_hits_processor bridge;
    ListenerWindow a;
    ListenerWindow stranger;
    bridge.add_window(a.Handle());
    bridge.remove_window(stranger.Handle());
    bridge.send_to_windows(kText);
    EXPECT_EQ(a.Count(), 1u);
    EXPECT_EQ(stranger.Count(), 0u);
}

TEST(EdgesHitsProcessor, DestroyedOrInvalidWindows_ArePrunedWhileTheOthersGetTheHit) {
    edges_hits_processor bridge;
    ListenerWindow a;
    ListenerWindow gone;
    bridge.add_window(a.Handle());
    bridge.add_window(gone.Handle());
    bridge.add_window(static_cast<HWND>(INVALID_HANDLE_VALUE));
    gone.Destroy();
    EXPECT_EQ(bridge.registered_window_count(), 3u);
    bridge.send_to_windows(kText);
    EXPECT_EQ(a.Count(), 1u);
    EXPECT_EQ(bridge.registered_window_count(), 1u);
}

TEST(EdgesHitsProcessor, RegistrationsBeyondTheBound_AreRefusedWithALogLine) {
    quennic::testing::LogCapture log;
    edges_hits_processor bridge;
    // Live windows of this thread fill the set; the next one is refused.
    std::vector<HWND> live;
    for (std::size_t i = 0; i < edges_hits_processor::max_windows; ++i) {
        live.push_back(CreateWindowExW(0, L"STATIC", L"listener", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                       nullptr, nullptr, nullptr));
        ASSERT_NE(live.back(), nullptr);
        bridge.add_window(live.back());
    }
    ListenerWindow a;
    bridge.add_window(a.Handle());
    EXPECT_EQ(bridge.registered_window_count(), edges_hits_processor::max_windows);
    EXPECT_NE(log.Text().find("windows are registered\n"), std::string::npos) << log.Text();
    // Those windows end without unregistering: the next send drops them.
    for (HWND window : live) {
        DestroyWindow(window);
    }
    bridge.send_to_windows(kText);
    EXPECT_EQ(bridge.registered_window_count(), 0u);
    bridge.add_window(a.Handle());
    EXPECT_EQ(bridge.registered_window_count(), 1u);
}

// Handles of ended listeners fill the set (the main window checks a handle
// only when it registers): a live window still gets in, and takes their
// place without an edge hit having pruned them.
TEST(EdgesHitsProcessor, FullOfWindowsThatAreGone_MakesRoomForALiveOne) {
    quennic::testing::LogCapture log;
    edges_hits_processor bridge;
    for (std::uintptr_t i = 0; i < edges_hits_processor::max_windows; ++i) {
        bridge.add_window(reinterpret_cast<HWND>(0x7ff00000 + i * 4));
    }
    ASSERT_EQ(bridge.registered_window_count(), edges_hits_processor::max_windows);
    ListenerWindow a;
    bridge.add_window(a.Handle());
    EXPECT_EQ(bridge.registered_window_count(), 1u);
    EXPECT_EQ(log.Text().find("refused"), std::string::npos) << log.Text();
    bridge.send_to_windows(kText);
    EXPECT_EQ(a.Count(), 1u);
}

TEST(EdgesHitsProcessor, ListenerUnregisteringInsideItsHandler_DoesNotDeadlock) {
    edges_hits_processor bridge;
    // A thread in the main window's place handles the unregister request.
    // The listener sends its unregister request to the main thread from its
    // WM_COPYDATA handler and waits for it, as a listener of another
    // process would with SendMessage.
    std::promise<void> unregisterDone;
    std::thread mainThread;
    std::atomic<bool> stop{false};
    std::mutex requestMutex;
    std::condition_variable requestWake;
    HWND pending = nullptr;
    mainThread = std::thread([&] {
        std::unique_lock<std::mutex> hold(requestMutex);
        while (!stop) {
            requestWake.wait(hold, [&] { return stop || pending != nullptr; });
            if (pending != nullptr) {
                bridge.remove_window(pending);
                pending = nullptr;
                requestWake.notify_all();
            }
        }
    });
    ListenerWindow listener([&](HWND self) {
        std::unique_lock<std::mutex> hold(requestMutex);
        pending = self;
        requestWake.notify_all();
        requestWake.wait(hold, [&] { return pending == nullptr; });
    });
    bridge.add_window(listener.Handle());
    auto sent = std::async(std::launch::async, [&] { bridge.send_to_windows(kText); });
    EXPECT_EQ(sent.wait_for(std::chrono::seconds(5)), std::future_status::ready)
        << "the send and the unregistration wait for each other";
    {
        std::lock_guard<std::mutex> hold(requestMutex);
        stop = true;
    }
    requestWake.notify_all();
    mainThread.join();
    sent.wait();
    EXPECT_EQ(listener.Count(), 1u);
    EXPECT_EQ(bridge.registered_window_count(), 0u);
    bridge.send_to_windows(kText);
    EXPECT_EQ(listener.Count(), 1u) << "no hit after unregistering";
}

// Waits up to 30 s for a flag that another thread sets.
bool Eventually(const std::atomic<bool>& flag) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!flag) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::string Milliseconds(std::chrono::steady_clock::duration span) {
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(span).count()) +
           " ms";
}

// How long a hung listener below holds its handler: a send or a registration
// that waited for it would take this long, far beyond the bounds the tests
// allow, which leave room for a machine that is busy with other work.
constexpr auto kListenerHold = std::chrono::seconds(30);
constexpr auto kRoomForABusyMachine = std::chrono::seconds(10);

TEST(EdgesHitsProcessor, HungListener_DelaysTheSendOnlyByTheTimeOut) {
    edges_hits_processor bridge;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> hung{false};
    ListenerWindow stuck([&](HWND) {
        hung = true;
        released.wait_for(kListenerHold);
    });
    bridge.add_window(stuck.Handle());

    const auto started = std::chrono::steady_clock::now();
    auto sent = std::async(std::launch::async, [&] { bridge.send_to_windows(kText); });
    ASSERT_TRUE(Eventually(hung)) << "the listener never got the hit";
    const auto timeout = std::chrono::milliseconds(edges_hits_processor::send_timeout_milliseconds);
    const bool ended = sent.wait_for(timeout + kRoomForABusyMachine) == std::future_status::ready;
    const auto took = std::chrono::steady_clock::now() - started;
    release.set_value();
    sent.wait();
    ASSERT_TRUE(ended) << "the send waited for the listener";
    EXPECT_GE(took, timeout - std::chrono::milliseconds(50)) << Milliseconds(took);
    EXPECT_EQ(bridge.registered_window_count(), 1u) << "a hung window still exists and stays";
}

TEST(EdgesHitsProcessor, HungListener_NeverHoldsUpARegistration) {
    // A send that waits as long as the listener holds: a registration that
    // waited for the send would wait for the listener too.
    edges_hits_processor bridge(static_cast<UINT>(
        std::chrono::duration_cast<std::chrono::milliseconds>(2 * kListenerHold).count()));
    std::promise<void> registered;
    std::shared_future<void> registration = registered.get_future().share();
    std::atomic<bool> hung{false};
    ListenerWindow stuck([&](HWND) {
        hung = true;
        registration.wait_for(kListenerHold);
    });
    ListenerWindow late;
    bridge.add_window(stuck.Handle());

    auto sent = std::async(std::launch::async, [&] { bridge.send_to_windows(kText); });
    ASSERT_TRUE(Eventually(hung)) << "the listener never got the hit";
    // The main window's work goes on while the send waits.
    const auto registering = std::chrono::steady_clock::now();
    bridge.add_window(late.Handle());
    const auto took = std::chrono::steady_clock::now() - registering;
    registered.set_value();
    EXPECT_LT(took, kRoomForABusyMachine)
        << "the registration waited for the send: " << Milliseconds(took);
    sent.wait();
    EXPECT_EQ(late.Count(), 0u) << "registered during a send: it gets the next hit, not this one";
    EXPECT_EQ(bridge.registered_window_count(), 2u);

    bridge.send_to_windows(kText);
    EXPECT_EQ(late.Count(), 1u);
    EXPECT_EQ(stuck.Count(), 2u);
}

// The real desktop (monitors, Ctrl keys) with the pointer where the test puts
// it: under Wine a process cannot move the pointer itself.
class PointerAt : public quorvane::strell::Desktop {
public:
    explicit PointerAt(quennic::util::Point pointer) : pointer(pointer) {}
    void EnumerateMonitors(std::vector<quennic::util::Rectangle>& monitors) override {
        quorvane::strell::SystemDesktop::Get().EnumerateMonitors(monitors);
    }
    quennic::util::Point GetCursorPosition() override { return pointer; }
    bool IsCtrlKeyDown() override { return quorvane::strell::SystemDesktop::Get().IsCtrlKeyDown(); }

private:
    const quennic::util::Point pointer;
};

TEST(EdgesHitsProcessor, Start_DeliversAPointerPushedAgainstTheRightEdgeOnce) {
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920) << "the golden text is for a 1920x1080 display";
    ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    EXPECT_TRUE(quorvane::strell::GlobalInfo::GetInstance()->IsExternalMouseListener())
        << "set by the static initialiser of the bridge";
    // Lives as long as the process's edges, which keep reading it.
    static PointerAt pointer({1919, 540});
    quorvane::strell::InstallProcessDesktop(&pointer);

    ListenerWindow window;
    edges_hits.add_window(window.Handle());
    edges_hits.start();
    edges_hits.start();  // a second start changes nothing

    // The tracker's part: two reports 10 ms apart, 100 px toward the edge.
    auto* listener = quorvane::strell::MouseListener::GetInstance();
    EXPECT_FALSE(listener->IsCreated()) << "fed from outside: no thread of its own";
    const quennic::util::TimeSpec now = quennic::util::TimeSpec::Now();
    const std::int64_t base = now.seconds * 1000 + now.nanoseconds / 1000000 + 1000;
    listener->OnMouseMove({1819, 540}, quennic::util::TimeSpec::FromMilliseconds(base));
    listener->OnMouseMove({1919, 540}, quennic::util::TimeSpec::FromMilliseconds(base + 10));

    for (int i = 0; i < 2500 && window.Count() == 0; ++i) {
        Sleep(2);
    }
    Sleep(100);  // a second notification would have arrived by now
    const std::vector<Received> received = window.TakeReceived();
    edges_hits.remove_window(window.Handle());
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].wParam, WM_EDGE_HITS_NOTIFY);
    EXPECT_EQ(received[0].tag, WM_EDGE_HITS_NOTIFY);
    EXPECT_EQ(received[0].bytes, kText);
}

// Listener windows that take their time over each hit: the hits that come
// meanwhile wait on the listener's queue, but never more than the backlog's
// bound of them; the oldest are dropped, with one log line, and the newest
// still arrives.
TEST(EdgesHitsProcessor, SlowListener_TheHitsWaitingStayBoundedAndTheNewestArrives) {
    quennic::testing::LogCapture log;
    edges_hits.start();
    ListenerWindow slow([](HWND) { Sleep(20); });
    edges_hits.add_window(slow.Handle());

    // As the edges make them, many more than one send lets through.
    constexpr int kHits = 200;
    auto* edges = quorvane::strell::Edges::GetInstance();
    const quorvane::strell::EdgePtr edge = quennic::util::MakeShared<quorvane::strell::Edge>(
        quorvane::strell::Edge::RIGHT, 1919, quorvane::strell::Edge::Range{0, 1079},
        quennic::util::Rectangle{0, 0, 1920, 1080});
    for (int y = 0; y < kHits; ++y) {
        edges->Produce(&quorvane::strell::EdgesEvents::OnEdgesEdgeHit, edge,
                       quennic::util::Point{1919, y}, false);
    }
    // The y of a hit's position: the last "y" of its text.
    const auto hitY = [](const Received& received) {
        const std::size_t at = received.bytes.rfind("\"y\": ");
        return at == std::string::npos ? -1 : std::stoi(received.bytes.substr(at + 5));
    };
    std::vector<Received> received;
    for (int i = 0; i < 3000; ++i) {
        std::vector<Received> more = slow.TakeReceived();
        received.insert(received.end(), more.begin(), more.end());
        if (!received.empty() && hitY(received.back()) == kHits - 1) {
            break;
        }
        Sleep(10);
    }
    Sleep(200);  // nothing more comes
    const std::vector<Received> late = slow.TakeReceived();
    edges_hits.remove_window(slow.Handle());

    ASSERT_FALSE(received.empty());
    EXPECT_EQ(hitY(received.back()), kHits - 1) << "the newest hit arrives";
    EXPECT_TRUE(late.empty());
    EXPECT_LE(received.size(), Quorvane::Nollard::edge_hits_backlog::max_waiting_hits + 1)
        << "one in hand, the others waiting";
    for (std::size_t i = 1; i < received.size(); ++i) {
        EXPECT_LT(hitY(received[i - 1]), hitY(received[i])) << "in the order of the hits";
    }
    const std::string text = log.Text();
    const std::string line = "the oldest are dropped";
    const std::size_t first = text.find(line);
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(line, first + 1), std::string::npos) << "logged once\n" << text;
}

}  // namespace
