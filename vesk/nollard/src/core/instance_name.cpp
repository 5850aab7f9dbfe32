#include <nollard/instance_name.h>

namespace Nollard {

std::wstring InstanceMappingName(const std::wstring& executablePath) {
    const std::size_t separator = executablePath.find_last_of(L"\\/");
    std::wstring name =
        separator == std::wstring::npos ? executablePath : executablePath.substr(separator + 1);
    // A leading dot starts a name, not an extension.
    const std::size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos && dot != 0) {
        name.erase(dot);
    }
    for (wchar_t& c : name) {
        if (c >= L'A' && c <= L'Z') {
            c = static_cast<wchar_t>(c - L'A' + L'a');
        }
    }
    return kInstanceMappingPrefix + name;
}

}  // namespace Nollard
