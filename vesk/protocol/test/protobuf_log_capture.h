#pragma once

#include <string>
#include <vector>

// Collects what protobuf logs while it lives (protobuf reports invalid UTF-8
// through its own log, not through return values). One at a time; tests run
// on one thread.
class protobuf_log_capture {
public:
    protobuf_log_capture();
    ~protobuf_log_capture();
    protobuf_log_capture(const protobuf_log_capture&) = delete;
    protobuf_log_capture& operator=(const protobuf_log_capture&) = delete;

    const std::vector<std::string>& messages() const { return messages_; }
    // True when some logged message contains the text.
    bool mentions(const std::string& text) const;
    void clear() { messages_.clear(); }

private:
    std::vector<std::string> messages_;
};
