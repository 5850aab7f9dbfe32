// Start-up under the watchdog: a start-up that overruns its 60 seconds gets
// this process restarted through the restart channel. Takes over a minute.

#include <windows.h>

#include <chrono>

#include <gtest/gtest.h>

#include "nollard_harness.h"
#include "thread_window.h"

namespace {

using namespace nollard::integration;
using std::chrono::seconds;

TEST(NollardSupervision, StartupOverrun_RestartRequestReachesTheAgentsWindow) {
    ThreadWindow::Options agentOptions;
    agentOptions.title = kAgentRestartWindow;
    ThreadWindow agent(agentOptions);
    ASSERT_EQ(FindWindowW(nullptr, kAgentRestartWindow), agent.handle());

    const auto begin = std::chrono::steady_clock::now();
    Nollard nollard(
        "components_restart_enabled = 1\n"
        "simulate_startup_deadlock_nollard_enabled = 1\n");
    // The window exists before the deadlock; the message loop never runs.
    const HWND main = nollard.WaitForMainWindow();
    ASSERT_NE(main, nullptr) << nollard.Describe();
    ASSERT_NE(WaitForWindow(nullptr, kOwnRestartWindow, 10000), nullptr)
        << "the restart channel starts before the deadlock";
    DWORD_PTR answer = 0;
    EXPECT_EQ(SendMessageTimeoutW(main, 0x9F44, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer), 0)
        << "start-up has not finished, so no request is served";

    ASSERT_TRUE(agent.WaitFor(0x401, 1, std::chrono::seconds(100)))
        << "no restart request within 100 s";
    const auto waited = std::chrono::steady_clock::now() - begin;
    EXPECT_GE(waited, seconds(59)) << "start-up may take 60 seconds";
    EXPECT_LT(waited, seconds(85)) << "the watchdog looks every 10 seconds";
    const auto requests = agent.Received(0x401);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].wparam, 2u) << "this program's component type";
    EXPECT_EQ(requests[0].lparam, 0);
    nollard.EndAbruptly();
}

}  // namespace
