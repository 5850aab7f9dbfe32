#include <vesk/router/watchdog_callouts.h>

#include <vesk/sentry/crash_report_wrapper.h>

#ifdef _WIN32
#include <windows.h>

#include <vesk/util/sentry_dump.h>
#else
#include <time.h>
#endif

namespace vesk::router {

namespace {

std::uint64_t unbiased_seconds() {
#ifdef _WIN32
    ULONGLONG time = 0;  // 100-nanosecond units, without time asleep
    QueryUnbiasedInterruptTime(&time);
    return time / 10'000'000;
#else
    // Linux's monotonic clock does not advance during suspend either.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec);
#endif
}

bool debugger_attached() {
#ifdef _WIN32
    return IsDebuggerPresent() != FALSE;
#else
    return false;
#endif
}

}  // namespace

dump_request default_dump_request() {
#ifdef _WIN32
    return &vesk::util::platform::create_sentry_dump;
#else
    // Dumps are minidumps written by a child process: Windows only.
    return [](const std::string&, const std::string&, bool, bool) { return false; };
#endif
}

hang_event_report default_hang_event_report() {
    // The format is the watchdog's own constant, never outside text.
    return [](int level, const char* transaction, const char* format, int timeout,
              const char* action) {
        vesk::crash_reporting::sentry::simple_eventf(level, transaction, format, timeout, action);
    };
}

watchdog_environment watchdog_environment::process_defaults() {
    watchdog_environment environment;
    environment.now_seconds = &unbiased_seconds;
    environment.debugger_present = &debugger_attached;
    environment.request_dump = default_dump_request();
    environment.report_event = default_hang_event_report();
    return environment;
}

}  // namespace vesk::router
