/*
 * Maps numeric levels to their names and formats printf-style messages into std::string.
 * vformat_message measures the output with one copy of the argument list and writes it with
 * another, so the caller's va_list is never consumed. A null format, a formatting error or a write
 * error gives the fixed error text instead of throwing.
 */
#include <vesk/sentry/message_format.h>

#include <cstdio>

namespace vesk::crash_reporting::sentry {

const char* level_name(int level) noexcept {
    switch (level) {
        case -1:
            return "debug";
        case 0:
            return "info";
        case 1:
            return "warning";
        case 2:
            return "error";
        case 3:
            return "fatal";
        default:
            return "unknown";
    }
}

std::string vformat_message(const char* format, va_list args) {
    if (format == nullptr) {
        return k_format_error_text;
    }
    // Measuring consumes a va_list; the second pass needs a fresh copy.
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        return k_format_error_text;
    }
    if (length == 0) {
        return {};
    }
    // One byte more for vsnprintf's terminator. For %d with 42, length is 2 and the buffer is 3;
    // resizing then drops the terminator.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    va_list fill;
    va_copy(fill, args);
    const int written = std::vsnprintf(&text[0], text.size(), format, fill);
    va_end(fill);
    if (written < 0) {
        return k_format_error_text;
    }
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace vesk::crash_reporting::sentry
