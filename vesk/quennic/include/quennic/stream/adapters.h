#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include <quennic/stream/adapter_source.h>
#include <quennic/stream/adapters_events.h>
#include <quennic/util/producer.h>
#include <quennic/util/ref_counted.h>
#include <quennic/util/singleton.h>
#include <quennic/util/spin_lock.h>

namespace quennic::stream {

// The adapter watcher: keeps the last reading of the machine's adapters
// and, whenever the system reports an IP-interface change, reads them again
// and produces one event per adapter that was deleted, changed or added
// (in that order). Subscribers receive the events through their delivery
// policies; the system's notification thread never runs their code.
//
// The process has one, created on first request under a spin lock of its
// class and never destroyed; the adapters present at creation are its first
// reading and produce no event.
class Adapters : public util::Singleton<Adapters, util::SpinLock>,
                 public util::Producer<AdaptersEvents>,
                 public virtual util::RefCounted {
public:
    // Over the system's adapters. Raises the kit exception when they cannot
    // be read or watched.
    Adapters();
    // Over another source (tests).
    explicit Adapters(std::unique_ptr<AdapterSource> source);
    ~Adapters() override;

    // The last reading.
    std::vector<AdapterAddresses> GetAdapters() const;

    // Reads the adapters again and produces the differences from the last
    // reading. A failed reading is logged and keeps the last one. Safe from
    // any thread; readings and their events are serialised.
    void Refresh();

private:
    // Guards adapters and serialises Refresh.
    mutable std::mutex mutex;
    std::vector<AdapterAddresses> adapters;
    // What Refresh reads from. A notification that is still in progress
    // while the owner below destroys the source reaches it through this
    // pointer, which stays set.
    AdapterSource* reader = nullptr;
    // Last, so that it is destroyed first: its destruction ends the
    // notifications before the members they touch go.
    std::unique_ptr<AdapterSource> source;
};

}  // namespace quennic::stream
