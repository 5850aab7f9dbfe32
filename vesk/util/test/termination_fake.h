#pragma once

// A fake of the calls behind vesk::util::platform::kill (installed with
// scoped_termination_calls): a scripted process list with sessions, opens
// refused outside or inside the debug privilege's window, a process whose id
// passes to another program, processes that go only while they are waited
// for. It records the calls it sees in g_os.calls. Not thread-safe: one test
// at a time, on one thread.

#include <cstddef>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <vesk/util/process_termination.h>

namespace nollard::testing::termination_fake {

inline const HANDLE fake_token = reinterpret_cast<HANDLE>(0x6000);
constexpr ULONG_PTR fake_process_handles = 0x7000;
constexpr DWORD debug_privilege_id = 20;
constexpr DWORD own_session = 1;
constexpr NTSTATUS length_mismatch = static_cast<NTSTATUS>(0xC0000004L);

struct fake_process {
    DWORD id;
    std::wstring name;
    DWORD session = own_session;
    LONGLONG created = 1;  // creation time
};

// The script of the fake calls and what they saw.
struct fake_os {
    // Listed after the idle process, which has no name.
    std::vector<fake_process> processes;
    // Per process id: the error of every open outside the debug privilege's
    // window. Access denied stands for an access list that refuses our
    // token, and then the system refuses to read the process's session too.
    std::map<DWORD, DWORD> open_errors;
    // Per process id: the error of an open with the debug privilege enabled.
    std::map<DWORD, DWORD> privileged_open_errors;
    // Processes whose access list refuses the right to wait for them.
    std::set<DWORD> refuses_waiting;
    // Per process id: by the time of its open, that process had ended and
    // its id had passed to a process of this name, of the same session and
    // created later.
    std::map<DWORD, std::wstring> id_passes_to;
    // Ended processes that have not gone within the wait.
    std::set<DWORD> slow_to_go;
    NTSTATUS list_status = 0;
    DWORD thread_token_error = ERROR_NO_TOKEN;
    DWORD process_token_error = 0;
    DWORD adjust_error = 0;
    DWORD adjust_last_error = 0;  // left by a successful adjustment
    DWORD revert_error = 0;
    DWORD terminate_error = 0;
    // Reading this process's own session fails with this error (0: it works).
    DWORD own_session_error = 0;

    bool privileged = false;             // between enabling and restoring
    std::map<ULONG_PTR, DWORD> handles;  // open process handles: access
    std::vector<std::string> calls;
    std::vector<DWORD> wait_bounds;  // milliseconds, per wait
    bool bad_arguments = false;
};
inline fake_os g_os;

inline std::size_t aligned(std::size_t bytes) {
    return (bytes + 7) / 8 * 8;
}

// The list as the system lays it out: entries chained by their offsets,
// each followed by its name; no thread entries.
inline NTSTATUS NTAPI fake_list(SYSTEM_INFORMATION_CLASS information_class, PVOID buffer,
                                ULONG length, PULONG returned) {
    g_os.bad_arguments |= information_class != SystemProcessInformation || returned == nullptr;
    g_os.calls.push_back("list");
    if (g_os.list_status != 0) {
        return g_os.list_status;
    }
    std::vector<fake_process> listed = {{0, L"", 0}};
    listed.insert(listed.end(), g_os.processes.begin(), g_os.processes.end());
    std::size_t total = 0;
    for (const fake_process& process : listed) {
        total += aligned(sizeof(SYSTEM_PROCESS_INFORMATION) + process.name.size() * 2);
    }
    *returned = static_cast<ULONG>(total);
    if (length < total) {
        return length_mismatch;
    }
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::memset(bytes, 0, total);
    std::size_t offset = 0;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const std::size_t size =
            aligned(sizeof(SYSTEM_PROCESS_INFORMATION) + listed[i].name.size() * 2);
        auto* entry = reinterpret_cast<SYSTEM_PROCESS_INFORMATION*>(bytes + offset);
        entry->NextEntryOffset = i + 1 < listed.size() ? static_cast<ULONG>(size) : 0;
        entry->UniqueProcessId = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(listed[i].id));
        entry->SessionId = listed[i].session;
        entry->CreateTime.QuadPart = listed[i].created;
        if (!listed[i].name.empty()) {
            auto* name = reinterpret_cast<PWSTR>(entry + 1);
            std::memcpy(name, listed[i].name.data(), listed[i].name.size() * 2);
            entry->ImageName.Buffer = name;
            entry->ImageName.Length = static_cast<USHORT>(listed[i].name.size() * 2);
            entry->ImageName.MaximumLength = entry->ImageName.Length;
        }
        offset += size;
    }
    return 0;
}

inline ULONG_PTR handle_of(DWORD id) {
    return fake_process_handles + id;
}

inline DWORD id_of(HANDLE handle) {
    return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(handle) - fake_process_handles);
}

inline DWORD error_of(const std::map<DWORD, DWORD>& errors, DWORD id) {
    const auto found = errors.find(id);
    return found != errors.end() ? found->second : 0;
}

inline HANDLE WINAPI fake_open(DWORD access, BOOL inherit, DWORD id) {
    const bool waiting = access == (PROCESS_TERMINATE | SYNCHRONIZE);
    g_os.bad_arguments |= (!waiting && access != PROCESS_TERMINATE) || inherit != FALSE;
    g_os.calls.push_back("open " + std::to_string(id) + (waiting ? "" : " terminate only"));
    const auto passes = g_os.id_passes_to.find(id);
    if (passes != g_os.id_passes_to.end()) {
        for (fake_process& process : g_os.processes) {
            if (process.id == id) {
                process.name = passes->second;
                ++process.created;
            }
        }
    }
    DWORD error = error_of(g_os.privileged ? g_os.privileged_open_errors : g_os.open_errors, id);
    if (error == 0 && waiting && !g_os.privileged && g_os.refuses_waiting.count(id) != 0) {
        error = ERROR_ACCESS_DENIED;
    }
    SetLastError(error);
    if (error != 0) {
        return nullptr;
    }
    g_os.bad_arguments |= g_os.handles.count(handle_of(id)) != 0;
    g_os.handles[handle_of(id)] = access;
    return reinterpret_cast<HANDLE>(handle_of(id));
}

inline BOOL WINAPI fake_terminate(HANDLE process, UINT code) {
    const auto handle = g_os.handles.find(reinterpret_cast<ULONG_PTR>(process));
    g_os.bad_arguments |= handle == g_os.handles.end() || (handle->second & PROCESS_TERMINATE) == 0;
    g_os.calls.push_back("terminate " + std::to_string(id_of(process)) + " " +
                         std::to_string(code));
    SetLastError(g_os.terminate_error);
    return g_os.terminate_error == 0;
}

inline BOOL WINAPI fake_thread_token(HANDLE thread, DWORD access, BOOL as_self, PHANDLE token) {
    g_os.bad_arguments |= thread != GetCurrentThread() || access != 0x28 || as_self != FALSE;
    g_os.calls.push_back("thread token");
    SetLastError(g_os.thread_token_error);
    *token = g_os.thread_token_error == 0 ? fake_token : nullptr;
    return g_os.thread_token_error == 0;
}

inline BOOL WINAPI fake_process_token(HANDLE process, DWORD access, PHANDLE token) {
    g_os.bad_arguments |= process != GetCurrentProcess() || access != 0x28;
    g_os.calls.push_back("process token");
    SetLastError(g_os.process_token_error);
    *token = g_os.process_token_error == 0 ? fake_token : nullptr;
    return g_os.process_token_error == 0;
}

inline BOOL WINAPI fake_lookup(LPCWSTR system, LPCWSTR name, PLUID luid) {
    g_os.bad_arguments |= system != nullptr || std::wstring(name) != L"SeDebugPrivilege";
    luid->LowPart = debug_privilege_id;
    luid->HighPart = 0;
    return TRUE;
}

inline BOOL WINAPI fake_adjust(HANDLE token, BOOL disable_all, PTOKEN_PRIVILEGES state,
                               DWORD length, PTOKEN_PRIVILEGES previous, PDWORD returned) {
    g_os.bad_arguments |= token != fake_token || disable_all != FALSE || length != 16;
    if (previous != nullptr) {
        g_os.bad_arguments |= returned == nullptr || state->PrivilegeCount != 1 ||
                              state->Privileges[0].Luid.LowPart != debug_privilege_id ||
                              state->Privileges[0].Attributes != SE_PRIVILEGE_ENABLED;
        g_os.calls.push_back("enable debug privilege");
        if (g_os.adjust_error != 0) {
            SetLastError(g_os.adjust_error);
            return FALSE;
        }
        // The privilege was off before.
        previous->PrivilegeCount = 1;
        previous->Privileges[0].Luid.LowPart = debug_privilege_id;
        previous->Privileges[0].Attributes = 0;
        g_os.privileged = g_os.adjust_last_error == 0;
        SetLastError(g_os.adjust_last_error);
        return TRUE;
    }
    g_os.bad_arguments |= state->PrivilegeCount != 1 ||
                          state->Privileges[0].Luid.LowPart != debug_privilege_id ||
                          state->Privileges[0].Attributes != 0;
    g_os.calls.push_back("restore privileges");
    // A failed restore leaves the privilege enabled.
    g_os.privileged = g_os.privileged && g_os.revert_error != 0;
    SetLastError(g_os.revert_error);
    return g_os.revert_error == 0;
}

inline BOOL WINAPI fake_close(HANDLE handle) {
    if (handle == fake_token) {
        g_os.calls.push_back("close token");
        return TRUE;
    }
    g_os.bad_arguments |= g_os.handles.erase(reinterpret_cast<ULONG_PTR>(handle)) != 1;
    g_os.calls.push_back("close process " + std::to_string(id_of(handle)));
    return TRUE;
}

// Reading a session needs query access: refused where opens are refused.
inline BOOL WINAPI fake_session(DWORD id, DWORD* session) {
    const DWORD error = id == GetCurrentProcessId() ? g_os.own_session_error
                        : error_of(g_os.open_errors, id) == ERROR_ACCESS_DENIED
                            ? ERROR_ACCESS_DENIED
                            : 0;
    if (error != 0) {
        SetLastError(error);
        return FALSE;
    }
    *session = own_session;
    for (const fake_process& process : g_os.processes) {
        if (process.id == id) {
            *session = process.session;
        }
    }
    return TRUE;
}

// An ended process goes only while it is waited for (on Windows the end of
// a process follows its termination; Wine ends it at once).
inline DWORD WINAPI fake_wait(HANDLE process, DWORD milliseconds) {
    const auto handle = g_os.handles.find(reinterpret_cast<ULONG_PTR>(process));
    g_os.bad_arguments |= handle == g_os.handles.end() || (handle->second & SYNCHRONIZE) == 0;
    g_os.calls.push_back("wait " + std::to_string(id_of(process)));
    g_os.wait_bounds.push_back(milliseconds);
    return g_os.slow_to_go.count(id_of(process)) != 0 ? WAIT_TIMEOUT : WAIT_OBJECT_0;
}

inline const vesk::util::platform::termination_calls fake_calls = {
    &fake_list,   &fake_open,   &fake_terminate, &fake_thread_token, &fake_process_token,
    &fake_lookup, &fake_adjust, &fake_close,     &fake_session,      &fake_wait};

}  // namespace nollard::testing::termination_fake
