// Reads the peer-link packets (heartbeat and owner packets) from peer bytes
// in their byte, JSON or XML forms; the first byte picks the packet and the
// form. What reads successfully must write back to a form that reads the
// same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <quennic/util/buffer.h>
#include <quennic/util/default_allocator.h>
#include <quennic/util/exception.h>
#include <quennic/util/json_object.h>
#include <quennic/util/xml_element.h>
#include <quorvane/orsolo/heartbeat_packet.h>
#include <quorvane/orsolo/set_owner_packet.h>

#include "fuzz_check.h"

using namespace quennic;
using quorvane::orsolo::HeartbeatPacket;
using quorvane::orsolo::SetOwnerPacket;

namespace {

// Packets match when both times match.
bool Same(const HeartbeatPacket& a, const HeartbeatPacket& b) {
    return a.lastReceivedPacketTime == b.lastReceivedPacketTime && a.currentTime == b.currentTime;
}
// Packets match when both owners and the flag match.
bool Same(const SetOwnerPacket& a, const SetOwnerPacket& b) {
    return a.previousOwner == b.previousOwner && a.currentOwner == b.currentOwner &&
           a.flag == b.flag;
}

template <class Packet>
void ReadBinary(const std::uint8_t* data, std::size_t size) {
    // Sized to the input exactly; bytes left after the packet are not read.
    util::Buffer buffer(util::BigEndian, size, 0, 0, &util::DefaultAllocator::Instance());
    if (size != 0) {
        buffer.Write(data, size);
    }
    Packet packet;
    buffer >> packet;
    // Sized to what the packet reports, so the FreeSize check demands that the written form fills
    // that size exactly.
    util::Buffer again(util::BigEndian, packet.GetSize(), 0, 0,
                       &util::DefaultAllocator::Instance());
    again << packet;
    FUZZ_CHECK(again.FreeSize() == 0);
    Packet back;
    again >> back;
    FUZZ_CHECK(Same(packet, back));
}

template <class Packet>
void ReadJson(const std::string& text) {
    Packet packet;
    packet.Read(util::TextHeader{}, util::JSONObject::FromText(text));
    util::JSONObject written;
    packet.Write(written);
    Packet back;
    // Reads the written object back from its text, so the text form is checked as well as the
    // object.
    back.Read(util::TextHeader{}, util::JSONObject::FromText(written.ToText()));
    FUZZ_CHECK(Same(packet, back));
}

// The attributes as NUL-separated name and value texts.
template <class Packet>
void ReadXml(const std::string& text) {
    // Starts with one field, so text without a NUL is a single name and sets no attribute; "a",
    // NUL, "b", NUL, "c" gives fields a, b and c, of which the pair a=b is set and c is dropped.
    std::vector<std::string> fields(1);
    for (const char c : text) {
        if (c == '\0') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    util::XMLElement element("Packet");
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        element.SetAttribute(fields[i], fields[i + 1]);
    }
    Packet packet;
    // The packet takes what it can from the attributes; the element it writes must read back to
    // the same fields.
    element >> packet;
    util::XMLElement written("Packet");
    written << packet;
    Packet back;
    written >> back;
    FUZZ_CHECK(Same(packet, back));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte picks the case, so empty input has nothing to read.
    if (size == 0) {
        return 0;
    }
    const std::uint8_t* rest = data + 1;
    const std::size_t restSize = size - 1;
    const std::string text(reinterpret_cast<const char*>(rest), restSize);
    // Refused reads end in util::Exception and are expected; FUZZ_CHECK aborts instead of
    // throwing, so failed checks are never swallowed here.
    try {
        // For example, a first byte of 7 gives 1, the byte form of SetOwnerPacket; 5, 11 and so on
        // reach the default.
        switch (data[0] % 6) {
            case 0:
                ReadBinary<HeartbeatPacket>(rest, restSize);
                break;
            case 1:
                ReadBinary<SetOwnerPacket>(rest, restSize);
                break;
            case 2:
                ReadJson<HeartbeatPacket>(text);
                break;
            case 3:
                ReadJson<SetOwnerPacket>(text);
                break;
            case 4:
                ReadXml<HeartbeatPacket>(text);
                break;
            default:
                ReadXml<SetOwnerPacket>(text);
                break;
        }
    } catch (const util::Exception&) {
    }
    return 0;
}
