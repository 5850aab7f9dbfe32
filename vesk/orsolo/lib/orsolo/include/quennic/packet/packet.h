#pragma once

#include <cstdint>
#include <memory>

#include <quennic/crypto/cipher.h>
#include <quennic/util/buffer.h>
#include <quennic/util/guid.h>
#include <quennic/util/serializable.h>

namespace quennic::packet {

// Flags of a packet plaintext.
constexpr std::uint8_t PacketFlagSession = 1;     // a session stamp follows the pad
constexpr std::uint8_t PacketFlagCompressed = 2;  // the payload is a zlib stream

// The sender's record of a peer session.
struct Session {
    util::GUID id;
    // Not used by packet serialisation.
    std::uint64_t reserved = 0;
    // The number the next packet of the session carries.
    std::uint64_t outgoingSequence = 0;
};

// A message from one peer to another. Serialize turns its byte form into
// the plaintext
//
//   padLength (u8, 1..100) | flags (u8) | pad bytes |
//   [session id (16) | sequence number (u64)] | payload
//
// (integers big-endian; the payload is the byte form, or its zlib stream
// when compressed) and encrypts that into one cipher frame.
class Packet : public util::Serializable {
public:
    // The frame of this packet under cipher. With a session, the packet
    // takes the session's next sequence number (which stays used even when
    // a later step fails). A missing cipher raises the kit exception with
    // code 87 before anything is drawn or counted.
    std::unique_ptr<util::Buffer> Serialize(
        const util::RefCounted::SharedPtr<crypto::Cipher>& cipher, Session* session,
        bool compress) const;
};

}  // namespace quennic::packet
