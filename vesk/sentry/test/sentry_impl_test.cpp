/*
 * Tests impl, which decides whether a simple event reaches the SDK. It checks the client,
 * initialisation, opt-in, the sentry_disabled flag and a sampling roll, and runs the extra context
 * providers on named worker threads. It then captures the event, hands its JSON to an event hook,
 * or queues it until initialisation. The fixture compares the SDK's live object count between
 * SetUp and TearDown, so a leaked value or scope fails the test. It also records every thread name
 * so tests can count workers. ready() gives an impl whose zero bounds send every non-debug event,
 * and drops() reduces the log to the lines that explain a dropped event.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <utils/thread_name.h>
#include <vesk/sentry/sentry_impl.h>
#include <vesk/sentry_sdk/event_record.h>
#include <vesk/util/feature_flag_keys.h>
#include <vesk/util/feature_flags.h>

#include <nollard/testing/log_capture.h>

#include "engine_at_low_optimisation.h"

namespace {

using namespace vesk::crash_reporting::sentry;
using namespace std::chrono_literals;

// Only its address is used, as the client pointer.
int g_client = 0;

// Guards g_thread_names, which worker threads append to while the test reads it.
std::mutex g_names_mutex;
std::vector<std::string> g_thread_names;

void record_thread_name(const std::string& name) {
    std::lock_guard<std::mutex> lock(g_names_mutex);
    g_thread_names.push_back(name);
}

// Counts the names given to extra context worker threads; each new worker adds one.
std::size_t worker_threads_named() {
    std::lock_guard<std::mutex> lock(g_names_mutex);
    return static_cast<std::size_t>(
        std::count(g_thread_names.begin(), g_thread_names.end(), "Sentry Extra Json Appending"));
}

// The logger name that drop lines carry, used to build the expected log text.
const char* const k_send = "vesk::crash_reporting::sentry::impl::_send_event";

class SentryImplTest : public ::testing::Test {
protected:
    void SetUp() override {
        vesk::sentry_sdk::reset_record();
        // Taken after reset_record, so TearDown compares against what existed before this test.
        baseline_ = vesk::sentry_sdk::live_objects();
        {
            std::lock_guard<std::mutex> lock(g_names_mutex);
            g_thread_names.clear();
        }
        // Installed before impl is made, so every thread it names is recorded; TearDown removes
        // the recorder again.
        utils::set_thread_name_recorder(&record_thread_name);
        impl_ = std::make_unique<impl>();
    }
    void TearDown() override {
        // impl is destroyed before the leak count, so whatever its destructor releases counts as
        // freed.
        impl_.reset();
        vesk::sentry_sdk::reset_record();
        utils::set_thread_name_recorder(nullptr);
        EXPECT_EQ(vesk::sentry_sdk::live_objects(), baseline_) << "a value or scope was leaked";
    }

    // A wrapper that sends everything but debug events.
    impl& ready() {
        impl_->set_client(&g_client);
        impl_->set_initialized(true);
        impl_->set_opted_in(true);
        impl_->set_release("nollard@1.2.3");
        EXPECT_TRUE(impl_->set_sampling_bounds(0.0, 0.0));
        return *impl_;
    }

    void send(int level, const std::string& message = "m") {
        // No details, extra value, attachments or tags, so only the level and the message vary.
        impl_->simple_event(level, "trans", message, "", nullptr, {}, {});
    }

    // Parses each captured event's JSON text so tests can index its fields.
    static std::vector<nlohmann::json> captured() {
        std::vector<nlohmann::json> events;
        for (const auto& event : vesk::sentry_sdk::captured_events()) {
            events.push_back(nlohmann::json::parse(event.json));
        }
        return events;
    }

    // The log without the simple-event records. Logged texts end with their
    // own "\n", so each record is followed by an empty line.
    std::string drops() const {
        // Worked example: for the text "info|x|Sentry simple event error t - m\n\ninfo|y|Sentry
        // roll 1.000 > 0.100 - not sending.\n\n", the first line and the blank after it are
        // skipped, and the roll line and its blank are kept.
        const std::string text = log_.text();
        std::string kept;
        std::size_t start = 0;
        bool skip_empty = false;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            // end is one past the newline, so each line keeps its "\n" and a blank line is exactly
            // "\n"; a last piece without a newline runs to the end.
            end = end == std::string::npos ? text.size() : end + 1;
            const std::string line = text.substr(start, end - start);
            start = end;
            if (line.find("|Sentry simple event ") != std::string::npos) {
                skip_empty = true;
                continue;
            }
            // Only the blank line right after a skipped record is removed; blanks after kept lines
            // stay, which is why expected drop texts end in "\n\n".
            if (skip_empty && line == "\n") {
                skip_empty = false;
                continue;
            }
            skip_empty = false;
            kept += line;
        }
        return kept;
    }

    nollard::testing::log_capture log_;
    std::unique_ptr<impl> impl_;

private:
    std::size_t baseline_ = 0;
};

TEST_F(SentryImplTest, SentEvent_CarriesTheAnonymisedMessageTransactionAndRelease) {
    // The path up to the semicolon is replaced by a hashed token, and the semicolon stays.
    ready().simple_event(2, "purple_screen", "hang in C:\\a\\b.txt;", "", nullptr, {}, {});

    const auto events = captured();
    ASSERT_EQ(events.size(), 1u);
    const nlohmann::json& event = events[0];
    EXPECT_EQ(event["level"], "error");
    EXPECT_EQ(event["logger"], "sentry_singleton");
    EXPECT_EQ(event["message"]["formatted"], "hang in path#ff2f5eaf40a044cf;");
    EXPECT_EQ(event["transaction"], "purple_screen");
    EXPECT_EQ(event["release"], "nollard@1.2.3");
    EXPECT_FALSE(event["stacktrace"]["frames"].empty());
    // The log holds only the simple event record; a roll of zero passes, so no roll line appears.
    EXPECT_EQ(log_.text(),
              "info|vesk::crash_reporting::sentry::impl::simple_event|Sentry simple event error "
              "purple_screen - hang in path#ff2f5eaf40a044cf;\n\n");
}

TEST_F(SentryImplTest, NullClient_DropsSilentlyBeforeTheProviders) {
    std::atomic<int> provider_runs{0};
    // The provider counts its runs, which shows whether the event got as far as the extras.
    impl_->add_extra_context_provider("p", [&provider_runs] {
        ++provider_runs;
        return nlohmann::json(1);
    });
    impl_->set_initialized(true);
    impl_->set_opted_in(true);
    ASSERT_TRUE(impl_->set_sampling_bounds(0.0, 0.0));

    // Fatal level, so sampling cannot be what drops the event.
    send(3);

    EXPECT_TRUE(captured().empty());
    EXPECT_EQ(provider_runs.load(), 0);
    EXPECT_EQ(drops(), "");
}

TEST_F(SentryImplTest, BeforeInitialisation_TheEleventhEventPushesOutTheFirst) {
    std::atomic<int> provider_runs{0};
    impl_->add_extra_context_provider("p", [&provider_runs] {
        ++provider_runs;
        return nlohmann::json(1);
    });
    // ready() opens every gate, then initialisation is cleared, so events are queued rather than
    // sent.
    ready().set_initialized(false);

    // Eleven events, 0 to 10, go into a queue that holds ten: event 0 is pushed out, which leaves
    // 1 to 10.
    for (int i = 0; i <= 10; ++i) {
        send(3, "event " + std::to_string(i));
    }

    const std::vector<std::string> pending = impl_->pending_events();
    ASSERT_EQ(pending.size(), 10u);
    EXPECT_EQ(nlohmann::json::parse(pending.front())["message"]["formatted"], "event 1");
    EXPECT_EQ(nlohmann::json::parse(pending.back())["message"]["formatted"], "event 10");
    EXPECT_TRUE(captured().empty());
    EXPECT_EQ(provider_runs.load(), 11) << "providers run for queued events too";
    EXPECT_EQ(drops(), "");
}

TEST_F(SentryImplTest, DebugAndUnknownLevels_RollOneAndAreDropped) {
    ready();
    // Level -1 is debug and 7 has no name; both roll 1.000, above 0.100, so each is dropped with
    // one roll line.
    send(-1);
    send(7);

    EXPECT_TRUE(captured().empty());
    const std::string line =
        std::string("info|") + k_send + "|Sentry roll 1.000 > 0.100 - not sending.\n\n";
    EXPECT_EQ(drops(), line + line);
    EXPECT_NE(log_.text().find("Sentry simple event unknown trans - m"), std::string::npos);
}

TEST_F(SentryImplTest, Fatal_IsNeverSampledOut) {
    // These bounds give rolls above 0.100, so the error at level 2 is dropped while the fatal at
    // level 3 is still sent.
    ASSERT_TRUE(ready().set_sampling_bounds(0.5, 1.0));
    send(3);
    send(2);

    const auto events = captured();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["level"], "fatal");
}

TEST_F(SentryImplTest, SeededWarningRolls_FollowTheEngine) {
    // Rolls of seed 42 with bounds [0, 1), from an independent MT19937:
    // 0.375 0.951 0.732 0.599 0.156 0.156 0.058.
    ASSERT_TRUE(ready().set_sampling_bounds(0.0, 1.0));
    // A fixed seed makes the rolls the same on every run.
    impl_->seed_sampling(42);
    for (int i = 0; i < 7; ++i) {
        send(1, "w" + std::to_string(i));
    }

    const auto events = captured();
    // Only the seventh roll, 0.058, is at most 0.100, so only w6 is sent; each of the six others
    // logs a roll line to three decimals.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["message"]["formatted"], "w6");
    std::string expected;
    for (const char* roll : {"0.375", "0.951", "0.732", "0.599", "0.156", "0.156"}) {
        expected +=
            std::string("info|") + k_send + "|Sentry roll " + roll + " > 0.100 - not sending.\n\n";
    }
    EXPECT_EQ(drops(), expected);
}

TEST_F(SentryImplTest, SeededRolls_AcrossAnEngineRefill_WithTheEngineBuiltAtAnotherLevel) {
    // The program holds the engine's code of a unit built at -O1; its check
    // value, the 10000th output of the default seed, shows that code sound.
    using vesk::crash_reporting::sentry::testing::engine_output_at_low_optimisation;
    ASSERT_EQ(engine_output_at_low_optimisation(5489u, 9999u), 4123659995u);

    // 320 rolls take 640 outputs: the engine fills its 624 words of state at
    // the first roll and again at roll 312.
    ASSERT_TRUE(ready().set_sampling_bounds(0.0, 1.0));
    impl_->seed_sampling(42);
    for (int i = 0; i < 320; ++i) {
        send(2, std::to_string(i));
    }

    // The rolls of seed 42 at most the threshold, from an independent MT19937.
    const std::vector<int> expected = {6,   10,  29,  32,  37,  42,  56,  58,  68,  72,
                                       77,  83,  98,  100, 109, 128, 145, 148, 164, 168,
                                       171, 190, 201, 205, 208, 222, 237, 244, 259, 283,
                                       285, 290, 291, 299, 300, 311, 312};
    // Messages are the indexes 0 to 319, so sent lists the indexes whose roll passed, in order;
    // index 312 is the roll that starts from the refilled state.
    std::vector<int> sent;
    for (const auto& event : captured()) {
        sent.push_back(std::stoi(event["message"]["formatted"].get<std::string>()));
    }
    EXPECT_EQ(sent, expected);
}

TEST_F(SentryImplTest, InfoRolls_AreTenTimesTheDraw) {
    // Seed 7 draws 0.0763 0.7799 0.4384 0.7235; with bounds [0, 0.02) the
    // info rolls are 0.0153 0.156 0.0877 0.145.
    ASSERT_TRUE(ready().set_sampling_bounds(0.0, 0.02));
    // Seed 7 makes the four draws fixed.
    impl_->seed_sampling(7);
    for (int i = 0; i < 4; ++i) {
        send(0, "i" + std::to_string(i));
    }

    const auto events = captured();
    // Worked example: 0.0763 scaled into [0, 0.02) is 0.00153, and ten times that is 0.0153, at
    // most 0.100, so i0 is sent. 0.7799 gives 0.156 and is dropped, 0.4384 gives 0.0877 and i2 is
    // sent, and i3 at 0.145 is dropped.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["message"]["formatted"], "i0");
    EXPECT_EQ(events[1]["message"]["formatted"], "i2");
    EXPECT_NE(drops().find("Sentry roll 0.156 > 0.100"), std::string::npos) << drops();
}

TEST_F(SentryImplTest, RollEqualToTheThreshold_IsSentAndAboveIsNot) {
    // The threshold is a float widened to double, so equal bounds force a roll of exactly that
    // value.
    const double threshold = static_cast<double>(0.1f);
    ASSERT_TRUE(ready().set_sampling_bounds(threshold, threshold));
    send(2, "equal");
    // The next double above the threshold still prints as 0.100 but exceeds it, so only this event
    // is dropped.
    const double above = std::nextafter(threshold, 1.0);
    ASSERT_TRUE(impl_->set_sampling_bounds(above, above));
    send(2, "above");

    const auto events = captured();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["message"]["formatted"], "equal");
    EXPECT_EQ(drops(),
              std::string("info|") + k_send + "|Sentry roll 0.100 > 0.100 - not sending.\n\n");
}

// Bounds must be ordered and finite; equal bounds are accepted.
TEST_F(SentryImplTest, SamplingBounds_ReversedOrNotFinite_AreRefused) {
    EXPECT_FALSE(impl_->set_sampling_bounds(0.5, 0.4));
    EXPECT_FALSE(impl_->set_sampling_bounds(0.0, std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(impl_->set_sampling_bounds(std::numeric_limits<double>::quiet_NaN(), 1.0));
    EXPECT_TRUE(impl_->set_sampling_bounds(0.0, 0.0));
}

TEST_F(SentryImplTest, NotOptedIn_DroppedWithItsText) {
    // With opt-in cleared, the drop is logged with its own text and no roll line.
    ready().set_opted_in(false);
    send(3);

    EXPECT_TRUE(captured().empty());
    EXPECT_EQ(drops(), std::string("info|") + k_send +
                           "|Sentry not opted in, not sending Sentry event.\n\n");
}

TEST_F(SentryImplTest, SentryDisabledFlag_DropsWithItsTextAndOffSends) {
    vesk::util::feature_flags::features flags;
    // The event is dropped only while sentry_disabled is true; an unset key behaves like false.
    ready().set_feature_flags(&flags);
    send(3, "flag unset");
    flags.set(vesk::util::feature_flags::keys::sentry_disabled, true);
    send(3, "flag on");
    flags.set(vesk::util::feature_flags::keys::sentry_disabled, false);
    send(3, "flag off");

    const auto events = captured();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["message"]["formatted"], "flag unset");
    EXPECT_EQ(events[1]["message"]["formatted"], "flag off");
    EXPECT_EQ(drops(), std::string("info|") + k_send +
                           "|Sentry disabled through feature flag, not sending Sentry event.\n\n");
    // The flag is queried once per send, and there are three sends.
    EXPECT_EQ(flags.query_count(vesk::util::feature_flags::keys::sentry_disabled), 3u);
}

TEST_F(SentryImplTest, EventHook_GetsTheJsonAndNothingIsCaptured) {
    std::vector<std::string> hooked;
    // The value holds a UTF-8 é, which the hook must receive as raw bytes, not escaped.
    ready().add_extra_context_provider("device", [] {
        return nlohmann::json{{"name", "Maus \xc3\xa9"}};
    });
    // With a hook set, events go to it as JSON text instead of to the SDK capture.
    impl_->set_event_hook([&hooked](const char* json) { hooked.emplace_back(json); });
    send(2, "hooked");

    EXPECT_TRUE(captured().empty());
    // One event gives two hook calls: first the provider's value, then the whole event.
    ASSERT_EQ(hooked.size(), 2u);
    EXPECT_EQ(hooked[0], "{\"name\":\"Maus \xc3\xa9\"}") << "the provider's value, unescaped";
    const nlohmann::json event = nlohmann::json::parse(hooked[1]);
    EXPECT_EQ(event["message"]["formatted"], "hooked");
    EXPECT_EQ(event["transaction"], "trans");
    EXPECT_FALSE(event["stacktrace"]["frames"].empty());
}

TEST_F(SentryImplTest, TagsAndExtra_PresentAtCaptureAndGoneAfterwards) {
    ready().add_extra_context_provider("ctx", [] { return nlohmann::json{{"v", 2}}; });
    // details names the extra key under which the given value is attached to this event.
    impl_->simple_event(2, "t", "m", "details", nlohmann::json{{"n", 1}}, {},
                        {{"b", "2"}, {"a", "1"}});

    const auto events = captured();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["tags"], (nlohmann::json{{"a", "1"}, {"b", "2"}}));
    EXPECT_EQ(events[0]["extra"], (nlohmann::json{{"ctx", {{"v", 2}}}, {"details", {{"n", 1}}}}));
    // The tags and the details extra are cleared after capture; the provider's extra remains set.
    EXPECT_TRUE(vesk::sentry_sdk::global_tags().empty());
    EXPECT_EQ(vesk::sentry_sdk::global_extras(),
              (std::map<std::string, std::string>{{"ctx", R"({"v":2})"}}))
        << "only the provider's extra stays";
}

TEST_F(SentryImplTest, ExtraWithEmptyKeyOrNullValue_IsNotSet) {
    // First an empty key with a value, then a key with a null value; neither adds an extra.
    ready().simple_event(2, "t", "m", "", nlohmann::json(1), {}, {});
    impl_->simple_event(2, "t", "m", "k", nullptr, {}, {});

    const auto events = captured();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(events[0].contains("extra"));
    EXPECT_FALSE(events[1].contains("extra"));
}

TEST_F(SentryImplTest, Attachments_GoInOneLocalScope) {
#ifdef _WIN32
    // On Windows the path is wide text; both forms must reach the SDK as the same UTF-8 bytes.
    const std::vector<attachment_path> files = {attachment_path(L"C:\\dumps\\d\u00e9j\u00e0.dmp"),
                                                attachment_path("C:\\logs\\a.zip")};
#else
    const std::vector<attachment_path> files = {
        attachment_path("C:\\dumps\\d\xc3\xa9j\xc3\xa0.dmp"), attachment_path("C:\\logs\\a.zip")};
#endif
    ready().simple_event(2, "t", "with files", "", nullptr, files, {});
    impl_->simple_event(2, "t", "without", "", nullptr, {}, {});

    const auto events = vesk::sentry_sdk::captured_events();
    ASSERT_EQ(events.size(), 2u);
    // Only the event with files is captured inside a local scope.
    EXPECT_TRUE(events[0].with_scope);
    EXPECT_EQ(events[0].attachments,
              (std::vector<std::string>{"C:\\dumps\\d\xc3\xa9j\xc3\xa0.dmp", "C:\\logs\\a.zip"}));
    EXPECT_FALSE(events[1].with_scope);
    EXPECT_EQ(impl_->get_local_scope_from_attachments({}), nullptr);
}

TEST_F(SentryImplTest, Provider_ValueStaysAsExtraAfterTheEvent) {
    ready().add_extra_context_provider("p", [] { return nlohmann::json{{"n", 1}}; });
    send(2);

    EXPECT_EQ(vesk::sentry_sdk::global_extras(),
              (std::map<std::string, std::string>{{"p", R"({"n":1})"}}));
    // One provider run uses exactly one named worker thread.
    EXPECT_EQ(worker_threads_named(), 1u);
}

TEST_F(SentryImplTest, QuickProvider_IsNeverSkippedByTheNextReport) {
    std::vector<std::string> hooked;
    ready().add_extra_context_provider("quick", [] { return nlohmann::json(7); });
    impl_->set_event_hook([&hooked](const char* json) { hooked.emplace_back(json); });
    // Twenty reports in a row: a provider that answers in time must give its value in each report.
    for (int i = 0; i < 20; ++i) {
        send(2);
    }

    ASSERT_EQ(hooked.size(), 40u);
    for (std::size_t i = 0; i < hooked.size(); i += 2) {
        // Even indexes hold the provider's value and odd ones the event.
        EXPECT_EQ(hooked[i], "7") << "report " << i / 2;
    }
}

TEST_F(SentryImplTest, Providers_ThatFail_GiveTheirErrorObjects) {
    ready().add_extra_context_provider(
        "throws", []() -> nlohmann::json { throw std::runtime_error("boom"); });
    impl_->add_extra_context_provider("odd", []() -> nlohmann::json { throw 42; });
    send(2);

    EXPECT_EQ(
        vesk::sentry_sdk::global_extras(),
        (std::map<std::string, std::string>{{"odd", R"({"error":"exception","what":"unknown"})"},
                                            {"throws", R"({"error":"exception","what":"boom"})"}}));
    // Each failure is stored as that provider's extra.
    EXPECT_EQ(captured().size(), 1u) << "the event goes on";
}

TEST_F(SentryImplTest, SlowProvider_TimesOutAfterASecondAndIsSkippedWhilePending) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ready().add_extra_context_provider("slow", [released] {
        // Blocks until released, for up to five seconds, so the one-second limit expires first.
        released.wait_for(5s);
        return nlohmann::json("late");
    });

    auto start = std::chrono::steady_clock::now();
    send(2, "first");
    const auto first = std::chrono::steady_clock::now() - start;
    EXPECT_GE(first, 900ms);
    EXPECT_LT(first, 4s);
    EXPECT_EQ(vesk::sentry_sdk::global_extras().at("slow"), R"({"error":"timeout"})");
    // After the timeout, the provider's worker is still running.
    ASSERT_TRUE(impl_->extra_context_running("slow"));

    start = std::chrono::steady_clock::now();
    send(2, "second");
    const auto second = std::chrono::steady_clock::now() - start;
    EXPECT_LT(second, 500ms) << "a pending provider must not be waited for again";
    EXPECT_EQ(vesk::sentry_sdk::global_extras().at("slow"), R"({"error":"timeout"})");
    EXPECT_EQ(worker_threads_named(), 1u) << "no second worker for a pending provider";
    EXPECT_EQ(captured().size(), 2u);

    release.set_value();
    // Polls for up to ten seconds for the worker to finish after release.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (impl_->extra_context_running("slow") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_FALSE(impl_->extra_context_running("slow"));
    // Once released, the provider's "late" answer replaces the timeout object.
    send(2, "third");
    EXPECT_EQ(vesk::sentry_sdk::global_extras().at("slow"), R"("late")");
}

}  // namespace
