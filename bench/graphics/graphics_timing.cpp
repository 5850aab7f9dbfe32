// Timing of the magnifier's frame, natively and under Wine (where Google
// Benchmark is not built): the lens frame and the upscale alone for work
// squares 203, 543 and 1083, today's path (the reference upscale, one
// thread) beside the fast one with one thread, two and the threads the plane
// uses, memcpy of the lens's bytes, and on Windows the layered-window update
// of a 2161-pixel lens and of a whole 1920 x 1080 overlay, so that the whole
// repaint cost of a highlight shows. Every figure is the median of several
// rounds; every lens frame is at a new position, so none reuses another's
// work. Run with a display under Wine:
//   cmake --preset windows -DNOLLARD_BENCHMARKS=ON
//   cmake --build --preset windows --target graphics_timing
//   DISPLAY=:N scripts/wine-exec build/windows/bench/graphics/graphics_timing.exe [rounds]
// and natively build/bench/bench/graphics/graphics_timing [rounds].

#ifdef _WIN32
#include <windows.h>
#endif

#include <GraphicUtils/ImageBits.h>
#include <GraphicUtils/Upscaler.h>
#include <Highlights/MagnifierLens.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "BenchPicture.h"

namespace {

using Clock = std::chrono::steady_clock;
using GraphicUtils::ImageBits;

constexpr int32_t kScreenWidth = 3840;
constexpr int32_t kScreenHeight = 2160;

// The fastest round's mean milliseconds of one call, kept beside each median:
// on a shared machine it is the figure least disturbed by other work.
std::vector<double> gFastest;

// Median over rounds of the mean milliseconds of one call within a round.
double MedianMs(int rounds, int callsPerRound, const std::function<void(int)>& call) {
    std::vector<double> means;
    int n = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto begin = Clock::now();
        for (int k = 0; k < callsPerRound; ++k) {
            call(n++);
        }
        const std::chrono::duration<double, std::milli> spent = Clock::now() - begin;
        means.push_back(spent.count() / callsPerRound);
    }
    std::sort(means.begin(), means.end());
    gFastest.push_back(means.front());
    return means[means.size() / 2];
}

// The fastest rounds of the last count measurements, in their order.
void PrintFastest(const char* label, size_t count) {
    std::printf("%s", label);
    for (size_t k = gFastest.size() - count; k < gFastest.size(); ++k) {
        std::printf(" %.2f", gFastest[k]);
    }
    std::printf("\n");
}

int CallsFor(int32_t d) {
    return d <= 203 ? 20 : d <= 543 ? 5 : 2;
}

// A lens with work square d; threads -1 for today's path.
struct Lens {
    Lens(int32_t d, int threads) {
        lens.UseReferenceUpscale(threads < 0);
        lens.SetUpscaleThreads(threads < 0 ? 1 : threads);
        lens.SetDiameter(2 * (d - 3));
        lens.ApplyGeometry();
        lens.AllocateBuffers();
        bitmap = GraphicsBench::Blank(lens.Diameter(), lens.Diameter());
        lens.DrawFrame(Highlights::kLensRingWidth, true, 0x0020A0F0u, kScreenHeight);
    }
    void Frame(const ImageBits& capture, int n) {
        lens.Render(capture, 0, kScreenHeight, 1200 + (n % 7) * 37, 1100 + (n % 5) * 41, true,
                    bitmap);
    }
    Highlights::MagnifierLens lens;
    ImageBits bitmap;
};

void TimeFrames(const ImageBits& capture, int rounds) {
    std::printf("Lens frame (ms; cut, upscale, centre, circle cut, ring), median of %d rounds\n",
                rounds);
    std::printf("%6s %10s %12s %12s %14s %12s %12s %10s\n", "work", "today", "fast 1 thr",
                "fast 2 thr", "fast plane thr", "today/1thr", "today/plane", "memcpy");
    for (int32_t d : {203, 543, 1083}) {
        Lens today(d, -1);
        Lens one(d, 1);
        // The plane's threads on a machine of two cores.
        Lens two(d, 2);
        Lens plane(d, 0);
        const double todayMs =
            MedianMs(rounds, CallsFor(d), [&](int n) { today.Frame(capture, n); });
        const double oneMs = MedianMs(rounds, CallsFor(d), [&](int n) { one.Frame(capture, n); });
        const double twoMs = MedianMs(rounds, CallsFor(d), [&](int n) { two.Frame(capture, n); });
        const double planeMs =
            MedianMs(rounds, CallsFor(d), [&](int n) { plane.Frame(capture, n); });
        const size_t bytes = static_cast<size_t>(today.bitmap.width) * today.bitmap.height * 4;
        std::vector<uint8_t> from(bytes, 1);
        std::vector<uint8_t> to(bytes);
        const double copyMs = MedianMs(rounds, 10, [&](int n) {
            from[static_cast<size_t>(n) % bytes] = static_cast<uint8_t>(n);
            std::memcpy(to.data(), from.data(), bytes);
        });
        std::printf("%6d %10.2f %12.2f %12.2f %14.2f %12.2f %12.2f %10.2f\n", d, todayMs, oneMs,
                    twoMs, planeMs, todayMs / oneMs, todayMs / planeMs, copyMs);
        PrintFastest("       fastest rounds:", 5);
    }
    std::printf("plane threads: %d\n", GraphicUtils::Upscaler::DefaultThreads());
    // The first frame of a new lens touches its fresh buffers and, on the
    // fast path, starts the upscale's helper threads.
    for (int32_t d : {543, 1083}) {
        double first[2];
        for (int path = 0; path < 2; ++path) {
            std::vector<double> times;
            for (int round = 0; round < rounds; ++round) {
                Lens fresh(d, path == 0 ? -1 : 0);
                const auto begin = Clock::now();
                fresh.Frame(capture, round);
                times.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
            }
            std::sort(times.begin(), times.end());
            first[path] = times[times.size() / 2];
        }
        std::printf("first frame of a new lens, work %d: today %.2f ms, fast %.2f ms\n", d,
                    first[0], first[1]);
    }
}

void TimeUpscale(int rounds) {
    std::printf("\nUpscale alone (ms), median of %d rounds\n", rounds);
    std::printf("%6s %10s %14s %12s %14s %14s\n", "work", "reference", "1 thr baseline",
                "1 thr AVX2", "1 thr AVX-512", "plane thr");
    for (int32_t d : {203, 543, 1083}) {
        const ImageBits work = GraphicsBench::Picture(d, d);
        ImageBits small;
        ImageBits scratch;
        ImageBits result;
        small.AllocateUpscaleBuffers(scratch, result, d, d);
        const double reference = MedianMs(
            rounds, CallsFor(d), [&](int) { result.Upscale2x(work, 0, 0, d, d, small, scratch); });
        // The widest vectors each run may use; the processor may have fewer.
        double fast[4];
        const int threads[4] = {1, 1, 1, 0};
        const int bits[4] = {128, 256, 512, 512};
        for (int k = 0; k < 4; ++k) {
            GraphicUtils::Upscaler upscaler(threads[k]);
            upscaler.SetMaxVectorBits(bits[k]);
            fast[k] = MedianMs(rounds, CallsFor(d), [&](int) {
                upscaler.Upscale2x(result, work, 0, 0, d, d, small, scratch);
            });
        }
        std::printf("%6d %10.2f %14.2f %12.2f %14.2f %14.2f\n", d, reference, fast[0], fast[1],
                    fast[2], fast[3]);
        PrintFastest("       fastest rounds:", 5);
    }
    std::printf("widest vectors on this processor: %d bits\n",
                GraphicUtils::Upscaler().VectorBits());
}

#ifdef _WIN32
// UpdateLayeredWindow of a width x height picture, as the planes hand theirs
// over: flags ULW_ALPHA (the magnifier) or ULW_COLORKEY | ULW_ALPHA (the
// full-screen overlays).
double TimeLayeredUpdate(int32_t width, int32_t height, DWORD flags, int rounds) {
    const wchar_t* kClass = L"GraphicsTimingLayered";
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = kClass;
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClass, kClass,
                                  WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                                  nullptr, nullptr);
    if (window == nullptr) {
        std::printf("CreateWindowExW failed: %lu\n", GetLastError());
        return -1;
    }
    HDC screen = GetDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const ImageBits picture = GraphicsBench::Picture(width, height);
    std::memcpy(bits, picture.pixels, static_cast<size_t>(width) * height * 4);
    POINT origin{0, 0};
    POINT source{0, 0};
    SIZE size{width, height};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    bool failed = false;
    const double ms = MedianMs(rounds, 3, [&](int n) {
        origin.x = n % 2;
        failed |= UpdateLayeredWindow(window, screen, &origin, &size, memory, &source, 0xFFFFFF,
                                      &blend, flags) == 0;
    });
    if (failed) {
        std::printf("UpdateLayeredWindow failed: %lu\n", GetLastError());
    }
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
    DestroyWindow(window);
    UnregisterClassW(kClass, nullptr);
    return ms;
}

void TimeLayeredUpdates(int rounds) {
    std::printf("\nUpdateLayeredWindow (ms), median of %d rounds\n", rounds);
    std::printf("lens 2161 x 2161, ULW_ALPHA: %.2f\n",
                TimeLayeredUpdate(2161, 2161, ULW_ALPHA, rounds));
    std::printf("overlay 1920 x 1080, ULW_COLORKEY | ULW_ALPHA: %.2f\n",
                TimeLayeredUpdate(1920, 1080, ULW_COLORKEY | ULW_ALPHA, rounds));
    PrintFastest("fastest rounds:", 2);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const ImageBits capture = GraphicsBench::Picture(kScreenWidth, kScreenHeight);
    TimeFrames(capture, rounds);
    TimeUpscale(rounds);
#ifdef _WIN32
    TimeLayeredUpdates(rounds);
#endif
    return 0;
}
