#pragma once

// The Orsolo log form: the process's default logger, the format "[{}] {}"
// filled with the tag "quorvane_orsolo" and the text, and the writing
// function's qualified name in the source location. The text is always an
// argument, never a format string, and is built only when a line of that
// level would be written.

#include <string>

#include <spdlog/spdlog.h>

#include <vesk/util/default_logger_hold.h>

namespace quorvane::orsolo::detail {

inline bool WouldLog(spdlog::level::level_enum level) {
    const vesk::util::default_logger_hold hold;
    const spdlog::logger* logger = hold.get();
    return logger != nullptr && logger->should_log(level);
}

inline void Log(spdlog::level::level_enum level, const char* file, int line, const char* function,
                const std::string& text) {
    const vesk::util::default_logger_hold hold;
    if (spdlog::logger* logger = hold.get()) {
        logger->log(spdlog::source_loc{file, line, function}, level, "[{}] {}", "quorvane_orsolo",
                    text);
    }
}

}  // namespace quorvane::orsolo::detail

#define QUORVANE_ORSOLO_LOG(level, function, text)                                      \
    do {                                                                                \
        if (::quorvane::orsolo::detail::WouldLog(level)) {                              \
            ::quorvane::orsolo::detail::Log(level, __FILE__, __LINE__, function, text); \
        }                                                                               \
    } while (false)
