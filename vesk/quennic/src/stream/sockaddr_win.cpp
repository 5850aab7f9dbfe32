/*
 * Converts between the kit's addresses and Winsock socket addresses, swapping port numbers between
 * network and host byte order. Buffers too short for their family give an unspecified address.
 * Families other than IPv4 and IPv6 cannot be turned back into socket addresses. Winsock is
 * started once per process on demand.
 */
#include "sockaddr_win.h"

#include <cstring>

#include <quennic/util/exception.h>

namespace quennic::stream::detail {

Address FromSockAddr(const sockaddr* address, int length) {
    // A null pointer, or one too short even for the family field, yields an unspecified address.
    if (address == nullptr || length < static_cast<int>(sizeof(address->sa_family))) {
        return Address();
    }
    if (address->sa_family == AF_INET && length >= static_cast<int>(sizeof(sockaddr_in))) {
        sockaddr_in ipv4;
        // Copying into a local avoids reading the caller's buffer through a differently typed
        // pointer.
        std::memcpy(&ipv4, address, sizeof ipv4);
        std::array<std::uint8_t, 4> bytes;
        std::memcpy(bytes.data(), &ipv4.sin_addr, bytes.size());
        return Address::IPv4(bytes, ntohs(ipv4.sin_port));
    }
    if (address->sa_family == AF_INET6 && length >= static_cast<int>(sizeof(sockaddr_in6))) {
        sockaddr_in6 ipv6;
        std::memcpy(&ipv6, address, sizeof ipv6);
        std::array<std::uint8_t, 16> bytes;
        std::memcpy(bytes.data(), &ipv6.sin6_addr, bytes.size());
        return Address::IPv6(bytes, ntohs(ipv6.sin6_port), ipv6.sin6_scope_id);
    }
    // An IPv4 or IPv6 family with too short a length is unspecified rather than Other.
    if (address->sa_family == AF_INET || address->sa_family == AF_INET6) {
        return Address();
    }
    return Address::OtherFamily(address->sa_family);
}

// Returns the byte length of the filled socket address, as Winsock calls take it; other families
// throw.
int ToSockAddr(const Address& address, sockaddr_storage& storage) {
    // Zeroed first so that the storage bytes past the copied structure are zero.
    std::memset(&storage, 0, sizeof storage);
    switch (address.GetFamily()) {
        case Address::Family::IPv4: {
            sockaddr_in ipv4{};
            ipv4.sin_family = AF_INET;
            ipv4.sin_port = htons(address.GetPort());
            std::memcpy(&ipv4.sin_addr, address.GetBytes().data(), 4);
            std::memcpy(&storage, &ipv4, sizeof ipv4);
            return sizeof ipv4;
        }
        case Address::Family::IPv6: {
            sockaddr_in6 ipv6{};
            ipv6.sin6_family = AF_INET6;
            ipv6.sin6_port = htons(address.GetPort());
            ipv6.sin6_scope_id = address.GetScopeId();
            std::memcpy(&ipv6.sin6_addr, address.GetBytes().data(), 16);
            std::memcpy(&storage, &ipv6, sizeof ipv6);
            return sizeof ipv6;
        }
        case Address::Family::Other:
        case Address::Family::Unspecified:
            break;
    }
    util::ThrowSystemError(QUENNIC_HERE, util::ErrorInvalidParameter);
}

void EnsureWinsock() {
    // Started once and left running until the process ends: sockets may be
    // closed by static destructors.
    static const int startup = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data);
    }();
    if (startup != 0) {
        ThrowSocketError("WSAStartup", startup);
    }
}

// The error code becomes the exception's code and is repeated in its text.
void ThrowSocketError(const char* call, int error) {
    util::ThrowException(QUENNIC_HERE, error, "%s failed with error %d.", call, error);
}

}  // namespace quennic::stream::detail
