#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include <quennic/stream/address.h>
#include <quennic/stream/tcp_socket.h>
#include <quennic/util/ref_counted.h>
#include <utils/non_copyable.h>

namespace quorvane::orsolo {

// A peer connection that is still being set up: its socket, the peer's
// address and when something last happened on it. The connection manager
// shuts it down when it stays idle too long or its adapter goes away.
class PendingConnection : public virtual quennic::util::RefCounted,
                          private utils::object_oriented::NonCopyable {
public:
    using SocketPtr = quennic::util::RefCounted::SharedPtr<quennic::stream::TCPSocket>;

    // A missing socket raises the kit exception with code 87.
    PendingConnection(SocketPtr socket, quennic::stream::Address address,
                      std::int64_t lastActivityTime);

    const SocketPtr& GetSocket() const noexcept { return socket; }
    const quennic::stream::Address& GetAddress() const noexcept { return address; }

    // Seconds since 1970. Set by whoever handles the connection, read by
    // the manager's periodic check.
    std::int64_t GetLastActivityTime() const noexcept { return lastActivityTime.load(); }
    void SetLastActivityTime(std::int64_t seconds) noexcept { lastActivityTime.store(seconds); }

private:
    const SocketPtr socket;
    const quennic::stream::Address address;
    std::atomic<std::int64_t> lastActivityTime;
};

}  // namespace quorvane::orsolo
