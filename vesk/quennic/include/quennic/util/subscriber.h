#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <quennic/util/detail/subscriber_table.h>
#include <quennic/util/spin_lock.h>

namespace quennic::util {

template <class Events>
class Producer;

// The receiving side of an event interface: a class implements Events by
// deriving from Subscriber<Events> and is subscribed to producers of Events
// with a delivery policy (Producer::Subscribe). It must be a reference-counted
// heap object (held through RefCounted::SharedPtr): an event reaches it only
// while it has a reference, and the delivery keeps one until the event ran.
//
// Its destructor removes it from every producer that still exists.
template <class Events>
class Subscriber : public Events {
public:
    Subscriber(const Subscriber&) = delete;
    Subscriber& operator=(const Subscriber&) = delete;

protected:
    Subscriber() = default;

    ~Subscriber() override {
        std::vector<std::weak_ptr<detail::SubscriberTable<Events>>> subscribed;
        {
            SpinLock::Guard hold(producersLock);
            subscribed.swap(producers);
        }
        for (const auto& weak : subscribed) {
            if (const auto table = weak.lock()) {
                table->Remove(this);
            }
        }
    }

private:
    friend class Producer<Events>;

    void RememberProducer(std::weak_ptr<detail::SubscriberTable<Events>> table) {
        SpinLock::Guard hold(producersLock);
        producers.push_back(std::move(table));
    }

    SpinLock producersLock;
    std::vector<std::weak_ptr<detail::SubscriberTable<Events>>> producers;
};

}  // namespace quennic::util
