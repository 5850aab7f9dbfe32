/*
 * Holds symmetric key bytes together with the ID, name and description from Serializable, and
 * derives keys from a secret and an optional salt by repeated hashing. During derivation, key
 * material lives in blocks from the secure allocator. The key is serialised as hex in JSON or XML,
 * or as a SizeT length plus raw bytes in binary, and Size matches that binary form. Readers refuse
 * key lengths outside one to MaxKeyLength.
 */
#include <quennic/crypto/symmetric_key.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include <openssl/evp.h>

#include <quennic/crypto/message_digest.h>
#include <quennic/crypto/secure_string.h>
#include <quennic/util/exception.h>
#include <quennic/util/hex.h>
#include <quennic/util/secure_allocator.h>

namespace quennic::crypto {
namespace {

// The largest digest the derivation handles: the blocks live in a buffer of
// this size.
constexpr std::size_t MaxDigestLength = 64;

// A zeroed block of locked memory, wiped and returned when it goes.
class SecureBlock : private utils::object_oriented::NonCopyable {
public:
    // Allocates from the secure allocator, and the destructor hands back the same size it took.
    explicit SecureBlock(std::size_t size)
        : size(size),
          bytes(static_cast<std::uint8_t*>(util::SecureAllocator::Instance().Allocate(size))) {}
    ~SecureBlock() { util::SecureAllocator::Instance().Free(bytes, size); }

    std::uint8_t* Get() noexcept { return bytes; }

private:
    std::size_t size;
    std::uint8_t* bytes;
};

[[noreturn]] void ThrowInvalidKeySize(const util::SourceLocation& where, std::size_t size) {
    util::ThrowException(where, util::ErrorGeneric, "Invalid key size %zu.", size);
}

}  // namespace

SymmetricKey::SymmetricKey(const void* bytes, std::size_t length, const ID& id, std::string name,
                           std::string description)
    : Serializable(id, std::move(name), std::move(description)) {
    // An empty key with a null pointer is allowed here, although the readers refuse one.
    if (length > MaxKeyLength || (bytes == nullptr && length != 0)) {
        util::ThrowSystemError(QUENNIC_HERE, util::ErrorInvalidParameter);
    }
    if (length != 0) {
        key.Write(bytes, length);
    }
}

util::RefCounted::SharedPtr<SymmetricKey> SymmetricKey::FromSecretAndSalt(
    const void* secret, std::size_t secretLength, const void* salt, std::size_t saltLength,
    std::size_t keyLength, const EVP_MD* digest, std::size_t count, const ID& id, std::string name,
    std::string description) {
    // count is the number of hash rounds for each block and must be at least one.
    if (secret == nullptr || secretLength == 0 || keyLength == 0 || digest == nullptr ||
        count == 0 || keyLength > MaxKeyLength) {
        util::ThrowSystemError(QUENNIC_HERE, util::ErrorInvalidParameter);
    }
    // A digest longer than the block buffer (an extendable-output one) is
    // refused rather than written past it.
    const int digestLength = EVP_MD_get_size(digest);
    if (digestLength <= 0 || static_cast<std::size_t>(digestLength) > MaxDigestLength) {
        util::ThrowSystemError(QUENNIC_HERE, util::ErrorInvalidParameter);
    }

    // The derived bytes are collected in secure memory and then copied into the new key.
    SecureBlock keyBuffer(keyLength);
    SecureBlock block(MaxDigestLength);
    MessageDigest messageDigest(digest);
    std::size_t produced = 0;
    std::size_t blockLength = 0;
    // Each block hashes the previous block (none for the first), the secret and the salt, then
    // rehashes its own output count minus one more times. The blocks are concatenated and the last
    // one is cut short: a 48-byte key with SHA-256 takes all 32 bytes of the first block and 16 of
    // the second.
    while (produced < keyLength) {
        messageDigest.Init();
        if (blockLength != 0) {
            messageDigest.Update(block.Get(), blockLength);
        }
        messageDigest.Update(secret, secretLength);
        // The salt is used only when both its pointer and its length are set.
        if (salt != nullptr && saltLength != 0) {
            messageDigest.Update(salt, saltLength);
        }
        blockLength = messageDigest.Final(block.Get());
        for (std::size_t round = 1; round < count; ++round) {
            messageDigest.Init();
            messageDigest.Update(block.Get(), blockLength);
            blockLength = messageDigest.Final(block.Get());
        }
        const std::size_t take = std::min(blockLength, keyLength - produced);
        std::memcpy(keyBuffer.Get() + produced, block.Get(), take);
        produced += take;
    }
    // keyBuffer and block are released when the function returns, after the constructor has
    // written the bytes into the key.
    return util::MakeShared<SymmetricKey>(keyBuffer.Get(), keyLength, id, std::move(name),
                                          std::move(description));
}

std::size_t SymmetricKey::Size() const {
    // Matches the binary Write: the base fields, then the SizeT length, then the key bytes.
    return Serializable::Size() + util::SizeT::EncodedSize(GetKeyLength()) + GetKeyLength();
}

void SymmetricKey::Read(const util::TextHeader& header, const util::JSONObject& object) {
    Serializable::Read(header, object);
    ReadHexKey(object.FindString("Key"));
}

void SymmetricKey::Read(const util::TextHeader& header, const util::XMLElement& element) {
    Serializable::Read(header, element);
    ReadHexKey(element.FindAttribute("Key"));
}

void SymmetricKey::Read(const util::BinHeader& header, util::Serializer& serializer) {
    Serializable::Read(header, serializer);
    util::SizeT length;
    serializer >> length;
    // The length is checked before any key bytes are read, so a zero or oversized prefix throws.
    if (length.value < 1 || length.value > MaxKeyLength) {
        ThrowInvalidKeySize(QUENNIC_HERE, static_cast<std::size_t>(length.value));
    }
    const auto size = static_cast<std::size_t>(length.value);
    key.Reset();
    const std::size_t got = serializer.Read(key.GetWritePointer(), size);
    // The write offset moves by what was actually read before the short-read check, so after a
    // failed read key holds the partial bytes.
    key.AdvanceWriteOffset(got);
    if (got != size) {
        util::ThrowException(QUENNIC_HERE, util::ErrorGeneric, "Unable to read %zu bytes for key.",
                             size);
    }
}

void SymmetricKey::ReadHexKey(const std::string* text) {
    // The clear text of the key is copied into locked memory at once; the
    // caller's object is the only other copy.
    const SecureString hex = text != nullptr ? SecureString(*text) : SecureString();
    // Hex uses two characters per byte, so 64 characters give a 32-byte key; a missing member
    // gives size 0 and throws.
    const std::size_t size = hex.size() / 2;
    if (size < 1 || size > MaxKeyLength) {
        ThrowInvalidKeySize(QUENNIC_HERE, size);
    }
    key.Reset();
    const std::size_t decoded =
        util::HexDecode(hex.data(), hex.size(), key.GetWritePointer(), key.FreeSize());
    // As in the binary reader, key keeps whatever was decoded even when the count falls short.
    key.AdvanceWriteOffset(decoded);
    if (decoded != size) {
        util::ThrowException(QUENNIC_HERE, util::ErrorGeneric,
                             "Unable to decode %zu bytes for key.", size);
    }
}

std::string SymmetricKey::KeyAsHex() const {
    return util::HexEncode(GetKey(), GetKeyLength());
}

void SymmetricKey::Write(util::JSONObject& object) const {
    Serializable::Write(object);
    object.SetString("Key", KeyAsHex());
}

void SymmetricKey::Write(util::XMLElement& element) const {
    Serializable::Write(element);
    element.SetAttribute("Key", KeyAsHex());
}

void SymmetricKey::Write(util::Serializer& serializer) const {
    Serializable::Write(serializer);
    const std::size_t length = GetKeyLength();
    serializer << util::SizeT{length};
    // An empty key is written as its length prefix alone.
    if (length != 0 && serializer.Write(GetKey(), length) != length) {
        util::ThrowException(QUENNIC_HERE, util::ErrorGeneric, "Unable to write %zu bytes for key.",
                             length);
    }
}

}  // namespace quennic::crypto
