#pragma once

// Captures what goes through spdlog's default logger during one test, one
// line per message as "<level>|<function>|<text>".

#include <memory>
#include <mutex>
#include <string>

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

namespace quennic::testing {

class LogCapture {
public:
    LogCapture() : previous(spdlog::default_logger()), sink(std::make_shared<Sink>()) {
        // "\n" line ends on every platform (Windows' default is "\r\n").
        sink->set_formatter(std::make_unique<spdlog::pattern_formatter>(
            "%l|%!|%v", spdlog::pattern_time_type::local, "\n"));
        auto logger = std::make_shared<spdlog::logger>("capture", sink);
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    ~LogCapture() { spdlog::set_default_logger(previous); }

    // Safe while other threads log.
    std::string Text() const { return sink->Text(); }

private:
    class Sink : public spdlog::sinks::base_sink<std::mutex> {
    public:
        std::string Text() {
            std::lock_guard<std::mutex> hold(mutex_);
            return text;
        }

    protected:
        void sink_it_(const spdlog::details::log_msg& message) override {
            spdlog::memory_buf_t formatted;
            formatter_->format(message, formatted);
            text.append(formatted.data(), formatted.size());
        }
        void flush_() override {}

    private:
        std::string text;
    };

    std::shared_ptr<spdlog::logger> previous;
    std::shared_ptr<Sink> sink;
};

}  // namespace quennic::testing
