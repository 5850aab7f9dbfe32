/*
 * Checks how CipherSuite parses its key-exchange, authenticator, cipher and digest names, its
 * underscore-joined string form, and its lookups of OpenSSL ciphers and digests. Names must match
 * the tables exactly, case included. A suite of four empty names is accepted but cannot produce a
 * cipher. KeyOf makes keys of any length, so GetCipher's key-length check can be driven from both
 * sides.
 */
#include <quennic/crypto/cipher_suite.h>

#include <string>

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <quennic/testing/kit_error.h>
#include <quennic/util/ref_counted.h>

#include "test_support.h"

namespace {

using namespace orsolo_test;
using quennic::crypto::CipherSuite;
using quennic::crypto::DefaultCBCSuite;
using quennic::crypto::DefaultGCMSuite;
using quennic::crypto::ID;
using quennic::crypto::SymmetricKey;
using quennic::testing::RaisesFormatError;
using quennic::testing::RaisesInvalidParameter;

// Every key byte is 0x42 under a default ID; only the length matters to these tests.
quennic::util::RefCounted::SharedPtr<SymmetricKey> KeyOf(std::size_t length) {
    const ByteVector bytes(length, 0x42);
    return quennic::util::MakeShared<SymmetricKey>(bytes.data(), length, ID(), "", "");
}

TEST(CipherSuite, Defaults_HaveTheirStringForms) {
    EXPECT_EQ(DefaultGCMSuite.ToString(), "ECDHE_ECDSA_AES-256-GCM_SHA2-512");
    EXPECT_EQ(DefaultCBCSuite.ToString(), "RSA_RSA_AES-128-CBC_SHA2-256");
    EXPECT_TRUE(DefaultGCMSuite.IsSupported());
    EXPECT_TRUE(DefaultCBCSuite.IsSupported());
}

TEST(CipherSuite, EveryCombinationOfListedNames_IsValid) {
    int valid = 0;
    for (const char* keyExchange : {"ECDHE", "DHE", "RSA"}) {
        for (const char* authenticator : {"ECDSA", "DSA", "RSA", "Ed25519"}) {
            for (const char* cipher : {"AES-256-GCM", "AES-192-GCM", "AES-128-GCM", "AES-256-CBC",
                                       "AES-192-CBC", "AES-128-CBC"}) {
                for (const char* digest : {"SHA2-512", "SHA2-384", "SHA2-256"}) {
                    valid += CipherSuite(keyExchange, authenticator, cipher, digest).IsSupported();
                }
            }
        }
    }
    // 3 key exchanges × 4 authenticators × 6 ciphers × 3 digests gives 216 supported suites.
    EXPECT_EQ(valid, 3 * 4 * 6 * 3);
}

TEST(CipherSuite, NamesOutsideTheTables_AreRefusedWithTheStringForm) {
    const struct {
        const char* names[4];
    } table[] = {
        {{"ecdhe", "ECDSA", "AES-256-GCM", "SHA2-512"}},
        {{"ECDHE", "ecdsa", "AES-256-GCM", "SHA2-512"}},
        {{"ECDHE", "ECDSA", "aes-256-gcm", "SHA2-512"}},
        {{"ECDHE", "ECDSA", "AES-256-GCM", "sha2-512"}},
        {{"ECDHE", "ECDSA", "AES-256-GCM", ""}},
        {{"", "", "AES-256-GCM", ""}},
        {{"ECDHE", "ECDSA", "AES-256-CTR", "SHA2-512"}},
        {{"ECDHE", "ECDSA", "AES-256-GCM", "SHA-512"}},
    };
    // Lowercase spellings, a single empty name among real ones, and near misses such as
    // AES-256-CTR or SHA-512 are all refused.
    for (const auto& row : table) {
        // Rebuilds the string form that the error text must carry, for example
        // ECDHE_ECDSA_AES-256-CTR_SHA2-512.
        const std::string form = std::string(row.names[0]) + "_" + row.names[1] + "_" +
                                 row.names[2] + "_" + row.names[3];
        EXPECT_TRUE(RaisesFormatError(
            [&] { CipherSuite(row.names[0], row.names[1], row.names[2], row.names[3]); },
            "Invalid cipher suite: " + form))
            << form;
    }
}

TEST(CipherSuite, EmptySuite_IsValidButGivesNoCipher) {
    const CipherSuite empty("", "", "", "");
    EXPECT_TRUE(empty.IsSupported());
    // Four empty names joined by underscores leave only the three separators.
    EXPECT_EQ(empty.ToString(), "___");
    EXPECT_TRUE(RaisesInvalidParameter([&] { empty.GetCipher(KeyOf(32)); }));
}

TEST(CipherSuite, GetCipher_NeedsAKeyOfTheCiphersLength) {
    // AES-256-GCM needs 32 key bytes, so a 16-byte key raises, and so does a null key.
    EXPECT_TRUE(RaisesInvalidParameter([] { DefaultGCMSuite.GetCipher(KeyOf(16)); }));
    EXPECT_TRUE(RaisesInvalidParameter([] { DefaultGCMSuite.GetCipher(nullptr); }));
    const auto cipher = DefaultGCMSuite.GetCipher(KeyOf(32));
    ASSERT_TRUE(cipher);
    EXPECT_EQ(EVP_CIPHER_get_nid(cipher->GetCipher()), NID_aes_256_gcm);
    // The GCM suite still resolves its SHA2-512 digest alongside the cipher.
    EXPECT_EQ(EVP_MD_get_type(cipher->GetMessageDigest()), NID_sha512);
    EXPECT_TRUE(DefaultCBCSuite.GetCipher(KeyOf(16)));
}

TEST(CipherSuite, Lookups_MapTheTableRows) {
    const struct {
        const char* name;
        int nid;
        int keyLength;
    } ciphers[] = {{"AES-256-GCM", NID_aes_256_gcm, 32}, {"AES-192-GCM", NID_aes_192_gcm, 24},
                   {"AES-128-GCM", NID_aes_128_gcm, 16}, {"AES-256-CBC", NID_aes_256_cbc, 32},
                   {"AES-192-CBC", NID_aes_192_cbc, 24}, {"AES-128-CBC", NID_aes_128_cbc, 16}};
    for (const auto& row : ciphers) {
        const EVP_CIPHER* cipher = CipherSuite::LookupCipher(row.name);
        ASSERT_NE(cipher, nullptr) << row.name;
        EXPECT_EQ(EVP_CIPHER_get_nid(cipher), row.nid);
        EXPECT_EQ(EVP_CIPHER_get_key_length(cipher), row.keyLength);
    }
    const struct {
        const char* name;
        int size;
    } digests[] = {{"SHA2-512", 64}, {"SHA2-384", 48}, {"SHA2-256", 32}};
    for (const auto& row : digests) {
        ASSERT_NE(CipherSuite::LookupMessageDigest(row.name), nullptr) << row.name;
        EXPECT_EQ(EVP_MD_get_size(CipherSuite::LookupMessageDigest(row.name)), row.size);
    }
    // Twelve characters ending in an embedded NUL do not match, so the lookup is not cut short at
    // the NUL.
    EXPECT_EQ(CipherSuite::LookupCipher(std::string("AES-256-GCM\0", 12)), nullptr);
    // A prefix of a listed name is not accepted either.
    EXPECT_EQ(CipherSuite::LookupMessageDigest("SHA2-25"), nullptr);
}

}  // namespace
