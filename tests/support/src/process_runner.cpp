/*
 * Starts a program as a child in a kill-on-close job, with its standard output and error sent into
 * one pipe, and lets a test wait for it, read that output and end its whole tree. The constructor
 * builds the job, then the pipe, then the suspended child. process_ is set only when every step
 * succeeded, and each later call checks it first. No thread reads the pipe: Wait, WaitForOutput,
 * Output and describe each drain it into captured_ through ReadAvailable, so the output grows only
 * while one of them runs. The destructor ends the tree before it closes the handles.
 */
#include <nollard/testing/process_runner.h>

#include <system_error>

#include <utils/utf8.h>

namespace nollard::testing {

namespace {

// The failed call's name with the error's number and text.
std::string failure_of(const char* call, DWORD error) {
    return std::string(call) + " failed with error " + std::to_string(error) + " (" +
           std::system_category().message(static_cast<int>(error)) + ")";
}

// The output in double quotes, or the word nothing when it is empty.
std::string quoted_output(const std::string& output) {
    return output.empty() ? std::string("nothing") : "\"" + output + "\"";
}

}  // namespace

// For example "/build/tools/peer" becomes "Z:\build\tools\peer". A path without a leading slash
// gets no drive; only its separators are swapped.
std::wstring ProgramPath(const char* build_path) {
    std::wstring path = utils::string::from_utf8(build_path);
    if (!path.empty() && path[0] == L'/') {
        path = L"Z:" + path;
    }
    for (wchar_t& c : path) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    return path;
}

// Each argument is quoted as it stands: program C:\p.exe with args a and b gives "C:\p.exe" "a"
// "b".
ChildProcess::ChildProcess(const std::wstring& program, const std::vector<std::wstring>& args)
    : command_line_(L"\"" + program + L"\"") {
    for (const std::wstring& arg : args) {
        command_line_ += L" \"" + arg + L"\"";
    }
    // Under Wine the desktop's own process (explorer) is started by the first
    // process that needs the desktop, as that process's child: started by a
    // child of ours it would be in the job, and the job's end would take the
    // desktop from under every program on it (Wine ends them with an X error).
    // So this process takes its desktop first, which starts that process from
    // here when it is not running and keeps the desktop open while we run.
    GetDesktopWindow();
    job_ = CreateJobObjectW(nullptr, nullptr);
    if (job_ == nullptr) {
        start_failure_ = failure_of("CreateJobObjectW", GetLastError());
        return;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits)) {
        start_failure_ = failure_of("SetInformationJobObject", GetLastError());
        return;
    }
    // Both pipe ends start out inheritable so that the write end reaches the child through the
    // standard handles.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) {
        start_failure_ = failure_of("CreatePipe", GetLastError());
        return;
    }
    // The read end stays with this process only.
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    // CreateProcessW may write into its command-line buffer, so it gets a copy and command_line_
    // stays intact for describe.
    std::wstring command_line = command_line_;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    PROCESS_INFORMATION info{};
    // The child joins the job before it runs, so that whatever it starts is
    // in the job too.
    if (!CreateProcessW(program.c_str(), &command_line[0], nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED, nullptr, nullptr, &startup, &info)) {
        start_failure_ = failure_of("CreateProcessW", GetLastError());
        CloseHandle(read_end);
    } else if (!AssignProcessToJobObject(job_, info.hProcess)) {
        start_failure_ = failure_of("AssignProcessToJobObject", GetLastError());
        TerminateProcess(info.hProcess, 1);
        CloseHandle(info.hProcess);
        CloseHandle(read_end);
    } else if (ResumeThread(info.hThread) == static_cast<DWORD>(-1)) {
        start_failure_ = failure_of("ResumeThread", GetLastError());
        TerminateProcess(info.hProcess, 1);
        CloseHandle(info.hProcess);
        CloseHandle(read_end);
    } else {
        process_ = info.hProcess;
        output_ = read_end;
    }
    if (info.hThread != nullptr) {
        CloseHandle(info.hThread);
    }
    // From here on the write end is held only by the child's tree.
    CloseHandle(write_end);
}

ChildProcess::~ChildProcess() {
    // Up to 5 s for the tree to go before the handles are closed; closing job_ then ends whatever
    // is still in it.
    End(5000);
    if (process_ != nullptr) {
        CloseHandle(process_);
    }
    if (output_ != nullptr) {
        CloseHandle(output_);
    }
    if (job_ != nullptr) {
        CloseHandle(job_);
    }
}

// Counts the processes still active in the job. If the query fails, it falls back to whether the
// child itself has ended.
bool ChildProcess::TreeEnded() const {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    if (!QueryInformationJobObject(job_, JobObjectBasicAccountingInformation, &accounting,
                                   sizeof accounting, nullptr)) {
        return WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
    }
    return accounting.ActiveProcesses == 0;
}

bool ChildProcess::End(DWORD timeout_ms) {
    if (process_ == nullptr || TreeEnded()) {
        return true;
    }
    // Every process in the job gets exit code 1. The loop below polls every 20 ms until the job is
    // empty or the deadline passes.
    TerminateJobObject(job_, 1);
    const ULONGLONG deadline = GetTickCount64() + timeout_ms;
    while (!TreeEnded()) {
        if (GetTickCount64() >= deadline) {
            return false;
        }
        Sleep(20);
    }
    return true;
}

void ChildProcess::ReadAvailable() {
    if (output_ == nullptr) {
        return;
    }
    DWORD available = 0;
    // Peeking first means ReadFile runs only when bytes are waiting, so it never blocks. The loop
    // stops once the pipe is empty or broken.
    while (PeekNamedPipe(output_, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
        char buffer[4096];
        DWORD read = 0;
        if (!ReadFile(output_, buffer, sizeof buffer, &read, nullptr) || read == 0) {
            break;
        }
        captured_.append(buffer, read);
    }
}

bool ChildProcess::Wait(DWORD timeout_ms, DWORD& exit_code) {
    if (process_ == nullptr) {
        return false;
    }
    const ULONGLONG deadline = GetTickCount64() + timeout_ms;
    while (true) {
        ReadAvailable();
        // Waits in 20 ms slices and drains the pipe between them.
        const DWORD wait = WaitForSingleObject(process_, 20);
        if (wait == WAIT_OBJECT_0) {
            // One more drain catches output written just before the exit.
            ReadAvailable();
            GetExitCodeProcess(process_, &exit_code);
            return true;
        }
        if (GetTickCount64() >= deadline) {
            // Kept for describe, which then reports the overrun instead of "is still running".
            overrun_ms_ = timeout_ms;
            return false;
        }
    }
}

bool ChildProcess::WaitForOutput(const std::string& text, DWORD timeout_ms) {
    if (process_ == nullptr) {
        return false;
    }
    const ULONGLONG deadline = GetTickCount64() + timeout_ms;
    while (true) {
        ReadAvailable();
        // Searches everything captured so far, not only new output, so text printed before this
        // call matches at once.
        if (captured_.find(text) != std::string::npos) {
            return true;
        }
        // Stops at the deadline or at the child's end, with a last drain in case the text came
        // just before.
        if (GetTickCount64() >= deadline || WaitForSingleObject(process_, 20) == WAIT_OBJECT_0) {
            ReadAvailable();
            return captured_.find(text) != std::string::npos;
        }
    }
}

std::string ChildProcess::Output() {
    ReadAvailable();
    return captured_;
}

std::string ChildProcess::describe() {
    const std::string command = utils::string::to_utf8(command_line_);
    if (process_ == nullptr) {
        return command + " could not start: " + start_failure_;
    }
    ReadAvailable();
    DWORD exit_code = 0;
    // The child counts as ended only when its handle is signalled and its exit code can be read.
    if (WaitForSingleObject(process_, 0) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(process_, &exit_code)) {
        ReadAvailable();
        return command + " ended with exit code " + std::to_string(exit_code) + "; it printed " +
               quoted_output(captured_);
    }
    // For example, after Wait(3000, code) ran out: "... did not end within 3000 ms; it printed so
    // far nothing".
    const std::string state = overrun_ms_ > 0
                                  ? "did not end within " + std::to_string(overrun_ms_) + " ms"
                                  : std::string("is still running");
    return command + " " + state + "; it printed so far " + quoted_output(captured_);
}

}  // namespace nollard::testing
