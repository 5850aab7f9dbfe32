/*
 * Sends encrypted heartbeat packets over a socket for the host named by hostId, holding the
 * session whose sequence numbers the packets consume. The constructor rejects a missing socket,
 * key ring or clock. SendHeartbeat requires the state to be SendingState and stamps the packet
 * with the last received time and the clock. Then, under the writer lock, it picks a random
 * cipher, serializes with the session and writes the frame. GetSession copies the session under
 * the same lock.
 */
#include <quorvane/orsolo/tunnel.h>

#include <memory>
#include <utility>

#include <quennic/util/buffer.h>
#include <quennic/util/exception.h>
#include <quorvane/orsolo/heartbeat_packet.h>
#include <quorvane/orsolo/log.h>
#include <utils/string_format.h>

namespace quorvane::orsolo {

Tunnel::Tunnel(SocketPtr socket, std::string hostId, KeyRingPtr keyRing,
               const quennic::packet::Session& session, SecondsClock clock)
    : socket(std::move(socket)),
      hostId(std::move(hostId)),
      keyRing(std::move(keyRing)),
      session(session),
      clock(std::move(clock)) {
    if (!this->socket || !this->keyRing || !this->clock) {
        quennic::util::ThrowSystemError(QUENNIC_HERE, quennic::util::ErrorInvalidParameter);
    }
}

quennic::packet::Session Tunnel::GetSession() {
    // The lock keeps the copy from being taken while a send is advancing the sequence number.
    vesk::util::writer_lock_guard hold(lock);
    return session;
}

void Tunnel::SendHeartbeat() {
    const std::uint32_t currentState = state.load();
    if (currentState != SendingState) {
        quennic::util::ThrowException(QUENNIC_HERE, quennic::util::ErrorGeneric,
                                      "Invalid tunnel state: (%u, %u).", currentState,
                                      SendingState);
    }
    const HeartbeatPacket packet(lastReceivedTime.load(), clock());
    QUORVANE_ORSOLO_LOG(
        spdlog::level::debug, "quorvane::orsolo::Tunnel::SendHeartbeat",
        utils::string::format("Sending HeartbeatPacket, hostId: %s (%lld, %lld)\n", hostId.c_str(),
                              static_cast<long long>(packet.lastReceivedPacketTime),
                              static_cast<long long>(packet.currentTime)));

    // Held through the socket write, so frames sent under this lock reach the socket in the order
    // their sequence numbers were taken.
    vesk::util::writer_lock_guard hold(lock);
    const auto cipher = keyRing->GetRandomCipher();
    if (!cipher) {
        // An empty ring gives no cipher: refused before a sequence number
        // is taken.
        quennic::util::ThrowException(QUENNIC_HERE, quennic::util::ErrorGeneric,
                                      "No cipher key to send on the tunnel to %s.", hostId.c_str());
    }
    const std::unique_ptr<quennic::util::Buffer> frame = packet.Serialize(cipher, &session, false);
    // Handed over, not kept: the frame goes when this returns.
    socket->Write(frame->GetReadPointer(), frame->ReadableSize());
}

}  // namespace quorvane::orsolo
