#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <tuple>
#include <utility>
#include <vector>

#include <quennic/util/ref_counted.h>
#include <quennic/util/spin_lock.h>

namespace quennic::util {

template <class Events>
class Subscriber;

namespace detail {

// One produced event: the operation bound to copies of its arguments. One
// object serves the deliveries to every subscriber, which share it.
template <class Events>
class BoundCall : public RefCounted {
public:
    virtual void Invoke(Events& subscriber) const = 0;
};

template <class Events, class Operation, class... Values>
class BoundCallOf final : public BoundCall<Events> {
public:
    template <class... Args>
    explicit BoundCallOf(Operation operation, Args&&... args)
        : operation(operation), values(std::forward<Args>(args)...) {}

    void Invoke(Events& subscriber) const override {
        std::apply([&](const auto&... value) { (subscriber.*operation)(value...); }, values);
    }

private:
    Operation operation;
    std::tuple<Values...> values;
};

// How one subscriber of Events receives an event: the bound call is handed to
// the policy, which must not wait for the subscriber.
template <class Events>
class EventDeliveryPolicy : public virtual RefCounted {
public:
    using Call = RefCounted::SharedPtr<const BoundCall<Events>>;

    virtual void Deliver(RefCounted::SharedPtr<Events> subscriber, Call call) = 0;
};

// The subscribers of one producer with their delivery policies, guarded by
// a spin lock held only to change or copy the table. Subscribers remove
// themselves when they are destroyed, so the table is shared with them
// (weakly) and may outlive its producer by the time that takes.
template <class Events>
class SubscriberTable {
public:
    using Policy = RefCounted::SharedPtr<EventDeliveryPolicy<Events>>;

    struct Target {
        RefCounted::SharedPtr<Events> subscriber;
        Policy policy;
    };

    // The targets of one event. Producers have few subscribers: those are
    // kept in place, so that producing allocates nothing for them.
    class Targets {
    public:
        void Add(Target target) {
            if (count < kInPlace) {
                inPlace[count++] = std::move(target);
            } else {
                overflow.push_back(std::move(target));
            }
        }
        std::size_t Size() const noexcept { return count + overflow.size(); }
        Target& operator[](std::size_t i) noexcept {
            return i < kInPlace ? inPlace[i] : overflow[i - kInPlace];
        }

    private:
        static constexpr std::size_t kInPlace = 4;
        std::array<Target, kInPlace> inPlace;
        std::size_t count = 0;
        std::vector<Target> overflow;
    };

    // False when the subscriber is already in the table (which then keeps
    // its first policy).
    bool Add(Subscriber<Events>* subscriber, Policy policy) {
        SpinLock::Guard hold(lock);
        const auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) {
            return entry.subscriber == subscriber;
        });
        if (found != entries.end()) {
            return false;
        }
        // Both views are taken now, while the subscriber is known to be
        // whole: reaching the virtual base later would read the object's
        // type information while another thread may be destroying it.
        Events* events = subscriber;
        const RefCounted* counted = events;
        entries.push_back(Entry{subscriber, events, counted, std::move(policy)});
        return true;
    }

    void Remove(const Subscriber<Events>* subscriber) {
        Policy removed;
        {
            SpinLock::Guard hold(lock);
            const auto found =
                std::find_if(entries.begin(), entries.end(),
                             [&](const Entry& entry) { return entry.subscriber == subscriber; });
            if (found == entries.end()) {
                return;
            }
            removed = std::move(found->policy);
            entries.erase(found);
        }
        // The policy goes outside the lock: its destructor is not ours.
    }

    void Clear() {
        std::vector<Entry> removed;
        {
            SpinLock::Guard hold(lock);
            removed.swap(entries);
        }
    }

    // The subscribers that still live, each with a reference of its own so
    // that it stays alive while its event is handed over. A subscriber
    // without references is being destroyed (or was never shared) and is
    // left out.
    void Snapshot(Targets& targets) {
        SpinLock::Guard hold(lock);
        for (const Entry& entry : entries) {
            if (entry.counted->TryAddReference()) {
                targets.Add(Target{RefCounted::SharedPtr<Events>::AdoptReference(entry.events),
                                   entry.policy});
            }
        }
    }

    std::size_t Size() {
        SpinLock::Guard hold(lock);
        return entries.size();
    }

private:
    struct Entry {
        const Subscriber<Events>* subscriber;
        Events* events;
        const RefCounted* counted;
        Policy policy;
    };

    SpinLock lock;
    std::vector<Entry> entries;
};

}  // namespace detail
}  // namespace quennic::util
