#pragma once

#include <utils/non_copyable.h>

namespace spdlog {
class logger;
}

namespace vesk::util {

// A hold on the process's default logger for code whose threads may still
// run while the process exits: the job-queue workers and listener threads of
// Strell, Orsolo and the kit they run on are never stopped, and exit
// destroys the logging library's registry, and the default logger with it,
// under their feet.
//
// The first hold of the process makes sure the registry exists and then
// registers an exit handler, which therefore runs before the registry is
// destroyed: it closes the gate and waits for the holds in progress, after
// which every hold finds no logger and the line is dropped. The gate is
// never destroyed.
class default_logger_hold : private utils::object_oriented::NonCopyable {
public:
    default_logger_hold();
    ~default_logger_hold();

    // The default logger, or nullptr when there is none or the process is
    // exiting. Valid while the hold lasts.
    spdlog::logger* get() const noexcept { return logger_; }

private:
    spdlog::logger* logger_ = nullptr;
};

}  // namespace vesk::util
