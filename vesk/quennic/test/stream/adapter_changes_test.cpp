/*
 * Tests CompareAdapters, which compares two readings of network adapters and sorts the differences
 * into deleted, changed and added lists. Adapters are matched by name. A pair counts as changed
 * when its index or address lists differ, but not when only an address's port differs.
 */
#include <quennic/stream/adapter_changes.h>

#include <gtest/gtest.h>

namespace {

using quennic::stream::AdapterAddresses;
using quennic::stream::AdapterChanges;
using quennic::stream::Address;
using quennic::stream::CompareAdapters;

// Builds an adapter with one IPv4 address, 10.0.0.lastByte.
AdapterAddresses Adapter(const char* name, std::uint32_t index, std::uint8_t lastByte) {
    AdapterAddresses adapter;
    adapter.name = name;
    adapter.index = index;
    adapter.ipv4 = {Address::IPv4({10, 0, 0, lastByte})};
    return adapter;
}

TEST(CompareAdapters, SameReading_HasNoChanges) {
    const std::vector<AdapterAddresses> reading{Adapter("a", 1, 1), Adapter("b", 2, 2)};
    EXPECT_TRUE(CompareAdapters(reading, reading).Empty());
    // The port of an address is not part of an adapter's identity.
    std::vector<AdapterAddresses> withPort = reading;
    // Only the port differs here, 99 against none, and it must not register as a change.
    withPort[0].ipv4[0] = Address::IPv4({10, 0, 0, 1}, 99);
    EXPECT_TRUE(CompareAdapters(reading, withPort).Empty());
}

TEST(CompareAdapters, DeletedChangedAndAdded_AreMatchedByName) {
    // "gone" has no match after. "moved" keeps index 2 but its address goes from .2 to .20.
    // "renumbered" keeps its address but its index goes from 3 to 9. "kept" is identical. "new"
    // has no match before.
    const std::vector<AdapterAddresses> before{Adapter("gone", 1, 1), Adapter("moved", 2, 2),
                                               Adapter("renumbered", 3, 3), Adapter("kept", 4, 4)};
    const std::vector<AdapterAddresses> after{Adapter("new", 5, 5), Adapter("kept", 4, 4),
                                              Adapter("renumbered", 9, 3), Adapter("moved", 2, 20)};
    const AdapterChanges changes = CompareAdapters(before, after);
    ASSERT_EQ(changes.deleted.size(), 1u);
    EXPECT_EQ(changes.deleted[0].name, "gone");
    ASSERT_EQ(changes.changed.size(), 2u);
    // Changed pairs follow the order of the earlier reading: "moved" comes first although it is
    // last in the later one.
    EXPECT_EQ(changes.changed[0].first, before[1]);
    EXPECT_EQ(changes.changed[0].second, after[3]);
    EXPECT_EQ(changes.changed[1].first, before[2]);
    EXPECT_EQ(changes.changed[1].second, after[2]);
    ASSERT_EQ(changes.added.size(), 1u);
    EXPECT_EQ(changes.added[0].name, "new");
}

TEST(CompareAdapters, AddressListChanges_CountAsChanges) {
    AdapterAddresses base = Adapter("a", 1, 1);
    AdapterAddresses moreV4 = base;
    moreV4.ipv4.push_back(Address::IPv4({10, 0, 0, 9}));
    AdapterAddresses withV6 = base;
    withV6.ipv6.push_back(Address::IPv6({0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    // Adding a second IPv4 address, or a first IPv6 one, changes the adapter. It is neither
    // deleted nor added, because the name still matches.
    for (const AdapterAddresses& after : {moreV4, withV6}) {
        const AdapterChanges changes = CompareAdapters({base}, {after});
        ASSERT_EQ(changes.changed.size(), 1u);
        EXPECT_TRUE(changes.deleted.empty());
        EXPECT_TRUE(changes.added.empty());
    }
}

}  // namespace
