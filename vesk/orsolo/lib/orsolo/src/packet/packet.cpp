#include <quennic/packet/packet.h>

#include <quennic/util/default_allocator.h>
#include <quennic/util/exception.h>
#include <quennic/util/random_source.h>

namespace quennic::packet {
namespace {

constexpr std::uint32_t PadLengthModulus = 101;
// padLength and flags.
constexpr std::size_t LeadingBytes = 2;
// Session id and sequence number.
constexpr std::size_t SessionStampSize = 16 + 8;

// 1 to 100: a draw that is a multiple of 101 is drawn again.
std::uint8_t DrawPadLength(util::RandomSource& random) {
    std::uint32_t padLength = 0;
    while (padLength == 0) {
        padLength = random.Getui32() % PadLengthModulus;
    }
    return static_cast<std::uint8_t>(padLength);
}

}  // namespace

std::unique_ptr<util::Buffer> Packet::Serialize(
    const util::RefCounted::SharedPtr<crypto::Cipher>& cipher, Session* session,
    bool compress) const {
    if (!cipher) {
        util::ThrowSystemError(QUENNIC_HERE, util::ErrorInvalidParameter);
    }
    util::RandomSource& random = util::RandomSource::Get();
    util::Allocator* const allocator = &util::DefaultAllocator::Instance();

    const std::uint8_t padLength = DrawPadLength(random);
    // Sized exactly for the uncompressed payload; only a compressed payload
    // that comes out larger grows it.
    util::Buffer plaintext(
        util::BigEndian,
        GetSize() + padLength + LeadingBytes + (session != nullptr ? SessionStampSize : 0), 0, 0,
        allocator);
    std::uint8_t flags = 0;
    if (session != nullptr) {
        flags |= PacketFlagSession;
    }
    if (compress) {
        flags |= PacketFlagCompressed;
    }
    plaintext << padLength << flags;

    const std::size_t padded =
        plaintext.AdvanceWriteOffset(random.GetBytes(plaintext.GetWritePointer(), padLength));
    if (padded != padLength) {
        util::ThrowException(QUENNIC_HERE, util::ErrorGeneric, "Unable to get %u random bytes.",
                             static_cast<unsigned>(padLength));
    }

    if (session != nullptr) {
        // Counted before anything can fail, so a number is never used twice.
        const std::uint64_t sequence = session->outgoingSequence++;
        plaintext << session->id << sequence;
    }

    if (compress) {
        util::Buffer payload(util::BigEndian, GetSize(), 0, 0, allocator);
        payload << *this;
        plaintext.Append(*payload.Deflate(allocator));
    } else {
        plaintext << *this;
    }

    return cipher->EncryptAndFrame(plaintext.GetReadPointer(), plaintext.ReadableSize(), nullptr,
                                   0);
}

}  // namespace quennic::packet
