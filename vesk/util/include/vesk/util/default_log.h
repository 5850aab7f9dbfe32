#pragma once

// One log line through the process-wide default logger, for the log helpers
// of every library. The text is always an argument, never a format string.

#include <string>

#include <spdlog/spdlog.h>

#include <vesk/util/default_logger_hold.h>

namespace vesk::util {

// Writes text at the level with the given source location; dropped when
// there is no default logger or the process is exiting.
inline void log_to_default(spdlog::level::level_enum level, const spdlog::source_loc& where,
                           const std::string& text) {
    const default_logger_hold hold;
    if (spdlog::logger* logger = hold.get()) {
        logger->log(where, level, "{}", text);
    }
}

}  // namespace vesk::util

// A line with the caller's source location and qualified function name.
#define VESK_DEFAULT_LOG(level, function, text) \
    ::vesk::util::log_to_default(level, ::spdlog::source_loc{__FILE__, __LINE__, function}, text)
