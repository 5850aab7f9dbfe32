#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include <quennic/util/detail/subscriber_table.h>
#include <quennic/util/exception.h>
#include <quennic/util/job_queue.h>
#include <quennic/util/ref_counted.h>
#include <quennic/util/run_loop.h>
#include <quennic/util/subscriber.h>

namespace quennic::util {

// The producing side of an event interface. Producing an event binds the
// operation with copies of its arguments, copies the subscriber table under
// the table's spin lock, and hands the bound call to each subscriber's
// delivery policy outside the lock. The producer never runs subscriber code
// itself unless a policy does so.
//
// Destroying the producer drops its subscribers and their policies.
template <class Events>
class Producer {
public:
    using EventDeliveryPolicy = detail::EventDeliveryPolicy<Events>;
    using Call = typename EventDeliveryPolicy::Call;

    // Delivers every event as one job on a run loop (normally the
    // subscriber's own job queue): the job holds a reference to the
    // subscriber and the bound call, and runs on the loop's thread in the
    // order of production. The producer does not wait. The run loop must
    // outlive the subscription, which it does as a member of the subscriber.
    class RunLoopEventDeliveryPolicy : public EventDeliveryPolicy {
    public:
        explicit RunLoopEventDeliveryPolicy(RunLoop& runLoop) : runLoop(runLoop) {}

        void Deliver(RefCounted::SharedPtr<Events> subscriber, Call call) override {
            runLoop.EnqueueJob([subscriber = std::move(subscriber), call = std::move(call)] {
                call->Invoke(*subscriber);
            });
        }

    private:
        RunLoop& runLoop;
    };

    // Delivers every event as one job on a job queue that the policy owns
    // (a worker thread of its own, named after the queue), for subscribers
    // without a run loop of their own. The producer does not wait. The
    // queue ends with the policy, that is when the subscription ends.
    class JobQueueEventDeliveryPolicy : public EventDeliveryPolicy {
    public:
        explicit JobQueueEventDeliveryPolicy(std::string name,
                                             RunLoop::FIFOJobExecutionPolicy limits = {})
            : jobQueue(std::move(name), limits) {}

        void Deliver(RefCounted::SharedPtr<Events> subscriber, Call call) override {
            jobQueue.EnqueueJob([subscriber = std::move(subscriber), call = std::move(call)] {
                call->Invoke(*subscriber);
            });
        }

        JobQueue& GetJobQueue() noexcept { return jobQueue; }

    private:
        JobQueue jobQueue;
    };

    Producer() : table(std::make_shared<detail::SubscriberTable<Events>>()) {}
    virtual ~Producer() { table->Clear(); }
    Producer(const Producer&) = delete;
    Producer& operator=(const Producer&) = delete;

    // Adds subscriber with its delivery policy. A subscriber that is already
    // subscribed keeps its first policy: nothing changes. A null policy
    // raises the kit's invalid-parameter error.
    void Subscribe(Subscriber<Events>& subscriber,
                   RefCounted::SharedPtr<EventDeliveryPolicy> policy) {
        if (!policy) {
            ThrowSystemError(QUENNIC_HERE, ErrorInvalidParameter);
        }
        if (table->Add(&subscriber, std::move(policy))) {
            subscriber.RememberProducer(table);
        }
    }

    std::size_t GetSubscriberCount() const { return table->Size(); }

    // Hands operation, bound to copies of args, to every live subscriber.
    template <class... Params, class... Args>
    void Produce(void (Events::*operation)(Params...), Args&&... args) const {
        static_assert(sizeof...(Params) == sizeof...(Args), "one argument per parameter");
        typename detail::SubscriberTable<Events>::Targets targets;
        table->Snapshot(targets);
        if (targets.Size() == 0) {
            return;
        }
        using Bound =
            detail::BoundCallOf<Events, void (Events::*)(Params...), std::decay_t<Args>...>;
        const Call call(new Bound(operation, std::forward<Args>(args)...));
        for (std::size_t i = 0; i < targets.Size(); ++i) {
            targets[i].policy->Deliver(std::move(targets[i].subscriber), call);
        }
    }

private:
    std::shared_ptr<detail::SubscriberTable<Events>> table;
};

}  // namespace quennic::util
