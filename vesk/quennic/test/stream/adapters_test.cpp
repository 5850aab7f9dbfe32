/*
 * Tests Adapters against a scripted AdapterSource. Creating Adapters reads the source once and
 * registers a change callback through Watch. Calling that callback, as Script::Notify does from
 * another thread, reads again, compares with the last good reading and produces deleted, changed
 * and added events. These reach an EventRecorder on its own queue. A failed read is logged and
 * leaves the last reading in place, and a failed Watch fails the creation.
 */
#include <quennic/stream/adapters.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <quennic/testing/log_capture.h>
#include <quennic/testing/run_loop_barrier.h>
#include <quennic/util/exception.h>
#include <quennic/util/job_queue.h>
#include <quennic/util/subscriber.h>

namespace {

using quennic::stream::AdapterAddresses;
using quennic::stream::Adapters;
using quennic::stream::AdaptersEvents;
using quennic::stream::AdapterSource;
using quennic::stream::Address;
using quennic::util::MakeShared;

// What a scripted source reads and the notification it was given; shared
// with the test, which outlives nothing it hands over.
struct Script {
    // Guards every field, because the source reads them on whichever thread calls the change
    // callback.
    std::mutex mutex;
    std::vector<AdapterAddresses> reading;
    bool failReading = false;
    bool failWatching = false;
    int reads = 0;
    std::function<void()> changed;

    void Set(std::vector<AdapterAddresses> adapters) {
        std::lock_guard<std::mutex> hold(mutex);
        reading = std::move(adapters);
        // A new reading also clears any earlier scripted failure.
        failReading = false;
    }
    void FailReading() {
        std::lock_guard<std::mutex> hold(mutex);
        failReading = true;
    }
    // Reports a change from a thread of its own, as the system does.
    void Notify() {
        // The callback is copied under the lock and called after releasing it. The refresh it
        // triggers reads through ReadAdapters, which takes this same mutex.
        std::function<void()> call;
        {
            std::lock_guard<std::mutex> hold(mutex);
            call = changed;
        }
        // Joining makes Notify return only once the refresh has run, so its events are already
        // queued.
        std::thread(call).join();
    }
};

class ScriptedSource : public AdapterSource {
public:
    explicit ScriptedSource(std::shared_ptr<Script> script) : script(std::move(script)) {}
    ~ScriptedSource() override {
        std::lock_guard<std::mutex> hold(script->mutex);
        // Clears the stored callback, so the script no longer holds it once the source is gone.
        script->changed = nullptr;
    }
    // Counts every read and raises with code 5 while failReading is set. Otherwise it returns a
    // copy of the scripted reading.
    std::vector<AdapterAddresses> ReadAdapters() override {
        std::lock_guard<std::mutex> hold(script->mutex);
        ++script->reads;
        if (script->failReading) {
            quennic::util::ThrowException(QUENNIC_HERE, 5, "scripted reading failed");
        }
        return script->reading;
    }
    // Raises with code 6 when failWatching is set. Otherwise it stores the callback that Notify
    // later calls.
    void Watch(std::function<void()> changed) override {
        std::lock_guard<std::mutex> hold(script->mutex);
        if (script->failWatching) {
            quennic::util::ThrowException(QUENNIC_HERE, 6, "scripted watch failed");
        }
        script->changed = std::move(changed);
    }

private:
    std::shared_ptr<Script> script;
};

struct EventRecorder : quennic::util::Subscriber<AdaptersEvents> {
    void OnAdaptersAdapterAdded(const AdapterAddresses& adapter) override {
        events.push_back("added " + adapter.name);
    }
    void OnAdaptersAdapterDeleted(const AdapterAddresses& adapter) override {
        events.push_back("deleted " + adapter.name);
    }
    void OnAdaptersAdapterChanged(const AdapterAddresses& oldAdapter,
                                  const AdapterAddresses& newAdapter) override {
        // Reads the first IPv4 address of both adapters. Every adapter built by these tests
        // carries exactly one.
        events.push_back("changed " + oldAdapter.name + " " + oldAdapter.ipv4[0].ToNumericText() +
                         " -> " + newAdapter.ipv4[0].ToNumericText());
    }
    // Read only after draining the queue.
    std::vector<std::string> events;
    quennic::util::JobQueue queue{"adapter events"};
};

AdapterAddresses Adapter(const char* name, std::uint8_t lastByte) {
    AdapterAddresses adapter;
    adapter.name = name;
    // The index equals lastByte, so a new last byte changes both the address and the index.
    adapter.index = lastByte;
    adapter.ipv4 = {Address::IPv4({10, 0, 0, lastByte})};
    return adapter;
}

struct Watched {
    std::shared_ptr<Script> script = std::make_shared<Script>();
    quennic::util::RefCounted::SharedPtr<Adapters> adapters;
    quennic::util::RefCounted::SharedPtr<EventRecorder> recorder = MakeShared<EventRecorder>();

    // The initial reading is scripted before Adapters is made, because creation takes its first
    // reading at once.
    explicit Watched(std::vector<AdapterAddresses> initial) {
        script->Set(std::move(initial));
        adapters = MakeShared<Adapters>(std::make_unique<ScriptedSource>(script));
        adapters->Subscribe(
            *recorder,
            MakeShared<quennic::util::Producer<AdaptersEvents>::RunLoopEventDeliveryPolicy>(
                recorder->queue));
    }
    std::vector<std::string> Events() {
        // Events accumulate across calls, so a later call returns earlier events as well.
        EXPECT_TRUE(quennic::testing::DrainRunLoop(recorder->queue));
        return recorder->events;
    }
};

TEST(Adapters, Creation_TakesTheFirstReadingWithoutEvents) {
    Watched watched({Adapter("a", 1), Adapter("b", 2)});
    // Creation made exactly one read.
    EXPECT_EQ(watched.script->reads, 1);
    ASSERT_EQ(watched.adapters->GetAdapters().size(), 2u);
    EXPECT_EQ(watched.adapters->GetAdapters()[1].name, "b");
    EXPECT_TRUE(watched.Events().empty());
}

TEST(Adapters, Notification_ProducesDeletedChangedAddedInThatOrder) {
    Watched watched({Adapter("gone", 1), Adapter("moved", 2)});
    watched.script->Set({Adapter("new", 3), Adapter("moved", 20)});
    // The new reading removes "gone", moves "moved" from .2 to .20 and brings in "new".
    watched.script->Notify();
    const std::vector<std::string> expected{"deleted gone", "changed moved 10.0.0.2 -> 10.0.0.20",
                                            "added new"};
    EXPECT_EQ(watched.Events(), expected);
    EXPECT_EQ(watched.adapters->GetAdapters()[1].name, "moved");
    watched.script->Notify();  // nothing changed since
    // A second notification with an unchanged reading adds nothing to the three events already
    // recorded.
    EXPECT_EQ(watched.Events().size(), 3u);
}

TEST(Adapters, FailedReading_IsLoggedAndTheLastReadingKept) {
    // The capture starts before Adapters exists, so it sees the refresh's log line.
    quennic::testing::LogCapture log;
    Watched watched({Adapter("a", 1)});
    watched.script->FailReading();
    watched.script->Notify();
    EXPECT_TRUE(watched.Events().empty());
    // rfind from position 0 tests that the log begins with this error line and its traceback.
    EXPECT_EQ(log.Text().rfind("error|Adapters::Refresh|[quennic] Network adapters could not be "
                               "read: scripted reading failed\nTraceback:\n  at ReadAdapters",
                               0),
              0u)
        << log.Text();
    // Setting a new reading also clears the failure, so the next read succeeds.
    watched.script->Set({});
    watched.script->Notify();
    const std::vector<std::string> expected{"deleted a"};
    EXPECT_EQ(watched.Events(), expected) << "compared with the reading before the failure";
}

TEST(Adapters, SourceThatCannotWatch_FailsTheCreation) {
    auto script = std::make_shared<Script>();
    script->failWatching = true;
    // Watch raises during construction, and the exception leaves MakeShared.
    EXPECT_THROW(MakeShared<Adapters>(std::make_unique<ScriptedSource>(script)),
                 quennic::util::Exception);
}

}  // namespace
