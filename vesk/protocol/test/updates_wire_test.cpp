/*
 * Checks the update-service messages on the wire, with golden bytes for default, extreme and
 * repeated values. It also covers how parsing treats empty input, packed and unpacked repeated
 * enums, invalid UTF-8 in string fields as against raw bytes fields, undeclared enum numbers and
 * repeated map keys. Further tests show that deterministic serialisation sorts map keys, that an
 * unknown field is written after the known ones, and that an enum value's place in the descriptor
 * is not its number.
 */
#include <functional>
#include <string>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <gtest/gtest.h>

#include <vesk/common_protocol/updates.pb.h>

#include "protobuf_log_capture.h"
#include "wire_helpers.h"

namespace {

namespace vup = vesk::protocol::updates;

// Zero enums, false and zero scalars leave no bytes; a signed -1 takes ten varint bytes, and the
// uint32 and uint64 maxima take five and ten. A map entry is written with its key and value even
// when both are empty, as 0A 00 12 00 inside a 4-byte entry.
TEST(UpdatesWire, Examples_SerialiseToTheirGoldenBytes) {
    const wire_case table[] = {
        {"status at defaults",
         built<vup::Status>([](auto& m) { m.set_state(vup::Status::INVALID); }), ""},
        {"install update false",
         built<vup::InstallUpdate>([](auto& m) { m.set_is_automatic(false); }), ""},
        {"key status FAILED",
         built<vup::KeyStatus>([](auto& m) { m.set_status(vup::KeyStatus::FAILED); }), ""},
        {"depository version INVALID_USAGE",
         built<vup::DepositoryVersion>([](auto& m) { m.set_version(vup::Depot::INVALID_USAGE); }),
         ""},
        {"depository version CURRENT",
         built<vup::DepositoryVersion>([](auto& m) { m.set_version(vup::Depot::CURRENT); }),
         "08 01"},
        {"status error_code -1", built<vup::Status>([](auto& m) { m.set_error_code(-1); }),
         "18 FF FF FF FF FF FF FF FF FF 01"},
        {"status retry_countdown max",
         built<vup::Status>([](auto& m) { m.set_retry_countdown(4294967295u); }),
         "28 FF FF FF FF 0F"},
        {"reinstall empty map entry",
         built<vup::Depot_Reinstall>([](auto& m) { (*m.mutable_custom_tags())[""] = ""; }),
         "1A 04 0A 00 12 00"},
        {"restart FEATURE_KEYS_AVAILABLE", built<vup::RestartRequest>([](auto& m) {
             m.set_reason(vup::RestartRequest::FEATURE_KEYS_AVAILABLE);
         }),
         ""},
        {"architectures X64 ARM64, ALLOW",
         built<vup::FeatureConditions_ArchitectureFilter>([](auto& m) {
             // Repeated enums are packed into one length-delimited run, 0A 02 01 02, written
             // before the type field.
             m.add_architectures(vup::FeatureConditions::ArchitectureFilter::X64);
             m.add_architectures(vup::FeatureConditions::ArchitectureFilter::ARM64);
             m.set_type(vup::FeatureConditions::ArchitectureFilter::ALLOW);
         }),
         "0A 02 01 02 10 01"},
        {"architectures ANY only", built<vup::FeatureConditions_ArchitectureFilter>([](auto& m) {
             // A zero element is still written inside the packed run; only an empty list writes
             // nothing.
             m.add_architectures(vup::FeatureConditions::ArchitectureFilter::ANY);
         }),
         "0A 01 00"},
        {"architectures empty", built<vup::FeatureConditions_ArchitectureFilter>([](auto&) {}), ""},
        {"platform win", built<vup::FeatureConditions>([](auto& m) {
             // win writes 18 01, while any, the zero value, is left off.
             m.set_platform_only(vup::FeatureConditions::win);
         }),
         "18 01"},
        {"platform any", built<vup::FeatureConditions>([](auto& m) {
             m.set_platform_only(vup::FeatureConditions::any);
         }),
         ""},
        {"flag default true",
         built<vup::FeatureConditions_Flag>([](auto& m) { m.set_default_(true); }), "10 01"},
        {"key version max", built<vup::Key>([](auto& m) { m.set_version(4294967295u); }),
         "10 FF FF FF FF 0F"},
        {"key last_modified max",
         built<vup::Key>([](auto& m) { m.set_last_modified(18446744073709551615u); }),
         "18 FF FF FF FF FF FF FF FF FF 01"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(row.wire(), row.expected) << row.name;
    }
}

TEST(UpdatesWire, EmptyInput_ParsesToTheZeroReason) {
    vup::RestartRequest parsed;
    parsed.set_reason(vup::RestartRequest::BACKUP_RESTORE);
    // Parsing first clears the message, so empty input leaves reason at its zero value, not at
    // BACKUP_RESTORE.
    ASSERT_TRUE(parsed.ParseFromString(""));
    EXPECT_EQ(parsed.reason(), vup::RestartRequest::FEATURE_KEYS_AVAILABLE);
}

TEST(UpdatesWire, ArchitecturesOneByOne_ParseLikeThePackedForm) {
    vup::FeatureConditions_ArchitectureFilter parsed;
    // The elements arrive one by one, unpacked, yet are read into the list and written back in
    // packed form.
    ASSERT_TRUE(parsed.ParseFromString(from_hex("08 01 08 02 10 01")));
    EXPECT_EQ(wire_hex(parsed), "0A 02 01 02 10 01");
    vup::FeatureConditions_ArchitectureFilter mixed;
    // Packed and unpacked runs may be mixed; elements are appended in arrival order, giving X64,
    // ARM64, ANY.
    ASSERT_TRUE(mixed.ParseFromString(from_hex("0A 01 01 08 02 0A 01 00")));
    ASSERT_EQ(mixed.architectures_size(), 3);
    EXPECT_EQ(mixed.architectures(0), vup::FeatureConditions::ArchitectureFilter::X64);
    EXPECT_EQ(mixed.architectures(1), vup::FeatureConditions::ArchitectureFilter::ARM64);
    EXPECT_EQ(mixed.architectures(2), vup::FeatureConditions::ArchitectureFilter::ANY);
}

TEST(UpdatesWire, DepotKeyInvalidUtf8_RefusedWhileContentBytesPass) {
    {
        protobuf_log_capture log;
        vup::Depot parsed;
        // Depot.key is a string, so FF is refused on parse with a report naming the field.
        EXPECT_FALSE(parsed.ParseFromString(from_hex("32 01 FF")));
        EXPECT_TRUE(log.mentions("vesk.protocol.updates.Depot.key"));
    }
    protobuf_log_capture log;
    vup::ContentRequest parsed;
    // content is a bytes field: FF and an embedded NUL pass untouched, are written back unchanged
    // and log nothing.
    ASSERT_TRUE(parsed.ParseFromString(from_hex("22 02 FF 00")));
    EXPECT_EQ(parsed.content(), std::string("\xFF\0", 2));
    EXPECT_EQ(wire_hex(parsed), "22 02 FF 00");
    EXPECT_TRUE(log.messages().empty());
}

TEST(UpdatesWire, UndeclaredDepotState_HeldAndWrittenBack) {
    vup::Depot parsed;
    // State 11 is undeclared; it is kept as a number and written back as read.
    ASSERT_TRUE(parsed.ParseFromString(from_hex("10 0B")));
    EXPECT_EQ(parsed.state(), 11);
    EXPECT_EQ(wire_hex(parsed), "10 0B");
}

TEST(UpdatesWire, RepeatedMapKey_KeepsTheLaterValue) {
    vup::Depot_Reinstall parsed;
    ASSERT_TRUE(
        parsed.ParseFromString(from_hex("1A 06 0A 01 6B 12 01 61 1A 06 0A 01 6B 12 01 62")));
    ASSERT_EQ(parsed.custom_tags_size(), 1);
    EXPECT_EQ(parsed.custom_tags().at("k"), "b");
}

TEST(UpdatesWire, DeterministicMap_WritesKeysInByteOrder) {
    vup::Depot_Reinstall reinstall;
    auto& tags = *reinstall.mutable_custom_tags();
    // Keys go in as b, ab, a, so sorted output differs from insertion order.
    tags["b"] = "";
    tags["ab"] = "";
    tags["a"] = "";
    std::string bytes;
    {
        google::protobuf::io::StringOutputStream raw(&bytes);
        google::protobuf::io::CodedOutputStream out(&raw);
        // Deterministic output sorts map keys by their bytes: a before ab before b.
        out.SetSerializationDeterministic(true);
        ASSERT_TRUE(reinstall.SerializeToCodedStream(&out));
    }
    EXPECT_EQ(to_hex(bytes),
              "1A 05 0A 01 61 12 00 "
              "1A 06 0A 02 61 62 12 00 "
              "1A 05 0A 01 62 12 00");
}

TEST(UpdatesWire, UnknownFieldFourteen_WrittenAfterThirteen) {
    vup::Depot parsed;
    // Field 14 is unknown to Depot and arrives before the known field 13.
    ASSERT_TRUE(parsed.ParseFromString(from_hex("72 01 78 6A 00")));
    EXPECT_TRUE(parsed.has_signatures());
    // Known fields are written first, so 6A 00 leads and the kept unknown bytes follow.
    EXPECT_EQ(wire_hex(parsed), "6A 00 72 01 78");
}

TEST(UpdatesWire, DepotState_DeclarationIndexDiffersFromNumber) {
    const auto* state = vup::Depot_State_descriptor();
    // Index 6 of the declared values carries number 4; code that treats a position as a number
    // would pick the wrong state.
    ASSERT_GE(state->value_count(), 7);
    EXPECT_EQ(state->value(6)->name(), "DOWNLOADING");
    EXPECT_EQ(state->value(6)->number(), 4);
}

}  // namespace
