#pragma once

#include <utility>
#include <vector>

#include <quennic/stream/adapter_addresses.h>

namespace quennic::stream {

// What differs between two readings of the machine's adapters, each list in
// the order of the reading it comes from.
struct AdapterChanges {
    // In the first reading only.
    std::vector<AdapterAddresses> deleted;
    // In both under the same name, with another index or other addresses:
    // (as before, as after).
    std::vector<std::pair<AdapterAddresses, AdapterAddresses>> changed;
    // In the second reading only.
    std::vector<AdapterAddresses> added;

    bool Empty() const noexcept { return deleted.empty() && changed.empty() && added.empty(); }
};

// Adapters are matched by name, which a system keeps for an adapter while
// its index and addresses come and go.
AdapterChanges CompareAdapters(const std::vector<AdapterAddresses>& before,
                               const std::vector<AdapterAddresses>& after);

}  // namespace quennic::stream
