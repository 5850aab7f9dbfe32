/*
 * Tests the value API: building trees, serialising them to JSON, reference ownership on insertion
 * and failure, message events, and stacktraces. The fixture records the live-object count in SetUp
 * and expects the same count in TearDown. Each test must therefore release every value it creates,
 * and a value that an API call fails to take or free shows up as a leak.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sentry.h>
#include <vesk/sentry_sdk/event_record.h>

namespace {

// Copies the SDK's JSON text and frees the original; a null result becomes the marker <null>, so a
// failed serialisation fails the comparison instead of crashing.
std::string to_json(sentry_value_t value) {
    char* text = sentry_value_to_json(value);
    std::string copy = text != nullptr ? text : "<null>";
    sentry_free(text);
    return copy;
}

class SentryValueTest : public ::testing::Test {
protected:
    void SetUp() override { baseline_ = vesk::sentry_sdk::live_objects(); }
    void TearDown() override {
        EXPECT_EQ(vesk::sentry_sdk::live_objects(), baseline_) << "a value was leaked";
    }

private:
    std::size_t baseline_ = 0;
};

TEST_F(SentryValueTest, NestedTree_SerialisesInInsertionOrder) {
    sentry_value_t root = sentry_value_new_object();
    sentry_value_set_by_key(root, "z", sentry_value_new_int32(-7));
    sentry_value_t list = sentry_value_new_list();
    sentry_value_append(list, sentry_value_new_bool(1));
    sentry_value_append(list, sentry_value_new_string("x\"y"));
    sentry_value_append(list, sentry_value_new_double(1.5));
    sentry_value_append(list, sentry_value_new_list());
    sentry_value_set_by_key(root, "a", list);
    sentry_value_set_by_key(root, "m", sentry_value_new_object());

    // Keys come out in insertion order, z before a, not sorted; the embedded quote is escaped, and
    // empty containers print as [] and {}.
    EXPECT_EQ(to_json(root), R"({"z":-7,"a":[true,"x\"y",1.5,[]],"m":{}})");
    sentry_value_decref(root);
}

TEST_F(SentryValueTest, SetByKeyTwice_ReplacesAndReleasesTheOldMember) {
    sentry_value_t root = sentry_value_new_object();
    const std::size_t with_root = vesk::sentry_sdk::live_objects();
    EXPECT_EQ(sentry_value_set_by_key(root, "k", sentry_value_new_string("old")), 0);
    EXPECT_EQ(sentry_value_set_by_key(root, "k", sentry_value_new_string("new")), 0);

    EXPECT_EQ(to_json(root), R"({"k":"new"})");
    // The count is one above the root alone, so the first string was freed when it was replaced.
    EXPECT_EQ(vesk::sentry_sdk::live_objects(), with_root + 1) << "the replaced member lives on";
    sentry_value_decref(root);
}

TEST_F(SentryValueTest, AddingToTheWrongKind_FailsAndReleasesTheGivenValue) {
    sentry_value_t list = sentry_value_new_list();
    sentry_value_t object = sentry_value_new_object();
    const std::size_t before = vesk::sentry_sdk::live_objects();

    // Each failing call returns nonzero. It still takes ownership of the int32 it was given, so
    // the count below stays unchanged.
    EXPECT_NE(sentry_value_set_by_key(list, "k", sentry_value_new_int32(1)), 0);
    EXPECT_NE(sentry_value_append(object, sentry_value_new_int32(1)), 0);
    // A null target also fails, and the value passed in is released.
    EXPECT_NE(sentry_value_set_by_key(sentry_value_new_null(), "k", sentry_value_new_int32(1)), 0);
    EXPECT_EQ(vesk::sentry_sdk::live_objects(), before);

    sentry_value_decref(list);
    sentry_value_decref(object);
}

TEST_F(SentryValueTest, SharedValue_LivesUntilTheLastReferenceGoes) {
    sentry_value_t shared = sentry_value_new_string("s");
    sentry_value_incref(shared);
    sentry_value_t holder = sentry_value_new_list();
    sentry_value_append(holder, shared);  // takes one of the two references
    // This frees the list and the reference it took; the second reference keeps shared alive for
    // the check below.
    sentry_value_decref(holder);

    EXPECT_EQ(to_json(shared), R"("s")");
    sentry_value_decref(shared);
}

TEST_F(SentryValueTest, MessageEvent_HoldsLevelLoggerAndFormattedText) {
    struct row {
        sentry_level_t level;
        const char* logger;
        const char* expected;
    };
    const row rows[] = {
        {SENTRY_LEVEL_DEBUG, "l", R"({"level":"debug","logger":"l","message":{"formatted":"t"}})"},
        {SENTRY_LEVEL_INFO, "l", R"({"level":"info","logger":"l","message":{"formatted":"t"}})"},
        {SENTRY_LEVEL_WARNING, "l",
         R"({"level":"warning","logger":"l","message":{"formatted":"t"}})"},
        {SENTRY_LEVEL_ERROR, "l", R"({"level":"error","logger":"l","message":{"formatted":"t"}})"},
        {SENTRY_LEVEL_FATAL, "l", R"({"level":"fatal","logger":"l","message":{"formatted":"t"}})"},
        {7, "l", R"({"logger":"l","message":{"formatted":"t"}})"},
        {SENTRY_LEVEL_ERROR, nullptr, R"({"level":"error","message":{"formatted":"t"}})"},
    };
    for (const row& r : rows) {
        sentry_value_t event = sentry_value_new_message_event(r.level, r.logger, "t");
        EXPECT_EQ(to_json(event), r.expected) << "level " << r.level;
        sentry_value_decref(event);
    }
}

TEST_F(SentryValueTest, StacktraceWithoutAddresses_TakesTheCallingStack) {
    sentry_value_t event = sentry_value_new_object();
    // A null address list with count 0 makes the SDK walk the calling stack itself.
    sentry_value_set_stacktrace(event, nullptr, 0);

    const nlohmann::json json = nlohmann::json::parse(to_json(event));
    ASSERT_TRUE(json.contains("stacktrace")) << json.dump();
    const nlohmann::json& frames = json["stacktrace"]["frames"];
    // More than one frame is required, so the frames of the test's callers must be there and not
    // only the innermost one.
    ASSERT_GT(frames.size(), 1u) << "the caller's frames are missing";
    EXPECT_EQ(frames[0]["instruction_addr"].get<std::string>().rfind("0x", 0), 0u);
    sentry_value_decref(event);
}

TEST_F(SentryValueTest, StacktraceWithAddresses_KeepsThemInOrder) {
    sentry_value_t event = sentry_value_new_object();
    // The addresses print as lowercase hex with a 0x prefix and no padding, in the order given.
    void* ips[] = {reinterpret_cast<void*>(0x1000), reinterpret_cast<void*>(0xabcdef)};
    sentry_value_set_stacktrace(event, ips, 2);

    EXPECT_EQ(to_json(event), R"({"stacktrace":{"frames":[{"instruction_addr":"0x1000"},)"
                              R"({"instruction_addr":"0xabcdef"}]}})");
    sentry_value_decref(event);
}

TEST_F(SentryValueTest, ToJson_NonAsciiUnescapedAndInvalidUtf8Replaced) {
    sentry_value_t list = sentry_value_new_list();
    sentry_value_append(list, sentry_value_new_string("caf\xc3\xa9"));
    sentry_value_append(list, sentry_value_new_string("bad\xff"));

    // Valid multi-byte UTF-8 passes through unescaped; the invalid byte 0xff becomes the
    // replacement character.
    EXPECT_EQ(to_json(list), "[\"caf\xc3\xa9\",\"bad\xef\xbf\xbd\"]");
    sentry_value_decref(list);
}

TEST_F(SentryValueTest, NullValue_IsNullAndSerialisesAsNull) {
    EXPECT_TRUE(sentry_value_is_null(sentry_value_new_null()));
    // A null string pointer gives a null value instead of an empty string.
    EXPECT_TRUE(sentry_value_is_null(sentry_value_new_string(nullptr)));
    sentry_value_t flag = sentry_value_new_bool(0);
    EXPECT_FALSE(sentry_value_is_null(flag));
    EXPECT_EQ(to_json(flag), "false");
    sentry_value_decref(flag);
    // Null values are never decref'd in this test, and TearDown's count check expects that to
    // leave the tally unchanged.
    EXPECT_EQ(to_json(sentry_value_new_null()), "null");
}

}  // namespace
