#pragma once

#include <string>

namespace Nollard {

// The prefix of the single-instance mapping's name.
constexpr wchar_t kInstanceMappingPrefix[] = L"VeskInstanceCheck_MMF_";

// The name of the single-instance mapping of an executable: the prefix and
// the executable's file name without folder and extension, A-Z lowered. No
// namespace prefix, so there is one instance per executable name and logon
// session. "C:\x\VeskTessaro_Nollard.exe" gives
// "VeskInstanceCheck_MMF_vesktessaro_nollard".
std::wstring InstanceMappingName(const std::wstring& executablePath);

}  // namespace Nollard
