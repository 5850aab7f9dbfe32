// A program that leaves main while the workers of Strell, Orsolo and the kit
// keep working and logging, as they do when this process exits: nothing stops
// them, and exit destroys the statics meanwhile (the logging library's
// registry with the default logger, the kit's allocators and random source).
// It must end cleanly (its last line printed, exit code 0); the sanitizers of
// the Linux builds see a use of a destroyed object.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>

#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <quennic/stream/adapter_addresses.h>
#include <quennic/stream/adapters.h>
#include <quennic/util/default_allocator.h>
#include <quennic/util/job_queue.h>
#include <quennic/util/random_source.h>
#include <quennic/util/timer.h>
#include <quorvane/orsolo/log.h>
#include <quorvane/strell/global_info.h>
#include <quorvane/strell/log.h>

namespace {

using namespace std::chrono_literals;

// Lines a worker has logged (or had dropped) so far, and alarms that have
// drawn and allocated.
std::atomic<long> linesLogged{0};
std::atomic<long> alarmsRun{0};

// Made before every static of the default priority, of any unit, so destroyed
// after all of them: its line is the last the program prints, and shows that
// exit ran to its end (a crash during exit can still end with code 0 under
// Wine).
struct EndOfExit {
    ~EndOfExit() {
        std::fputs("exit finished with the workers logging\n", stdout);
        std::fflush(stdout);
    }
} endOfExit __attribute__((init_priority(101)));

// Made before anything logs, so destroyed after the logging library's
// registry: it lets the workers log on for a while at the very end of exit.
struct ExitWitness {
    ~ExitWitness() {
        const long linesBefore = linesLogged.load();
        const long alarmsBefore = alarmsRun.load();
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (linesLogged.load() < linesBefore + 200 || alarmsRun.load() < alarmsBefore + 5) {
            if (std::chrono::steady_clock::now() > deadline) {
                std::fputs("the workers stopped logging during exit\n", stderr);
                std::_Exit(2);
            }
            std::this_thread::sleep_for(1ms);
        }
    }
} witness;

// As the edge-hit bridge does before the entry function: the Strell state,
// with the Orsolo connection manager and its adapter worker.
quorvane::strell::GlobalInfo* const strell = quorvane::strell::GlobalInfo::GetInstance();

// Each expiry draws and allocates as a heartbeat does, then throws, and the
// kit logs it on its timer worker.
struct FailingAlarm : quennic::util::Timer::Callback {
    void Alarm(quennic::util::Timer&) override {
        quennic::util::Allocator& allocator = quennic::util::DefaultAllocator::Instance();
        void* block = allocator.Allocate(16);
        quennic::util::RandomSource::Get().GetBytes(block, 16);
        allocator.Free(block, 16);
        alarmsRun.fetch_add(1);
        throw std::runtime_error("alarm");
    }
};

// Like the Strell and Orsolo singletons, none of these is ever stopped or
// destroyed.
quennic::util::JobQueue* queue = nullptr;
FailingAlarm* failingAlarm = nullptr;
quennic::util::Timer* timer = nullptr;

}  // namespace

int main() {
    spdlog::set_default_logger(
        std::make_shared<spdlog::logger>("dummy", std::make_shared<spdlog::sinks::null_sink_st>()));
    spdlog::set_level(spdlog::level::trace);

    queue = new quennic::util::JobQueue("strell::GlobalInfo");
    queue->EnqueueJob([] {
        for (;;) {
            QUORVANE_STRELL_LOG(spdlog::level::info, "exit_while_logging", "strell line\n");
            QUORVANE_ORSOLO_LOG(spdlog::level::info, "exit_while_logging", "orsolo line\n");
            linesLogged.fetch_add(1);
            std::this_thread::sleep_for(50us);
        }
    });
    // Adapter events, each logged by the connection manager on its worker.
    std::thread([] {
        quennic::stream::AdapterAddresses adapter;
        adapter.name = "eth0";
        for (;;) {
            quennic::stream::Adapters::GetInstance()->Produce(
                &quennic::stream::AdaptersEvents::OnAdaptersAdapterAdded, adapter);
            std::this_thread::sleep_for(200us);
        }
    }).detach();
    failingAlarm = new FailingAlarm();
    timer = new quennic::util::Timer(*failingAlarm, "exit_while_logging", false);
    timer->Start(0ms, 1ms);

    while (linesLogged.load() < 100) {
        std::this_thread::sleep_for(1ms);
    }
    return strell != nullptr ? 0 : 1;
}
