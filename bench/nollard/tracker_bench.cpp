// The tracker's own cost per raw input: classifying the record and walking a
// set of four listeners (liveness check and post for each), beside the bare
// walk over the same four handles with the same lock and the same calls.
#include <cstdint>
#include <mutex>
#include <unordered_set>

#include <benchmark/benchmark.h>

#include <nollard/raw_input_dispatcher.h>

namespace {

using namespace Nollard;

// Every handle is live; posts only count.
class CountingPlatform : public TrackerPlatform {
public:
    bool IsLiveWindow(WindowHandle window) override { return window != 0; }
    void Post(WindowHandle, std::uint32_t, std::uint64_t wparam, std::uint64_t lparam) override {
        posts += 1 + static_cast<std::uint64_t>(wparam + lparam == 0xFFFFFFFF);
    }
    bool IsKeyToggled(std::uint16_t) override { return false; }
    bool IsForegroundTerminal() override { return false; }
    // The mouse listener's own cost is measured in bench/strell.
    void FeedMouseListener() override {}
    std::uint64_t posts = 0;
};

constexpr WindowHandle kListeners[] = {0x10010, 0x10020, 0x10030, 0x10040};
const std::wstring kMakerKeyboard =
    LR"(\\?\HID#VID_2F1D&PID_B34A&MI_00#7&1a2b3c&0&0000#{884b96c3-56ef-11d1-bc8c-00a0c91405dd})";

struct Fixture {
    Fixture() {
        for (WindowHandle w : kListeners) {
            lockKeys.Insert(w, platform);
            inputEvents.Insert(w, platform);
            deviceKeys.Insert(w, platform);
        }
    }
    std::mutex lock;
    ListenerSet lockKeys;
    ListenerSet inputEvents;
    ListenerSet deviceKeys;
    DeviceInfoCache cache;
    TrackerState state{lock, lockKeys, inputEvents, deviceKeys, cache};
    CountingPlatform platform;
    RawInputDispatcher dispatcher{state, platform};
};

void Tracker_MouseInput(benchmark::State& state) {
    Fixture f;
    RawInputRecord move;
    move.type = kRawInputMouse;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.dispatcher.Dispatch(move, std::wstring()));
    }
    state.counters["posts_per_input"] =
        static_cast<double>(f.platform.posts) / static_cast<double>(state.iterations());
}
BENCHMARK(Tracker_MouseInput);

// Enter down on a cached maker keyboard: an input-event walk, then the
// device-key check (one cache lookup by name and a walk).
void Tracker_MakerKeyDown(benchmark::State& state) {
    Fixture f;
    RawInputRecord enter;
    enter.type = kRawInputKeyboard;
    enter.virtualKey = 13;
    enter.makeCode = 0x1C;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.dispatcher.Dispatch(enter, kMakerKeyboard));
    }
    state.counters["posts_per_input"] =
        static_cast<double>(f.platform.posts) / static_cast<double>(state.iterations());
}
BENCHMARK(Tracker_MakerKeyDown);

// Baseline: the same lock, four liveness checks and four posts, no tracker.
void Baseline_BareWalkOfFour(benchmark::State& state) {
    std::mutex lock;
    std::unordered_set<WindowHandle> windows(std::begin(kListeners), std::end(kListeners));
    CountingPlatform platform;
    // Called through the interface, as the tracker does, not inlined.
    TrackerPlatform* calls = &platform;
    benchmark::DoNotOptimize(calls);
    for (auto _ : state) {
        std::lock_guard<std::mutex> hold(lock);
        for (WindowHandle w : windows) {
            if (calls->IsLiveWindow(w)) {
                calls->Post(w, 0xA069, 0, 0);
            }
        }
    }
    benchmark::DoNotOptimize(platform.posts);
}
BENCHMARK(Baseline_BareWalkOfFour);

}  // namespace

BENCHMARK_MAIN();
