#pragma once

#include <memory>

#include <utils/non_copyable.h>

namespace spdlog {
class logger;
}

namespace vesk::util {

// A hold on the process's default logger for the length of one log call.
//
// The hold keeps a counted reference to the logger, taken under the logging
// library's lock: start-up replaces the default logger while other threads
// (the watchdog's worker, Strell's queues) already log, and the replaced
// logger is freed only once the last call still writing through it is done.
//
// It is also a gate for code whose threads may still run while the process
// exits: the job-queue workers and listener threads of Strell, Orsolo and the
// kit they run on are never stopped, and exit destroys the logging library's
// registry under their feet. The first hold of the process makes sure the
// registry exists and then registers an exit handler, which therefore runs
// before the registry is destroyed: it closes the gate, after which every
// hold finds no logger and the line is dropped, and waits a little for the
// holds in progress. The wait is bounded, since a call can block for good in
// a sink (standard output into a pipe nobody reads) or lose its thread to
// the process's end; such a call keeps its logger alive through its own
// reference. The gate is never destroyed.
class default_logger_hold : private utils::object_oriented::NonCopyable {
public:
    default_logger_hold();
    ~default_logger_hold();

    // The default logger, or nullptr when there is none or the process is
    // exiting. Valid while the hold lasts.
    spdlog::logger* get() const noexcept { return logger_.get(); }

private:
    std::shared_ptr<spdlog::logger> logger_;
};

}  // namespace vesk::util
