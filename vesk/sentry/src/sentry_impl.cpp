/*
 * Implements the reporter that turns a message into a Sentry event. simple_event anonymizes the
 * message, builds the event, and then holds the writer lock: it sets the release, puts the
 * caller's extra and tags into the SDK globals for this one event, and calls _send_event.
 * _send_event asks each extra-context provider on a detached worker thread and queues the event
 * while the reporter is not initialized, keeping a bounded number. It samples non-fatal levels,
 * adds the current stack, and checks opt-in and the feature flag. Finally it either hands the JSON
 * to the event hook or captures the event with a scope built from the attachments.
 */
#include <vesk/sentry/sentry_impl.h>

#include <cmath>
#include <exception>
#include <future>
#include <system_error>
#include <thread>

#include <utils/string_format.h>
#include <vesk/sentry/anonymize.h>
#include <vesk/sentry/message_format.h>
#include <vesk/sentry/sentry_value_conversion.h>
#include <vesk/util/feature_flag_keys.h>

#include "log.h"

namespace vesk::crash_reporting::sentry {
namespace {

// Owns one reference to an SDK value until it is handed on with release().
class owned_value : private utils::object_oriented::NonCopyable {
public:
    explicit owned_value(sentry_value_t value) noexcept : value_(value) {}
    // Drops whatever reference is still held; after release() that is the null value put in its
    // place.
    ~owned_value() { sentry_value_decref(value_); }

    sentry_value_t get() const noexcept { return value_; }
    sentry_value_t release() noexcept {
        const sentry_value_t value = value_;
        value_ = sentry_value_new_null();
        return value;
    }

private:
    sentry_value_t value_;
};

// Removes the global extra and tags of one event again, also when its send
// is left by an exception, so they never leak into the next event.
class event_globals : private utils::object_oriented::NonCopyable {
public:
    // The extra is set only for a nonempty key and a non-null value, and the destructor checks the
    // same flag, so it removes only what it set. Key and tags are kept by reference, so this
    // object must not outlive the arguments it was built from.
    event_globals(const std::string& extra_key, const nlohmann::json& extra_value,
                  const std::map<std::string, std::string>& tags)
        : extra_key_(extra_key),
          has_extra_(!extra_key.empty() && !extra_value.is_null()),
          tags_(tags) {
        if (has_extra_) {
            sentry_set_extra(extra_key_.c_str(), to_sentry_value(extra_value));
        }
        for (const auto& tag : tags_) {
            sentry_set_tag(tag.first.c_str(), tag.second.c_str());
        }
    }
    ~event_globals() {
        if (has_extra_) {
            sentry_remove_extra(extra_key_.c_str());
        }
        for (const auto& tag : tags_) {
            sentry_remove_tag(tag.first.c_str());
        }
    }

private:
    const std::string& extra_key_;
    const bool has_extra_;
    const std::map<std::string, std::string>& tags_;
};

// Clears a run's flag when the provider returns or throws.
class finished_flag : private utils::object_oriented::NonCopyable {
public:
    explicit finished_flag(std::atomic<bool>& flag) noexcept : flag_(flag) {}
    // Release store, paired with the acquire loads that read the flag in gather_extra_context and
    // extra_context_running.
    ~finished_flag() { flag_.store(false, std::memory_order_release); }

private:
    std::atomic<bool>& flag_;
};

std::string compact_json(const nlohmann::json& value) {
    // Compact output; invalid UTF-8 is replaced instead of throwing.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

impl::impl() = default;

impl::~impl() {
    // Each queued event still owns one reference, taken over in _send_event.
    for (auto& pending : pending_) {
        sentry_value_decref(pending.second);
    }
}

void impl::set_client(void* client) {
    vesk::util::writer_lock_guard guard(lock_);
    client_ = client;
}

void impl::set_initialized(bool initialized) {
    vesk::util::writer_lock_guard guard(lock_);
    initialized_ = initialized;
}

void impl::set_opted_in(bool opted_in) {
    vesk::util::writer_lock_guard guard(lock_);
    opted_in_ = opted_in;
}

void impl::set_release(const std::string& release) {
    vesk::util::writer_lock_guard guard(lock_);
    release_ = release;
}

void impl::set_feature_flags(vesk::util::feature_flags::features* flags) {
    vesk::util::writer_lock_guard guard(lock_);
    flags_ = flags;
}

bool impl::set_sampling_bounds(double low, double high) {
    // Rejects NaN, infinities and inverted bounds and keeps the old ones; equal bounds are
    // accepted and make every roll the same.
    if (!std::isfinite(low) || !std::isfinite(high) || low > high) {
        return false;
    }
    vesk::util::writer_lock_guard guard(lock_);
    low_ = low;
    high_ = high;
    return true;
}

void impl::seed_sampling(std::uint32_t seed) {
    vesk::util::writer_lock_guard guard(lock_);
    engine_.seed(seed);
}

void impl::add_extra_context_provider(const std::string& key, extra_context_provider provider) {
    // Built outside the lock. A null running pointer means the provider has never been started.
    provider_entry entry{key, std::move(provider), nullptr};
    vesk::util::writer_lock_guard guard(lock_);
    providers_.push_back(std::move(entry));
}

void impl::set_event_hook(event_hook hook) {
    vesk::util::writer_lock_guard guard(lock_);
    event_hook_ = std::move(hook);
}

std::vector<std::string> impl::pending_events() const {
    vesk::util::reader_lock_guard guard(lock_);
    std::vector<std::string> texts;
    for (const auto& pending : pending_) {
        char* json = sentry_value_to_json(pending.second);
        // Read under the reader lock; a failed serialisation becomes an empty string.
        texts.emplace_back(json != nullptr ? json : "");
        sentry_free(json);
    }
    return texts;
}

bool impl::extra_context_running(const std::string& key) const {
    vesk::util::reader_lock_guard guard(lock_);
    for (const auto& entry : providers_) {
        if (entry.key == key) {
            // The first entry with the key decides; a provider never started has no flag and
            // counts as not running.
            return entry.running && entry.running->load(std::memory_order_acquire);
        }
    }
    return false;
}

void impl::simple_event(int level, const std::string& transaction, const std::string& message,
                        const std::string& extra_key, const nlohmann::json& extra_value,
                        const std::vector<attachment_path>& attachments,
                        const std::map<std::string, std::string>& tags) {
    // Anonymized first, so neither the event nor the log line below carries the raw message.
    const std::string anonymized = anonymize(message);
    owned_value event(sentry_value_new_message_event(static_cast<sentry_level_t>(level),
                                                     k_event_logger, anonymized.c_str()));
    sentry_value_set_by_key(event.get(), "transaction",
                            sentry_value_new_string(transaction.c_str()));
    VESK_SENTRY_LOG(spdlog::level::info, "vesk::crash_reporting::sentry::impl::simple_event",
                    utils::string::format("Sentry simple event %s %s - %s\n", level_name(level),
                                          transaction.c_str(), anonymized.c_str()));

    // _send_event reads client_, the flags and the providers without locking, so it relies on this
    // lock. globals is declared after guard, so it is destroyed first and removes the extra and
    // tags while the lock is still held.
    vesk::util::writer_lock_guard guard(lock_);
    // The release text is read under the lock, since set-up may change it.
    sentry_value_set_by_key(event.get(), "release", sentry_value_new_string(release_.c_str()));
    const event_globals globals(extra_key, extra_value, tags);
    // The event's reference moves to _send_event, which owns it from then on.
    _send_event(level, event.release(), attachments);
}

void impl::_send_event(int level, sentry_value_t raw_event,
                       const std::vector<attachment_path>& attachments) {
    static const char* const function = "vesk::crash_reporting::sentry::impl::_send_event";
    // Every early return below frees the event unless it was handed on.
    owned_value event(raw_event);
    if (client_ == nullptr) {
        return;
    }
    // Runs for every event once a client is set, including one that is then queued or sampled out.
    // The extras it sets are not removed afterwards.
    append_extra_contexts();
    if (!initialized_) {
        pending_.emplace_back(level, event.get());
        event.release();
        // Only the newest k_max_pending_events stay queued: adding one more drops and frees the
        // oldest.
        if (pending_.size() > k_max_pending_events) {
            sentry_value_decref(pending_.front().second);
            pending_.pop_front();
        }
        return;
    }
    if (level != SENTRY_LEVEL_FATAL) {
        // Fatal events are never sampled. A roll above the threshold drops the event.
        const double roll = sampling_roll(level);
        if (roll > k_sampling_threshold) {
            VESK_SENTRY_LOG(spdlog::level::info, function,
                            utils::string::format("Sentry roll %.3f > %.3f - not sending.\n", roll,
                                                  k_sampling_threshold));
            return;
        }
    }
    // The stack is walked here, so the frames include this call path.
    sentry_value_set_stacktrace(event.get(), nullptr, 0);
    if (!opted_in_) {
        VESK_SENTRY_LOG(spdlog::level::info, function,
                        "Sentry not opted in, not sending Sentry event.\n");
        return;
    }
    if (!initialized_) {
        VESK_SENTRY_LOG(spdlog::level::warn, function,
                        "Sentry not initialized, not sending Sentry event.\n");
        return;
    }
    if (flags_ != nullptr &&
        flags_->is_enabled(vesk::util::feature_flags::keys::sentry_disabled, false)) {
        VESK_SENTRY_LOG(spdlog::level::info, function,
                        "Sentry disabled through feature flag, not sending Sentry event.\n");
        return;
    }
    // With a hook set, the event's JSON goes to the hook and is never captured. If the hook
    // throws, the text is freed first and owned_value frees the event.
    if (event_hook_) {
        char* json = sentry_value_to_json(event.get());
        if (json != nullptr) {
            try {
                event_hook_(json);
            } catch (...) {
                sentry_free(json);
                throw;
            }
            sentry_free(json);
        }
        return;
    }
    // No attachments means a null scope. The capture takes the event and the scope, so neither is
    // freed here.
    sentry_scope_t* scope = get_local_scope_from_attachments(attachments);
    sentry_capture_event_with_scope(event.release(), scope);
}

void impl::append_extra_contexts() {
    // Providers are asked one after another, each waited on in turn, all while simple_event holds
    // the writer lock. The hook receives each context's JSON before the event's.
    for (provider_entry& entry : providers_) {
        const nlohmann::json value = gather_extra_context(entry);
        sentry_set_extra(entry.key.c_str(), to_sentry_value(value));
        if (event_hook_) {
            event_hook_(compact_json(value).c_str());
        }
    }
}

nlohmann::json impl::gather_extra_context(provider_entry& entry) {
    // A provider still running from an earlier report is not started again:
    // each start costs two threads, and one that never returns would hold a
    // pair per report.
    if (entry.running && entry.running->load(std::memory_order_acquire)) {
        return extra_context_timeout();
    }
    // Each run has a flag of its own, so that a late worker of an earlier run
    // can never clear the flag of a later one.
    auto running = std::make_shared<std::atomic<bool>>(true);
    // Cleared as soon as the provider returns, before its value is handed on:
    // a provider that answered in time is never skipped by the next report.
    extra_context_provider provider = [provider = entry.provider, running] {
        const finished_flag finished(*running);
        return provider();
    };
    std::promise<nlohmann::json> promise;
    std::future<nlohmann::json> value = promise.get_future();
    entry.running = running;
    try {
        std::thread([promise = std::move(promise), provider = std::move(provider),
                     running]() mutable {
            extra_context_worker(std::move(promise), std::move(provider));
            // Also when the provider never ran (its thread could not start).
            running->store(false, std::memory_order_release);
        }).detach();
    } catch (const std::system_error& e) {
        running->store(false, std::memory_order_release);
        VESK_SENTRY_LOG(spdlog::level::err,
                        "vesk::crash_reporting::sentry::impl::append_extra_contexts",
                        utils::string::format("Could not start the extra context worker for %s: %s",
                                              entry.key.c_str(), e.what()));
        return extra_context_exception(e.what());
    }
    try {
        // The worker keeps the promise within about the limit, whatever the
        // provider does.
        return value.get();
    } catch (const std::exception& e) {
        // This also covers a broken promise, when the worker could not keep it, which arrives here
        // as a std::future_error.
        return extra_context_exception(e.what());
    }
}

double impl::canonical_draw() {
    // Two 32-bit draws form 64 bits. The top 53 bits times 2^-53 give a double in [0, 1); all bits
    // set gives 1 - 2^-53, never 1.
    const std::uint64_t high = static_cast<std::uint32_t>(engine_());
    const std::uint64_t low = static_cast<std::uint32_t>(engine_());
    const std::uint64_t bits = (high << 32) | low;
    return static_cast<double>(bits >> 11) * 0x1.0p-53;
}

double impl::sampling_roll(int level) {
    switch (level) {
        case SENTRY_LEVEL_INFO:
            // Info rolls are ten times larger, so they pass the threshold less often. With bounds
            // 0 to 1 and a draw of 0.05, info rolls 0.5 while warning and error roll 0.05.
            return (low_ + (high_ - low_) * canonical_draw()) * 10.0;
        case SENTRY_LEVEL_WARNING:
        case SENTRY_LEVEL_ERROR:
            return low_ + (high_ - low_) * canonical_draw();
        default:
            // Any other level, debug included, rolls 1.0 and is dropped if the threshold is below
            // 1.
            return 1.0;
    }
}

sentry_scope_t* impl::get_local_scope_from_attachments(
    const std::vector<attachment_path>& attachments) {
    // No attachments means no scope, and the capture then runs without one.
    if (attachments.empty()) {
        return nullptr;
    }
    sentry_scope_t* scope = sentry_local_scope_new();
    if (scope == nullptr) {
        return nullptr;
    }
    for (const attachment_path& path : attachments) {
        // Each attachment is tried on its own, so a path that throws on conversion is logged and
        // skipped while the rest are still attached.
        try {
#ifdef _WIN32
            const std::filesystem::path native = path.native();
            sentry_scope_attach_filew(scope, native.c_str());
#else
            sentry_scope_attach_file(scope, path.c_str());
#endif
        } catch (const std::exception& e) {
            VESK_SENTRY_LOG(spdlog::level::err,
                            "vesk::crash_reporting::sentry::impl::get_local_scope_from_attachments",
                            utils::string::format(
                                "An exception occurred while parsing attachments: %s.", e.what()));
        }
    }
    return scope;
}

}  // namespace vesk::crash_reporting::sentry
