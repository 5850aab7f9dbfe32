/*
 * Tests of the Strell GlobalInfo state and of its spin-lock check. Each state test builds its own
 * GlobalInfo and watches it through an OwnerRecorder whose events run on the recorder's JobQueue.
 * Changes are read only after that queue is drained or, in the peer-link tests, after a marker
 * packet's change shows that every earlier event was handled. PeerLinked feeds the state through
 * the Orsolo singletons' producers, and LogCapture collects the log lines that some tests compare.
 * The spin-lock tests hold a rw_lock on a second thread, ordered by promises, and time how long
 * the check takes.
 */
#include <quorvane/strell/global_info.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <quennic/testing/log_capture.h>
#include <quennic/testing/run_loop_barrier.h>
#include <quennic/util/job_queue.h>
#include <quennic/util/subscriber.h>
#include <quorvane/orsolo/connection_mgr.h>
#include <quorvane/orsolo/global_info.h>
#include <quorvane/orsolo/heartbeat_packet.h>
#include <quorvane/orsolo/set_owner_packet.h>
#include <quorvane/strell/spin_lock_check.h>

namespace {

using quennic::util::MakeShared;
using quorvane::strell::GlobalInfo;
using quorvane::strell::GlobalInfoEvents;
using quorvane::strell::diagnostic::spinLockCheck;

using OwnerChange = std::tuple<std::string, std::uint8_t, std::string, std::uint8_t>;

// Records each owner change as previous owner, previous flag, owner and flag; the handler runs on
// queue, so changes is read there or after that queue is drained.
struct OwnerRecorder : quennic::util::Subscriber<GlobalInfoEvents> {
    void OnGlobalInfoOwnerChanged(const std::string& previousOwner, std::uint8_t previousFlag,
                                  const std::string& owner, std::uint8_t flag) override {
        changes.emplace_back(previousOwner, previousFlag, owner, flag);
    }
    std::vector<OwnerChange> changes;
    // Declared after changes, so it is destroyed first, since members are destroyed in reverse
    // order.
    quennic::util::JobQueue queue{"owner recorder"};
};

// A repeated SetOwner with the same values still produces a change, and each event carries the
// value current before it; a fresh state starts from the empty owner with flag 0.
TEST(GlobalInfo, SetOwner_ProducesEveryChangeWithThePreviousValues) {
    auto info = MakeShared<GlobalInfo>();
    auto recorder = MakeShared<OwnerRecorder>();
    info->Subscribe(
        *recorder,
        MakeShared<quennic::util::Producer<GlobalInfoEvents>::RunLoopEventDeliveryPolicy>(
            recorder->queue));
    info->SetOwner("b", 1);
    info->SetOwner("b", 1);
    info->SetOwner("", 0);
    // Reads changes only after the recorder's queue has run the deliveries, because the handler
    // writes them on that queue.
    ASSERT_TRUE(quennic::testing::DrainRunLoop(recorder->queue));
    const std::vector<OwnerChange> expected{{"", 0, "b", 1}, {"b", 1, "b", 1}, {"b", 1, "", 0}};
    EXPECT_EQ(recorder->changes, expected);
}

TEST(GlobalInfo, ExternalMouseListener_IsFalseUntilSet) {
    auto info = MakeShared<GlobalInfo>();
    EXPECT_FALSE(info->IsExternalMouseListener());
    info->SetExternalMouseListener(true);
    EXPECT_TRUE(info->IsExternalMouseListener());
    // On this fresh state, with the external mouse listener set, HeartBeat is expected to answer
    // true.
    EXPECT_TRUE(info->HeartBeat());
}

// The check gets 60000 and 5 here, yet it must answer within 5 seconds while the lock is free or
// held shared by another thread.
TEST(SpinLockCheck, FreeOrSharedLock_AnswersAtOnce) {
    vesk::util::rw_lock lock;
    EXPECT_TRUE(spinLockCheck(lock, 60000, 5));
    std::promise<void> held;
    std::promise<void> release;
    // The promises order the steps: the check runs only once the reader holds the lock, and the
    // reader lets go only after the check, so the lock is held throughout.
    std::thread reader([&] {
        lock.lock(true);
        held.set_value();
        release.get_future().wait();
        lock.unlock(true);
    });
    held.get_future().wait();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(spinLockCheck(lock, 60000, 5));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    release.set_value();
    reader.join();
}

TEST(SpinLockCheck, LockHeldExclusively_FailsAfterEveryTryAndWarnsOnce) {
    quennic::testing::LogCapture log;
    vesk::util::rw_lock lock;
    std::promise<void> held;
    std::promise<void> release;
    // lock(false) takes the lock exclusively, and the promises keep it held for both checks below.
    std::thread writer([&] {
        lock.lock(false);
        held.set_value();
        release.get_future().wait();
        lock.unlock(false);
    });
    held.get_future().wait();
    const auto started = std::chrono::steady_clock::now();
    // Given 10 and 2, the failing check must take at least 20 ms, that is two tries of 10 ms each.
    EXPECT_FALSE(spinLockCheck(lock, 10, 2));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(20));
    EXPECT_FALSE(spinLockCheck(lock, 10, 0)) << "no tries: fails at once";
    release.set_value();
    writer.join();
    // The text ends with its own line feed; the capture adds one per line.
    const std::string line =
        "warning|quorvane::strell::diagnostic::spinLockCheck|[quorvane_strell] Spin lock is not "
        "responding\n\n";
    // Both failed checks, including the one with no tries, must each leave exactly one warning
    // line and nothing else in the capture.
    const std::string text = log.Text();
    EXPECT_EQ(text, line + line) << "one warning per failed check";
}

// The Strell state fed by the Orsolo singletons' producers, with a recorder
// of its owner changes. Events of both producers are handled in order on
// the state's queue, so a change that a later event makes shows that the
// earlier ones were handled.
struct PeerLinked {
    // The first member, so it is made before and destroyed after the state whose log lines it
    // captures.
    quennic::testing::LogCapture log;
    quennic::util::RefCounted::SharedPtr<GlobalInfo> info = MakeShared<GlobalInfo>();
    quennic::util::RefCounted::SharedPtr<OwnerRecorder> recorder = MakeShared<OwnerRecorder>();

    // Subscribes in the constructor, so the recorder sees every owner change that a test's packets
    // cause.
    PeerLinked() {
        info->Subscribe(
            *recorder,
            MakeShared<quennic::util::Producer<GlobalInfoEvents>::RunLoopEventDeliveryPolicy>(
                recorder->queue));
    }

    // Produces the packet as a global packet of the Orsolo GlobalInfo singleton with an empty
    // tunnel pointer; every subscriber of that producer receives it, not only info.
    void Packet(quennic::util::RefCounted::SharedPtr<quennic::packet::Packet> packet) {
        quorvane::orsolo::GlobalInfo::GetInstance()->Produce(
            &quorvane::orsolo::GlobalInfoEvents::OnGlobalInfoGlobalPacket,
            quorvane::orsolo::GlobalInfoEvents::TunnelPtr(), std::move(packet));
    }
    // The packet's previous owner is only logged; the change the state produces takes its previous
    // values from what the state stored.
    void Owner(const char* previous, const char* current, std::uint8_t flag) {
        Packet(MakeShared<quorvane::orsolo::SetOwnerPacket>(previous, current, flag));
    }
    // The disconnected host id is compared with the stored owner exactly, so case and a trailing
    // space count, as the disconnect test shows.
    void Disconnect(const char* hostId) {
        quorvane::orsolo::ConnectionMgr::GetInstance()->Produce(
            &quorvane::orsolo::ConnectionMgrEvents::OnConnectionMgrHostDisconnected,
            std::string(hostId));
    }
    // The owner changes until the one that a marker packet makes (and
    // forgets them). The recorder's list is read on its own queue, where
    // changes keep arriving.
    std::vector<OwnerChange> ChangesBeforeMarker() {
        Owner("", "marker", 9);
        // Polls up to 1000 times, 2 ms apart, before reporting the marker as unhandled.
        for (int i = 0; i < 1000; ++i) {
            std::promise<std::vector<OwnerChange>> taken;
            recorder->queue.EnqueueJob([&] {
                std::vector<OwnerChange> changes;
                auto& recorded = recorder->changes;
                // Takes the list only once the marker's change is the last one; since events are
                // handled in order, every earlier change is then in it.
                if (!recorded.empty() && std::get<2>(recorded.back()) == "marker") {
                    changes.assign(recorded.begin(), recorded.end() - 1);
                    // Clears the list so the next call sees only later changes; the state's owner
                    // is now "marker" with flag 9, which the next change takes as its previous
                    // values.
                    recorded.clear();
                    // Pushes a marker entry so that a found result is never empty, even with no
                    // change before the marker; the caller pops it again.
                    changes.emplace_back("", 0, "marker", 9);
                }
                taken.set_value(std::move(changes));
            });
            std::vector<OwnerChange> changes = taken.get_future().get();
            if (!changes.empty()) {
                changes.pop_back();
                return changes;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ADD_FAILURE() << "the marker packet was not handled";
        return {};
    }
};

// A packet that cannot even tell its type.
class ThrowingPacket : public quennic::packet::Packet {
public:
    std::size_t Size() const override { return 0; }
    // Throws on every call, so any handler that asks this packet its type fails; the other members
    // do nothing.
    const char* Type() const override { throw std::runtime_error("type lookup failed"); }
    std::uint16_t Version() const override { return 1; }
    void Read(const quennic::util::TextHeader&, const quennic::util::JSONObject&) override {}
    void Read(const quennic::util::TextHeader&, const quennic::util::XMLElement&) override {}
    void Read(const quennic::util::BinHeader&, quennic::util::Serializer&) override {}
    void Write(quennic::util::JSONObject&) const override {}
    void Write(quennic::util::XMLElement&) const override {}
    void Write(quennic::util::Serializer&) const override {}
};

// The packet's previous owner "a" is logged, but the change starts from the empty owner with flag
// 0 that the fresh state holds.
TEST(GlobalInfoPeerLinks, SetOwnerPacket_SetsTheOwnerFromTheStoredPreviousValues) {
    PeerLinked linked;
    linked.Owner("a", "b", 1);
    const std::vector<OwnerChange> expected{{"", 0, "b", 1}};
    EXPECT_EQ(linked.ChangesBeforeMarker(), expected);
    EXPECT_NE(
        linked.log.Text().find("debug|quorvane::strell::GlobalInfo::OnGlobalInfoGlobalPacket|"
                               "[quorvane_strell] Received SetOwnerPacket: prev: a, curr: b\n\n"),
        std::string::npos)
        << linked.log.Text();
}

// A heartbeat packet neither changes the owner nor leaves any log line that names it.
TEST(GlobalInfoPeerLinks, OtherPackets_AreIgnored) {
    PeerLinked linked;
    linked.Packet(MakeShared<quorvane::orsolo::HeartbeatPacket>(1, 2));
    EXPECT_TRUE(linked.ChangesBeforeMarker().empty());
    EXPECT_EQ(linked.log.Text().find("HeartbeatPacket"), std::string::npos) << linked.log.Text();
}

// Disconnects of "c", "B" and "b " change nothing; only "b", equal to the owner, clears it to the
// empty owner with flag 0.
TEST(GlobalInfoPeerLinks, DisconnectOfTheOwner_ClearsItAndOfAnotherHostDoesNothing) {
    PeerLinked linked;
    linked.Owner("", "b", 1);
    ASSERT_EQ(linked.ChangesBeforeMarker().size(), 1u);
    linked.Owner("", "b", 1);  // back from the marker
    linked.Disconnect("c");
    linked.Disconnect("B");
    linked.Disconnect("b ");
    linked.Disconnect("b");
    const std::vector<OwnerChange> expected{{"marker", 9, "b", 1}, {"b", 1, "", 0}};
    EXPECT_EQ(linked.ChangesBeforeMarker(), expected);
}

// After a packet whose Type throws, the owner stays as it was, the exception's message is logged
// as an error, and the handler keeps no reference to the packet.
TEST(GlobalInfoPeerLinks, PacketWhoseTypeLookupThrows_IsLoggedAndReleased) {
    PeerLinked linked;
    linked.Owner("", "b", 1);
    ASSERT_EQ(linked.ChangesBeforeMarker().size(), 1u);
    // Kept here so that the packet's reference count can be read once the handlers are done with
    // it; a count of 1 is this pointer alone.
    const auto packet = MakeShared<ThrowingPacket>();
    linked.Packet(packet);
    EXPECT_TRUE(linked.ChangesBeforeMarker().empty()) << "the owner changed";
    EXPECT_NE(linked.log.Text().find("error|quorvane::strell::GlobalInfo::OnGlobalInfoGlobalPacket|"
                                     "[quorvane_strell] type lookup failed\n\n"),
              std::string::npos)
        << linked.log.Text();
    // Other subscribers of the producer (the process's own state) may still
    // hold the shared event for a moment.
    for (int i = 0; i < 1000 && packet->GetReferenceCount() != 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(packet->GetReferenceCount(), 1u) << "the handler kept a reference";
}

}  // namespace
