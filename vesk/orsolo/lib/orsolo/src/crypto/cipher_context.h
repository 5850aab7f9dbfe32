#pragma once

#include <openssl/types.h>

#include <quennic/crypto/symmetric_key.h>

namespace quennic::crypto::detail {

// A new OpenSSL cipher context initialised with cipher and the key and no
// IV, for encryption or decryption; for GCM its IV length is set to the
// cipher's. A missing key or cipher, or a key of another length than the
// cipher's, raises the kit exception with code 87.
EVP_CIPHER_CTX* OpenCipherContext(const util::RefCounted::SharedPtr<SymmetricKey>& key,
                                  const EVP_CIPHER* cipher, bool encrypt);

}  // namespace quennic::crypto::detail
