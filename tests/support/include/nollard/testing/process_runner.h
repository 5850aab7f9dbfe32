#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace nollard::testing {

// The built program at a build-tree path, as a Windows path (Wine maps the
// Linux root to drive Z:).
std::wstring ProgramPath(const char* build_path);

// A child process with its standard output captured. The child and every
// process it starts, and theirs, belong to a job that ends them all when it
// is closed: with the object, or with this process however it ends (a crash,
// or a test run killed at its time limit), so that nothing a test started
// goes on to disturb the tests after it. This process takes its desktop
// before the child starts: under Wine the first process to need a desktop
// starts the desktop's own process, which must not be in the job.
class ChildProcess {
public:
    ChildProcess(const std::wstring& program, const std::vector<std::wstring>& args);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return process_ != nullptr; }
    // Waits up to timeout_ms; true when the process ended. Its exit code then
    // goes to exit_code. False at once for a process that never started.
    bool Wait(DWORD timeout_ms, DWORD& exit_code);
    // Reads output until a line containing `text` arrives or timeout_ms passes.
    bool WaitForOutput(const std::string& text, DWORD timeout_ms);
    // Everything read so far (after Wait, all of it).
    std::string Output();
    // Ends the child and everything it started, as far as they still run, and
    // waits up to timeout_ms for all of them to be gone; true when they are.
    bool End(DWORD timeout_ms);

    // The process id; 0 when it never started.
    DWORD process_id() const { return process_ != nullptr ? GetProcessId(process_) : 0; }
    // For a failure message: the command line and what became of it -- could
    // not start (with the error), did not end within the last Wait's time or
    // is still running (with its output so far), or ended (with its exit code
    // and output).
    std::string describe();

private:
    void ReadAvailable();
    bool TreeEnded() const;

    std::wstring command_line_;
    // The job of the child's tree: closing it ends what is still in it.
    HANDLE job_ = nullptr;
    HANDLE process_ = nullptr;
    HANDLE output_ = nullptr;
    std::string captured_;
    // The call that failed to start the process, and its error.
    std::string start_failure_;
    // The time-out of the last Wait that ran out; 0 when none did.
    DWORD overrun_ms_ = 0;
};

}  // namespace nollard::testing
