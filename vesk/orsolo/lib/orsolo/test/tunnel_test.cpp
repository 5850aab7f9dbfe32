/*
 * Tests Tunnel::SendHeartbeat against a fake socket. Each heartbeat takes the next outgoing
 * sequence number, picks a key from the ring and a pad length from the random source, and writes
 * one encrypted frame. The tests decrypt frames with OpenSSL through ParseFrame and OracleDecrypt.
 * The plaintext is expected to be a pad-length byte, a 01 byte, the pad, the session ID, the
 * 8-byte sequence and the heartbeat's binary form. Failing cases check that a wrong state or an
 * empty ring leaves the sequence and socket untouched, and that a failed write still uses up its
 * number.
 */
#include <quorvane/orsolo/tunnel.h>

#include <cstdint>
#include <thread>

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <quennic/testing/kit_error.h>
#include <quennic/testing/log_capture.h>
#include <quennic/testing/scripted_random_source.h>

#include "peer_link_test_support.h"
#include "test_support.h"

namespace {

using namespace orsolo_test;
using quennic::testing::RaisesFormatError;
using quennic::testing::ScopedRandomSource;
using quennic::testing::ScriptedRandomSource;
using quorvane::orsolo::Tunnel;

// A fixed clock value for the tunnel, so the times in the body and the log are predictable.
constexpr std::int64_t Now = 1700000123;

// Starts in the sending state with last received at Now - 7 and last sent at Now - 11; the
// heartbeat body and log line repeat these values.
RefCounted::SharedPtr<Tunnel> MakeTunnel(FakeSocketPtr socket,
                                         RefCounted::SharedPtr<quennic::crypto::KeyRing> ring,
                                         std::uint64_t nextSequence) {
    auto tunnel = MakeShared<Tunnel>(std::move(socket), "host-b", std::move(ring),
                                     SessionNumbered(nextSequence), [] { return Now; });
    tunnel->SetState(Tunnel::SendingState);
    tunnel->SetLastReceivedTime(Now - 7);
    tunnel->SetLastSentTime(Now - 11);
    return tunnel;
}

// The plaintext of a frame, decrypted by OpenSSL with key n.
ByteVector Decrypted(const std::vector<std::uint8_t>& frame, std::uint8_t n) {
    return OracleDecrypt(ParseFrame(frame), EVP_aes_256_gcm(), KeyBytes(n));
}

// The same header layout as other serialisables: 0x1F is 15*2+1 for "HeartbeatPacket", then
// version 00 01, body size 0x21 = 16, and the two 8-byte times.
ByteVector HeartbeatByteForm(std::int64_t lastReceived, std::int64_t current) {
    return Concat({FromHex("46 41 52 53 1F"), Text("HeartbeatPacket"), FromHex("00 01 21"),
                   BigEndianBytes(static_cast<std::uint64_t>(lastReceived), 8),
                   BigEndianBytes(static_cast<std::uint64_t>(current), 8)});
}

TEST(Tunnel, SendHeartbeat_NotInTheSendingState_RaisesAndChangesNothing) {
    // None of these states is the sending state.
    for (const std::uint32_t state : {0u, 3u, 5u}) {
        const auto socket = SocketAt(V4(10, 0, 0, 2));
        const auto tunnel = MakeTunnel(socket, RingWithKeys({1}), 41);
        tunnel->SetState(state);
        ScriptedRandomSource random;
        ScopedRandomSource installed(random);
        EXPECT_TRUE(RaisesFormatError([&] { tunnel->SendHeartbeat(); },
                                      "Invalid tunnel state: (" + std::to_string(state) + ", 4)."));
        EXPECT_EQ(tunnel->GetSession().outgoingSequence, 41u);
        // The state is checked before anything is drawn from the random source.
        EXPECT_EQ(random.calls, 0u);
        EXPECT_TRUE(socket->Writes().empty());
    }
}

TEST(Tunnel, TwoHeartbeats_CarryConsecutiveNumbersUnderFreshlyDrawnCiphers) {
    quennic::testing::LogCapture log;
    const auto socket = SocketAt(V4(10, 0, 0, 2));
    const auto tunnel = MakeTunnel(socket, RingWithKeys({1, 2}), 41);

    ScriptedRandomSource random;
    random.PushUi32(0);  // the key with the smaller ID: 1
    random.PushUi32(1);  // pad length 1
    random.Push({0xAA});
    ScopedRandomSource installed(random);
    tunnel->SendHeartbeat();
    random.PushUi32(3);  // 3 mod 2: the second key, 2
    random.PushUi32(2);  // pad length 2
    random.Push({0xBB, 0xCC});
    tunnel->SendHeartbeat();

    const auto writes = socket->Writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(ParseFrame(writes[0]).keyId, ByteVector(32, 1));
    EXPECT_EQ(ParseFrame(writes[1]).keyId, ByteVector(32, 2));

    const ByteVector sessionId = FromHex("A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF");
    const ByteVector body = HeartbeatByteForm(Now - 7, Now);
    EXPECT_EQ(Decrypted(writes[0], 1),
              Concat({FromHex("01 01 AA"), sessionId, BigEndianBytes(41, 8), body}));
    EXPECT_EQ(Decrypted(writes[1], 2),
              Concat({FromHex("02 01 BB CC"), sessionId, BigEndianBytes(42, 8), body}));

    EXPECT_EQ(tunnel->GetSession().outgoingSequence, 43u);
    EXPECT_EQ(tunnel->GetLastSentTime(), Now - 11) << "the heartbeat does not move the times";
    EXPECT_EQ(tunnel->GetLastReceivedTime(), Now - 7);
    const std::string line =
        "debug|quorvane::orsolo::Tunnel::SendHeartbeat|[quorvane_orsolo] Sending HeartbeatPacket, "
        "hostId: host-b (1700000116, 1700000123)\n\n";
    EXPECT_EQ(log.Text(), line + line);
}

TEST(Tunnel, EmptyKeyRing_RaisesBeforeANumberIsTaken) {
    const auto socket = SocketAt(V4(10, 0, 0, 2));
    const auto tunnel = MakeTunnel(socket, RingWithKeys({}), 41);
    EXPECT_TRUE(RaisesFormatError([&] { tunnel->SendHeartbeat(); },
                                  "No cipher key to send on the tunnel to host-b."));
    // The number is not consumed when the ring has no key.
    EXPECT_EQ(tunnel->GetSession().outgoingSequence, 41u);
    EXPECT_TRUE(socket->Writes().empty());
}

TEST(Tunnel, FailedWrite_PropagatesReleasesTheLockAndUsesUpTheNumber) {
    const auto socket = SocketAt(V4(10, 0, 0, 2));
    const auto tunnel = MakeTunnel(socket, RingWithKeys({1}), 41);
    socket->FailWrite(true);
    EXPECT_TRUE(
        quennic::testing::RaisesKitError([&] { tunnel->SendHeartbeat(); }, 10054, "send failed."));
    socket->FailWrite(false);
    // From another thread: a lock left held would block it for good.
    std::thread([&] { tunnel->SendHeartbeat(); }).join();
    ASSERT_EQ(socket->Writes().size(), 1u);
    const ByteVector plaintext = Decrypted(socket->Writes()[0], 1);
    // Skips the pad-length byte, the 01 byte, the pad and the 16-byte session ID to reach the
    // sequence.
    const std::size_t sequenceAt = 2 + plaintext[0] + 16;
    // 42, not 41: the failed write already used 41.
    EXPECT_EQ(ByteVector(plaintext.begin() + sequenceAt, plaintext.begin() + sequenceAt + 8),
              BigEndianBytes(42, 8));
}

}  // namespace
