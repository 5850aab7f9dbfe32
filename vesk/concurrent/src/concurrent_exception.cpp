/*
 * An exception that keeps a copy of its message and logs it at debug level to the current sink
 * when constructed.
 */
#include <vesk/concurrent/concurrent_exception.h>

#include <vesk/concurrent/logger.h>

namespace vesk::concurrent {

ConcurrentException::ConcurrentException(const std::string& message) : message_(message) {
    logMessage(currentLoggerSink(), logDebug, "ConcurrentException: %s\n", message_.c_str());
}

const char* ConcurrentException::what() const noexcept {
    return message_.c_str();
}

}  // namespace vesk::concurrent
