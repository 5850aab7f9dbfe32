/*
 * Validates and resolves a named cipher suite made of a key exchange, an authenticator, a cipher
 * and a digest. Names are matched exactly against fixed tables, and the cipher and digest tables
 * map each name to the OpenSSL function that returns its algorithm. A suite is accepted only when
 * all four names are known or all four are empty. GetCipher turns a supported suite and a key of
 * matching length into a Cipher.
 */
#include <quennic/crypto/cipher_suite.h>

#include <utility>

#include <openssl/evp.h>

#include <quennic/util/exception.h>

namespace quennic::crypto {
namespace {

const char* const KeyExchanges[] = {"ECDHE", "DHE", "RSA"};
const char* const Authenticators[] = {"ECDSA", "DSA", "RSA", "Ed25519"};

struct CipherRow {
    const char* name;
    const EVP_CIPHER* (*algorithm)();
};
// Only AES in GCM or CBC mode is listed; each row fixes the key length, so AES-192, for example,
// needs a 24-byte key.
const CipherRow Ciphers[] = {
    {"AES-256-GCM", EVP_aes_256_gcm}, {"AES-192-GCM", EVP_aes_192_gcm},
    {"AES-128-GCM", EVP_aes_128_gcm}, {"AES-256-CBC", EVP_aes_256_cbc},
    {"AES-192-CBC", EVP_aes_192_cbc}, {"AES-128-CBC", EVP_aes_128_cbc},
};

struct DigestRow {
    const char* name;
    const EVP_MD* (*algorithm)();
};
const DigestRow Digests[] = {
    {"SHA2-512", EVP_sha512},
    {"SHA2-384", EVP_sha384},
    {"SHA2-256", EVP_sha256},
};

// Compares the name with each entry exactly, so case matters.
template <std::size_t N>
bool InTable(const std::string& name, const char* const (&table)[N]) {
    for (const char* entry : table) {
        if (name == entry) {
            return true;
        }
    }
    return false;
}

}  // namespace

const CipherSuite DefaultGCMSuite("ECDHE", "ECDSA", "AES-256-GCM", "SHA2-512");
const CipherSuite DefaultCBCSuite("RSA", "RSA", "AES-128-CBC", "SHA2-256");

CipherSuite::CipherSuite(std::string keyExchange, std::string authenticator, std::string cipher,
                         std::string messageDigest)
    : keyExchange(std::move(keyExchange)),
      authenticator(std::move(authenticator)),
      cipher(std::move(cipher)),
      messageDigest(std::move(messageDigest)) {
    if (!IsSupported()) {
        util::ThrowException(QUENNIC_HERE, util::ErrorGeneric, "Invalid cipher suite: %s",
                             ToString().c_str());
    }
}

bool CipherSuite::IsSupported() const {
    // An all-empty suite is accepted as a placeholder, though GetCipher refuses it because no
    // cipher matches an empty name.
    if (keyExchange.empty() && authenticator.empty() && cipher.empty() && messageDigest.empty()) {
        return true;
    }
    return InTable(keyExchange, KeyExchanges) && InTable(authenticator, Authenticators) &&
           LookupCipher(cipher) != nullptr && LookupMessageDigest(messageDigest) != nullptr;
}

std::string CipherSuite::ToString() const {
    // Example: DefaultGCMSuite gives ECDHE_ECDSA_AES-256-GCM_SHA2-512.
    return keyExchange + "_" + authenticator + "_" + cipher + "_" + messageDigest;
}

const EVP_CIPHER* CipherSuite::LookupCipher(const std::string& name) {
    for (const CipherRow& row : Ciphers) {
        if (name == row.name) {
            // The algorithm getter is called only on a match, so an unknown name returns null
            // without calling into OpenSSL.
            return row.algorithm();
        }
    }
    return nullptr;
}

const EVP_MD* CipherSuite::LookupMessageDigest(const std::string& name) {
    for (const DigestRow& row : Digests) {
        if (name == row.name) {
            return row.algorithm();
        }
    }
    return nullptr;
}

util::RefCounted::SharedPtr<Cipher> CipherSuite::GetCipher(
    const util::RefCounted::SharedPtr<SymmetricKey>& key) const {
    const EVP_CIPHER* const evpCipher = LookupCipher(cipher);
    // The key must fit the cipher exactly; DefaultCBCSuite, for example, needs a 16-byte key.
    if (!key || evpCipher == nullptr ||
        static_cast<std::size_t>(EVP_CIPHER_get_key_length(evpCipher)) != key->GetKeyLength()) {
        util::ThrowSystemError(QUENNIC_HERE, util::ErrorInvalidParameter);
    }
    // Only non-GCM ciphers use the digest, for their HMAC; a GCM Cipher ignores it.
    return util::MakeShared<Cipher>(key, evpCipher, LookupMessageDigest(messageDigest));
}

}  // namespace quennic::crypto
