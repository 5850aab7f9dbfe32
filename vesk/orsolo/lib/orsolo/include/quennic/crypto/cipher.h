#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include <openssl/types.h>

#include <quennic/crypto/decryptor.h>
#include <quennic/crypto/encryptor.h>
#include <quennic/crypto/mac.h>
#include <quennic/crypto/symmetric_key.h>
#include <quennic/util/buffer.h>
#include <utils/non_copyable.h>

namespace quennic::crypto {

// Encrypts plaintexts under one key and wraps each in a cipher frame:
//
//   frame: keyId (32 bytes) | blockLength (u32) | block
//   block: ivLength (u16) | ciphertextLength (u32) | macLength (u16) |
//          IV | ciphertext | MAC or tag
//
// integers big-endian. CBC ciphers sign IV and ciphertext with an HMAC
// keyed by the digest of the key; GCM ciphers carry their 16-byte tag. Every
// block gets a fresh random IV. A key ring hands one cipher to every
// tunnel that draws its key, so blocks are written one at a time: the
// OpenSSL contexts are shared by every block.
class Cipher : public virtual util::RefCounted, private utils::object_oriented::NonCopyable {
public:
    static constexpr std::size_t FrameHeaderSize = 36;
    static constexpr std::size_t BlockHeaderSize = 8;
    // Room beyond the plaintext that Encrypt needs: block header, the largest
    // IV, padding and MAC.
    static constexpr std::size_t EncryptRoom = 120;
    static constexpr std::size_t FrameRoom = FrameHeaderSize + EncryptRoom;
    // The longest plaintext taken: its block must fit the 32-bit length
    // fields and OpenSSL's int counts, padding included.
    static constexpr std::size_t MaxPlaintextLength = INT_MAX - 16;

    // The key must have the cipher's key length; a cipher other than GCM
    // needs a digest for its HMAC. Raises the kit exception (code 87)
    // otherwise.
    Cipher(const RefCounted::SharedPtr<SymmetricKey>& key, const EVP_CIPHER* cipher,
           const EVP_MD* messageDigest);

    // Writes one block at output, which has room for outputSize bytes (at
    // least plaintextLength + EncryptRoom), and returns its length.
    // Associated data is taken only by an authenticated cipher; it is
    // covered by the tag but not carried.
    std::uint32_t Encrypt(const void* plaintext, std::size_t plaintextLength,
                          const void* associatedData, std::size_t associatedDataLength,
                          std::uint8_t* output, std::size_t outputSize);
    // Writes one frame at output (room for plaintextLength + FrameRoom) and
    // returns its length.
    std::uint32_t EncryptAndFrame(const void* plaintext, std::size_t plaintextLength,
                                  const void* associatedData, std::size_t associatedDataLength,
                                  std::uint8_t* output, std::size_t outputSize);
    // One frame in a new big-endian buffer whose readable bytes are exactly
    // the frame.
    std::unique_ptr<util::Buffer> EncryptAndFrame(const void* plaintext,
                                                  std::size_t plaintextLength,
                                                  const void* associatedData,
                                                  std::size_t associatedDataLength);

    const RefCounted::SharedPtr<SymmetricKey>& GetKey() const noexcept { return key; }
    const EVP_CIPHER* GetCipher() const noexcept { return cipher; }
    const EVP_MD* GetMessageDigest() const noexcept { return messageDigest; }
    // The HMAC of a CBC cipher; empty for GCM. Shared with Encrypt, which
    // serialises its own use only.
    const RefCounted::SharedPtr<MAC>& GetMAC() const noexcept { return mac; }

private:
    void CheckInput(const void* plaintext, std::size_t plaintextLength, const void* associatedData,
                    std::size_t associatedDataLength) const;
    static void CheckOutput(std::size_t plaintextLength, const std::uint8_t* output,
                            std::size_t outputSize, std::size_t room);

    RefCounted::SharedPtr<SymmetricKey> key;
    const EVP_CIPHER* cipher;
    const EVP_MD* messageDigest;
    // Held for the whole of one block: the contexts below are set up anew
    // for each.
    std::mutex blockMutex;
    Encryptor encryptor;
    Decryptor decryptor;
    RefCounted::SharedPtr<MAC> mac;
};

}  // namespace quennic::crypto
