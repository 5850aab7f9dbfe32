/*
 * Creates the OpenSSL cipher context that Encryptor and Decryptor use, keyed but without an IV, so
 * that each block can supply its own IV later.
 */
#include "cipher_context.h"

#include <openssl/evp.h>

#include "openssl_error.h"

namespace quennic::crypto::detail {

EVP_CIPHER_CTX* OpenCipherContext(const util::RefCounted::SharedPtr<SymmetricKey>& key,
                                  const EVP_CIPHER* cipher, bool encrypt) {
    // EVP_CipherInit_ex reads exactly the cipher's key length from the key pointer, so a key of
    // any other length is refused here.
    if (!key || cipher == nullptr ||
        static_cast<std::size_t>(EVP_CIPHER_get_key_length(cipher)) != key->GetKeyLength()) {
        util::ThrowSystemError(QUENNIC_HERE, util::ErrorInvalidParameter);
    }
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (context == nullptr) {
        ThrowOpenSslError(QUENNIC_HERE, "EVP_CIPHER_CTX_new");
    }
    // Each failure path frees the context before it throws, because the caller never receives the
    // context.
    if (EVP_CipherInit_ex(context, cipher, nullptr, key->GetKey(), nullptr, encrypt ? 1 : 0) != 1) {
        EVP_CIPHER_CTX_free(context);
        ThrowOpenSslError(QUENNIC_HERE, "EVP_CipherInit_ex");
    }
    // Sets the GCM IV length to the context's current length, so that Encryptor's ivLength matches
    // the IV bytes it draws.
    if (EVP_CIPHER_get_mode(cipher) == EVP_CIPH_GCM_MODE &&
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_IVLEN, EVP_CIPHER_CTX_get_iv_length(context),
                            nullptr) != 1) {
        EVP_CIPHER_CTX_free(context);
        ThrowOpenSslError(QUENNIC_HERE, "EVP_CIPHER_CTX_ctrl");
    }
    return context;
}

}  // namespace quennic::crypto::detail
