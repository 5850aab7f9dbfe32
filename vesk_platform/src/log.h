#pragma once

// One log line through the process-wide default logger, with the caller's
// source location and qualified function name. The text is always an
// argument, never a format string.

#include <string>

#include <spdlog/spdlog.h>

namespace vesk::platform::detail {

inline void logLine(spdlog::level::level_enum level, const char* file, int line,
                    const char* function, const std::string& text) {
    if (spdlog::logger* logger = spdlog::default_logger_raw()) {
        logger->log(spdlog::source_loc{file, line, function}, level, "{}", text);
    }
}

}  // namespace vesk::platform::detail

#define VESK_PLATFORM_LOG(level, function, text) \
    ::vesk::platform::detail::logLine(level, __FILE__, __LINE__, function, text)
