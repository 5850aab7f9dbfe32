/*
 * Tests kill, which ends the processes with a given executable name in the caller's session. The
 * first cases use real child processes, and the table case uses a scripted fake OS layer installed
 * through scoped_termination_calls. Real cases copy the test child under a unique name, start
 * sleeping copies and check exit code 15, snapshot order and case-sensitive matching. One case
 * checks that process_list records this process's creation time. The table drives each failure
 * path of opening, privilege escalation, session and identity checks, termination and waiting. For
 * each case it compares the killed ids, the exact call sequence and the log with token addresses
 * masked, and it requires every handle closed and every wait bounded.
 */
#include <vesk/util/process_termination.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <nollard/testing/log_capture.h>
#include <nollard/testing/win_test_support.h>

#include "../src/process_list.h"
#include "termination_fake.h"

namespace {

using nollard::testing::log_capture;
using nollard::testing::temp_folder;
using vesk::util::platform::kill;
using vesk::util::platform::scoped_termination_calls;
using namespace nollard::testing::termination_fake;

// ---- Real processes under Wine -------------------------------------------

std::wstring child_program() {
    // The build-time path uses forward slashes; it is placed on drive Z: with slashes swapped.
    // Each char is widened as is, so only ASCII paths survive intact.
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
    // The program path is quoted so a space in it stays one argument. CreateProcessW may write
    // into the command line buffer, hence data() of a non-const string. The thread handle is
    // closed at once, as only the process handle is used.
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
    // Ending the child on destruction keeps a failed assertion from leaving a 60 s sleeper
    // running.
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
        // The wait's outcome is ignored: a process still running after timeout_ms reports
        // STILL_ACTIVE from GetExitCodeProcess.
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
    // Process32NextW returns FALSE after the last entry. The comparison is exact, so names
    // differing only in case do not match.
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
    // The process id in the executable name keeps other test runs and other programs from matching
    // the name passed to kill.
    const std::wstring name = L"nollard_kill_" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    const std::wstring program = folder.wide() + L"\\" + name;
    ASSERT_TRUE(CopyFileW(child_program().c_str(), program.c_str(), FALSE));
    sleeper first(program);
    sleeper second(program);
    ASSERT_TRUE(first.started() && second.started());
    // The ids come from an independent snapshot taken before kill runs, so the result can be
    // checked for the same processes in the same order.
    const std::vector<std::uint32_t> expected = snapshot_ids(name);
    ASSERT_EQ(expected.size(), 2u);

    log_capture log;
    EXPECT_EQ(kill(narrow(name)), expected);
    // Exit code 15 is the code kill ends processes with, as the fake table's "terminate 42 15"
    // calls also show.
    EXPECT_EQ(first.exit_code(5000), 15u);
    EXPECT_EQ(second.exit_code(5000), 15u);
    EXPECT_EQ(log.text(), "");
}

// The creation time is what tells a listed process from a later one with its
// id; the system's own record of this process is its independent witness.
TEST(ProcessList, OwnProcess_ListedWithItsCreationTime) {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    ASSERT_TRUE(GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user));
    // A FILETIME holds two 32-bit halves. Joined high then low, they give the 100 ns tick count
    // compared against the entry's created field.
    const LONGLONG expected = static_cast<LONGLONG>(
        (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime);
    ASSERT_NE(expected, 0);
    const vesk::util::platform::process_list list =
        vesk::util::platform::process_list::take(&NtQuerySystemInformation);
    ASSERT_TRUE(list.ok());
    const auto& entries = list.entries();
    const auto own = std::find_if(entries.begin(), entries.end(), [](const auto& entry) {
        return entry.id == GetCurrentProcessId();
    });
    ASSERT_NE(own, entries.end());
    EXPECT_EQ(own->created, expected);
}

TEST(Kill, NameDifferingInCase_MatchesNothing) {
    temp_folder folder;
    const std::wstring name = L"nollard_case_" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    const std::wstring program = folder.wide() + L"\\" + name;
    ASSERT_TRUE(CopyFileW(child_program().c_str(), program.c_str(), FALSE));
    sleeper running(program);
    ASSERT_TRUE(running.started());
    std::string upper = narrow(name);
    // Only the first letter's case changes, so a case-insensitive match would have ended the
    // running copy. An empty name must match nothing as well.
    upper[0] = 'N';
    log_capture log;
    EXPECT_TRUE(kill(upper).empty());
    EXPECT_TRUE(kill("").empty());
    EXPECT_EQ(running.exit_code(200), static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(log.text(), "") << "no log line when nothing matches";
}

// ---- The privilege path through a fake OS layer --------------------------

// The log with the token owner's address replaced, which changes from run to run.
std::string stable(const std::string& log) {
    // Matches the Init and Close debug lines of privilege_token and keeps the word, replacing only
    // the hex value after it.
    return std::regex_replace(log, std::regex("(Init|Close) [0-9A-Fa-fx]+"), "$1 <owner>");
}

// Every text of these log lines ends with its own line feed, which the
// capture's line end follows.
struct privilege_case {
    explicit privilege_case(const char* case_name) : name(case_name) {}
    const char* name;
    // The script is copied into the global fake before the case runs. killed, calls and log hold
    // the expected return value, call sequence and masked log text.
    fake_os script;
    std::vector<std::uint32_t> killed;
    std::vector<std::string> calls;
    std::string log;
};

TEST(Kill, PrivilegePath_Table) {
    // Only id 42 has the target name; id 7 checks that other names are never opened.
    const std::vector<fake_process> one = {{7, L"other.exe"}, {42, L"vesktessaro_agent.exe"}};
    // The warning from the first, unprivileged open, with ERROR_ACCESS_DENIED in hex; every case
    // that retries with privileges starts with it.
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
        // The case the retry exists for: our agent's access list refuses our
        // token, and with it every query of the process (its session too).
        privilege_case c("denied, process token, privilege granted");
        c.script.processes = one;
        c.script.open_errors = {{42, ERROR_ACCESS_DENIED}};
        c.killed = {42};
        // The full open is refused and so is a terminate-only open. The thread token is tried,
        // then the process token is used and the debug privilege enabled. The open is retried and
        // the old privileges restored before the token is closed. The list is read again before
        // terminating, then the process is waited for and its handle closed.
        c.calls = {"list",
                   "open 42",
                   "open 42 terminate only",
                   "thread token",
                   "process token",
                   "enable debug privilege",
                   "open 42",
                   "restore privileges",
                   "close token",
                   "list",
                   "terminate 42 15",
                   "wait 42",
                   "close process 42"};
        c.log = denied + init + open_ok + close;
        cases.push_back(c);
    }
    {
        // The same calls as the first case, less the process token.
        privilege_case c = cases.front();
        c.name = "impersonating thread: its own token, no process token";
        // A thread_token_error of 0 lets the thread token open, so the process token is never
        // asked for.
        c.script.thread_token_error = 0;
        c.calls.erase(std::find(c.calls.begin(), c.calls.end(), "process token"));
        cases.push_back(c);
    }
    {
        privilege_case c("token without the debug privilege");
        c.script.processes = one;
        c.script.open_errors = {{42, ERROR_ACCESS_DENIED}};
        // The adjustment call succeeds but leaves ERROR_NOT_ALL_ASSIGNED as the last error, which
        // is treated as failure. There is no retry open, but the token is still closed.
        c.script.adjust_last_error = ERROR_NOT_ALL_ASSIGNED;
        c.calls = {"list",         "open 42",       "open 42 terminate only",
                   "thread token", "process token", "enable debug privilege",
                   "close token"};
        c.log = denied + init +
                "warning|vesk::util::platform::open_process_with_privileges|"
                "Could not assign debug privilege (err = 0X00000514)\n\n" +
                close;
        cases.push_back(c);
    }
    {
        privilege_case c("thread token fails otherwise: process token not tried");
        c.script.processes = one;
        c.script.open_errors = {{42, ERROR_ACCESS_DENIED}};
        // ERROR_INVALID_HANDLE from the thread token ends the privilege path at once. No process
        // token is tried and no token is closed, as none was opened.
        c.script.thread_token_error = ERROR_INVALID_HANDLE;
        c.calls = {"list", "open 42", "open 42 terminate only", "thread token"};
        c.log = denied +
                "warning|vesk::util::platform::privilege_token|"
                "Could not open thread token (err = 0X00000006)\n\n" +
                no_privileges;
        cases.push_back(c);
    }
    {
        privilege_case c("process token refused");
        c.script.processes = one;
        c.script.open_errors = {{42, ERROR_ACCESS_DENIED}};
        c.script.process_token_error = ERROR_ACCESS_DENIED;
        c.calls = {"list", "open 42", "open 42 terminate only", "thread token", "process token"};
        c.log = denied +
                "warning|vesk::util::platform::privilege_token|"
                "Could not open process token (err = 0X00000005)\n\n" +
                no_privileges;
        cases.push_back(c);
    }
    {
        privilege_case c("adjustment fails");
        c.script.processes = one;
        c.script.open_errors = {{42, ERROR_ACCESS_DENIED}};
        // Here enabling the privilege fails outright; the log shows ERROR_INVALID_PARAMETER in
        // hex.
        c.script.adjust_error = ERROR_INVALID_PARAMETER;
        c.calls = {"list",         "open 42",       "open 42 terminate only",
                   "thread token", "process token", "enable debug privilege",
                   "close token"};
        c.log = denied + init +
                "warning|vesk::util::platform::open_process_with_privileges|"
                "Could not adjust token privileges (err = 0X00000057)\n\n" +
                close;
        cases.push_back(c);
    }
    {
        // The same calls as the first case.
        privilege_case c = cases.front();
        c.name = "restoring fails: the process is still ended";
        // A failed restore is only logged. The process opened with privileges is still terminated,
        // waited for and closed.
        c.script.revert_error = ERROR_INVALID_PARAMETER;
        c.log = denied + init + open_ok +
                "warning|vesk::util::platform::open_process_with_privileges|"
                "Could not revert to the old privileges (err = 0X00000057)\n\n" +
                close;
        cases.push_back(c);
    }
    {
        privilege_case c("privileged open fails too");
        c.script.processes = one;
        c.script.open_errors = {{42, ERROR_ACCESS_DENIED}};
        // The privileged open also falls back to terminate-only before giving up. The privileges
        // are still restored and the token closed, with nothing ended.
        c.script.privileged_open_errors = {{42, ERROR_ACCESS_DENIED}};
        c.calls = {"list",
                   "open 42",
                   "open 42 terminate only",
                   "thread token",
                   "process token",
                   "enable debug privilege",
                   "open 42",
                   "open 42 terminate only",
                   "restore privileges",
                   "close token"};
        c.log = denied + init +
                "debug|vesk::util::platform::open_process_with_privileges|"
                "Open process (res = 0X00000005)\n\n" +
                close;
        cases.push_back(c);
    }
    {
        privilege_case c("process gone between the list and the open: no retry");
        c.script.processes = one;
        // Unlike access denied, ERROR_INVALID_PARAMETER, which an open of a vanished id gives,
        // gets no privileged retry and ends the attempt after one open.
        c.script.open_errors = {{42, ERROR_INVALID_PARAMETER}};
        c.calls = {"list", "open 42"};
        c.log =
            "warning|vesk::util::platform::kill|"
            "Could not open process for termination (err = 0X00000057)\n\n";
        cases.push_back(c);
    }
    {
        privilege_case c("termination refused: logged, handle closed, walk goes on");
        c.script.processes = {{42, L"vesktessaro_agent.exe"}, {43, L"vesktessaro_agent.exe"}};
        // Both processes open, and each is checked against a fresh list before its termination. A
        // refused termination is logged and its handle closed without a wait, and the walk goes on
        // to 43.
        c.script.terminate_error = ERROR_ACCESS_DENIED;
        c.calls = {"list",
                   "open 42",
                   "list",
                   "terminate 42 15",
                   "close process 42",
                   "open 43",
                   "list",
                   "terminate 43 15",
                   "close process 43"};
        const std::string refused =
            "warning|vesk::util::platform::kill|"
            "Could not open terminate process (err = 0X00000005)\n\n";
        c.log = refused + refused;
        cases.push_back(c);
    }
    {
        // Each interactive session runs its own suite: the agents of another
        // user's session (2) and of the services' session (0) are not ours
        // to end, though they have the name. All three refuse our token; ours
        // is still ended through the debug privilege, the others are never
        // opened: the same calls as the first case.
        privilege_case c = cases.front();
        c.name = "processes of three sessions: only our session's are ended";
        // The third field is the session id. Id 42 gets the default, which this case treats as the
        // caller's own session, since only it is ended.
        c.script.processes = {{41, L"vesktessaro_agent.exe", 2},
                              {42, L"vesktessaro_agent.exe"},
                              {43, L"vesktessaro_agent.exe", 0}};
        c.script.open_errors = {
            {41, ERROR_ACCESS_DENIED}, {42, ERROR_ACCESS_DENIED}, {43, ERROR_ACCESS_DENIED}};
        cases.push_back(c);
    }
    {
        privilege_case c("own session unreadable: nothing is ended");
        c.script.processes = one;
        // With the own session unreadable, kill stops before even listing, so the expected calls
        // stay empty.
        c.script.own_session_error = ERROR_ACCESS_DENIED;
        c.log =
            "warning|vesk::util::platform::kill|"
            "Could not read the own session (err = 0X00000005)\n\n";
        cases.push_back(c);
    }
    {
        privilege_case c("the list cannot be read: nothing is ended");
        c.script.processes = one;
        c.script.list_status = static_cast<NTSTATUS>(0xC0000017L);  // no memory
        // A failed list status is logged in hex, and no process is opened.
        c.calls = {"list"};
        c.log =
            "warning|vesk::util::platform::kill|"
            "Could not list the processes (status = 0XC0000017)\n\n";
        cases.push_back(c);
    }
    {
        // A busy machine: the list outgrows the first buffer.
        privilege_case c("a long list: read again into a larger buffer");
        // 5000 entries outgrow the first buffer, so each read of the list shows up as two list
        // calls, the second into a larger buffer.
        c.script.processes.assign(5000, fake_process{7, L"other.exe"});
        c.script.processes.push_back({42, L"vesktessaro_agent.exe"});
        c.killed = {42};
        c.calls = {"list",    "list",
                   "open 42", "list",
                   "list",    "terminate 42 15",
                   "wait 42", "close process 42"};
        cases.push_back(c);
    }
    {
        // The id of the listed process passed to another program of the
        // session before the open: that program is not ours to end.
        privilege_case c("id passed to another program before the open: left alone");
        c.script.processes = one;
        // The id belongs to another program when the list is read again after the open, so the
        // handle is closed with no termination.
        c.script.id_passes_to = {{42, L"notepad.exe"}};
        c.calls = {"list", "open 42", "list", "close process 42"};
        c.log =
            "warning|vesk::util::platform::kill|"
            "Process 42 changed since it was listed; left alone\n\n";
        cases.push_back(c);
    }
    {
        // The same, but the id went to a new copy of the agent in the same
        // session (the suite started it again meanwhile): only the creation
        // time tells it from the listed one, and the new copy is left alone.
        privilege_case c = cases.back();
        c.name = "id passed to a new process of the same name and session: left alone";
        // Name and session both match; only the creation time differs, and that is enough to leave
        // the process alone.
        c.script.id_passes_to = {{42, L"vesktessaro_agent.exe"}};
        cases.push_back(c);
    }
    {
        // The two ended processes go while they are waited for, after both
        // were terminated; the one slow to go is logged and still counted.
        privilege_case c("one of two is slow to go: both waited for, that one logged");
        c.script.processes = {{42, L"vesktessaro_agent.exe"}, {43, L"vesktessaro_agent.exe"}};
        // Both processes are terminated before any wait, so a slow one does not delay the next
        // termination. The slow one is still returned as killed.
        c.script.slow_to_go = {42};
        c.killed = {42, 43};
        c.calls = {"list",
                   "open 42",
                   "list",
                   "terminate 42 15",
                   "open 43",
                   "list",
                   "terminate 43 15",
                   "wait 42",
                   "wait 43",
                   "close process 42",
                   "close process 43"};
        c.log =
            "warning|vesk::util::platform::kill|"
            "Process 42 did not end within 5000 ms\n\n";
        cases.push_back(c);
    }
    {
        privilege_case c("wait right refused: ended with terminate access alone, no wait");
        c.script.processes = one;
        // With the wait right refused, the terminate-only open is used, and the process is ended
        // and closed with no wait call.
        c.script.refuses_waiting = {42};
        c.killed = {42};
        c.calls = {"list", "open 42",         "open 42 terminate only",
                   "list", "terminate 42 15", "close process 42"};
        c.log =
            "warning|vesk::util::platform::kill|"
            "Process 42 refused to be waited for; ended without waiting\n\n";
        cases.push_back(c);
    }

    for (privilege_case& c : cases) {
        SCOPED_TRACE(c.name);
        // g_os is global state that the fake calls read and record into, so each case resets it
        // from its script before the fake is installed.
        g_os = c.script;
        const scoped_termination_calls fake(fake_calls);
        log_capture log;
        EXPECT_EQ(kill("vesktessaro_agent.exe"), c.killed);
        EXPECT_EQ(g_os.calls, c.calls);
        EXPECT_EQ(stable(log.text()), c.log);
        EXPECT_FALSE(g_os.bad_arguments);
        // Every process handle opened through the fake must be closed on every path, failures
        // included.
        EXPECT_TRUE(g_os.handles.empty()) << "a process handle was left open";
        for (const DWORD bound : g_os.wait_bounds) {
            EXPECT_GT(bound, 0u);
            EXPECT_LE(bound, 5000u) << "the waits are bounded by a few seconds in all";
        }
    }
}

}  // namespace
