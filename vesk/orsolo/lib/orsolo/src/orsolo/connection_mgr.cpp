/*
 * Watches pending connections and tunnels and shuts down their sockets when they go idle or when
 * the adapter they are bound to is deleted or changed. Adapter events arrive through a
 * subscription delivered on a named job queue. A timer calls Alarm, which measures idle time with
 * an injected seconds clock and sends heartbeats on tunnels. Both paths walk the same three
 * collections under one writer lock, which the Add methods also take. Sockets are only shut down
 * here and never removed from the collections, and a failure on one connection is logged without
 * stopping the pass.
 */
#include <quorvane/orsolo/connection_mgr.h>

#include <limits>
#include <utility>

#include <quennic/stream/adapters.h>
#include <quennic/util/caught_exception.h>
#include <quennic/util/exception.h>
#include <quorvane/orsolo/log.h>
#include <utils/string_format.h>

namespace quorvane::orsolo {
namespace {

using quennic::stream::AdapterAddresses;
using quennic::stream::TCPSocket;

constexpr const char* SubscriberJobQueueName = "orsolo::ConnectionMgr::SubscriberJobQueue";
constexpr const char* TimerName = "orsolo::ConnectionMgr";

// Whether now is strictly later than since + span. A time so late that the
// sum would not fit is never passed.
bool IsPast(std::int64_t now, std::int64_t since, std::int64_t span) {
    // Example: with since 100 and span 30, now 131 is past and now 130 is not. Comparing since
    // with max minus span avoids computing a sum that would overflow.
    if (since > std::numeric_limits<std::int64_t>::max() - span) {
        return false;
    }
    return now > since + span;
}

// Runs one connection's part of a pass; what it raises is logged and the
// pass goes on with the next connection.
template <class Action>
void ForOneConnection(const char* function, Action&& action) {
    try {
        // Catching everything keeps one bad connection from aborting the pass or from escaping to
        // the caller.
        action();
    } catch (...) {
        QUORVANE_ORSOLO_LOG(
            spdlog::level::err, function,
            utils::string::format("%s\n", quennic::util::DescribeCaughtException().c_str()));
    }
}

bool IsBoundTo(const TCPSocket& socket, const AdapterAddresses& adapter) {
    // A socket counts as bound when the adapter's addresses include the socket's host address.
    return adapter.Contains(socket.GetHostAddress());
}

void LogAdapter(const char* function, const char* format, const AdapterAddresses& adapter) {
    QUORVANE_ORSOLO_LOG(
        spdlog::level::info, function,
        utils::string::format(format, adapter.name.c_str(), static_cast<unsigned>(adapter.index)));
}

}  // namespace

ConnectionMgr::ConnectionMgr()
    : ConnectionMgr(*quennic::stream::Adapters::GetInstance(), SystemSeconds) {}

ConnectionMgr::ConnectionMgr(AdaptersProducer& adapters, SecondsClock secondsClock)
    : clock(std::move(secondsClock)), timer(*this, TimerName, false) {
    // Alarm cannot measure idle time without a clock, so an empty clock is refused.
    if (!clock) {
        quennic::util::ThrowSystemError(QUENNIC_HERE, quennic::util::ErrorInvalidParameter);
    }
    // Subscribing last means no adapter event reaches this object before its clock and timer are
    // set up.
    adapters.Subscribe(*this,
                       quennic::util::MakeShared<AdaptersProducer::JobQueueEventDeliveryPolicy>(
                           SubscriberJobQueueName));
}

ConnectionMgr::~ConnectionMgr() {
    // Stopping the timer in the destructor body keeps Alarm from running once the members start
    // being destroyed.
    timer.Stop();
}

void ConnectionMgr::OnAdaptersAdapterAdded(const AdapterAddresses& adapter) {
    LogAdapter("quorvane::orsolo::ConnectionMgr::OnAdaptersAdapterAdded",
               "Added adapter (%s, %u).\n", adapter);
}

void ConnectionMgr::OnAdaptersAdapterDeleted(const AdapterAddresses& adapter) {
    LogAdapter("quorvane::orsolo::ConnectionMgr::OnAdaptersAdapterDeleted",
               "Deleted adapter (%s, %u).\n", adapter);
    // A deleted adapter is handled like a changed one: sockets bound to its addresses are shut
    // down.
    ReapStaleConnections(adapter);
}

void ConnectionMgr::OnAdaptersAdapterChanged(const AdapterAddresses& oldAdapter,
                                             const AdapterAddresses& /*newAdapter*/) {
    LogAdapter("quorvane::orsolo::ConnectionMgr::OnAdaptersAdapterChanged",
               "Adapter changed (%s, %u).\n", oldAdapter);
    // Only the old addresses count here: a socket bound to any of them is shut down, even if the
    // new adapter still has that address.
    ReapStaleConnections(oldAdapter);
}

void ConnectionMgr::ReapStaleConnections(const AdapterAddresses& adapter) {
    static constexpr const char* function = "quorvane::orsolo::ConnectionMgr::ReapStaleConnections";
    bool nothingLeft = false;
    {
        // The writer lock keeps Add calls and Alarm out while the three collections are walked.
        vesk::util::writer_lock_guard hold(lock);
        // In the logs, named pending connections appear by their key, unnamed ones by numeric
        // address, and tunnels by host ID.
        for (const auto& entry : namedPendingConnections) {
            const std::string& key = entry.first;
            const PendingConnectionPtr& connection = entry.second;
            ForOneConnection(function, [&] {
                if (IsBoundTo(*connection->GetSocket(), adapter)) {
                    QUORVANE_ORSOLO_LOG(
                        spdlog::level::debug, function,
                        utils::string::format("Shutting down stale pending connection: %s.\n",
                                              key.c_str()));
                    connection->GetSocket()->Shutdown(TCPSocket::ShutdownMode::Both);
                }
            });
        }
        for (const PendingConnectionPtr& connection : pendingConnections) {
            ForOneConnection(function, [&] {
                if (IsBoundTo(*connection->GetSocket(), adapter)) {
                    QUORVANE_ORSOLO_LOG(
                        spdlog::level::debug, function,
                        utils::string::format("Shutting down stale pending connection: %s.\n",
                                              connection->GetAddress().ToNumericText().c_str()));
                    connection->GetSocket()->Shutdown(TCPSocket::ShutdownMode::Both);
                }
            });
        }
        for (const auto& entry : tunnels) {
            const TunnelPtr& tunnel = entry.second;
            ForOneConnection(function, [&] {
                if (IsBoundTo(*tunnel->GetSocket(), adapter)) {
                    QUORVANE_ORSOLO_LOG(
                        spdlog::level::debug, function,
                        utils::string::format("Shutting down stale connection: %s.\n",
                                              tunnel->GetHostId().c_str()));
                    tunnel->GetSocket()->Shutdown(TCPSocket::ShutdownMode::Both);
                }
            });
        }
        nothingLeft =
            namedPendingConnections.empty() && pendingConnections.empty() && tunnels.empty();
        // Disarmed while the decision holds: a connection added after the
        // lock is released arms the timer again and keeps it armed.
        if (nothingLeft) {
            timer.Disarm();
        }
    }
    // A running check takes this lock, so it is waited for only now.
    if (nothingLeft) {
        timer.WaitForRunningJobs();
    }
}

void ConnectionMgr::Alarm(quennic::util::Timer& /*timer*/) {
    static constexpr const char* function = "quorvane::orsolo::ConnectionMgr::Alarm";
    // The clock is read once, before the lock, so every entry in one pass is judged against the
    // same instant.
    const std::int64_t now = clock();
    vesk::util::writer_lock_guard hold(lock);
    for (const auto& entry : namedPendingConnections) {
        const std::string& key = entry.first;
        const PendingConnectionPtr& connection = entry.second;
        ForOneConnection(function, [&] {
            // Pending connections are judged only by their last activity time against idleTimeout.
            if (IsPast(now, connection->GetLastActivityTime(), idleTimeout)) {
                QUORVANE_ORSOLO_LOG(
                    spdlog::level::debug, function,
                    utils::string::format("Shutting down idle pending connection: %s.\n",
                                          key.c_str()));
                connection->GetSocket()->Shutdown(TCPSocket::ShutdownMode::Both);
            }
        });
    }
    for (const PendingConnectionPtr& connection : pendingConnections) {
        ForOneConnection(function, [&] {
            if (IsPast(now, connection->GetLastActivityTime(), idleTimeout)) {
                QUORVANE_ORSOLO_LOG(
                    spdlog::level::debug, function,
                    utils::string::format("Shutting down idle pending connection: %s.\n",
                                          connection->GetAddress().ToNumericText().c_str()));
                connection->GetSocket()->Shutdown(TCPSocket::ShutdownMode::Both);
            }
        });
    }
    for (const auto& entry : tunnels) {
        const TunnelPtr& tunnel = entry.second;
        ForOneConnection(function, [&] {
            // Example with heartbeatInterval 10 at now 100: if nothing has been received since 79,
            // the tunnel is shut down. If data was received at 85 but nothing has been sent since
            // 89, a heartbeat is sent. Otherwise nothing happens.
            if (IsPast(now, tunnel->GetLastReceivedTime(), 2 * heartbeatInterval)) {
                QUORVANE_ORSOLO_LOG(spdlog::level::debug, function,
                                    utils::string::format("Shutting down idle connection to: %s.\n",
                                                          tunnel->GetHostId().c_str()));
                tunnel->GetSocket()->Shutdown(TCPSocket::ShutdownMode::Both);
            } else if (IsPast(now, tunnel->GetLastSentTime(), heartbeatInterval)) {
                tunnel->SendHeartbeat();
            }
        });
    }
}

void ConnectionMgr::AddNamedPendingConnection(const std::string& key,
                                              PendingConnectionPtr connection) {
    // Null entries are refused, so the passes can dereference every stored pointer.
    if (!connection) {
        quennic::util::ThrowSystemError(QUENNIC_HERE, quennic::util::ErrorInvalidParameter);
    }
    vesk::util::writer_lock_guard hold(lock);
    // A second connection under the same key replaces the first one in the map.
    namedPendingConnections.insert_or_assign(key, std::move(connection));
}

void ConnectionMgr::AddPendingConnection(PendingConnectionPtr connection) {
    if (!connection) {
        quennic::util::ThrowSystemError(QUENNIC_HERE, quennic::util::ErrorInvalidParameter);
    }
    vesk::util::writer_lock_guard hold(lock);
    // Unnamed pending connections are kept in arrival order, and nothing here deduplicates them.
    pendingConnections.push_back(std::move(connection));
}

void ConnectionMgr::AddTunnel(const std::string& key, TunnelPtr tunnel) {
    if (!tunnel) {
        quennic::util::ThrowSystemError(QUENNIC_HERE, quennic::util::ErrorInvalidParameter);
    }
    vesk::util::writer_lock_guard hold(lock);
    // A later tunnel under the same key replaces the earlier one.
    tunnels.insert_or_assign(key, std::move(tunnel));
}

}  // namespace quorvane::orsolo
