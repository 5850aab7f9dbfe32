#pragma once

// Log lines of the kit itself, through the process's default logger with the
// kit's tag and the caller's source location. The text is always an
// argument, never a format string.

#include <string>

#include <spdlog/spdlog.h>

#include <vesk/util/default_logger_hold.h>

namespace quennic::util::detail {

inline void KitLog(spdlog::level::level_enum level, const char* file, int line,
                   const char* function, const std::string& text) {
    const vesk::util::default_logger_hold hold;
    if (spdlog::logger* logger = hold.get()) {
        logger->log(spdlog::source_loc{file, line, function}, level, "[{}] {}", "quennic", text);
    }
}

}  // namespace quennic::util::detail

#define QUENNIC_KIT_LOG(level, function, text) \
    ::quennic::util::detail::KitLog(level, __FILE__, __LINE__, function, text)
