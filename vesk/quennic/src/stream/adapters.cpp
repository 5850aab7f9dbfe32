#include <quennic/stream/adapters.h>

#include <utility>

#include <quennic/stream/adapter_changes.h>
#include <quennic/util/caught_exception.h>
#include <quennic/util/exception.h>
#include <utils/string_format.h>

#include "../kit_log.h"

namespace quennic::stream {

Adapters::Adapters() : Adapters(CreateSystemAdapterSource()) {}

Adapters::Adapters(std::unique_ptr<AdapterSource> adapterSource)
    : reader(adapterSource.get()), source(std::move(adapterSource)) {
    if (!source) {
        util::ThrowSystemError(QUENNIC_HERE, util::ErrorInvalidParameter);
    }
    // Registered before the first reading, with the lock held: a change
    // reported meanwhile waits for that reading and is compared with it, so
    // nothing falls between the two.
    std::lock_guard<std::mutex> hold(mutex);
    source->Watch([this] {
        try {
            Refresh();
        } catch (...) {
            // The notification comes on a system thread: nothing may escape.
            try {
                QUENNIC_KIT_LOG(
                    spdlog::level::err, "Adapters::Refresh",
                    utils::string::format("%s\n", util::DescribeCaughtException().c_str()));
            } catch (...) {
            }
        }
    });
    adapters = reader->ReadAdapters();
}

Adapters::~Adapters() = default;

std::vector<AdapterAddresses> Adapters::GetAdapters() const {
    std::lock_guard<std::mutex> hold(mutex);
    return adapters;
}

void Adapters::Refresh() {
    std::lock_guard<std::mutex> hold(mutex);
    std::vector<AdapterAddresses> reading;
    try {
        reading = reader->ReadAdapters();
    } catch (...) {
        QUENNIC_KIT_LOG(spdlog::level::err, "Adapters::Refresh",
                        utils::string::format("Network adapters could not be read: %s\n",
                                              util::DescribeCaughtException().c_str()));
        return;
    }
    const AdapterChanges changes = CompareAdapters(adapters, reading);
    adapters = std::move(reading);
    // Produced under the lock, so that the events of two readings never
    // interleave; delivery policies only queue them.
    for (const AdapterAddresses& adapter : changes.deleted) {
        Produce(&AdaptersEvents::OnAdaptersAdapterDeleted, adapter);
    }
    for (const auto& change : changes.changed) {
        Produce(&AdaptersEvents::OnAdaptersAdapterChanged, change.first, change.second);
    }
    for (const AdapterAddresses& adapter : changes.added) {
        Produce(&AdaptersEvents::OnAdaptersAdapterAdded, adapter);
    }
}

}  // namespace quennic::stream
