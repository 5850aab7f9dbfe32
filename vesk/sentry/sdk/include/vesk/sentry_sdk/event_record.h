#pragma once

// The in-process record of the crash-report SDK layer: what a real SDK would
// have sent, kept for tests to read.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace vesk::sentry_sdk {

struct captured_event {
    // The event as compact JSON, with the global tags under "tags" and the
    // global extras under "extra" as they were at capture.
    std::string json;
    // The scope's attachments as UTF-8 paths, in the order they were attached.
    std::vector<std::string> attachments;
    // Whether the capture came with a local scope.
    bool with_scope = false;
};

// The events captured so far, oldest first.
std::vector<captured_event> captured_events();
// The current global tags.
std::map<std::string, std::string> global_tags();
// The current global extras, each as compact JSON.
std::map<std::string, std::string> global_extras();
// Values and scopes that are still referenced by someone (the global extras
// included): a test that releases all it created sees this fall back.
std::size_t live_objects();
// Forgets the captured events, the global tags and the global extras.
void reset_record();

}  // namespace vesk::sentry_sdk
