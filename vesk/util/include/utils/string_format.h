#pragma once

#include <cstdarg>
#include <string>

#if defined(__clang__)
// clang (the fuzz build) knows only the plain printf archetype.
#define UTILS_PRINTF_FORMAT(fmt_index, first_arg) \
    __attribute__((format(printf, fmt_index, first_arg)))
#elif defined(__GNUC__)
#define UTILS_PRINTF_FORMAT(fmt_index, first_arg) \
    __attribute__((format(gnu_printf, fmt_index, first_arg)))
#else
#define UTILS_PRINTF_FORMAT(fmt_index, first_arg)
#endif

namespace utils::string {

// printf-style formatting into a narrow string. Numbers are written in the
// conventions of the C locale (a full stop as decimal point) whatever the
// user's locale; wide-string and wide-character arguments (%ls, %lc) are
// written as UTF-8. A format that expands to nothing, or that cannot be
// expanded (an unknown conversion, wide text that is not valid UTF-16),
// gives an empty string.
std::string format(const char* fmt, ...) UTILS_PRINTF_FORMAT(1, 2);
std::string vformat(const char* fmt, va_list args);

}  // namespace utils::string
