#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include <sentry.h>
#include <utils/non_copyable.h>
#include <vesk/sentry/extra_context.h>
#include <vesk/util/feature_flags.h>
#include <vesk/util/rw_lock.h>

#ifdef _WIN32
#include <vesk/filesystem/path.h>
#else
#include <filesystem>
#endif

namespace vesk::crash_reporting::sentry {

#ifdef _WIN32
using attachment_path = vesk::filesystem::path;
#else
// The filesystem wrapper is Windows-only; elsewhere attachments are named by
// standard paths.
using attachment_path = std::filesystem::path;
#endif

// Most events kept while the SDK is not initialised; an older one makes way.
constexpr std::size_t k_max_pending_events = 10;

// A sampled event is sent when its roll is at most this: the single-precision
// 0.1 widened to double (0.10000000149011612).
constexpr double k_sampling_threshold = static_cast<double>(0.1f);

// The logger name of every event.
constexpr const char* k_event_logger = "sentry_singleton";

// Turns reports into crash-report events and decides which are sent. Events
// are gated, in this order, by the client handle, the pending queue while
// the SDK is not initialised, sampling by level, the user's consent, the
// initialised flag and the feature flag "sentry_disabled"; with an event hook
// set, the hook gets the event's JSON instead of the SDK.
//
// Thread safety: every operation may be called from any thread. simple_event
// holds the lock exclusively for its whole send, including up to about a
// second per extra-context provider; the hook runs under it and must not call
// back into this object.
class impl : private utils::object_oriented::NonCopyable {
public:
    // Gets the JSON text of every event it intercepts and of every extra
    // context value.
    using event_hook = std::function<void(const char* json)>;

    impl();
    // Releases the events still pending.
    virtual ~impl();

    // Set-up, done by whoever sets the wrapper up. Until a client handle is
    // given every event is dropped. The defaults: not initialised, not opted
    // in, empty release, no flag set (so "sentry_disabled" counts as off),
    // sampling bounds [0, 1), the engine's default seed, no providers, no hook.
    void set_client(void* client);
    void set_initialized(bool initialized);
    void set_opted_in(bool opted_in);
    void set_release(const std::string& release);
    // The set is not owned and must outlive this object.
    void set_feature_flags(vesk::util::feature_flags::features* flags);
    // The uniform roll's range [low, high); refused (false, bounds unchanged)
    // unless both are finite and low <= high.
    [[nodiscard]] bool set_sampling_bounds(double low, double high);
    void seed_sampling(std::uint32_t seed);
    void add_extra_context_provider(const std::string& key, extra_context_provider provider);
    void set_event_hook(event_hook hook);

    // The JSON of the events waiting for initialisation, oldest first.
    std::vector<std::string> pending_events() const;
    // Whether the provider of key is still running from an earlier report.
    bool extra_context_running(const std::string& key) const;

    // Anonymises the message, builds the event (logger "sentry_singleton",
    // keys "transaction" and "release") and sends it through the gates. The
    // extra (when the key is not empty and the value not null) and the tags
    // are set globally for this send only.
    void simple_event(int level, const std::string& transaction, const std::string& message,
                      const std::string& extra_key, const nlohmann::json& extra_value,
                      const std::vector<attachment_path>& attachments,
                      const std::map<std::string, std::string>& tags);

    // A local scope with the files attached, or null when there are none.
    // A path that fails is logged and skipped.
    sentry_scope_t* get_local_scope_from_attachments(
        const std::vector<attachment_path>& attachments);

private:
    struct provider_entry {
        std::string key;
        extra_context_provider provider;
        // The flag of the latest run (null before the first): set while the
        // provider runs. Shared with the run's threads, which may outlive
        // this object.
        std::shared_ptr<std::atomic<bool>> running;
    };

    // Takes over the event's reference. Called with the lock held.
    void _send_event(int level, sentry_value_t event,
                     const std::vector<attachment_path>& attachments);
    // Sets the global extra of every provider. Called with the lock held.
    void append_extra_contexts();
    nlohmann::json gather_extra_context(provider_entry& entry);
    // Uniform in [0, 1): the first 32-bit draw as the high half, the second as
    // the low half, the top 53 bits of the two scaled by 2^-53.
    double canonical_draw();
    double sampling_roll(int level);

    void* client_ = nullptr;
    mutable vesk::util::rw_lock lock_;  // guards every other member
    bool initialized_ = false;
    std::deque<std::pair<int, sentry_value_t>> pending_;  // one reference each
    bool opted_in_ = false;
    std::vector<provider_entry> providers_;
    std::mt19937 engine_;
    double low_ = 0.0;
    double high_ = 1.0;
    event_hook event_hook_;
    std::string release_;
    vesk::util::feature_flags::features* flags_ = nullptr;
};

}  // namespace vesk::crash_reporting::sentry
