#pragma once

// The Strell log form: the process's default logger, the format "[{}] {}"
// filled with the tag "quorvane_strell" and the text, and the writing
// function's qualified name in the source location. The text is always an
// argument, never a format string.

#include <string>

#include <spdlog/spdlog.h>

#include <vesk/util/default_logger_hold.h>

namespace quorvane::strell::detail {

inline void Log(spdlog::level::level_enum level, const char* file, int line, const char* function,
                const std::string& text) {
    const vesk::util::default_logger_hold hold;
    if (spdlog::logger* logger = hold.get()) {
        logger->log(spdlog::source_loc{file, line, function}, level, "[{}] {}", "quorvane_strell",
                    text);
    }
}

// Whether a line of this level would be written at all: texts that are
// costly to build are built only then.
inline bool WouldLog(spdlog::level::level_enum level) {
    const vesk::util::default_logger_hold hold;
    const spdlog::logger* logger = hold.get();
    return logger != nullptr && logger->should_log(level);
}

}  // namespace quorvane::strell::detail

#define QUORVANE_STRELL_LOG(level, function, text) \
    ::quorvane::strell::detail::Log(level, __FILE__, __LINE__, function, text)
