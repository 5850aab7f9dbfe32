#pragma once

// For the scope of one test, spdlog's default logger fails every line the
// way an exhausted heap does: its sink throws std::bad_alloc and its error
// handler lets it through.

#include <memory>
#include <mutex>
#include <new>
#include <string>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

namespace nollard::testing {

class failing_logger {
public:
    failing_logger() : previous_(spdlog::default_logger()) {
        auto logger = std::make_shared<spdlog::logger>("failing", std::make_shared<sink>());
        // Every line reaches the sink, debug and trace ones too.
        logger->set_level(spdlog::level::trace);
        logger->set_error_handler([](const std::string&) { throw std::bad_alloc(); });
        spdlog::set_default_logger(logger);
    }
    failing_logger(const failing_logger&) = delete;
    failing_logger& operator=(const failing_logger&) = delete;
    ~failing_logger() { spdlog::set_default_logger(previous_); }

private:
    class sink : public spdlog::sinks::base_sink<std::mutex> {
    protected:
        void sink_it_(const spdlog::details::log_msg&) override { throw std::bad_alloc(); }
        void flush_() override {}
    };
    std::shared_ptr<spdlog::logger> previous_;
};

}  // namespace nollard::testing
