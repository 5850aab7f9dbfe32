#pragma once

// One log line through the process-wide default logger, with the caller's
// line and qualified function name. The text is always an argument, never a
// format string.

#include <string>

#include <vesk/util/default_log.h>

namespace vesk::platform::detail {

// The source file every log line of the package names: the one location that
// readers of the suite's logs know for the child-process launcher, whatever
// the unit and the layout of the checkout.
constexpr char kLogSourceFile[] = "vesk_platform\\src\\process_win";

inline void logLine(spdlog::level::level_enum level, int line, const char* function,
                    const std::string& text) {
    vesk::util::log_to_default(level, spdlog::source_loc{kLogSourceFile, line, function}, text);
}

}  // namespace vesk::platform::detail

#define VESK_PLATFORM_LOG(level, function, text) \
    ::vesk::platform::detail::logLine(level, __LINE__, function, text)
