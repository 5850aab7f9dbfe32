/*
 * Tests Producer over a small CounterEvents interface. A subscriber is registered with a delivery
 * policy, and Produce then queues a call of the named handler, with its own copies of the
 * arguments, for each subscriber. The run-loop policy runs handlers on the subscriber's JobQueue,
 * and the job-queue policy runs them on a queue the policy owns. Most tests wait by draining that
 * queue. The later tests cover lifetimes: a subscriber that goes leaves the table, a queued
 * delivery keeps its subscriber alive until it has run, and the producer may be destroyed before
 * its subscribers.
 */
#include <quennic/util/producer.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <quennic/testing/kit_error.h>
#include <quennic/testing/run_loop_barrier.h>
#include <quennic/util/job_queue.h>
#include <quennic/util/ref_counted.h>
#include <quennic/util/subscriber.h>

namespace {

using quennic::testing::DrainRunLoop;
using quennic::util::JobQueue;
using quennic::util::MakeShared;
using quennic::util::Producer;
using quennic::util::RefCounted;
using quennic::util::Subscriber;

// The default handler does nothing, so a subscriber overrides only the events it records.
struct CounterEvents : virtual RefCounted {
    virtual void OnCounterValue(int /*value*/, const std::string& /*text*/) {}
};

using CounterProducer = Producer<CounterEvents>;
using RunLoopPolicy = CounterProducer::RunLoopEventDeliveryPolicy;

// Each recorder owns a JobQueue, and its handler checks that it runs on that queue's worker.
struct Recorder : Subscriber<CounterEvents> {
    Recorder() = default;
    explicit Recorder(std::atomic<int>* destroyed) : destroyed(destroyed) {}
    ~Recorder() override {
        if (destroyed != nullptr) {
            destroyed->fetch_add(1);
        }
    }

    void OnCounterValue(int value, const std::string& text) override {
        // workerId was taken from a job on this same queue, so any other thread means the policy
        // ran the handler elsewhere.
        EXPECT_EQ(std::this_thread::get_id(), workerId) << "handler ran off the subscriber's queue";
        received.emplace_back(value, text);
    }

    void Subscribe(CounterProducer& producer) {
        // The policy is bound to this recorder's queue, so each delivery becomes a job there.
        producer.Subscribe(*this, MakeShared<RunLoopPolicy>(queue));
    }

    // Only read after DrainRunLoop(queue).
    std::vector<std::pair<int, std::string>> received;
    // When set, the destructor adds one to this counter, letting a test see the moment the last
    // reference went.
    std::atomic<int>* destroyed = nullptr;
    JobQueue queue{"recorder"};
    // This member is declared after queue and so is initialised after it. The lambda runs one job
    // on the new queue and waits for it, which records the worker's thread id before any event can
    // arrive.
    std::thread::id workerId = [this] {
        std::thread::id id;
        queue.EnqueueJob([&id] { id = std::this_thread::get_id(); });
        DrainRunLoop(queue);
        return id;
    }();
};

TEST(Producer, Produce_DeliversCopiesOfTheArgumentsOnTheSubscribersQueue) {
    CounterProducer producer;
    auto recorder = MakeShared<Recorder>();
    recorder->Subscribe(producer);
    std::string text = "first";
    // text is passed as an lvalue and changed on the next line, before any delivery runs.
    // Receiving "first" shows that Produce copied it at the call.
    producer.Produce(&CounterEvents::OnCounterValue, 1, text);
    text = "changed after producing";
    producer.Produce(&CounterEvents::OnCounterValue, 2, std::string("second"));
    ASSERT_TRUE(DrainRunLoop(recorder->queue));
    const std::vector<std::pair<int, std::string>> expected{{1, "first"}, {2, "second"}};
    EXPECT_EQ(recorder->received, expected);
}

TEST(Producer, SubscribingTwice_DeliversOnce) {
    CounterProducer producer;
    auto recorder = MakeShared<Recorder>();
    recorder->Subscribe(producer);
    // The second Subscribe for the same object must not add a second entry, so one Produce gives
    // one delivery.
    recorder->Subscribe(producer);
    EXPECT_EQ(producer.GetSubscriberCount(), 1u);
    producer.Produce(&CounterEvents::OnCounterValue, 5, std::string("once"));
    ASSERT_TRUE(DrainRunLoop(recorder->queue));
    EXPECT_EQ(recorder->received.size(), 1u);
}

TEST(Producer, TwoSubscribers_EachGetEveryEventInOrder) {
    CounterProducer producer;
    auto a = MakeShared<Recorder>();
    auto b = MakeShared<Recorder>();
    a->Subscribe(producer);
    b->Subscribe(producer);
    // A hundred events go to two subscribers. Each queue must receive all of them in the order
    // produced.
    for (int i = 0; i < 100; ++i) {
        producer.Produce(&CounterEvents::OnCounterValue, i, std::string());
    }
    ASSERT_TRUE(DrainRunLoop(a->queue));
    ASSERT_TRUE(DrainRunLoop(b->queue));
    ASSERT_EQ(a->received.size(), 100u);
    ASSERT_EQ(b->received.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(a->received[i].first, i);
        EXPECT_EQ(b->received[i].first, i);
    }
}

TEST(Producer, DestroyedSubscriber_LeavesTheTable) {
    CounterProducer producer;
    std::atomic<int> destroyed{0};
    auto recorder = MakeShared<Recorder>(&destroyed);
    recorder->Subscribe(producer);
    EXPECT_EQ(producer.GetSubscriberCount(), 1u);
    // Dropping the only reference runs the destructor at once. By the next lines the subscription
    // is gone, and producing to an empty table must not fail.
    recorder.Reset();
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(producer.GetSubscriberCount(), 0u);
    producer.Produce(&CounterEvents::OnCounterValue, 1, std::string("nobody"));
}

TEST(Producer, ProducerDestroyedFirst_SubscriberOutlivesIt) {
    auto recorder = MakeShared<Recorder>();
    {
        // The producer goes at the end of this block while the recorder is still subscribed to it.
        CounterProducer producer;
        recorder->Subscribe(producer);
    }
    recorder.Reset();  // must not touch the destroyed producer
}

TEST(Producer, SubscriberWithoutReferences_GetsNothing) {
    CounterProducer producer;
    Recorder unshared;  // never held by a shared pointer
    unshared.Subscribe(producer);
    producer.Produce(&CounterEvents::OnCounterValue, 1, std::string());
    // Draining runs whatever was queued, so an empty record means no handler ran for an object
    // that no shared pointer ever held.
    ASSERT_TRUE(DrainRunLoop(unshared.queue));
    EXPECT_TRUE(unshared.received.empty());
}

TEST(Producer, NullPolicy_RaisesInvalidParameter) {
    CounterProducer producer;
    auto recorder = MakeShared<Recorder>();
    EXPECT_TRUE(
        quennic::testing::RaisesInvalidParameter([&] { producer.Subscribe(*recorder, nullptr); }));
    EXPECT_EQ(producer.GetSubscriberCount(), 0u);
}

TEST(Producer, DeliveryInFlight_KeepsTheSubscriberAliveUntilItRan) {
    CounterProducer producer;
    std::atomic<int> destroyed{0};
    auto recorder = MakeShared<Recorder>(&destroyed);
    recorder->Subscribe(producer);
    // Hold the subscriber's worker so that the delivery waits in its queue.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // This job blocks the recorder's only worker, so the delivery produced next waits behind it.
    recorder->queue.EnqueueJob([released] { released.wait(); });
    producer.Produce(&CounterEvents::OnCounterValue, 9, std::string("late"));
    // The test drops its own reference while the event is still queued.
    recorder.Reset();
    EXPECT_EQ(destroyed.load(), 0) << "the queued event holds a reference";
    release.set_value();
    // Poll for up to about two seconds (1000 rounds of 2 ms) for the destructor, which runs on the
    // worker once the queued delivery finishes.
    for (int i = 0; i < 1000 && destroyed.load() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(destroyed.load(), 1);
}

TEST(Producer, ProducingWhileSubscribersComeAndGo_IsRaceFree) {
    CounterProducer producer;
    std::atomic<bool> stop{false};
    // Produce runs without pause on this thread while the main thread subscribes recorders and
    // drops each one at the end of its loop round.
    std::thread producing([&] {
        while (!stop.load()) {
            producer.Produce(&CounterEvents::OnCounterValue, 1, std::string("x"));
        }
    });
    for (int i = 0; i < 50; ++i) {
        auto recorder = MakeShared<Recorder>();
        recorder->Subscribe(producer);
        std::this_thread::yield();
    }
    stop = true;
    producing.join();
    // A subscriber whose delivery was still queued goes when that job ran.
    for (int i = 0; i < 1000 && producer.GetSubscriberCount() != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(producer.GetSubscriberCount(), 0u);
}

// A subscriber without a run loop of its own, for the job-queue policy:
// records values and threads, and can hold its handler at a gate.
struct QueuelessRecorder : Subscriber<CounterEvents> {
    // With no gate the handler records at once. With one, it waits until the test sets the
    // matching promise.
    explicit QueuelessRecorder(std::atomic<int>* destroyed = nullptr,
                               std::shared_future<void> gate = {})
        : destroyed(destroyed), gate(std::move(gate)) {}
    ~QueuelessRecorder() override {
        if (destroyed != nullptr) {
            destroyed->fetch_add(1);
        }
    }
    void OnCounterValue(int value, const std::string& /*text*/) override {
        // The wait comes before the lock, so a held handler does not keep the mutex from the test
        // thread.
        if (gate.valid()) {
            gate.wait();
        }
        // The policy's worker appends here while the test thread reads afterwards, so both sides
        // take this mutex.
        std::lock_guard<std::mutex> hold(mutex);
        values.push_back(value);
        threads.push_back(std::this_thread::get_id());
    }

    std::mutex mutex;
    std::vector<int> values;
    std::vector<std::thread::id> threads;
    std::atomic<int>* destroyed;
    std::shared_future<void> gate;
};

using JobQueuePolicy = CounterProducer::JobQueueEventDeliveryPolicy;

TEST(Producer, JobQueuePolicy_DeliversInOrderOnTheQueuesOwnWorker) {
    CounterProducer producer;
    auto recorder = MakeShared<QueuelessRecorder>();
    // The policy creates and owns a queue with this name. Events delivered through it run on that
    // queue's worker.
    auto policy = MakeShared<JobQueuePolicy>("policy queue");
    producer.Subscribe(*recorder, policy);
    for (int i = 0; i < 50; ++i) {
        producer.Produce(&CounterEvents::OnCounterValue, i, std::string());
    }
    // Draining the policy's queue, not any queue of the subscriber, is what waits for these
    // deliveries.
    ASSERT_TRUE(DrainRunLoop(policy->GetJobQueue()));
    EXPECT_EQ(policy->GetJobQueue().GetName(), "policy queue");
    std::lock_guard<std::mutex> hold(recorder->mutex);
    ASSERT_EQ(recorder->values.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(recorder->values[i], i);
        // All fifty values arrived in order, and every one ran on the thread that ran the first.
        EXPECT_EQ(recorder->threads[i], recorder->threads[0]);
    }
    // Delivery ran on the policy's worker, never on the thread that called Produce.
    EXPECT_NE(recorder->threads[0], std::this_thread::get_id());
}

TEST(Producer, JobQueuePolicy_EventHoldingTheLastReference_EndsSubscriptionAndQueue) {
    CounterProducer producer;
    std::atomic<int> destroyed{0};
    std::promise<void> open;
    // The gate starts closed, so the one delivery blocks inside the handler.
    auto recorder = MakeShared<QueuelessRecorder>(&destroyed, open.get_future().share());
    // Only the subscription holds the policy: it goes with the subscriber,
    // on its own worker, which then ends by itself.
    producer.Subscribe(*recorder, MakeShared<JobQueuePolicy>("last reference"));
    producer.Produce(&CounterEvents::OnCounterValue, 1, std::string());
    // After this reset only the queued event references the subscriber.
    recorder.Reset();
    EXPECT_EQ(destroyed.load(), 0);
    // Opening the gate lets the handler finish. The subscriber is then destroyed, and the
    // subscription and policy go with it.
    open.set_value();
    for (int i = 0; i < 1000 && destroyed.load() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(producer.GetSubscriberCount(), 0u);
}

}  // namespace
