/*
 * Exposes the in-process record to tests: each query and the reset forward to the process-wide
 * global_scope singleton, and live_objects reads the shared counter of values and scopes.
 */
#include <vesk/sentry_sdk/event_record.h>

#include "global_scope.h"
#include "live_objects.h"

namespace vesk::sentry_sdk {

std::vector<captured_event> captured_events() {
    return detail::global_scope::instance().captured();
}

std::map<std::string, std::string> global_tags() {
    return detail::global_scope::instance().tags();
}

std::map<std::string, std::string> global_extras() {
    return detail::global_scope::instance().extras();
}

std::size_t live_objects() {
    return detail::live_count();
}

void reset_record() {
    detail::global_scope::instance().reset();
}

}  // namespace vesk::sentry_sdk
