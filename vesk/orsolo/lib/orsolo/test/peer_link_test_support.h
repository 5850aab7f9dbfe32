#pragma once

// Test doubles for the peer links: a socket that records what is done to
// it, key rings with fixed keys, and tunnels over them.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <quennic/crypto/cipher_suite.h>
#include <quennic/crypto/id.h>
#include <quennic/crypto/key_ring.h>
#include <quennic/crypto/symmetric_key.h>
#include <quennic/packet/packet.h>
#include <quennic/stream/address.h>
#include <quennic/stream/tcp_socket.h>
#include <quennic/util/exception.h>
#include <quorvane/orsolo/tunnel.h>

namespace orsolo_test {

using quennic::util::MakeShared;
using quennic::util::RefCounted;

// Used from the manager's threads and read by the test: guarded.
class FakeTCPSocket : public quennic::stream::TCPSocket {
public:
    explicit FakeTCPSocket(quennic::stream::Address local) : local(std::move(local)) {}

    quennic::stream::Address GetHostAddress() const override {
        std::lock_guard<std::mutex> hold(mutex);
        if (failAddress) {
            quennic::util::ThrowException(QUENNIC_HERE, 10038, "getsockname failed.");
        }
        return local;
    }
    quennic::stream::Address GetPeerAddress() const override { return {}; }
    void Shutdown(ShutdownMode mode) override {
        std::lock_guard<std::mutex> hold(mutex);
        shutdowns.push_back(mode);
    }
    void Write(const void* data, std::size_t length) override {
        std::lock_guard<std::mutex> hold(mutex);
        if (failWrite) {
            quennic::util::ThrowException(QUENNIC_HERE, 10054, "send failed.");
        }
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        writes.emplace_back(bytes, bytes + length);
    }
    std::size_t Read(void* /*data*/, std::size_t /*length*/) override { return 0; }

    std::vector<ShutdownMode> Shutdowns() const {
        std::lock_guard<std::mutex> hold(mutex);
        return shutdowns;
    }
    std::vector<std::vector<std::uint8_t>> Writes() const {
        std::lock_guard<std::mutex> hold(mutex);
        return writes;
    }
    void FailAddress() {
        std::lock_guard<std::mutex> hold(mutex);
        failAddress = true;
    }
    void FailWrite(bool fail) {
        std::lock_guard<std::mutex> hold(mutex);
        failWrite = fail;
    }

private:
    mutable std::mutex mutex;
    const quennic::stream::Address local;
    std::vector<ShutdownMode> shutdowns;
    std::vector<std::vector<std::uint8_t>> writes;
    bool failAddress = false;
    bool failWrite = false;
};

using FakeSocketPtr = RefCounted::SharedPtr<FakeTCPSocket>;

inline FakeSocketPtr SocketAt(quennic::stream::Address local) {
    return MakeShared<FakeTCPSocket>(std::move(local));
}

inline quennic::stream::Address V4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d,
                                   std::uint16_t port = 0) {
    return quennic::stream::Address::IPv4({a, b, c, d}, port);
}

// AES-256-GCM keys: key n is 32 bytes of n, its ID 32 bytes of n.
inline std::vector<std::uint8_t> KeyBytes(std::uint8_t n) {
    return std::vector<std::uint8_t>(32, n);
}
inline quennic::crypto::ID KeyId(std::uint8_t n) {
    const std::vector<std::uint8_t> bytes(32, n);
    return quennic::crypto::ID::FromBytes(bytes.data());
}

inline RefCounted::SharedPtr<quennic::crypto::KeyRing> RingWithKeys(
    std::initializer_list<std::uint8_t> keys) {
    auto ring = MakeShared<quennic::crypto::KeyRing>(quennic::crypto::DefaultGCMSuite);
    for (const std::uint8_t n : keys) {
        const std::vector<std::uint8_t> bytes = KeyBytes(n);
        ring->AddCipherKey(MakeShared<quennic::crypto::SymmetricKey>(bytes.data(), bytes.size(),
                                                                     KeyId(n), "", ""));
    }
    return ring;
}

inline quennic::packet::Session SessionNumbered(std::uint64_t next) {
    quennic::packet::Session session;
    for (int i = 0; i < 16; ++i) {
        session.id.data[i] = static_cast<std::uint8_t>(0xA0 + i);
    }
    session.outgoingSequence = next;
    return session;
}

// A tunnel in the sending state over socket, with one key (1).
inline RefCounted::SharedPtr<quorvane::orsolo::Tunnel> SendingTunnel(
    const std::string& hostId, FakeSocketPtr socket, std::int64_t lastSent,
    std::int64_t lastReceived, quorvane::orsolo::SecondsClock clock) {
    auto tunnel = MakeShared<quorvane::orsolo::Tunnel>(std::move(socket), hostId, RingWithKeys({1}),
                                                       SessionNumbered(0), std::move(clock));
    tunnel->SetState(quorvane::orsolo::Tunnel::SendingState);
    tunnel->SetLastSentTime(lastSent);
    tunnel->SetLastReceivedTime(lastReceived);
    return tunnel;
}

}  // namespace orsolo_test
