#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include <utils/string_format.h>

namespace quennic::util {

// Where an exception was raised; QUENNIC_HERE fills it at the call site.
struct SourceLocation {
    const char* file;
    int line;
    const char* function;
};

#define QUENNIC_HERE (::quennic::util::SourceLocation{__FILE__, __LINE__, __func__})

// Error codes the kit raises. System codes keep their Windows values because
// peers and logs compare them; -1 marks a format error of our own.
constexpr std::int32_t ErrorGeneric = -1;
constexpr std::int32_t ErrorNotEnoughMemory = 8;
constexpr std::int32_t ErrorNotSupported = 50;
constexpr std::int32_t ErrorInvalidParameter = 87;

// The one exception type of the kit: an error code, a message and a traceback
// naming where it was raised. what() is the message; GetDescription() is the
// full text that handlers log.
class Exception : public std::exception {
public:
    Exception(std::int32_t errorCode, std::string message, const SourceLocation& where);

    std::int32_t GetErrorCode() const noexcept { return errorCode; }
    const std::string& GetMessage() const noexcept { return message; }
    const std::string& GetTraceback() const noexcept { return traceback; }
    // The message, "\nTraceback:\n" and the traceback.
    std::string GetDescription() const;

    const char* what() const noexcept override { return message.c_str(); }

    // "[0x%x:%d - %s]" with the code and the system's text for it.
    static std::string SystemErrorMessage(std::int32_t systemErrorCode);

private:
    std::int32_t errorCode;
    std::string message;
    std::string traceback;
};

// Raises the kit exception with a printf-style message.
[[noreturn]] void ThrowException(const SourceLocation& where, std::int32_t errorCode,
                                 const char* format, ...) UTILS_PRINTF_FORMAT(3, 4);

// Raises the kit exception for a system error code, with the system's text.
[[noreturn]] void ThrowSystemError(const SourceLocation& where, std::int32_t systemErrorCode);

}  // namespace quennic::util
