// The hidden Direct3D device's present, which waits for the device to carry
// it out, beside the same present without the wait (a device whose
// event query cannot be made presents as before) in the same run, and beside
// a bare IDirect3DDevice9Ex::PresentEx through the same object. Reported for
// each: the median, the 99th percentile and the longest of the calls.
// Run with a display under Wine:
//   cmake --preset windows -DNOLLARD_BENCHMARKS=ON
//   cmake --build --preset windows --target present_timing
//   DISPLAY=:N scripts/wine-exec build/windows/bench/highlights/present_timing.exe [CALLS]
// CALLS presents of each way, interleaved (500 by default).

#include <windows.h>

#include <Highlights/HiddenD3DDevice.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Highlights::HiddenD3DDevice;

struct Timings {
    const char* name;
    std::vector<double> microseconds;
};

double At(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

}  // namespace

int main(int argc, char** argv) {
    const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;

    // The bare call: times the presents of the object that does not wait.
    HiddenD3DDevice::Platform bare;
    bool timeBare = false;
    std::vector<double> bareTimes;
    bare.presentEx = [&](IDirect3DDevice9Ex* device) {
        const auto start = Clock::now();
        const HRESULT result = device->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
        if (timeBare) {
            bareTimes.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        return result;
    };
    HiddenD3DDevice::SetPlatformForTesting(bare);
    HiddenD3DDevice waited;
    waited.Create();

    HiddenD3DDevice::Platform noQuery = bare;
    noQuery.createQuery = [](IDirect3DDevice9Ex*, IDirect3DQuery9** query) {
        *query = nullptr;
        return E_NOTIMPL;
    };
    HiddenD3DDevice::SetPlatformForTesting(noQuery);
    HiddenD3DDevice unwaited;
    unwaited.Create();
    HiddenD3DDevice::SetPlatformForTesting({});

    if (!waited.HasDevice() || !unwaited.HasDevice()) {
        std::fprintf(stderr, "no Direct3D device\n");
        return 1;
    }

    Timings withWait{"present, waited for", {}};
    Timings withoutWait{"present, not waited for", {}};
    for (int i = 0; i < calls; ++i) {
        for (auto* way : {&withWait, &withoutWait}) {
            HiddenD3DDevice& device = way == &withWait ? waited : unwaited;
            timeBare = way == &withoutWait;
            const auto start = Clock::now();
            device.Present();
            way->microseconds.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
    }
    Timings bareCall{"PresentEx alone (baseline)", bareTimes};

    std::printf("%-34s %10s %10s %10s\n", "way", "median us", "p99 us", "max us");
    for (const Timings* way : {&bareCall, &withoutWait, &withWait}) {
        std::printf("%-34s %10.1f %10.1f %10.1f\n", way->name, At(way->microseconds, 0.5),
                    At(way->microseconds, 0.99), At(way->microseconds, 1.0));
    }
    std::printf("median ratio, waited / not waited: %.2f\n",
                At(withWait.microseconds, 0.5) / At(withoutWait.microseconds, 0.5));
    return 0;
}
