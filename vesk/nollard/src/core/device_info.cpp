// GCC 12 reports the state copies inside <regex> as maybe-uninitialized when
// sanitizers are on (a false positive of the compiler). The pragma comes
// before every include so that it covers the library's lines.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <nollard/device_info.h>

#include <regex>

namespace Nollard {

namespace {

const std::wregex& DeviceIdPattern() {
    // Compiled once, on first use, and kept for the life of the process.
    static const std::wregex pattern(
        L"(?:VID[_&]([0-9A-Fa-f]{4,6})).*?(?:PID[_&]([0-9A-Fa-f]{4,6}))",
        std::regex_constants::ECMAScript);
    return pattern;
}

}  // namespace

std::optional<DeviceInfo> ParseDeviceName(const std::wstring& deviceName) {
    std::wsmatch match;
    if (!std::regex_search(deviceName, match, DeviceIdPattern())) {
        return std::nullopt;
    }
    // Four to six hexadecimal digits always fit an int.
    DeviceInfo info;
    info.vendorId = std::stoi(match[1].str(), nullptr, 16);
    info.productId = std::stoi(match[2].str(), nullptr, 16);
    info.isMakerKeyboard = (info.vendorId & 0xFFFF) == kMakerVendorId;
    return info;
}

std::optional<DeviceInfo> DeviceInfoCache::Lookup(const std::wstring& deviceName) {
    const auto found = entries_.find(deviceName);
    if (found != entries_.end()) {
        return found->second;
    }
    std::optional<DeviceInfo> parsed = ParseDeviceName(deviceName);
    if (parsed) {
        entries_.emplace(deviceName, *parsed);
    }
    return parsed;
}

}  // namespace Nollard
