#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include <quennic/crypto/key_ring.h>
#include <quennic/packet/packet.h>
#include <quennic/stream/tcp_socket.h>
#include <quennic/util/ref_counted.h>
#include <quorvane/orsolo/seconds_clock.h>
#include <utils/non_copyable.h>
#include <vesk/util/rw_lock.h>

namespace quorvane::orsolo {

// An established, encrypted peer link to another host: every packet on it
// is framed with a cipher drawn from its key ring and stamped with its
// session's next sequence number. This program creates none; the part of
// the tunnel that the connection manager keeps alive is here.
class Tunnel : public virtual quennic::util::RefCounted,
               private utils::object_oriented::NonCopyable {
public:
    using SocketPtr = quennic::util::RefCounted::SharedPtr<quennic::stream::TCPSocket>;
    using KeyRingPtr = quennic::util::RefCounted::SharedPtr<quennic::crypto::KeyRing>;

    // The only state in which a tunnel sends.
    static constexpr std::uint32_t SendingState = 4;

    Tunnel(SocketPtr socket, std::string hostId, KeyRingPtr keyRing,
           const quennic::packet::Session& session, SecondsClock clock = SystemSeconds);

    // Sends one heartbeat packet (the last-received time and the current
    // time) in a frame under a cipher drawn from the key ring. Raises the
    // kit exception, before anything is drawn or numbered, when the tunnel
    // is not in the sending state ("Invalid tunnel state: (%u, %u).") or
    // its key ring holds no cipher key; later failures (random source,
    // encryption, the socket) propagate after the lock is released and may
    // have used up a sequence number. Changes neither of the two times.
    void SendHeartbeat();

    const SocketPtr& GetSocket() const noexcept { return socket; }
    const std::string& GetHostId() const noexcept { return hostId; }

    std::uint32_t GetState() const noexcept { return state.load(); }
    void SetState(std::uint32_t newState) noexcept { state.store(newState); }
    // Seconds since 1970, kept by whoever sends and receives on the link.
    std::int64_t GetLastSentTime() const noexcept { return lastSentTime.load(); }
    void SetLastSentTime(std::int64_t seconds) noexcept { lastSentTime.store(seconds); }
    std::int64_t GetLastReceivedTime() const noexcept { return lastReceivedTime.load(); }
    void SetLastReceivedTime(std::int64_t seconds) noexcept { lastReceivedTime.store(seconds); }

    // A copy of the session record, read under the lock.
    quennic::packet::Session GetSession();

private:
    const SocketPtr socket;
    const std::string hostId;
    std::atomic<std::uint32_t> state{0};
    std::atomic<std::int64_t> lastSentTime{0};
    std::atomic<std::int64_t> lastReceivedTime{0};
    // Under lock.
    const KeyRingPtr keyRing;
    // Under lock: its sequence counter numbers the frames.
    quennic::packet::Session session;
    // Makes cipher choice, sequence numbering and the socket write one unit,
    // so that frames go on the stream in sequence-number order.
    vesk::util::rw_lock lock;
    const SecondsClock clock;
};

}  // namespace quorvane::orsolo
