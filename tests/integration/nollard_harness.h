#pragma once

// Starting vesktessaro_nollard.exe for a test, finding windows of any
// process, talking to Nollard through suite_peer, and running host programs
// (xdotool) from under Wine.

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <nollard/testing/process_runner.h>
#include <nollard/testing/win_test_support.h>

namespace nollard::integration {

using nollard::testing::ChildProcess;
using nollard::testing::ProgramPath;

inline const wchar_t kMainClass[] = L"VESK_NOLLARD";
inline const wchar_t kOwnRestartWindow[] = L"quorvane.tessaro.component_2";
inline const wchar_t kAgentRestartWindow[] = L"quorvane.tessaro.component_0";

inline std::wstring NollardExe() {
    return ProgramPath(NOLLARD_EXE_PATH);
}

inline std::wstring PeerExe() {
    return ProgramPath(SUITE_PEER_EXE_PATH);
}

// Top-level windows (of every process) of a class and/or title.
inline std::vector<HWND> TopLevelWindows(const wchar_t* windowClass, const wchar_t* title) {
    std::vector<HWND> found;
    HWND after = nullptr;
    while ((after = FindWindowExW(nullptr, after, windowClass, title)) != nullptr) {
        found.push_back(after);
    }
    return found;
}

inline HWND WaitForWindow(const wchar_t* windowClass, const wchar_t* title, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (const HWND window = FindWindowW(windowClass, title)) {
            return window;
        }
        if (GetTickCount64() >= deadline) {
            return nullptr;
        }
        Sleep(20);
    }
}

inline bool WaitForNoWindow(const wchar_t* windowClass, const wchar_t* title, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (FindWindowW(windowClass, title) != nullptr) {
        if (GetTickCount64() >= deadline) {
            return false;
        }
        Sleep(20);
    }
    return true;
}

// Runs suite_peer to its end; its exit code (or 999 when it did not end).
inline DWORD RunPeer(const std::vector<std::wstring>& args, std::string* output = nullptr) {
    ChildProcess peer(PeerExe(), args);
    DWORD exitCode = 999;
    if (!peer.Wait(30000, exitCode)) {
        exitCode = 999;
    }
    if (output != nullptr) {
        *output = peer.Output();
    }
    return exitCode;
}

inline std::wstring Hex(unsigned long long value) {
    wchar_t text[32];
    swprintf(text, 32, L"0x%llX", value);
    return text;
}

// A running Nollard: the build's executable, or a copy of it (same file
// name) in a scratch folder beside a flag list file.
class Nollard {
public:
    // flags: the list file's content; empty runs the build's executable.
    explicit Nollard(const std::string& flags = std::string()) {
        std::wstring program = NollardExe();
        if (!flags.empty()) {
            folder_ = std::make_unique<nollard::testing::temp_folder>();
            const std::wstring copy = *folder_ / L"vesktessaro_nollard.exe";
            CopyFileW(program.c_str(), copy.c_str(), FALSE);
            nollard::testing::write_bytes(*folder_ / L"vesk_features.cfg", flags);
            program = copy;
        }
        process_ = std::make_unique<ChildProcess>(program, std::vector<std::wstring>{});
    }
    Nollard(const Nollard&) = delete;
    Nollard& operator=(const Nollard&) = delete;
    ~Nollard() {
        // Ends it cleanly when it still runs, so no test leaves one behind.
        DWORD code = 0;
        if (process_ && process_->Started() && !process_->Wait(0, code)) {
            if (const HWND window = FindWindowW(kMainClass, nullptr)) {
                PostMessageW(window, WM_CLOSE, 0, 0);
            }
            process_->Wait(10000, code);
        }
        process_.reset();
    }

    bool Started() const { return process_->Started(); }
    // Ends the process at once (for one that cannot close any more).
    void EndAbruptly() { process_.reset(); }
    // Its main window, once it has one.
    HWND WaitForMainWindow(DWORD timeoutMs = 20000) {
        return WaitForWindow(kMainClass, nullptr, timeoutMs);
    }
    bool Wait(DWORD timeoutMs, DWORD& exitCode) { return process_->Wait(timeoutMs, exitCode); }
    const std::wstring& Folder() const {
        static const std::wstring none;
        return folder_ ? folder_->wide() : none;
    }

private:
    std::unique_ptr<nollard::testing::temp_folder> folder_;
    std::unique_ptr<ChildProcess> process_;
};

// Runs a shell command of the host (Linux) from under Wine and waits until it
// has finished: Wine starts host programs but cannot wait for them, so the
// command leaves a marker file when done.
inline bool RunHostCommand(const std::string& command, DWORD timeoutMs = 10000) {
    static std::atomic<int> counter{0};
    const std::string marker = "/tmp/nollard-host-" + std::to_string(GetCurrentProcessId()) + "-" +
                               std::to_string(counter++) + ".done";
    const std::wstring markerWindows = ProgramPath(marker.c_str());
    DeleteFileW(markerWindows.c_str());
    const std::string line = "sh -c \"" + command + "; touch " + marker + "\"";
    std::wstring wide(line.begin(), line.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\bin\\sh", wide.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return false;
    }
    if (process.hThread != nullptr) {
        CloseHandle(process.hThread);
    }
    if (process.hProcess != nullptr) {
        CloseHandle(process.hProcess);
    }
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (GetFileAttributesW(markerWindows.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (GetTickCount64() >= deadline) {
            return false;
        }
        Sleep(20);
    }
    DeleteFileW(markerWindows.c_str());
    return true;
}

}  // namespace nollard::integration
