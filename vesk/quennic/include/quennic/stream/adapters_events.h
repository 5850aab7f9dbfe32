#pragma once

#include <quennic/stream/adapter_addresses.h>
#include <quennic/util/ref_counted.h>

namespace quennic::stream {

// Events of the adapter watcher (Adapters).
struct AdaptersEvents : virtual util::RefCounted {
    // An adapter appeared.
    virtual void OnAdaptersAdapterAdded(const AdapterAddresses& /*adapter*/) {}
    // An adapter went away; the record is what it was last seen as.
    virtual void OnAdaptersAdapterDeleted(const AdapterAddresses& /*adapter*/) {}
    // An adapter's index or addresses changed.
    virtual void OnAdaptersAdapterChanged(const AdapterAddresses& /*oldAdapter*/,
                                          const AdapterAddresses& /*newAdapter*/) {}
};

}  // namespace quennic::stream
