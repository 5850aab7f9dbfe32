#pragma once

// What the tracker thread does with one raw input once it has read it: the
// notifications to the three listener sets and the device-key check.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>

#include <nollard/device_info.h>
#include <nollard/listener_set.h>
#include <nollard/tracker_platform.h>

namespace Nollard {

// The fields of a raw-input record that the tracker uses.
struct RawInputRecord {
    // kRawInputMouse, kRawInputKeyboard or another type.
    std::uint32_t type = 0;
    // Mouse: the button flags (0 for a pure move).
    std::uint16_t buttonFlags = 0;
    // Keyboard: make code, flags (kKeyBreak, kKeyE0) and virtual key.
    std::uint16_t makeCode = 0;
    std::uint16_t keyFlags = 0;
    std::uint16_t virtualKey = 0;
};

constexpr std::uint32_t kRawInputMouse = 0;     // RIM_TYPEMOUSE
constexpr std::uint32_t kRawInputKeyboard = 1;  // RIM_TYPEKEYBOARD
constexpr std::uint16_t kKeyBreak = 0x1;        // RI_KEY_BREAK: a key-up
constexpr std::uint16_t kKeyE0 = 0x2;           // RI_KEY_E0

// Executable names of console and terminal programs, compared exactly. A
// NumLock without a make code while one of them is in the foreground is not
// a key press of the user's.
extern const std::unordered_set<std::wstring> g_terminalProcessNames;

// The state the tracker shares with the main window, all guarded by lock.
struct TrackerState {
    std::mutex& lock;
    ListenerSet& lockKeyListeners;
    ListenerSet& inputEventListeners;
    ListenerSet& deviceKeyListeners;
    DeviceInfoCache& deviceInfoCache;
};

// Runs on the tracker thread. Holds the listener lock for each whole walk
// over a set and for the whole device-key check, and never while it asks the
// platform for key or foreground state or feeds the mouse listener.
class RawInputDispatcher {
public:
    RawInputDispatcher(const TrackerState& state, TrackerPlatform& platform)
        : state_(state), platform_(platform) {}

    // Notifies the listeners of one input from the named device (empty for
    // input without a device); a mouse input first feeds the mouse listener.
    // Returns 0 for a mouse input, a notified key or another input type, and
    // 1 for a key-up, a dropped NumLock or a key that only went through the
    // device-key check.
    long Dispatch(const RawInputRecord& record, const std::wstring& deviceName);

    // Posts WM_DEVICE_KEYS_NOTIFY for a key-down on one of the maker's
    // keyboards; drops dead device-key listeners whenever the device is known.
    void NotifyDeviceKeyListeners(const std::wstring& deviceName, const RawInputRecord& record);

private:
    void Notify(ListenerSet& set, std::uint32_t message, std::uint64_t wparam,
                std::uint64_t lparam);

    TrackerState state_;
    TrackerPlatform& platform_;
};

}  // namespace Nollard
