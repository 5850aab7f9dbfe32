#pragma once

#include <cstdarg>
#include <string>

#include <utils/string_format.h>

namespace vesk::crash_reporting::sentry {

// Text given when a report's format cannot be expanded.
constexpr const char* k_format_error_text = "Error occurred during format string!";

// The name of a crash-report level: "debug" (-1), "info" (0), "warning" (1),
// "error" (2), "fatal" (3); "unknown" for any other value.
const char* level_name(int level) noexcept;

// printf-style formatting through the C runtime's vsnprintf, in the current C
// locale. A format that cannot be expanded (or a null format) gives
// k_format_error_text. args is read through copies, so the caller's list
// stays usable.
std::string vformat_message(const char* format, va_list args) UTILS_PRINTF_FORMAT(1, 0);

}  // namespace vesk::crash_reporting::sentry
