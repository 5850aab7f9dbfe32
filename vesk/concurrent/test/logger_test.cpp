/*
 * Checks the logging path: logMessage writes one line through a given sink, prefixed by its level,
 * and rejects out-of-range levels. Constructing a ConcurrentException writes a debug line through
 * whichever sink is current at that moment. SinkCapture swaps that current sink for the scope of a
 * test and restores the default afterwards. The last test keeps the default sink and reads
 * standard error instead.
 */
#include <vesk/concurrent/logger.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include <vesk/concurrent/concurrent_exception.h>
#include <vesk/concurrent/job_queue.h>

#include "test_support.h"

namespace {

using namespace vesk::concurrent;
using concurrent_test::CapturingSink;
using concurrent_test::SinkCapture;

// Levels 0 to 4 each map to a nine-character prefix, for example "WARNING: " or "INFO   : "
// (padded), followed by the formatted text.
TEST(LogMessage, EachLevel_WritesItsNineCharacterPrefix) {
    const struct {
        int level;
        const char* line;
    } cases[] = {
        {0, "INFO   : n=7 text"}, {1, "DEBUG  : n=7 text"}, {2, "WARNING: n=7 text"},
        {3, "ERROR  : n=7 text"}, {4, "FATAL  : n=7 text"},
    };
    for (const auto& c : cases) {
        auto sink = std::make_shared<CapturingSink>();
        // The format is printf-style, so "n=%d %s" with 7 and "text" becomes "n=7 text".
        logMessage(sink, c.level, "n=%d %s", 7, "text");
        EXPECT_EQ(sink->lines(), std::vector<std::string>{c.line}) << "level " << c.level;
    }
}

TEST(LogMessage, LevelOutsideRange_ThrowsOnlyWhenSinkExists) {
    auto sink = std::make_shared<CapturingSink>();
    // 5 is one above the highest level (4) and -1 is one below the lowest (0); both must throw and
    // write nothing.
    for (const int level : {5, -1}) {
        try {
            logMessage(sink, level, "x");
            ADD_FAILURE() << "level " << level << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Invalid Log Level");
        }
    }
    EXPECT_TRUE(sink->lines().empty());

    // The shared_ptr is a temporary, so this weak_ptr has already expired; with no sink to write
    // to, even level 5 does not throw.
    std::weak_ptr<LoggerSink> gone = std::make_shared<CapturingSink>();
    EXPECT_NO_THROW(logMessage(gone, 5, "x"));
}

TEST(ConcurrentException, Construction_LogsDebugLineEvenWhenCaught) {
    SinkCapture capture;
    try {
        throw ConcurrentException("boom");
    } catch (const ConcurrentException& e) {
        EXPECT_STREQ(e.what(), "boom");
    }
    // Unlike the lines in the first test, this expected line ends in a newline.
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"DEBUG  : ConcurrentException: boom\n"});
}

// A queue that holds one waiting job refuses the next.
void refuseOneEnqueue() {
    // The queue is activated but never started, so the first job stays waiting and fills the limit
    // of 1; the second enqueue then exceeds it and is refused.
    JobQueue queue(StartupState::activated, ExecutorBackend::pool);
    queue.setLimit(LimitType::maxEnqueuedJobs, 1);
    ASSERT_TRUE(queue.enqueue([](bool) {}, "waits"));
    ASSERT_FALSE(queue.enqueue([](bool) {}, "refused"));
}

TEST(LoggerSink, RefusedEnqueue_WritesDebugLineThroughCurrentSink) {
    SinkCapture capture;
    refuseOneEnqueue();
    EXPECT_EQ(capture.lines(),
              std::vector<std::string>{"DEBUG  : ConcurrentException: Failed to enqueue job, as "
                                       "enqueuedJobs list exceeded its limit.\n"});
}

TEST(LoggerSink, DefaultSink_WritesRecordAndEmptyLineToStandardError) {
    ASSERT_FALSE(defaultLoggerSink().expired());
    // Locking the default sink twice gives the same object, so only one default sink exists.
    EXPECT_EQ(defaultLoggerSink().lock(), defaultLoggerSink().lock()) << "one default sink";
    EXPECT_EQ(currentLoggerSink().lock(), defaultLoggerSink().lock()) << "current at start-up";

    testing::internal::CaptureStderr();
    refuseOneEnqueue();
    std::string text = testing::internal::GetCapturedStderr();
    // Standard error is a text stream on Windows: each newline may arrive as CR LF.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    // The default sink writes the record and then an empty line, which is why the text ends in
    // "\n\n".
    EXPECT_EQ(text,
              "DEBUG  : ConcurrentException: Failed to enqueue job, as enqueuedJobs list exceeded "
              "its limit.\n\n");
}

}  // namespace
