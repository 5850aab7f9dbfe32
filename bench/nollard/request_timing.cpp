// Timing of Nollard's request path and of its tracker, under Wine.
//
// 1. Key requests per second: this program posts WM_INJECT_KEY (0x9F45) to a
//    running vesktessaro_nollard.exe as fast as its queue takes them (F24
//    down and up), Nollard injects each with SendInput, and a low-level
//    keyboard hook in this program counts them. Baseline, in the same run:
//    the same SendInput calls made here in a bare loop, counted by the same
//    hook.
// 2. The tracker's cost per raw input: the tracker's dispatch of a mouse
//    record to four real listener windows (four IsWindow, four PostMessageW,
//    under the listener lock), beside a bare loop of the same calls.
//
// Run with a display, in the project's Wine prefix, while no Nollard runs:
//   cmake --preset windows -DNOLLARD_BENCHMARKS=ON
//   cmake --build --preset windows --target nollard_request_timing
//   DISPLAY=:N scripts/wine-exec build/windows/bench/nollard/nollard_request_timing.exe [pairs]
// (pairs: key presses per phase, 2000 by default).

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <nollard/listener_set.h>
#include <nollard/raw_input_dispatcher.h>
#include <nollard/testing/input_hook.h>
#include <nollard/testing/process_runner.h>
#include <nollard/win/tracker.h>

namespace {

using Clock = std::chrono::steady_clock;
using nollard::testing::input_hook;

constexpr UINT kInjectKey = 0x9F45;
constexpr WORD kKey = VK_F24;
constexpr WORD kScan = 0x76;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

bool WaitForKeys(input_hook& hook, std::size_t count) {
    return hook.wait_until([count](const auto& keys, const auto&) { return keys.size() >= count; },
                           std::chrono::seconds(300));
}

// Seconds for `pairs` key presses made by SendInput here.
double DirectSendInput(input_hook& hook, int pairs) {
    hook.clear();
    const auto begin = Clock::now();
    for (int i = 0; i < 2 * pairs; ++i) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = kKey;
        input.ki.wScan = kScan;
        input.ki.dwFlags = (i % 2 == 0) ? 0 : KEYEVENTF_KEYUP;
        SendInput(1, &input, sizeof input);
    }
    if (!WaitForKeys(hook, 2 * static_cast<std::size_t>(pairs))) {
        return -1;
    }
    return Seconds(Clock::now() - begin);
}

// Seconds for `pairs` key presses requested from Nollard.
double ThroughNollard(input_hook& hook, HWND nollard, int pairs) {
    hook.clear();
    const WPARAM key = kKey | (static_cast<WPARAM>(kScan) << 16);
    const auto begin = Clock::now();
    for (int i = 0; i < 2 * pairs; ++i) {
        const LPARAM flags = (i % 2 == 0) ? 0 : KEYEVENTF_KEYUP;
        // A full queue refuses the post: wait for room rather than drop it.
        while (!PostMessageW(nollard, kInjectKey, key, flags)) {
            Sleep(0);
        }
    }
    if (!WaitForKeys(hook, 2 * static_cast<std::size_t>(pairs))) {
        return -1;
    }
    return Seconds(Clock::now() - begin);
}

void Drain() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

void TimeTracker() {
    constexpr int kInputs = 20000;
    // Queues are emptied between rounds, so that their length does not count.
    constexpr int kRound = 50;
    std::vector<HWND> windows;
    for (int i = 0; i < 4; ++i) {
        windows.push_back(CreateWindowExW(0, L"STATIC", L"listener", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                          nullptr, nullptr, nullptr));
    }
    std::mutex lock;
    Nollard::ListenerSet lockKeys;
    Nollard::ListenerSet inputEvents;
    Nollard::ListenerSet deviceKeys;
    Nollard::DeviceInfoCache cache;
    Nollard::Win32TrackerPlatform platform;
    for (HWND w : windows) {
        inputEvents.Insert(reinterpret_cast<Nollard::WindowHandle>(w), platform);
    }
    Nollard::TrackerState state{lock, lockKeys, inputEvents, deviceKeys, cache};
    Nollard::RawInputDispatcher dispatcher(state, platform);
    Nollard::RawInputRecord move;
    move.type = Nollard::kRawInputMouse;

    Clock::duration tracker{};
    Clock::duration bare{};
    for (int round = 0; round < kInputs / kRound; ++round) {
        auto begin = Clock::now();
        for (int i = 0; i < kRound; ++i) {
            dispatcher.Dispatch(move, std::wstring());
        }
        tracker += Clock::now() - begin;
        Drain();
        begin = Clock::now();
        for (int i = 0; i < kRound; ++i) {
            std::lock_guard<std::mutex> hold(lock);
            for (HWND w : windows) {
                if (IsWindow(w)) {
                    PostMessageW(w, 0xA069, 0, 0);
                }
            }
        }
        bare += Clock::now() - begin;
        Drain();
    }
    const double trackerNs = Seconds(tracker) * 1e9 / kInputs;
    const double bareNs = Seconds(bare) * 1e9 / kInputs;
    std::printf("tracker, mouse input to 4 listeners: %.0f ns per input\n", trackerNs);
    std::printf("baseline, bare IsWindow+PostMessageW x4: %.0f ns per input\n", bareNs);
    std::printf("tracker / baseline: %.2f\n", trackerNs / bareNs);
    for (HWND w : windows) {
        DestroyWindow(w);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int pairs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 2000;
    if (FindWindowW(L"VESK_NOLLARD", nullptr) != nullptr) {
        std::fputs("close the running Nollard first\n", stderr);
        return 2;
    }
    input_hook hook;
    if (!hook.ok()) {
        std::fputs("no low-level hooks\n", stderr);
        return 1;
    }
    const double direct = DirectSendInput(hook, pairs);

    nollard::testing::ChildProcess nollard(nollard::testing::ProgramPath(NOLLARD_EXE_PATH), {});
    HWND window = nullptr;
    for (int i = 0; i < 500 && window == nullptr; ++i) {
        Sleep(20);
        window = FindWindowW(L"VESK_NOLLARD", nullptr);
    }
    if (window == nullptr) {
        std::fputs("Nollard did not start\n", stderr);
        return 1;
    }
    const double requested = ThroughNollard(hook, window, pairs);
    PostMessageW(window, WM_CLOSE, 0, 0);
    DWORD exitCode = 0;
    nollard.Wait(10000, exitCode);

    if (direct <= 0 || requested <= 0) {
        std::fputs("the hook did not see every key\n", stderr);
        return 1;
    }
    const double events = 2.0 * pairs;
    std::printf("direct SendInput: %.0f key events/s (%d events in %.3f s)\n", events / direct,
                2 * pairs, direct);
    std::printf("requests through Nollard: %.0f key events/s (%d events in %.3f s)\n",
                events / requested, 2 * pairs, requested);
    std::printf("requests / direct: %.2f\n", direct / requested);
    TimeTracker();
    return 0;
}
