#pragma once

// What the action-journal watchdog calls out to when it finds a hanged
// action, and what it needs of the machine. Each is a small function object,
// so that tests and the code that owns the real service can put theirs in
// without the watchdog knowing them.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace vesk::router {

// Asks for a dump of this process: origin, dump id, delete old dumps first,
// write a dump; true when a dump was written. The watchdog does not look at
// the result. The dump code's vesk::util::platform::create_sentry_dump has
// exactly this form.
using dump_request = std::function<bool(const std::string& origin, const std::string& dump_id,
                                        bool delete_old, bool write_dump)>;

// Reports a crash-report event for a hanged action: level, transaction, and a
// printf format with its two arguments, the action's timeout in seconds (%d)
// and its path (%s). The crash-report wrapper's simple_eventf takes the same
// values: [](int level, const char* transaction, const char* format,
// int timeout, const char* path) { simple_eventf(level, transaction, format,
// timeout, path); }
using hang_event_report = std::function<void(int level, const char* transaction, const char* format,
                                             int timeout, const char* path)>;

// The process's own dump request and crash-report event, used by every
// watchdog not given others. The dump request is
// vesk::util::platform::create_sentry_dump on Windows (elsewhere it does
// nothing and answers false). It gets the watchdog's name as the origin, and
// the dump code accepts only the suite's dump origins ("backend", "updater",
// "voice"): this program's watchdog, named "nollard", is refused, so its hangs
// are reported by the event and the restart, without a dump.
dump_request default_dump_request();
hang_event_report default_hang_event_report();

// Everything of the outside world that the watchdog uses.
struct watchdog_environment {
    // Whole seconds of a clock that stands still while the machine sleeps
    // or hibernates (the unbiased interrupt time), so that sleep does not
    // count towards a timeout.
    std::function<std::uint64_t()> now_seconds;
    // Whether a debugger is attached to this process.
    std::function<bool()> debugger_present;
    // How often the journal is looked at.
    std::chrono::milliseconds period{std::chrono::seconds(10)};
    dump_request request_dump;
    hang_event_report report_event;

    // The real clock and debugger test, a 10-second period and the default
    // call-outs.
    static watchdog_environment process_defaults();
};

}  // namespace vesk::router
