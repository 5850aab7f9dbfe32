#pragma once

#include <cstdint>

#include <quennic/packet/packet.h>

namespace quorvane::orsolo {

// Keeps a quiet tunnel alive: the sender's time and when it last received
// a packet. Its byte form is the two times as signed 64-bit integers (39
// bytes with the header in a big-endian buffer); its JSON and XML forms
// carry them as the members or attributes "lastReceivedPacketTime" and
// "currentTime".
class HeartbeatPacket final : public quennic::packet::Packet {
public:
    HeartbeatPacket() = default;
    HeartbeatPacket(std::int64_t lastReceivedPacketTime, std::int64_t currentTime)
        : lastReceivedPacketTime(lastReceivedPacketTime), currentTime(currentTime) {}

    std::size_t Size() const override { return 16; }
    const char* Type() const override { return "HeartbeatPacket"; }
    std::uint16_t Version() const override { return 1; }
    // Numbers; an absent member reads as 0, any other kind of value raises
    // the kit exception with code 87.
    void Read(const quennic::util::TextHeader& header,
              const quennic::util::JSONObject& object) override;
    // Decimal text; an absent attribute reads as 0, other text raises the
    // kit exception with code 87.
    void Read(const quennic::util::TextHeader& header,
              const quennic::util::XMLElement& element) override;
    void Read(const quennic::util::BinHeader& header,
              quennic::util::Serializer& serializer) override;
    void Write(quennic::util::JSONObject& object) const override;
    void Write(quennic::util::XMLElement& element) const override;
    void Write(quennic::util::Serializer& serializer) const override;

    // Seconds since 1970: when the sending tunnel last received a packet.
    std::int64_t lastReceivedPacketTime = 0;
    // Seconds since 1970: the sender's clock when the packet was built.
    std::int64_t currentTime = 0;
};

}  // namespace quorvane::orsolo
