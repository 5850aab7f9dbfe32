#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace nollard::testing {

// The built program at a build-tree path, as a Windows path (Wine maps the
// Linux root to drive Z:).
std::wstring ProgramPath(const char* build_path);

// A child process with its standard output captured.
class ChildProcess {
public:
    ChildProcess(const std::wstring& program, const std::vector<std::wstring>& args);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return process_ != nullptr; }
    // Waits up to timeout_ms; true when the process ended. Its exit code then
    // goes to exit_code.
    bool Wait(DWORD timeout_ms, DWORD& exit_code);
    // Reads output until a line containing `text` arrives or timeout_ms passes.
    bool WaitForOutput(const std::string& text, DWORD timeout_ms);
    // Everything read so far (after Wait, all of it).
    std::string Output();

private:
    void ReadAvailable();

    HANDLE process_ = nullptr;
    HANDLE output_ = nullptr;
    std::string captured_;
};

}  // namespace nollard::testing
