#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <quennic/stream/adapter_addresses.h>

namespace quennic::stream {

// Where the adapter watcher reads the machine's adapters and learns that
// they may have changed: the system (CreateSystemAdapterSource), or a test.
class AdapterSource {
public:
    virtual ~AdapterSource() = default;

    // The machine's adapters now. Raises the kit exception when they cannot
    // be read.
    virtual std::vector<AdapterAddresses> ReadAdapters() = 0;

    // Calls changed, on a thread of the source's, each time the machine's
    // IP interfaces may have changed, until the source is destroyed (which
    // waits for a call in progress). Called once; raises the kit exception
    // when the source cannot register.
    virtual void Watch(std::function<void()> changed) = 0;
};

// The system's adapters and its IP-interface change notifications. On
// Windows: GetAdaptersAddresses and NotifyIpInterfaceChange. The Linux build
// (tests only) has a source that reads no adapters and never calls back.
std::unique_ptr<AdapterSource> CreateSystemAdapterSource();

}  // namespace quennic::stream
