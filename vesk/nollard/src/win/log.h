#pragma once

// One log line through the process-wide default logger, with the caller's
// source location and qualified function name. The text is always an
// argument, never a format string.

#include <string>

#include <vesk/util/default_log.h>

namespace Nollard::detail {

inline void LogLine(spdlog::level::level_enum level, const char* file, int line,
                    const char* function, const std::string& text) noexcept {
    try {
        vesk::util::log_to_default(level, spdlog::source_loc{file, line, function}, text);
    } catch (...) {
        // Logging never takes down the caller (a window procedure, a thread).
    }
}

}  // namespace Nollard::detail

#define NOLLARD_LOG(level, function, text) \
    ::Nollard::detail::LogLine(level, __FILE__, __LINE__, function, text)
