#include <vesk/util/default_log.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/sink.h>
#include <spdlog/spdlog.h>

namespace {

// Counts the lines that reach it, from any thread.
class counting_sink : public spdlog::sinks::sink {
public:
    void log(const spdlog::details::log_msg&) override { count_.fetch_add(1); }
    void flush() override {}
    void set_pattern(const std::string&) override {}
    void set_formatter(std::unique_ptr<spdlog::formatter>) override {}
    long count() const { return count_.load(); }

private:
    std::atomic<long> count_{0};
};

std::shared_ptr<spdlog::logger> logger_over(const std::shared_ptr<counting_sink>& sink) {
    return std::make_shared<spdlog::logger>("replaced", sink);
}

#if defined(__SANITIZE_THREAD__)
// The logging library is linked prebuilt, without ThreadSanitizer: it does
// not see the library's reference counting, and a logger freed by the last
// call using it would look like a race with the library's own reads. Under
// it the test keeps the loggers it replaced; elsewhere they are freed as in
// the program, where AddressSanitizer sees a logger used after it was freed.
constexpr bool k_keep_replaced_loggers = true;
#else
constexpr bool k_keep_replaced_loggers = false;
#endif

TEST(DefaultLog, LoggerReplacedWhileThreadsLog_EveryLineReachesALiveLogger) {
    const auto previous = spdlog::default_logger();
    const auto sink = std::make_shared<counting_sink>();
    spdlog::set_default_logger(logger_over(sink));

    constexpr int k_threads = 2;
    constexpr int k_lines = 3000;
    std::atomic<bool> go{false};
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < k_threads; ++t) {
        threads.emplace_back([&] {
            while (!go.load()) {
                std::this_thread::yield();
            }
            for (int i = 0; i < k_lines; ++i) {
                VESK_DEFAULT_LOG(spdlog::level::info, "DefaultLog.worker", "a line");
            }
            done.fetch_add(1);
        });
    }
    go.store(true);
    // Replaces the default logger as start-up does, again and again, while
    // the threads log: each replacement frees the logger it replaces unless
    // a call still uses it.
    std::vector<std::shared_ptr<spdlog::logger>> replaced;
    long replacements = 0;
    while (done.load() < k_threads) {
        if (k_keep_replaced_loggers) {
            replaced.push_back(spdlog::default_logger());
        }
        spdlog::set_default_logger(logger_over(sink));
        ++replacements;
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    spdlog::set_default_logger(previous);

    EXPECT_GT(replacements, 0);
    EXPECT_EQ(sink->count(), static_cast<long>(k_threads) * k_lines)
        << "every line goes to one of the loggers, none is lost or written to a freed one";
}

}  // namespace
