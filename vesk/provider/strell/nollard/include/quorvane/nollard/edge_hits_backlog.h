#pragma once

#include <cstddef>
#include <memory>

#include <quennic/util/producer.h>
#include <quennic/util/ref_counted.h>
#include <quennic/util/run_loop.h>
#include <quorvane/strell/edges_events.h>

namespace Quorvane::Nollard {

// Delivers the Strell edge hits to a subscriber on its run loop (the edge-hit
// listener's job queue), one after the other in the order they were made,
// with at most `capacity` hits waiting. A hit waits while listener windows
// take their time over the ones before it; when the backlog is full the
// oldest waiting hit is dropped, since a stale edge hit is of no use. The
// first drop after the backlog was last empty is logged, the others are not.
//
// At most one job of the backlog waits on the run loop at a time. Deliver
// never waits for the subscriber and is safe from any thread.
class edge_hits_backlog
    : public quennic::util::Producer<quorvane::strell::EdgesEvents>::EventDeliveryPolicy {
public:
    // How many edge hits may wait in the process's listener.
    static constexpr std::size_t max_waiting_hits = 16;

    // runLoop must outlive every job the backlog queues on it, as the
    // listener's own queue does.
    explicit edge_hits_backlog(quennic::util::RunLoop& runLoop,
                               std::size_t capacity = max_waiting_hits);

    void Deliver(quennic::util::RefCounted::SharedPtr<quorvane::strell::EdgesEvents> subscriber,
                 Call call) override;

    // How many hits wait now (not counting one being handled).
    std::size_t waiting() const;

private:
    struct state;
    // Shared with the queued job, which may run after this policy is gone.
    std::shared_ptr<state> shared;
};

}  // namespace Quorvane::Nollard
