#pragma once

#include <quennic/stream/address.h>
#include <quennic/util/ref_counted.h>

namespace quennic::stream {

// A connected socket, shared by reference counting.
class Socket : public virtual util::RefCounted {
public:
    // The local address the socket is bound to. Raises the kit exception
    // when the system cannot tell.
    virtual Address GetHostAddress() const = 0;
    // The address of the other end. Raises the kit exception when the
    // system cannot tell.
    virtual Address GetPeerAddress() const = 0;

protected:
    ~Socket() override = default;
};

}  // namespace quennic::stream
