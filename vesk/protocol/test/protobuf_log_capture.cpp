/*
 * Sends protobuf log messages into the current capture's list. The constructor points the sink at
 * its vector and installs record; the destructor restores the earlier handler and clears the sink.
 * mentions does a substring search over what was collected.
 */
#include "protobuf_log_capture.h"

#include <google/protobuf/stubs/logging.h>

namespace {

std::vector<std::string>* g_sink = nullptr;
google::protobuf::LogHandler* g_previous = nullptr;

void record(google::protobuf::LogLevel /*level*/, const char* /*file*/, int /*line*/,
            const std::string& message) {
    // Once the destructor has cleared the sink, later messages are dropped instead of written into
    // a destroyed vector.
    if (g_sink != nullptr) {
        g_sink->push_back(message);
    }
}

}  // namespace

protobuf_log_capture::protobuf_log_capture() {
    g_sink = &messages_;
    // SetLogHandler returns the handler it replaces. It is kept so the destructor can put it back.
    g_previous = google::protobuf::SetLogHandler(&record);
}

protobuf_log_capture::~protobuf_log_capture() {
    google::protobuf::SetLogHandler(g_previous);
    g_sink = nullptr;
}

bool protobuf_log_capture::mentions(const std::string& text) const {
    for (const auto& message : messages_) {
        // This matches substrings, so "UTF-8" matches any message that contains it.
        if (message.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}
