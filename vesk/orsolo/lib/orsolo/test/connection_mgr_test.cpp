/*
 * Drives ConnectionMgr through adapter events from a test-owned producer and through direct Alarm
 * calls, with a fixed clock and a captured log. Removing or changing an adapter shuts down pending
 * connections and tunnels whose local socket address matches one of that adapter's addresses in
 * family and address, regardless of port. Alarm shuts down idle pending connections and silent
 * tunnels, and sends heartbeats on quiet ones. Adapter events are handled asynchronously, so
 * Subject::Settle waits for a marker event's log line before results are checked. The last test
 * checks that a reap completes while a timer job is held at its clock read.
 */
#include <quorvane/orsolo/connection_mgr.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <quennic/stream/adapter_addresses.h>
#include <quennic/testing/log_capture.h>

#include "peer_link_test_support.h"

namespace {

using namespace orsolo_test;
using namespace std::chrono_literals;
using quennic::stream::AdapterAddresses;
using quennic::stream::AdaptersEvents;
using quennic::stream::Address;
using quennic::stream::TCPSocket;
using quorvane::orsolo::ConnectionMgr;
using quorvane::orsolo::PendingConnection;

using Shutdowns = std::vector<TCPSocket::ShutdownMode>;
// Expected shutdown records: none for sockets left alone, one full shutdown for reaped ones.
const Shutdowns None;
const Shutdowns Both{TCPSocket::ShutdownMode::Both};

// Fixed clock reading; idle and silence limits are tested as offsets from it.
constexpr std::int64_t Now = 1000;

AdapterAddresses Adapter(const char* name, std::uint32_t index, std::vector<Address> ipv4,
                         std::vector<Address> ipv6 = {}) {
    AdapterAddresses adapter;
    adapter.name = name;
    adapter.index = index;
    adapter.ipv4 = std::move(ipv4);
    adapter.ipv6 = std::move(ipv6);
    return adapter;
}

// An IPv6 address 2001::last, so test sockets differ only in the final byte.
Address V6(std::uint8_t last, std::uint16_t port = 0) {
    std::array<std::uint8_t, 16> bytes{};
    bytes[0] = 0x20;
    bytes[1] = 0x01;
    bytes[15] = last;
    return Address::IPv6(bytes, port);
}

// One expected log entry: level, the manager's qualified function, the module tag and the text.
// The text ends in its own newline, so each entry ends with a blank line.
std::string Line(const char* level, const char* function, const std::string& text) {
    return std::string(level) + "|quorvane::orsolo::ConnectionMgr::" + function +
           "|[quorvane_orsolo] " + text + "\n";
}

// A manager fed by a producer of the test's and reading a fixed clock,
// with the log captured.
struct Subject {
    // Members are destroyed in reverse order, so the manager goes first while the producer and
    // clock value it refers to still exist.
    quennic::testing::LogCapture log;
    quennic::util::Producer<AdaptersEvents> adapters;
    std::atomic<std::int64_t> now{Now};
    RefCounted::SharedPtr<ConnectionMgr> manager =
        MakeShared<ConnectionMgr>(adapters, [this] { return now.load(); });

    // Waits until the manager has handled every adapter event produced so
    // far: they are handled in order, so a marker event's line shows it.
    void Settle() {
        // Static so marker names stay unique across every Subject in the process, and a line from
        // an earlier test can never satisfy the wait.
        static int markers = 0;
        const std::string name = "marker" + std::to_string(++markers);
        adapters.Produce(&AdaptersEvents::OnAdaptersAdapterAdded, Adapter(name.c_str(), 0, {}));
        const std::string line = "Added adapter (" + name + ", 0).";
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // Polls every millisecond for up to 10 seconds; on timeout ASSERT_LT fails the test and
        // returns from Settle.
        while (log.Text().find(line) == std::string::npos) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "adapter events not handled";
            std::this_thread::sleep_for(1ms);
        }
    }
    // The log without the markers' lines.
    std::string Text() const {
        std::string text = log.Text();
        std::string kept;
        std::size_t start = 0;
        while (start < text.size()) {
            // Entries are split at the blank line that ends each one, so a marker's entry is
            // dropped whole; a last piece with no blank line runs to the end of the text.
            std::size_t end = text.find("\n\n", start);
            end = end == std::string::npos ? text.size() : end + 2;
            const std::string entry = text.substr(start, end - start);
            if (entry.find("Added adapter (marker") == std::string::npos) {
                kept += entry;
            }
            start = end;
        }
        return kept;
    }
};

TEST(ConnectionMgr, AdapterEventsWithoutConnections_OnlyLogAndStopTheTimer) {
    Subject subject;
    subject.adapters.Produce(&AdaptersEvents::OnAdaptersAdapterAdded,
                             Adapter("eth0", 3, {V4(10, 0, 0, 2)}));
    subject.adapters.Produce(&AdaptersEvents::OnAdaptersAdapterDeleted,
                             Adapter("eth1", 4, {V4(10, 0, 0, 3)}));
    subject.adapters.Produce(&AdaptersEvents::OnAdaptersAdapterChanged,
                             Adapter("wlan0", 5, {V4(10, 0, 0, 4)}),
                             Adapter("wlan0-new", 6, {V4(10, 0, 0, 5)}));
    subject.Settle();
    // Events are logged in the order produced, and the changed event names the old adapter, wlan0
    // with index 5, not the new one.
    EXPECT_EQ(subject.Text(),
              Line("info", "OnAdaptersAdapterAdded", "Added adapter (eth0, 3).\n") +
                  Line("info", "OnAdaptersAdapterDeleted", "Deleted adapter (eth1, 4).\n") +
                  Line("info", "OnAdaptersAdapterChanged", "Adapter changed (wlan0, 5).\n"));
    // With no connections registered, no event arms the timer.
    EXPECT_FALSE(subject.manager->GetTimer().IsArmed());

    // An armed timer is stopped when nothing is left to watch.
    subject.manager->GetTimer().Start(1h, 1h);
    subject.adapters.Produce(&AdaptersEvents::OnAdaptersAdapterDeleted,
                             Adapter("eth1", 4, {V4(10, 0, 0, 3)}));
    subject.Settle();
    EXPECT_FALSE(subject.manager->GetTimer().IsArmed());
    EXPECT_EQ(subject.manager->GetTimer().GetName(), "orsolo::ConnectionMgr");
}

TEST(ConnectionMgr, AdapterChange_ReapsByTheOldAdaptersAddresses) {
    Subject subject;
    const auto named = SocketAt(V4(10, 0, 0, 2, 40000));
    const auto unnamed = SocketAt(V4(10, 0, 0, 5, 40001));
    const auto unnamedOld = SocketAt(V4(192, 0, 2, 9, 40002));
    const auto tunnelSocket = SocketAt(V4(192, 0, 2, 9, 40003));
    // The local ports differ from the adapter addresses' port 0, so matching uses the address
    // alone.
    subject.manager->AddNamedPendingConnection(
        "peer-a", MakeShared<PendingConnection>(named, V4(203, 0, 113, 1, 59866), Now));
    subject.manager->AddPendingConnection(
        MakeShared<PendingConnection>(unnamed, V4(203, 0, 113, 2, 59866), Now));
    subject.manager->AddPendingConnection(
        MakeShared<PendingConnection>(unnamedOld, V4(203, 0, 113, 3, 59866), Now));
    subject.manager->AddTunnel("t",
                               SendingTunnel("host-b", tunnelSocket, Now, Now, [] { return Now; }));
    subject.manager->GetTimer().Start(1h, 1h);

    subject.adapters.Produce(&AdaptersEvents::OnAdaptersAdapterChanged,
                             Adapter("eth0", 3, {V4(10, 0, 0, 2), V4(192, 0, 2, 9)}),
                             Adapter("eth0", 3, {V4(10, 0, 0, 5)}));
    subject.Settle();

    EXPECT_EQ(named->Shutdowns(), Both);
    EXPECT_EQ(unnamed->Shutdowns(), None) << "bound to the new adapter's address only";
    EXPECT_EQ(unnamedOld->Shutdowns(), Both);
    EXPECT_EQ(tunnelSocket->Shutdowns(), Both);
    const char* reap = "ReapStaleConnections";
    // A named pending connection is logged by its name, an unnamed one by its remote address
    // without the port, and a tunnel by its host.
    EXPECT_EQ(subject.Text(),
              Line("info", "OnAdaptersAdapterChanged", "Adapter changed (eth0, 3).\n") +
                  Line("debug", reap, "Shutting down stale pending connection: peer-a.\n") +
                  Line("debug", reap, "Shutting down stale pending connection: 203.0.113.3.\n") +
                  Line("debug", reap, "Shutting down stale connection: host-b.\n"));
    EXPECT_TRUE(subject.manager->GetTimer().IsArmed()) << "entries stay after a shutdown";
}

TEST(ConnectionMgr, FamiliesNeverMix_AndANonIPSocketIsNeverReaped) {
    Subject subject;
    std::array<std::uint8_t, 16> zeros{};
    const auto ipv6Any = SocketAt(Address::IPv6(zeros, 1));
    const auto ipv6 = SocketAt(V6(7, 2));
    const auto other = SocketAt(Address::OtherFamily(1));
    const auto unreadable = SocketAt(V4(10, 0, 0, 9));
    // This socket's local address cannot be read, which the reap logs as a getsockname error.
    unreadable->FailAddress();
    const auto ipv4 = SocketAt(V4(10, 0, 0, 2));
    for (const auto& socket : {ipv6Any, ipv6, other, unreadable, ipv4}) {
        subject.manager->AddPendingConnection(
            MakeShared<PendingConnection>(socket, V4(1, 2, 3, 4), Now));
    }
    // An IPv4-only adapter whose address has the bytes of the first socket's.
    subject.adapters.Produce(&AdaptersEvents::OnAdaptersAdapterDeleted,
                             Adapter("v4", 1, {V4(0, 0, 0, 0), V4(10, 0, 0, 2)}));
    subject.Settle();
    EXPECT_EQ(ipv6Any->Shutdowns(), None);
    EXPECT_EQ(ipv6->Shutdowns(), None);
    EXPECT_EQ(other->Shutdowns(), None);
    EXPECT_EQ(ipv4->Shutdowns(), Both) << "an unreadable socket does not end the reap";
    EXPECT_NE(subject.Text().find(
                  "error|quorvane::orsolo::ConnectionMgr::ReapStaleConnections|[quorvane_orsolo] "
                  "getsockname failed.\nTraceback:\n"),
              std::string::npos)
        << subject.Text();

    // An adapter with every family's addresses reaps the IPv6 one only.
    subject.adapters.Produce(&AdaptersEvents::OnAdaptersAdapterDeleted,
                             Adapter("both", 2, {V4(0, 0, 0, 0)}, {V6(7)}));
    // The adapter's IPv6 2001::7 matches only the socket at 2001::7 port 2; the :: socket still
    // stays.
    subject.Settle();
    EXPECT_EQ(ipv6->Shutdowns(), Both);
    EXPECT_EQ(ipv6Any->Shutdowns(), None);
    EXPECT_EQ(other->Shutdowns(), None);
}

TEST(ConnectionMgr, Alarm_ShutsDownPendingConnectionsIdleLongerThan25Seconds) {
    Subject subject;
    const auto idle26 = SocketAt(V4(10, 0, 0, 1));
    const auto idle25 = SocketAt(V4(10, 0, 0, 2));
    const auto unnamed26 = SocketAt(V4(10, 0, 0, 3));
    const auto unnamed25 = SocketAt(V4(10, 0, 0, 4));
    subject.manager->AddNamedPendingConnection(
        "idle26", MakeShared<PendingConnection>(idle26, V4(203, 0, 113, 1), Now - 26));
    subject.manager->AddNamedPendingConnection(
        "idle25", MakeShared<PendingConnection>(idle25, V4(203, 0, 113, 2), Now - 25));
    subject.manager->AddPendingConnection(
        MakeShared<PendingConnection>(unnamed26, V4(203, 0, 113, 3), Now - 26));
    subject.manager->AddPendingConnection(
        MakeShared<PendingConnection>(unnamed25, V4(203, 0, 113, 4), Now - 25));
    // Far in the future: not idle, and no overflow on the way.
    subject.manager->AddPendingConnection(
        MakeShared<PendingConnection>(SocketAt(V4(10, 0, 0, 5)), V4(203, 0, 113, 5), INT64_MAX));

    // Alarm is called directly with the manager's own timer, so the timer never needs to be
    // started.
    subject.manager->Alarm(subject.manager->GetTimer());

    // Idle means more than 25 seconds: Now - 26 is shut and Now - 25 is not, named or unnamed
    // alike.
    EXPECT_EQ(idle26->Shutdowns(), Both);
    EXPECT_EQ(idle25->Shutdowns(), None);
    EXPECT_EQ(unnamed26->Shutdowns(), Both);
    EXPECT_EQ(unnamed25->Shutdowns(), None);
    EXPECT_EQ(subject.Text(),
              Line("debug", "Alarm", "Shutting down idle pending connection: idle26.\n") +
                  Line("debug", "Alarm", "Shutting down idle pending connection: 203.0.113.3.\n"));
}

TEST(ConnectionMgr, Alarm_ShutsSilentTunnelsAndSendsHeartbeatsOnQuietOnes) {
    Subject subject;
    const auto clock = [] { return Now; };
    // The rows bracket the limits. A tunnel that has received nothing for more than 20 seconds is
    // shut with no heartbeat. Otherwise, one that has sent nothing for more than 10 seconds gets
    // one heartbeat, so sent11 at Now - 11 gets one and sent10 at Now - 10 does not.
    const struct {
        const char* key;
        std::int64_t lastSent;
        std::int64_t lastReceived;
        Shutdowns shutdowns;
        std::size_t heartbeats;
    } table[] = {
        {"silent21", Now - 50, Now - 21, Both, 0},  // shut down, no heartbeat
        {"silent20", Now - 11, Now - 20, None, 1},  // stays, considered for a heartbeat
        {"sent10", Now - 10, Now - 20, None, 0},
        {"sent11", Now - 11, Now, None, 1},
        {"fresh", Now, Now, None, 0},
    };
    std::vector<FakeSocketPtr> sockets;
    for (const auto& row : table) {
        sockets.push_back(SocketAt(V4(10, 0, 0, 1)));
        subject.manager->AddTunnel(
            row.key, SendingTunnel(row.key, sockets.back(), row.lastSent, row.lastReceived, clock));
    }
    subject.manager->Alarm(subject.manager->GetTimer());
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        EXPECT_EQ(sockets[i]->Shutdowns(), table[i].shutdowns) << table[i].key;
        EXPECT_EQ(sockets[i]->Writes().size(), table[i].heartbeats) << table[i].key;
    }
    EXPECT_NE(subject.Text().find(
                  Line("debug", "Alarm", "Shutting down idle connection to: silent21.\n")),
              std::string::npos);

    // One heartbeat per pass until the last-sent time moves on.
    subject.manager->Alarm(subject.manager->GetTimer());
    EXPECT_EQ(sockets[3]->Writes().size(), 2u);
}

TEST(ConnectionMgr, Alarm_AFailingTunnelDoesNotStopTheNextOne) {
    Subject subject;
    const auto clock = [] { return Now; };
    const auto failing = SocketAt(V4(10, 0, 0, 1));
    const auto next = SocketAt(V4(10, 0, 0, 2));
    auto wrongState = SendingTunnel("a-host", failing, Now - 11, Now, clock);
    // State 3 makes this tunnel's heartbeat raise; the error is logged with a traceback, and the
    // loop still goes on to tunnel b.
    wrongState->SetState(3);
    subject.manager->AddTunnel("a", wrongState);
    subject.manager->AddTunnel("b", SendingTunnel("b-host", next, Now - 11, Now, clock));

    subject.manager->Alarm(subject.manager->GetTimer());

    EXPECT_TRUE(failing->Writes().empty());
    EXPECT_EQ(next->Writes().size(), 1u);
    EXPECT_NE(subject.Text().find("error|quorvane::orsolo::ConnectionMgr::Alarm|[quorvane_orsolo] "
                                  "Invalid tunnel state: (3, 4).\nTraceback:\n"),
              std::string::npos)
        << subject.Text();
}

TEST(ConnectionMgr, ReapWhileATimerCheckWaitsForTheLock_Completes) {
    // The check reads the clock before it takes the manager's lock: holding
    // it there keeps a running timer job waiting at that point while the
    // reap runs and stops the timer.
    std::promise<void> checkStarted;
    std::promise<void> releaseCheck;
    std::shared_future<void> released = releaseCheck.get_future().share();
    // Only the first clock call blocks, so later reads by the manager return at once.
    std::atomic<bool> first{true};
    quennic::testing::LogCapture log;
    quennic::util::Producer<AdaptersEvents> adapters;
    auto manager = MakeShared<ConnectionMgr>(adapters, [&] {
        if (first.exchange(false)) {
            checkStarted.set_value();
            released.wait();
        }
        return Now;
    });
    // A zero delay fires the timer at once; the wait below returns when its job is inside the
    // clock call.
    manager->GetTimer().Start(0ms, 1h);
    checkStarted.get_future().wait();

    std::thread releaser([&] {
        std::this_thread::sleep_for(100ms);  // the reap is stopping the timer by now
        releaseCheck.set_value();
    });
    // The reap runs on its own thread, so a deadlock is caught by the timeout instead of hanging
    // the test.
    auto reaped = std::async(std::launch::async, [&] {
        manager->ReapStaleConnections(Adapter("eth0", 3, {V4(10, 0, 0, 2)}));
    });
    if (reaped.wait_for(10s) != std::future_status::ready) {
        ADD_FAILURE() << "the reap and the timer check deadlocked";
        // Exits the process outright, because the blocked async future's destructor would
        // otherwise wait forever.
        std::_Exit(1);
    }
    releaser.join();
    // The manager holds no connections, so after the reap the timer is left stopped.
    EXPECT_FALSE(manager->GetTimer().IsArmed());
}

}  // namespace
