/*
 * Tests how a capture merges the SDK's global tags and extras, how a local scope records
 * attachments, and what a capture of a non-event does. Every test starts from reset_record. The
 * fixture compares the live-object count at teardown with its starting value, so a value or scope
 * that a capture fails to release makes the test fail.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sentry.h>
#include <vesk/sentry_sdk/event_record.h>

namespace {

using vesk::sentry_sdk::captured_events;

class SentryScopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        vesk::sentry_sdk::reset_record();
        // Taken after the reset, so the baseline reflects the emptied record.
        baseline_ = vesk::sentry_sdk::live_objects();
    }
    void TearDown() override {
        vesk::sentry_sdk::reset_record();
        EXPECT_EQ(vesk::sentry_sdk::live_objects(), baseline_) << "a value or scope was leaked";
    }

private:
    std::size_t baseline_ = 0;
};

// True when every byte of the id is zero, which is what the tests expect back from a capture that
// records nothing.
bool is_nil(const sentry_uuid_t& id) {
    for (char byte : id.bytes) {
        if (byte != 0) {
            return false;
        }
    }
    return true;
}

TEST_F(SentryScopeTest, Capture_MergesTheGlobalTagsAndExtrasAsTheyWereThen) {
    sentry_set_tag("t1", "v1");
    sentry_set_tag("t2", "v2");
    sentry_value_t extra = sentry_value_new_object();
    sentry_value_set_by_key(extra, "n", sentry_value_new_int32(3));
    sentry_set_extra("e", extra);

    // Tags and extras are read at capture time. Removing t1 and e afterwards leaves events[0]
    // unchanged, while the second capture sees only t2 and gets no extra key at all.
    const sentry_uuid_t id = sentry_capture_event_with_scope(
        sentry_value_new_message_event(SENTRY_LEVEL_ERROR, "lg", "msg"), nullptr);
    sentry_remove_tag("t1");
    sentry_remove_extra("e");
    sentry_capture_event_with_scope(sentry_value_new_message_event(SENTRY_LEVEL_INFO, "lg", "2"),
                                    nullptr);

    EXPECT_FALSE(is_nil(id));
    const auto events = captured_events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].json, R"({"level":"error","logger":"lg","message":{"formatted":"msg"},)"
                              R"("tags":{"t1":"v1","t2":"v2"},"extra":{"e":{"n":3}}})");
    // A null scope is recorded with with_scope false.
    EXPECT_FALSE(events[0].with_scope);
    EXPECT_EQ(events[1].json,
              R"({"level":"info","logger":"lg","message":{"formatted":"2"},"tags":{"t2":"v2"}})");
    // Removals show in the global state at once: only t2 is left, and the extras are empty.
    EXPECT_EQ(vesk::sentry_sdk::global_tags(), (std::map<std::string, std::string>{{"t2", "v2"}}));
    EXPECT_TRUE(vesk::sentry_sdk::global_extras().empty());
}

TEST_F(SentryScopeTest, EventsOwnTag_WinsOverTheGlobalOne) {
    sentry_set_tag("t", "global");
    sentry_value_t event = sentry_value_new_object();
    sentry_value_t tags = sentry_value_new_object();
    sentry_value_set_by_key(tags, "t", sentry_value_new_string("own"));
    sentry_value_set_by_key(event, "tags", tags);

    sentry_capture_event_with_scope(event, nullptr);

    const auto events = captured_events();
    ASSERT_EQ(events.size(), 1u);
    // The event's own tags object already holds key t, so the global value global is not written
    // over own.
    EXPECT_EQ(events[0].json, R"({"tags":{"t":"own"}})");
}

TEST_F(SentryScopeTest, SetExtraTwice_KeepsTheLaterValue) {
    sentry_set_extra("e", sentry_value_new_int32(1));
    sentry_set_extra("e", sentry_value_new_string("two"));

    // Extras are stored as JSON text, hence the quotes around two; the second set under the same
    // key replaces the first.
    EXPECT_EQ(vesk::sentry_sdk::global_extras(),
              (std::map<std::string, std::string>{{"e", R"("two")"}}));
}

TEST_F(SentryScopeTest, LocalScope_RecordsItsAttachmentsInOrder) {
    sentry_scope_t* scope = sentry_local_scope_new();
    ASSERT_NE(scope, nullptr);
    EXPECT_NE(sentry_scope_attach_file(scope, "/tmp/a.log"), nullptr);
#ifdef _WIN32
    EXPECT_NE(sentry_scope_attach_filew(scope, L"C:\\d\u00e9j\u00e0\\b.dmp"), nullptr);
#else
    // Both branches pass the same path, as UTF-16 on Windows and as UTF-8 bytes elsewhere; both
    // are expected back as UTF-8.
    EXPECT_NE(sentry_scope_attach_file(scope, "C:\\d\xc3\xa9j\xc3\xa0\\b.dmp"), nullptr);
#endif
    // A null path is refused with a null return and adds nothing, as the two-element list below
    // shows.
    EXPECT_EQ(sentry_scope_attach_file(scope, nullptr), nullptr);

    sentry_capture_event_with_scope(sentry_value_new_object(), scope);

    const auto events = captured_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].with_scope);
    EXPECT_EQ(events[0].attachments,
              (std::vector<std::string>{"/tmp/a.log", "C:\\d\xc3\xa9j\xc3\xa0\\b.dmp"}));
}

TEST_F(SentryScopeTest, CaptureOfANonEvent_RecordsNothingAndReleasesBoth) {
    // The scope is handed to the capture even though nothing gets recorded; the teardown leak
    // check confirms that both it and the string value are released.
    const sentry_uuid_t id =
        sentry_capture_event_with_scope(sentry_value_new_string("x"), sentry_local_scope_new());
    const sentry_uuid_t none = sentry_capture_event_with_scope(sentry_value_new_null(), nullptr);

    EXPECT_TRUE(is_nil(id));
    EXPECT_TRUE(is_nil(none));
    EXPECT_TRUE(captured_events().empty());
}

TEST_F(SentryScopeTest, ResetRecord_ForgetsEventsTagsAndExtras) {
    sentry_set_tag("t", "v");
    sentry_set_extra("e", sentry_value_new_bool(1));
    sentry_capture_event_with_scope(sentry_value_new_object(), nullptr);

    // Clears captured events, global tags and global extras together.
    vesk::sentry_sdk::reset_record();

    EXPECT_TRUE(captured_events().empty());
    EXPECT_TRUE(vesk::sentry_sdk::global_tags().empty());
    EXPECT_TRUE(vesk::sentry_sdk::global_extras().empty());
}

}  // namespace
