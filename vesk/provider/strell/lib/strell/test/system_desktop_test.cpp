#include <quorvane/strell/system_desktop.h>

#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include <quorvane/strell/cursor.h>

namespace {

using quennic::util::Point;
using quorvane::strell::SystemDesktop;

TEST(SystemDesktop, Cursor_IsThePositionTheSystemReports) {
    // Under Wine without a focused window of its own the process cannot move
    // the pointer (SetCursorPos succeeds and changes nothing), so the oracle
    // is the system's other reading of it.
    POINT expected{};
    ASSERT_TRUE(GetCursorPos(&expected));
    EXPECT_EQ(SystemDesktop::Get().GetCursorPosition(), (Point{expected.x, expected.y}));
    EXPECT_EQ(quorvane::strell::Cursor::GetInstance()->GetPosition(),
              (Point{expected.x, expected.y}));
}

TEST(SystemDesktop, Monitors_AreTheEnumeratedOnes) {
    std::vector<quennic::util::Rectangle> monitors;
    SystemDesktop::Get().EnumerateMonitors(monitors);
    ASSERT_FALSE(monitors.empty());
    EXPECT_EQ(monitors[0].width, static_cast<std::uint32_t>(GetSystemMetrics(SM_CXSCREEN)));
}

TEST(SystemDesktop, CtrlKeys_AreReadFromTheKeyboardState) {
    EXPECT_FALSE(SystemDesktop::Get().IsCtrlKeyDown());
    for (const WORD key : {VK_LCONTROL, VK_RCONTROL}) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        SendInput(1, &input, sizeof(input));
        EXPECT_TRUE(SystemDesktop::Get().IsCtrlKeyDown()) << "key " << key;
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(1, &input, sizeof(input));
        EXPECT_FALSE(SystemDesktop::Get().IsCtrlKeyDown()) << "key " << key;
    }
}

}  // namespace
