#pragma once

// Starting vesktessaro_nollard.exe for a test, finding windows of any
// process, posting and sending requests to Nollard from the test's process,
// running suite_peer, and running host programs (xdotool) from under Wine.

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

// What a run of suite_peer came to.
struct PeerRun {
    bool ended = false;
    // Its exit code, once it ended.
    DWORD exitCode = 0;
    std::string output;
    // For failure messages: could not start, did not end, or how it ended.
    std::string description;
};

// Runs suite_peer until it ends, for up to 30 seconds.
inline PeerRun RunPeer(const std::vector<std::wstring>& args) {
    ChildProcess peer(PeerExe(), args);
    PeerRun run;
    run.ended = peer.Wait(30000, run.exitCode);
    run.output = peer.Output();
    run.description = peer.describe();
    return run;
}

// Requests go from the test's own process, which is another process than
// Nollard's under the same Wine: a helper process per request would add a
// Wine start (and its chances of a slow or failed start) to each.

// Posts a request to Nollard's main window.
inline ::testing::AssertionResult PostRequest(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
    const HWND main = FindWindowW(kMainClass, nullptr);
    if (main == nullptr) {
        return ::testing::AssertionFailure() << "no Nollard main window to post to";
    }
    if (!PostMessageW(main, message, wparam, lparam)) {
        const DWORD error = GetLastError();
        return ::testing::AssertionFailure() << "PostMessageW(0x" << std::hex << message
                                             << ") failed with error " << std::dec << error;
    }
    return ::testing::AssertionSuccess();
}

// How long a sent request may take to be answered: a hung Nollard fails the
// test instead of hanging it.
inline constexpr DWORD kSendTimeoutMs = 30000;

// Sends a request to Nollard's main window: returns once Nollard has handled
// it, with its answer in `answer` when given.
inline ::testing::AssertionResult SendRequest(UINT message, WPARAM wparam = 0, LPARAM lparam = 0,
                                              DWORD_PTR* answer = nullptr) {
    const HWND main = FindWindowW(kMainClass, nullptr);
    if (main == nullptr) {
        return ::testing::AssertionFailure() << "no Nollard main window to send to";
    }
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(main, message, wparam, lparam, SMTO_NORMAL, kSendTimeoutMs, &result) ==
        0) {
        const DWORD error = GetLastError();
        return ::testing::AssertionFailure()
               << "SendMessageTimeoutW(0x" << std::hex << message << ") failed with error "
               << std::dec << error
               << (error == ERROR_TIMEOUT || error == 0 ? " (no answer within the time)" : "");
    }
    if (answer != nullptr) {
        *answer = result;
    }
    return ::testing::AssertionSuccess();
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
    // For failure messages: could not start, still running, or how it ended.
    std::string Describe() { return process_->describe(); }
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
// command leaves a marker file when done. A failure says which step failed.
inline ::testing::AssertionResult RunHostCommand(const std::string& command,
                                                 DWORD timeoutMs = 30000) {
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
        const DWORD error = GetLastError();
        return ::testing::AssertionFailure() << "could not start the host command \"" << command
                                             << "\": CreateProcessW failed with error " << error;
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
            return ::testing::AssertionFailure()
                   << "the host command \"" << command << "\" did not finish within " << timeoutMs
                   << " ms";
        }
        Sleep(20);
    }
    DeleteFileW(markerWindows.c_str());
    return ::testing::AssertionSuccess();
}

}  // namespace nollard::integration
