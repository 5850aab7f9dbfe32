/*
 * Owns an OpenSSL context set up for decryption with the given key and cipher, keeps a reference
 * to the key, and frees the context when destroyed.
 */
#include <quennic/crypto/decryptor.h>

#include <openssl/evp.h>

#include "cipher_context.h"

namespace quennic::crypto {

Decryptor::Decryptor(const util::RefCounted::SharedPtr<SymmetricKey>& key, const EVP_CIPHER* cipher)
    : key(key), context(detail::OpenCipherContext(key, cipher, false)) {}

Decryptor::~Decryptor() {
    EVP_CIPHER_CTX_free(context);
}

}  // namespace quennic::crypto
