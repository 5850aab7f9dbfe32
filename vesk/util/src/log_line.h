#pragma once

// One log line through the process-wide default logger, with the caller's
// source location and qualified function name. The text is always an
// argument, never a format string.

#include <string>

#include <spdlog/spdlog.h>

#include <vesk/util/default_logger_hold.h>

namespace vesk::util::detail {

inline void log_line(spdlog::level::level_enum level, const char* file, int line,
                     const char* function, const std::string& text) {
    const default_logger_hold hold;
    if (spdlog::logger* logger = hold.get()) {
        logger->log(spdlog::source_loc{file, line, function}, level, "{}", text);
    }
}

}  // namespace vesk::util::detail

#define VESK_UTIL_LOG(level, function, text) \
    ::vesk::util::detail::log_line(level, __FILE__, __LINE__, function, text)
