#include <vesk/sentry/crash_report_wrapper.h>

#include <cstdarg>
#include <string>

#include <vesk/sentry/message_format.h>

// The suite's shared vocabularies: the route paths and the application
// settings (the crash-report destinations among them). Nothing here reads
// them; this unit carries the program's copy of each, built before the entry
// function like every namespace-scope constant of theirs.
#include <vesk/common_protocol/routes.h>
#include <vesk/protocol/application_settings.h>

std::unique_ptr<vesk::crash_reporting::sentry::crash_report_wrapper> g_crashReportWrapper;

namespace vesk::crash_reporting::sentry {

crash_report_wrapper::crash_report_wrapper(std::unique_ptr<impl> implementation)
    : impl_(std::move(implementation)) {}

crash_report_wrapper::~crash_report_wrapper() = default;

void simple_eventf(int level, const char* transaction, const char* format, ...) {
    const crash_report_wrapper* wrapper = g_crashReportWrapper.get();
    if (wrapper == nullptr || wrapper->get_impl() == nullptr) {
        return;
    }
    std::string message;
    va_list args;
    va_start(args, format);
    try {
        message = vformat_message(format, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    wrapper->get_impl()->simple_event(level, transaction != nullptr ? transaction : "", message,
                                      std::string(), nlohmann::json(), {}, {});
}

}  // namespace vesk::crash_reporting::sentry
