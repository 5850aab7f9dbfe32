#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include <quennic/util/geometry.h>
#include <quennic/util/job_queue.h>
#include <quennic/util/ref_counted.h>
#include <quennic/util/singleton.h>
#include <quennic/util/spin_lock.h>
#include <quennic/util/subscriber.h>
#include <quorvane/strell/edge.h>
#include <quorvane/strell/edges_events.h>

namespace Quorvane::Nollard {

// Strell edge types (LEFT 0, RIGHT 1, TOP 2, BOTTOM 3) to the values of the
// edge-hit message's edge type; other types have no entry. Built on first
// use and never destroyed: the listener's worker may still render a hit
// while the process runs its exit handlers.
const std::map<int, int>& edge_type_map();

// Receives the Strell edge hits on its own job queue "EdgeHitsNollard" and
// turns each into the JSON text of an edge-hit message, which it hands to
// callback. The edge-hit bridge sets callback and subscribes the listener to
// the Strell edges.
struct edges_events_listener
    : quennic::util::Singleton<edges_events_listener, quennic::util::SpinLock>,
      quennic::util::Subscriber<quorvane::strell::EdgesEvents>,
      virtual quennic::util::RefCounted {
    edges_events_listener();

    // Renders the hit and calls callback with the NUL-terminated text, which
    // lives until callback returns. Drops the hit when callback is empty or
    // the edge's type has no entry in edge_type_map. Runs on jobQueue's
    // worker.
    void OnEdgesEdgeHit(quorvane::strell::EdgePtr edge, const quennic::util::Point& position,
                        bool ctrlKeyDown) override;

    quennic::util::JobQueue jobQueue;
    // Set once, before the listener is subscribed; read only on the worker.
    std::function<void(const char*)> callback;
};

}  // namespace Quorvane::Nollard
