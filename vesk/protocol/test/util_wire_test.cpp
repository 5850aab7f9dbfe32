/*
 * Covers the small shared value messages: golden bytes for defaults, signed zero, NaN and extreme
 * integers, and how the Color oneof behaves when parsed, set, merged and copied. Further tests
 * show that merge appends repeated fields but does not copy zero scalars. They also show that
 * invalid UTF-8 in a string field is refused on parse but written with a report, and that a field
 * with the wrong wire type is kept as unknown.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include <vesk/protocol/util.pb.h>

#include "protobuf_log_capture.h"
#include "wire_helpers.h"

namespace {

namespace vu = vesk::protocol::util;

// Defaults write nothing, though an empty hex still writes 1A 00 because it is the set oneof
// member. Number 1.0 is a fixed 4-byte little-endian float after tag 0D.
TEST(UtilWire, Examples_SerialiseToTheirGoldenBytes) {
    const wire_case table[] = {
        {"BoolValue false", built<vu::BoolValue>([](auto& m) { m.set_value(false); }), ""},
        {"Int 0", built<vu::Int>([](auto& m) { m.set_value(0); }), ""},
        {"String empty", built<vu::String>([](auto& m) { m.set_value(""); }), ""},
        {"Color unset with empty tag", built<vu::Color>([](auto& m) { m.set_tag(""); }), ""},
        {"Easing", built<vu::Easing>([](auto&) {}), ""},
        {"BoolValue true", built<vu::BoolValue>([](auto& m) { m.set_value(true); }), "08 01"},
        {"String abc", built<vu::String>([](auto& m) { m.set_value("abc"); }), "0A 03 61 62 63"},
        {"Number 1.0", built<vu::Number>([](auto& m) { m.set_value(1.0f); }), "0D 00 00 80 3F"},
        {"Number +0.0", built<vu::Number>([](auto& m) { m.set_value(0.0f); }), ""},
        // The sign of -0.0 is written, so it survives a round trip.
        {"Number -0.0", built<vu::Number>([](auto& m) { m.set_value(-0.0f); }), "0D 00 00 00 80"},
        {"Int -1", built<vu::Int>([](auto& m) { m.set_value(-1); }),
         "08 FF FF FF FF FF FF FF FF FF 01"},
        {"RangeUInt minimum max", built<vu::RangeUInt>([](auto& m) { m.set_minimum(4294967295u); }),
         "08 FF FF FF FF 0F"},
        {"Time days 1 date_time 1", built<vu::Time>([](auto& m) {
             // date_time is set before days but written after it, since output follows field
             // number, not call order.
             m.set_date_time(1);
             m.set_days(1);
         }),
         "28 01 30 01"},
        {"Time date_time 2^40",
         built<vu::Time>([](auto& m) { m.set_date_time(std::uint64_t{1} << 40); }),
         "30 80 80 80 80 80 20"},
        {"Color rgba red 1 tag x", built<vu::Color>([](auto& m) {
             // tag is set first, but the rgba sub-message, 0A 05, is written before it.
             m.set_tag("x");
             m.mutable_rgba()->set_red(1.0f);
         }),
         "0A 05 0D 00 00 80 3F 22 01 78"},
        {"Color hex oneof member empty", built<vu::Color>([](auto& m) { m.set_hex(""); }), "1A 00"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(row.wire(), row.expected) << row.name;
    }
}

TEST(UtilWire, NumberNaN_TakesFiveBytesAndStaysNaN) {
    vu::Number number;
    number.set_value(std::numeric_limits<float>::quiet_NaN());
    const std::string bytes = number.SerializeAsString();
    // A NaN has non-zero bits, so it is written: one tag byte and four value bytes.
    ASSERT_EQ(bytes.size(), 5u);
    EXPECT_EQ(bytes[0], '\x0D');
    vu::Number parsed;
    ASSERT_TRUE(parsed.ParseFromString(bytes));
    // NaN never equals itself, so the check uses isnan.
    EXPECT_TRUE(std::isnan(parsed.value()));
}

TEST(UtilWire, NegativeZero_KeepsItsSign) {
    vu::Number parsed;
    ASSERT_TRUE(parsed.ParseFromString(from_hex("0D 00 00 00 80")));
    // -0.0 compares equal to 0.0, so only signbit shows that the sign survived.
    EXPECT_EQ(parsed.value(), 0.0f);
    EXPECT_TRUE(std::signbit(parsed.value()));
}

TEST(UtilWire, ColorParse_LaterMemberOfTheOneofWins) {
    vu::Color parsed;
    // rgba comes first and hex second; the later oneof member wins and rgba is dropped.
    ASSERT_TRUE(parsed.ParseFromString(from_hex("0A 05 0D 00 00 80 3F 1A 01 61")));
    EXPECT_EQ(parsed.color_types_case(), vu::Color::kHex);
    EXPECT_FALSE(parsed.has_rgba());
    EXPECT_EQ(parsed.hex(), "a");
}

TEST(UtilWire, ColorParse_SameMemberTwiceMerges) {
    vu::Color parsed;
    // Two hsv records arrive: the second merges into the first, keeping hue 1 and adding
    // saturation 2.
    ASSERT_TRUE(parsed.ParseFromString(from_hex("12 05 0D 00 00 80 3F 12 05 15 00 00 00 40")));
    ASSERT_EQ(parsed.color_types_case(), vu::Color::kHsv);
    EXPECT_EQ(parsed.hsv().hue(), 1.0f);
    EXPECT_EQ(parsed.hsv().saturation(), 2.0f);
}

TEST(UtilWire, ColorSettingAnotherMember_ClearsTheFirst) {
    vu::Color color;
    color.mutable_rgba()->set_red(1.0f);
    // Asking for hsv switches the oneof and discards rgba, so only the hsv bytes are written.
    color.mutable_hsv()->set_hue(2.0f);
    EXPECT_EQ(color.color_types_case(), vu::Color::kHsv);
    EXPECT_FALSE(color.has_rgba());
    EXPECT_EQ(wire_hex(color), "12 05 0D 00 00 00 40");
}

TEST(UtilWire, ColorMerge_SwitchesOrMergesTheMember) {
    vu::Color target;
    target.mutable_rgba()->set_red(1.0f);
    target.set_tag("t");
    vu::Color source;
    source.mutable_hsv()->set_hue(3.0f);
    // A different source member replaces the target's; the target tag stays because the source's
    // tag is empty.
    target.MergeFrom(source);
    EXPECT_EQ(target.color_types_case(), vu::Color::kHsv);
    EXPECT_EQ(target.hsv().hue(), 3.0f);
    EXPECT_EQ(target.tag(), "t") << "an empty source tag does not overwrite";

    vu::Color more;
    more.mutable_hsv()->set_value(4.0f);
    // The same member is merged field by field, so hue 3 stays beside the new value 4.
    target.MergeFrom(more);
    EXPECT_EQ(target.hsv().hue(), 3.0f);
    EXPECT_EQ(target.hsv().value(), 4.0f);

    vu::Color unset;
    // A source with no member leaves the target's hsv in place.
    target.MergeFrom(unset);
    EXPECT_EQ(target.color_types_case(), vu::Color::kHsv);
}

TEST(UtilWire, Merge_AppendsListsAndCopiesNonDefaults) {
    vu::StringList target;
    target.add_values("a");
    vu::StringList source;
    source.add_values("a");
    source.add_values("b");
    // Repeated fields are appended without removing duplicates, giving a, a, b.
    target.MergeFrom(source);
    EXPECT_EQ(wire_hex(target), "0A 01 61 0A 01 61 0A 01 62");

    vu::RangeInt range;
    range.set_minimum(1);
    range.set_step(5);
    vu::RangeInt other;
    other.set_maximum(9);
    // Only non-zero scalars are copied, so minimum and step keep their values and maximum becomes
    // 9.
    range.MergeFrom(other);
    EXPECT_EQ(range.minimum(), 1);
    EXPECT_EQ(range.maximum(), 9);
    EXPECT_EQ(range.step(), 5);
}

TEST(UtilWire, CopyOntoItself_ChangesNothing) {
    vu::Color color;
    color.set_hex("ff0000");
    color.set_tag("red");
    const std::string before = color.SerializeAsString();
    // Copying a message onto itself must leave its bytes as they were.
    color.CopyFrom(color);
    EXPECT_EQ(color.SerializeAsString(), before);
}

TEST(UtilWire, StringWithInvalidUtf8_RefusedOnParseButWritten) {
    {
        protobuf_log_capture log;
        vu::String parsed;
        // The parse fails on the FF byte and logs the field name; the write below keeps the byte
        // and logs too.
        EXPECT_FALSE(parsed.ParseFromString(from_hex("0A 02 61 FF")));
        EXPECT_TRUE(log.mentions("vesk.protocol.util.String.value"));
    }
    protobuf_log_capture log;
    vu::String text;
    text.set_value("a\xFF");
    EXPECT_EQ(wire_hex(text), "0A 02 61 FF");
    EXPECT_TRUE(log.mentions("vesk.protocol.util.String.value"));
}

TEST(UtilWire, BoolValueWithWrongWireType_KeptAsUnknown) {
    vu::BoolValue parsed;
    // Field 1 arrives length-delimited while the bool expects a varint, so the record is kept as
    // an unknown field.
    ASSERT_TRUE(parsed.ParseFromString(from_hex("0A 01 01")));
    // The bool stays false, and the unknown record is written back unchanged.
    EXPECT_FALSE(parsed.value());
    EXPECT_EQ(parsed.GetReflection()->GetUnknownFields(parsed).field_count(), 1);
    EXPECT_EQ(wire_hex(parsed), "0A 01 01");
}

}  // namespace
