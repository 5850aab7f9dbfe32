/*
 * Runs the system adapter source and the Adapters singleton against the real machine under Wine.
 * It expects at least the IPv4 loopback to be reported, and every adapter to have a name. It also
 * checks that one source accepts a single Watch callback only.
 */
#include <quennic/stream/adapters.h>

#include <gtest/gtest.h>

#include <quennic/stream/adapter_source.h>

namespace {

using quennic::stream::AdapterAddresses;
using quennic::stream::Adapters;
using quennic::stream::CreateSystemAdapterSource;

// Wine reports the machine's interfaces, the loopback one at least.
TEST(SystemAdapterSource, Reading_HasTheLoopbackAddress) {
    // Each call creates a fresh source, so the Watch test below starts with no callback
    // registered.
    const auto source = CreateSystemAdapterSource();
    const std::vector<AdapterAddresses> adapters = source->ReadAdapters();
    bool loopback = false;
    for (const AdapterAddresses& adapter : adapters) {
        EXPECT_FALSE(adapter.name.empty());
        for (const auto& address : adapter.ipv4) {
            // Matching on text keeps the port and the byte layout out of the comparison.
            loopback = loopback || address.ToNumericText() == "127.0.0.1";
        }
    }
    EXPECT_TRUE(loopback) << "no adapter with 127.0.0.1 among " << adapters.size();
}

// The first registration succeeds and the second throws the kit exception.
TEST(SystemAdapterSource, Watch_RegistersAndASecondWatchIsRefused) {
    const auto source = CreateSystemAdapterSource();
    EXPECT_NO_THROW(source->Watch([] {}));
    EXPECT_THROW(source->Watch([] {}), quennic::util::Exception);
}

// The second GetInstance must return the same pointer. Refresh with no change in between must
// leave the list non-empty and must not throw.
TEST(Adapters, Singleton_WatchesTheSystemsAdapters) {
    Adapters* adapters = Adapters::GetInstance();
    ASSERT_NE(adapters, nullptr);
    EXPECT_EQ(Adapters::GetInstance(), adapters);
    EXPECT_FALSE(adapters->GetAdapters().empty());
    adapters->Refresh();  // nothing changed: no event, no failure
    EXPECT_FALSE(adapters->GetAdapters().empty());
}

}  // namespace
