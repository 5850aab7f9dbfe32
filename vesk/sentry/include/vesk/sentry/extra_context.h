#pragma once

#include <chrono>
#include <functional>
#include <future>

#include <nlohmann/json.hpp>

namespace vesk::crash_reporting::sentry {

// Gives one extra context value for crash reports; reports failure by
// throwing. Runs on a thread of its own, so it must not rely on the caller's
// thread or locks.
using extra_context_provider = std::function<nlohmann::json()>;

// How long a report waits for one provider.
constexpr std::chrono::milliseconds k_extra_context_limit{1000};

// The name of the thread that runs extra_context_worker.
constexpr const char* k_extra_context_thread_name = "Sentry Extra Json Appending";

// Runs a copy of provider on a thread of its own and fulfils promise with its
// value once it is there, or after limit with {"error": "timeout"}. A provider
// that throws gives {"error": "exception", "what": <its text>} ("unknown" for
// an exception outside the standard family), and so does a provider thread
// that cannot be started. Returns only after a late provider has finished:
// run it on a thread of its own. Never throws.
void extra_context_worker(std::promise<nlohmann::json> promise, extra_context_provider provider,
                          std::chrono::milliseconds limit = k_extra_context_limit) noexcept;

// The result objects of a provider that failed.
nlohmann::json extra_context_timeout();
nlohmann::json extra_context_exception(const char* what);

}  // namespace vesk::crash_reporting::sentry
