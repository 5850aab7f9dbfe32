#include <vesk/concurrent/logger.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <stdexcept>

#include <vesk/concurrent/impl/logger_default_sink.h>

namespace vesk::concurrent {
namespace {

// The current sink with the mutex that guards replacing it. Allocated once and
// never destroyed: queues may log from destructors that run after this
// translation unit's statics would otherwise be gone.
struct CurrentSink {
    std::mutex mutex;
    std::weak_ptr<LoggerSink> sink = defaultLoggerSink();
};

CurrentSink& currentSinkState() {
    static CurrentSink* const state = new CurrentSink();
    return *state;
}

// Filled at start-up, as the first library log call would otherwise do it
// lazily from whichever thread logs first.
[[maybe_unused]] const bool g_sinkReady = (currentSinkState(), true);

const char* levelPrefix(int level) {
    switch (level) {
        case logInfo:
            return "INFO   : ";
        case logDebug:
            return "DEBUG  : ";
        case logWarning:
            return "WARNING: ";
        case logError:
            return "ERROR  : ";
        case logFatal:
            return "FATAL  : ";
        default:
            throw std::runtime_error("Invalid Log Level");
    }
}

}  // namespace

std::weak_ptr<LoggerSink> defaultLoggerSink() {
    // Never destroyed, for the same reason as the current sink.
    static std::shared_ptr<LoggerSink>* const owner =
        new std::shared_ptr<LoggerSink>(std::make_shared<impl::LoggerDefaultSink>());
    return *owner;
}

std::weak_ptr<LoggerSink> currentLoggerSink() {
    CurrentSink& state = currentSinkState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.sink;
}

void setLoggerSink(std::weak_ptr<LoggerSink> sink) {
    CurrentSink& state = currentSinkState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.sink = std::move(sink);
}

void logMessage(const std::weak_ptr<LoggerSink>& sink, int level, const char* format, ...) {
    const std::shared_ptr<LoggerSink> target = sink.lock();
    if (!target || format == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    va_list measureArgs;
    va_copy(measureArgs, args);
    const int length = std::vsnprintf(nullptr, 0, format, measureArgs);
    va_end(measureArgs);
    if (length < 0) {
        va_end(args);
        return;
    }
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), format, args);
    va_end(args);
    text.resize(static_cast<std::size_t>(length));

    target->write(levelPrefix(level) + text);
}

}  // namespace vesk::concurrent
