/*
 * Checks the wire form of the settings and crash-reporting messages against golden bytes written
 * as spaced hex. It also pins down library behaviour that callers depend on: which values proto3
 * leaves off the wire, how a oneof member is replaced on parse, merge and clear, that undeclared
 * enum numbers survive a round trip, and that invalid UTF-8 in a string field is written with a
 * logged report but refused on parse. Each table row builds its message lazily through built and
 * is compared by wire_hex.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <vesk/common_protocol/crash_reporting.pb.h>
#include <vesk/common_protocol/settings.pb.h>

#include "protobuf_log_capture.h"
#include "wire_helpers.h"

namespace {

namespace vs = vesk::protocol::settings;
namespace vc = vesk::protocol::crash_reporting;

// Proto3 leaves zero scalars and zero enums off the wire, while a oneof member is written even at
// its default, so bool false gives 20 00 and an empty string gives 3A 00.
TEST(SettingsWire, Examples_SerialiseToTheirGoldenBytes) {
    const wire_case table[] = {
        {"key abc, bool false", built<vs::KeyValue>([](auto& m) {
             m.set_key("abc");
             m.set_bool_value(false);
         }),
         "0A 03 61 62 63 20 00"},
        {"key abc, no value", built<vs::KeyValue>([](auto& m) { m.set_key("abc"); }),
         "0A 03 61 62 63"},
        {"int -1", built<vs::KeyValue>([](auto& m) { m.set_int_value(-1); }),
         "30 FF FF FF FF FF FF FF FF FF 01"},
        {"double 1.0", built<vs::KeyValue>([](auto& m) { m.set_double_value(1.0); }),
         "29 00 00 00 00 00 00 F0 3F"},
        {"string empty", built<vs::KeyValue>([](auto& m) { m.set_string_value(""); }), "3A 00"},
        {"event ADDED with new k", built<vs::Event>([](auto& m) {
             m.set_action(vs::Event::ADDED);
             m.mutable_new_setting()->set_key("k");
         }),
         "08 02 1A 03 0A 01 6B"},
        {"event ADDED with new k and empty old", built<vs::Event>([](auto& m) {
             m.set_action(vs::Event::ADDED);
             m.mutable_new_setting()->set_key("k");
             // Asking for the mutable old setting is enough to make it present, so it is written
             // as an empty sub-message, 12 00, ahead of the new one in field-number order.
             m.mutable_old_setting();
         }),
         "08 02 12 00 1A 03 0A 01 6B"},
        {"event INVALID", built<vs::Event>([](auto& m) { m.set_action(vs::Event::INVALID); }), ""},
        {"error UNKNOWN", built<vs::Error>([](auto& m) { m.set_code(vs::Error::UNKNOWN); }), ""},
        {"error PERMISSIONS", built<vs::Error>([](auto& m) { m.set_code(vs::Error::PERMISSIONS); }),
         "08 01"},
        {"status", built<vc::Status>([](auto& m) {
             m.set_enabled(true);
             // user_prompted false is left off, so only enabled and the version text appear.
             m.set_user_prompted(false);
             m.set_version_number("1.0");
         }),
         "08 01 1A 03 31 2E 30"},
        {"manual event SEND a and empty", built<vc::ManualEvent>([](auto& m) {
             m.set_action(vc::ManualEvent::SEND);
             m.add_attachments("a");
             // Each repeated string is written, the empty one too, as 1A 00.
             m.add_attachments("");
         }),
         "08 01 1A 01 61 1A 00"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(row.wire(), row.expected) << row.name;
    }
}

TEST(SettingsWire, KeyValueParse_LaterOneofMemberReplacesTheString) {
    vs::KeyValue parsed;
    // The string member arrives first and the int member second; the later member of the oneof
    // wins and clears the earlier one.
    ASSERT_TRUE(parsed.ParseFromString(from_hex("3A 01 78 30 05")));
    EXPECT_EQ(parsed.value_case(), vs::KeyValue::kIntValue);
    EXPECT_EQ(parsed.int_value(), 5);
    EXPECT_EQ(parsed.string_value(), "") << "the string is gone";
}

TEST(SettingsWire, KeyValueMerge_TakesNonEmptyTextsAndTheSourceMember) {
    vs::KeyValue target;
    target.set_key("k");
    target.set_created_time("t0");
    target.set_string_value("old");
    vs::KeyValue source;
    source.set_created_time("t1");
    source.set_bool_value(false);
    // MergeFrom copies a text only when the source's text is non-empty, so key stays k while
    // created_time becomes t1, and the source's set oneof member replaces the target's string.
    target.MergeFrom(source);
    EXPECT_EQ(target.key(), "k");
    EXPECT_EQ(target.created_time(), "t1");
    EXPECT_EQ(target.value_case(), vs::KeyValue::kBoolValue);
    EXPECT_FALSE(target.bool_value());

    vs::KeyValue no_member;
    no_member.set_last_modified_time("t2");
    // A source with no oneof member leaves the target's member alone.
    target.MergeFrom(no_member);
    EXPECT_EQ(target.value_case(), vs::KeyValue::kBoolValue) << "kept without a source member";
    EXPECT_EQ(target.last_modified_time(), "t2");
}

TEST(SettingsWire, KeyValueClear_EmptiesTextsAndTheOneof) {
    vs::KeyValue value;
    value.set_key("k");
    value.set_string_value("s");
    // Clear empties every text and the oneof, so nothing is left to write.
    value.Clear();
    EXPECT_EQ(value.value_case(), vs::KeyValue::VALUE_NOT_SET);
    EXPECT_EQ(wire_hex(value), "");
}

TEST(SettingsWire, UndeclaredErrorCode_ReadsAndWritesBack) {
    vs::Error parsed;
    // 7 is no declared code; the open enum keeps the number as read and writes the same two bytes
    // back.
    ASSERT_TRUE(parsed.ParseFromString(from_hex("08 07")));
    EXPECT_EQ(parsed.code(), 7);
    EXPECT_EQ(wire_hex(parsed), "08 07");
}

TEST(SettingsWire, UserNameWithInvalidUtf8_RefusedOnParseButWritten) {
    vc::UserInfo info;
    info.set_user_name("\xFF");
    // Each capture is made just before the call whose log it checks, so the write report and the
    // parse report are tested apart.
    protobuf_log_capture write_log;
    // Serialising still writes the raw byte and logs a report naming the field; parsing the same
    // bytes below fails instead.
    const std::string bytes = info.SerializeAsString();
    EXPECT_EQ(to_hex(bytes), "12 01 FF");
    EXPECT_TRUE(write_log.mentions("vesk.protocol.crash_reporting.UserInfo.user_name"));

    protobuf_log_capture parse_log;
    vc::UserInfo parsed;
    EXPECT_FALSE(parsed.ParseFromString(bytes));
    EXPECT_TRUE(parse_log.mentions("vesk.protocol.crash_reporting.UserInfo.user_name"));
}

}  // namespace
