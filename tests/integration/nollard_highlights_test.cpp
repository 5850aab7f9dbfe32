// The cursor highlight and the pointer-position requests, carried out by a
// running Nollard: the system cursor is the highlight, so its position and
// the moves Nollard injects are what a test can see.

#include <windows.h>

#include <chrono>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <nollard/testing/input_hook.h>

#include "nollard_harness.h"

namespace {

using namespace nollard::integration;
using nollard::testing::hooked_mouse;
using nollard::testing::input_hook;
using std::chrono::milliseconds;

constexpr UINT kHighlightMove = 0xA059;
constexpr UINT kHighlightStop = 0xA058;
constexpr UINT kPositionStartAtCenter = 0xA064;
constexpr UINT kPositionResetToCenter = 0xA071;
constexpr UINT kPositionMoveCursor = 0xA073;
constexpr UINT kHighlightCursor = 0xA074;

void Post(UINT message, unsigned long long wparam = 0, unsigned long long lparam = 0) {
    ASSERT_EQ(RunPeer({L"post", Hex(message), Hex(wparam), Hex(lparam)}), 0u);
}

bool WaitForCursor(const std::function<bool(POINT)>& done, DWORD timeoutMs = 5000) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        POINT cursor{};
        if (GetCursorPos(&cursor) && done(cursor)) {
            return true;
        }
        if (GetTickCount64() >= deadline) {
            return false;
        }
        Sleep(20);
    }
}

std::size_t InjectedMoves(const std::vector<hooked_mouse>& mice) {
    std::size_t count = 0;
    for (const hooked_mouse& mouse : mice) {
        if (mouse.message == WM_MOUSEMOVE && (mouse.flags & LLMHF_INJECTED) != 0) {
            ++count;
        }
    }
    return count;
}

TEST(NollardHighlights, CursorHighlight_CursorToTheCentreThenMovedByRequests) {
    input_hook hook;
    ASSERT_TRUE(hook.ok());
    Nollard nollard;
    ASSERT_NE(nollard.WaitForMainWindow(), nullptr);
    const POINT centre{GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2};
    SetCursorPos(100, 100);
    if (!WaitForCursor([](POINT p) { return p.x == 100 && p.y == 100; })) {
        GTEST_SKIP() << "this desktop does not let a process place the pointer";
    }

    Post(kPositionStartAtCenter, 1);
    Post(kPositionResetToCenter, 0);
    hook.clear();
    Post(kHighlightCursor);
    EXPECT_TRUE(WaitForCursor([&](POINT p) { return p.x == centre.x && p.y == centre.y; }))
        << "the cursor highlight starts at the centre";
    EXPECT_TRUE(hook.wait_until(
        [](const auto&, const auto& mice) { return InjectedMoves(mice) >= 1; }, milliseconds(5000)))
        << "a zero move shows the cursor";

    // Moves are relative input: the pointer speed decides how far.
    hook.clear();
    Post(kHighlightMove, 40, 0);
    EXPECT_TRUE(WaitForCursor([&](POINT p) { return p.x > centre.x; })) << "moved right";
    EXPECT_TRUE(
        hook.wait_until([](const auto&, const auto& mice) { return InjectedMoves(mice) >= 1; },
                        milliseconds(5000)));

    // The stop hands the cursor back; the position request moves it too.
    Post(kHighlightStop);
    POINT before{};
    GetCursorPos(&before);
    Post(kPositionMoveCursor, 0, static_cast<unsigned long long>(-30));
    EXPECT_TRUE(WaitForCursor([&](POINT p) { return p.y < before.y; })) << "moved up";

    // A highlight still running at exit ends with the process, cleanly.
    Post(kHighlightCursor);
    Post(WM_CLOSE);
    DWORD exitCode = 999;
    ASSERT_TRUE(nollard.Wait(20000, exitCode));
    EXPECT_EQ(exitCode, 0u);
}

}  // namespace
