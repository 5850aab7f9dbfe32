/*
 * Checks how Address renders itself as numeric text and how AdapterAddresses decides membership.
 * The V6 helper builds the 16-byte form of an IPv6 address from eight 16-bit groups, and both
 * tests use it. The table test pins the text for each family. The Contains test shows that a port
 * on the probed address is ignored, while the family is not.
 */
#include <quennic/stream/address.h>

#include <array>
#include <cstdint>

#include <gtest/gtest.h>

#include <quennic/stream/adapter_addresses.h>

namespace {

using quennic::stream::AdapterAddresses;
using quennic::stream::Address;

// Packs the groups big-endian, two bytes per group, so 0x2001 becomes 0x20 then 0x01. Callers pass
// eight groups, and any missing trailing groups stay zero.
std::array<std::uint8_t, 16> V6(std::initializer_list<std::uint16_t> groups) {
    std::array<std::uint8_t, 16> bytes{};
    std::size_t i = 0;
    for (const std::uint16_t group : groups) {
        bytes[i++] = static_cast<std::uint8_t>(group >> 8);
        bytes[i++] = static_cast<std::uint8_t>(group);
    }
    return bytes;
}

// The port (443, 80) never shows in the text, and a nonzero third argument is appended after '%'.
// The longest run of zero groups becomes "::", and the first of two equal runs wins: in
// 2001:db8:0:0:1:0:0:1 both runs are two groups long, and the earlier one is compressed. A lone
// zero group stays "0", and ::ffff: addresses end in dotted IPv4. A default Address gives empty
// text.
TEST(Address, NumericText_Table) {
    const struct {
        Address address;
        const char* text;
    } table[] = {
        {Address::IPv4({192, 0, 2, 7}, 443), "192.0.2.7"},
        {Address::IPv4({0, 0, 0, 0}), "0.0.0.0"},
        {Address::IPv4({255, 255, 255, 255}), "255.255.255.255"},
        {Address::IPv6(V6({0, 0, 0, 0, 0, 0, 0, 1})), "::1"},
        {Address::IPv6(V6({0, 0, 0, 0, 0, 0, 0, 0})), "::"},
        {Address::IPv6(V6({0x2001, 0xdb8, 0, 0, 0, 0, 0, 1}), 80), "2001:db8::1"},
        {Address::IPv6(V6({0x2001, 0xdb8, 0, 1, 0, 0, 0, 1})), "2001:db8:0:1::1"},
        {Address::IPv6(V6({0x2001, 0xdb8, 0, 0, 1, 0, 0, 1})), "2001:db8::1:0:0:1"},
        {Address::IPv6(V6({0x2001, 0xdb8, 0xABCD, 1, 2, 3, 4, 5})), "2001:db8:abcd:1:2:3:4:5"},
        {Address::IPv6(V6({0x2001, 0, 1, 2, 3, 4, 5, 6})), "2001:0:1:2:3:4:5:6"},
        {Address::IPv6(V6({1, 0, 0, 0, 0, 0, 0, 0})), "1::"},
        {Address::IPv6(V6({0, 0, 0, 0, 0, 0xFFFF, 0xC000, 0x0207})), "::ffff:192.0.2.7"},
        {Address::IPv6(V6({0xfe80, 0, 0, 0, 0, 0, 0, 1}), 0, 4), "fe80::1%4"},
        {Address::OtherFamily(1), "(address family 1)"},
        {Address(), ""},
    };
    // EXPECT rather than ASSERT, so that every failing row is reported and not only the first.
    for (const auto& row : table) {
        EXPECT_EQ(row.address.ToNumericText(), row.text);
    }
}

// The adapter holds port-less addresses, and the probe carries a port that Contains must
// disregard.
TEST(AdapterAddresses, Contains_ComparesTheNumericTextWithinTheFamily) {
    AdapterAddresses adapter;
    adapter.name = "eth0";
    adapter.ipv4 = {Address::IPv4({10, 0, 0, 2}), Address::IPv4({192, 0, 2, 7})};
    adapter.ipv6 = {Address::IPv6(V6({0x2001, 0xdb8, 0, 0, 0, 0, 0, 7}))};

    // A socket's local address carries a port; the adapter's do not.
    EXPECT_TRUE(adapter.Contains(Address::IPv4({192, 0, 2, 7}, 50000)));
    // It differs from a member only in the last octet, so the match is on the whole address and
    // not a prefix.
    EXPECT_FALSE(adapter.Contains(Address::IPv4({192, 0, 2, 8}, 50000)));
    EXPECT_TRUE(adapter.Contains(Address::IPv6(V6({0x2001, 0xdb8, 0, 0, 0, 0, 0, 7}), 1)));
    // The same address in the other family's form is not a member.
    EXPECT_FALSE(adapter.Contains(Address::IPv6(V6({0, 0, 0, 0, 0, 0xFFFF, 0xC000, 0x0207}))));
    // Neither an unknown family nor an empty Address is in any list, so neither can match.
    EXPECT_FALSE(adapter.Contains(Address::OtherFamily(1)));
    EXPECT_FALSE(adapter.Contains(Address()));

    // This adapter has no IPv6 list, so an IPv6 probe finds nothing even though both addresses are
    // the all-zero ones.
    AdapterAddresses ipv4Only;
    ipv4Only.ipv4 = {Address::IPv4({0, 0, 0, 0})};
    EXPECT_FALSE(ipv4Only.Contains(Address::IPv6(V6({0, 0, 0, 0, 0, 0, 0, 0}))));
}

}  // namespace
