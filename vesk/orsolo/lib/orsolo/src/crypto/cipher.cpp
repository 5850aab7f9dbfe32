/*
 * Encrypts one plaintext into a self-describing block and can wrap that block in a frame tagged
 * with the key's ID. Cipher owns an Encryptor and a Decryptor, and for non-GCM ciphers an HMAC
 * over a key derived from the cipher key; GCM ciphers authenticate with their own tag instead.
 * Encrypt writes a big-endian header holding the IV, ciphertext and MAC lengths, then the random
 * IV, the ciphertext and the MAC or tag. EncryptAndFrame puts the key ID and the block length
 * before that block, and its Buffer overload allocates a fresh buffer sized for the whole frame.
 * Encrypt calls on one Cipher share the encryptor's context and are serialised by blockMutex.
 */
#include <quennic/crypto/cipher.h>

#include <openssl/evp.h>

#include <quennic/crypto/hmac.h>
#include <quennic/util/default_allocator.h>
#include <quennic/util/exception.h>
#include <quennic/util/tenant_write_buffer.h>

namespace quennic::crypto {
namespace {

// The mode test decides between tag-based and HMAC-based authentication everywhere in this file.
bool IsGcm(const EVP_CIPHER* cipher) {
    return EVP_CIPHER_get_mode(cipher) == EVP_CIPH_GCM_MODE;
}

// The HMAC of a CBC cipher, keyed by the digest of the cipher key.
util::RefCounted::SharedPtr<MAC> MakeMac(const util::RefCounted::SharedPtr<SymmetricKey>& key,
                                         const EVP_CIPHER* cipher, const EVP_MD* messageDigest) {
    // GCM blocks carry the cipher's own tag, so mac stays null, and Encrypt tests that null to
    // choose GetTag.
    if (IsGcm(cipher)) {
        return nullptr;
    }
    if (messageDigest == nullptr) {
        util::ThrowSystemError(QUENNIC_HERE, util::ErrorInvalidParameter);
    }
    // The MAC key is one digest long (32 bytes for SHA-256), made with a single hashing round, no
    // salt and a fresh random ID.
    const auto macKey = SymmetricKey::FromSecretAndSalt(
        key->GetKey(), key->GetKeyLength(), nullptr, 0,
        static_cast<std::size_t>(EVP_MD_get_size(messageDigest)), messageDigest, 1, ID(), "", "");
    return util::MakeShared<HMAC>(macKey, messageDigest);
}

}  // namespace

Cipher::Cipher(const RefCounted::SharedPtr<SymmetricKey>& key, const EVP_CIPHER* cipher,
               const EVP_MD* messageDigest)
    : key(key),
      cipher(cipher),
      messageDigest(messageDigest),
      encryptor(key, cipher),
      decryptor(key, cipher),
      mac(MakeMac(key, cipher, messageDigest)) {}

void Cipher::CheckInput(const void* plaintext, std::size_t plaintextLength,
                        const void* associatedData, std::size_t associatedDataLength) const {
    // Associated data counts as given when either the pointer or the length is set, and only AEAD
    // ciphers such as the GCM ones may take it.
    const bool withAssociatedData = associatedData != nullptr || associatedDataLength != 0;
    const bool authenticated = (EVP_CIPHER_get_flags(cipher) & EVP_CIPH_FLAG_AEAD_CIPHER) != 0;
    if (plaintext == nullptr || plaintextLength == 0 || plaintextLength > MaxPlaintextLength ||
        (withAssociatedData && !authenticated)) {
        util::ThrowSystemError(QUENNIC_HERE, util::ErrorInvalidParameter);
    }
}

void Cipher::CheckOutput(std::size_t plaintextLength, const std::uint8_t* output,
                         std::size_t outputSize, std::size_t room) {
    // room is the fixed overhead beyond the plaintext: EncryptRoom for a block, FrameRoom for a
    // framed block.
    if (output == nullptr || outputSize < plaintextLength + room) {
        util::ThrowSystemError(QUENNIC_HERE, util::ErrorInvalidParameter);
    }
}

std::uint32_t Cipher::Encrypt(const void* plaintext, std::size_t plaintextLength,
                              const void* associatedData, std::size_t associatedDataLength,
                              std::uint8_t* output, std::size_t outputSize) {
    CheckInput(plaintext, plaintextLength, associatedData, associatedDataLength);
    CheckOutput(plaintextLength, output, outputSize, EncryptRoom);

    // The encryptor's single OpenSSL context is reinitialised for each block, so the steps of two
    // blocks must not interleave.
    std::lock_guard<std::mutex> hold(blockMutex);
    // The block header is left blank and filled in last, once the three lengths are known.
    std::uint8_t* const iv = output + BlockHeaderSize;
    const std::size_t ivLength = encryptor.Init(iv);
    if (associatedData != nullptr || associatedDataLength != 0) {
        encryptor.SetAssociatedData(associatedData, associatedDataLength);
    }
    std::uint8_t* const ciphertext = iv + ivLength;
    std::size_t ciphertextLength = encryptor.Update(plaintext, plaintextLength, ciphertext);
    ciphertextLength += encryptor.Final(ciphertext + ciphertextLength);

    std::uint8_t* const signature = ciphertext + ciphertextLength;
    // The HMAC covers the IV and the ciphertext together but not the header.
    const std::size_t macLength = mac ? mac->SignBuffer(iv, ivLength + ciphertextLength, signature)
                                      : encryptor.GetTag(signature);

    util::TenantWriteBuffer header(util::BigEndian, output, BlockHeaderSize);
    header << static_cast<std::uint16_t>(ivLength) << static_cast<std::uint32_t>(ciphertextLength)
           << static_cast<std::uint16_t>(macLength);
    // Example: a 12-byte IV, 100 bytes of GCM ciphertext and a 16-byte tag give BlockHeaderSize
    // plus 128.
    return static_cast<std::uint32_t>(BlockHeaderSize + ivLength + ciphertextLength + macLength);
}

std::uint32_t Cipher::EncryptAndFrame(const void* plaintext, std::size_t plaintextLength,
                                      const void* associatedData, std::size_t associatedDataLength,
                                      std::uint8_t* output, std::size_t outputSize) {
    CheckInput(plaintext, plaintextLength, associatedData, associatedDataLength);
    CheckOutput(plaintextLength, output, outputSize, FrameRoom);
    // The block starts after the frame header, which is written afterwards; Encrypt checks the
    // reduced size again against EncryptRoom.
    const std::uint32_t blockLength =
        Encrypt(plaintext, plaintextLength, associatedData, associatedDataLength,
                output + FrameHeaderSize, outputSize - FrameHeaderSize);

    util::TenantWriteBuffer header(util::BigEndian, output, FrameHeaderSize);
    const ID& keyId = key->GetId();
    // The frame header holds the raw key ID and then the big-endian 32-bit block length, so a
    // reader can choose the key before it parses the block.
    if (header.Write(keyId.GetData(), ID::Size) != ID::Size) {
        util::ThrowException(QUENNIC_HERE, util::ErrorGeneric,
                             "Unable to write %u bytes to the serializer.",
                             static_cast<unsigned>(ID::Size));
    }
    header << blockLength;
    return blockLength + static_cast<std::uint32_t>(FrameHeaderSize);
}

std::unique_ptr<util::Buffer> Cipher::EncryptAndFrame(const void* plaintext,
                                                      std::size_t plaintextLength,
                                                      const void* associatedData,
                                                      std::size_t associatedDataLength) {
    // Checked before the buffer is sized from the length.
    CheckInput(plaintext, plaintextLength, associatedData, associatedDataLength);
    const std::size_t capacity = plaintextLength + FrameRoom;
    auto frame = std::make_unique<util::Buffer>(util::BigEndian, capacity, 0, 0,
                                                &util::DefaultAllocator::Instance());
    const std::uint32_t frameLength =
        EncryptAndFrame(plaintext, plaintextLength, associatedData, associatedDataLength,
                        frame->GetWritePointer(), frame->FreeSize());
    // Advancing by the frame length makes the frame, and nothing else, the buffer's readable
    // content.
    frame->AdvanceWriteOffset(frameLength);
    return frame;
}

}  // namespace quennic::crypto
