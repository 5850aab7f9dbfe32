// Latency of an edge hit under Wine: from the tracker's call of
// MouseListener::OnMouseMove to the WM_COPYDATA with the hit's JSON text
// arriving in a listener window of another process. The whole road runs as
// in Nollard: the mouse listener fed from outside, the edges on their queue,
// the edge-hit listener rendering the text on its queue and the bridge
// sending it. The pointer stands on the right edge of a scripted one-monitor
// desktop (under Wine a process cannot place the real pointer), so every
// report of a move to the right is a hit.
//
// Baseline, in the same run: a bare SendMessageTimeoutW of the same
// WM_COPYDATA from this process to the same listener window.
//
// The listener is this program started again with "--listener"; it stamps
// each arrival with QueryPerformanceCounter (one clock for every process of
// the machine) into memory shared with this process.
//
// Run with a display, in the project's Wine prefix:
//   cmake --preset windows -DNOLLARD_BENCHMARKS=ON
//   cmake --build --preset windows --target strell_edge_hit_latency
//   DISPLAY=:N scripts/wine-exec build/windows/bench/strell/strell_edge_hit_latency.exe [samples]
// (samples: hits per measurement, 2000 by default).

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <quennic/util/geometry.h>
#include <quennic/util/time_value.h>
#include <quorvane/nollard/edges_hits_processor.h>
#include <quorvane/strell/desktop.h>
#include <quorvane/strell/mouse_listener.h>
#include <quorvane/strell/system_desktop.h>

#include "edge_hit_texts.h"

namespace Quorvane::Nollard {
// As in Nollard: built before the entry function, so the mouse listener is
// fed from outside.
edges_hits_processor edges_hits;
}  // namespace Quorvane::Nollard

namespace {

constexpr UINT kEdgeHitTag = 0xA053;
constexpr DWORD kArrivalTimeoutMs = 5000;
constexpr wchar_t kListenerClass[] = L"StrellEdgeHitLatencyListener";

// What the two processes share.
struct Shared {
    volatile LONG64 arrival;  // QueryPerformanceCounter at the last WM_COPYDATA
    volatile LONG64 arrivals;
    HWND listener;
};

std::wstring MappingName(DWORD parent) {
    return L"StrellEdgeHitLatency" + std::to_wstring(parent);
}
std::wstring ArrivedEventName(DWORD parent) {
    return MappingName(parent) + L"Arrived";
}
std::wstring ReadyEventName(DWORD parent) {
    return MappingName(parent) + L"Ready";
}

class Mapping {
public:
    Mapping(const std::wstring& name, bool create) {
        handle_ = create ? CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                              sizeof(Shared), name.c_str())
                         : OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
        if (handle_ != nullptr) {
            shared_ = static_cast<Shared*>(
                MapViewOfFile(handle_, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(Shared)));
        }
    }
    ~Mapping() {
        if (shared_ != nullptr) {
            UnmapViewOfFile(shared_);
        }
        if (handle_ != nullptr) {
            CloseHandle(handle_);
        }
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    Shared* get() const { return shared_; }

private:
    HANDLE handle_ = nullptr;
    Shared* shared_ = nullptr;
};

class Event {
public:
    Event(const std::wstring& name, bool create)
        : handle_(create ? CreateEventW(nullptr, FALSE, FALSE, name.c_str())
                         : OpenEventW(EVENT_ALL_ACCESS, FALSE, name.c_str())) {}
    ~Event() {
        if (handle_ != nullptr) {
            CloseHandle(handle_);
        }
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// --- The listener process ---------------------------------------------------

struct ListenerState {
    Shared* shared;
    HANDLE arrived;
};
ListenerState g_listener{};

LRESULT CALLBACK ListenerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_COPYDATA) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        g_listener.shared->arrival = now.QuadPart;
        g_listener.shared->arrivals = g_listener.shared->arrivals + 1;
        SetEvent(g_listener.arrived);
        return TRUE;
    }
    if (message == WM_CLOSE) {
        DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

int RunListener(DWORD parent) {
    Mapping mapping(MappingName(parent), false);
    Event arrived(ArrivedEventName(parent), false);
    Event ready(ReadyEventName(parent), false);
    if (mapping.get() == nullptr || arrived.get() == nullptr || ready.get() == nullptr) {
        return 1;
    }
    g_listener = ListenerState{mapping.get(), arrived.get()};
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &ListenerProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kListenerClass;
    RegisterClassExW(&windowClass);
    const HWND window = CreateWindowExW(0, kListenerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                        nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr) {
        return 1;
    }
    ChangeWindowMessageFilterEx(window, WM_COPYDATA, MSGFLT_ALLOW, nullptr);
    mapping.get()->listener = window;
    SetEvent(ready.get());
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        DispatchMessageW(&msg);
    }
    return 0;
}

// --- The measuring process ----------------------------------------------------

// One monitor of 1920 x 1080 with the pointer on its right edge.
class PointerOnTheRightEdge : public quorvane::strell::Desktop {
public:
    void EnumerateMonitors(std::vector<quennic::util::Rectangle>& monitors) override {
        monitors.push_back({0, 0, 1920, 1080});
    }
    quennic::util::Point GetCursorPosition() override { return {1919, 540}; }
    bool IsCtrlKeyDown() override { return false; }
};

struct Figures {
    double median = 0;
    double p99 = 0;
};

Figures Summarise(std::vector<double> microseconds) {
    std::sort(microseconds.begin(), microseconds.end());
    const std::size_t n = microseconds.size();
    const std::size_t p99 = std::max<std::size_t>(1, (n * 99 + 99) / 100) - 1;
    return Figures{microseconds[n / 2], microseconds[std::min(p99, n - 1)]};
}

class Clock {
public:
    Clock() { QueryPerformanceFrequency(&frequency_); }
    static LONG64 Now() {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return now.QuadPart;
    }
    double Microseconds(LONG64 from, LONG64 to) const {
        return static_cast<double>(to - from) * 1e6 / static_cast<double>(frequency_.QuadPart);
    }

private:
    LARGE_INTEGER frequency_;
};

// Waits for the next arrival; its stamp, or 0 when none came.
LONG64 NextArrival(Shared& shared, HANDLE arrived, LONG64 before) {
    if (WaitForSingleObject(arrived, kArrivalTimeoutMs) != WAIT_OBJECT_0 ||
        shared.arrivals != before + 1) {
        return 0;
    }
    return shared.arrival;
}

// From OnMouseMove to the arrival, one hit at a time.
bool MeasureEdgeHits(Shared& shared, HANDLE arrived, int samples, std::vector<double>& out) {
    const Clock clock;
    auto* listener = quorvane::strell::MouseListener::GetInstance();
    // Reports 1 ms and 10 px apart, always to the right: 10,000 px/s.
    std::int64_t millisecond = 1000000;
    std::int32_t x = 0;
    listener->OnMouseMove({x, 540}, quennic::util::TimeSpec::FromMilliseconds(millisecond));
    const int warmUp = 50;
    for (int i = 0; i < warmUp + samples; ++i) {
        x += 10;
        const LONG64 before = shared.arrivals;
        const LONG64 start = Clock::Now();
        listener->OnMouseMove({x, 540}, quennic::util::TimeSpec::FromMilliseconds(++millisecond));
        const LONG64 arrival = NextArrival(shared, arrived, before);
        if (arrival == 0) {
            return false;
        }
        if (i >= warmUp) {
            out.push_back(clock.Microseconds(start, arrival));
        }
    }
    return true;
}

// A bare WM_COPYDATA of the same text to the same window.
bool MeasureBareSends(Shared& shared, HANDLE arrived, HWND window, const std::string& text,
                      int samples, std::vector<double>& out) {
    const Clock clock;
    COPYDATASTRUCT data{};
    data.dwData = kEdgeHitTag;
    data.cbData = static_cast<DWORD>(text.size());
    data.lpData = const_cast<char*>(text.data());
    const int warmUp = 50;
    for (int i = 0; i < warmUp + samples; ++i) {
        const LONG64 before = shared.arrivals;
        const LONG64 start = Clock::Now();
        DWORD_PTR result = 0;
        if (SendMessageTimeoutW(window, WM_COPYDATA, kEdgeHitTag, reinterpret_cast<LPARAM>(&data),
                                SMTO_NORMAL | SMTO_ABORTIFHUNG, 1000, &result) == 0) {
            return false;
        }
        const LONG64 arrival = NextArrival(shared, arrived, before);
        if (arrival == 0) {
            return false;
        }
        if (i >= warmUp) {
            out.push_back(clock.Microseconds(start, arrival));
        }
    }
    return true;
}

int RunMeasurement(int samples) {
    const DWORD self = GetCurrentProcessId();
    Mapping mapping(MappingName(self), true);
    Event arrived(ArrivedEventName(self), true);
    Event ready(ReadyEventName(self), true);
    if (mapping.get() == nullptr || arrived.get() == nullptr || ready.get() == nullptr) {
        std::fputs("no shared memory or events\n", stderr);
        return 1;
    }

    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring commandLine =
        L"\"" + std::wstring(program) + L"\" --listener " + std::to_wstring(self);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &child)) {
        std::fputs("the listener process did not start\n", stderr);
        return 1;
    }
    CloseHandle(child.hThread);
    const HANDLE waitFor[2] = {ready.get(), child.hProcess};
    if (WaitForMultipleObjects(2, waitFor, FALSE, 30000) != WAIT_OBJECT_0) {
        std::fputs("the listener did not get ready\n", stderr);
        CloseHandle(child.hProcess);
        return 1;
    }
    const HWND window = mapping.get()->listener;

    static PointerOnTheRightEdge desktop;
    quorvane::strell::InstallProcessDesktop(&desktop);
    Quorvane::Nollard::edges_hits.add_window(window);
    Quorvane::Nollard::edges_hits.start();

    std::vector<double> hits;
    std::vector<double> bare;
    // The text of those hits.
    const std::string text = Quorvane::Nollard::testing::kRightEdgeHit;
    const bool measured =
        MeasureEdgeHits(*mapping.get(), arrived.get(), samples, hits) &&
        MeasureBareSends(*mapping.get(), arrived.get(), window, text, samples, bare);
    Quorvane::Nollard::edges_hits.remove_window(window);
    PostMessageW(window, WM_CLOSE, 0, 0);
    WaitForSingleObject(child.hProcess, 10000);
    CloseHandle(child.hProcess);
    if (!measured) {
        std::fputs("a hit or a send did not arrive\n", stderr);
        return 1;
    }

    const Figures hit = Summarise(hits);
    const Figures base = Summarise(bare);
    std::printf("OnMouseMove to WM_COPYDATA in another process: median %.1f us, p99 %.1f us (%d)\n",
                hit.median, hit.p99, samples);
    std::printf("baseline, bare SendMessageTimeoutW WM_COPYDATA: median %.1f us, p99 %.1f us\n",
                base.median, base.p99);
    std::printf("edge hit / baseline: median %.2f, p99 %.2f\n", hit.median / base.median,
                hit.p99 / base.p99);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // As in Nollard, whose logger drops every line.
    spdlog::set_default_logger(
        std::make_shared<spdlog::logger>("dummy", std::make_shared<spdlog::sinks::null_sink_st>()));
    if (argc == 3 && std::wstring(argv[1]) == L"--listener") {
        return RunListener(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
    }
    const int samples = argc > 1 ? std::max(10, _wtoi(argv[1])) : 2000;
    return RunMeasurement(samples);
}
