#pragma once

#include <memory>

#include <utils/non_copyable.h>
#include <utils/string_format.h>
#include <vesk/sentry/sentry_impl.h>

namespace vesk::crash_reporting::sentry {

// The process's crash-report wrapper: owns the impl that gates and sends
// events.
class crash_report_wrapper : private utils::object_oriented::NonCopyable {
public:
    explicit crash_report_wrapper(std::unique_ptr<impl> implementation);
    virtual ~crash_report_wrapper();

    // Null only when constructed with a null impl.
    impl* get_impl() const noexcept { return impl_.get(); }

private:
    std::unique_ptr<impl> impl_;
};

// Reports a printf-style event (level -1 debug to 3 fatal) under a
// transaction name. Returns at once, without formatting, while
// g_crashReportWrapper is empty. A null transaction counts as empty.
void simple_eventf(int level, const char* transaction, const char* format, ...)
    UTILS_PRINTF_FORMAT(3, 4);

}  // namespace vesk::crash_reporting::sentry

// The process-wide wrapper, empty at start. Whoever sets crash reporting up
// fills it before any thread reports, and empties it only after they have
// stopped: simple_eventf reads it without a lock.
extern std::unique_ptr<vesk::crash_reporting::sentry::crash_report_wrapper> g_crashReportWrapper;
