// What one pointer report costs the tracker thread, which calls the mouse
// listener for every raw mouse input (8,000 times a second for an 8 kHz
// mouse): a move in the middle of the screen, which the edges examine on
// their own queue and find no edge for. Beside it the same report without
// displacement (no event) and, as the baseline, handing one empty job to a
// worker thread through a mutex, a deque and a condition variable.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <quennic/testing/run_loop_barrier.h>
#include <quennic/util/producer.h>
#include <quorvane/strell/edges.h>
#include <quorvane/strell/global_info.h>
#include <quorvane/strell/mouse_listener.h>

namespace {

using quennic::util::MakeShared;
using quennic::util::Point;
using quennic::util::TimeSpec;

class MiddleOfTheScreen : public quorvane::strell::Desktop {
public:
    void EnumerateMonitors(std::vector<quennic::util::Rectangle>& monitors) override {
        monitors.push_back({0, 0, 1920, 1080});
    }
    Point GetCursorPosition() override { return {960, 540}; }
    bool IsCtrlKeyDown() override { return false; }
};

// The listener as the process has it: fed from outside, the edges
// subscribed to it.
struct Pipeline {
    Pipeline() {
        quorvane::strell::GlobalInfo::GetInstance()->SetExternalMouseListener(true);
        listener = MakeShared<quorvane::strell::MouseListener>();
        edges = MakeShared<quorvane::strell::Edges>(desktop, monitors, *listener);
    }
    MiddleOfTheScreen desktop;
    quennic::util::Producer<quorvane::strell::MonitorListenerEvents> monitors;
    quennic::util::RefCounted::SharedPtr<quorvane::strell::MouseListener> listener;
    quennic::util::RefCounted::SharedPtr<quorvane::strell::Edges> edges;
};

void OnMouseMove_MoveThatHitsNothing(benchmark::State& state) {
    Pipeline pipeline;
    std::int64_t millisecond = 1000000;
    std::int32_t x = 900;
    std::int64_t reports = 0;
    for (auto _ : state) {
        x = x == 900 ? 901 : 900;
        pipeline.listener->OnMouseMove(Point{x, 540}, TimeSpec::FromMilliseconds(++millisecond));
        if ((++reports & 1023) == 0) {
            // Keep the edges' queue short, as a real pointer would.
            state.PauseTiming();
            quennic::testing::DrainRunLoop(pipeline.edges->GetJobQueue());
            state.ResumeTiming();
        }
    }
    quennic::testing::DrainRunLoop(pipeline.edges->GetJobQueue());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(OnMouseMove_MoveThatHitsNothing);

void OnMouseMove_ReportWithoutDisplacement(benchmark::State& state) {
    Pipeline pipeline;
    std::int64_t millisecond = 1000000;
    for (auto _ : state) {
        pipeline.listener->OnMouseMove(Point{900, 540}, TimeSpec::FromMilliseconds(++millisecond));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(OnMouseMove_ReportWithoutDisplacement);

// Baseline: the least a hand-over of one event to another thread costs.
void Baseline_MutexDequeConditionHandOver(benchmark::State& state) {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stop = false;
    std::thread worker([&] {
        std::unique_lock<std::mutex> hold(mutex);
        for (;;) {
            wake.wait(hold, [&] { return stop || !jobs.empty(); });
            if (stop && jobs.empty()) {
                return;
            }
            std::function<void()> job = std::move(jobs.front());
            jobs.pop_front();
            hold.unlock();
            job();
            hold.lock();
        }
    });
    std::int64_t handed = 0;
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> hold(mutex);
            jobs.push_back([] {});
            wake.notify_one();
        }
        if ((++handed & 1023) == 0) {
            state.PauseTiming();
            for (;;) {
                std::lock_guard<std::mutex> hold(mutex);
                if (jobs.empty()) {
                    break;
                }
            }
            state.ResumeTiming();
        }
    }
    {
        std::lock_guard<std::mutex> hold(mutex);
        stop = true;
    }
    wake.notify_one();
    worker.join();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Baseline_MutexDequeConditionHandOver);

}  // namespace

BENCHMARK_MAIN();
