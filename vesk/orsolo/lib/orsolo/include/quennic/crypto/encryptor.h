#pragma once

#include <cstddef>
#include <cstdint>

#include <openssl/types.h>

#include <quennic/crypto/symmetric_key.h>
#include <utils/non_copyable.h>

namespace quennic::crypto {

// An OpenSSL cipher context set up for encryption with one key; each block
// starts with Init, which gives it a fresh random IV. Invalid arguments
// (a null buffer, a zero length) raise the kit exception with code 87,
// failures of OpenSSL the kit exception with its error texts.
class Encryptor : private utils::object_oriented::NonCopyable {
public:
    // The key's length must be the cipher's key length.
    Encryptor(const util::RefCounted::SharedPtr<SymmetricKey>& key, const EVP_CIPHER* cipher);
    ~Encryptor();

    // Draws an IV into iv, restarts the context with it (keeping the key)
    // and returns the IV length.
    std::size_t Init(std::uint8_t* iv);
    // Feeds associated data of an authenticated cipher.
    void SetAssociatedData(const void* data, std::size_t length);
    // Encrypts length bytes of input to output; returns the bytes written.
    std::size_t Update(const void* input, std::size_t length, std::uint8_t* output);
    // Writes the last bytes (CBC padding) to output; returns their count.
    std::size_t Final(std::uint8_t* output);
    // Writes the 16-byte GCM tag of the block to tag.
    std::size_t GetTag(std::uint8_t* tag);

    std::size_t GetIVLength() const noexcept { return ivLength; }

private:
    util::RefCounted::SharedPtr<SymmetricKey> key;
    EVP_CIPHER_CTX* context;
    // Asked of the context once: OpenSSL 3 answers through a parameter
    // lookup that costs as much as a small block's encryption.
    std::size_t ivLength;
};

}  // namespace quennic::crypto
