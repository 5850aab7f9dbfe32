#include <quennic/stream/winsock_tcp_socket.h>

#include <algorithm>
#include <climits>

#include <quennic/util/exception.h>

#include "sockaddr_win.h"

namespace quennic::stream {
namespace {

SOCKET AsSocket(std::uintptr_t handle) noexcept {
    return static_cast<SOCKET>(handle);
}

// One recv moves at most this much: its count is an int.
constexpr std::size_t MaxChunk = INT_MAX;

// One send hands over at most this much. The send time-out bounds each call,
// so with small pieces it measures how long the peer takes nothing, not how
// long a large write takes at the peer's pace.
constexpr std::size_t MaxSendPiece = 64 * 1024;

}  // namespace

util::RefCounted::SharedPtr<WinsockTCPSocket> WinsockTCPSocket::Connect(const Address& address) {
    sockaddr_storage target;
    const int targetLength = detail::ToSockAddr(address, target);
    detail::EnsureWinsock();
    const SOCKET created = socket(target.ss_family, SOCK_STREAM, IPPROTO_TCP);
    if (created == INVALID_SOCKET) {
        detail::ThrowSocketError("socket", WSAGetLastError());
    }
    // Owned from here on, so a failed connect closes it.
    util::RefCounted::SharedPtr<WinsockTCPSocket> connected;
    try {
        connected = util::MakeShared<WinsockTCPSocket>(static_cast<std::uintptr_t>(created));
    } catch (...) {
        closesocket(created);
        throw;
    }
    if (connect(created, reinterpret_cast<const sockaddr*>(&target), targetLength) ==
        SOCKET_ERROR) {
        detail::ThrowSocketError("connect", WSAGetLastError());
    }
    return connected;
}

WinsockTCPSocket::WinsockTCPSocket(std::uintptr_t connectedSocket) noexcept
    : handle(connectedSocket) {
    // A socket that refuses the option is not usable for anything else
    // either: its first call reports that.
    const DWORD milliseconds = static_cast<DWORD>(DefaultSendTimeout.count());
    setsockopt(AsSocket(handle), SOL_SOCKET, SO_SNDTIMEO,
               reinterpret_cast<const char*>(&milliseconds), sizeof milliseconds);
}

void WinsockTCPSocket::SetSendTimeout(std::chrono::milliseconds timeout) {
    // 0 would mean no time-out at all.
    if (timeout.count() < 1 || timeout.count() > MAXDWORD) {
        util::ThrowSystemError(QUENNIC_HERE, util::ErrorInvalidParameter);
    }
    const DWORD milliseconds = static_cast<DWORD>(timeout.count());
    if (setsockopt(AsSocket(handle), SOL_SOCKET, SO_SNDTIMEO,
                   reinterpret_cast<const char*>(&milliseconds),
                   sizeof milliseconds) == SOCKET_ERROR) {
        detail::ThrowSocketError("setsockopt", WSAGetLastError());
    }
}

WinsockTCPSocket::~WinsockTCPSocket() {
    if (AsSocket(handle) != INVALID_SOCKET) {
        closesocket(AsSocket(handle));
    }
}

Address WinsockTCPSocket::GetHostAddress() const {
    sockaddr_storage local;
    int length = sizeof local;
    if (getsockname(AsSocket(handle), reinterpret_cast<sockaddr*>(&local), &length) ==
        SOCKET_ERROR) {
        detail::ThrowSocketError("getsockname", WSAGetLastError());
    }
    return detail::FromSockAddr(reinterpret_cast<const sockaddr*>(&local), length);
}

Address WinsockTCPSocket::GetPeerAddress() const {
    sockaddr_storage peer;
    int length = sizeof peer;
    if (getpeername(AsSocket(handle), reinterpret_cast<sockaddr*>(&peer), &length) ==
        SOCKET_ERROR) {
        detail::ThrowSocketError("getpeername", WSAGetLastError());
    }
    return detail::FromSockAddr(reinterpret_cast<const sockaddr*>(&peer), length);
}

void WinsockTCPSocket::Shutdown(ShutdownMode mode) {
    int how = SD_BOTH;
    if (mode == ShutdownMode::Receive) {
        how = SD_RECEIVE;
    } else if (mode == ShutdownMode::Send) {
        how = SD_SEND;
    }
    if (shutdown(AsSocket(handle), how) == SOCKET_ERROR) {
        detail::ThrowSocketError("shutdown", WSAGetLastError());
    }
}

void WinsockTCPSocket::Write(const void* data, std::size_t length) {
    if (data == nullptr && length != 0) {
        util::ThrowSystemError(QUENNIC_HERE, util::ErrorInvalidParameter);
    }
    const char* next = static_cast<const char*>(data);
    while (length > 0) {
        const int piece = static_cast<int>(std::min(length, MaxSendPiece));
        const int sent = send(AsSocket(handle), next, piece, 0);
        if (sent == SOCKET_ERROR) {
            const int error = WSAGetLastError();
            if (error == WSAETIMEDOUT) {
                // Part of a frame may be out: nothing more may follow it. Only
                // the sending side ends, so the frames queued before it still
                // arrive, followed by the end of the stream, and whatever the
                // peer sends can still be read.
                shutdown(AsSocket(handle), SD_SEND);
            }
            detail::ThrowSocketError("send", error);
        }
        next += sent;
        length -= static_cast<std::size_t>(sent);
    }
}

std::size_t WinsockTCPSocket::Read(void* data, std::size_t length) {
    if (data == nullptr || length == 0) {
        util::ThrowSystemError(QUENNIC_HERE, util::ErrorInvalidParameter);
    }
    const int chunk = static_cast<int>(std::min(length, MaxChunk));
    const int received = recv(AsSocket(handle), static_cast<char*>(data), chunk, 0);
    if (received == SOCKET_ERROR) {
        detail::ThrowSocketError("recv", WSAGetLastError());
    }
    return static_cast<std::size_t>(received);
}

}  // namespace quennic::stream
