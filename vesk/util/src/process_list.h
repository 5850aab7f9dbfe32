#pragma once

// The processes of the machine with the session each runs in, as the system
// lists them. Windows only.
//
// The list is read without opening any process: a process whose access list
// refuses our token (one that only the debug privilege opens) still shows
// with its session, which a per-process query such as ProcessIdToSessionId
// would be refused.

#include <string>
#include <vector>

#include <windows.h>
// After windows.h, which it needs.
#include <winternl.h>

namespace vesk::util::platform {

// NtQuerySystemInformation's signature.
using system_information_query = NTSTATUS(NTAPI*)(SYSTEM_INFORMATION_CLASS information_class,
                                                  PVOID buffer, ULONG length,
                                                  PULONG returned_length);

class process_list {
public:
    struct entry {
        DWORD id = 0;
        DWORD session = 0;
        // The executable file name without folder; empty for the idle process.
        std::wstring name;
        // When the process was created (100-nanosecond units since 1601). An
        // id passes to a new process only after its process has gone, and
        // the new one is created later: with the id it pins one process.
        LONGLONG created = 0;
    };

    // Lists the processes through query (SystemProcessInformation). A list
    // that cannot be read is empty and keeps the failing status.
    static process_list take(system_information_query query);

    bool ok() const noexcept { return status_ >= 0; }
    NTSTATUS status() const noexcept { return status_; }
    const std::vector<entry>& entries() const noexcept { return entries_; }
    // Whether the list holds that process: the same id, name, session and
    // creation time.
    bool holds(const entry& process) const;

private:
    NTSTATUS status_ = 0;
    std::vector<entry> entries_;
};

}  // namespace vesk::util::platform
