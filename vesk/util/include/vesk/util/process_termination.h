#pragma once

// Ending every running process of an executable, with the debug privilege
// where an ordinary open is refused. Windows only.

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>
// After windows.h, which it needs.
#include <winternl.h>

namespace vesk::util::platform {

// Terminates (exit code 15) every process of the calling process's own
// session whose executable file name equals executable_name (UTF-8, with
// extension, no folder; exact and case-sensitive) and returns their ids in the
// order of the system's process list. Processes of other sessions (other
// users' desktops, the services' session) are left alone: each session runs
// its own suite. A process that refuses an ordinary open with access denied is
// opened once more with the debug privilege enabled for the time of that open.
// Each process is opened before it is ended and is ended only when a fresh
// list still shows its id with that name, session and creation time: the open
// handle keeps the id from passing to another process meanwhile. Before returning, kill
// waits, at most a few seconds in all, until the ended processes are gone, so
// that a new copy started next does not meet the old one's objects; a process
// that can be opened for termination but not for waiting is ended without
// that wait. Failures are logged and skip the process; nothing is thrown. The
// calling process is not spared.
std::vector<std::uint32_t> kill(const std::string& executable_name);

// The platform calls behind kill, replaceable by tests that must show what
// Wine cannot: a refused open, a token without the debug privilege, a failed
// adjustment, processes of several sessions, an id that passes to another
// program, a process that is slow to go (Wine ends processes at once). Each
// member has the signature of the call it is named after.
struct termination_calls {
    NTSTATUS(NTAPI* nt_query_system_information)
    (SYSTEM_INFORMATION_CLASS information_class, PVOID buffer, ULONG length,
     PULONG returned_length);
    HANDLE(WINAPI* open_process)(DWORD access, BOOL inherit, DWORD process_id);
    BOOL(WINAPI* terminate_process)(HANDLE process, UINT exit_code);
    BOOL(WINAPI* open_thread_token)(HANDLE thread, DWORD access, BOOL open_as_self, PHANDLE token);
    BOOL(WINAPI* open_process_token)(HANDLE process, DWORD access, PHANDLE token);
    BOOL(WINAPI* lookup_privilege_value)(LPCWSTR system, LPCWSTR name, PLUID luid);
    BOOL(WINAPI* adjust_token_privileges)
    (HANDLE token, BOOL disable_all, PTOKEN_PRIVILEGES new_state, DWORD length,
     PTOKEN_PRIVILEGES previous_state, PDWORD returned_length);
    BOOL(WINAPI* close_handle)(HANDLE handle);
    BOOL(WINAPI* process_id_to_session_id)(DWORD process_id, DWORD* session_id);
    DWORD(WINAPI* wait_for_single_object)(HANDLE handle, DWORD milliseconds);
};

// The real calls.
termination_calls platform_termination_calls();

// Installs calls for the life of the object (tests only; not thread-safe).
class scoped_termination_calls {
public:
    explicit scoped_termination_calls(const termination_calls& calls);
    scoped_termination_calls(const scoped_termination_calls&) = delete;
    scoped_termination_calls& operator=(const scoped_termination_calls&) = delete;
    ~scoped_termination_calls();

private:
    termination_calls previous_;
};

}  // namespace vesk::util::platform
