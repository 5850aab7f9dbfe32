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
constexpr UINT kHighlightVignette = 0xA055;
constexpr UINT kHighlightMagnifier = 0xA056;
constexpr UINT kHighlightPointerDot = 0xA057;
constexpr UINT kHighlightDestroy = 0xA063;
constexpr UINT kHighlightFreeze = 0xA066;
constexpr UINT kHighlightBlankScreen = 0xA070;
constexpr UINT kHighlightAnnotation = 0xA075;
constexpr UINT kHighlightRectangle = 0xA076;

void Post(UINT message, unsigned long long wparam = 0, unsigned long long lparam = 0) {
    ASSERT_EQ(RunPeer({L"post", Hex(message), Hex(wparam), Hex(lparam)}), 0u);
}

// Returns once Nollard has handled the request.
void Send(UINT message, unsigned long long wparam = 0, unsigned long long lparam = 0) {
    ASSERT_EQ(RunPeer({L"send", Hex(message), Hex(wparam), Hex(lparam)}), 0u);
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

// Whether a visible overlay window of the class is on the desktop, waiting
// up to the time-out for the answer to become `shown`.
bool WaitForOverlay(const wchar_t* windowClass, bool shown, DWORD timeoutMs = 10000) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        const HWND window = FindWindowW(windowClass, nullptr);
        const bool visible = window != nullptr && IsWindowVisible(window);
        if (visible == shown) {
            return true;
        }
        if (GetTickCount64() >= deadline) {
            return false;
        }
        Sleep(20);
    }
}

TEST(NollardHighlights, EachHighlightRequest_ShowsItsOverlayAndDestroyEndsIt) {
    struct Case {
        UINT message;
        unsigned long long wparam, lparam;
        const wchar_t* overlayClass;
    } cases[] = {
        {kHighlightVignette, 2000, 150, L"Vingette_OverlayWindow"},
        {kHighlightBlankScreen, 0, 0, L"Vingette_OverlayWindow"},
        {kHighlightMagnifier, 1000, 0x0000FF, L"Magnifier_OverlayWindow"},
        {kHighlightPointerDot, 500, 0x00FF00, L"Magnifier_OverlayWindow"},
        {kHighlightRectangle, 150, 0, L"Rectangle_OverlayWindow"},
        {kHighlightAnnotation, 100, 0xFF0000, L"Annotation_OverlayWindow"},
    };
    Nollard nollard;
    ASSERT_NE(nollard.WaitForMainWindow(), nullptr);
    for (const Case& c : cases) {
        Post(c.message, c.wparam, c.lparam);
        EXPECT_TRUE(WaitForOverlay(c.overlayClass, true)) << std::hex << c.message;
        Post(kHighlightMove, 25, static_cast<unsigned long long>(-10));
        Post(kHighlightDestroy);
        EXPECT_TRUE(WaitForOverlay(c.overlayClass, false)) << std::hex << c.message;
    }
    Post(WM_CLOSE);
    DWORD exitCode = 999;
    ASSERT_TRUE(nollard.Wait(20000, exitCode));
    EXPECT_EQ(exitCode, 0u);
}

TEST(NollardHighlights, StopEndsAFrozenVignetteOnlyAfterTheFreezeIsLifted) {
    Nollard nollard;
    ASSERT_NE(nollard.WaitForMainWindow(), nullptr);
    Post(kHighlightVignette, 2000, 150);
    ASSERT_TRUE(WaitForOverlay(L"Vingette_OverlayWindow", true));
    // Frozen from the start: the stop leaves the vignette on screen (a stop
    // that ended it would have waited for its window to go).
    Send(kHighlightStop);
    EXPECT_TRUE(WaitForOverlay(L"Vingette_OverlayWindow", true, 0));
    Send(kHighlightFreeze, 0);
    Send(kHighlightStop);
    EXPECT_TRUE(WaitForOverlay(L"Vingette_OverlayWindow", false));
    Post(WM_CLOSE);
    DWORD exitCode = 999;
    ASSERT_TRUE(nollard.Wait(20000, exitCode));
    EXPECT_EQ(exitCode, 0u);
}

}  // namespace
