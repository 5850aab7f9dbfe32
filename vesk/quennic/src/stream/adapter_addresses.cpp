/*
 * Looks up and compares adapters' addresses by their numeric text, so two addresses match when
 * they print alike; the port is not part of that text, while an IPv6 scope is.
 */
#include <quennic/stream/adapter_addresses.h>

#include <algorithm>

namespace quennic::stream {
namespace {

bool ContainsText(const std::vector<Address>& addresses, const std::string& text) {
    return std::any_of(addresses.begin(), addresses.end(),
                       [&](const Address& candidate) { return candidate.ToNumericText() == text; });
}

// Lists are equal only with equal counts and the same texts in the same order.
bool SameTexts(const std::vector<Address>& a, const std::vector<Address>& b) {
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const Address& x, const Address& y) { return x.ToNumericText() == y.ToNumericText(); });
}

}  // namespace

bool AdapterAddresses::Contains(const Address& address) const {
    switch (address.GetFamily()) {
        case Address::Family::IPv4:
            return ContainsText(ipv4, address.ToNumericText());
        case Address::Family::IPv6:
            return ContainsText(ipv6, address.ToNumericText());
        // Other and unspecified addresses are never reported as held by an adapter.
        case Address::Family::Other:
        case Address::Family::Unspecified:
            break;
    }
    return false;
}

// The name, the index and both address lists must all agree.
bool operator==(const AdapterAddresses& a, const AdapterAddresses& b) {
    return a.name == b.name && a.index == b.index && SameTexts(a.ipv4, b.ipv4) &&
           SameTexts(a.ipv6, b.ipv6);
}

}  // namespace quennic::stream
