/*
 * Helpers shared by the orsolo tests: they build byte vectors from hex, text and parts, fill
 * buffers, count allocations and check cipher frames apart from the code under test. ParseFrame
 * splits a frame by its big-endian length fields and reports through gtest when they do not add
 * up. OracleDecrypt and OracleHmac then recompute the plaintext and a MAC with OpenSSL alone. The
 * functions are inline so that several test files can include the header.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <gtest/gtest.h>

#include <quennic/util/allocator.h>
#include <quennic/util/buffer.h>
#include <quennic/util/default_allocator.h>

namespace orsolo_test {

using ByteVector = std::vector<std::uint8_t>;

// Spaces are dropped and the rest is read two digits at a time; a non-hex pair makes std::stoul
// throw. For example, "0A 1" gives the single byte 0x0A.
inline ByteVector FromHex(const std::string& hex) {
    ByteVector bytes;
    std::string digits;
    for (const char c : hex) {
        if (c != ' ') {
            digits += c;
        }
    }
    // i + 1 < size stops before a lone last digit, which is ignored.
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// The string's bytes, with no terminator.
inline ByteVector Text(const std::string& text) {
    return ByteVector(text.begin(), text.end());
}

inline ByteVector Concat(std::initializer_list<ByteVector> parts) {
    ByteVector all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Most significant byte first: value 42 at width 8 gives 00 00 00 00 00 00 00 2A; bits above the
// width are dropped.
inline ByteVector BigEndianBytes(std::uint64_t value, std::size_t width) {
    ByteVector bytes(width);
    for (std::size_t i = 0; i < width; ++i) {
        bytes[width - 1 - i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return bytes;
}

// The readable bytes of a buffer.
inline ByteVector Readable(const quennic::util::Buffer& buffer) {
    // Copies without moving the read offset, so the buffer can still be read afterwards.
    return ByteVector(buffer.GetReadPointer(), buffer.GetReadPointer() + buffer.ReadableSize());
}

// A buffer whose readable bytes are bytes, with spare capacity.
inline std::unique_ptr<quennic::util::Buffer> BufferHolding(const ByteVector& bytes,
                                                            std::uint32_t endianness,
                                                            std::size_t spare = 0) {
    // Capacity is exactly the content plus spare, so a write beyond the spare fails; empty input
    // skips the Write call.
    auto buffer = std::make_unique<quennic::util::Buffer>(
        endianness, bytes.size() + spare, 0, 0, &quennic::util::DefaultAllocator::Instance());
    if (!bytes.empty()) {
        buffer->Write(bytes.data(), bytes.size());
    }
    return buffer;
}

// Counts what goes through it; blocks come from the ordinary heap.
class CountingAllocator : public quennic::util::Allocator {
public:
    void* Allocate(std::size_t size) override {
        // Counted before forwarding, so a call whose allocation fails is still counted.
        ++allocations;
        return quennic::util::DefaultAllocator::Instance().Allocate(size);
    }
    void Free(void* block, std::size_t size) noexcept override {
        // Null frees are passed on but not counted, so allocations and frees balance once every
        // block is returned.
        if (block != nullptr) {
            ++frees;
        }
        quennic::util::DefaultAllocator::Instance().Free(block, size);
    }
    int allocations = 0;
    int frees = 0;
};

// A cipher frame taken apart without the code under test.
struct ParsedFrame {
    // The 32 bytes in front of the block.
    ByteVector keyId;
    // Length of everything after the first 36 bytes.
    std::uint32_t blockLength = 0;
    std::uint16_t ivLength = 0;
    std::uint32_t ciphertextLength = 0;
    std::uint16_t macLength = 0;
    ByteVector iv;
    ByteVector ciphertext;
    ByteVector mac;
    // Stays 0 when parsing fails, a sign that the other fields are incomplete.
    std::size_t frameLength = 0;
};

// Reads width bytes, most significant first; width at most 8.
inline std::uint64_t ReadBigEndian(const std::uint8_t* bytes, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

inline ParsedFrame ParseFrame(const ByteVector& frame) {
    ParsedFrame parsed;
    // 44 = 32-byte key ID + 4-byte block length + the block's 2+4+2 bytes of length fields.
    if (frame.size() < 44) {
        ADD_FAILURE() << "frame of " << frame.size() << " bytes is shorter than its headers";
        return parsed;
    }
    const std::uint8_t* p = frame.data();
    parsed.keyId.assign(p, p + 32);
    parsed.blockLength = static_cast<std::uint32_t>(ReadBigEndian(p + 32, 4));
    const std::uint8_t* block = p + 36;
    parsed.ivLength = static_cast<std::uint16_t>(ReadBigEndian(block, 2));
    parsed.ciphertextLength = static_cast<std::uint32_t>(ReadBigEndian(block + 2, 4));
    parsed.macLength = static_cast<std::uint16_t>(ReadBigEndian(block + 6, 2));
    const std::size_t total =
        36 + 8 + std::size_t{parsed.ivLength} + parsed.ciphertextLength + parsed.macLength;
    // Both the three inner lengths and the outer block length must cover every byte. For example,
    // a 16-byte IV, a 48-byte ciphertext and a 16-byte tag need a 124-byte frame with block length
    // 88.
    if (total != frame.size() || parsed.blockLength + 36u != frame.size()) {
        ADD_FAILURE() << "lengths in the frame do not add up to its " << frame.size() << " bytes";
        return parsed;
    }
    const std::uint8_t* iv = block + 8;
    parsed.iv.assign(iv, iv + parsed.ivLength);
    const std::uint8_t* ciphertext = iv + parsed.ivLength;
    parsed.ciphertext.assign(ciphertext, ciphertext + parsed.ciphertextLength);
    const std::uint8_t* mac = ciphertext + parsed.ciphertextLength;
    parsed.mac.assign(mac, mac + parsed.macLength);
    parsed.frameLength = frame.size();
    return parsed;
}

// Decrypts a frame's block with OpenSSL alone; a GCM tag that does not
// match, or a CBC padding error, fails the test.
inline ByteVector OracleDecrypt(const ParsedFrame& frame, const EVP_CIPHER* cipher,
                                const ByteVector& key, const ByteVector& associatedData = {}) {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    const bool gcm = EVP_CIPHER_get_mode(cipher) == EVP_CIPH_GCM_MODE;
    // The extra 32 bytes leave room for a final padded block from a block cipher.
    ByteVector plaintext(frame.ciphertext.size() + 32);
    int length = 0;
    int total = 0;
    bool ok = EVP_DecryptInit_ex(context, cipher, nullptr, nullptr, nullptr) == 1;
    // For GCM the IV length must be set after the cipher is chosen and before the key and IV are
    // installed.
    if (gcm) {
        ok = ok && EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_IVLEN,
                                       static_cast<int>(frame.iv.size()), nullptr) == 1;
    }
    ok = ok && EVP_DecryptInit_ex(context, nullptr, nullptr, key.data(), frame.iv.data()) == 1;
    // Associated data goes through an update with no output buffer.
    if (!associatedData.empty()) {
        ok = ok && EVP_DecryptUpdate(context, nullptr, &length, associatedData.data(),
                                     static_cast<int>(associatedData.size())) == 1;
    }
    ok = ok && EVP_DecryptUpdate(context, plaintext.data(), &length, frame.ciphertext.data(),
                                 static_cast<int>(frame.ciphertext.size())) == 1;
    total = length;
    if (gcm) {
        // The tag is copied because the control call takes a non-const pointer.
        ByteVector tag = frame.mac;
        ok = ok && EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag.size()),
                                       tag.data()) == 1;
    }
    // For GCM this checks the tag; for CBC it strips and checks the padding.
    ok = ok && EVP_DecryptFinal_ex(context, plaintext.data() + total, &length) == 1;
    total += length;
    // Steps are chained through ok rather than returning early, so the context is freed on every
    // path.
    EVP_CIPHER_CTX_free(context);
    EXPECT_TRUE(ok) << "OpenSSL could not decrypt and authenticate the block";
    // A failed decryption returns an empty vector.
    plaintext.resize(ok ? static_cast<std::size_t>(total) : 0);
    return plaintext;
}

// HMAC of data keyed by the digest of key (one round, no salt), computed
// with OpenSSL's one-shot calls.
inline ByteVector OracleHmac(const EVP_MD* digest, const ByteVector& key, const ByteVector& data) {
    unsigned char macKey[EVP_MAX_MD_SIZE];
    unsigned int macKeyLength = 0;
    // The key is hashed once with the digest, and that output becomes the HMAC key.
    EXPECT_EQ(EVP_Digest(key.data(), key.size(), macKey, &macKeyLength, digest, nullptr), 1);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLength = 0;
    EXPECT_NE(HMAC(digest, macKey, static_cast<int>(macKeyLength), data.data(), data.size(), mac,
                   &macLength),
              nullptr);
    return ByteVector(mac, mac + macLength);
}

}  // namespace orsolo_test
