#pragma once

#include <memory>
#include <string>

namespace vesk::concurrent {

// Where the job-queue library writes its own log lines. The library does not
// use the program's general logger: its lines go to the current sink, which is
// the default sink (standard error) unless a caller replaces it.
class LoggerSink {
public:
    virtual ~LoggerSink() = default;
    // One finished line: the level prefix and the formatted text.
    virtual void write(const std::string& line) = 0;
};

// Levels of logMessage; anything outside 0 to 4 is rejected.
enum LogLevel : int {
    logInfo = 0,
    logDebug = 1,
    logWarning = 2,
    logError = 3,
    logFatal = 4,
};

// The one default sink (standard error), created on the first call. It is
// never destroyed, so a queue torn down late at process exit still logs safely.
std::weak_ptr<LoggerSink> defaultLoggerSink();

// The sink every library log call goes through.
std::weak_ptr<LoggerSink> currentLoggerSink();
// Replaces the current sink (tests capture the library's lines this way). The
// caller keeps the sink alive; once it is gone, library log calls write nothing.
void setLoggerSink(std::weak_ptr<LoggerSink> sink);

// Formats printf-style and writes the level prefix followed by the text to the
// sink. Writes nothing when the sink is gone or the format cannot be measured.
// Throws std::runtime_error "Invalid Log Level" for a level outside 0 to 4, but
// only when the sink exists.
void logMessage(const std::weak_ptr<LoggerSink>& sink, int level, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

}  // namespace vesk::concurrent
