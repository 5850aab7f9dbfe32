#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>

#include <quennic/stream/adapters_events.h>
#include <quennic/util/producer.h>
#include <quennic/util/ref_counted.h>
#include <quennic/util/singleton.h>
#include <quennic/util/subscriber.h>
#include <quennic/util/timer.h>
#include <quorvane/orsolo/connection_mgr_events.h>
#include <quorvane/orsolo/pending_connection.h>
#include <quorvane/orsolo/seconds_clock.h>
#include <quorvane/orsolo/tunnel.h>
#include <vesk/util/rw_lock.h>

namespace quorvane::orsolo {

// The process's peer connections: those still being set up (pending, some
// under a name) and the established tunnels. It shuts down every connection
// bound to an address of a network adapter that went away or changed, and,
// on its timer, shuts down idle connections and sends heartbeats on quiet
// tunnels.
//
// One per process, created on first request and never destroyed; this
// program creates it during static initialisation. Adapter events arrive as
// jobs on the manager's own queue "orsolo::ConnectionMgr::SubscriberJobQueue";
// the timer's checks run on the kit's timer pool. Lock order: the manager's
// lock, then a tunnel's.
class ConnectionMgr : public quennic::util::Singleton<ConnectionMgr>,
                      public quennic::util::Timer::Callback,
                      public quennic::util::Subscriber<quennic::stream::AdaptersEvents>,
                      public quennic::util::Producer<ConnectionMgrEvents>,
                      public virtual quennic::util::RefCounted {
public:
    using AdaptersProducer = quennic::util::Producer<quennic::stream::AdaptersEvents>;
    using PendingConnectionPtr = quennic::util::RefCounted::SharedPtr<PendingConnection>;
    using TunnelPtr = quennic::util::RefCounted::SharedPtr<Tunnel>;

    // Watches the system's adapters through the kit's watcher (created if
    // needed) and reads the C run-time clock.
    ConnectionMgr();
    // Watches the adapters that adapters reports and reads clock (tests).
    ConnectionMgr(AdaptersProducer& adapters, SecondsClock clock);
    ~ConnectionMgr() override;

    void OnAdaptersAdapterAdded(const quennic::stream::AdapterAddresses& adapter) override;
    void OnAdaptersAdapterDeleted(const quennic::stream::AdapterAddresses& adapter) override;
    // Reaps by the old adapter's addresses; the new ones are not used.
    void OnAdaptersAdapterChanged(const quennic::stream::AdapterAddresses& oldAdapter,
                                  const quennic::stream::AdapterAddresses& newAdapter) override;

    // Shuts down (both ways) every connection whose socket's local address
    // is one of adapter's; the entries stay until their connections are
    // closed. Stops the timer when there is nothing left to watch. A socket
    // whose address cannot be read is logged and skipped.
    void ReapStaleConnections(const quennic::stream::AdapterAddresses& adapter);

    // The periodic check: pending connections idle for more than
    // idleTimeout seconds and tunnels silent for more than twice
    // heartbeatInterval are shut down; other tunnels that sent nothing for
    // more than heartbeatInterval send a heartbeat. A failure is logged for
    // its connection alone and the pass goes on.
    void Alarm(quennic::util::Timer& timer) override;

    // For the link code that sets connections up (not in this program) and
    // for tests. An entry under a key already present is replaced.
    void AddNamedPendingConnection(const std::string& key, PendingConnectionPtr connection);
    void AddPendingConnection(PendingConnectionPtr connection);
    void AddTunnel(const std::string& key, TunnelPtr tunnel);

    // Created unarmed; nothing in this program arms it.
    quennic::util::Timer& GetTimer() noexcept { return timer; }

    // Not used by anything in this program.
    const std::int64_t reservedSetting = 5;
    // Seconds.
    const std::int64_t idleTimeout = 25;
    // Seconds.
    const std::int64_t heartbeatInterval = 10;

private:
    // Under lock.
    std::map<std::string, PendingConnectionPtr> namedPendingConnections;
    std::list<PendingConnectionPtr> pendingConnections;
    std::map<std::string, TunnelPtr> tunnels;
    // Guards the three collections.
    vesk::util::rw_lock lock;
    const SecondsClock clock;
    // Last, so that it is stopped (waiting for a running check) before the
    // collections it reads go.
    quennic::util::Timer timer;
};

}  // namespace quorvane::orsolo
