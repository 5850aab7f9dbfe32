#pragma once

#include <chrono>
#include <cstdint>

#include <quennic/stream/tcp_socket.h>

namespace quennic::stream {

// A TCP stream over a Winsock socket, which it owns and closes (Windows
// only; the handle is kept as a number so that this header needs no system
// header).
class WinsockTCPSocket final : public TCPSocket {
public:
    // How long one Write waits while the peer takes nothing, unless
    // SetSendTimeout says otherwise: a peer that stops reading must not hold
    // a sender (and the locks it holds) for ever. Write hands its data over in
    // pieces of at most 64 KiB and the time-out bounds each piece, so a peer
    // that reads steadily, however slowly, is not cut off by a large write.
    static constexpr std::chrono::milliseconds DefaultSendTimeout{10000};

    // Connects to address (IPv4 or IPv6, with its port), waiting until the
    // connection is made or refused. Raises the kit exception with the
    // system's error code when it fails; code 87 for another family.
    static util::RefCounted::SharedPtr<WinsockTCPSocket> Connect(const Address& address);

    // Takes over a connected socket (a SOCKET, from accept for example) and
    // gives it the default send time-out.
    explicit WinsockTCPSocket(std::uintptr_t connectedSocket) noexcept;
    ~WinsockTCPSocket() override;

    Address GetHostAddress() const override;
    Address GetPeerAddress() const override;
    void Shutdown(ShutdownMode mode) override;
    // When the send time-out passes, the sending side is shut down (how much
    // of the data went out is unknown, so nothing may follow it) and the kit
    // exception is raised with WSAETIMEDOUT; what went out before still
    // reaches the peer, and reading goes on.
    void Write(const void* data, std::size_t length) override;
    std::size_t Read(void* data, std::size_t length) override;

    // 1 ms to 2^32 - 1 ms; anything else raises the kit exception with
    // code 87.
    void SetSendTimeout(std::chrono::milliseconds timeout);

    std::uintptr_t GetHandle() const noexcept { return handle; }

private:
    std::uintptr_t handle;
};

}  // namespace quennic::stream
