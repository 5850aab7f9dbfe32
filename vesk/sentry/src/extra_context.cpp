#include <vesk/sentry/extra_context.h>

#include <exception>

#include <utils/thread_name.h>

namespace vesk::crash_reporting::sentry {

nlohmann::json extra_context_timeout() {
    return {{"error", "timeout"}};
}

nlohmann::json extra_context_exception(const char* what) {
    return {{"error", "exception"}, {"what", what}};
}

void extra_context_worker(std::promise<nlohmann::json> promise, extra_context_provider provider,
                          std::chrono::milliseconds limit) noexcept {
    try {
        utils::set_current_thread_name(k_extra_context_thread_name);
        nlohmann::json result;
        // Declared before the try below: destroying an unfinished task waits
        // for the provider, which must happen only after the promise is kept.
        std::future<nlohmann::json> task;
        try {
            task = std::async(std::launch::async, provider);
            if (task.wait_until(std::chrono::steady_clock::now() + limit) ==
                std::future_status::ready) {
                result = task.get();
            } else {
                result = extra_context_timeout();
            }
        } catch (const std::exception& e) {
            result = extra_context_exception(e.what());
        } catch (...) {
            result = extra_context_exception("unknown");
        }
        promise.set_value(std::move(result));
    } catch (...) {
        // Only an allocation failure gets here; the waiting report then sees
        // a broken promise instead of a value.
    }
}

}  // namespace vesk::crash_reporting::sentry
