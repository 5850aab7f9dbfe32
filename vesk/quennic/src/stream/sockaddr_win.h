#pragma once

// Conversions between our Address and the system's socket addresses, and
// the process's Winsock start-up (Windows only).

#include <winsock2.h>
#include <ws2tcpip.h>

#include <quennic/stream/address.h>

namespace quennic::stream::detail {

// The address a system socket address of length bytes describes; a null or
// short one is unspecified.
Address FromSockAddr(const sockaddr* address, int length);

// Fills storage for an IPv4 or IPv6 address and returns its length; other
// families raise the kit exception with code 87.
int ToSockAddr(const Address& address, sockaddr_storage& storage);

// Starts Winsock once for the process; raises the kit exception when it
// cannot be started.
void EnsureWinsock();

// Raises the kit exception for a failed Winsock call, with its error code.
[[noreturn]] void ThrowSocketError(const char* call, int error);

}  // namespace quennic::stream::detail
