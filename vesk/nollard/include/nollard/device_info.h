#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Nollard {

// The maker's USB vendor id: key-downs on keyboards that carry it are
// reported to the device-key listeners.
constexpr std::uint16_t kMakerVendorId = 0x2F1D;

// The identity of a keyboard as its raw-input device name tells it.
struct DeviceInfo {
    bool isMakerKeyboard = false;
    int vendorId = 0;
    int productId = 0;
};

// Searches a raw-input device name for its vendor and product fields
// ("VID_xxxx" or "VID&xxxx", then later "PID_xxxx" or "PID&xxxx", four to six
// hexadecimal digits each, upper-case field names). Nothing when the name has
// no such pair. A vendor field counts as the maker's when its low 16 bits are
// the maker's id, so a five- or six-digit field ending in it counts too.
std::optional<DeviceInfo> ParseDeviceName(const std::wstring& deviceName);

// Device identities by exact device name. Entries are added once and never
// changed; names without vendor and product fields are never stored, so they
// are searched again at their next key-down. Not locked itself: the tracker
// uses it under the listener lock.
class DeviceInfoCache {
public:
    // The cached identity of the name, parsing and storing it on first
    // sight; nothing when the name has no vendor and product fields.
    std::optional<DeviceInfo> Lookup(const std::wstring& deviceName);
    std::size_t Size() const noexcept { return entries_.size(); }

private:
    std::map<std::wstring, DeviceInfo> entries_;
};

}  // namespace Nollard
