/*
 * Wraps one OpenSSL encryption context for a key and a cipher. Each block is produced by Init,
 * which draws a random IV and loads it, then an optional SetAssociatedData, then Update, Final
 * and, for GCM, GetTag, in that order. Cipher holds its mutex across the whole sequence. Every
 * step checks its buffers and turns an OpenSSL failure into a kit exception carrying OpenSSL's
 * error texts.
 */
#include <quennic/crypto/encryptor.h>

#include <climits>

#include <openssl/evp.h>

#include <quennic/util/random_source.h>

#include "cipher_context.h"
#include "openssl_error.h"

namespace quennic::crypto {
namespace {

// This is GCM's full 16-byte tag, and the caller's tag buffer must hold that many bytes.
constexpr int GcmTagLength = 16;

// Rejects only a null pointer or a zero length; it cannot tell how large the buffer really is.
void RequireBuffer(const void* buffer, std::size_t length, const util::SourceLocation& where) {
    if (buffer == nullptr || length == 0) {
        util::ThrowSystemError(where, util::ErrorInvalidParameter);
    }
}

// OpenSSL counts in int; the cipher refuses larger blocks before they get here.
int IntLength(std::size_t length, const util::SourceLocation& where) {
    if (length > static_cast<std::size_t>(INT_MAX)) {
        util::ThrowSystemError(where, util::ErrorInvalidParameter);
    }
    return static_cast<int>(length);
}

}  // namespace

Encryptor::Encryptor(const util::RefCounted::SharedPtr<SymmetricKey>& key, const EVP_CIPHER* cipher)
    : key(key),
      context(detail::OpenCipherContext(key, cipher, true)),
      ivLength(static_cast<std::size_t>(EVP_CIPHER_CTX_get_iv_length(context))) {}

Encryptor::~Encryptor() {
    EVP_CIPHER_CTX_free(context);
}

std::size_t Encryptor::Init(std::uint8_t* iv) {
    RequireBuffer(iv, ivLength, QUENNIC_HERE);
    if (util::RandomSource::Get().GetBytes(iv, ivLength) != ivLength) {
        util::ThrowException(QUENNIC_HERE, util::ErrorGeneric, "Unable to get %u random bytes.",
                             static_cast<unsigned>(ivLength));
    }
    // With a null cipher and key, the context keeps those already loaded and takes only the new
    // IV, which also restarts it for a new block.
    if (EVP_EncryptInit_ex(context, nullptr, nullptr, nullptr, iv) != 1) {
        detail::ThrowOpenSslError(QUENNIC_HERE, "EVP_EncryptInit_ex");
    }
    return ivLength;
}

void Encryptor::SetAssociatedData(const void* data, std::size_t length) {
    RequireBuffer(data, length, QUENNIC_HERE);
    int written = 0;
    // With a null output, EVP_EncryptUpdate takes the bytes as associated data, which must come
    // before any plaintext.
    if (EVP_EncryptUpdate(context, nullptr, &written, static_cast<const unsigned char*>(data),
                          IntLength(length, QUENNIC_HERE)) != 1) {
        detail::ThrowOpenSslError(QUENNIC_HERE, "EVP_EncryptUpdate");
    }
}

std::size_t Encryptor::Update(const void* input, std::size_t length, std::uint8_t* output) {
    RequireBuffer(input, length, QUENNIC_HERE);
    // Only non-null is checked here; for CBC the output needs room for the input plus one block,
    // because only whole blocks are emitted.
    RequireBuffer(output, 1, QUENNIC_HERE);
    int written = 0;
    if (EVP_EncryptUpdate(context, output, &written, static_cast<const unsigned char*>(input),
                          IntLength(length, QUENNIC_HERE)) != 1) {
        detail::ThrowOpenSslError(QUENNIC_HERE, "EVP_EncryptUpdate");
    }
    return static_cast<std::size_t>(written);
}

std::size_t Encryptor::Final(std::uint8_t* output) {
    RequireBuffer(output, 1, QUENNIC_HERE);
    int written = 0;
    // For CBC this writes the padded last block; for GCM it writes nothing and completes the tag.
    if (EVP_EncryptFinal_ex(context, output, &written) != 1) {
        detail::ThrowOpenSslError(QUENNIC_HERE, "EVP_EncryptFinal_ex");
    }
    return static_cast<std::size_t>(written);
}

std::size_t Encryptor::GetTag(std::uint8_t* tag) {
    RequireBuffer(tag, GcmTagLength, QUENNIC_HERE);
    // The tag can be read only after Final.
    if (EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, GcmTagLength, tag) != 1) {
        detail::ThrowOpenSslError(QUENNIC_HERE, "EVP_CIPHER_CTX_ctrl");
    }
    return GcmTagLength;
}

}  // namespace quennic::crypto
