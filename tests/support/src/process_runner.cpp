#include <nollard/testing/process_runner.h>

#include <utils/utf8.h>

namespace nollard::testing {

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

ChildProcess::ChildProcess(const std::wstring& program, const std::vector<std::wstring>& args) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) {
        return;
    }
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    std::wstring command_line = L"\"" + program + L"\"";
    for (const std::wstring& arg : args) {
        command_line += L" \"" + arg + L"\"";
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    PROCESS_INFORMATION info{};
    if (CreateProcessW(program.c_str(), &command_line[0], nullptr, nullptr, TRUE, 0, nullptr,
                       nullptr, &startup, &info)) {
        CloseHandle(info.hThread);
        process_ = info.hProcess;
        output_ = read_end;
    } else {
        CloseHandle(read_end);
    }
    CloseHandle(write_end);
}

ChildProcess::~ChildProcess() {
    if (process_ != nullptr) {
        if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_, 1);
            WaitForSingleObject(process_, 5000);
        }
        CloseHandle(process_);
    }
    if (output_ != nullptr) {
        CloseHandle(output_);
    }
}

void ChildProcess::ReadAvailable() {
    if (output_ == nullptr) {
        return;
    }
    DWORD available = 0;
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
    const ULONGLONG deadline = GetTickCount64() + timeout_ms;
    while (true) {
        ReadAvailable();
        const DWORD wait = WaitForSingleObject(process_, 20);
        if (wait == WAIT_OBJECT_0) {
            ReadAvailable();
            GetExitCodeProcess(process_, &exit_code);
            return true;
        }
        if (GetTickCount64() >= deadline) {
            return false;
        }
    }
}

bool ChildProcess::WaitForOutput(const std::string& text, DWORD timeout_ms) {
    const ULONGLONG deadline = GetTickCount64() + timeout_ms;
    while (true) {
        ReadAvailable();
        if (captured_.find(text) != std::string::npos) {
            return true;
        }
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

}  // namespace nollard::testing
