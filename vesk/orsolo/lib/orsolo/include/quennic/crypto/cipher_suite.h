#pragma once

#include <string>

#include <openssl/types.h>

#include <quennic/crypto/cipher.h>
#include <quennic/crypto/symmetric_key.h>

namespace quennic::crypto {

// Four algorithm names from fixed tables (exact, case-sensitive):
//   key exchange:  ECDHE DHE RSA
//   authenticator: ECDSA DSA RSA Ed25519
//   cipher:        AES-256-GCM AES-192-GCM AES-128-GCM AES-256-CBC AES-192-CBC AES-128-CBC
//   digest:        SHA2-512 SHA2-384 SHA2-256
// Only the cipher and the digest take part in frames; the others are checked
// and carried along. A suite with all four names empty is valid and empty.
class CipherSuite {
public:
    // The empty suite.
    CipherSuite() = default;
    // Raises "Invalid cipher suite: %s" with the string form when a name is
    // outside its table.
    CipherSuite(std::string keyExchange, std::string authenticator, std::string cipher,
                std::string messageDigest);

    bool IsSupported() const;
    // The four names joined by "_".
    std::string ToString() const;
    // A cipher for key under this suite's cipher and digest; a missing key,
    // an unknown cipher or a key of another length raises the kit exception
    // with code 87.
    util::RefCounted::SharedPtr<Cipher> GetCipher(
        const util::RefCounted::SharedPtr<SymmetricKey>& key) const;

    // The OpenSSL algorithm of a table row, or nullptr.
    static const EVP_CIPHER* LookupCipher(const std::string& name);
    static const EVP_MD* LookupMessageDigest(const std::string& name);

    const std::string& GetKeyExchange() const noexcept { return keyExchange; }
    const std::string& GetAuthenticator() const noexcept { return authenticator; }
    const std::string& GetCipherName() const noexcept { return cipher; }
    const std::string& GetMessageDigestName() const noexcept { return messageDigest; }

private:
    std::string keyExchange;
    std::string authenticator;
    std::string cipher;
    std::string messageDigest;
};

// ECDHE_ECDSA_AES-256-GCM_SHA2-512
extern const CipherSuite DefaultGCMSuite;
// RSA_RSA_AES-128-CBC_SHA2-256
extern const CipherSuite DefaultCBCSuite;

}  // namespace quennic::crypto
