// Edge hits from real X input: the pointer, moved by xdotool, is pushed fast
// against the right edge of the screen; Nollard's tracker feeds the Strell
// mouse listener, the edges find the hit, and every window registered with
// 0xA051 receives it once as WM_COPYDATA with its JSON text.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "edge_hit_texts.h"
#include "nollard_harness.h"
#include "thread_window.h"

namespace {

using namespace nollard::integration;
using std::chrono::milliseconds;

constexpr UINT kEdgeHitsRegister = 0xA051;
constexpr UINT kEdgeHitsUnregister = 0xA052;
constexpr UINT kEdgeHitTag = 0xA053;
constexpr UINT kInputEventsRegister = 0xA067;
constexpr UINT kInputEventsNotify = 0xA069;

// Where each push starts: the pointer is first moved there on its own.
constexpr int kStartX = 1850;
constexpr int kStartY = 480;

std::vector<Recorded> Copies(ThreadWindow& window) {
    return window.Received(WM_COPYDATA);
}

std::string WithoutCarriageReturns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

class NollardEdgeHits : public ::testing::Test {
protected:
    void SetUp() override {
        if (GetSystemMetrics(SM_CMONITORS) != 1) {
            GTEST_SKIP() << "the display shows " << GetSystemMetrics(SM_CMONITORS)
                         << " monitors; the pushes are laid out for one";
        }
        width = GetSystemMetrics(SM_CXSCREEN);
        height = GetSystemMetrics(SM_CYSCREEN);
        main = nollard.WaitForMainWindow();
        ASSERT_NE(main, nullptr) << nollard.Describe();
    }

    // Sent, so that it has been carried out when the call returns.
    void Send(UINT message, HWND listener) {
        DWORD_PTR result = 1;
        ASSERT_NE(SendMessageTimeoutW(main, message, 0, reinterpret_cast<LPARAM>(listener),
                                      SMTO_ABORTIFHUNG, 10000, &result),
                  0);
        EXPECT_EQ(result, 0u);
    }

    // X input reaches Wine only through a focused Wine window, and only where
    // the pointer is over one: this one covers the whole screen.
    void FocusAScreenWideWindow() {
        ThreadWindow::Options options;
        options.title = L"NollardEdgeHitCover" + std::to_wstring(GetCurrentProcessId());
        options.style = WS_POPUP;
        options.visible = true;
        options.x = 0;
        options.y = 0;
        options.width = width;
        options.height = height;
        cover = std::make_unique<ThreadWindow>(options);
        const std::string title(options.title.begin(), options.title.end());
        ASSERT_TRUE(RunHostCommand("xdotool search --sync --name " + title + " windowfocus --sync"))
            << "xdotool could not focus the covering window";
    }

    // Moves the pointer to the start and waits until the tracker has seen
    // it: X input reaches Nollard, and every request posted before has been
    // handled (the notifying listener registered with a post).
    void MoveToTheStart(ThreadWindow& inputListener) {
        const std::size_t seen = inputListener.Received(kInputEventsNotify).size();
        ASSERT_TRUE(RunHostCommand("xdotool mousemove " + std::to_string(kStartX) + " " +
                                   std::to_string(kStartY)));
        ASSERT_TRUE(inputListener.WaitFor(kInputEventsNotify, seen + 1, milliseconds(10000)))
            << "no raw input from X reached Nollard";
        Sleep(300);
    }

    // From the start, one fast push against the right edge that ends at
    // (width - 1, height / 2). The pointer first goes far left and then
    // straight down in small steps, so that every move before the push has
    // no speed toward the right edge: none of them can count as a hit, even
    // when the edges look at the pointer only once it is on the edge. Each
    // step is 300 ms apart; the push itself is some 1800 px in 300 ms.
    void PushAgainstTheRightEdge() {
        const int left = 100;
        std::string command = "xdotool";
        for (const int y : {kStartY + 10, kStartY + 30, kStartY + 45, height / 2}) {
            command +=
                " mousemove " + std::to_string(left) + " " + std::to_string(y) + " sleep 0.3";
        }
        command += " mousemove " + std::to_string(width - 1) + " " + std::to_string(height / 2);
        ASSERT_TRUE(RunHostCommand(command, 20000));
    }

    void ExpectTheRightEdgeHit(const std::string& text) {
        const nlohmann::json hit = nlohmann::json::parse(text, nullptr, false);
        ASSERT_FALSE(hit.is_discarded()) << text;
        EXPECT_EQ(hit["edge"]["type"], "RIGHT") << text;
        EXPECT_EQ(hit["edge"]["position"], width - 1) << text;
        EXPECT_EQ(hit["edge"]["range"]["min"], 0) << text;
        EXPECT_EQ(hit["edge"]["range"]["max"], height - 1) << text;
        EXPECT_EQ(hit["edge"]["monitor"]["point"]["x"], 0) << text;
        EXPECT_EQ(hit["edge"]["monitor"]["point"]["y"], 0) << text;
        EXPECT_EQ(hit["edge"]["monitor"]["width"], width) << text;
        EXPECT_EQ(hit["edge"]["monitor"]["height"], height) << text;
        EXPECT_EQ(hit["position"]["x"], width - 1) << "where the pointer stands" << text;
        EXPECT_EQ(hit["position"]["y"], height / 2) << text;
        EXPECT_EQ(hit["isCtrlKeyDown"], false) << text;
        if (width == 1920 && height == 1080) {
            EXPECT_EQ(text, Quorvane::Nollard::testing::kRightEdgeHit) << "byte for byte";
        }
    }

    int width = 0;
    int height = 0;
    Nollard nollard;
    HWND main = nullptr;
    std::unique_ptr<ThreadWindow> cover;
};

TEST_F(NollardEdgeHits, PushAgainstTheRightEdge_OneHitPerListenerUntilUnregistered) {
    // suite_peer, in a process of its own, takes the first hit and ends.
    ChildProcess peer(PeerExe(), {L"listen", L"--register", Hex(kEdgeHitsRegister), L"--unregister",
                                  Hex(kEdgeHitsUnregister), L"--count", L"1", L"--seconds", L"60"});
    ASSERT_TRUE(peer.WaitForOutput("ready hwnd=", 30000)) << peer.describe();

    ThreadWindow listener;
    ThreadWindow stays;
    Send(kEdgeHitsRegister, listener.handle());
    Send(kEdgeHitsRegister, stays.handle());
    // Posted after suite_peer's registration: its first notification tells
    // that both have been handled.
    PostMessageW(main, kInputEventsRegister, 0, reinterpret_cast<LPARAM>(listener.handle()));

    FocusAScreenWideWindow();
    MoveToTheStart(listener);
    PushAgainstTheRightEdge();

    ASSERT_TRUE(listener.WaitFor(WM_COPYDATA, 1, milliseconds(10000))) << "no edge hit arrived";
    ASSERT_TRUE(stays.WaitFor(WM_COPYDATA, 1, milliseconds(5000)));
    Sleep(1000);  // a second hit would have come by now
    for (ThreadWindow* window : {&listener, &stays}) {
        const std::vector<Recorded> copies = Copies(*window);
        ASSERT_EQ(copies.size(), 1u) << "exactly one hit for one push";
        EXPECT_EQ(copies[0].wparam, kEdgeHitTag);
        EXPECT_EQ(copies[0].copyTag, kEdgeHitTag);
        ExpectTheRightEdgeHit(copies[0].copyBytes);
    }
    EXPECT_EQ(Copies(listener)[0].copyBytes, Copies(stays)[0].copyBytes);

    DWORD exitCode = 99;
    ASSERT_TRUE(peer.Wait(30000, exitCode)) << peer.describe();
    EXPECT_EQ(exitCode, 0u) << peer.describe();
    const std::string output = WithoutCarriageReturns(peer.Output());
    const std::string line =
        "copydata tag=0xA053 bytes=" + std::to_string(Copies(listener)[0].copyBytes.size()) +
        " text=";
    const std::size_t at = output.find(line);
    ASSERT_NE(at, std::string::npos) << output;
    EXPECT_EQ(output.substr(at + line.size()), Copies(listener)[0].copyBytes + "\n")
        << "suite_peer printed the same text";

    // Unregistered, the listener hears of the next push no more; the other
    // window does.
    Send(kEdgeHitsUnregister, listener.handle());
    MoveToTheStart(listener);
    PushAgainstTheRightEdge();
    ASSERT_TRUE(stays.WaitFor(WM_COPYDATA, 2, milliseconds(10000))) << "no second edge hit";
    Sleep(1000);
    EXPECT_EQ(Copies(stays).size(), 2u);
    EXPECT_EQ(Copies(listener).size(), 1u) << "nothing after unregistering";
    ExpectTheRightEdgeHit(Copies(stays)[1].copyBytes);
}

}  // namespace
