// The magnifier driven by a stream of moves faster than it draws, beside the
// same lens moved once per frame. The lens is the largest one (size 200 on a
// 1080-pixel-high monitor: a 2161-pixel lens from a work square of 1083), so
// one frame takes far longer than the gap between two moves. Reported for
// each way: the moves sent, the frames drawn, the lag between the last move
// and the first frame drawn at its point, and the process's memory before
// the lens starts, at the end of the moves and after the lens ends.
// Run with a display under Wine:
//   cmake --preset windows -DNOLLARD_BENCHMARKS=ON
//   cmake --build --preset windows --target magnifier_moves_timing
//   DISPLAY=:N scripts/wine-exec build/windows/bench/highlights/magnifier_moves_timing.exe
// with, optionally, the seconds and the moves per second of the stream after
// it (10 and 2,000 by default).

#include <windows.h>

#include <psapi.h>

#include <Highlights/HighlightPosition.h>
#include <Highlights/MagnifierPlane.h>
#include <vesk/util/sys_displays.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Highlights::MagnifierPlane;

constexpr double kLargestLens = 200.0;
constexpr POINT kStart{960, 540};

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The working set, in megabytes.
double Megabytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0);
}

struct Result {
    long long moves = 0;
    int frames = 0;
    double lagMs = -1;  // last move to the frame at its point; -1: never drawn
    double megabytesBefore = 0;
    double megabytesAtEnd = 0;
    double megabytesAfter = 0;
};

// The n-th step: back and forth around the start, so the lens stays on the
// screen and every move changes the point.
POINT Step(long long n) {
    return POINT{n % 2 == 0 ? 3 : -3, n % 4 < 2 ? 2 : -2};
}

bool Query(MagnifierPlane& plane, MagnifierPlane::StateForTesting& state) {
    return plane.QueryStateForTesting(state, false);
}

int FramesDrawn(MagnifierPlane& plane) {
    MagnifierPlane::StateForTesting state;
    return Query(plane, state) ? state.paintCount : 0;
}

// Waits until a frame after the first frames has been drawn at point; the
// time it was seen.
bool WaitForFrameAt(MagnifierPlane& plane, POINT point, int frames, Clock::time_point& seen,
                    std::chrono::seconds timeout = std::chrono::seconds(60)) {
    const auto deadline = Clock::now() + timeout;
    MagnifierPlane::StateForTesting state;
    while (Clock::now() < deadline) {
        if (Query(plane, state) && state.paintCount > frames && state.drawnCenter.x == point.x &&
            state.drawnCenter.y == point.y) {
            seen = Clock::now();
            return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
}

Result Run(bool stream, int seconds, int movesPerSecond) {
    Result result;
    result.megabytesBefore = Megabytes();
    auto displays = std::make_shared<vesk::util::sys_displays>();
    displays->refresh();
    Highlights::HighlightPosition::Instance().SetPoint(kStart);
    auto plane = MagnifierPlane::GetInstance();
    plane->mRoundLens = true;
    if (!plane->ShowSync(displays, kLargestLens, 0x0000FF)) {
        std::fprintf(stderr, "the magnifier did not show\n");
        return result;
    }
    Clock::time_point seen;
    WaitForFrameAt(*plane, kStart, 0, seen);

    POINT point = kStart;
    const auto begin = Clock::now();
    const auto end = begin + std::chrono::seconds(seconds);
    Clock::time_point lastMove = begin;
    if (stream) {
        // A steady stream: the moves due by now are sent, then a short sleep.
        while (Clock::now() < end) {
            const long long due = static_cast<long long>(Milliseconds(Clock::now() - begin) *
                                                         movesPerSecond / 1000.0);
            for (; result.moves < due; ++result.moves) {
                const POINT step = Step(result.moves);
                plane->UpdatePositionDelta(false, step.x, step.y);
                point.x += step.x;
                point.y += step.y;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    } else {
        // One move per frame: the next move once the last one is drawn.
        while (Clock::now() < end) {
            const POINT step = Step(result.moves++);
            const int frames = FramesDrawn(*plane);
            plane->UpdatePositionDelta(false, step.x, step.y);
            point.x += step.x;
            point.y += step.y;
            if (!WaitForFrameAt(*plane, point, frames, seen)) {
                break;
            }
        }
    }
    // The last move goes where no earlier one went; its lag is the figure.
    const int frames = FramesDrawn(*plane);
    plane->UpdatePositionDelta(false, 50, 50);
    ++result.moves;
    lastMove = Clock::now();
    point.x += 50;
    point.y += 50;
    if (WaitForFrameAt(*plane, point, frames, seen)) {
        result.lagMs = Milliseconds(seen - lastMove);
    }
    MagnifierPlane::StateForTesting state;
    if (Query(*plane, state)) {
        result.frames = state.paintCount;
    }
    result.megabytesAtEnd = Megabytes();
    plane->DestroySync();
    plane.reset();
    result.megabytesAfter = Megabytes();
    return result;
}

void Print(const char* name, const Result& r) {
    std::printf("%-28s %8lld moves %6d frames %8.1f ms lag  memory %7.1f / %7.1f / %7.1f MB\n",
                name, r.moves, r.frames, r.lagMs, r.megabytesBefore, r.megabytesAtEnd,
                r.megabytesAfter);
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const int movesPerSecond = argc > 2 ? std::atoi(argv[2]) : 2000;
    std::printf(
        "magnifier, size %.0f (largest lens), %d s; memory before / at the end of the "
        "moves / after the end (working set)\n",
        kLargestLens, seconds);
    const Result perFrame = Run(false, seconds, movesPerSecond);
    Print("one move per frame", perFrame);
    const Result stream = Run(true, seconds, movesPerSecond);
    char name[64];
    std::snprintf(name, sizeof name, "stream %d moves/s", movesPerSecond);
    Print(name, stream);
    if (perFrame.lagMs > 0 && stream.lagMs >= 0) {
        std::printf("lag ratio stream / one move per frame: %.2f\n", stream.lagMs / perFrame.lagMs);
    }
    if (perFrame.frames > 0) {
        std::printf("frames ratio stream / one move per frame: %.2f\n",
                    static_cast<double>(stream.frames) / perFrame.frames);
    }
    return 0;
}
