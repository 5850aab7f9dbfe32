#include <vesk/util/default_logger_hold.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <spdlog/spdlog.h>

namespace vesk::util {
namespace {

// Constant-initialised and never destroyed, so usable to the very end of the
// process. A hold counts itself in before it reads the flag and the closing
// handler sets the flag before it reads the count (both sequentially
// consistent): either the hold sees the gate closed or the handler waits for
// it, up to k_exit_wait.
std::atomic<bool> gate_closed{false};
std::atomic<unsigned> holds_in_progress{0};

// How long exit waits for the log calls in progress. A call normally ends in
// microseconds; one that has not ended by then is blocked in its sink or its
// thread is gone, and exit goes on without it.
constexpr auto k_exit_wait = std::chrono::seconds(1);

void close_gate() {
    gate_closed.store(true);
    const auto deadline = std::chrono::steady_clock::now() + k_exit_wait;
    while (holds_in_progress.load() != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
}

void register_closing_handler() {
    static const bool registered = [] {
        // The registry first: its destructor is registered when it is made,
        // so the handler registered after it runs before it.
        spdlog::details::registry::instance();
        return std::atexit(&close_gate) == 0;
    }();
    static_cast<void>(registered);
}

}  // namespace

default_logger_hold::default_logger_hold() {
    register_closing_handler();
    holds_in_progress.fetch_add(1);
    if (!gate_closed.load()) {
        // A counted copy, taken under the registry's lock: replacing the
        // default logger meanwhile frees the old one only after this hold.
        logger_ = spdlog::default_logger();
    }
}

default_logger_hold::~default_logger_hold() {
    // Released first, so that at exit the registry (after the gate's wait)
    // frees the logger as usual; only a call that outlasted the wait frees
    // its logger itself.
    logger_.reset();
    holds_in_progress.fetch_sub(1);
}

}  // namespace vesk::util
