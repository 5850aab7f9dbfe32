/*
 * Writes each line to standard error, adds a newline and flushes so it appears at once.
 */
#include <vesk/concurrent/impl/logger_default_sink.h>

#include <cstdio>

namespace vesk::concurrent::impl {

void LoggerDefaultSink::write(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace vesk::concurrent::impl
