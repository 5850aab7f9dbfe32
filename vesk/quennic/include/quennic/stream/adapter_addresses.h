#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <quennic/stream/address.h>

namespace quennic::stream {

// One network adapter as the adapter watcher saw it: its name, its
// interface index and its unicast addresses per family.
struct AdapterAddresses {
    std::string name;
    std::uint32_t index = 0;
    std::vector<Address> ipv4;
    std::vector<Address> ipv6;

    // Whether address (a socket's local address, say) is one of the
    // adapter's: an IPv4 address is compared as numeric text with each of
    // the IPv4 addresses, an IPv6 address with each of the IPv6 ones; an
    // address of another family never is.
    bool Contains(const Address& address) const;

    // Same name, index and address texts in the same order.
    friend bool operator==(const AdapterAddresses& a, const AdapterAddresses& b);
    friend bool operator!=(const AdapterAddresses& a, const AdapterAddresses& b) {
        return !(a == b);
    }
};

}  // namespace quennic::stream
