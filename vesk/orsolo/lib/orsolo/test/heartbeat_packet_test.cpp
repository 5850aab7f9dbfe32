#include <quorvane/orsolo/heartbeat_packet.h>

#include <cstdint>

#include <gtest/gtest.h>

#include <quennic/testing/kit_error.h>
#include <quennic/util/buffer.h>
#include <quennic/util/default_allocator.h>
#include <quennic/util/json_object.h>
#include <quennic/util/xml_element.h>
#include <quorvane/orsolo/set_owner_packet.h>

#include "test_support.h"

namespace {

using namespace orsolo_test;
using quennic::testing::RaisesInvalidParameter;
using quennic::util::JSONObject;
using quennic::util::TextHeader;
using quennic::util::XMLElement;
using quorvane::orsolo::HeartbeatPacket;
using quorvane::orsolo::SetOwnerPacket;

TEST(HeartbeatPacket, ByteForm_IsTheExact39Bytes) {
    const HeartbeatPacket packet(0x0102030405060708, -2);
    ASSERT_EQ(packet.GetSize(), 39u);
    quennic::util::Buffer buffer(quennic::util::BigEndian, packet.GetSize(), 0, 0,
                                 &quennic::util::DefaultAllocator::Instance());
    buffer << packet;
    const ByteVector expected =
        Concat({FromHex("46 41 52 53 1F"), Text("HeartbeatPacket"), FromHex("00 01 21"),
                FromHex("01 02 03 04 05 06 07 08"), FromHex("FF FF FF FF FF FF FF FE")});
    EXPECT_EQ(Readable(buffer), expected);

    HeartbeatPacket read;
    buffer >> read;
    EXPECT_EQ(read.lastReceivedPacketTime, 0x0102030405060708);
    EXPECT_EQ(read.currentTime, -2);
}

TEST(HeartbeatPacket, XmlForm_HasItsAttributesInOrderAndReadsBack) {
    XMLElement element("Packet");
    element << HeartbeatPacket(1700000000, INT64_MIN);
    const std::vector<XMLElement::Attribute> expected{{"Type", "HeartbeatPacket"},
                                                      {"Version", "1"},
                                                      {"lastReceivedPacketTime", "1700000000"},
                                                      {"currentTime", "-9223372036854775808"}};
    EXPECT_EQ(element.GetAttributes(), expected);
    HeartbeatPacket read;
    element >> read;
    EXPECT_EQ(read.lastReceivedPacketTime, 1700000000);
    EXPECT_EQ(read.currentTime, INT64_MIN);
}

TEST(HeartbeatPacket, XmlWithoutCurrentTime_ReadsZero) {
    XMLElement element("Packet");
    element.SetAttribute("Type", "HeartbeatPacket");
    element.SetAttribute("lastReceivedPacketTime", "42");
    HeartbeatPacket read(7, 7);
    element >> read;
    EXPECT_EQ(read.lastReceivedPacketTime, 42);
    EXPECT_EQ(read.currentTime, 0);

    element.SetAttribute("currentTime", "12x");
    EXPECT_TRUE(RaisesInvalidParameter([&] { element >> read; }));
}

TEST(HeartbeatPacket, JsonForm_RoundTrips) {
    JSONObject object;
    HeartbeatPacket(-5, INT64_MAX).Write(object);
    EXPECT_EQ(object.ToText(),
              R"({"lastReceivedPacketTime":-5,"currentTime":9223372036854775807})");
    HeartbeatPacket read;
    read.Read(TextHeader{"HeartbeatPacket", 1}, JSONObject::FromText(object.ToText()));
    EXPECT_EQ(read.lastReceivedPacketTime, -5);
    EXPECT_EQ(read.currentTime, INT64_MAX);
}

TEST(HeartbeatPacket, JsonWithoutANumber_ReadsZeroWhenAbsentAndRaisesOtherwise) {
    HeartbeatPacket read(7, 7);
    read.Read(TextHeader{}, JSONObject::FromText(R"({"currentTime":3})"));
    EXPECT_EQ(read.lastReceivedPacketTime, 0);
    EXPECT_EQ(read.currentTime, 3);
    for (const char* text : {R"({"currentTime":"3"})", R"({"currentTime":3.5})"}) {
        EXPECT_TRUE(RaisesInvalidParameter([&] {
            read.Read(TextHeader{}, JSONObject::FromText(text));
        })) << text;
    }
}

TEST(SetOwnerPacket, EveryForm_RoundTrips) {
    const SetOwnerPacket packet("a", "host-b", 1);
    quennic::util::Buffer buffer(quennic::util::BigEndian, packet.GetSize(), 0, 0,
                                 &quennic::util::DefaultAllocator::Instance());
    buffer << packet;
    EXPECT_EQ(buffer.FreeSize(), 0u) << "Size counts the body exactly";
    SetOwnerPacket fromBytes;
    buffer >> fromBytes;

    JSONObject object;
    packet.Write(object);
    SetOwnerPacket fromJson;
    fromJson.Read(TextHeader{}, JSONObject::FromText(object.ToText()));

    XMLElement element("Packet");
    element << packet;
    SetOwnerPacket fromXml;
    element >> fromXml;

    for (const SetOwnerPacket* read : {&fromBytes, &fromJson, &fromXml}) {
        EXPECT_EQ(read->previousOwner, "a");
        EXPECT_EQ(read->currentOwner, "host-b");
        EXPECT_EQ(read->flag, 1);
    }
    SetOwnerPacket bad;
    EXPECT_TRUE(RaisesInvalidParameter(
        [&] { bad.Read(TextHeader{}, JSONObject::FromText(R"({"flag":256})")); }));
}

}  // namespace
