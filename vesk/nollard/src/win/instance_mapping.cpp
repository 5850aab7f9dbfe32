#include <nollard/win/instance_mapping.h>

#include <nollard/instance_name.h>
#include <utils/string_format.h>
#include <vesk/util/executable_path.h>

#include "log.h"

namespace Nollard {

std::wstring GetInstanceMappingName() {
    const vesk::util::process::WinExecutablePathProvider provider;
    return InstanceMappingName(provider.get());
}

InstanceClaim CreateInstanceMapping(const std::wstring& name, UniqueHandle& mapping) {
    constexpr DWORD kMappingSize = 8;
    UniqueHandle created(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                            kMappingSize, name.c_str()));
    const DWORD error = GetLastError();
    if (!created) {
        NOLLARD_LOG(spdlog::level::err, "Nollard::CreateInstanceMapping",
                    utils::string::format("CreateFileMappingW failed: %lu",
                                          static_cast<unsigned long>(error)));
        return InstanceClaim::unavailable;
    }
    if (error == ERROR_ALREADY_EXISTS) {
        return InstanceClaim::anotherInstance;
    }
    // The view is never used; mapping it once makes sure the pages can be
    // committed.
    if (void* view =
            MapViewOfFile(created.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, kMappingSize)) {
        UnmapViewOfFile(view);
    }
    mapping = std::move(created);
    return InstanceClaim::claimed;
}

}  // namespace Nollard
