#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quennic::stream {

// A socket address: an IPv4 or IPv6 address with its port (and, for IPv6,
// its scope), or only the family number of an address of another kind. It
// carries no system type, so portable code (the connection manager, its
// tests) can hold and compare it.
class Address {
public:
    enum class Family { Unspecified, IPv4, IPv6, Other };

    // An unspecified address.
    Address() = default;

    // bytes in network order.
    static Address IPv4(const std::array<std::uint8_t, 4>& bytes, std::uint16_t port = 0);
    static Address IPv6(const std::array<std::uint8_t, 16>& bytes, std::uint16_t port = 0,
                        std::uint32_t scopeId = 0);
    // An address of a family that is neither IPv4 nor IPv6, by the system's
    // family number.
    static Address OtherFamily(int systemFamily);

    Family GetFamily() const noexcept { return family; }
    std::uint16_t GetPort() const noexcept { return port; }
    std::uint32_t GetScopeId() const noexcept { return scopeId; }
    int GetSystemFamily() const noexcept { return systemFamily; }
    // The 4 (IPv4) or 16 (IPv6) address bytes in network order; all zero
    // for other families.
    const std::array<std::uint8_t, 16>& GetBytes() const noexcept { return bytes; }

    // The address without its port as numeric text: dotted decimal for
    // IPv4 ("192.0.2.7"); for IPv6 lower-case hexadecimal groups with the
    // longest run of two or more zero groups shortened to "::" and an
    // IPv4-mapped address in its mixed form ("::ffff:192.0.2.7"), followed
    // by "%" and the scope id when that is not 0 ("fe80::1%4"). Other
    // families give "(address family N)", an unspecified address "".
    std::string ToNumericText() const;

private:
    Family family = Family::Unspecified;
    int systemFamily = 0;
    std::uint16_t port = 0;
    std::uint32_t scopeId = 0;
    std::array<std::uint8_t, 16> bytes{};
};

}  // namespace quennic::stream
