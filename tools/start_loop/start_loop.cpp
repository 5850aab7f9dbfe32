// start_loop: starts "suite_peer post" to a window of its own many times, the
// way the integration tests start their helpers (ChildProcess: a pipe for the
// output, handles inherited), and times each start to its end. For measuring
// how often a short Wine process fails to start or to end on a loaded
// machine.
//
//   start_loop PEER_EXE [--count N] [--timeout-ms MS] [--hold-ms MS] [--slow-ms MS]
//
// Prints one line for each child that was slow (over --slow-ms, default
// 2000), exited with a code other than 0, printed anything or did not end
// within --timeout-ms (default 30000). A child that did not end is left
// running for --hold-ms more (default 0), so that its stacks can be taken,
// and then ended. Last line: the tally.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cwchar>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <nollard/testing/process_runner.h>

namespace {

constexpr UINT kPing = WM_APP + 1;

std::atomic<long> received{0};

LRESULT CALLBACK TargetProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kPing) {
        received.fetch_add(1);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// The window the children post to, on a thread of its own that pumps its
// messages until the window receives WM_CLOSE.
class Target {
public:
    explicit Target(std::wstring window_class) : window_class_(std::move(window_class)) {
        std::future<HWND> made = ready_.get_future();
        thread_ = std::thread([this] { Run(); });
        window_ = made.get();
    }
    ~Target() {
        if (window_ != nullptr) {
            PostMessageW(window_, WM_CLOSE, 0, 0);
        }
        thread_.join();
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    bool Ok() const { return window_ != nullptr; }

private:
    void Run() {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = &TargetProc;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = window_class_.c_str();
        RegisterClassExW(&window_class);
        const HWND window =
            CreateWindowExW(0, window_class_.c_str(), L"start_loop", WS_OVERLAPPED, 0, 0, 10, 10,
                            nullptr, nullptr, window_class.hInstance, nullptr);
        ready_.set_value(window);
        if (window == nullptr) {
            return;
        }
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (msg.message == WM_CLOSE) {
                break;
            }
            DispatchMessageW(&msg);
        }
        DestroyWindow(window);
    }

    std::wstring window_class_;
    std::promise<HWND> ready_;
    HWND window_ = nullptr;
    std::thread thread_;
};

// The wall-clock time, to match a line with other logs of the machine.
std::string Now() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u", now.wHour, now.wMinute, now.wSecond,
                  now.wMilliseconds);
    return text;
}

std::string Printable(std::string text) {
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', '|');
    return text;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fputs(
            "usage: start_loop PEER_EXE [--count N] [--timeout-ms MS] [--hold-ms MS] "
            "[--slow-ms MS]\n",
            stderr);
        return 64;
    }
    const std::wstring peer = argv[1];
    long count = 1000;
    DWORD timeout_ms = 30000;
    DWORD hold_ms = 0;
    DWORD slow_ms = 2000;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::wstring name = argv[i];
        const unsigned long value = std::wcstoul(argv[i + 1], nullptr, 10);
        if (name == L"--count") {
            count = static_cast<long>(value);
        } else if (name == L"--timeout-ms") {
            timeout_ms = value;
        } else if (name == L"--hold-ms") {
            hold_ms = value;
        } else if (name == L"--slow-ms") {
            slow_ms = value;
        }
    }
    const std::wstring window_class = L"StartLoopTarget" + std::to_wstring(GetCurrentProcessId());
    Target target(window_class);
    if (!target.Ok()) {
        std::fputs("could not create the target window\n", stderr);
        return 1;
    }
    const std::vector<std::wstring> args{L"post", L"--class", window_class, L"0x8001"};
    std::vector<ULONGLONG> times;
    long failed_starts = 0, hangs = 0, bad_codes = 0, printed = 0, slow = 0;
    for (long i = 0; i < count; ++i) {
        const ULONGLONG start = GetTickCount64();
        nollard::testing::ChildProcess child(peer, args);
        if (!child.Started()) {
            ++failed_starts;
            std::printf("start-failed i=%ld at=%s %s\n", i, Now().c_str(),
                        child.describe().c_str());
            std::fflush(stdout);
            continue;
        }
        DWORD code = 999;
        const bool ended = child.Wait(timeout_ms, code);
        const ULONGLONG elapsed = GetTickCount64() - start;
        const std::string output = child.Output();
        if (!ended) {
            ++hangs;
            std::printf("hang i=%ld at=%s pid=%lu ms=%llu output=%s\n", i, Now().c_str(),
                        child.process_id(), elapsed, Printable(output).c_str());
            std::fflush(stdout);
            DWORD late = 999;
            const bool ended_late = child.Wait(hold_ms, late);
            std::printf("hang i=%ld %s after %llu ms more\n", i,
                        ended_late ? "ended by itself" : "still running, ended",
                        GetTickCount64() - start - elapsed);
            std::fflush(stdout);
            continue;
        }
        times.push_back(elapsed);
        const bool bad = code != 0;
        bad_codes += bad ? 1 : 0;
        printed += output.empty() ? 0 : 1;
        slow += elapsed > slow_ms ? 1 : 0;
        if (bad || !output.empty() || elapsed > slow_ms) {
            std::printf("odd i=%ld at=%s ms=%llu code=%lu output=%s\n", i, Now().c_str(), elapsed,
                        code, Printable(output).c_str());
            std::fflush(stdout);
        }
    }
    std::sort(times.begin(), times.end());
    auto at = [&](double q) {
        return times.empty() ? 0ULL : times[static_cast<size_t>(q * (times.size() - 1))];
    };
    // Posts still on their way may arrive late; give them a moment.
    Sleep(200);
    std::printf(
        "starts=%ld ended=%zu hangs=%ld start-failed=%ld bad-code=%ld printed=%ld slow=%ld "
        "received=%ld ms-p50=%llu ms-p99=%llu ms-max=%llu\n",
        count, times.size(), hangs, failed_starts, bad_codes, printed, slow, received.load(),
        at(0.5), at(0.99), times.empty() ? 0ULL : times.back());
    std::fflush(stdout);
    return 0;
}
