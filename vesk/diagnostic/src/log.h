#pragma once

// One log line through the process-wide default logger, with the caller's
// source location and qualified function name. The text is always an
// argument, never a format string.

#include <string>

#include <spdlog/spdlog.h>

namespace vesk::diagnostic::detail {

inline void log_line(spdlog::level::level_enum level, const char* file, int line,
                     const char* function, const std::string& text) {
    if (spdlog::logger* logger = spdlog::default_logger_raw()) {
        logger->log(spdlog::source_loc{file, line, function}, level, "{}", text);
    }
}

}  // namespace vesk::diagnostic::detail

#define VESK_DIAGNOSTIC_LOG(level, function, text) \
    ::vesk::diagnostic::detail::log_line(level, __FILE__, __LINE__, function, text)
