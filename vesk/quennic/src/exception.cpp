/*
 * Builds the kit's exception objects, each holding an error code, a message and a one-line
 * traceback naming the throwing function, file and line. ThrowException formats its message
 * printf-style. ThrowSystemError makes the message from the code alone, as hex, decimal and a
 * fixed text. GetDescription joins message and traceback.
 */
#include <quennic/util/exception.h>

#include <cstdarg>
#include <utility>

namespace quennic::util {
namespace {

// The texts Windows gives for the codes the kit raises; the kit builds on
// hosts without the Windows message tables, so it carries its own copies.
const char* SystemErrorText(std::int32_t code) {
    // Codes not listed here still get a message, the generic one.
    switch (code) {
        case ErrorNotEnoughMemory:
            return "Not enough memory resources are available to process this command.";
        case ErrorNotSupported:
            return "The request is not supported.";
        case ErrorInvalidParameter:
            return "The parameter is incorrect.";
        default:
            return "Unknown error.";
    }
}

const char* BaseName(const char* path) {
    // Keeps what follows the last slash or backslash, so both path styles shorten: "src/a\b.cpp"
    // gives "b.cpp". A path without separators comes back whole.
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') {
            name = p + 1;
        }
    }
    return name;
}

}  // namespace

// The traceback reads like "  at Parse (decimal.cpp:12)", with only the file's base name.
Exception::Exception(std::int32_t errorCode, std::string message, const SourceLocation& where)
    : errorCode(errorCode),
      message(std::move(message)),
      traceback(utils::string::format("  at %s (%s:%d)", where.function, BaseName(where.file),
                                      where.line)) {}

std::string Exception::GetDescription() const {
    return message + "\nTraceback:\n" + traceback;
}

std::string Exception::SystemErrorMessage(std::int32_t systemErrorCode) {
    // The hex part shows the code's bit pattern, so a code of -1 reads "[0xffffffff:-1 - ...]".
    return utils::string::format("[0x%x:%d - %s]", static_cast<unsigned>(systemErrorCode),
                                 systemErrorCode, SystemErrorText(systemErrorCode));
}

void ThrowException(const SourceLocation& where, std::int32_t errorCode, const char* format, ...) {
    va_list args;
    // The argument list is consumed once by vformat, inside the va_start/va_end pair.
    va_start(args, format);
    std::string message = utils::string::vformat(format, args);
    va_end(args);
    throw Exception(errorCode, std::move(message), where);
}

void ThrowSystemError(const SourceLocation& where, std::int32_t systemErrorCode) {
    throw Exception(systemErrorCode, Exception::SystemErrorMessage(systemErrorCode), where);
}

}  // namespace quennic::util
