#pragma once

#include <openssl/types.h>

#include <quennic/crypto/symmetric_key.h>
#include <utils/non_copyable.h>

namespace quennic::crypto {

// An OpenSSL cipher context set up for decryption with one key. Peers that
// receive frames decrypt with it; this process only sends.
class Decryptor : private utils::object_oriented::NonCopyable {
public:
    // The key's length must be the cipher's key length.
    Decryptor(const util::RefCounted::SharedPtr<SymmetricKey>& key, const EVP_CIPHER* cipher);
    ~Decryptor();

private:
    util::RefCounted::SharedPtr<SymmetricKey> key;
    EVP_CIPHER_CTX* context;
};

}  // namespace quennic::crypto
