/*
 * Pins the protobuf wire encoding of the application Configuration and PermissionsBackup messages
 * to fixed hex bytes. It also checks how present wrapper fields, merging, copying, unknown fields
 * and Clear behave. Each table row pairs a name with a function giving hex text and the bytes
 * expected, so a renumbered field or a changed type shows up as a byte difference.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <vesk/protocol/application.pb.h>

#include "wire_helpers.h"

namespace {

namespace va = vesk::protocol::application;

TEST(ApplicationWire, Examples_SerialiseToTheirGoldenBytes) {
    const wire_case table[] = {
        {"empty", built<va::Configuration>([](auto&) {}), ""},
        {"autolaunch false",
         built<va::Configuration>([](auto& m) { m.mutable_autolaunch()->set_value(false); }),
         "0A 00"},
        {"caprune true", built<va::Configuration>([](auto& m) {
             // Tag FA 01 is the varint 250, which is field 31 with wire type 2; 02 is the length
             // and 08 01 sets the wrapper's field 1 to true.
             m.mutable_caprune_notification_enabled()->set_value(true);
         }),
         "FA 01 02 08 01"},
        {"key_value abc 5", built<va::Configuration>([](auto& m) {
             // 52 is field 10 with length 7: the key abc under field 1, then 30 05 puts 5 in field
             // 6.
             auto* entry = m.add_key_value();
             entry->set_key("abc");
             entry->set_int_value(5);
         }),
         "52 07 0A 03 61 62 63 30 05"},
        {"coach mark abc", built<va::Configuration>([](auto& m) { m.add_seen_coach_marks("abc"); }),
         "2A 03 61 62 63"},
        {"field order: coach marks between migration and brand",
         built<va::Configuration>([](auto& m) {
             // The fields are set as brand, coach marks, migration but come out as fields 4, 5 and
             // 7, since serialisation follows field number, not call order.
             m.mutable_brand();
             m.add_seen_coach_marks("");
             m.mutable_migration_shown();
         }),
         "22 00 2A 00 3A 00"},
        {"permissions backup", built<va::PermissionsBackup>([](auto& m) {
             m.mutable_update()->set_value(false);
             m.mutable_backlight()->set_value(true);
         }),
         "0A 00 12 02 08 01"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(row.wire(), row.expected) << row.name;
    }
}

TEST(ApplicationWire, SetWrapperHoldingFalse_ParsesBackPresent) {
    va::Configuration parsed;
    // 0A 00 is field 1 with an empty body, which marks the wrapper present even though its value
    // is the default false.
    ASSERT_TRUE(parsed.ParseFromString(from_hex("0A 00")));
    ASSERT_TRUE(parsed.has_autolaunch());
    EXPECT_FALSE(parsed.autolaunch().value());
    EXPECT_FALSE(parsed.has_language());
}

TEST(ApplicationWire, Merge_KeepsTrueAndAppendsLists) {
    va::Configuration target;
    target.mutable_autolaunch()->set_value(true);
    target.add_seen_coach_marks("a");
    va::Configuration source;
    source.mutable_autolaunch()->set_value(false);
    source.add_seen_coach_marks("a");
    // MergeFrom skips the wrapper's value when it is false, the default, so true survives, while
    // repeated fields are concatenated.
    target.MergeFrom(source);
    EXPECT_TRUE(target.autolaunch().value()) << "a false value does not overwrite";
    ASSERT_EQ(target.seen_coach_marks_size(), 2) << "duplicates are appended";

    va::Configuration copy;
    copy.mutable_autolaunch()->set_value(true);
    // CopyFrom clears the target before merging, so here the false from source does replace true.
    copy.CopyFrom(source);
    ASSERT_TRUE(copy.has_autolaunch());
    EXPECT_FALSE(copy.autolaunch().value());
}

TEST(ApplicationWire, UnusedFieldSix_IsKeptAndWrittenLast) {
    va::Configuration parsed;
    // 32 01 78 is field 6, which the message does not define; the parser keeps it as an unknown
    // field, and output writes the known fields first.
    ASSERT_TRUE(parsed.ParseFromString(from_hex("32 01 78 FA 01 00")));
    EXPECT_TRUE(parsed.has_caprune_notification_enabled());
    EXPECT_EQ(wire_hex(parsed), "FA 01 00 32 01 78");
}

TEST(ApplicationWire, Clear_LeavesEveryWrapperAbsent) {
    va::Configuration config;
    config.mutable_theme()->set_value("dark");
    config.add_user_voice()->set_attribute("a");
    config.Clear();
    EXPECT_FALSE(config.has_theme());
    EXPECT_EQ(config.user_voice_size(), 0);
    EXPECT_EQ(wire_hex(config), "");
}

}  // namespace
