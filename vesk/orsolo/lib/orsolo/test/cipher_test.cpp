/*
 * Checks the frames Cipher produces against independent OpenSSL decryption and HMAC computed by
 * the test helpers. A frame has 36 leading bytes, the first 32 being the key id. After them comes
 * a block: an 8-byte header, the IV, the ciphertext and the MAC. GCM uses 12-byte IVs and 16-byte
 * tags; CBC uses 16-byte IVs, padded ciphertext and an HMAC over IV and ciphertext. KeyBytes and
 * Plaintext give fixed, recognisable bytes, and Frame runs the allocating EncryptAndFrame and
 * returns its readable bytes. Other tests cover associated data, argument checks, the in-place
 * forms and framing from several threads on one cipher.
 */
#include <quennic/crypto/cipher.h>

#include <climits>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <quennic/crypto/cipher_suite.h>
#include <quennic/testing/kit_error.h>
#include <quennic/testing/scripted_random_source.h>
#include <quennic/util/default_allocator.h>

#include "test_support.h"

namespace {

using namespace orsolo_test;
using quennic::crypto::Cipher;
using quennic::crypto::CipherSuite;
using quennic::crypto::ID;
using quennic::crypto::SymmetricKey;
using quennic::testing::RaisesInvalidParameter;
using quennic::testing::ScopedRandomSource;
using quennic::testing::ScriptedRandomSource;
using quennic::util::MakeShared;
using quennic::util::RefCounted;

// One row of the table: the suite's names, the key length its cipher needs, and whether it is GCM,
// which decides the IV, ciphertext and MAC lengths expected below.
struct Suite {
    const char* cipher;
    const char* digest;
    std::size_t keyLength;
    bool gcm;
};

// Each key length appears twice, each time with a different digest.
const Suite Suites[] = {
    {"AES-256-GCM", "SHA2-512", 32, true},  {"AES-192-GCM", "SHA2-256", 24, true},
    {"AES-128-GCM", "SHA2-384", 16, true},  {"AES-256-CBC", "SHA2-512", 32, false},
    {"AES-192-CBC", "SHA2-384", 24, false}, {"AES-128-CBC", "SHA2-256", 16, false},
};

ByteVector KeyBytes(std::size_t length) {
    ByteVector bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        // 0xA0 + i stays within a byte for the longest key: 0xBF at i = 31.
        bytes[i] = static_cast<std::uint8_t>(0xA0 + i);
    }
    return bytes;
}

RefCounted::SharedPtr<Cipher> CipherFor(const Suite& suite) {
    const ByteVector key = KeyBytes(suite.keyLength);
    return CipherSuite("ECDHE", "ECDSA", suite.cipher, suite.digest)
        .GetCipher(MakeShared<SymmetricKey>(key.data(), key.size(), ID(), "", ""));
}

ByteVector Plaintext(std::size_t length) {
    ByteVector bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        // 31 is odd, so i * 31 + 7 truncated to a byte does not repeat within 256 bytes.
        bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
    }
    return bytes;
}

ByteVector Frame(Cipher& cipher, const ByteVector& plaintext, const ByteVector& ad = {}) {
    auto frame = cipher.EncryptAndFrame(plaintext.data(), plaintext.size(),
                                        ad.empty() ? nullptr : ad.data(), ad.size());
    return Readable(*frame);
}

TEST(Cipher, Frames_OfEveryCipherAndLength_DecryptAndAuthenticateWithOpenSsl) {
    for (const Suite& suite : Suites) {
        const auto cipher = CipherFor(suite);
        const EVP_MD* digest = CipherSuite::LookupMessageDigest(suite.digest);
        for (const std::size_t length : {1, 15, 16, 100}) {
            SCOPED_TRACE(std::string(suite.cipher) + " " + suite.digest + " " +
                         std::to_string(length));
            const ByteVector plaintext = Plaintext(length);
            const ParsedFrame frame = ParseFrame(Frame(*cipher, plaintext));
            // CBC always pads: 15 bytes give 16, 16 give 32 and 100 give 112.
            const std::size_t ciphertextLength = suite.gcm ? length : 16 * (length / 16 + 1);
            // GCM carries a 16-byte tag, and CBC a full HMAC, for example 64 bytes for SHA2-512.
            const std::size_t macLength = suite.gcm ? 16 : EVP_MD_get_size(digest);
            EXPECT_EQ(frame.keyId, ByteVector(cipher->GetKey()->GetId().GetData(),
                                              cipher->GetKey()->GetId().GetData() + 32));
            EXPECT_EQ(frame.ivLength, suite.gcm ? 12 : 16);
            EXPECT_EQ(frame.ciphertextLength, ciphertextLength);
            EXPECT_EQ(frame.macLength, macLength);
            EXPECT_EQ(frame.blockLength, 8 + frame.ivLength + ciphertextLength + macLength);
            // The frame adds 36 bytes ahead of the block, whose first 32 are the key id checked
            // above.
            EXPECT_EQ(frame.frameLength, 36 + frame.blockLength);

            EXPECT_EQ(OracleDecrypt(frame, CipherSuite::LookupCipher(suite.cipher),
                                    KeyBytes(suite.keyLength)),
                      plaintext);
            if (!suite.gcm) {
                // The CBC MAC is an HMAC keyed with the cipher key itself, over the IV followed by
                // the ciphertext.
                EXPECT_EQ(frame.mac, OracleHmac(digest, KeyBytes(suite.keyLength),
                                                Concat({frame.iv, frame.ciphertext})));
            }
        }
    }
}

TEST(Cipher, HundredBytes_GiveTheDocumentedFrameSizes) {
    // AES-128-CBC with SHA2-256 gives 36 + 8 + 16 IV + 112 ciphertext + 32 MAC = 204.
    EXPECT_EQ(Frame(*CipherFor({"AES-128-CBC", "SHA2-256", 16, false}), Plaintext(100)).size(),
              204u);
    // AES-256-GCM with SHA2-512 gives 36 + 8 + 12 IV + 100 ciphertext + 16 tag = 172; the digest
    // adds nothing here.
    EXPECT_EQ(Frame(*CipherFor({"AES-256-GCM", "SHA2-512", 32, true}), Plaintext(100)).size(),
              172u);
}

TEST(Cipher, SamePlaintextTwice_GivesDifferentFramesUnderTheSameKeyId) {
    for (const Suite& suite : {Suites[0], Suites[5]}) {
        const auto cipher = CipherFor(suite);
        const ByteVector plaintext = Plaintext(40);
        const ByteVector a = Frame(*cipher, plaintext);
        const ByteVector b = Frame(*cipher, plaintext);
        // Each frame draws a fresh IV, so equal plaintexts give different frames while the 32-byte
        // key id prefix stays the same.
        EXPECT_NE(a, b);
        EXPECT_EQ(ByteVector(a.begin(), a.begin() + 32), ByteVector(b.begin(), b.begin() + 32));
        EXPECT_NE(ParseFrame(a).iv, ParseFrame(b).iv);
    }
}

TEST(Cipher, AssociatedData_IsRefusedByCbcAndChangesOnlyTheGcmTag) {
    const ByteVector plaintext = Plaintext(33), ad = Text("header");
    const auto cbc = CipherFor(Suites[5]);
    EXPECT_TRUE(RaisesInvalidParameter([&] { Frame(*cbc, plaintext, ad); }));

    const auto gcm = CipherFor(Suites[0]);
    ScriptedRandomSource random;  // the same IV bytes for both frames
    ScopedRandomSource installed(random);
    const ParsedFrame plain = ParseFrame(Frame(*gcm, plaintext));
    const ParsedFrame withAd = ParseFrame(Frame(*gcm, plaintext, ad));
    EXPECT_EQ(withAd.iv, plain.iv);
    // With equal IVs the GCM ciphertext does not depend on the associated data; only the tag does.
    EXPECT_EQ(withAd.ciphertext, plain.ciphertext);
    EXPECT_EQ(withAd.frameLength, plain.frameLength) << "the data is not carried";
    EXPECT_NE(withAd.mac, plain.mac);
    // Decryption must be given the same associated data, since the frame itself does not carry it.
    EXPECT_EQ(OracleDecrypt(withAd, EVP_aes_256_gcm(), KeyBytes(32), ad), plaintext);
}

TEST(Cipher, BadArguments_Raise) {
    const auto cipher = CipherFor(Suites[5]);
    const ByteVector plaintext = Plaintext(16);
    ByteVector out(16 + Cipher::FrameRoom);
    const auto frameInto = [&](const void* p, std::size_t n, std::uint8_t* o, std::size_t size) {
        return [=] { cipher->EncryptAndFrame(p, n, nullptr, 0, o, size); };
    };
    // A null plaintext, a zero length, a null output, or an output one byte short of plaintext
    // plus FrameRoom each raise.
    EXPECT_TRUE(RaisesInvalidParameter(frameInto(nullptr, 16, out.data(), out.size())));
    EXPECT_TRUE(RaisesInvalidParameter(frameInto(plaintext.data(), 0, out.data(), out.size())));
    EXPECT_TRUE(RaisesInvalidParameter(frameInto(plaintext.data(), 16, nullptr, out.size())));
    EXPECT_TRUE(
        RaisesInvalidParameter(frameInto(plaintext.data(), 16, out.data(), out.size() - 1)));
    // Encrypt writes only the block and needs plaintext plus EncryptRoom bytes.
    EXPECT_TRUE(RaisesInvalidParameter([&] {
        cipher->Encrypt(plaintext.data(), 16, nullptr, 0, out.data(), 16 + Cipher::EncryptRoom - 1);
    }));
    // Lengths the 32-bit fields and OpenSSL's int counts cannot carry are
    // refused before anything is read or allocated.
    EXPECT_TRUE(RaisesInvalidParameter(
        [&] { cipher->EncryptAndFrame(plaintext.data(), std::size_t{INT_MAX} - 15, nullptr, 0); }));
    // INT_MAX − 15 = 2147483632 is a multiple of 16, so CBC padding would make a 2147483648-byte
    // ciphertext, one past INT_MAX. SIZE_MAX − 100 is refused the same way, though the plaintext
    // array holds only 16 bytes.
    EXPECT_TRUE(RaisesInvalidParameter(
        [&] { cipher->EncryptAndFrame(plaintext.data(), SIZE_MAX - 100, nullptr, 0); }));
    EXPECT_TRUE(RaisesInvalidParameter([&] { cipher->EncryptAndFrame(nullptr, 1, nullptr, 0); }));
}

TEST(Cipher, InPlaceForms_WriteOneBlockAndOneFrame) {
    const auto cipher = CipherFor(Suites[1]);
    const ByteVector plaintext = Plaintext(20);
    ByteVector block(20 + Cipher::EncryptRoom);
    const std::uint32_t blockLength =
        cipher->Encrypt(plaintext.data(), plaintext.size(), nullptr, 0, block.data(), block.size());
    // AES-192-GCM on 20 bytes gives 8 header + 12 IV + 20 ciphertext + 16 tag = 56.
    EXPECT_EQ(blockLength, 8u + 12 + 20 + 16);
    // The header fields are big-endian: 0x000C is the IV length 12, 0x00000014 the ciphertext
    // length 20, and 0x0010 the tag length 16.
    EXPECT_EQ(ByteVector(block.begin(), block.begin() + 8), FromHex("00 0C 00 00 00 14 00 10"));

    ByteVector frame(20 + Cipher::FrameRoom);
    const std::uint32_t frameLength = cipher->EncryptAndFrame(
        plaintext.data(), plaintext.size(), nullptr, 0, frame.data(), frame.size());
    // The framed form writes a block of the same length behind 36 leading bytes; the vector is
    // trimmed to the frame before parsing.
    EXPECT_EQ(frameLength, 36 + blockLength);
    frame.resize(frameLength);
    EXPECT_EQ(OracleDecrypt(ParseFrame(frame), EVP_aes_192_gcm(), KeyBytes(24)), plaintext);
}

TEST(Cipher, AllocatingForm_SizesOnceAndHoldsExactlyTheFrame) {
    const auto cipher = CipherFor(Suites[5]);
    const ByteVector plaintext = Plaintext(100);
    auto frame = cipher->EncryptAndFrame(plaintext.data(), plaintext.size(), nullptr, 0);
    EXPECT_EQ(frame->GetEndianness(), quennic::util::BigEndian);
    // The buffer is sized at plaintext plus 156 bytes, and the write offset marks the 204-byte
    // frame inside it.
    EXPECT_EQ(frame->GetLength(), 100u + 156u);
    EXPECT_EQ(frame->GetReadOffset(), 0u);
    EXPECT_EQ(frame->GetWriteOffset(), 204u);
    EXPECT_EQ(frame->GetAllocator(), &quennic::util::DefaultAllocator::Instance());
}

TEST(Cipher, Construction_BadKeyOrMissingDigest_Raises) {
    const ByteVector key = KeyBytes(16);
    const auto shared = MakeShared<SymmetricKey>(key.data(), key.size(), ID(), "", "");
    // A 16-byte key with AES-256-CBC raises because the key and cipher lengths differ.
    EXPECT_TRUE(RaisesInvalidParameter([&] { Cipher(shared, EVP_aes_256_cbc(), EVP_sha256()); }));
    EXPECT_TRUE(RaisesInvalidParameter([&] { Cipher(shared, EVP_aes_128_cbc(), nullptr); }));
    EXPECT_TRUE(RaisesInvalidParameter([&] { Cipher(nullptr, EVP_aes_128_cbc(), EVP_sha256()); }));
    EXPECT_TRUE(RaisesInvalidParameter([&] { Cipher(shared, nullptr, EVP_sha256()); }));
    // A null digest is allowed for GCM, which authenticates with its own tag, and then no MAC
    // object exists.
    EXPECT_FALSE(Cipher(shared, EVP_aes_128_gcm(), nullptr).GetMAC()) << "GCM needs no digest";
    EXPECT_TRUE(Cipher(shared, EVP_aes_128_cbc(), EVP_sha256()).GetMAC());
}

TEST(Cipher, ConcurrentFrames_OnOneSharedCipher_EachDecryptWithOpenSsl) {
    // Tunnels that share a key ring share its ciphers. Each thread frames
    // plaintexts of its own; every frame must hold its own plaintext under
    // its own IV, and a CBC frame its own HMAC.
    constexpr std::size_t Threads = 4;
    constexpr std::size_t FramesPerThread = 150;
    for (const Suite& suite : {Suites[0], Suites[5]}) {
        SCOPED_TRACE(suite.cipher);
        const auto cipher = CipherFor(suite);
        std::vector<std::vector<ByteVector>> plaintexts(Threads);
        std::vector<std::vector<ByteVector>> frames(Threads);
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < Threads; ++t) {
            for (std::size_t i = 0; i < FramesPerThread; ++i) {
                // Lengths cycle from 40 to 89, and bytes 0 and 1 tag each plaintext with its
                // thread and index, so a frame holding another plaintext fails the comparison.
                ByteVector plaintext = Plaintext(40 + (i % 50));
                plaintext[0] = static_cast<std::uint8_t>(t);
                plaintext[1] = static_cast<std::uint8_t>(i);
                plaintexts[t].push_back(plaintext);
            }
            // Each thread appends only to its own frames[t], and all plaintext lists are filled
            // before the thread that reads them starts.
            threads.emplace_back([&, t] {
                for (const ByteVector& plaintext : plaintexts[t]) {
                    frames[t].push_back(Frame(*cipher, plaintext));
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        const EVP_MD* digest = CipherSuite::LookupMessageDigest(suite.digest);
        std::size_t wrong = 0;
        for (std::size_t t = 0; t < Threads; ++t) {
            // Checking stops after three bad frames, so one fault does not flood the output.
            for (std::size_t i = 0; i < FramesPerThread && wrong < 3; ++i) {
                const ParsedFrame frame = ParseFrame(frames[t][i]);
                const ByteVector decrypted = OracleDecrypt(
                    frame, CipherSuite::LookupCipher(suite.cipher), KeyBytes(suite.keyLength));
                const bool macRight =
                    suite.gcm || frame.mac == OracleHmac(digest, KeyBytes(suite.keyLength),
                                                         Concat({frame.iv, frame.ciphertext}));
                if (decrypted != plaintexts[t][i] || !macRight) {
                    ADD_FAILURE() << "frame " << i << " of thread " << t << " is not its own";
                    ++wrong;
                }
            }
        }
    }
}

}  // namespace
