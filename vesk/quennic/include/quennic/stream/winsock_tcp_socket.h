#pragma once

#include <cstdint>

#include <quennic/stream/tcp_socket.h>

namespace quennic::stream {

// A TCP stream over a Winsock socket, which it owns and closes (Windows
// only; the handle is kept as a number so that this header needs no system
// header).
class WinsockTCPSocket final : public TCPSocket {
public:
    // Connects to address (IPv4 or IPv6, with its port), waiting until the
    // connection is made or refused. Raises the kit exception with the
    // system's error code when it fails; code 87 for another family.
    static util::RefCounted::SharedPtr<WinsockTCPSocket> Connect(const Address& address);

    // Takes over a connected socket (a SOCKET, from accept for example).
    explicit WinsockTCPSocket(std::uintptr_t connectedSocket) noexcept;
    ~WinsockTCPSocket() override;

    Address GetHostAddress() const override;
    Address GetPeerAddress() const override;
    void Shutdown(ShutdownMode mode) override;
    void Write(const void* data, std::size_t length) override;
    std::size_t Read(void* data, std::size_t length) override;

    std::uintptr_t GetHandle() const noexcept { return handle; }

private:
    std::uintptr_t handle;
};

}  // namespace quennic::stream
