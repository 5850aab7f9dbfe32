// A program that returns from main while a thread is blocked inside a log
// call, in a sink that does not return (as standard output into a pipe that
// nobody reads): exit must not wait for that call for good. When exit has
// gone on past the logging library's registry, the call is let go, and it
// must end on the logger it started with, still alive. The program must end
// with exit code 0.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <spdlog/sinks/sink.h>
#include <spdlog/spdlog.h>

#include <vesk/util/default_log.h>

namespace {

using namespace std::chrono_literals;

// Constant-initialised, never destroyed: used until the very end of exit.
std::atomic<bool> sinkEntered{false};
std::atomic<bool> sinkReleased{false};
std::atomic<bool> lineWritten{false};
std::atomic<bool> callEnded{false};

// Blocks each line until released.
class BlockingSink : public spdlog::sinks::sink {
public:
    void log(const spdlog::details::log_msg& message) override {
        sinkEntered.store(true);
        while (!sinkReleased.load()) {
            std::this_thread::sleep_for(1ms);
        }
        // Reads the logger's own data: a freed logger shows here.
        lineWritten.store(std::string(message.logger_name.data(), message.logger_name.size()) ==
                          "blocked");
    }
    void flush() override {}
    void set_pattern(const std::string&) override {}
    void set_formatter(std::unique_ptr<spdlog::formatter>) override {}
};

void fail(const char* why) {
    std::fputs(why, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::_Exit(2);
}

// Made before anything logs, so destroyed after the logging library's
// registry: exit has got past the wait for log calls in progress.
struct ExitWitness {
    ~ExitWitness() {
        sinkReleased.store(true);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!callEnded.load()) {
            if (std::chrono::steady_clock::now() > deadline) {
                fail("the blocked log call did not end once released");
            }
            std::this_thread::sleep_for(1ms);
        }
        if (!lineWritten.load()) {
            fail("the blocked log call did not end on its own logger");
        }
        std::fputs("exit went on past the blocked log call\n", stdout);
        std::fflush(stdout);
    }
};

}  // namespace

int main() {
    static ExitWitness witness;
    spdlog::set_default_logger(
        std::make_shared<spdlog::logger>("blocked", std::make_shared<BlockingSink>()));

    std::thread([] {
        VESK_DEFAULT_LOG(spdlog::level::info, "exit_with_blocked_log", "a line");
        callEnded.store(true);
    }).detach();

    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!sinkEntered.load()) {
        if (std::chrono::steady_clock::now() > deadline) {
            fail("the log call never reached its sink");
        }
        std::this_thread::sleep_for(1ms);
    }
    return 0;
}
