/*
 * Carries a previous owner, a current owner and a one-byte flag, converting them to and from JSON,
 * XML attributes and the binary serializer. The text reads check that the flag lies in 0 to 255
 * before touching any member, so a bad flag leaves the object as it was. Size gives the length of
 * the binary body that Write produces.
 */
#include <quorvane/orsolo/set_owner_packet.h>

#include <quennic/util/decimal.h>
#include <quennic/util/exception.h>
#include <quennic/util/serializer.h>

namespace quorvane::orsolo {
namespace {

constexpr const char* PreviousOwnerName = "previousOwner";
constexpr const char* CurrentOwnerName = "currentOwner";
constexpr const char* FlagName = "flag";

// Text formats carry the flag as a wider integer, so values such as -1 or 256 throw here instead
// of wrapping.
std::uint8_t CheckedFlag(std::int64_t value) {
    if (value < 0 || value > 0xFF) {
        quennic::util::ThrowSystemError(QUENNIC_HERE, quennic::util::ErrorInvalidParameter);
    }
    return static_cast<std::uint8_t>(value);
}

// A string is written as a SizeT length followed by its bytes, so "ab" takes 1 + 2 = 3 bytes.
std::size_t TextSize(const std::string& text) {
    return quennic::util::SizeT::EncodedSize(text.size()) + text.size();
}

}  // namespace

std::size_t SetOwnerPacket::Size() const {
    // The final 1 is the flag byte; owners "ab" and "" give 3 + 1 + 1 = 5.
    return TextSize(previousOwner) + TextSize(currentOwner) + 1;
}

void SetOwnerPacket::Read(const quennic::util::TextHeader& /*header*/,
                          const quennic::util::JSONObject& object) {
    const std::string* previous = object.FindString(PreviousOwnerName);
    const std::string* current = object.FindString(CurrentOwnerName);
    const std::uint8_t readFlag = CheckedFlag(object.FindInt64(FlagName).value_or(0));
    // An absent string becomes empty.
    previousOwner = previous != nullptr ? *previous : std::string();
    currentOwner = current != nullptr ? *current : std::string();
    flag = readFlag;
}

void SetOwnerPacket::Read(const quennic::util::TextHeader& /*header*/,
                          const quennic::util::XMLElement& element) {
    const std::uint8_t readFlag =
        CheckedFlag(quennic::util::DecimalToI64(element.GetAttribute(FlagName)));
    previousOwner = element.GetAttribute(PreviousOwnerName);
    currentOwner = element.GetAttribute(CurrentOwnerName);
    flag = readFlag;
}

void SetOwnerPacket::Read(const quennic::util::BinHeader& /*header*/,
                          quennic::util::Serializer& serializer) {
    // Reads straight into the members, so a read that throws partway can leave earlier fields
    // already replaced.
    serializer >> previousOwner >> currentOwner >> flag;
}

void SetOwnerPacket::Write(quennic::util::JSONObject& object) const {
    object.SetString(PreviousOwnerName, previousOwner);
    object.SetString(CurrentOwnerName, currentOwner);
    object.SetInt64(FlagName, flag);
}

void SetOwnerPacket::Write(quennic::util::XMLElement& element) const {
    element.SetAttribute(PreviousOwnerName, previousOwner);
    element.SetAttribute(CurrentOwnerName, currentOwner);
    element.SetAttribute(FlagName, std::to_string(flag));
}

void SetOwnerPacket::Write(quennic::util::Serializer& serializer) const {
    serializer << previousOwner << currentOwner << flag;
}

}  // namespace quorvane::orsolo
