/*
 * Tests the raw-input tracker: its thread's start and stop, the helpers that read a device name
 * and a raw-input record through injected fakes of the system calls, process names, and how
 * notifications reach listener windows. Listeners are added and removed through WndProc's register
 * and unregister messages, or directly in g_inputEventListeners while g_listenerLock is held. Each
 * test removes the listeners it added, because the set belongs to the whole process. The fakes
 * answer from globals that each test resets before it calls.
 */
#include <nollard/win/tracker.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <nollard/messages.h>
#include <nollard/testing/process_runner.h>
#include <nollard/win/main_window.h>
#include <nollard/win/process_globals.h>
#include <quorvane/strell/cursor.h>
#include <quorvane/strell/global_info.h>
#include <quorvane/strell/mouse_listener.h>

#include "recording_window.h"

namespace {

using namespace Nollard;
using Nollard::testing::RecordingWindow;

// Calls the thread procedure directly on the test thread, with no start event to signal.
TEST(TrackerThread, NoStartEvent_EndsWithSix) {
    EXPECT_EQ(TrackerThreadProc(nullptr), kTrackerMissingEvent);
}

TEST(TrackerThread, StartAndStop_MessageOnlyWindowWithItsNames) {
    StartTracker();
    const HWND window = TrackerWindow();
    ASSERT_NE(window, nullptr);
    // The tracker is a message-only window, so it is found only under HWND_MESSAGE, by its class
    // and window names.
    EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, kTrackerClassName, kTrackerWindowName), window);
    EXPECT_TRUE(StopTracker(5000));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(TrackerWindow(), nullptr);
    // It can start again: its class went with it.
    StartTracker();
    // A second start gets a window, which needs the last stop to have ended the class
    // registration.
    EXPECT_NE(TrackerWindow(), nullptr);
    EXPECT_TRUE(StopTracker(5000));
}

// The thread ends before it is ready (it ends with the error of its class
// registration): start-up records the calling thread's last error after the
// wait, not the thread's exit code, and goes on without a tracker.
TEST(TrackerThread, ClassTaken_NoTrackerAndTheCallersLastErrorRecorded) {
    WNDCLASSEXW taken{};
    taken.cbSize = sizeof taken;
    taken.lpfnWndProc = &DefWindowProcW;
    taken.hInstance = GetModuleHandleW(nullptr);
    taken.lpszClassName = kTrackerClassName;
    // Registers the tracker's class first, so the tracker thread's own registration fails and the
    // thread ends before it is ready.
    ASSERT_NE(RegisterClassExW(&taken), 0);
    const DWORD recorded = StartTracker();
    const DWORD lastError = GetLastError();
    // Start-up returns the calling thread's last error read after the wait. It is not the thread's
    // exit code, which is why it differs from the class-exists error.
    EXPECT_EQ(recorded, lastError);
    EXPECT_NE(recorded, static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    EXPECT_EQ(TrackerWindow(), nullptr);
    // With no tracker running, stopping succeeds even with a zero wait.
    EXPECT_TRUE(StopTracker(0));
    UnregisterClassW(kTrackerClassName, GetModuleHandleW(nullptr));
}

// An input that cannot be read is dropped without a notification. (What
// WM_INPUT is answered says nothing here: the default procedure answers it
// with 0 as well.)
TEST(TrackerThread, UnreadableInput_NothingNotified) {
    RecordingWindow listener;
    // WndProc is called with no window: only the message and the listener handle in lparam matter.
    WndProc(nullptr, WM_INPUT_EVENTS_REGISTER, 0, reinterpret_cast<LPARAM>(listener.handle()));
    StartTracker();
    const HWND window = TrackerWindow();
    ASSERT_NE(window, nullptr);
    // 0x1234 is not a handle the system issued, so reading the input fails. SendMessageW returns
    // only after the tracker thread has handled it.
    SendMessageW(window, WM_INPUT, RIM_INPUT, 0x1234);
    EXPECT_TRUE(StopTracker(5000));
    // Messages pumps this thread's queue first, so any posted notification would show up here.
    EXPECT_TRUE(listener.Messages({WM_INPUT_EVENTS_NOTIFY}).empty());
    // Removes the listener, because the set outlives this test's window.
    WndProc(nullptr, WM_INPUT_EVENTS_UNREGISTER, 0, reinterpret_cast<LPARAM>(listener.handle()));
}

// --- Reading the device name ---------------------------------------------------

struct NameCall {
    // Returned by the size query; when it is nonzero, the fake also sets ERROR_INVALID_HANDLE.
    UINT firstResult = 0;
    // The length the size query reports, and the buffer size the second call must be given.
    UINT reportedLength = 0;
    // Returned by the copying call; -1 and 0 also set ERROR_DEVICE_NOT_CONNECTED.
    UINT secondResult = 0;
    std::wstring_view written;  // copied without a terminator
    int calls = 0;
};
NameCall g_nameCall;

// Stands in for GetRawInputDeviceInfoW's two-call pattern: a null buffer asks for the length, and
// a second call with a buffer copies the name.
UINT WINAPI FakeDeviceInfo(HANDLE, UINT command, LPVOID data, PUINT size) {
    EXPECT_EQ(command, static_cast<UINT>(RIDI_DEVICENAME));
    ++g_nameCall.calls;
    if (data == nullptr) {
        *size = g_nameCall.reportedLength;
        if (g_nameCall.firstResult != 0) {
            SetLastError(ERROR_INVALID_HANDLE);
        }
        return g_nameCall.firstResult;
    }
    EXPECT_EQ(*size, g_nameCall.reportedLength);
    // Copies no more characters than the buffer holds: with a length of 4 and "ABCDEFG", only
    // "ABCD" is written.
    std::memcpy(data, g_nameCall.written.data(),
                std::min<std::size_t>(g_nameCall.written.size(), *size) * sizeof(wchar_t));
    if (g_nameCall.secondResult == static_cast<UINT>(-1) || g_nameCall.secondResult == 0) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
    }
    return g_nameCall.secondResult;
}

// An arbitrary non-null handle; the fakes only compare it or pass it through.
const HANDLE kDevice = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x55));

TEST(ReadDeviceName, NoDevice_EmptyNameWithoutAQuery) {
    g_nameCall = NameCall{};
    std::wstring name = L"stale";
    // A null device gives an empty name and S_OK without calling the fake; "stale" shows the
    // output is still overwritten.
    EXPECT_EQ(ReadDeviceName(nullptr, name, &FakeDeviceInfo), S_OK);
    EXPECT_EQ(name, L"");
    EXPECT_EQ(g_nameCall.calls, 0);
}

TEST(ReadDeviceName, Table) {
    struct Case {
        const char* what;
        NameCall call;
        HRESULT result;
        std::wstring_view name;
    };
    const UINT failed = static_cast<UINT>(-1);
    // Each case traces a call pair. For example, "a count larger than the buffer" reports 4
    // characters, then claims 40 copied; the name is cut to the 4 that fit, "ABCD". "Second call
    // copies nothing" writes "partial" but returns 0, so the name comes back empty with the last
    // error.
    const Case cases[] = {
        {"count with its terminator",
         {0, 9, 9, std::wstring_view(L"\\\\?\\HID#1\0", 9)},
         S_OK,
         L"\\\\?\\HID#1"},
        {"count without a terminator, buffer full",
         {0, 8, 8, L"\\\\?\\HID#1"},
         S_OK,
         L"\\\\?\\HID#"},
        {"a count larger than the buffer", {0, 4, 40, L"ABCDEFG"}, S_OK, L"ABCD"},
        {"first call fails", {failed, 0, 0, L""}, HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE), L""},
        {"empty length", {0, 0, 0, L""}, HRESULT_FROM_WIN32(ERROR_INVALID_DATA), L""},
        {"device gone before the second call",
         {0, 9, failed, L""},
         HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED),
         L""},
        {"second call copies nothing",
         {0, 9, 0, L"partial"},
         HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED),
         L""},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh state and a name of "stale", so a name the reader did not
        // clear would show.
        g_nameCall = c.call;
        std::wstring name = L"stale";
        EXPECT_EQ(ReadDeviceName(kDevice, name, &FakeDeviceInfo), c.result) << c.what;
        EXPECT_EQ(name, c.name) << c.what;
    }
}

// --- Reading the record -----------------------------------------------------------

RAWINPUT g_record{};
bool g_recordFails = false;

// Stands in for GetRawInputData: checks the buffer and header sizes the reader passes, and either
// copies the whole prepared record or fails with ERROR_INSUFFICIENT_BUFFER and -1.
UINT WINAPI FakeRawInputData(HRAWINPUT, UINT command, LPVOID data, PUINT size, UINT headerSize) {
    EXPECT_EQ(command, static_cast<UINT>(RID_INPUT));
    EXPECT_EQ(*size, 48u);
    EXPECT_EQ(headerSize, 24u);
    if (g_recordFails) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return static_cast<UINT>(-1);
    }
    std::memcpy(data, &g_record, sizeof g_record);
    return sizeof g_record;
}

TEST(ReadRawInputRecord, KeyboardMouseAndFailure) {
    g_recordFails = false;
    g_record = RAWINPUT{};
    g_record.header.dwType = RIM_TYPEKEYBOARD;
    g_record.header.hDevice = kDevice;
    g_record.data.keyboard.MakeCode = 0x1C;
    g_record.data.keyboard.Flags = RI_KEY_E0;
    g_record.data.keyboard.VKey = VK_RETURN;
    RawInputRecord record;
    HANDLE device = nullptr;
    ASSERT_EQ(ReadRawInputRecord(nullptr, record, device, &FakeRawInputData), S_OK);
    EXPECT_EQ(record.type, kRawInputKeyboard);
    EXPECT_EQ(record.makeCode, 0x1C);
    // The system's RI_KEY_E0 flag shows up as the reader's own kKeyE0.
    EXPECT_EQ(record.keyFlags, kKeyE0);
    EXPECT_EQ(record.virtualKey, VK_RETURN);
    EXPECT_EQ(device, kDevice);

    g_record = RAWINPUT{};
    g_record.header.dwType = RIM_TYPEMOUSE;
    g_record.data.mouse.usButtonFlags = RI_MOUSE_WHEEL;
    ASSERT_EQ(ReadRawInputRecord(nullptr, record, device, &FakeRawInputData), S_OK);
    EXPECT_EQ(record.type, kRawInputMouse);
    EXPECT_EQ(record.buttonFlags, RI_MOUSE_WHEEL);
    // The device is rewritten on every read: the zeroed header replaces the kDevice left by the
    // keyboard read.
    EXPECT_EQ(device, nullptr);

    g_recordFails = true;
    // A failed read returns the last error set by the fake, turned into an HRESULT.
    EXPECT_EQ(ReadRawInputRecord(nullptr, record, device, &FakeRawInputData),
              HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
}

// --- Process names and the walk over real windows ----------------------------------

TEST(GetProcessBaseName, OwnChildAndNoProcess) {
    EXPECT_EQ(GetProcessBaseName(GetCurrentProcessId()), L"nollard_app_tests.exe");
    // An id that cannot be opened as a process gives "<unknown>" rather than an error.
    EXPECT_EQ(GetProcessBaseName(0), L"<unknown>");
    EXPECT_EQ(GetProcessBaseName(0xFFFFFFF0), L"<unknown>");
}

TEST(TrackerNotifications, RealWindows_LivePostedDeadDropped) {
    RecordingWindow live;
    RecordingWindow dead;
    WndProc(nullptr, WM_INPUT_EVENTS_REGISTER, 0, reinterpret_cast<LPARAM>(live.handle()));
    WndProc(nullptr, WM_INPUT_EVENTS_REGISTER, 0, reinterpret_cast<LPARAM>(dead.handle()));
    const HWND deadHandle = dead.handle();
    // Destroyed after it was registered, so the set still holds a handle that names no window.
    dead.Destroy();

    Win32TrackerPlatform platform;
    RawInputDispatcher dispatcher(ProcessTrackerState(), platform);
    RawInputRecord click;
    click.type = kRawInputMouse;
    click.buttonFlags = RI_MOUSE_LEFT_BUTTON_DOWN;
    // A real dispatch posts to each registered window; the dead one cannot be posted to.
    EXPECT_EQ(dispatcher.Dispatch(click, L""), 0);

    const auto seen = live.Messages({WM_INPUT_EVENTS_NOTIFY});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].wparam, 0u);
    // The notification carries the mouse button flags in lparam, with wparam 0.
    EXPECT_EQ(seen[0].lparam, RI_MOUSE_LEFT_BUTTON_DOWN);
    std::lock_guard<std::mutex> hold(g_listenerLock);
    // The failed post removed the dead window from the set; the live one is removed here by hand.
    EXPECT_FALSE(g_inputEventListeners.Contains(reinterpret_cast<WindowHandle>(deadHandle)));
    g_inputEventListeners.Erase(reinterpret_cast<WindowHandle>(live.handle()));
}

// The process's statics switched the Strell state to the tracker's feed.
// The feed creates no mouse listener itself (the edge-hit bridge has the
// edges make it); the one made comes up without a raw-input thread of its
// own and takes the feed.
TEST(TrackerFeed, CreatesNoMouseListener_FeedsTheOneMadeFedFromOutside) {
    // GetExistingInstance creates nothing: a non-null result means the process's statics built the
    // state before the tests ran.
    auto* state = quorvane::strell::GlobalInfo::GetExistingInstance();
    ASSERT_NE(state, nullptr) << "built before the entry function";
    EXPECT_TRUE(state->IsExternalMouseListener());
    Win32TrackerPlatform platform;
    // With no mouse listener yet, feeding creates none.
    platform.FeedMouseListener();
    EXPECT_EQ(quorvane::strell::MouseListener::GetExistingInstance(), nullptr);
    // As the edges do when the bridge starts.
    const auto* listener = quorvane::strell::MouseListener::GetInstance();
    platform.FeedMouseListener();
    platform.FeedMouseListener();
    // Fed from outside, the listener never starts a raw-input thread of its own, yet a cursor
    // instance exists after the feeds.
    EXPECT_FALSE(listener->IsCreated()) << "no raw-input thread of its own";
    EXPECT_NE(quorvane::strell::Cursor::GetExistingInstance(), nullptr);
}

TEST(TrackerNotifications, LockKeyToggleReadOnTheCallingThread) {
    Win32TrackerPlatform platform;
    BYTE keys[256] = {};
    ASSERT_TRUE(GetKeyboardState(keys));
    // The low bit of a key's state is its toggle. SetKeyboardState changes only this thread's
    // state, which IsKeyToggled must read for the checks to follow.
    keys[VK_CAPITAL] |= 1;
    ASSERT_TRUE(SetKeyboardState(keys));
    EXPECT_TRUE(platform.IsKeyToggled(VK_CAPITAL));
    keys[VK_CAPITAL] &= ~1;
    ASSERT_TRUE(SetKeyboardState(keys));
    EXPECT_FALSE(platform.IsKeyToggled(VK_CAPITAL));
}

}  // namespace
