#include "quiet_log.h"

#include <vesk/concurrent/logger.h>

namespace vesk::concurrent::impl {

void logQuietly(int level, const char* text, const char* detail, const char* suffix) noexcept {
    try {
        logMessage(currentLoggerSink(), level, "%s%s%s", text, detail, suffix);
    } catch (...) {
        // Nothing else can report it; the caller must go on regardless.
    }
}

}  // namespace vesk::concurrent::impl
