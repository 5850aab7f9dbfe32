// Job-queue throughput and enqueue-to-start latency, each beside a minimal
// mutex-and-condition-variable queue measured in the same run (the baseline).
//
// Throughput: P producers enqueue kJobs trivial jobs between them into a
// started queue of concurrency C; an iteration ends when every job has run.
// Latency: one producer enqueues a job into an idle queue and waits for it to
// run, kSamples times; the counters give the median and 99th percentile of
// the time from the enqueue call to the job's first instruction.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <vesk/concurrent/job_queue.h>

namespace {

using Clock = std::chrono::steady_clock;
using vesk::concurrent::ExecutorBackend;
using vesk::concurrent::JobQueue;
using vesk::concurrent::LimitType;
using vesk::concurrent::StartupState;

constexpr int kJobs = 20000;
constexpr int kSamples = 5000;

// The baseline: one deque, one mutex, one condition variable, C workers.
class BaselineQueue {
public:
    // Workers start at once and stay alive for the queue's whole life, so a benchmark pays thread
    // start-up only when it builds the queue, outside its timed loop.
    explicit BaselineQueue(int workers) {
        for (int i = 0; i < workers; ++i) {
            threads_.emplace_back([this] { work(); });
        }
    }
    // done_ is set under the mutex so no worker can check the predicate and then miss the wake-up.
    // Workers exit only once the deque is empty, so jobs still queued run before the joins return.
    ~BaselineQueue() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        ready_.notify_all();
        for (auto& thread : threads_) {
            thread.join();
        }
    }
    // The job is copied into the deque, and the caller's name is ignored. This enqueue always
    // returns true, so throughput's retry loop never spins for the baseline.
    bool enqueue(const std::function<void(bool)>& job, const char*) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back(job);
        }
        ready_.notify_one();
        return true;
    }

private:
    // The mutex is held except while a job runs. The wait predicate covers spurious wake-ups, and
    // the function returns only when done_ is set and no job remains.
    void work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ready_.wait(lock, [this] { return done_ || !jobs_.empty(); });
            if (jobs_.empty()) {
                return;
            }
            std::function<void(bool)> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job(false);
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void(bool)>> jobs_;
    bool done_ = false;
    std::vector<std::thread> threads_;
};

// The queue is built in the created state, given its concurrency limit, then activated and
// started, so it runs jobs as soon as a benchmark enqueues them.
struct LibraryQueue {
    explicit LibraryQueue(int concurrency, ExecutorBackend backend = ExecutorBackend::pool)
        : queue(StartupState::created, backend) {
        queue.setLimit(LimitType::concurrency, static_cast<std::uint64_t>(concurrency));
        queue.activate();
        queue.start();
    }
    // A false result is retried by throughput after a yield; latency ignores it.
    bool enqueue(const std::function<void(bool)>& job, const char* name) {
        return queue.enqueue(job, name);
    }
    JobQueue queue;
};

template <typename Queue>
void throughput(benchmark::State& state) {
    const int producers = static_cast<int>(state.range(0));
    const int concurrency = static_cast<int>(state.range(1));
    // One queue serves every iteration, so its workers persist between iterations.
    Queue queue(concurrency);
    std::atomic<int> ran{0};
    // Completion is detected only through this counter; relaxed order is enough because nothing
    // else is read after the count matches.
    const std::function<void(bool)> job = [&ran](bool) {
        ran.fetch_add(1, std::memory_order_relaxed);
    };
    for (auto _ : state) {
        // Resetting is sound only because the previous iteration waited until every job had run.
        ran = 0;
        std::vector<std::thread> threads;
        for (int p = 0; p < producers; ++p) {
            // Each producer enqueues kJobs / producers jobs. For the registered producer counts 1,
            // 2 and 4, that is 20000, 10000 or 5000 each.
            threads.emplace_back([&] {
                for (int i = 0; i < kJobs / producers; ++i) {
                    while (!queue.enqueue(job, "")) {
                        std::this_thread::yield();
                    }
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        // With truncating division, for example 4 producers give (20000 / 4) * 4 = 20000, exactly
        // the jobs enqueued.
        const int expected = (kJobs / producers) * producers;
        while (ran.load(std::memory_order_relaxed) != expected) {
            std::this_thread::yield();
        }
    }
    state.SetItemsProcessed(state.iterations() * (kJobs / producers) * producers);
}

template <typename Queue>
void latency(benchmark::State& state) {
    const int concurrency = static_cast<int>(state.range(0));
    Queue queue(concurrency);
    std::vector<double> micros;
    micros.reserve(kSamples);
    for (auto _ : state) {
        micros.clear();
        for (int i = 0; i < kSamples; ++i) {
            // The release store after writing startedAt pairs with the acquire load below, so
            // startedAt is visible once started reads true.
            std::atomic<bool> started{false};
            Clock::time_point startedAt;
            const Clock::time_point enqueuedAt = Clock::now();
            queue.enqueue(
                [&](bool) {
                    startedAt = Clock::now();
                    started.store(true, std::memory_order_release);
                },
                "");
            // The producer spins without yielding, so it keeps a core busy while the worker starts
            // the job.
            while (!started.load(std::memory_order_acquire)) {
            }
            micros.push_back(
                std::chrono::duration<double, std::micro>(startedAt - enqueuedAt).count());
        }
    }
    // With Iterations(1) the vector holds one run's 5000 samples. The median is index 2500 and the
    // 99th percentile is index 4950.
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}

// This is the library queue on the async backend, with the same limit, activation and start.
struct AsyncQueue : LibraryQueue {
    explicit AsyncQueue(int concurrency) : LibraryQueue(concurrency, ExecutorBackend::async) {}
};

void throughputArgs(benchmark::internal::Benchmark* b) {
    for (const int concurrency : {1, 4}) {
        for (const int producers : {1, 2, 4}) {
            b->Args({producers, concurrency});
        }
    }
    // Real time is used because the work runs on threads other than the benchmark's own.
    b->ArgNames({"producers", "concurrency"})->UseRealTime()->Iterations(5);
}

void latencyArgs(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(4)->ArgName("concurrency")->UseRealTime()->Iterations(1);
}

BENCHMARK_TEMPLATE(throughput, BaselineQueue)->Apply(throughputArgs);
BENCHMARK_TEMPLATE(throughput, LibraryQueue)->Apply(throughputArgs);
BENCHMARK_TEMPLATE(latency, BaselineQueue)->Apply(latencyArgs);
BENCHMARK_TEMPLATE(latency, LibraryQueue)->Apply(latencyArgs);
// One task per job: shown for scale, at one producer only.
BENCHMARK_TEMPLATE(throughput, AsyncQueue)
    ->Args({1, 4})
    ->ArgNames({"producers", "concurrency"})
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
