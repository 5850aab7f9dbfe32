/*
 * Tests the 32-byte ID type and SymmetricKey, a key of 1 to 64 bytes labelled with an ID, a name
 * and a description. SampleKey builds a 16-byte key with a fixed ID. Tests encode it in binary,
 * JSON and XML, compare the result with golden bytes or text, and read it back into a fresh key.
 * Table-driven tests pass malformed bodies and members to Read and check the error kind and
 * message. FromSecretAndSalt is checked against digests computed directly with OpenSSL, and
 * FixedBuffer's argument checks are tested here too.
 */
#include <quennic/crypto/symmetric_key.h>

#include <cstdint>
#include <string>

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <quennic/crypto/id.h>
#include <quennic/testing/kit_error.h>
#include <quennic/testing/scripted_random_source.h>
#include <quennic/util/fixed_buffer.h>

#include "test_support.h"

namespace {

using namespace orsolo_test;
using quennic::crypto::ID;
using quennic::crypto::SymmetricKey;
using quennic::testing::RaisesFormatError;
using quennic::testing::RaisesInvalidParameter;
using quennic::util::BigEndian;
using quennic::util::JSONObject;
using quennic::util::XMLElement;

// 64 hex digits, one 32-byte ID; the mix of digits and letters exercises case handling.
const std::string IdHex = "00112233445566778899aabbccddeeff0123456789abcdef8899aabbccddeeff";
const ByteVector KeyBytes = FromHex("000102030405060708090a0b0c0d0e0f");

SymmetricKey SampleKey(const std::string& name = "", const std::string& description = "") {
    return SymmetricKey(KeyBytes.data(), KeyBytes.size(), ID::FromHexString(IdHex), name,
                        description);
}

TEST(ID, HexText_BothCasesInLowerCaseOut) {
    const ID id =
        ID::FromHexString("00112233445566778899AABBCCDDEEFF0123456789abcdef8899AaBbCcDdEeFf");
    EXPECT_EQ(id.ToString(), IdHex);
    EXPECT_EQ(id, ID::FromHexString(IdHex));
    // One digit too few or too many raises invalid-parameter; a bad digit in a string of the right
    // length raises a format error naming its offset.
    EXPECT_TRUE(RaisesInvalidParameter([] { ID::FromHexString(IdHex.substr(1)); }));
    EXPECT_TRUE(RaisesInvalidParameter([] { ID::FromHexString(IdHex + "0"); }));
    EXPECT_TRUE(RaisesFormatError([] { ID::FromHexString("g" + IdHex.substr(1)); },
                                  "Invalid hexadecimal digit at offset 0."));
}

// The first byte decides, and 0x7f < 0x80 holds only if bytes are compared unsigned.
TEST(ID, Order_IsUnsignedBytewise) {
    const ID low = ID::FromHexString("7f" + std::string(62, 'f'));
    const ID high = ID::FromHexString("80" + std::string(62, '0'));
    EXPECT_TRUE(low < high);
    EXPECT_FALSE(high < low);
}

TEST(ID, NewIds_ComeFromTheRandomSource) {
    quennic::testing::ScriptedRandomSource random;
    quennic::testing::ScopedRandomSource installed(random);
    // Default construction draws a new ID from the installed random source.
    const ID id;
    // 32 bytes are drawn, one for each byte of the ID; the first four are expected to be 00 01 02
    // 03.
    EXPECT_EQ(random.bytesServed, 32u);
    EXPECT_EQ(id.ToString().substr(0, 8), "00010203");
}

TEST(SymmetricKey, BinaryForm_IsTheGoldenBytesAndRoundTrips) {
    const SymmetricKey key = SampleKey();
    // Size is the body: 32 ID + 1 empty name + 1 empty description + 1 key length + 16 key = 51.
    // GetSize adds the header: 4 magic + 1 + 12 for "SymmetricKey" + 2 version + 1 body size = 71.
    EXPECT_EQ(key.Size(), 51u);
    EXPECT_EQ(key.GetSize(), 71u);
    auto buffer = BufferHolding({}, BigEndian, 71);
    *buffer << key;
    const ByteVector expected =
        Concat({FromHex("46 41 52 53 19"), Text("SymmetricKey"), FromHex("00 01 67"),
                FromHex(IdHex), FromHex("01 01 21"), KeyBytes});
    EXPECT_EQ(Readable(*buffer), expected);

    SymmetricKey read;
    *buffer >> read;
    EXPECT_EQ(read.GetId(), key.GetId());
    EXPECT_EQ(ByteVector(read.GetKey(), read.GetKey() + read.GetKeyLength()), KeyBytes);
    EXPECT_EQ(read.GetName(), "");
}

TEST(SymmetricKey, BinaryForm_WithTextsRoundTrips) {
    const SymmetricKey key = SampleKey("tunnel", "cipher key 1");
    // The capacity equals GetSize, so FreeSize 0 after writing proves GetSize counts the name and
    // description exactly.
    auto buffer = BufferHolding({}, BigEndian, key.GetSize());
    *buffer << key;
    EXPECT_EQ(buffer->FreeSize(), 0u);
    SymmetricKey read;
    *buffer >> read;
    EXPECT_EQ(read.GetName(), "tunnel");
    EXPECT_EQ(read.GetDescription(), "cipher key 1");
    EXPECT_EQ(read.GetKeyLength(), 16u);
}

// The body of a 16-byte key from the ID up to the key length field.
ByteVector BodyWithKeyLength(const std::string& keyLength) {
    // 01 01 are the empty name and description; keyLength is the SizeT encoding that follows them.
    return Concat({FromHex(IdHex), FromHex("01 01"), FromHex(keyLength)});
}

TEST(SymmetricKey, BinaryRead_BadBodies_Raise) {
    // Read is called directly with a default header, so only the body is parsed.
    const quennic::util::BinHeader header;
    const struct {
        ByteVector body;
        std::string message;
    } table[] = {
        {ByteVector(31, 0), "Unable to read 32 bytes from the serializer."},
        {BodyWithKeyLength("01"), "Invalid key size 0."},
        {BodyWithKeyLength("83"), "Invalid key size 65."},
        {Concat({BodyWithKeyLength("21"), ByteVector(15, 1)}), "Unable to read 16 bytes for key."},
    };
    // Rows: 31 bytes cannot hold the ID; 01 encodes 0 and 83 encodes 65 (65*2+1), both outside 1
    // to 64; 21 declares 16 bytes but only 15 follow.
    for (const auto& row : table) {
        auto buffer = BufferHolding(row.body, BigEndian);
        SymmetricKey key;
        EXPECT_TRUE(RaisesFormatError([&] { key.Read(header, *buffer); }, row.message))
            << row.message;
    }
}

TEST(SymmetricKey, BinaryWrite_ShortSerializer_Raises) {
    const SymmetricKey key = SampleKey();
    // 31 bytes of room fail at the ID, before anything else.
    auto idTooLong = BufferHolding({}, BigEndian, 31);
    EXPECT_TRUE(RaisesFormatError([&] { key.Write(*idTooLong); },
                                  "Unable to write 32 bytes to the serializer."));
    // There is room for the ID, two empty strings and the length byte, but the 16-byte key is one
    // byte short.
    auto keyTooLong = BufferHolding({}, BigEndian, 32 + 3 + 15);
    EXPECT_TRUE(
        RaisesFormatError([&] { key.Write(*keyTooLong); }, "Unable to write 16 bytes for key."));
}

TEST(SymmetricKey, JsonForm_MembersInOrderAndRoundTrip) {
    const SymmetricKey key = SampleKey("n", "d");
    JSONObject object;
    key.Write(object);
    // Members appear in the order Id, Name, Description, Key, with the key as lower-case hex.
    EXPECT_EQ(object.ToText(),
              R"({"Id":")" + IdHex +
                  R"(","Name":"n","Description":"d","Key":"000102030405060708090a0b0c0d0e0f"})");
    SymmetricKey read;
    // Parsing the text again checks that the written text reads back, not just the object in
    // memory.
    read.Read(quennic::util::TextHeader{}, JSONObject::FromText(object.ToText()));
    EXPECT_EQ(read.GetId(), key.GetId());
    EXPECT_EQ(read.GetName(), "n");
    EXPECT_EQ(read.GetDescription(), "d");
    EXPECT_EQ(ByteVector(read.GetKey(), read.GetKey() + read.GetKeyLength()), KeyBytes);
}

TEST(SymmetricKey, JsonRead_BadMembers_Raise) {
    const std::string id = R"("Id":")" + IdHex + R"(")";
    // 130 hex digits decode to 65 bytes, one over the limit.
    const std::string key130(130, 'a');
    const struct {
        std::string json;
        int code;  // 0: the message below with code -1
        std::string message;
    } table[] = {
        {"{" + id + R"(,"Key":""})", 0, "Invalid key size 0."},
        {"{" + id + "}", 0, "Invalid key size 0."},
        {"{" + id + R"(,"Key":")" + key130 + R"("})", 0, "Invalid key size 65."},
        {"{" + id + R"(,"Key":"0g"})", 0, "Invalid hexadecimal digit at offset 1."},
        {"{" + id + R"(,"Key":"abc"})", 87, ""},
        {"{" + id + R"(,"Key":12})", 87, ""},
        {R"({"Key":"00"})", 87, ""},
        {"{" + id + R"(,"Name":1,"Key":"00"})", 87, ""},
    };
    for (const auto& row : table) {
        const JSONObject object = JSONObject::FromText(row.json);
        SymmetricKey key;
        const auto read = [&] { key.Read(quennic::util::TextHeader{}, object); };
        // The 87 rows are odd-length hex, a number where text is expected, a missing Id and a
        // non-string Name; these raise parameter errors, not format errors.
        if (row.code == 87) {
            EXPECT_TRUE(RaisesInvalidParameter(read)) << row.json;
        } else {
            EXPECT_TRUE(RaisesFormatError(read, row.message)) << row.json;
        }
    }
}

TEST(SymmetricKey, XmlForm_AttributesInOrderAndRoundTrip) {
    const SymmetricKey key = SampleKey("n", "d");
    XMLElement element;
    element << key;
    // Type and Version from the header come first, then the key's own attributes.
    const std::string names[] = {"Type", "Version", "Id", "Name", "Description", "Key"};
    ASSERT_EQ(element.GetAttributes().size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(element.GetAttributes()[i].first, names[i]);
    }
    EXPECT_EQ(element.GetAttribute("Type"), "SymmetricKey");
    EXPECT_EQ(element.GetAttribute("Version"), "1");

    SymmetricKey read;
    element >> read;
    EXPECT_EQ(read.GetId(), key.GetId());
    EXPECT_EQ(read.GetKeyLength(), 16u);

    // An empty Key attribute decodes to zero bytes and is rejected as in the binary form.
    element.SetAttribute("Key", "");
    EXPECT_TRUE(RaisesFormatError([&] { element >> read; }, "Invalid key size 0."));
}

TEST(SymmetricKey, Construction_LongerThan64Bytes_Raises) {
    const ByteVector bytes(65, 1);
    EXPECT_TRUE(RaisesInvalidParameter(
        [&] { SymmetricKey(bytes.data(), 65, ID::FromHexString(IdHex), "", ""); }));
    // 64 bytes is the largest length accepted.
    const SymmetricKey longest(bytes.data(), 64, ID::FromHexString(IdHex), "", "");
    EXPECT_EQ(longest.GetKeyLength(), 64u);
}

TEST(FixedBuffer, ReadAndWrite_RefuseNullOrEmpty) {
    quennic::util::FixedBuffer<64> buffer;
    std::uint8_t byte = 1;
    // Null pointers and zero counts raise; a full buffer instead returns 0.
    EXPECT_TRUE(RaisesInvalidParameter([&] { buffer.Write(nullptr, 1); }));
    EXPECT_TRUE(RaisesInvalidParameter([&] { buffer.Write(&byte, 0); }));
    EXPECT_TRUE(RaisesInvalidParameter([&] { buffer.Read(nullptr, 1); }));
    EXPECT_TRUE(RaisesInvalidParameter([&] { buffer.Read(&byte, 0); }));
    const ByteVector many(70, 7);
    // 70 bytes offered to 64 bytes of capacity: only 64 are written.
    EXPECT_EQ(buffer.Write(many.data(), many.size()), 64u);
    EXPECT_EQ(buffer.Write(many.data(), 1), 0u);
    EXPECT_EQ(buffer.Read(&byte, 1), 1u);
    EXPECT_EQ(buffer.ReadableSize(), 63u);
}

ByteVector Digest(const EVP_MD* md, const ByteVector& data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A failed digest fails the test but still returns; the output length comes from the digest.
    EXPECT_EQ(EVP_Digest(data.data(), data.size(), out, &length, md, nullptr), 1);
    return ByteVector(out, out + length);
}

TEST(SymmetricKey, FromSecretAndSalt_ChainsTheBlocks) {
    const ByteVector secret = Text("secret"), salt = Text("salt");
    const auto key =
        SymmetricKey::FromSecretAndSalt(secret.data(), secret.size(), salt.data(), salt.size(), 40,
                                        EVP_sha256(), 1, ID::FromHexString(IdHex), "mac", "");
    // Block 1 hashes the secret then the salt; each later block hashes the previous block, then
    // the secret and salt again.
    const ByteVector b1 = Digest(EVP_sha256(), Concat({secret, salt}));
    const ByteVector b2 = Digest(EVP_sha256(), Concat({b1, secret, salt}));
    // 40 bytes is all 32 of block 1 plus the first 8 of block 2.
    const ByteVector expected = Concat({b1, ByteVector(b2.begin(), b2.begin() + 8)});
    EXPECT_EQ(ByteVector(key->GetKey(), key->GetKey() + key->GetKeyLength()), expected);
    EXPECT_EQ(key->GetName(), "mac");

    // Three rounds per block, no salt.
    const auto rounds =
        SymmetricKey::FromSecretAndSalt(secret.data(), secret.size(), nullptr, 0, 32, EVP_sha256(),
                                        3, ID::FromHexString(IdHex), "", "");
    // With a round count of 3 each block is hashed three times; a 32-byte key needs only one
    // SHA-256 block.
    const ByteVector thrice =
        Digest(EVP_sha256(), Digest(EVP_sha256(), Digest(EVP_sha256(), secret)));
    EXPECT_EQ(ByteVector(rounds->GetKey(), rounds->GetKey() + 32), thrice);
}

TEST(SymmetricKey, FromSecretAndSalt_BadArguments_Raise) {
    const ByteVector secret = Text("secret");
    const ID id = ID::FromHexString(IdHex);
    const auto derive = [&](const void* s, std::size_t sLength, std::size_t keyLength,
                            const EVP_MD* md, std::size_t count) {
        // derive returns a closure so that each call runs inside RaisesInvalidParameter.
        return [=] {
            SymmetricKey::FromSecretAndSalt(s, sLength, nullptr, 0, keyLength, md, count, id, "",
                                            "");
        };
    };
    // Rows: null secret, empty secret, zero key length, null digest, zero rounds, and a key length
    // of 65 over the 64-byte cap.
    EXPECT_TRUE(RaisesInvalidParameter(derive(nullptr, 6, 32, EVP_sha256(), 1)));
    EXPECT_TRUE(RaisesInvalidParameter(derive(secret.data(), 0, 32, EVP_sha256(), 1)));
    EXPECT_TRUE(RaisesInvalidParameter(derive(secret.data(), 6, 0, EVP_sha256(), 1)));
    EXPECT_TRUE(RaisesInvalidParameter(derive(secret.data(), 6, 32, nullptr, 1)));
    EXPECT_TRUE(RaisesInvalidParameter(derive(secret.data(), 6, 32, EVP_sha256(), 0)));
    EXPECT_TRUE(RaisesInvalidParameter(derive(secret.data(), 6, 65, EVP_sha256(), 1)));
}

}  // namespace
