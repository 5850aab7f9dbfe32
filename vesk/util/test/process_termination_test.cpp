#include <vesk/util/process_termination.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nollard/testing/log_capture.h>
#include <nollard/testing/win_test_support.h>

namespace {

using vesk::util::platform::kill;
using vesk::util::platform::scoped_termination_calls;
using vesk::util::platform::termination_calls;
using nollard::testing::log_capture;
using nollard::testing::temp_folder;

// ---- Real processes under Wine -------------------------------------------

std::wstring child_program() {
    std::string path = NOLLARD_TEST_CHILD_PATH;
    std::wstring wide = L"Z:";
    for (char c : path) {
        wide += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    }
    return wide;
}

// A sleeping copy of the child program, ended at the latest with the object.
class sleeper {
public:
    explicit sleeper(const std::wstring& program) {
        std::wstring line = L"\"" + program + L"\" sleep 60000";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                           &startup, &info_)) {
            CloseHandle(info_.hThread);
        }
    }
    sleeper(const sleeper&) = delete;
    sleeper& operator=(const sleeper&) = delete;
    ~sleeper() {
        if (info_.hProcess != nullptr) {
            TerminateProcess(info_.hProcess, 0);
            CloseHandle(info_.hProcess);
        }
    }
    bool started() const { return info_.hProcess != nullptr; }
    DWORD id() const { return info_.dwProcessId; }
    // The exit code once ended within timeout_ms, STILL_ACTIVE otherwise.
    DWORD exit_code(DWORD timeout_ms) const {
        WaitForSingleObject(info_.hProcess, timeout_ms);
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(info_.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION info_{};
};

// The ids of the processes with that executable name, in snapshot order.
std::vector<std::uint32_t> snapshot_ids(const std::wstring& name) {
    std::vector<std::uint32_t> ids;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (name == entry.szExeFile) {
            ids.push_back(entry.th32ProcessID);
        }
    }
    CloseHandle(snapshot);
    return ids;
}

std::string narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());  // ASCII names only
}

TEST(Kill, TwoProcessesOfTheName_BothEndedWithFifteenInSnapshotOrder) {
    temp_folder folder;
    const std::wstring name = L"nollard_kill_" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    const std::wstring program = folder.wide() + L"\\" + name;
    ASSERT_TRUE(CopyFileW(child_program().c_str(), program.c_str(), FALSE));
    sleeper first(program);
    sleeper second(program);
    ASSERT_TRUE(first.started() && second.started());
    const std::vector<std::uint32_t> expected = snapshot_ids(name);
    ASSERT_EQ(expected.size(), 2u);

    log_capture log;
    EXPECT_EQ(kill(narrow(name)), expected);
    EXPECT_EQ(first.exit_code(5000), 15u);
    EXPECT_EQ(second.exit_code(5000), 15u);
    EXPECT_EQ(log.text(), "");
}

TEST(Kill, NameDifferingInCase_MatchesNothing) {
    temp_folder folder;
    const std::wstring name = L"nollard_case_" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    const std::wstring program = folder.wide() + L"\\" + name;
    ASSERT_TRUE(CopyFileW(child_program().c_str(), program.c_str(), FALSE));
    sleeper running(program);
    ASSERT_TRUE(running.started());
    std::string upper = narrow(name);
    upper[0] = 'N';
    log_capture log;
    EXPECT_TRUE(kill(upper).empty());
    EXPECT_TRUE(kill("").empty());
    EXPECT_EQ(running.exit_code(200), static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(log.text(), "") << "no log line when nothing matches";
}

// ---- The privilege path through a fake OS layer --------------------------

const HANDLE fake_snapshot = reinterpret_cast<HANDLE>(0x5000);
const HANDLE fake_token = reinterpret_cast<HANDLE>(0x6000);
constexpr DWORD debug_privilege_id = 20;
constexpr DWORD own_session = 1;

// The script of the fake calls and what they saw.
struct fake_os {
    std::vector<std::pair<DWORD, std::wstring>> processes;
    std::vector<DWORD> open_errors;  // per OpenProcess call; 0 opens
    DWORD thread_token_error = ERROR_NO_TOKEN;
    DWORD process_token_error = 0;
    DWORD adjust_error = 0;
    DWORD adjust_last_error = 0;  // left by a successful adjustment
    DWORD revert_error = 0;
    DWORD terminate_error = 0;
    // Sessions of the listed processes; those not named run in own_session.
    std::map<DWORD, DWORD> sessions;
    // Per process id (this process's included): the session cannot be read.
    std::map<DWORD, DWORD> session_errors;

    std::size_t next_entry = 0;
    std::size_t opens = 0;
    std::vector<std::string> calls;
    bool bad_arguments = false;
};
fake_os g_os;

HANDLE WINAPI fake_create_snapshot(DWORD flags, DWORD id) {
    g_os.bad_arguments |= flags != 0xF || id != 0;
    g_os.calls.push_back("snapshot");
    return fake_snapshot;
}

BOOL WINAPI fake_next(HANDLE snapshot, LPPROCESSENTRY32W entry) {
    g_os.bad_arguments |= snapshot != fake_snapshot || entry->dwSize != 568;
    if (g_os.next_entry >= g_os.processes.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    const auto& process = g_os.processes[g_os.next_entry++];
    entry->th32ProcessID = process.first;
    wcsncpy(entry->szExeFile, process.second.c_str(), MAX_PATH);
    return TRUE;
}

BOOL WINAPI fake_first(HANDLE snapshot, LPPROCESSENTRY32W entry) {
    g_os.next_entry = 0;
    return fake_next(snapshot, entry);
}

HANDLE WINAPI fake_open(DWORD access, BOOL inherit, DWORD id) {
    g_os.bad_arguments |= access != PROCESS_TERMINATE || inherit != FALSE;
    g_os.calls.push_back("open " + std::to_string(id));
    const DWORD error = g_os.opens < g_os.open_errors.size() ? g_os.open_errors[g_os.opens] : 0;
    ++g_os.opens;
    SetLastError(error);
    return error == 0 ? reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7000 + id)) : nullptr;
}

BOOL WINAPI fake_terminate(HANDLE process, UINT code) {
    g_os.calls.push_back("terminate " +
                         std::to_string(reinterpret_cast<ULONG_PTR>(process) - 0x7000) + " " +
                         std::to_string(code));
    SetLastError(g_os.terminate_error);
    return g_os.terminate_error == 0;
}

BOOL WINAPI fake_thread_token(HANDLE thread, DWORD access, BOOL as_self, PHANDLE token) {
    g_os.bad_arguments |= thread != GetCurrentThread() || access != 0x28 || as_self != FALSE;
    g_os.calls.push_back("thread token");
    SetLastError(g_os.thread_token_error);
    *token = g_os.thread_token_error == 0 ? fake_token : nullptr;
    return g_os.thread_token_error == 0;
}

BOOL WINAPI fake_process_token(HANDLE process, DWORD access, PHANDLE token) {
    g_os.bad_arguments |= process != GetCurrentProcess() || access != 0x28;
    g_os.calls.push_back("process token");
    SetLastError(g_os.process_token_error);
    *token = g_os.process_token_error == 0 ? fake_token : nullptr;
    return g_os.process_token_error == 0;
}

BOOL WINAPI fake_lookup(LPCWSTR system, LPCWSTR name, PLUID luid) {
    g_os.bad_arguments |= system != nullptr || std::wstring(name) != L"SeDebugPrivilege";
    luid->LowPart = debug_privilege_id;
    luid->HighPart = 0;
    return TRUE;
}

BOOL WINAPI fake_adjust(HANDLE token, BOOL disable_all, PTOKEN_PRIVILEGES state, DWORD length,
                        PTOKEN_PRIVILEGES previous, PDWORD returned) {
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
        SetLastError(g_os.adjust_last_error);
        return TRUE;
    }
    g_os.bad_arguments |= state->PrivilegeCount != 1 ||
                          state->Privileges[0].Luid.LowPart != debug_privilege_id ||
                          state->Privileges[0].Attributes != 0;
    g_os.calls.push_back("restore privileges");
    SetLastError(g_os.revert_error);
    return g_os.revert_error == 0;
}

BOOL WINAPI fake_close(HANDLE handle) {
    if (handle == fake_snapshot) {
        g_os.calls.push_back("close snapshot");
    } else if (handle == fake_token) {
        g_os.calls.push_back("close token");
    } else {
        g_os.calls.push_back("close process " +
                             std::to_string(reinterpret_cast<ULONG_PTR>(handle) - 0x7000));
    }
    return TRUE;
}

BOOL WINAPI fake_session(DWORD id, DWORD* session) {
    const auto error = g_os.session_errors.find(id);
    if (error != g_os.session_errors.end()) {
        SetLastError(error->second);
        return FALSE;
    }
    const auto found = g_os.sessions.find(id);
    *session = found != g_os.sessions.end() ? found->second : own_session;
    return TRUE;
}

const termination_calls fake_calls = {
    &fake_create_snapshot, &fake_first,        &fake_next,          &fake_open,
    &fake_terminate,       &fake_thread_token, &fake_process_token, &fake_lookup,
    &fake_adjust,          &fake_close,        &fake_session};

// The log with the token owner's address replaced, which changes from run to run.
std::string stable(const std::string& log) {
    return std::regex_replace(log, std::regex("(Init|Close) [0-9A-Fa-fx]+"), "$1 <owner>");
}

// Every text of these log lines ends with its own line feed, which the
// capture's line end follows.
struct privilege_case {
    explicit privilege_case(const char* case_name) : name(case_name) {}
    const char* name;
    fake_os script;
    std::vector<std::uint32_t> killed;
    std::vector<std::string> calls;
    std::string log;
};

TEST(Kill, PrivilegePath_Table) {
    const std::vector<std::pair<DWORD, std::wstring>> one = {{7, L"other.exe"},
                                                             {42, L"vesktessaro_agent.exe"}};
    const std::string denied =
        "warning|vesk::util::platform::kill|"
        "Could not open process for termination (err = 0X00000005)\n\n";
    const std::string init = "debug|vesk::util::platform::privilege_token|Init <owner>\n\n";
    const std::string close = "debug|vesk::util::platform::privilege_token|Close <owner>\n\n";
    const std::string open_ok =
        "debug|vesk::util::platform::open_process_with_privileges|"
        "Open process (res = 0X00000000)\n\n";
    const std::string no_privileges =
        "warning|vesk::util::platform::open_process_with_privileges|"
        "Could not get correct privileges\n\n";

    std::vector<privilege_case> cases;
    {
        privilege_case c("denied, process token, privilege granted");
        c.script.processes = one;
        c.script.open_errors = {ERROR_ACCESS_DENIED, 0};
        c.killed = {42};
        c.calls = {"snapshot",
                   "open 42",
                   "thread token",
                   "process token",
                   "enable debug privilege",
                   "open 42",
                   "restore privileges",
                   "close token",
                   "terminate 42 15",
                   "close process 42",
                   "close snapshot"};
        c.log = denied + init + open_ok + close;
        cases.push_back(c);
    }
    {
        privilege_case c("impersonating thread: its own token, no process token");
        c.script.processes = one;
        c.script.open_errors = {ERROR_ACCESS_DENIED, 0};
        c.script.thread_token_error = 0;
        c.killed = {42};
        c.calls = {"snapshot",         "open 42",
                   "thread token",     "enable debug privilege",
                   "open 42",          "restore privileges",
                   "close token",      "terminate 42 15",
                   "close process 42", "close snapshot"};
        c.log = denied + init + open_ok + close;
        cases.push_back(c);
    }
    {
        privilege_case c("token without the debug privilege");
        c.script.processes = one;
        c.script.open_errors = {ERROR_ACCESS_DENIED};
        c.script.adjust_last_error = ERROR_NOT_ALL_ASSIGNED;
        c.calls = {"snapshot",
                   "open 42",
                   "thread token",
                   "process token",
                   "enable debug privilege",
                   "close token",
                   "close snapshot"};
        c.log = denied + init +
                "warning|vesk::util::platform::open_process_with_privileges|"
                "Could not assign debug privilege (err = 0X00000514)\n\n" +
                close;
        cases.push_back(c);
    }
    {
        privilege_case c("thread token fails otherwise: process token not tried");
        c.script.processes = one;
        c.script.open_errors = {ERROR_ACCESS_DENIED};
        c.script.thread_token_error = ERROR_INVALID_HANDLE;
        c.calls = {"snapshot", "open 42", "thread token", "close snapshot"};
        c.log = denied +
                "warning|vesk::util::platform::privilege_token|"
                "Could not open thread token (err = 0X00000006)\n\n" +
                no_privileges;
        cases.push_back(c);
    }
    {
        privilege_case c("process token refused");
        c.script.processes = one;
        c.script.open_errors = {ERROR_ACCESS_DENIED};
        c.script.process_token_error = ERROR_ACCESS_DENIED;
        c.calls = {"snapshot", "open 42", "thread token", "process token", "close snapshot"};
        c.log = denied +
                "warning|vesk::util::platform::privilege_token|"
                "Could not open process token (err = 0X00000005)\n\n" +
                no_privileges;
        cases.push_back(c);
    }
    {
        privilege_case c("adjustment fails");
        c.script.processes = one;
        c.script.open_errors = {ERROR_ACCESS_DENIED};
        c.script.adjust_error = ERROR_INVALID_PARAMETER;
        c.calls = {"snapshot",
                   "open 42",
                   "thread token",
                   "process token",
                   "enable debug privilege",
                   "close token",
                   "close snapshot"};
        c.log = denied + init +
                "warning|vesk::util::platform::open_process_with_privileges|"
                "Could not adjust token privileges (err = 0X00000057)\n\n" +
                close;
        cases.push_back(c);
    }
    {
        privilege_case c("restoring fails: the process is still ended");
        c.script.processes = one;
        c.script.open_errors = {ERROR_ACCESS_DENIED, 0};
        c.script.revert_error = ERROR_INVALID_PARAMETER;
        c.killed = {42};
        c.calls = {"snapshot",
                   "open 42",
                   "thread token",
                   "process token",
                   "enable debug privilege",
                   "open 42",
                   "restore privileges",
                   "close token",
                   "terminate 42 15",
                   "close process 42",
                   "close snapshot"};
        c.log = denied + init + open_ok +
                "warning|vesk::util::platform::open_process_with_privileges|"
                "Could not revert to the old privileges (err = 0X00000057)\n\n" +
                close;
        cases.push_back(c);
    }
    {
        privilege_case c("privileged open fails too");
        c.script.processes = one;
        c.script.open_errors = {ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED};
        c.calls = {"snapshot",
                   "open 42",
                   "thread token",
                   "process token",
                   "enable debug privilege",
                   "open 42",
                   "restore privileges",
                   "close token",
                   "close snapshot"};
        c.log = denied + init +
                "debug|vesk::util::platform::open_process_with_privileges|"
                "Open process (res = 0X00000005)\n\n" +
                close;
        cases.push_back(c);
    }
    {
        privilege_case c("process gone between snapshot and open: no retry");
        c.script.processes = one;
        c.script.open_errors = {ERROR_INVALID_PARAMETER};
        c.calls = {"snapshot", "open 42", "close snapshot"};
        c.log =
            "warning|vesk::util::platform::kill|"
            "Could not open process for termination (err = 0X00000057)\n\n";
        cases.push_back(c);
    }
    {
        privilege_case c("termination refused: logged, handle closed, walk goes on");
        c.script.processes = {{42, L"vesktessaro_agent.exe"}, {43, L"vesktessaro_agent.exe"}};
        c.script.terminate_error = ERROR_ACCESS_DENIED;
        c.calls = {"snapshot", "open 42",         "terminate 42 15",  "close process 42",
                   "open 43",  "terminate 43 15", "close process 43", "close snapshot"};
        const std::string refused =
            "warning|vesk::util::platform::kill|"
            "Could not open terminate process (err = 0X00000005)\n\n";
        c.log = refused + refused;
        cases.push_back(c);
    }

    {
        // Each interactive session runs its own suite: the agents of another
        // user's session (2) and of the services' session (0) are not ours
        // to end, though they have the name. Our own agent refuses the
        // ordinary open and is still ended through the debug privilege.
        // The same calls as the first case: the others are never opened.
        privilege_case c = cases.front();
        c.name = "processes of three sessions: only our session's are ended";
        c.script.processes = {{41, L"vesktessaro_agent.exe"},
                              {42, L"vesktessaro_agent.exe"},
                              {43, L"vesktessaro_agent.exe"}};
        c.script.sessions = {{41, 2}, {43, 0}};
        cases.push_back(c);
    }
    {
        privilege_case c("session unreadable: that process is skipped");
        c.script.processes = {{42, L"vesktessaro_agent.exe"}, {43, L"vesktessaro_agent.exe"}};
        c.script.session_errors = {{42, ERROR_INVALID_PARAMETER}};
        c.killed = {43};
        c.calls = {"snapshot", "open 43", "terminate 43 15", "close process 43", "close snapshot"};
        c.log =
            "warning|vesk::util::platform::kill|"
            "Could not read the session of a process (err = 0X00000057)\n\n";
        cases.push_back(c);
    }
    {
        privilege_case c("own session unreadable: nothing is ended");
        c.script.processes = one;
        c.script.session_errors = {{GetCurrentProcessId(), ERROR_ACCESS_DENIED}};
        c.log =
            "warning|vesk::util::platform::kill|"
            "Could not read the own session (err = 0X00000005)\n\n";
        cases.push_back(c);
    }

    for (privilege_case& c : cases) {
        SCOPED_TRACE(c.name);
        g_os = c.script;
        const scoped_termination_calls fake(fake_calls);
        log_capture log;
        EXPECT_EQ(kill("vesktessaro_agent.exe"), c.killed);
        EXPECT_EQ(g_os.calls, c.calls);
        EXPECT_EQ(stable(log.text()), c.log);
        EXPECT_FALSE(g_os.bad_arguments);
    }
}

}  // namespace
