#pragma once

#include <string>
#include <vector>

#include <quennic/util/geometry.h>
#include <quennic/util/job_queue.h>
#include <quennic/util/producer.h>
#include <quennic/util/ref_counted.h>
#include <quennic/util/singleton.h>
#include <quennic/util/subscriber.h>
#include <quorvane/strell/desktop.h>
#include <quorvane/strell/edge.h>
#include <quorvane/strell/edges_events.h>
#include <quorvane/strell/heart_beat_source.h>
#include <quorvane/strell/monitor_listener_events.h>
#include <quorvane/strell/mouse_event.h>
#include <vesk/util/rw_lock.h>

namespace quorvane::strell {

// The screen edges of the desktop, one list per side, and the edge-hit
// decision for every pointer move: a pointer on or beyond an edge line that
// moves toward that edge at 500 pixels per second or more produces
// OnEdgesEdgeHit with the edge, the pointer position and the Ctrl state.
//
// Every event it receives (a monitor change, a pointer move) runs as a job on
// its own queue "strell::Edges", one at a time, in arrival order; the
// producers never wait for it.
class Edges : public quennic::util::Singleton<Edges>,
              public quennic::util::Subscriber<MonitorListenerEvents>,
              public quennic::util::Subscriber<MouseListenerEvents>,
              public quennic::util::Producer<EdgesEvents>,
              public diagnostic::HeartBeatSource,
              public virtual quennic::util::RefCounted {
public:
    // Speeds toward an edge from this one on (pixels per second) are hits.
    static constexpr std::int32_t kHitSpeed = 500;

    // The process's edges: the process's desktop (GetProcessDesktop),
    // followed through the MonitorListener and MouseListener singletons
    // (created here when they do not exist yet). Windows only.
    Edges();
    // Edges over desktop, subscribed to monitors and mouse with deliveries
    // on this object's queue; desktop must outlive the object. Ends with the
    // first computation of the edges.
    Edges(Desktop& desktop, quennic::util::Producer<MonitorListenerEvents>& monitors,
          quennic::util::Producer<MouseListenerEvents>& mouse);

    // Recomputes the edges; the rectangles given are not used: the layout is
    // read again, as it is now.
    void OnMonitorListenerMonitorsChanged(
        const std::vector<quennic::util::Rectangle>& monitors) override;
    // The edge-hit rule; of the event only its velocity is used, the
    // position is read again, as it is now.
    void OnMouseListenerMouseEvent(const MouseEvent& event) override;
    // Whether the edges' lock answers: checked five times a minute apart.
    bool HeartBeat() override;

    // The first edge that point has reached (sides tried left, right, top,
    // bottom), or null.
    EdgePtr FindEdge(const quennic::util::Point& point);

    // One line per edge: "  position = %d range: min = %d, max = %d\n".
    static std::string FormatEdges(const EdgeList& edges);

    // The queue the events run on; tests wait on it.
    quennic::util::RunLoop& GetJobQueue() noexcept { return jobQueue; }

private:
    // Recomputes the four lists from the current layout; the caller holds
    // lock exclusively.
    void GetEdges();

    Desktop& desktop;
    quennic::util::JobQueue jobQueue;
    EdgeList leftEdges;
    EdgeList rightEdges;
    EdgeList topEdges;
    EdgeList bottomEdges;
    // Guards the four lists.
    vesk::util::rw_lock lock;
};

}  // namespace quorvane::strell
