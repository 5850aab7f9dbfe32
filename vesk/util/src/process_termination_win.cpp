#include <vesk/util/process_termination.h>

#include <utils/string_format.h>
#include <vesk/util/platform_win.h>

#include "log_line.h"
#include "process_list.h"

namespace vesk::util::platform {
namespace {

constexpr char kill_function[] = "vesk::util::platform::kill";
constexpr char privileged_open_function[] = "vesk::util::platform::open_process_with_privileges";
constexpr char token_function[] = "vesk::util::platform::privilege_token";

// What kill and the privilege code need of a token and of the snapshot.
constexpr DWORD token_access = TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY;
constexpr UINT killed_exit_code = 15;

termination_calls g_calls = platform_termination_calls();

void warn(const char* function, const char* format, DWORD code) {
    VESK_UTIL_LOG(spdlog::level::warn, function,
                  utils::string::format(format, static_cast<unsigned>(code)));
}

// Closes a handle through the installed calls when it goes out of scope.
class owned_handle {
public:
    explicit owned_handle(HANDLE handle = nullptr) noexcept : handle_(handle) {}
    owned_handle(const owned_handle&) = delete;
    owned_handle& operator=(const owned_handle&) = delete;
    ~owned_handle() {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) {
            g_calls.close_handle(handle_);
        }
    }
    HANDLE get() const noexcept { return handle_; }

private:
    HANDLE handle_;
};

// The token whose privileges are changed for one open: the calling thread's
// when it impersonates, else the process's. Closed when the owner goes.
class privilege_token {
public:
    privilege_token() {
        HANDLE token = nullptr;
        // Access checked in the thread's own security context.
        if (g_calls.open_thread_token(GetCurrentThread(), token_access, FALSE, &token)) {
            adopt(token);
            return;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_NO_TOKEN) {
            warn(token_function, "Could not open thread token (err = 0X%08X)\n", error);
            return;
        }
        // Not impersonating.
        if (g_calls.open_process_token(GetCurrentProcess(), token_access, &token)) {
            adopt(token);
            return;
        }
        warn(token_function, "Could not open process token (err = 0X%08X)\n", GetLastError());
    }
    privilege_token(const privilege_token&) = delete;
    privilege_token& operator=(const privilege_token&) = delete;
    ~privilege_token() {
        if (token_ != nullptr) {
            VESK_UTIL_LOG(spdlog::level::debug, token_function,
                          utils::string::format("Close %p\n", static_cast<const void*>(this)));
            g_calls.close_handle(token_);
        }
    }

    HANDLE get() const noexcept { return token_; }

private:
    void adopt(HANDLE token) {
        token_ = token;
        VESK_UTIL_LOG(spdlog::level::debug, token_function,
                      utils::string::format("Init %p\n", static_cast<const void*>(this)));
    }

    HANDLE token_ = nullptr;
};

// Opens the process for termination with the debug privilege enabled on the
// token for the time of this one open; the token's earlier state is restored
// afterwards. The handle (or null) belongs to the caller.
HANDLE open_process_with_privileges(DWORD process_id) {
    const privilege_token token;
    if (token.get() == nullptr) {
        VESK_UTIL_LOG(spdlog::level::warn, privileged_open_function,
                      "Could not get correct privileges\n");
        return nullptr;
    }
    TOKEN_PRIVILEGES debug{};
    debug.PrivilegeCount = 1;
    debug.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // A failed look-up leaves a zero id, which the adjustment then refuses.
    g_calls.lookup_privilege_value(nullptr, L"SeDebugPrivilege", &debug.Privileges[0].Luid);

    TOKEN_PRIVILEGES previous{};
    DWORD returned = 0;
    if (!g_calls.adjust_token_privileges(token.get(), FALSE, &debug, sizeof(TOKEN_PRIVILEGES),
                                         &previous, &returned)) {
        warn(privileged_open_function, "Could not adjust token privileges (err = 0X%08X)\n",
             GetLastError());
        return nullptr;
    }
    // The call succeeds even when the token does not hold the privilege.
    if (GetLastError() == ERROR_NOT_ALL_ASSIGNED) {
        warn(privileged_open_function, "Could not assign debug privilege (err = 0X%08X)\n",
             ERROR_NOT_ALL_ASSIGNED);
        return nullptr;
    }
    const HANDLE process = g_calls.open_process(PROCESS_TERMINATE, FALSE, process_id);
    VESK_UTIL_LOG(spdlog::level::debug, privileged_open_function,
                  utils::string::format("Open process (res = 0X%08X)\n",
                                        static_cast<unsigned>(GetLastError())));
    if (!g_calls.adjust_token_privileges(token.get(), FALSE, &previous, sizeof(TOKEN_PRIVILEGES),
                                         nullptr, nullptr)) {
        warn(privileged_open_function, "Could not revert to the old privileges (err = 0X%08X)\n",
             GetLastError());
    }
    return process;
}

}  // namespace

std::vector<std::uint32_t> kill(const std::string& executable_name) {
    const std::wstring name = utf8_to_wide(executable_name);
    std::vector<std::uint32_t> killed;
    // Only this session's suite is ours to end.
    DWORD own_session = 0;
    if (!g_calls.process_id_to_session_id(GetCurrentProcessId(), &own_session)) {
        warn(kill_function, "Could not read the own session (err = 0X%08X)\n", GetLastError());
        return killed;
    }
    // The sessions come with the list: reading one per process would need an
    // open that the processes refusing our token refuse as well.
    const process_list processes = process_list::take(g_calls.nt_query_system_information);
    if (!processes.ok()) {
        warn(kill_function, "Could not list the processes (status = 0X%08X)\n",
             static_cast<DWORD>(processes.status()));
        return killed;
    }
    for (const process_list::entry& entry : processes.entries()) {
        if (name.empty() || name != entry.name || entry.session != own_session) {
            continue;
        }
        HANDLE opened = g_calls.open_process(PROCESS_TERMINATE, FALSE, entry.id);
        if (opened == nullptr) {
            const DWORD error = GetLastError();
            warn(kill_function, "Could not open process for termination (err = 0X%08X)\n", error);
            if (error != ERROR_ACCESS_DENIED) {
                continue;
            }
            opened = open_process_with_privileges(entry.id);
            if (opened == nullptr) {
                continue;
            }
        }
        const owned_handle process(opened);
        if (g_calls.terminate_process(process.get(), killed_exit_code)) {
            killed.push_back(entry.id);
        } else {
            warn(kill_function, "Could not open terminate process (err = 0X%08X)\n",
                 GetLastError());
        }
    }
    return killed;
}

termination_calls platform_termination_calls() {
    return {&NtQuerySystemInformation, &OpenProcess,      &TerminateProcess,
            &OpenThreadToken,          &OpenProcessToken, &LookupPrivilegeValueW,
            &AdjustTokenPrivileges,    &CloseHandle,      &ProcessIdToSessionId,
            &WaitForSingleObject};
}

scoped_termination_calls::scoped_termination_calls(const termination_calls& calls)
    : previous_(g_calls) {
    g_calls = calls;
}

scoped_termination_calls::~scoped_termination_calls() {
    g_calls = previous_;
}

}  // namespace vesk::util::platform
