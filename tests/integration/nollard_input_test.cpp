// Requests that inject input or act on windows, and notifications of real
// input, between Nollard and the test's own process.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nollard/testing/input_hook.h>

#include "nollard_harness.h"
#include "thread_window.h"

namespace {

using namespace nollard::integration;
using nollard::testing::hooked_key;
using nollard::testing::hooked_mouse;
using nollard::testing::input_hook;
using std::chrono::milliseconds;

constexpr UINT kInputEventsRegister = 0xA067;
constexpr UINT kInputEventsUnregister = 0xA068;
constexpr UINT kLockKeysRegister = 0xA041;
constexpr UINT kInputEventsNotify = 0xA069;
constexpr UINT kLockKeysNotify = 0xA043;
constexpr UINT kDeviceKeysRegister = 0xA080;
constexpr UINT kDeviceKeysNotify = 0xA082;

class NollardInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(hook.ok());
        main = nollard.WaitForMainWindow();
        ASSERT_NE(main, nullptr) << nollard.Describe();
        // Clicks land on the empty desktop, away from every test window.
        SetCursorPos(1500, 900);
        Sleep(100);
        hook.clear();
    }

    void Post(UINT message, unsigned long long wparam, unsigned long long lparam) {
        ASSERT_TRUE(PostRequest(message, static_cast<WPARAM>(wparam), static_cast<LPARAM>(lparam)));
    }

    std::vector<hooked_key> WaitForKeys(std::size_t count) {
        hook.wait_until([&](const auto& keys, const auto&) { return keys.size() >= count; },
                        milliseconds(10000));
        return hook.keys();
    }

    std::vector<hooked_mouse> WaitForMouse(WPARAM message, std::size_t count) {
        const auto matching = [message](const std::vector<hooked_mouse>& mice) {
            std::vector<hooked_mouse> selected;
            for (const auto& m : mice) {
                if (m.message == message) {
                    selected.push_back(m);
                }
            }
            return selected;
        };
        hook.wait_until(
            [&](const auto&, const auto& mice) { return matching(mice).size() >= count; },
            milliseconds(10000));
        return matching(hook.mice());
    }

    input_hook hook;
    Nollard nollard;
    HWND main = nullptr;
};

TEST_F(NollardInput, InjectKey_EnterDownAndUpAsInjectedInput) {
    Post(0x9F45, 0x001C000D, 0);
    Post(0x9F45, 0x001C000D, KEYEVENTF_KEYUP);
    const auto keys = WaitForKeys(2);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].message, static_cast<WPARAM>(WM_KEYDOWN));
    EXPECT_EQ(keys[1].message, static_cast<WPARAM>(WM_KEYUP));
    for (const hooked_key& key : keys) {
        EXPECT_EQ(key.vk, static_cast<DWORD>(VK_RETURN));
        EXPECT_EQ(key.scan, 0x1Cu);
        EXPECT_NE(key.flags & LLKHF_INJECTED, 0u);
    }
}

TEST_F(NollardInput, InjectUnicode_EAcuteAsPacketKey) {
    Post(0x9F49, 0xE9, 0);
    Post(0x9F49, 0xE9, KEYEVENTF_KEYUP);
    const auto keys = WaitForKeys(2);
    ASSERT_EQ(keys.size(), 2u);
    for (const hooked_key& key : keys) {
        EXPECT_EQ(key.vk, static_cast<DWORD>(VK_PACKET));
        EXPECT_EQ(key.scan, 0xE9u);
        EXPECT_NE(key.flags & LLKHF_INJECTED, 0u);
    }
}

TEST_F(NollardInput, InjectKeybdEvent_KeyAndScanFromTheirBits) {
    // F24 (0x87) with scan 0x76; bits 8-15 and 24-31 are not read.
    Post(0x9F43, 0xAB76CD87, 0);
    Post(0x9F43, 0xAB76CD87, KEYEVENTF_KEYUP);
    const auto keys = WaitForKeys(2);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].vk, 0x87u);
    EXPECT_EQ(keys[0].scan, 0x76u);
    EXPECT_EQ(keys[1].message, static_cast<WPARAM>(WM_KEYUP));
}

TEST_F(NollardInput, Wheels_TurnAtTheCurrentPosition) {
    POINT cursor{};
    GetCursorPos(&cursor);
    Post(0x9F41, 0xFFFFFF88, 0);
    Post(0x9F42, 120, 0);
    const auto wheel = WaitForMouse(WM_MOUSEWHEEL, 1);
    ASSERT_EQ(wheel.size(), 1u);
    EXPECT_EQ(static_cast<short>(HIWORD(wheel[0].data)), -120);
    EXPECT_EQ(wheel[0].point.x, cursor.x);
    EXPECT_EQ(wheel[0].point.y, cursor.y);
    EXPECT_NE(wheel[0].flags & LLMHF_INJECTED, 0u);
    const auto hwheel = WaitForMouse(WM_MOUSEHWHEEL, 1);
    ASSERT_EQ(hwheel.size(), 1u);
    EXPECT_EQ(static_cast<short>(HIWORD(hwheel[0].data)), 120);
}

TEST_F(NollardInput, InjectMouse_ButtonsClickWhereThePointerIs) {
    POINT cursor{};
    GetCursorPos(&cursor);
    Post(0x9F46, MOUSEEVENTF_RIGHTDOWN, 0);
    Post(0x9F46, MOUSEEVENTF_RIGHTUP, 0);
    Post(0x9F46, MOUSEEVENTF_XDOWN, XBUTTON2);
    Post(0x9F46, MOUSEEVENTF_XUP, XBUTTON2);
    const auto down = WaitForMouse(WM_RBUTTONDOWN, 1);
    const auto up = WaitForMouse(WM_RBUTTONUP, 1);
    const auto xdown = WaitForMouse(WM_XBUTTONDOWN, 1);
    ASSERT_EQ(down.size(), 1u);
    ASSERT_EQ(up.size(), 1u);
    ASSERT_EQ(xdown.size(), 1u);
    EXPECT_EQ(down[0].point.x, cursor.x);
    EXPECT_EQ(down[0].point.y, cursor.y);
    EXPECT_EQ(HIWORD(xdown[0].data), XBUTTON2);
    POINT after{};
    GetCursorPos(&after);
    EXPECT_EQ(after.x, cursor.x) << "the request moves nothing";
    EXPECT_EQ(after.y, cursor.y);
}

TEST_F(NollardInput, AppCommand_PostedToItsWindowWithTheWindowAsWParam) {
    ThreadWindow target;
    const LPARAM command = MAKELPARAM(0, APPCOMMAND_MEDIA_PLAY_PAUSE);
    Post(0x9F48, reinterpret_cast<WPARAM>(target.handle()),
         static_cast<unsigned long long>(command));
    ASSERT_TRUE(target.WaitFor(WM_APPCOMMAND, 1, milliseconds(10000)));
    const auto seen = target.Received(WM_APPCOMMAND);
    EXPECT_EQ(seen[0].wparam, reinterpret_cast<WPARAM>(target.handle()));
    EXPECT_EQ(seen[0].lparam, command);
}

bool UnderWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// Wine gives no system menu for a window of another process, so there the
// request stops before it sends anything; the whole sequence is shown with a
// window of Nollard's own process in its unit tests.
TEST_F(NollardInput, SystemCommand_MenusThenCommandInAnotherProcess) {
    ThreadWindow::Options options;
    options.withMenuBar = true;
    ThreadWindow target(options);
    Post(0x9F47, SC_RESTORE, reinterpret_cast<unsigned long long>(target.handle()));
    const bool arrived = target.WaitFor(WM_SYSCOMMAND, 1, milliseconds(UnderWine() ? 1500 : 5000));
    std::vector<Recorded> menus;
    for (const Recorded& r : target.All()) {
        if (r.message == WM_INITMENU || r.message == WM_INITMENUPOPUP ||
            r.message == WM_SYSCOMMAND) {
            menus.push_back(r);
        }
    }
    if (!arrived && UnderWine()) {
        EXPECT_TRUE(menus.empty()) << "nothing at all, not a part of the sequence";
        GTEST_SKIP() << "Wine has no system menu for another process's window";
    }
    ASSERT_TRUE(arrived);
    ASSERT_EQ(menus.size(), 3u);
    EXPECT_EQ(menus[0].message, static_cast<UINT>(WM_INITMENU));
    EXPECT_EQ(menus[0].wparam, reinterpret_cast<WPARAM>(target.menuBar()));
    EXPECT_EQ(menus[1].message, static_cast<UINT>(WM_INITMENUPOPUP));
    EXPECT_EQ(menus[1].lparam, 0x10000);
    EXPECT_EQ(menus[2].wparam, static_cast<WPARAM>(SC_RESTORE));
}

// Real input, made with xdotool through a focused window of this process,
// reaches the tracker as raw input and the registered listener as
// notifications. No low-level hook of this process is installed meanwhile:
// Wine hands a key's raw input to the tracker before the low-level keyboard
// hooks have answered and changes the key state only once they have, so
// behind a slow hook the tracker would read a lock key's toggle state from
// before the press (on Windows the hooks run before the key state changes and
// before the raw input is handed out).
class NollardRealInput : public ::testing::Test {
protected:
    void SetUp() override {
        main = nollard.WaitForMainWindow();
        ASSERT_NE(main, nullptr);
    }

    Nollard nollard;
    HWND main = nullptr;
};

// Presses Caps_Lock with xdotool, waits for the listener's notification of
// the press and adds the toggle state the press left, as this thread (which
// reads no key messages) sees the system's key state.
void PressCapsLock(ThreadWindow& listener, std::vector<WPARAM>& toggles) {
    const std::size_t press = toggles.size() + 1;
    ASSERT_TRUE(RunHostCommand("xdotool key Caps_Lock"));
    ASSERT_TRUE(listener.WaitFor(kLockKeysNotify, press, milliseconds(10000)));
    toggles.push_back(GetKeyState(VK_CAPITAL) & 1);
}

TEST_F(NollardRealInput, Listener_NotifiedOfRealKeysAndMouse) {
    ThreadWindow listener;
    PostMessageW(main, kInputEventsRegister, 0, listener.AsParameter());
    PostMessageW(main, kLockKeysRegister, 0, listener.AsParameter());
    PostMessageW(main, kDeviceKeysRegister, 0, listener.AsParameter());

    ThreadWindow::Options focusOptions;
    focusOptions.title = L"NollardFocusTarget" + std::to_wstring(GetCurrentProcessId());
    focusOptions.visible = true;
    ThreadWindow focus(focusOptions);
    const std::string title(focusOptions.title.begin(), focusOptions.title.end());
    ASSERT_TRUE(RunHostCommand("xdotool search --sync --name " + title + " windowfocus --sync"))
        << "xdotool could not focus the test window";

    ASSERT_TRUE(RunHostCommand("xdotool key Return"));
    ASSERT_TRUE(listener.WaitFor(kInputEventsNotify, 1, milliseconds(10000)));
    // The toggle state is read when the tracker handles the key, not when it
    // was pressed: the second press waits until the first has been handled.
    std::vector<WPARAM> toggles;
    ASSERT_NO_FATAL_FAILURE(PressCapsLock(listener, toggles));
    ASSERT_NO_FATAL_FAILURE(PressCapsLock(listener, toggles));
    ASSERT_TRUE(RunHostCommand("xdotool mousemove 700 400 click 1"));
    Sleep(500);

    std::vector<std::pair<WPARAM, LPARAM>> inputEvents;
    for (const Recorded& r : listener.Received(kInputEventsNotify)) {
        inputEvents.emplace_back(r.wparam, r.lparam);
    }
    const auto has = [&](WPARAM w, LPARAM l) {
        return std::find(inputEvents.begin(), inputEvents.end(), std::make_pair(w, l)) !=
               inputEvents.end();
    };
    EXPECT_TRUE(has(1, VK_RETURN)) << "Enter down";
    EXPECT_TRUE(has(0, 0)) << "a pointer move";
    EXPECT_TRUE(has(0, RI_MOUSE_LEFT_BUTTON_DOWN));
    EXPECT_TRUE(has(0, RI_MOUSE_LEFT_BUTTON_UP));
    const auto lockKeys = listener.Received(kLockKeysNotify);
    ASSERT_EQ(lockKeys.size(), 2u);
    EXPECT_EQ(lockKeys[0].lparam, VK_CAPITAL);
    EXPECT_EQ(lockKeys[1].lparam, VK_CAPITAL);
    EXPECT_NE(lockKeys[0].wparam, lockKeys[1].wparam) << "the toggle state of each press";
    EXPECT_EQ(lockKeys[0].wparam, toggles[0]) << "the toggle state the first press left";
    EXPECT_EQ(lockKeys[1].wparam, toggles[1]) << "the toggle state the second press left";
    // Wine's keyboard carries another vendor's id (VID_845E).
    EXPECT_TRUE(listener.Received(kDeviceKeysNotify).empty());

    // Once unregistered it hears nothing more.
    PostMessageW(main, kInputEventsUnregister, 0, listener.AsParameter());
    Sleep(200);
    listener.Clear();
    ASSERT_TRUE(RunHostCommand("xdotool key Return mousemove 720 420"));
    Sleep(500);
    EXPECT_TRUE(listener.Received(kInputEventsNotify).empty());
}

}  // namespace
