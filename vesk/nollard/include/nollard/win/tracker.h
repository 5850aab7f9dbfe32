#pragma once

// The raw-input tracker: a thread of its own with a message-only window that
// receives raw keyboard and mouse input from the whole desktop (sink mode)
// and notifies the registered listener windows.

#include <windows.h>

#include <string>

#include <nollard/raw_input_dispatcher.h>
#include <nollard/tracker_platform.h>

namespace Nollard {

extern const wchar_t kTrackerClassName[];
extern const wchar_t kTrackerWindowName[];
// The thread's exit code when it is started without its start event.
constexpr DWORD kTrackerMissingEvent = 6;

// The thread routine; its parameter is the start event, signalled once the
// window exists and raw input is registered. Without the event it ends with
// kTrackerMissingEvent; when its window class or window cannot be made, with
// that call's error, never signalling.
DWORD WINAPI TrackerThreadProc(LPVOID startEvent);
LRESULT CALLBACK TrackerWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Reads one raw input and notifies the listeners; 0 or 1 when handled, an
// error code when the input could not be read (it is then dropped).
HRESULT OnRawInput(HRAWINPUT input);

// Starts the tracker thread and waits until it is ready or has ended (the
// process carries on without it; TrackerWindow tells whether it runs).
// Returns the error recorded: GetLastError of a failed creation of the event
// or the thread, else the calling thread's last error after the wait.
DWORD StartTracker();
// Closes the tracker's window and waits up to timeoutMs for its thread to
// end. True when no tracker runs any more.
bool StopTracker(DWORD timeoutMs);
// The tracker's window while it runs (for tests and for stopping it).
HWND TrackerWindow();

// The platform calls that read raw input, replaceable by tests: a device can
// vanish between two calls, which no test machine does on request.
using RawInputDataCall = UINT(WINAPI*)(HRAWINPUT, UINT, LPVOID, PUINT, UINT);
using RawInputDeviceInfoCall = UINT(WINAPI*)(HANDLE, UINT, LPVOID, PUINT);

// The record's fields and its device handle. An error code when the data
// cannot be read.
HRESULT ReadRawInputRecord(HRAWINPUT input, RawInputRecord& record, HANDLE& device,
                           RawInputDataCall call = &GetRawInputData);
// The device's name, always complete and terminated. A null device (input
// injected by software) gives an empty name without a query; a name that
// cannot be read gives an error code and the input is dropped.
HRESULT ReadDeviceName(HANDLE device, std::wstring& name,
                       RawInputDeviceInfoCall call = &GetRawInputDeviceInfoW);

// Whether the foreground window belongs to a program of g_terminalProcessNames.
bool IsForegroundTerminal();
// The executable name of a process (its first module's base name);
// "<unknown>" when it cannot be read.
std::wstring GetProcessBaseName(DWORD processId);

// The real windows, key state, foreground test and Strell mouse listener.
class Win32TrackerPlatform : public TrackerPlatform {
public:
    bool IsLiveWindow(WindowHandle window) override;
    void Post(WindowHandle window, std::uint32_t message, std::uint64_t wparam,
              std::uint64_t lparam) override;
    bool IsKeyToggled(std::uint16_t virtualKey) override;
    bool IsForegroundTerminal() override;
    // MouseListener::OnMouseMove with Cursor::GetPosition and the current
    // time, when the Strell state exists and is switched to this feed and
    // the mouse listener exists (the edge-hit bridge has them made); creates
    // neither. The cursor service is created on first use. A failure is
    // logged and the listeners are still notified.
    void FeedMouseListener() override;
};

}  // namespace Nollard
