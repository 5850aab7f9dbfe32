/*
 * Carries two 64-bit times, the last-received-packet time and the current time, and copies them to
 * and from JSON members, XML attributes and the binary serializer. Every format uses the same two
 * member names, and the binary form is the two values back to back, 8 bytes each in the
 * serializer's byte order. Headers are accepted but not consulted.
 */
#include <quorvane/orsolo/heartbeat_packet.h>

#include <string>

#include <quennic/util/decimal.h>

namespace quorvane::orsolo {
namespace {

constexpr const char* LastReceivedPacketTimeName = "lastReceivedPacketTime";
constexpr const char* CurrentTimeName = "currentTime";

// An absent member, for which FindInt64 gives no value, reads as 0 rather than failing the read.
std::int64_t NumberMember(const quennic::util::JSONObject& object, const char* name) {
    return object.FindInt64(name).value_or(0);
}

}  // namespace

void HeartbeatPacket::Read(const quennic::util::TextHeader& /*header*/,
                           const quennic::util::JSONObject& object) {
    lastReceivedPacketTime = NumberMember(object, LastReceivedPacketTimeName);
    currentTime = NumberMember(object, CurrentTimeName);
}

void HeartbeatPacket::Read(const quennic::util::TextHeader& /*header*/,
                           const quennic::util::XMLElement& element) {
    lastReceivedPacketTime =
        quennic::util::DecimalToI64(element.GetAttribute(LastReceivedPacketTimeName));
    currentTime = quennic::util::DecimalToI64(element.GetAttribute(CurrentTimeName));
}

void HeartbeatPacket::Read(const quennic::util::BinHeader& /*header*/,
                           quennic::util::Serializer& serializer) {
    // The order must mirror the binary Write, last-received time first.
    serializer >> lastReceivedPacketTime >> currentTime;
}

void HeartbeatPacket::Write(quennic::util::JSONObject& object) const {
    object.SetInt64(LastReceivedPacketTimeName, lastReceivedPacketTime);
    object.SetInt64(CurrentTimeName, currentTime);
}

void HeartbeatPacket::Write(quennic::util::XMLElement& element) const {
    element.SetAttribute(LastReceivedPacketTimeName, std::to_string(lastReceivedPacketTime));
    element.SetAttribute(CurrentTimeName, std::to_string(currentTime));
}

void HeartbeatPacket::Write(quennic::util::Serializer& serializer) const {
    serializer << lastReceivedPacketTime << currentTime;
}

}  // namespace quorvane::orsolo
