/*
 * Computes digests through one OpenSSL digest context that is reused for each message. Init must
 * come first each time, because it loads the digest into the context; Update may then be called
 * any number of times, and Final writes the result. SymmetricKey's derivation drives it this way
 * for every round.
 */
#include <quennic/crypto/message_digest.h>

#include <openssl/evp.h>

#include "openssl_error.h"

namespace quennic::crypto {

MessageDigest::MessageDigest(const EVP_MD* digest) : digest(digest), context(nullptr) {
    if (digest == nullptr) {
        util::ThrowSystemError(QUENNIC_HERE, util::ErrorInvalidParameter);
    }
    context = EVP_MD_CTX_new();
    if (context == nullptr) {
        detail::ThrowOpenSslError(QUENNIC_HERE, "EVP_MD_CTX_new");
    }
}

MessageDigest::~MessageDigest() {
    EVP_MD_CTX_free(context);
}

// Init also resets the context, so a new digest can start after Final.
void MessageDigest::Init() {
    if (EVP_DigestInit_ex(context, digest, nullptr) != 1) {
        detail::ThrowOpenSslError(QUENNIC_HERE, "EVP_DigestInit_ex");
    }
}

void MessageDigest::Update(const void* buffer, std::size_t length) {
    if (buffer == nullptr && length != 0) {
        util::ThrowSystemError(QUENNIC_HERE, util::ErrorInvalidParameter);
    }
    if (length != 0 && EVP_DigestUpdate(context, buffer, length) != 1) {
        detail::ThrowOpenSslError(QUENNIC_HERE, "EVP_DigestUpdate");
    }
}

std::size_t MessageDigest::Final(std::uint8_t* output) {
    if (output == nullptr) {
        util::ThrowSystemError(QUENNIC_HERE, util::ErrorInvalidParameter);
    }
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, output, &length) != 1) {
        detail::ThrowOpenSslError(QUENNIC_HERE, "EVP_DigestFinal_ex");
    }
    // For example 64 bytes for SHA-512; output must hold GetLength bytes.
    return length;
}

std::size_t MessageDigest::GetLength() const noexcept {
    return static_cast<std::size_t>(EVP_MD_get_size(digest));
}

}  // namespace quennic::crypto
