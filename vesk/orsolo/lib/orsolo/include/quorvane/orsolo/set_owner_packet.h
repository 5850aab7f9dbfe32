#pragma once

#include <cstdint>
#include <string>

#include <quennic/packet/packet.h>

namespace quorvane::orsolo {

// The global packet that names the host owning the shared pointer: the
// previous owner's host id, the new owner's and a flag beside it. Byte
// form: the two texts in the kit's string form, then the flag as one byte.
// JSON and XML forms: "previousOwner", "currentOwner" (texts) and "flag"
// (a number, decimal text in XML).
class SetOwnerPacket final : public quennic::packet::Packet {
public:
    SetOwnerPacket() = default;
    SetOwnerPacket(std::string previousOwner, std::string currentOwner, std::uint8_t flag)
        : previousOwner(std::move(previousOwner)),
          currentOwner(std::move(currentOwner)),
          flag(flag) {}

    std::size_t Size() const override;
    const char* Type() const override { return "SetOwnerPacket"; }
    std::uint16_t Version() const override { return 1; }
    // Absent members read as empty text and 0; a flag above 255 or of
    // another kind raises the kit exception with code 87.
    void Read(const quennic::util::TextHeader& header,
              const quennic::util::JSONObject& object) override;
    void Read(const quennic::util::TextHeader& header,
              const quennic::util::XMLElement& element) override;
    void Read(const quennic::util::BinHeader& header,
              quennic::util::Serializer& serializer) override;
    void Write(quennic::util::JSONObject& object) const override;
    void Write(quennic::util::XMLElement& element) const override;
    void Write(quennic::util::Serializer& serializer) const override;

    std::string previousOwner;
    std::string currentOwner;
    std::uint8_t flag = 0;
};

}  // namespace quorvane::orsolo
