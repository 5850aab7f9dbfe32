#include <vesk/util/process_termination.h>

#include <utility>

#include <utils/string_format.h>
#include <vesk/util/platform_win.h>

#include "log_line.h"
#include "process_list.h"

namespace vesk::util::platform {
namespace {

constexpr char kill_function[] = "vesk::util::platform::kill";
constexpr char privileged_open_function[] = "vesk::util::platform::open_process_with_privileges";
constexpr char token_function[] = "vesk::util::platform::privilege_token";

// What the privilege code needs of a token.
constexpr DWORD token_access = TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY;
constexpr UINT killed_exit_code = 15;
// Ending a process and waiting until it is gone.
constexpr DWORD ending_access = PROCESS_TERMINATE | SYNCHRONIZE;
// How long kill waits, in all, for the processes it ended to be gone. A hung
// process with threads in kernel calls can take a while.
constexpr DWORD gone_wait_ms = 5000;

termination_calls g_calls = platform_termination_calls();

void warn(const char* function, const char* format, DWORD code) {
    VESK_UTIL_LOG(spdlog::level::warn, function,
                  utils::string::format(format, static_cast<unsigned>(code)));
}

// Closes a handle through the installed calls when it goes out of scope.
class owned_handle {
public:
    owned_handle() noexcept = default;
    explicit owned_handle(HANDLE handle) noexcept : handle_(handle) {}
    owned_handle(owned_handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    owned_handle& operator=(owned_handle&& other) noexcept {
        if (this != &other) {
            reset(std::exchange(other.handle_, nullptr));
        }
        return *this;
    }
    owned_handle(const owned_handle&) = delete;
    owned_handle& operator=(const owned_handle&) = delete;
    ~owned_handle() { reset(nullptr); }

    HANDLE get() const noexcept { return handle_; }
    void reset(HANDLE handle) noexcept {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) {
            g_calls.close_handle(handle_);
        }
        handle_ = handle;
    }

private:
    HANDLE handle_ = nullptr;
};

// A process opened for ending; waitable when the open included SYNCHRONIZE.
struct opened_process {
    owned_handle handle;
    bool waitable = false;
    // The last error right after the last open.
    DWORD error = ERROR_SUCCESS;
};

// Opens the process for ending and waiting; one that refuses the wait right
// with access denied is opened with terminate access alone.
opened_process open_for_ending(DWORD process_id) {
    opened_process opened;
    HANDLE handle = g_calls.open_process(ending_access, FALSE, process_id);
    opened.error = GetLastError();
    if (handle != nullptr) {
        opened.handle.reset(handle);
        opened.waitable = true;
        return opened;
    }
    if (opened.error != ERROR_ACCESS_DENIED) {
        return opened;
    }
    handle = g_calls.open_process(PROCESS_TERMINATE, FALSE, process_id);
    opened.error = GetLastError();
    opened.handle.reset(handle);
    return opened;
}

// A process that kill ended and waits for.
struct ended_process {
    DWORD id;
    owned_handle handle;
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

// Opens the process for ending (as open_for_ending does) with the debug
// privilege enabled on the token for the time of this one open; the token's
// earlier state is restored afterwards. No handle when it fails.
opened_process open_process_with_privileges(DWORD process_id) {
    const privilege_token token;
    if (token.get() == nullptr) {
        VESK_UTIL_LOG(spdlog::level::warn, privileged_open_function,
                      "Could not get correct privileges\n");
        return {};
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
        return {};
    }
    // The call succeeds even when the token does not hold the privilege.
    if (GetLastError() == ERROR_NOT_ALL_ASSIGNED) {
        warn(privileged_open_function, "Could not assign debug privilege (err = 0X%08X)\n",
             ERROR_NOT_ALL_ASSIGNED);
        return {};
    }
    opened_process process = open_for_ending(process_id);
    VESK_UTIL_LOG(spdlog::level::debug, privileged_open_function,
                  utils::string::format("Open process (res = 0X%08X)\n",
                                        static_cast<unsigned>(process.error)));
    if (!g_calls.adjust_token_privileges(token.get(), FALSE, &previous, sizeof(TOKEN_PRIVILEGES),
                                         nullptr, nullptr)) {
        warn(privileged_open_function, "Could not revert to the old privileges (err = 0X%08X)\n",
             GetLastError());
    }
    return process;
}

// The processes as the system lists them now; empty, with a warning, when
// the list cannot be read.
process_list list_processes() {
    process_list list = process_list::take(g_calls.nt_query_system_information);
    if (!list.ok()) {
        warn(kill_function, "Could not list the processes (status = 0X%08X)\n",
             static_cast<DWORD>(list.status()));
    }
    return list;
}

// Whether a fresh list still shows the listed process: its id with its name,
// session and creation time. Between the list and the open the process may
// have ended and its id passed to another process, even another copy of the
// same program in the same session, which only the creation time tells apart;
// once the process is open its id cannot pass on, so the fresh list tells
// whether the open one is the listed one.
bool still_listed(const process_list::entry& listed) {
    const process_list fresh = list_processes();
    if (!fresh.holds(listed)) {
        VESK_UTIL_LOG(spdlog::level::warn, kill_function,
                      utils::string::format("Process %lu changed since it was listed; left alone\n",
                                            static_cast<unsigned long>(listed.id)));
        return false;
    }
    return true;
}

// Termination only starts a process's end: until its threads have left the
// kernel it keeps its objects, and a new copy started meanwhile meets them
// (a single-instance check makes it quit). Waits for each, within one bound
// for all.
void wait_until_gone(const std::vector<ended_process>& ended) {
    const ULONGLONG deadline = GetTickCount64() + gone_wait_ms;
    for (const ended_process& process : ended) {
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
        const DWORD result = g_calls.wait_for_single_object(process.handle.get(), left);
        if (result == WAIT_OBJECT_0) {
            continue;
        }
        const auto id = static_cast<unsigned long>(process.id);
        VESK_UTIL_LOG(spdlog::level::warn, kill_function,
                      result == WAIT_FAILED
                          ? utils::string::format("Could not wait for process %lu (err = 0X%08X)\n",
                                                  id, static_cast<unsigned>(GetLastError()))
                          : utils::string::format("Process %lu did not end within %lu ms\n", id,
                                                  static_cast<unsigned long>(gone_wait_ms)));
    }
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
    const process_list processes = list_processes();
    std::vector<ended_process> ended;
    for (const process_list::entry& entry : processes.entries()) {
        if (name.empty() || name != entry.name || entry.session != own_session) {
            continue;
        }
        opened_process process = open_for_ending(entry.id);
        if (process.handle.get() == nullptr) {
            warn(kill_function, "Could not open process for termination (err = 0X%08X)\n",
                 process.error);
            if (process.error != ERROR_ACCESS_DENIED) {
                continue;
            }
            process = open_process_with_privileges(entry.id);
            if (process.handle.get() == nullptr) {
                continue;
            }
        }
        if (!still_listed(entry)) {
            continue;
        }
        if (!g_calls.terminate_process(process.handle.get(), killed_exit_code)) {
            warn(kill_function, "Could not open terminate process (err = 0X%08X)\n",
                 GetLastError());
            continue;
        }
        killed.push_back(entry.id);
        if (process.waitable) {
            ended.push_back({entry.id, std::move(process.handle)});
        } else {
            VESK_UTIL_LOG(spdlog::level::warn, kill_function,
                          utils::string::format("Process %lu refused to be waited for; ended "
                                                "without waiting\n",
                                                static_cast<unsigned long>(entry.id)));
        }
    }
    wait_until_gone(ended);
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
