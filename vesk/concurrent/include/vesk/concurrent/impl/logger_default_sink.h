#pragma once

#include <string>

#include <vesk/concurrent/logger.h>

namespace vesk::concurrent::impl {

// Writes each line to standard error, adds a newline and flushes.
class LoggerDefaultSink : public LoggerSink {
public:
    void write(const std::string& line) override;
};

}  // namespace vesk::concurrent::impl
