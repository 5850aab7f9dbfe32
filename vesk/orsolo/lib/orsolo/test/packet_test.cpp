#include <quennic/packet/packet.h>

#include <cstdint>
#include <stdexcept>

#include <zlib.h>

#include <gtest/gtest.h>

#include <quennic/crypto/cipher_suite.h>
#include <quennic/testing/kit_error.h>
#include <quennic/testing/scripted_random_source.h>

#include "test_support.h"

namespace {

using namespace orsolo_test;
using quennic::crypto::Cipher;
using quennic::crypto::DefaultCBCSuite;
using quennic::crypto::DefaultGCMSuite;
using quennic::crypto::ID;
using quennic::crypto::SymmetricKey;
using quennic::packet::Session;
using quennic::testing::RaisesFormatError;
using quennic::testing::RaisesInvalidParameter;
using quennic::testing::ScopedRandomSource;
using quennic::testing::ScriptedRandomSource;
using quennic::util::MakeShared;
using quennic::util::RefCounted;

// A packet with the heartbeat's layout: two signed 64-bit times.
class TwoTimesPacket : public quennic::packet::Packet {
public:
    std::size_t Size() const override { return 16; }
    const char* Type() const override { return "HeartbeatPacket"; }
    std::uint16_t Version() const override { return 1; }
    void Read(const quennic::util::TextHeader&, const quennic::util::JSONObject&) override {}
    void Read(const quennic::util::TextHeader&, const quennic::util::XMLElement&) override {}
    void Read(const quennic::util::BinHeader&, quennic::util::Serializer& serializer) override {
        serializer >> first >> second;
    }
    void Write(quennic::util::JSONObject&) const override {}
    void Write(quennic::util::XMLElement&) const override {}
    void Write(quennic::util::Serializer& serializer) const override {
        if (failWrite) {
            throw std::runtime_error("body failed");
        }
        serializer << first << second;
    }

    std::int64_t first = 0x0102030405060708;
    std::int64_t second = -2;
    bool failWrite = false;
};

const ByteVector GcmKey =
    FromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");

RefCounted::SharedPtr<Cipher> GcmCipher() {
    return DefaultGCMSuite.GetCipher(
        MakeShared<SymmetricKey>(GcmKey.data(), GcmKey.size(), ID(), "", ""));
}

// The plaintext inside a frame, read back with OpenSSL.
ByteVector PlaintextOf(const quennic::util::Buffer& frame) {
    return OracleDecrypt(ParseFrame(Readable(frame)), EVP_aes_256_gcm(), GcmKey);
}

Session SampleSession(std::uint64_t sequence) {
    Session session;
    for (int i = 0; i < 16; ++i) {
        session.id.data[i] = static_cast<std::uint8_t>(0xF0 + i);
    }
    session.reserved = 0x5555;
    session.outgoingSequence = sequence;
    return session;
}

const ByteVector ByteForm =
    Concat({FromHex("46 41 52 53 1F"), Text("HeartbeatPacket"),
            FromHex("00 01 21 01 02 03 04 05 06 07 08"), FromHex("FF FF FF FF FF FF FF FE")});

TEST(Packet, WithSession_HasTheExactLayout) {
    const auto cipher = GcmCipher();
    const TwoTimesPacket packet;
    ASSERT_EQ(packet.GetSize(), 39u);
    Session session = SampleSession(0x1122334455667788);

    ScriptedRandomSource random;
    random.PushUi32(202);  // a multiple of 101: drawn again
    random.PushUi32(106);  // pad length 5
    random.Push(FromHex("A1 A2 A3 A4 A5"));
    ScopedRandomSource installed(random);
    const auto frame = packet.Serialize(cipher, &session, false);

    const ByteVector expected = Concat({FromHex("05 01 A1 A2 A3 A4 A5"),
                                        FromHex("F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF"),
                                        FromHex("11 22 33 44 55 66 77 88"), ByteForm});
    EXPECT_EQ(PlaintextOf(*frame), expected);
    EXPECT_EQ(expected.size(), 65u + 5);
    EXPECT_EQ(session.outgoingSequence, 0x1122334455667789u);
    EXPECT_EQ(session.reserved, 0x5555u);
}

TEST(Packet, WithoutSession_IsPadFlagsAndTheByteForm) {
    const auto cipher = GcmCipher();
    ScriptedRandomSource random;
    random.PushUi32(100);
    ScopedRandomSource installed(random);
    const auto frame = TwoTimesPacket().Serialize(cipher, nullptr, false);
    const ByteVector plaintext = PlaintextOf(*frame);
    ASSERT_EQ(plaintext.size(), 100u + 2 + 39);
    EXPECT_EQ(plaintext[0], 100);
    EXPECT_EQ(plaintext[1], 0);
    EXPECT_EQ(ByteVector(plaintext.begin() + 102, plaintext.end()), ByteForm);
}

TEST(Packet, Compressed_SetsTheFlagAndInflatesToTheByteForm) {
    const auto cipher = GcmCipher();
    for (const bool withSession : {true, false}) {
        Session session = SampleSession(9);
        ScriptedRandomSource random;
        random.PushUi32(3);
        ScopedRandomSource installed(random);
        const auto frame =
            TwoTimesPacket().Serialize(cipher, withSession ? &session : nullptr, true);
        const ByteVector plaintext = PlaintextOf(*frame);
        EXPECT_EQ(plaintext[1], withSession ? 3 : 2);
        const std::size_t payloadStart = 2 + 3 + (withSession ? 24 : 0);
        const ByteVector stream(plaintext.begin() + payloadStart, plaintext.end());
        ByteVector inflated(64);
        uLongf length = static_cast<uLongf>(inflated.size());
        ASSERT_EQ(
            uncompress(inflated.data(), &length, stream.data(), static_cast<uLong>(stream.size())),
            Z_OK);
        inflated.resize(length);
        EXPECT_EQ(inflated, ByteForm);
    }
}

TEST(Packet, ConsecutivePackets_CarryConsecutiveSequenceNumbers) {
    const auto cipher = GcmCipher();
    Session session = SampleSession(7);
    const TwoTimesPacket packet;
    ScriptedRandomSource random;
    random.PushUi32(1);
    ScopedRandomSource installed(random);
    const ByteVector first = PlaintextOf(*packet.Serialize(cipher, &session, false));
    random.PushUi32(1);
    const ByteVector second = PlaintextOf(*packet.Serialize(cipher, &session, false));
    EXPECT_EQ(ByteVector(first.begin() + 19, first.begin() + 27), BigEndianBytes(7, 8));
    EXPECT_EQ(ByteVector(second.begin() + 19, second.begin() + 27), BigEndianBytes(8, 8));
    EXPECT_EQ(session.outgoingSequence, 9u);
}

TEST(Packet, NoCipher_IsRefusedBeforeAnythingIsDrawnOrCounted) {
    Session session = SampleSession(7);
    ScriptedRandomSource random;
    ScopedRandomSource installed(random);
    EXPECT_TRUE(
        RaisesInvalidParameter([&] { TwoTimesPacket().Serialize(nullptr, &session, false); }));
    EXPECT_EQ(random.calls, 0u);
    EXPECT_EQ(session.outgoingSequence, 7u);
}

TEST(Packet, FailureAfterTheNumberIsTaken_StillUsesItUp) {
    const auto cipher = GcmCipher();
    Session session = SampleSession(7);
    TwoTimesPacket packet;
    packet.failWrite = true;
    EXPECT_THROW(packet.Serialize(cipher, &session, false), std::runtime_error);
    EXPECT_EQ(session.outgoingSequence, 8u);
}

TEST(Packet, PadLength_IsAlwaysOneToAHundred) {
    const auto cipher =
        DefaultCBCSuite.GetCipher(MakeShared<SymmetricKey>(GcmKey.data(), 16, ID(), "", ""));
    const struct {
        std::uint32_t draws[3];
        int pad;
    } table[] = {{{0, 101, 1}, 1},
                 {{201, 0, 0}, 100},
                 {{0xFFFFFFFF, 0, 0}, 0xFFFFFFFFu % 101},
                 {{101 * 7, 101 * 40000, 102}, 1}};
    for (const auto& row : table) {
        ScriptedRandomSource random;
        for (const std::uint32_t draw : row.draws) {
            random.PushUi32(draw);
        }
        ScopedRandomSource installed(random);
        const auto frame = TwoTimesPacket().Serialize(cipher, nullptr, false);
        const ParsedFrame parsed = ParseFrame(Readable(*frame));
        const ByteVector plaintext = OracleDecrypt(parsed, EVP_aes_128_cbc(),
                                                   ByteVector(GcmKey.begin(), GcmKey.begin() + 16));
        EXPECT_EQ(plaintext.size(), row.pad + 2u + 39u);
        EXPECT_EQ(plaintext[0], row.pad);
    }
}

TEST(Packet, RandomSourceComingBackShort_Raises) {
    const auto cipher = GcmCipher();
    ScriptedRandomSource random(ScriptedRandomSource::WhenEmpty::ShortRead);
    random.PushUi32(5);
    random.Push(FromHex("01 02 03"));
    ScopedRandomSource installed(random);
    EXPECT_TRUE(RaisesFormatError([&] { TwoTimesPacket().Serialize(cipher, nullptr, false); },
                                  "Unable to get 5 random bytes."));
    EXPECT_TRUE(RaisesFormatError([&] { TwoTimesPacket().Serialize(cipher, nullptr, false); },
                                  "Unable to get 4 random bytes for value."));
}

}  // namespace
