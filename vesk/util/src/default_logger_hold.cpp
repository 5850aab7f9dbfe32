#include <vesk/util/default_logger_hold.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include <spdlog/spdlog.h>

namespace vesk::util {
namespace {

// Constant-initialised and never destroyed, so usable to the very end of the
// process. A hold counts itself in before it reads the flag and the closing
// handler sets the flag before it reads the count (both sequentially
// consistent): either the hold sees the gate closed or the handler waits for
// it.
std::atomic<bool> gate_closed{false};
std::atomic<unsigned> holds_in_progress{0};

void close_gate() {
    gate_closed.store(true);
    while (holds_in_progress.load() != 0) {
        std::this_thread::yield();
    }
}

void register_closing_handler() {
    static const bool registered = [] {
        // The registry first: its destructor is registered when it is made,
        // so the handler registered after it runs before it.
        spdlog::default_logger_raw();
        return std::atexit(&close_gate) == 0;
    }();
    static_cast<void>(registered);
}

}  // namespace

default_logger_hold::default_logger_hold() {
    register_closing_handler();
    holds_in_progress.fetch_add(1);
    if (!gate_closed.load()) {
        logger_ = spdlog::default_logger_raw();
    }
}

default_logger_hold::~default_logger_hold() {
    holds_in_progress.fetch_sub(1);
}

}  // namespace vesk::util
