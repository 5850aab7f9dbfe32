/*
 * Computes HMAC through OpenSSL's EVP_MAC interface with a fixed key and digest. The constructor
 * fetches the HMAC algorithm, creates a context and keys it once. Each message then goes through
 * Init, Update and Final, and Init restarts the context under that same key. On failure,
 * everything made so far is freed and a kit exception with OpenSSL's error texts is raised.
 */
#include <quennic/crypto/hmac.h>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include "openssl_error.h"

namespace quennic::crypto {

HMAC::HMAC(const util::RefCounted::SharedPtr<SymmetricKey>& key, const EVP_MD* digest)
    : key(key), digest(digest) {
    if (!key || digest == nullptr) {
        util::ThrowSystemError(QUENNIC_HERE, util::ErrorInvalidParameter);
    }
    mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (mac == nullptr) {
        detail::ThrowOpenSslError(QUENNIC_HERE, "EVP_MAC_fetch");
    }
    context = EVP_MAC_CTX_new(mac);
    if (context == nullptr) {
        EVP_MAC_free(mac);
        detail::ThrowOpenSslError(QUENNIC_HERE, "EVP_MAC_CTX_new");
    }
    // Keyed once here; later Init calls restart under this key without
    // hashing it again.
    char* digestName = const_cast<char*>(EVP_MD_get0_name(digest));
    // OSSL_PARAM_construct_utf8_string takes a non-const pointer, hence the cast above, and a
    // length of 0 makes it measure the name itself.
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
        OSSL_PARAM_construct_end()};
    if (EVP_MAC_init(context, key->GetKey(), key->GetKeyLength(), params) != 1) {
        EVP_MAC_CTX_free(context);
        EVP_MAC_free(mac);
        detail::ThrowOpenSslError(QUENNIC_HERE, "EVP_MAC_init");
    }
}

// The context is freed before the algorithm it was created from.
HMAC::~HMAC() {
    EVP_MAC_CTX_free(context);
    EVP_MAC_free(mac);
}

std::size_t HMAC::GetMACLength() const {
    // For example 32 for SHA-256; Final needs an output buffer of at least this size.
    return static_cast<std::size_t>(EVP_MD_get_size(digest));
}

void HMAC::Init() {
    if (EVP_MAC_init(context, nullptr, 0, nullptr) != 1) {
        detail::ThrowOpenSslError(QUENNIC_HERE, "EVP_MAC_init");
    }
}

void HMAC::Update(const void* buffer, std::size_t length) {
    // A null buffer is allowed only with zero length, and an empty update is skipped.
    if (buffer == nullptr && length != 0) {
        util::ThrowSystemError(QUENNIC_HERE, util::ErrorInvalidParameter);
    }
    if (length != 0 &&
        EVP_MAC_update(context, static_cast<const unsigned char*>(buffer), length) != 1) {
        detail::ThrowOpenSslError(QUENNIC_HERE, "EVP_MAC_update");
    }
}

std::size_t HMAC::Final(std::uint8_t* output) {
    if (output == nullptr) {
        util::ThrowSystemError(QUENNIC_HERE, util::ErrorInvalidParameter);
    }
    std::size_t length = 0;
    // The output size passed is the digest length, so the caller's buffer must really hold that
    // many bytes.
    if (EVP_MAC_final(context, output, &length, GetMACLength()) != 1) {
        detail::ThrowOpenSslError(QUENNIC_HERE, "EVP_MAC_final");
    }
    return length;
}

}  // namespace quennic::crypto
