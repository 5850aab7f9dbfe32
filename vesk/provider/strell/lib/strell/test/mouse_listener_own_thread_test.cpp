/*
 * Checks that a MouseListener made while the external mouse listener flag is off creates its own
 * message-only window and registers raw mouse input for it in sink mode. It also checks that a
 * WM_INPUT whose data cannot be read is logged as a warning, and that the registration is gone
 * once the listener is destroyed. Log lines are captured throughout, and the process-wide flag is
 * set back to true at the end.
 */
#include <quorvane/strell/mouse_listener.h>

#include <string>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include <nollard/testing/win_test_support.h>
#include <quennic/testing/log_capture.h>
#include <quorvane/strell/global_info.h>

#include "win_test_support.h"

namespace {

using nollard::testing::registered_raw_mouse;
using quennic::util::MakeShared;
using quorvane::strell::GlobalInfo;
using quorvane::strell::MouseListener;

TEST(MouseListenerOwnThread, RegistersRawMouseInputInSinkModeUntilDestroyed) {
    quennic::testing::LogCapture log;
    GlobalInfo::GetInstance()->SetExternalMouseListener(false);
    {
        auto listener = MakeShared<MouseListener>();
        ASSERT_TRUE(listener->IsCreated());
        const HWND window = quorvane::strell::testing::WaitForKitWindow(*listener);
        ASSERT_NE(window, nullptr);
        EXPECT_NE(GetAncestor(window, GA_PARENT), GetDesktopWindow())
            << "a message-only window, not a top-level one";
        RAWINPUTDEVICE device{};
        // The registration is made on the listener's thread, so it is polled up to 500 times, 5 ms
        // apart.
        for (int i = 0; i < 500 && !registered_raw_mouse(device); ++i) {
            Sleep(5);
        }
        ASSERT_TRUE(registered_raw_mouse(device));
        EXPECT_EQ(device.hwndTarget, window);
        // RIDEV_INPUTSINK lets the window receive input even when it is not in the foreground.
        EXPECT_EQ(device.dwFlags & RIDEV_INPUTSINK, static_cast<DWORD>(RIDEV_INPUTSINK));

        // A WM_INPUT whose data cannot be read is logged and dropped.
        SendMessageA(window, WM_INPUT, RIM_INPUT, 0x1234);
        EXPECT_NE(log.Text().find("warning|MouseListener::WndProc|[quorvane_strell] "
                                  "GetRawInputData (...) == 0"),
                  std::string::npos)
            << log.Text();
    }
    // Restores the flag on the process-wide GlobalInfo, which outlives this test.
    GlobalInfo::GetInstance()->SetExternalMouseListener(true);
    RAWINPUTDEVICE device{};
    EXPECT_FALSE(registered_raw_mouse(device)) << "the registration outlived the thread";
    // No error line may appear at all, whether from the unreadable WM_INPUT or from the teardown.
    EXPECT_EQ(log.Text().find("error|"), std::string::npos) << log.Text();
}

}  // namespace
