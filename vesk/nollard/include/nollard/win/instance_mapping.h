#pragma once

// The single-instance check: a named 8-byte mapping backed by the paging
// file, created once per executable name and logon session. Its contents are
// never read; only its existence counts.

#include <windows.h>

#include <string>

#include <nollard/win/unique_handle.h>

namespace Nollard {

// The mapping's name for the running executable.
std::wstring GetInstanceMappingName();

enum class InstanceClaim {
    // This process created the mapping and holds it.
    claimed,
    // The mapping existed already: another instance runs.
    anotherInstance,
    // The mapping could not be created at all; start-up carries on without
    // protection.
    unavailable,
};

// Creates the mapping in one step, so that of two starts at the same moment
// exactly one claims it. On a claim the handle goes to mapping; otherwise
// mapping is left alone.
InstanceClaim CreateInstanceMapping(const std::wstring& name, UniqueHandle& mapping);

}  // namespace Nollard
